// The plainest fast way to write the glyph pixels of a mask: runs of clear bits found 64
// columns at a time with bit tricks, and a store loop per pixel size with no call per run.
// It is what Process is measured against, and a second opinion on the bytes it writes.
#ifndef TEXTBURN_BENCH_REFERENCE_KERNEL_H
#define TEXTBURN_BENCH_REFERENCE_KERNEL_H

#include <cstdint>

#include "paint_target.h"

namespace textburn::bench {

// `colour` holds the target's bytesPerPixel bytes of one encoded pixel.
void ReferencePaint(const PaintTarget& target, const std::uint8_t* colour);

}  // namespace textburn::bench

#endif
