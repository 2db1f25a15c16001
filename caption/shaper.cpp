#include "caption/shaper.h"

namespace textburn::caption {

Shaper::Shaper() : buffer_(hb_buffer_create()) {
  // A failed creation yields an inert buffer rather than null; clearing the handle makes the
  // failure detectable.
  if (!hb_buffer_allocation_successful(buffer_.get())) buffer_.reset();
}

void Shaper::Shape(hb_font_t* font, std::uint32_t faceId, const char32_t* line,
                   std::size_t lineLength, const ShapingRun& run, std::int32_t extraAdvance,
                   std::int32_t letterSpacing, const std::int32_t* spacing, std::int32_t* penX,
                   std::vector<ShapedGlyph>* glyphs) {
  hb_buffer_t* buffer = buffer_.get();
  hb_buffer_clear_contents(buffer);
  static_assert(sizeof(char32_t) == sizeof(std::uint32_t));
  hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(line),
                      static_cast<int>(lineLength), static_cast<unsigned>(run.begin),
                      static_cast<int>(run.end - run.begin));
  hb_buffer_set_direction(buffer, run.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer, run.script);
  hb_buffer_set_language(buffer, hb_language_get_default());
  hb_shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
  for (unsigned i = 0; i < count; ++i) {
    // A cluster's spacing goes half before it and half after it, as Pango puts it; the half
    // before is the advance of the glyph before (in this run or the one before), so that the
    // line's first cluster has none and each cluster's advance holds the room up to the next.
    const std::int32_t space = spacing ? spacing[info[i].cluster] : letterSpacing;
    const std::int32_t before = space / 2;
    if ((i == 0 || info[i - 1].cluster != info[i].cluster) && !glyphs->empty()) {
      glyphs->back().advance += before;
      *penX += before;
    }
    ShapedGlyph glyph;
    glyph.face = faceId;
    glyph.glyph = info[i].codepoint;
    glyph.x = *penX + position[i].x_offset;
    glyph.y = -position[i].y_offset;
    glyph.cluster = info[i].cluster;
    glyph.advance = position[i].x_advance + (position[i].x_advance != 0 ? extraAdvance : 0);
    if (i + 1 == count || info[i + 1].cluster != info[i].cluster) glyph.advance += space - before;
    *penX += glyph.advance;
    glyphs->push_back(glyph);
  }
}

}  // namespace textburn::caption
