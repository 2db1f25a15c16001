// Blending 8-bit coverage images of one colour each into a frame of any caption format, in
// place: the seam between the caption engine (which makes the images) and the writer family
// (which knows the formats). Nothing here knows about text.
#ifndef TEXTBURN_COMPOSE_COVERAGE_COVERAGE_BLEND_H
#define TEXTBURN_COMPOSE_COVERAGE_COVERAGE_BLEND_H

#include <cstddef>
#include <cstdint>

#include "textburn/caption.h"

namespace textburn {

// One coverage image placed at x, y of the frame (it may reach beyond any edge).
struct CoverageImage {
  const std::uint8_t* coverage = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::ptrdiff_t stride = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  // Every coverage value is 0 or 255 (hinted one-bit glyphs): a chroma sample then takes the
  // colour wherever any of its pixels is covered, instead of the mean of its pixels.
  bool mono = false;
};

class CoverageWriter;  // the writer family: compose/coverage/coverage_writer.h

// A frame checked and described once per paint: its format's writer, planes and clip.
struct BlendTarget {
  const CoverageWriter* writer = nullptr;
  textburn_frame frame{};
  textburn_matrix matrix = TEXTBURN_MATRIX_AUTO;  // resolved: never AUTO once prepared
};

// A colour packed for one target's format, matrix and range; made when the colour or the
// target's kind changes, never per pixel.
struct BlendColour {
  std::uint16_t sample[4] = {};  // per format: B,G,R / Y,Cb,Cr / a palette index
  std::uint8_t alpha = 0;
  std::uint16_t packed = 0;  // the 16-bit formats' word
};

// Checks the frame: a known format, positive size, the planes it needs. On failure returns a
// status and points `message` at a static one-line reason.
textburn_status PrepareBlendTarget(const textburn_frame& frame, BlendTarget* target,
                                   const char** message);

BlendColour PackBlendColour(const BlendTarget& target, textburn_rgba colour);

// Blends one image, clipped at every edge of the frame; pixels (and chroma samples) the image
// does not cover keep their bytes. Allocates nothing.
void BlendImage(const BlendTarget& target, const CoverageImage& image, const BlendColour& colour);

}  // namespace textburn

#endif
