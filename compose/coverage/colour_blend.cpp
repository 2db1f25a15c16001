#include "compose/coverage/colour_blend.h"

#include <algorithm>

#include "compose/coverage/coverage_writer.h"

namespace textburn {

void PackColourImage(const BlendTarget& target, const ColourImage& image, BlendColour* packed) {
  if (!target.writer) return;
  // Neighbouring pixels are mostly of one colour: each distinct one is packed once in a row.
  std::uint32_t last = 0;
  BlendColour lastPacked = target.writer->Pack(target, 0);
  for (std::int32_t r = 0; r < image.height; ++r) {
    const std::uint8_t* p = image.rgba + r * image.stride;
    for (std::int32_t c = 0; c < image.width; ++c, p += 4) {
      const unsigned a = p[3];
      BlendColour& out = packed[static_cast<std::size_t>(r) * image.width + c];
      if (a == 0) {
        out = BlendColour{};
        continue;
      }
      const auto straight = [a](unsigned v) {
        return std::min<unsigned>(255, (v * 255 + a / 2) / a);
      };
      const std::uint32_t colour =
          straight(p[0]) << 24 | straight(p[1]) << 16 | straight(p[2]) << 8 | a;
      if (colour != last) {
        last = colour;
        lastPacked = target.writer->Pack(target, colour);
      }
      out = lastPacked;
    }
  }
}

void BlendColourImage(const BlendTarget& target, const ColourImage& image,
                      const BlendColour* packed, std::uint8_t opacity) {
  if (!target.writer || target.planes == 0 || opacity == 0 || !packed || image.width <= 0 ||
      image.height <= 0)
    return;
  const textburn_frame& frame = target.frame;
  const std::int64_t x0 = std::max<std::int64_t>(image.x, 0);
  const std::int64_t y0 = std::max<std::int64_t>(image.y, 0);
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{image.x} + image.width, frame.width);
  const std::int64_t y1 =
      std::min<std::int64_t>(std::int64_t{image.y} + image.height, frame.height);
  if (x0 >= x1 || y0 >= y1) return;
  ClippedColours clipped;
  clipped.stride = image.width;
  clipped.pixels = packed + static_cast<std::ptrdiff_t>(y0 - image.y) * clipped.stride +
                   static_cast<std::ptrdiff_t>(x0 - image.x);
  clipped.x = static_cast<std::int32_t>(x0);
  clipped.y = static_cast<std::int32_t>(y0);
  clipped.width = static_cast<std::int32_t>(x1 - x0);
  clipped.height = static_cast<std::int32_t>(y1 - y0);
  clipped.planes = target.planes;
  target.writer->BlendColours(frame, clipped, opacity);
}

}  // namespace textburn
