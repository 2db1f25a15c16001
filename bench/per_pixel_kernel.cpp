/*
 * Paints a mask's clear-bit pixels into a frame one at a time through the writer, clipping at the
 * right and bottom edges alone.
 */
#include "per_pixel_kernel.h"

#include <algorithm>
#include <cstddef>

namespace textburn::bench {

void PerPixelPaint(const PaintTarget& t, const PixelWriter& writer) {
  const std::int32_t columns = std::min(t.textWidth, t.width - t.x);
  const std::int32_t rows = std::min(t.textHeight, t.height - t.y);
  const std::ptrdiff_t stride = t.stride;
  const std::ptrdiff_t step = t.bottomUp ? -stride : stride;
  // Bottom-up, height 480 and y 16 start at buffer row 479 - 16 = 463, then step backwards.
  std::ptrdiff_t rowOffset = (t.bottomUp ? (std::ptrdiff_t{t.height} - 1) * stride : 0) +
                             std::ptrdiff_t{t.y} * step +
                             std::ptrdiff_t{t.x} * writer.BytesPerPixel();
  for (std::int32_t i = 0; i < rows; ++i, rowOffset += step) {
    std::uint8_t* rowStart = t.frame + rowOffset;
    const std::uint8_t* maskRow =
        t.maskBits + static_cast<std::ptrdiff_t>(t.textHeight - 1 - i) * t.maskStride;
    for (std::int32_t j = 0; j < columns; ++j) {
      // The leftmost pixel is the high bit: j = 10 tests 0x20 of byte 1.
      if (maskRow[j >> 3] & (0x80u >> (j & 7))) continue;
      writer.WritePixel(writer.PixelAddress(rowStart, j));
    }
  }
}

}  // namespace textburn::bench
