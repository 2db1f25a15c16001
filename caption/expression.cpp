/*
 * Compiles a small arithmetic language into postfix steps and runs them on a stack of doubles.
 * Compile checks the length and runs the parser, which looks up names, checks argument counts and
 * tracks the stack depth while it emits steps. Evaluate can then run the steps without checks of
 * its own. Parser and evaluator share Arity, so both agree on how many values a step takes.
 */
#include "caption/expression.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace textburn::caption {

namespace {

using Op = Expression::Op;
using Step = Expression::Step;

// Several names may stand for one variable; matching is case-sensitive, which is why `w` and `W`
// both have an entry.
struct VariableName {
  std::string_view name;
  ExprVariable variable;
};

constexpr VariableName kVariables[] = {
    {"t", ExprVariable::kTime},         {"n", ExprVariable::kFrame},
    {"w", ExprVariable::kFrameWidth},   {"W", ExprVariable::kFrameWidth},
    {"mw", ExprVariable::kFrameWidth},  {"main_w", ExprVariable::kFrameWidth},
    {"h", ExprVariable::kFrameHeight},  {"H", ExprVariable::kFrameHeight},
    {"mh", ExprVariable::kFrameHeight}, {"main_h", ExprVariable::kFrameHeight},
    {"tw", ExprVariable::kTextWidth},   {"text_w", ExprVariable::kTextWidth},
    {"th", ExprVariable::kTextHeight},  {"text_h", ExprVariable::kTextHeight},
};

struct ConstantName {
  std::string_view name;
  double value;
};

constexpr ConstantName kConstants[] = {
    {"PI", 3.14159265358979323846},
    {"E", 2.71828182845904523536},
};

// The argument range is checked by the parser only; the evaluator goes by Arity, so the two must
// agree for each entry.
struct FunctionName {
  std::string_view name;
  Op op;
  int minArgs;
  int maxArgs;
};

constexpr FunctionName kFunctions[] = {
    {"min", Op::kMin, 2, 2},          {"max", Op::kMax, 2, 2},
    {"abs", Op::kAbs, 1, 1},          {"mod", Op::kMod, 2, 2},
    {"floor", Op::kFloor, 1, 1},      {"ceil", Op::kCeil, 1, 1},
    {"round", Op::kRound, 1, 1},      {"sin", Op::kSin, 1, 1},
    {"cos", Op::kCos, 1, 1},          {"clip", Op::kClip, 3, 3},
    {"lerp", Op::kLerp, 3, 3},        {"if", Op::kIf, 2, 3},
    {"between", Op::kBetween, 3, 3},  {"lt", Op::kLess, 2, 2},
    {"lte", Op::kLessEqual, 2, 2},    {"gt", Op::kGreater, 2, 2},
    {"gte", Op::kGreaterEqual, 2, 2}, {"eq", Op::kEqual, 2, 2},
};

// What an operation takes from the stack (it pushes one value).
int Arity(Op op) {
  // An operation not listed here counts as taking two values, so a new one with another count
  // needs its own case. A wrong count would upset both the parser's depth and the evaluator's
  // stack.
  switch (op) {
    case Op::kConstant:
    case Op::kVariable:
      return 0;
    case Op::kNegate:
    case Op::kAbs:
    case Op::kFloor:
    case Op::kCeil:
    case Op::kRound:
    case Op::kSin:
    case Op::kCos:
      return 1;
    case Op::kClip:
    case Op::kLerp:
    // Always three, because Call supplies the third value when the source leaves it out.
    case Op::kIf:
    case Op::kBetween:
      return 3;
    default:
      return 2;
  }
}

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// A recursive-descent parser emitting postfix steps as it goes. Precedence, lowest first:
// comparisons, + -, * /, unary sign, ^ (right to left, so -2^2 is -4 and 2^-1 is 0.5).
class Parser {
 public:
  Parser(std::string_view source, std::vector<Step>* program)
      : source_(source), program_(program) {}

