// Expressions of time and size that place, fade and enable a caption each frame, in the
// notation video filters use (`w-mod(t*100,w+tw)`, `if(lt(t,1),t,1)`, `between(t,2,5)`).
// A source is parsed once into a flat program of postfix operations; evaluating it walks the
// program over a stack of fixed size, so a frame allocates nothing.
#ifndef TEXTBURN_CAPTION_EXPRESSION_H
#define TEXTBURN_CAPTION_EXPRESSION_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textburn/caption.h"

namespace textburn::caption {

// The variables an expression may read; each has the names listed in expression.cpp.
enum class ExprVariable : std::uint8_t {
  kTime,         // t: seconds since the first frame
  kFrame,        // n: the frame's number, 0 first
  kFrameWidth,   // w, W, mw, main_w
  kFrameHeight,  // h, H, mh, main_h
  kTextWidth,    // tw, text_w: the caption's block
  kTextHeight,   // th, text_h
};
constexpr std::size_t kExprVariableCount = 6;

struct ExprValues {
  std::array<double, kExprVariableCount> value{};
  double& operator[](ExprVariable v) { return value[static_cast<std::size_t>(v)]; }
  double operator[](ExprVariable v) const { return value[static_cast<std::size_t>(v)]; }
};

// Deeper programs (and nesting) are refused when compiled, so evaluation's stack is fixed.
constexpr std::size_t kMaxExprDepth = 64;
constexpr std::size_t kMaxExprLength = TEXTBURN_MAX_EXPRESSION_BYTES;

class Expression {
 public:
  enum class Op : std::uint8_t {
    kConstant,
    kVariable,
    kNegate,
    kAdd,
    kSubtract,
    kMultiply,
    kDivide,
    kPower,
    kLess,
    kLessEqual,
    kGreater,
    kGreaterEqual,
    kEqual,
    kNotEqual,
    kMin,
    kMax,
    kAbs,
    kMod,
    kFloor,
    kCeil,
    kRound,
    kSin,
    kCos,
    kClip,
    kLerp,
    kIf,
    kBetween,
  };
  struct Step {
    Op op = Op::kConstant;
    std::uint8_t variable = 0;
    double constant = 0;
  };

  // Parses `source`. On failure returns false, keeps the expression as it was and sets
  // `message` to one line naming the expression (as `what`) and the byte offset of the fault:
  // "the x expression 'w-mod(t' at byte 7: ',' or ')' expected".
  bool Compile(std::string_view source, std::string* message, const char* what = "expression");
  void Clear();
  // Makes the expression the constant `value`, without allocating once it has held a program.
  void SetConstant(double value);

  bool empty() const { return program_.empty(); }
  const std::string& source() const { return source_; }
  // Whether the value can change from frame to frame (it reads t or n).
  bool UsesTime() const { return usesTime_; }
  const std::vector<Step>& program() const { return program_; }

  // The value for these variables; NaN or an infinity when the arithmetic gives one (a
  // division by zero), which callers decide about. 0 for an empty expression.
  double Evaluate(const ExprValues& values) const;

 private:
  std::string source_;
  std::vector<Step> program_;
  bool usesTime_ = false;
};

}  // namespace textburn::caption

#endif
