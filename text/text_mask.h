// The one-bit image of a rendered text: rows stored bottom row first, each padded to whole
// 32-bit words; within a byte the most significant bit is the leftmost pixel; a clear bit is a
// glyph pixel, a set bit background. Bits of a row beyond the width are never read.
#ifndef TEXTBURN_TEXT_TEXT_MASK_H
#define TEXTBURN_TEXT_TEXT_MASK_H

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace textburn {

// Mask blocks come from malloc, so that a failed allocation is a null block, not an exception.
struct FreeMaskBits {
  void operator()(std::uint8_t* bits) const { std::free(bits); }
};
using MaskBits = std::unique_ptr<std::uint8_t[], FreeMaskBits>;

struct TextMask {
  std::int32_t width = 0;  // pixels, as measured
  std::int32_t height = 0;
  std::int32_t stride = 0;  // bytes per row
  MaskBits bits;            // stride x height bytes, or null
};

// Bytes per row of a mask `width` pixels wide: the row's bits in whole 32-bit words.
constexpr std::int64_t MaskStride(std::int64_t width) {
  return ((width + 31) >> 3) & ~std::int64_t{3};
}

}  // namespace textburn

#endif