  // The whole source must be used up: "1 2" parses its first number and then fails at the 2.
  bool Parse() {
    if (!Comparison()) return false;
    SkipSpace();
    if (position_ < source_.size())
      return Error(source_[position_] == ')' ? "')' without its '('" : "an operator expected");
    return true;
  }

  // Meaningful only after Parse has returned false, as is error(), which is null until then.
  std::size_t errorOffset() const { return errorOffset_; }
  const char* error() const { return error_; }
  bool usesTime() const { return usesTime_; }

 private:
  bool Error(const char* what) { return ErrorAt(position_, what); }
  bool ErrorAt(std::size_t offset, const char* what) {
    // The first error is kept, so the message points at where parsing first went wrong.
    if (!error_) {
      error_ = what;
      errorOffset_ = offset;
    }
    return false;
  }

  void SkipSpace() {
    while (position_ < source_.size() && (source_[position_] == ' ' || source_[position_] == '\t'))
      ++position_;
  }
  bool Accept(char c) {
    SkipSpace();
    if (position_ < source_.size() && source_[position_] == c) {
      ++position_;
      return true;
    }
    return false;
  }
  // Takes both characters or neither, and allows no space between them.
  bool AcceptPair(char first, char second) {
    SkipSpace();
    if (position_ + 1 < source_.size() && source_[position_] == first &&
        source_[position_ + 1] == second) {
      position_ += 2;
      return true;
    }
    return false;
  }

  bool Emit(Op op, double constant = 0, std::uint8_t variable = 0) {
    // A step removes its arguments and pushes one result. In "1+2*3" the three constants raise the
    // depth to 3, the product lowers it to 2 and the sum to 1.
    depth_ += 1 - Arity(op);
    if (depth_ > static_cast<int>(kMaxExprDepth))
      return Error("the expression is nested too deeply");
    Step step;
    step.op = op;
    step.constant = constant;
    step.variable = variable;
    program_->push_back(step);
    return true;
  }

  // Guards the recursion itself, so a long run of '(' or '-' cannot exhaust the stack.
  bool Enter() {
    // Brackets, arguments, signs and exponents all recurse through Unary, so counting there covers
    // each way to nest.
    if (++nesting_ > static_cast<int>(kMaxExprDepth))
      return Error("the expression is nested too deeply");
    return true;
  }

  bool Comparison() {
    if (!Additive()) return false;
    for (;;) {
      Op op;
      // Two-character operators are tried first; otherwise "<=" would be taken as '<' with a stray
      // '='.
      if (AcceptPair('<', '=')) {
        op = Op::kLessEqual;
      } else if (AcceptPair('>', '=')) {
        op = Op::kGreaterEqual;
      } else if (AcceptPair('=', '=')) {
        op = Op::kEqual;
      } else if (AcceptPair('!', '=')) {
        op = Op::kNotEqual;
      } else if (Accept('<')) {
        op = Op::kLess;
      } else if (Accept('>')) {
        op = Op::kGreater;
      } else {
        SkipSpace();
        // The pairs have been tried by now, so a '=' or '!' here stands alone.
        if (position_ < source_.size() && (source_[position_] == '=' || source_[position_] == '!'))
          return Error("'==' or '!=' expected");
        return true;
      }
      // The operator is emitted after its right operand, and the loop groups from the left: 3>2>1
      // is (3>2)>1, that is 1>1, which gives 0.
      if (!Additive() || !Emit(op)) return false;
    }
  }

  // Groups from the left, so 10-4-3 is 3.
  bool Additive() {
    if (!Term()) return false;
    for (;;) {
      Op op;
      if (Accept('+')) {
        op = Op::kAdd;
      } else if (Accept('-')) {
        op = Op::kSubtract;
      } else {
        return true;
      }
      if (!Term() || !Emit(op)) return false;
    }
  }

