// Blending colour images (premultiplied R, G, B, A pixels: colour glyphs) into a frame of any
// caption format, in place. Each pixel's colour is packed once by the format's writer, as a
// coverage image's one colour is; the blend then mixes every sample towards its own colour.
#ifndef TEXTBURN_COMPOSE_COVERAGE_COLOUR_BLEND_H
#define TEXTBURN_COMPOSE_COVERAGE_COLOUR_BLEND_H

#include <cstddef>
#include <cstdint>

#include "compose/coverage/coverage_blend.h"

namespace textburn {

// A colour image placed at x, y of the frame (it may reach beyond any edge).
struct ColourImage {
  const std::uint8_t* rgba = nullptr;  // premultiplied R, G, B, A bytes per pixel
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::ptrdiff_t stride = 0;  // bytes from one row to the next
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// Each pixel's colour, its alpha undone, packed for the target by its writer into
// packed[width * height] (rows top first): once per image and kind of target, not per paint.
void PackColourImage(const BlendTarget& target, const ColourImage& image, BlendColour* packed);

// Blends the image, clipped at every edge of the frame, its pixels as PackColourImage packed
// them for this kind of target. A pixel's weight is its alpha times `opacity` over 255, and
// each sample becomes dst + (src - dst) * weight / 255, rounded to nearest; a chroma sample
// takes the mean of that mix over its block's pixels inside the frame (a pixel outside the
// image weighs 0). Pixels of weight 0 are not written, so every sample the image does not
// cover stays as it was. Allocates nothing.
void BlendColourImage(const BlendTarget& target, const ColourImage& image,
                      const BlendColour* packed, std::uint8_t opacity);

}  // namespace textburn

#endif
