// The demo's test picture: a light band, colour bars, a grey ramp and a dark band.
#ifndef TEXTBURN_HOST_DEMO_PICTURE_H
#define TEXTBURN_HOST_DEMO_PICTURE_H

#include <cstdint>
#include <vector>

namespace textburn::host {

// 24-bit pixels (blue, green, red), bottom row stored first, rows padded to whole 32-bit
// words: the pixel array of a bottom-up 24-bit BMP.
std::vector<std::uint8_t> MakeDemoPicture(std::int32_t width, std::int32_t height);

}  // namespace textburn::host

#endif