  // Groups from the left, so 8/4/2 is 1.
  bool Term() {
    if (!Unary()) return false;
    for (;;) {
      Op op;
      if (Accept('*')) {
        op = Op::kMultiply;
      } else if (Accept('/')) {
        op = Op::kDivide;
      } else {
        return true;
      }
      if (!Unary() || !Emit(op)) return false;
    }
  }

  bool Unary() {
    if (!Enter()) return false;
    bool ok;
    if (Accept('-')) {
      ok = Unary() && Emit(Op::kNegate);
    } else if (Accept('+')) {
      // A plus sign emits no step but still counts as a level of nesting.
      ok = Unary();
    } else {
      ok = Power();
    }
    --nesting_;
    return ok;
  }

  bool Power() {
    if (!Primary()) return false;
    if (!Accept('^')) return true;
    // The exponent is read by Unary, which comes back here for a further '^': 2^3^2 is 2^9 = 512.
    // It also lets the exponent have a sign.
    return Unary() && Emit(Op::kPower);
  }

  // Accepts forms such as 5, 5., .5 and 1.5e-3. The extent is found by hand first, so that
  // malformed numbers get their own messages; from_chars then has to use up exactly that stretch.
  bool Number() {
    const std::size_t start = position_;
    std::size_t end = start;
    while (end < source_.size() && IsDigit(source_[end])) ++end;
    if (end < source_.size() && source_[end] == '.') {
      ++end;
      while (end < source_.size() && IsDigit(source_[end])) ++end;
    }
    if (end == start + 1 && source_[start] == '.') return Error("a digit expected after '.'");
    if (end < source_.size() && (source_[end] == 'e' || source_[end] == 'E')) {
      std::size_t exponent = end + 1;
      if (exponent < source_.size() && (source_[exponent] == '+' || source_[exponent] == '-'))
        ++exponent;
      // "2e" is an error at the 'e', not the number 2 followed by a name.
      if (exponent >= source_.size() || !IsDigit(source_[exponent]))
        return ErrorAt(end, "a digit expected in the exponent");
      end = exponent;
      while (end < source_.size() && IsDigit(source_[end])) ++end;
    }
    double value = 0;
    const auto result = std::from_chars(source_.data() + start, source_.data() + end, value);
    if (result.ec != std::errc() || result.ptr != source_.data() + end || !std::isfinite(value))
      return Error("the number is out of range");
    // Moved only now, so a range error points at the number's start and the next check at the
    // character after it.
    position_ = end;
    // There is no implied multiplication: "2t" is refused and has to be written 2*t.
    if (position_ < source_.size() && IsNameChar(source_[position_]))
      return Error("an operator expected after the number");
    return Emit(Op::kConstant, value);
  }

  // Called with the '(' already taken. Each argument is a full expression and leaves one value on
  // the stack, in the order written.
  bool Call(const FunctionName& function, std::size_t nameOffset) {
    int count = 0;
    if (!Accept(')')) {
      do {
        if (!Comparison()) return false;
        ++count;
      } while (Accept(','));
      if (!Accept(')')) return Error("',' or ')' expected");
    }
    // Reported at the function's name; an empty list such as "abs()" also ends up here, with a
    // count of 0.
    if (count < function.minArgs || count > function.maxArgs) {
      // The wording is derived from the limits and relies on the order of the tests: a minimum of
      // 1 is taken to mean exactly one argument.
      return ErrorAt(nameOffset, function.minArgs == 1   ? "the function takes one argument"
                                 : function.maxArgs == 2 ? "the function takes two arguments"
                                 : function.minArgs == 2
                                     ? "the function takes two or three arguments"
                                     : "the function takes three arguments");
    }
    // if(x,y) is completed to if(x,y,0), so the evaluator finds three values.
    if (function.op == Op::kIf && count == 2 && !Emit(Op::kConstant, 0)) return false;
    return Emit(function.op);
  }

