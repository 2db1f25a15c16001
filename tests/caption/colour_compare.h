// What the colour glyph suites compare a paint with: a glyph's strike as FreeType decodes it,
// scaled by a plain loop over the area each pixel covers, and planes that must agree within
// rounding near the glyph and exactly everywhere else.
#ifndef TEXTBURN_TESTS_CAPTION_COLOUR_COMPARE_H
#define TEXTBURN_TESTS_CAPTION_COLOUR_COMPARE_H

#include <cstdint>
#include <vector>

#include "blend_model.h"
#include "textburn/caption.h"

namespace textburn::test {

using Planes = std::vector<std::vector<std::uint8_t>>;

// Glyph `glyph` of strike `strike` of the font file (premultiplied BGRA as FreeType gives it)
// scaled to `pixels` per em with its origin at frame pixel originX, originY: each pixel the
// area-weighted sum of the source pixels over it.
ModelColourImage ReferenceStrikeGlyph(const char* font, int strike, std::uint32_t glyph,
                                      double pixels, double originX, double originY);

// Every sample of `got` within `tolerance` of `want` where its pixels touch `around`, and every
// other byte of the planes (samples away from the glyph, padding) exactly as `want`. (Not
// `near`, which the Windows headers define away.)
void ExpectNear(const ModelFrame& frame, const Planes& got, const Planes& want,
                const textburn_rect& around, int tolerance);

// Makes a seeded frame one that video has: 16-bit samples without bits beyond the format's
// own, and RGB pixels opaque. A glyph's alpha rounded one apart then moves a sample by one
// step, not by up to 256 (a 16-bit word) or by 255 over a faint pixel's alpha (the colour a
// pixel of little alpha is left with).
void KeepSamplesAsVideo(ModelFrame& frame);

}  // namespace textburn::test

#endif
