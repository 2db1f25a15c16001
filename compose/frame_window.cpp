#include "compose/frame_window.h"

#include <cmath>
#include <limits>

namespace textburn {

namespace {

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();

// Truncates toward zero into a frame number; values no 32-bit frame number can hold, NaN
// included, end at the nearest end of the range instead of being undefined.
std::int32_t TruncateToFrame(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(kInt32Max)) return kInt32Max;
  if (value <= static_cast<double>(kInt32Min)) return kInt32Min;
  return static_cast<std::int32_t>(value);
}

}  // namespace

void FrameWindow::ComputeFrames() {
  startFrame = TruncateToFrame(startTime * frameRate);
  endFrame = kNoEnd;
  if (endTime > 0.0) endFrame = TruncateToFrame(frameRate * endTime);
}

void CountFrame(std::int32_t& counter) {
  if (counter < kInt32Max) ++counter;
}

}  // namespace textburn