  bool Primary() {
    SkipSpace();
    if (position_ >= source_.size()) return Error("a value expected at the end");
    const char c = source_[position_];
    if (c == '(') {
      ++position_;
      if (!Comparison()) return false;
      if (!Accept(')')) return Error("')' expected");
      return true;
    }
    if (IsDigit(c) || c == '.') return Number();
    if (!IsNameStart(c)) return Error("a number, a name or '(' expected");
    const std::size_t start = position_;
    while (position_ < source_.size() && IsNameChar(source_[position_])) ++position_;
    const std::string_view name = source_.substr(start, position_ - start);
    // Spaces may stand before the '('. Any name followed by one is looked up as a function only,
    // so "t(2)" reports an unknown function.
    if (Accept('(')) {
      for (const FunctionName& function : kFunctions)
        if (function.name == name) return Call(function, start);
      return ErrorAt(start, "no function of that name");
    }
    for (const VariableName& variable : kVariables) {
      if (variable.name != name) continue;
      // Set as soon as `t` or `n` appears, even where its value cannot affect the result, as in
      // 0*t.
      if (variable.variable == ExprVariable::kTime || variable.variable == ExprVariable::kFrame)
        usesTime_ = true;
      // The variable is stored as its number, which Evaluate uses as an index into the values it
      // is given.
      return Emit(Op::kVariable, 0, static_cast<std::uint8_t>(variable.variable));
    }
    for (const ConstantName& constant : kConstants)
      if (constant.name == name) return Emit(Op::kConstant, constant.value);
    // Looked up again only to give a clearer message for a function's name used as a plain value.
    for (const FunctionName& function : kFunctions)
      if (function.name == name) return ErrorAt(start, "a function needs '(' after its name");
    return ErrorAt(start, "no variable of that name");
  }

  std::string_view source_;
  // Not owned; it receives steps even when the parse later fails, so the caller must discard it
  // then.
  std::vector<Step>* program_;
  std::size_t position_ = 0;
  // Values the evaluator will have on its stack after the steps emitted so far.
  int depth_ = 0;
  // Levels of Unary now open, which can grow without any step being emitted, as in "((((".
  int nesting_ = 0;
  bool usesTime_ = false;
  const char* error_ = nullptr;
  std::size_t errorOffset_ = 0;
};

// The source as it can stand in a one-line message.
std::string Printable(std::string_view source) {
  std::string text;
  text.reserve(source.size());
  // One '?' replaces one byte, so the reported offset still fits the printed text. The cast keeps
  // bytes from 0x80 up from counting as negative where char is signed, which would turn UTF-8 text
  // into question marks.
  for (const char c : source)
    text.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c);
  return text;
}

}  // namespace

// Steps are gathered in a local program and stored only on success, so a failed compile leaves the
// earlier expression working. `message` is written only on failure, and `what` names the
// expression in it.
bool Expression::Compile(std::string_view source, std::string* message, const char* what) {
  if (source.size() > kMaxExprLength) {
    *message = std::string("the ") + what + " is " + std::to_string(source.size()) +
               " bytes long, more than the limit of " + std::to_string(kMaxExprLength);
    return false;
  }
  std::vector<Step> program;
  Parser parser(source, &program);
  if (!parser.Parse()) {
    *message = std::string("the ") + what + " '" + Printable(source) + "' at byte " +
               std::to_string(parser.errorOffset()) + ": " + parser.error();
    return false;
  }
  // Copies the text, so the caller's buffer need not outlive this call.
  source_.assign(source.data(), source.size());
  program_ = std::move(program);
  usesTime_ = parser.usesTime();
  return true;
}

// Afterwards Evaluate returns 0, as it does for any empty program.
void Expression::Clear() {
  source_.clear();
  program_.clear();
  usesTime_ = false;
}

