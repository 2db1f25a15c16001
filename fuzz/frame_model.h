// The fuzzer's own account of what Process must do to a frame: how a Windows bitmap lays out
// its rows, where each text pixel lands after clipping at all four edges, and the bytes each
// pixel format stores. Written from the frame format's rules, not from the library's code, so
// the two can be compared.
#ifndef TEXTBURN_FUZZ_FRAME_MODEL_H
#define TEXTBURN_FUZZ_FRAME_MODEL_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace textburn::fuzz {

struct ModelLayout {
  std::int64_t width = 0;   // pixels, as the host gave it
  std::int64_t rows = 0;    // magnitude of the host's height
  std::int64_t stride = 0;  // bytes per stored row
  std::uint16_t bitCount = 0;
  bool bottomUp = true;
};

ModelLayout LayoutFor(std::int32_t width, std::int32_t height, std::uint16_t bitCount);

// Bytes the host hands to Process for this layout: rows x stride, or 0 when either is not
// positive.
std::uint64_t FrameBytes(const ModelLayout& layout);

// 1, 2, 2, 3, 4 for the codes 1 to 5; 0 for a code without a writer.
int BytesPerPixel(std::int32_t code);

// The bytes one pixel of this format receives for the colour, lowest address first.
void PixelBytes(std::int32_t code, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                std::uint8_t out[4]);

// A text mask as pixels, top row first: 1 for a glyph pixel.
struct ModelMask {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> glyph;

  bool Glyph(std::int64_t column, std::int64_t row) const {
    return glyph[static_cast<std::size_t>(row * width + column)] != 0;
  }
};

// Reads a mask held in the one-bit row layout (bottom row first, rows of `stride` bytes,
// most significant bit leftmost, a clear bit a glyph pixel).
ModelMask MaskFromBits(const std::uint8_t* bits, std::int32_t width, std::int32_t height,
                       std::int32_t stride);

struct Placement {
  std::int32_t code = 0;
  std::uint8_t red = 0, green = 0, blue = 0;
  std::int32_t x = 0, y = 0;
};

// Paints the mask into `frame` (FrameBytes(layout) bytes) as Process must, and returns whether
// the frame is painted at all: the writer's pixel size must match the bit count and the
// clipped text rectangle must not be empty.
bool PaintExpected(const ModelLayout& layout, const Placement& placement, const ModelMask& mask,
                   std::uint8_t* frame);

}  // namespace textburn::fuzz

#endif
