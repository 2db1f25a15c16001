// Rasterising one glyph of a FreeType face into 8-bit coverage: anti-aliased or hinted one-bit,
// bold and italic synthesised on the outline where the face lacks them, and the outline as a
// real stroke (the outer border of FreeType's stroker), not the fill shifted about.
#ifndef TEXTBURN_CAPTION_GLYPH_RASTERISER_H
#define TEXTBURN_CAPTION_GLYPH_RASTERISER_H

#include <cstdint>
#include <string>

#include "caption/ft_handles.h"
#include "caption/text_services.h"

namespace textburn::caption {

// What the face lacks and so must be made on the outline.
struct Synthesis {
  bool bold = false;
  bool italic = false;
};

// The load flags glyphs are loaded with, for shaping and rasterising alike.
FT_Int32 LoadFlags(bool mono);

// How far synthesised bold widens a glyph at `size` (1/64 pixel).
std::int32_t EmboldenStrength(std::int32_t size);

// The face's size must already be style.size. `stroker` is used only when style.outline > 0.
bool RasteriseGlyph(FT_Face face, FT_Stroker stroker, std::uint32_t glyph, const RasterStyle& style,
                    Synthesis synthesis, GlyphBitmap* fill, GlyphBitmap* outline,
                    std::string* message);

}  // namespace textburn::caption

#endif
