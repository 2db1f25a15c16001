// The compositor's walk as it first was: for every glyph pixel one PixelAddress and one
// WritePixel through the writer. Kept to show what the span operation gained.
#ifndef TEXTBURN_BENCH_PER_PIXEL_KERNEL_H
#define TEXTBURN_BENCH_PER_PIXEL_KERNEL_H

#include "compose/pixel_writer.h"
#include "paint_target.h"

namespace textburn::bench {

void PerPixelPaint(const PaintTarget& target, const PixelWriter& writer);

}  // namespace textburn::bench

#endif
