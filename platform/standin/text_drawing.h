// Measuring and drawing a line of 8-bit text in a realised font, as GDI lays it out: glyphs
// side by side by their hinted advances, the cell's top at the given point, the baseline at
// the ascent below it.
#ifndef TEXTBURN_PLATFORM_STANDIN_TEXT_DRAWING_H
#define TEXTBURN_PLATFORM_STANDIN_TEXT_DRAWING_H

#include <cstddef>
#include <cstdint>

#include "platform/standin/mono_bitmap.h"
#include "platform/standin/realized_font.h"

namespace textburn::standin {

// Sum of the advances in whole pixels (the spacing array's entries instead, when given).
std::int64_t TextAdvance(RealizedFont::GlyphAccess& glyphs, const char* text, std::size_t length,
                         const std::int32_t* spacing);

struct Area {
  std::int64_t left, top, right, bottom;  // right and bottom exclusive
};

struct TextDrawing {
  std::int64_t x = 0;
  std::int64_t y = 0;
  const char* text = nullptr;
  std::size_t length = 0;
  const std::int32_t* spacing = nullptr;
  bool textWhite = false;
  bool backgroundWhite = true;
  bool fill = false;  // paint `filled` with the background first
  Area filled{0, 0, 0, 0};
  Area clip{0, 0, 0, 0};  // nothing outside it (nor outside the bitmap) is touched
};

// `glyphs` must have been made for the drawing's text.
void DrawText(const RealizedFont& font, RealizedFont::GlyphAccess& glyphs, MonoBitmap& bitmap,
              const TextDrawing& drawing);

// GDI's mapping of a colour into a monochrome bitmap: the nearer of black and white.
bool IsNearerWhite(std::uint32_t colour);

}  // namespace textburn::standin

#endif
