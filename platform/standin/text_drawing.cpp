/*
 * Measures and draws 8-bit text into a one-bit bitmap. Drawing narrows the requested clip to the
 * bitmap, paints the background if asked, walks a pen along the glyphs, then adds underline and
 * strikeout over the distance the pen covered. Positions are kept in 64 bits, and fills are cut to
 * the clip before they are narrowed to the bitmap's 32-bit coordinates.
 */
#include "platform/standin/text_drawing.h"

#include <algorithm>

namespace textburn::standin {

std::int64_t TextAdvance(RealizedFont::GlyphAccess& glyphs, const char* text, std::size_t length,
                         const std::int32_t* spacing) {
  std::int64_t width = 0;
  for (std::size_t i = 0; i < length; ++i)
    width += spacing ? spacing[i] : glyphs(static_cast<unsigned char>(text[i])).advance;
  return width;
}

bool IsNearerWhite(std::uint32_t colour) {
  const std::uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF,
                      blue = (colour >> 16) & 0xFF;
  // The weights add up to 1000, so the threshold is a luma of 128: pure green gives 255 * 587 =
  // 149685 and counts as white, pure red gives 76245 and counts as black.
  return red * 299 + green * 587 + blue * 114 >= 128 * 1000;
}

namespace {

Area Intersect(const Area& a, const Area& b) {
  return Area{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

void FillArea(MonoBitmap& bitmap, const Area& area, bool white) {
  // Areas that don't overlap intersect to an inverted one. The row loop ends by itself on an
  // inverted height, so just the width needs a test.
  if (area.left >= area.right) return;
  for (std::int64_t y = area.top; y < area.bottom; ++y)
    bitmap.FillSpan(std::int32_t(y), std::int32_t(area.left), std::int32_t(area.right), white);
}

void DrawGlyph(const Glyph& glyph, MonoBitmap& bitmap, std::int64_t penX, std::int64_t baseline,
               const Area& clip, bool white) {
  const std::int64_t left = penX + glyph.left;
  const std::int64_t top = baseline - glyph.top;
  const Area box = Intersect(clip, Area{left, top, left + glyph.width, top + glyph.rows});
  if (box.left >= box.right) return;
  // Glyph columns [from, to) survive the clip; the image is merged a byte at a time.
  const std::int64_t from = box.left - left, to = box.right - left;
  for (std::int64_t y = box.top; y < box.bottom; ++y) {
    const std::uint8_t* row = glyph.bits.data() + glyph.pitch * std::size_t(y - top);
    for (std::int64_t byte = from / 8; byte * 8 < to; ++byte) {
      unsigned pattern = row[byte];
      const std::int64_t first = byte * 8;
      // The leftmost column is the top bit: with from = 3 the mask is 0xFF >> 3 = 0x1F, which
      // drops three columns.
      if (first < from) pattern &= 0xFFu >> (from - first);
      // With to = 13 the second byte has first = 8, so the mask's low byte is 0xF8 and five
      // columns stay.
      if (first + 8 > to) pattern &= 0xFFu << (first + 8 - to);
      bitmap.SetPattern(std::int32_t(y), left + first, std::uint8_t(pattern), white);
    }
  }
}

}  // namespace

void DrawText(const RealizedFont& font, RealizedFont::GlyphAccess& glyphs, MonoBitmap& bitmap,
              const TextDrawing& drawing) {
  const Area clip = Intersect(drawing.clip, Area{0, 0, bitmap.Width(), bitmap.Height()});
  if (clip.left >= clip.right || clip.top >= clip.bottom) return;
  if (drawing.fill) FillArea(bitmap, Intersect(drawing.filled, clip), drawing.backgroundWhite);

  const std::int64_t baseline = drawing.y + font.Ascent();
  std::int64_t pen = drawing.x;
  for (std::size_t i = 0; i < drawing.length; ++i) {
    const Glyph& glyph = glyphs(static_cast<unsigned char>(drawing.text[i]));
    // A glyph beyond the right edge is skipped, but the pen still advances, because the lines
    // below end where it stops.
    if (pen < clip.right) DrawGlyph(glyph, bitmap, pen, baseline, clip, drawing.textWhite);
    pen += drawing.spacing ? drawing.spacing[i] : glyph.advance;
  }

  // Lines run under or through the whole advance of the text.
  auto line = [&](const LineBand& band) {
    const std::int64_t top = baseline - band.top;
    FillArea(bitmap, Intersect(clip, Area{drawing.x, top, pen, top + band.thickness}),
             drawing.textWhite);
  };
  if (font.Underlined()) line(font.Underline());
  if (font.StruckOut()) line(font.Strikeout());
}

}  // namespace textburn::standin
