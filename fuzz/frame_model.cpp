/*
 * Computes what a frame should hold once a one-bit text mask is painted into it. LayoutFor turns
 * the host's width, height and bit count into row geometry, MaskFromBits unpacks the mask to one
 * byte per pixel, and PaintExpected clips that mask against the geometry and stores the PixelBytes
 * colour at glyph pixels. No state is kept between calls; the caller owns the frame and sizes it
 * with FrameBytes.
 */
#include "fuzz/frame_model.h"

#include <algorithm>

namespace textburn::fuzz {

ModelLayout LayoutFor(std::int32_t width, std::int32_t height, std::uint16_t bitCount) {
  ModelLayout layout;
  layout.width = width;
  // Widened before negating, so the minimum 32-bit height gives 2147483648 rows instead of
  // overflowing.
  layout.rows = height < 0 ? -std::int64_t{height} : std::int64_t{height};
  layout.bitCount = bitCount;
  layout.bottomUp = height > 0;
  if (bitCount != 0 && bitCount % 8 == 0) {
    // Row bytes rounded up to whole 32-bit words.
    const std::int64_t rowBytes = std::int64_t{bitCount / 8} * width;
    // A width of 0 or less leaves no frame bytes, whatever its rounding.
    layout.stride = rowBytes <= 0 ? 0 : (rowBytes + 3) / 4 * 4;
  } else {
    // No writer's pixel size matches such a bit count, so PaintExpected refuses it, but FrameBytes
    // still sizes the frame from this stride.
    layout.stride = width;
  }
  return layout;
}

std::uint64_t FrameBytes(const ModelLayout& layout) {
  if (layout.rows <= 0 || layout.stride <= 0) return 0;
  return static_cast<std::uint64_t>(layout.rows) * static_cast<std::uint64_t>(layout.stride);
}

int BytesPerPixel(std::int32_t code) {
  switch (code) {
    case 1:
      return 1;
    case 2:
      return 2;
    case 3:
      return 2;
    case 4:
      return 3;
    case 5:
      return 4;
    default:
      return 0;
  }
}

// Codes 1 to 3 leave the tail of `out` untouched, so callers must copy just BytesPerPixel(code)
// bytes.
void PixelBytes(std::int32_t code, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                std::uint8_t out[4]) {
  unsigned word = 0;
  switch (code) {
    case 1:
      out[0] = 10;
      return;
    case 2:
      // Five bits per channel: pure red gives 31 << 10 = 0x7C00, stored as 00 7C.
      word = (unsigned{red} >> 3) << 10 | (unsigned{green} >> 3) << 5 | unsigned{blue} >> 3;
      break;
    case 3:
      word = (unsigned{red} >> 3) << 11 | (unsigned{green} >> 2) << 5 | unsigned{blue} >> 3;
      break;
    case 4:
    case 5:
      out[0] = blue;
      out[1] = green;
      out[2] = red;
      out[3] = 0;
      return;
    default:
      return;
  }
  out[0] = static_cast<std::uint8_t>(word & 0xFF);
  out[1] = static_cast<std::uint8_t>(word >> 8);
}

ModelMask MaskFromBits(const std::uint8_t* bits, std::int32_t width, std::int32_t height,
                       std::int32_t stride) {
  ModelMask mask;
  mask.width = std::max(width, 0);
  mask.height = std::max(height, 0);
  mask.glyph.resize(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height));
  std::uint8_t* out = mask.glyph.data();
  for (std::int64_t row = 0; row < mask.height; ++row) {
    // Row 0 of the result is the last stored row, so reading starts at the far end of `bits`.
    const std::uint8_t* stored = bits + (mask.height - 1 - row) * std::int64_t{stride};
    for (std::int64_t column = 0; column < mask.width; column += 8) {
      // A set bit is background; the leftmost pixel is the most significant bit.
      const unsigned byte = stored[column / 8];
      // The last byte of a row may be partly used: at width 10 the second byte supplies columns 8
      // and 9 from bits 7 and 6.
      const std::int64_t count = std::min<std::int64_t>(8, mask.width - column);
      for (std::int64_t k = 0; k < count; ++k) *out++ = ((byte >> (7 - k)) & 1) ? 0 : 1;
    }
  }
  return mask;
}

bool PaintExpected(const ModelLayout& layout, const Placement& placement, const ModelMask& mask,
                   std::uint8_t* frame) {
  const int bytes = BytesPerPixel(placement.code);
  if (bytes == 0 || bytes * 8 != layout.bitCount) return false;
  if (layout.width <= 0 || layout.rows <= 0 || FrameBytes(layout) == 0) return false;
  // The part of the text rectangle that falls inside the picture, in text coordinates.
  const std::int64_t x = placement.x, y = placement.y;
  // With x = -3, a mask 8 wide and a picture 10 wide, columns 3 to 7 survive and column 3 lands on
  // picture column 0. The 64-bit x keeps -x and the differences from overflowing.
  const std::int64_t left = std::max<std::int64_t>(0, -x);
  const std::int64_t right = std::min<std::int64_t>(mask.width, layout.width - x);
  const std::int64_t top = std::max<std::int64_t>(0, -y);
  const std::int64_t bottom = std::min<std::int64_t>(mask.height, layout.rows - y);
  if (left >= right || top >= bottom) return false;

  std::uint8_t pixel[4];
  PixelBytes(placement.code, placement.red, placement.green, placement.blue, pixel);
  for (std::int64_t row = top; row < bottom; ++row) {
    const std::int64_t pictureRow = y + row;
    const std::int64_t storedRow = layout.bottomUp ? layout.rows - 1 - pictureRow : pictureRow;
    std::uint8_t* line = frame + storedRow * layout.stride;
    for (std::int64_t column = left; column < right; ++column) {
      // Background pixels leave the frame as it was, so a mask without glyph pixels still returns
      // true.
      if (!mask.Glyph(column, row)) continue;
      std::uint8_t* target = line + (x + column) * bytes;
      for (int k = 0; k < bytes; ++k) target[k] = pixel[k];
    }
  }
  return true;
}

}  // namespace textburn::fuzz