// Builds the one-step program directly, without parsing; the source text stays empty although
// there is a value to evaluate.
void Expression::SetConstant(double value) {
  source_.clear();
  program_.resize(1);
  program_[0] = Step{Op::kConstant, 0, value};
  usesTime_ = false;
}

double Expression::Evaluate(const ExprValues& values) const {
  if (program_.empty()) return 0;
  // The parser bounded the depth, so the stack never overflows.
  std::array<double, kMaxExprDepth + 1> stack;
  std::size_t top = 0;  // the number of values on the stack
  for (const Step& step : program_) {
    // Constants and variables only push a value and go straight to the next step.
    switch (step.op) {
      case Op::kConstant:
        stack[top++] = step.constant;
        continue;
      case Op::kVariable:
        stack[top++] = values.value[step.variable];
        continue;
      default:
        break;
    }
    const int arity = Arity(step.op);
    // The arguments lie in the order they were written, so args[0] is the left or first one. The
    // result later takes its slot.
    top -= static_cast<std::size_t>(arity);
    double* const args = stack.data() + top;
    const double a = args[0];
    // Slots beyond the arity may hold nothing yet, so they are not read.
    const double b = arity > 1 ? args[1] : 0;
    const double c = arity > 2 ? args[2] : 0;
    double r = 0;
    switch (step.op) {
      case Op::kNegate:
        r = -a;
        break;
      case Op::kAdd:
        r = a + b;
        break;
      case Op::kSubtract:
        r = a - b;
        break;
      case Op::kMultiply:
        r = a * b;
        break;
      case Op::kDivide:
        // In IEEE arithmetic a zero divisor gives an infinity or NaN, which is carried into the
        // later steps.
        r = a / b;
        break;
      case Op::kPower:
        r = std::pow(a, b);
        break;
      case Op::kLess:
        // Comparisons give 1 or 0, so they can be used as factors: (t<2)*10 is 10 before time 2
        // and 0 from then on.
        r = a < b;
        break;
      case Op::kLessEqual:
        r = a <= b;
        break;
      case Op::kGreater:
        r = a > b;
        break;
      case Op::kGreaterEqual:
        r = a >= b;
        break;
      case Op::kEqual:
        // Exact equality, with no tolerance: 0.1+0.2 == 0.3 gives 0 in doubles.
        r = a == b;
        break;
      case Op::kNotEqual:
        r = a != b;
        break;
      case Op::kMin:
        r = b < a ? b : a;
        break;
      case Op::kMax:
        r = b > a ? b : a;
        break;
      case Op::kAbs:
        r = std::fabs(a);
        break;
      // The remainder takes the divisor's sign, so mod(-1,10) is 9 and a ticker wraps.
      case Op::kMod:
        r = a - b * std::floor(a / b);
        break;
      case Op::kFloor:
        r = std::floor(a);
        break;
      case Op::kCeil:
        r = std::ceil(a);
        break;
      case Op::kRound:
        // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        r = std::round(a);
        break;
      case Op::kSin:
        // The angle is in radians.
        r = std::sin(a);
        break;
      case Op::kCos:
        r = std::cos(a);
        break;
      case Op::kClip:
        // The lower bound is tested first and wins if the bounds are crossed: clip(5,10,0) is 10.
        r = a < b ? b : a > c ? c : a;
        break;
      case Op::kLerp:
        // The third argument is not limited to 0..1: lerp(10,20,0.25) is 12.5 and lerp(10,20,2) is
        // 30.
        r = a + (b - a) * c;
        break;
      case Op::kIf:
        // Both branches have already been computed by earlier steps; this only picks one. Any
        // value but zero counts as true.
        r = a != 0 ? b : c;
        break;
      case Op::kBetween:
        // Both bounds are included.
        r = a >= b && a <= c;
        break;
      case Op::kConstant:
      case Op::kVariable:
        break;
    }
    stack[top++] = r;
  }
  // A parsed program always leaves exactly one value, at the bottom of the stack.
  return stack[0];
}

}  // namespace textburn::caption
