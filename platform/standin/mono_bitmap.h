// A one-bit device bitmap: rows stored top row first, most significant bit leftmost,
// 1 for white and 0 for black, as GDI's monochrome bitmaps read back.
#ifndef TEXTBURN_PLATFORM_STANDIN_MONO_BITMAP_H
#define TEXTBURN_PLATFORM_STANDIN_MONO_BITMAP_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace textburn::standin {

class MonoBitmap {
 public:
  // Bitmaps larger than this many bytes are refused rather than attempted.
  static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

  // Null when the size is not positive, too large, or the memory cannot be had. The content
  // starts black, as a new device bitmap does.
  static std::unique_ptr<MonoBitmap> Create(std::int32_t width, std::int32_t height);

  // Held by whoever draws into the bitmap or reads it back.
  std::mutex use;

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  std::size_t Stride() const { return stride_; }
  const std::uint8_t* Row(std::int32_t y) const { return bits_.get() + stride_ * std::size_t(y); }

  // Sets pixels [left, right) of row y to the given bit; the span must lie in the bitmap.
  void FillSpan(std::int32_t y, std::int32_t left, std::int32_t right, bool white);
  void SetPixel(std::int32_t x, std::int32_t y, bool white);
  // Sets to the given bit the pixels of row y under the set bits of `pattern`, whose most
  // significant bit lies over pixel x; every set bit must fall inside the row.
  void SetPattern(std::int32_t y, std::int64_t x, std::uint8_t pattern, bool white);

 private:
  std::uint8_t* RowBits(std::int32_t y) { return bits_.get() + stride_ * std::size_t(y); }
  MonoBitmap(std::int32_t width, std::int32_t height, std::size_t stride,
             std::unique_ptr<std::uint8_t[]> bits);

  std::int32_t width_;
  std::int32_t height_;
  std::size_t stride_;
  std::unique_ptr<std::uint8_t[]> bits_;
};

}  // namespace textburn::standin

#endif
