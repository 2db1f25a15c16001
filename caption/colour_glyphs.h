// Colour glyphs: bitmap strikes of premultiplied BGRA (CBDT/CBLC, sbix) scaled to the size
// asked for, and layered glyphs (COLR) that FreeType blends from its palette; their outline
// is their alpha spread by the outline's width, as no stroke can be drawn round a bitmap.
#ifndef TEXTBURN_CAPTION_COLOUR_GLYPHS_H
#define TEXTBURN_CAPTION_COLOUR_GLYPHS_H

#include <cstdint>
#include <string>

#include "caption/ft_handles.h"
#include "caption/text_services.h"

namespace textburn::caption {

// Whether glyphs of the face come only from bitmap strikes (sized by choosing one).
bool IsBitmapFace(FT_Face face);

// Whether FreeType can decode the face's strikes (a FreeType built without PNG cannot decode
// CBDT's): its first character's glyph is loaded in colour. True for a face with outlines.
bool CanDecodeStrikes(FT_Face face);

// The strike to draw glyphs of `size` (1/64 pixel) from: the smallest at least that large,
// else the largest.
int ChooseStrike(FT_Face face, std::int32_t size);

// Draws a glyph of a colour face into `fill` (alpha as coverage, the colour beside it) and,
// when style.outline > 0, `outline` (the alpha spread). `scale` takes strike pixels to the
// caption's (1 for a scalable face, whose size is already style.size). A glyph the face has
// only as an outline comes back as plain coverage, with no colour. In mono the glyph is its
// alpha cut at half, drawn in the caption's colours.
bool RasteriseColourGlyph(FT_Face face, std::uint32_t glyph, const RasterStyle& style, double scale,
                          GlyphBitmap* fill, GlyphBitmap* outline, std::string* message);

// `source` (premultiplied R, G, B, A, `width` by `height`, its top-left pixel at `left`,
// `top` rows above the origin) scaled by `scale` and moved right and down by phaseX, phaseY
// (1/64 pixel), each pixel the mean of the area of the source it covers.
void ScaleColourBitmap(const std::uint8_t* source, std::int32_t width, std::int32_t height,
                       std::int32_t left, std::int32_t top, double scale, std::int32_t phaseX,
                       std::int32_t phaseY, GlyphBitmap* out);

// `alpha` spread by a disc of `radius` pixels: each pixel the greatest alpha within it.
void SpreadAlpha(const GlyphBitmap& alpha, double radius, GlyphBitmap* out);

}  // namespace textburn::caption

#endif
