/*
 * Turns a caption's four expressions into its pose for one frame. Source text or constants fill
 * the expressions and SetTime gives the moment; Evaluate then reads enable, alpha, x and y in that
 * order, and an axis without an expression keeps its anchored position. Computed positions go
 * through Quantise with the phase count of their axis. Evaluate changes nothing in the object, so
 * it can be repeated for the same time.
 */
#include "caption/motion.h"

#include <cmath>

namespace textburn::caption {

namespace {

// Positions are kept within this many pixels of the frame, as the static placement keeps them.
constexpr double kFarAway = double(std::int64_t{1} << 30);

const char* Name(MotionProperty property) {
  switch (property) {
    case MotionProperty::kX:
      return "x expression";
    case MotionProperty::kY:
      return "y expression";
    case MotionProperty::kAlpha:
      return "alpha expression";
    case MotionProperty::kEnable:
      return "enable expression";
  }
  return "expression";
}

// The value to 1/phases of a pixel (halves up), split into the whole pixel at or left of it and the
// phase past it; whole pixels only with `phases` 1.
void Quantise(double value, std::int32_t phases, std::int64_t* pixel, std::int32_t* phase) {
  // Infinities stop at the limits here, but NaN fails both comparisons and would reach the integer
  // cast, so Evaluate turns it away first.
  const double clamped = value < -kFarAway ? -kFarAway : value > kFarAway ? kFarAway : value;
  // With 4 phases, 10.3 gives 41 steps: pixel 10, phase 1.
  const auto steps = static_cast<std::int64_t>(std::floor(clamped * phases + 0.5));
  // C++ gives a negative count a negative remainder, so it is shifted into 0 to phases - 1: -0.3
  // with 4 phases is step -1, which is phase 3 of pixel -1.
  const std::int64_t rest = ((steps % phases) + phases) % phases;
  *pixel = (steps - rest) / phases;
  *phase = static_cast<std::int32_t>(rest);
}

}  // namespace

bool CaptionMotion::Set(MotionProperty property, const char* source, std::string* message) {
  Expression& expression = expressions_[static_cast<std::size_t>(property)];
  if (!source || !*source) {
    expression.Clear();
    return true;
  }
  return expression.Compile(source, message, Name(property));
}

void CaptionMotion::SetConstant(MotionProperty property, double value) {
  Expression& expression = expressions_[static_cast<std::size_t>(property)];
  if (std::isnan(value)) {
    expression.Clear();
  } else {
    expression.SetConstant(value);
  }
}

std::int32_t CaptionMotion::PhaseColumns(bool mono) const {
  // Without an expression the axis stays on its whole anchored pixel, so one phase is enough.
  return mono || Get(MotionProperty::kX).empty() ? 1 : columns_;
}

std::int32_t CaptionMotion::PhaseRows(bool mono) const {
  return mono || Get(MotionProperty::kY).empty() ? 1 : rows_;
}

Pose CaptionMotion::Evaluate(std::int32_t frameWidth, std::int32_t frameHeight,
                             std::int32_t blockWidth, std::int32_t blockHeight,
                             std::int64_t anchoredX, std::int64_t anchoredY, bool mono) const {
  ExprValues values;
  values[ExprVariable::kTime] = seconds_;
  values[ExprVariable::kFrame] = static_cast<double>(frame_);
  values[ExprVariable::kFrameWidth] = frameWidth;
  values[ExprVariable::kFrameHeight] = frameHeight;
  values[ExprVariable::kTextWidth] = blockWidth;
  values[ExprVariable::kTextHeight] = blockHeight;

  Pose pose;
  pose.x = anchoredX;
  pose.y = anchoredY;
  const Expression& enable = Get(MotionProperty::kEnable);
  if (!enable.empty()) {
    const double on = enable.Evaluate(values);
    // A value that is no number (0/0) shows nothing rather than everything.
    if (on == 0 || std::isnan(on)) {
      pose.visible = false;
      return pose;
    }
  }
  const Expression& alpha = Get(MotionProperty::kAlpha);
  if (!alpha.empty()) {
    const double a = alpha.Evaluate(values);
    // The test is !(a > 0) so that NaN counts as transparent, like zero and negatives. 0.5 becomes
    // 128; a tiny alpha that rounds to 0 hides the caption too.
    pose.opacity = !(a > 0) ? 0 : a >= 1 ? 255 : static_cast<std::uint8_t>(std::lround(a * 255));
    if (pose.opacity == 0) pose.visible = false;
  }
  const Expression& x = Get(MotionProperty::kX);
  const Expression& y = Get(MotionProperty::kY);
  if (!x.empty()) {
    const double value = x.Evaluate(values);
    if (std::isnan(value)) {
      pose.visible = false;
      return pose;
    }
    Quantise(value, PhaseColumns(mono), &pose.x, &pose.phaseX);
  }
  if (!y.empty()) {
    const double value = y.Evaluate(values);
    if (std::isnan(value)) {
      pose.visible = false;
      return pose;
    }
    Quantise(value, PhaseRows(mono), &pose.y, &pose.phaseY);
  }
  return pose;
}

}  // namespace textburn::caption
