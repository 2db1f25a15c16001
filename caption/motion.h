// A caption's expressions of time (x, y, alpha, enable) and the frame they are read at: where
// the caption's block goes in one frame, to a phase of a pixel (a quarter unless set), how
// opaque it is, and whether it shows. Evaluating allocates nothing.
#ifndef TEXTBURN_CAPTION_MOTION_H
#define TEXTBURN_CAPTION_MOTION_H

#include <array>
#include <cstdint>
#include <string>

#include "caption/expression.h"
#include "textburn/caption.h"

namespace textburn::caption {

// Sub-pixel phases on each axis a moving caption is rasterised at, unless set, and the most an
// axis and both together may take (each phase is the caption rasterised again).
constexpr std::int32_t kPhases = TEXTBURN_DEFAULT_PHASES;
constexpr std::int32_t kMaxPhases = TEXTBURN_MAX_PHASES;
constexpr std::int32_t kMaxPhaseSets = TEXTBURN_MAX_PHASE_SETS;

enum class MotionProperty { kX, kY, kAlpha, kEnable };

// One frame's placement: the block's top-left pixel and, for a caption drawn between pixels,
// the phase (0 to the axis's phases - 1, in steps of 1/phases of a pixel to the right and
// down) it is rasterised at.
struct Pose {
  bool visible = true;
  std::uint8_t opacity = 255;  // multiplies every layer's alpha
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int32_t phaseX = 0;
  std::int32_t phaseY = 0;
};

class CaptionMotion {
 public:
  // A null or empty source removes the expression. False with `message` when it cannot be
  // parsed, the old expression kept.
  bool Set(MotionProperty property, const char* source, std::string* message);
  // The property as a constant; NaN removes its expression.
  void SetConstant(MotionProperty property, double value);
  const Expression& Get(MotionProperty property) const {
    return expressions_[static_cast<std::size_t>(property)];
  }
  void SetTime(std::int64_t frame, double seconds) {
    frame_ = frame;
    seconds_ = seconds;
  }

  // The phases each axis is rounded to where an expression places the caption.
  void SetPhases(std::int32_t columns, std::int32_t rows) {
    columns_ = columns;
    rows_ = rows;
  }
  // How many phases each axis can take: those set where an expression places the caption.
  std::int32_t PhaseColumns(bool mono) const;
  std::int32_t PhaseRows(bool mono) const;

  // The pose at the time set, for a frame and block of these sizes; `anchored` is where the
  // anchor, margins and offset put the block, kept on an axis that has no expression. `mono`
  // captions take whole pixels.
  Pose Evaluate(std::int32_t frameWidth, std::int32_t frameHeight, std::int32_t blockWidth,
                std::int32_t blockHeight, std::int64_t anchoredX, std::int64_t anchoredY,
                bool mono) const;

 private:
  std::array<Expression, 4> expressions_;
  std::int64_t frame_ = 0;
  double seconds_ = 0;
  std::int32_t columns_ = kPhases;
  std::int32_t rows_ = kPhases;
};

}  // namespace textburn::caption

#endif
