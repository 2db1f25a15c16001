// Frame rates as the command line writes them: "25", "30000/1001", "29.97". Times and
// timecodes of frames are the caption library's (textburn_template_set_clock).
#ifndef TEXTBURN_HOST_FRAME_RATE_H
#define TEXTBURN_HOST_FRAME_RATE_H

#include <cstdint>
#include <string>

namespace textburn::host {

struct FrameRate {
  std::int64_t numerator = 0;  // frames per `denominator` seconds; 0: unknown
  std::int64_t denominator = 1;
};

// "25", "30000/1001", "29.97" (the decimal NTSC rates mean N*1000/1001 exactly); each term of
// the reduced fraction at most 10^9.
bool ParseFrameRate(const std::string& text, FrameRate* rate, std::string* error);

}  // namespace textburn::host

#endif
