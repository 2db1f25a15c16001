/*
 * Packs black and white pixels eight to a byte and changes them singly, by eight-pixel pattern or
 * by span. Create fixes the stride that the row arithmetic relies on, with rows padded to whole
 * bytes. Coordinates are checked by assertions alone, so callers clip first; the writers take no
 * lock and leave holding `use` to the caller.
 */
#include "platform/standin/mono_bitmap.h"

#include <cassert>
#include <cstring>
#include <new>

namespace textburn::standin {

std::unique_ptr<MonoBitmap> MonoBitmap::Create(std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  const std::size_t stride = (std::size_t(width) + 7) / 8;
  // Dividing the limit avoids a product that could overflow. A width of 9 gives a stride of 2.
  if (std::size_t(height) > kMaxBytes / stride) return nullptr;
  std::unique_ptr<std::uint8_t[]> bits(new (std::nothrow)
                                           std::uint8_t[stride * std::size_t(height)]);
  if (!bits) return nullptr;
  std::memset(bits.get(), 0, stride * std::size_t(height));
  return std::unique_ptr<MonoBitmap>(new (std::nothrow)
                                         MonoBitmap(width, height, stride, std::move(bits)));
}

MonoBitmap::MonoBitmap(std::int32_t width, std::int32_t height, std::size_t stride,
                       std::unique_ptr<std::uint8_t[]> bits)
    : width_(width), height_(height), stride_(stride), bits_(std::move(bits)) {}

void MonoBitmap::SetPixel(std::int32_t x, std::int32_t y, bool white) {
  assert(x >= 0 && x < width_ && y >= 0 && y < height_);
  std::uint8_t& byte = bits_[stride_ * std::size_t(y) + std::size_t(x) / 8];
  const std::uint8_t bit = std::uint8_t(0x80u >> (unsigned(x) & 7u));
  byte = white ? std::uint8_t(byte | bit) : std::uint8_t(byte & ~bit);
}

void MonoBitmap::SetPattern(std::int32_t y, std::int64_t x, std::uint8_t pattern, bool white) {
  assert(y >= 0 && y < height_);
  if (!pattern) return;
  unsigned bits = pattern;
  // With x = -3 the top three bits must be clear; 0x1F then becomes 0xF8 at pixel 0.
  if (x < 0) {  // the bits left of the row are clear, so shifting them out loses nothing
    assert(x > -8 && (bits >> (8 + x)) == 0);
    bits = (bits << -x) & 0xFFu;
    x = 0;
  }
  std::uint8_t* row = RowBits(y);
  const std::size_t at = std::size_t(x) / 8;
  const unsigned shift = unsigned(x) & 7u;
  // For x = 13 and pattern 0xFF, shift is 5 and wide is 0x7F8: 0x07 goes into byte 1 and 0xF8 into
  // byte 2.
  const unsigned wide = bits << (8 - shift);  // the pattern across two bytes
  const std::uint8_t high = std::uint8_t(wide >> 8), low = std::uint8_t(wide);
  assert(at < stride_ && (!low || at + 1 < stride_));
  row[at] = white ? std::uint8_t(row[at] | high) : std::uint8_t(row[at] & ~high);
  // In the row's last byte there is no next one, so it is touched only when bits spill over.
  if (low) row[at + 1] = white ? std::uint8_t(row[at + 1] | low) : std::uint8_t(row[at + 1] & ~low);
}

void MonoBitmap::FillSpan(std::int32_t y, std::int32_t left, std::int32_t right, bool white) {
  assert(y >= 0 && y < height_ && left >= 0 && right <= width_);
  std::int32_t x = left;
  for (; x < right && (x & 7); ++x) SetPixel(x, y, white);
  // Pixels 5 to 30 go as 5-7 singly, 8-23 as two whole bytes, then 24-29 singly. An empty or
  // reversed span leaves wholeEnd at or below x, so nothing is written.
  const std::int32_t wholeEnd = x + ((right - x) & ~7);
  if (wholeEnd > x)
    std::memset(RowBits(y) + x / 8, white ? 0xFF : 0x00, std::size_t(wholeEnd - x) / 8);
  for (x = wholeEnd > x ? wholeEnd : x; x < right; ++x) SetPixel(x, y, white);
}

}  // namespace textburn::standin
