// Paints a text mask into a frame in place: the glyph pixels of the mask, placed with the
// text's top-left pixel at x, y of the picture and clipped at all four frame edges, go through
// the writer; every other byte of the frame is left alone.
#ifndef TEXTBURN_COMPOSE_MASK_PAINTER_H
#define TEXTBURN_COMPOSE_MASK_PAINTER_H

#include <cstdint>

#include "compose/frame_layout.h"
#include "compose/glyph_run_list.h"
#include "compose/pixel_writer.h"
#include "text/text_mask.h"

namespace textburn {

enum class PaintMode {
  Invert,  // each glyph pixel's bytes complemented
  Colour,  // each glyph pixel stored in the writer's colour
};

// False, with nothing written, when the frame is refused: no frame, a layout that cannot be
// addressed, a writer whose pixels are not the layout's bit count, a mask without bits, size or
// whole rows, runs not found for a mask of this size, or a text that lies wholly outside the
// frame. True once the clipped runs were walked, also when the mask holds no glyph pixel.
// `runs` are the mask's, found when it was made (GlyphRunList::Find).
bool PaintMask(const TextMask& mask, const GlyphRunList& runs, std::int32_t x, std::int32_t y,
               const FrameLayout& layout, std::uint8_t* frame, const PixelWriter& writer,
               PaintMode mode);

}  // namespace textburn

#endif
