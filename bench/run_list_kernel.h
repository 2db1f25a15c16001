// The floor Process is held against: the runs of glyph pixels found beforehand, once, as frame
// offsets, and per frame only a plain store loop over that list; beside it, a memset of the
// rows of the text's box, the cost of touching those bytes at all.
#ifndef TEXTBURN_BENCH_RUN_LIST_KERNEL_H
#define TEXTBURN_BENCH_RUN_LIST_KERNEL_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "paint_target.h"

namespace textburn::bench {

struct ListedRun {
  std::ptrdiff_t offset;  // bytes from the frame start to the run's first pixel
  std::int32_t count;     // pixels
};

// Every run of glyph pixels of the target's (unclipped by the left or top edge) text, found
// bit by bit.
std::vector<ListedRun> ListRuns(const PaintTarget& target);

// Stores the `bytesPerPixel` bytes of `colour` into every listed run of `frame`.
void RunListPaint(const std::vector<ListedRun>& runs, std::uint8_t* frame,
                  std::int32_t bytesPerPixel, const std::uint8_t* colour);

// memset over each row of the text's box, as far as the frame holds it.
void BoxMemset(const PaintTarget& target, std::uint8_t value);

}  // namespace textburn::bench

#endif
