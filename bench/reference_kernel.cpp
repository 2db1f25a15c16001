/*
 * Paints one encoded colour over the clear bits of a mask, as a yardstick for the library's own
 * painting. ReferencePaint chooses the pixel size once, so Paint and Fill are compiled per size
 * and the store loops never branch on it. Only the right and bottom edges are clipped, so the
 * target's x and y must not be negative. A pixel size outside 1 to 4 paints nothing.
 */
#include "reference_kernel.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "compose/glyph_runs.h"

namespace textburn::bench {

namespace {

template <int Bytes>
inline void Fill(std::uint8_t* at, std::int32_t count, const std::uint8_t* colour) {
  if constexpr (Bytes == 1) {
    std::memset(at, colour[0], static_cast<std::size_t>(count));
  } else if constexpr (Bytes == 2) {
    // Going through memcpy keeps the stores valid when neither the colour nor the frame address is
    // aligned for the word.
    std::uint16_t value;
    std::memcpy(&value, colour, 2);
    for (std::int32_t k = 0; k < count; ++k) std::memcpy(at + 2 * k, &value, 2);
  } else if constexpr (Bytes == 3) {
    const std::uint8_t b = colour[0], g = colour[1], r = colour[2];
    for (std::int32_t k = 0; k < count; ++k) {
      at[3 * k] = b;
      at[3 * k + 1] = g;
      at[3 * k + 2] = r;
    }
  } else {
    std::uint32_t value;
    std::memcpy(&value, colour, 4);
    for (std::int32_t k = 0; k < count; ++k) std::memcpy(at + 4 * k, &value, 4);
  }
}

template <int Bytes>
void Paint(const PaintTarget& t, const std::uint8_t* colour) {
  const std::int32_t columns = std::min(t.textWidth, t.width - t.x);
  const std::int32_t rows = std::min(t.textHeight, t.height - t.y);
  for (std::int32_t i = 0; i < rows; ++i) {
    const std::int32_t picture = t.y + i;
    // Text row 0 is the last row stored in the mask, while the frame may run either way: in a
    // bottom-up frame of height 240, picture row 8 is stored row 231.
    const std::int32_t stored = t.bottomUp ? t.height - 1 - picture : picture;
    std::uint8_t* line = t.frame + static_cast<std::ptrdiff_t>(stored) * t.stride +
                         static_cast<std::ptrdiff_t>(t.x) * Bytes;
    const std::uint8_t* mask =
        t.maskBits + static_cast<std::ptrdiff_t>(t.textHeight - 1 - i) * t.maskStride;
    // The run finder is the library's own; what this kernel measures against is the fill.
    ForEachGlyphRun(mask, 0, columns, [&](std::int32_t start, std::int32_t count) {
      Fill<Bytes>(line + static_cast<std::ptrdiff_t>(start) * Bytes, count, colour);
    });
  }
}

}  // namespace

void ReferencePaint(const PaintTarget& target, const std::uint8_t* colour) {
  switch (target.bytesPerPixel) {
    case 1:
      return Paint<1>(target, colour);
    case 2:
      return Paint<2>(target, colour);
    case 3:
      return Paint<3>(target, colour);
    case 4:
      return Paint<4>(target, colour);
    default:
      return;
  }
}

}  // namespace textburn::bench
