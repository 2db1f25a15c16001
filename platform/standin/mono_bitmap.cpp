#include "platform/standin/mono_bitmap.h"

#include <cassert>
#include <cstring>
#include <new>

namespace textburn::standin {

std::unique_ptr<MonoBitmap> MonoBitmap::Create(std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  const std::size_t stride = (std::size_t(width) + 7) / 8;
  if (std::size_t(height) > kMaxBytes / stride) return nullptr;
  std::unique_ptr<std::uint8_t[]> bits(new (std::nothrow) std::uint8_t[stride * std::size_t(height)]);
  if (!bits) return nullptr;
  std::memset(bits.get(), 0, stride * std::size_t(height));
  return std::unique_ptr<MonoBitmap>(new (std::nothrow)
                                         MonoBitmap(width, height, stride, std::move(bits)));
}

MonoBitmap::MonoBitmap(std::int32_t width, std::int32_t height, std::size_t stride,
                       std::unique_ptr<std::uint8_t[]> bits)
    : width(width), height(height), stride(stride), bits(std::move(bits)) {}

void MonoBitmap::SetPixel(std::int32_t x, std::int32_t y, bool white) {
  assert(x >= 0 && x < width && y >= 0 && y < height);
  std::uint8_t& byte = bits[stride * std::size_t(y) + std::size_t(x) / 8];
  const std::uint8_t bit = std::uint8_t(0x80u >> (unsigned(x) & 7u));
  byte = white ? std::uint8_t(byte | bit) : std::uint8_t(byte & ~bit);
}

void MonoBitmap::FillSpan(std::int32_t y, std::int32_t left, std::int32_t right, bool white) {
  assert(y >= 0 && y < height && left >= 0 && right <= width);
  for (std::int32_t x = left; x < right; ++x) SetPixel(x, y, white);
}

}  // namespace textburn::standin
