// How a host's frame lies in memory: derived once from the width, height and bit count the
// host gives, so that painting a frame only adds a row step.
#ifndef TEXTBURN_COMPOSE_FRAME_LAYOUT_H
#define TEXTBURN_COMPOSE_FRAME_LAYOUT_H

#include <cstddef>
#include <cstdint>

namespace textburn {

struct FrameLayout {
  std::int32_t width = 0;  // pixels, as the host gave it
  // Stored rows: the magnitude of the host's height.
  std::int32_t height = 0;
  // Bytes from one stored row to the next: whole-byte pixels padded to 32-bit words, any other
  // bit count the width taken as bytes; 0 when that does not fit 32 bits.
  std::int32_t stride = 0;
  std::uint16_t bitCount = 0;
  // The first stored row is the bottom row of the picture (the host's height was positive).
  bool bottomUp = true;
  // Whether the whole frame can be addressed; a layout that cannot is kept, but paints nothing.
  bool addressable = false;
  // Byte offset of the picture's top row from the frame start, and the signed step from a
  // picture row to the one below it; both 0 unless addressable.
  std::ptrdiff_t topRow = 0;
  std::ptrdiff_t rowStep = 0;
};

// The layout of frames `width` pixels wide and `height` rows high (a positive height: bottom
// row stored first) with `bitCount` bits per pixel; any values, none of them undefined.
FrameLayout DescribeFrame(std::int32_t width, std::int32_t height, std::uint16_t bitCount);

}  // namespace textburn

#endif
