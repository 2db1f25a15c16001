// The frame counter and the display window: which of the frames a host hands over are painted.
#ifndef TEXTBURN_COMPOSE_FRAME_WINDOW_H
#define TEXTBURN_COMPOSE_FRAME_WINDOW_H

#include <cstdint>

namespace textburn {

struct FrameWindow {
  static constexpr double kFrameRate = 25.0;
  static constexpr std::int32_t kNoEnd = -1;

  // In seconds; an end not above 0 means no end.
  double startTime = 0.0;
  double endTime = -1.0;
  // The first and last frame numbers inside the window.
  std::int32_t startFrame = 0;
  std::int32_t endFrame = kNoEnd;
  double frameRate = kFrameRate;  // frames per second, to turn the times into frame numbers

  bool Contains(std::int32_t frame) const {
    return frame >= startFrame && (endFrame == kNoEnd || frame <= endFrame);
  }
  // Sets startFrame and endFrame from the times and the rate, truncated toward zero.
  void ComputeFrames();
};

// One more frame counted; the counter stops at the largest value instead of wrapping.
void CountFrame(std::int32_t& counter);

}  // namespace textburn

#endif
