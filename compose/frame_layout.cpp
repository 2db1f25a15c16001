/*
 * Derives a frame's row stride from width and bit count, then tests that the whole frame fits
 * pointer arithmetic before setting the offsets for walking it top to bottom.
 */
#include "compose/frame_layout.h"

#include <algorithm>
#include <limits>

namespace textburn {

namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

bool FitsInt32(std::int64_t value) { return value >= kInt32Min && value <= kInt32Max; }

}  // namespace

FrameLayout DescribeFrame(std::int32_t width, std::int32_t height, std::uint16_t bitCount) {
  // Computed wide, so that no 32-bit width or height can overflow.
  const std::int64_t w = width;
  const std::int64_t h = height;
  const std::int64_t rows = h < 0 ? -h : h;
  const bool wholeBytes = bitCount != 0 && bitCount % 8 == 0;
  // Adding 3 and clearing the low two bits rounds up to a multiple of 4: 5 pixels at 24 bits give
  // 15, stored as 16.
  const std::int64_t stride = wholeBytes ? ((bitCount / 8) * w + 3) & ~std::int64_t{3} : w;

  FrameLayout layout;
  layout.width = width;
  // Only a height of -2^31 is clamped here; `sized` tests the unclamped `rows`, so that frame
  // stays unaddressable.
  layout.height = static_cast<std::int32_t>(std::min(rows, kInt32Max));
  layout.stride = FitsInt32(stride) ? static_cast<std::int32_t>(stride) : 0;
  layout.bitCount = bitCount;
  layout.bottomUp = h > 0;

  const bool sized = w > 0 && rows > 0 && rows <= kInt32Max && FitsInt32(stride) && stride > 0;
  // Dividing the limit avoids a rows * stride product that could overflow; `sized` guards against
  // a zero divisor.
  layout.addressable =
      sized && static_cast<std::uint64_t>(rows) <=
                   static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) /
                       static_cast<std::uint64_t>(stride);
  if (layout.addressable) {
    const std::ptrdiff_t rowBytes = layout.stride;
    // Bottom-up, 3 rows of 16 bytes start at offset 32 and step by -16.
    layout.topRow = layout.bottomUp ? (std::ptrdiff_t{layout.height} - 1) * rowBytes : 0;
    layout.rowStep = layout.bottomUp ? -rowBytes : rowBytes;
  }
  return layout;
}

}  // namespace textburn
