// A frame and a mask as plain values, for the kernels the benchmarks set beside Process.
#ifndef TEXTBURN_BENCH_PAINT_TARGET_H
#define TEXTBURN_BENCH_PAINT_TARGET_H

#include <cstdint>

namespace textburn::bench {

struct PaintTarget {
  std::uint8_t* frame;
  std::int32_t width;
  std::int32_t height;
  std::int32_t stride;
  bool bottomUp;
  std::int32_t bytesPerPixel;
  const std::uint8_t* maskBits;  // rows bottom first, clear bit = glyph pixel
  std::int32_t textWidth;
  std::int32_t textHeight;
  std::int32_t maskStride;
  std::int32_t x;  // both non-negative and inside the frame
  std::int32_t y;
};

}  // namespace textburn::bench

#endif
