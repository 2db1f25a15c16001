// The clipped rows of a text mask laid over a frame, and the walk that hands every run of
// glyph pixels to a fill as the address of its first pixel and its length.
#ifndef TEXTBURN_COMPOSE_MASK_RUNS_H
#define TEXTBURN_COMPOSE_MASK_RUNS_H

#include <cstddef>
#include <cstdint>

#include "compose/glyph_run_list.h"

namespace textburn {

struct MaskRuns {
  std::uint8_t* frame = nullptr;
  // Byte offset in the frame of the first painted row's first painted column, and the signed
  // step to the next painted row; the walk only adds the step, so no address outside the
  // frame is ever formed.
  std::ptrdiff_t rowOffset = 0;
  std::ptrdiff_t step = 0;
  // The mask's runs (GlyphRunList), and the painted rows and columns of the mask.
  const std::int32_t* first = nullptr;
  const GlyphRun* runs = nullptr;
  std::int32_t firstRow = 0;
  std::int32_t endRow = 0;
  std::int32_t firstColumn = 0;
  std::int32_t endColumn = 0;
};

// Calls fill(address, count) for each run of glyph pixels, row by row, left to right, each run
// cut to the painted columns. Every value is read into a local first: the fill stores through
// byte pointers, which could alias anything read through a reference.
template <typename Fill>
inline void ForEachMaskRun(const MaskRuns& r, std::ptrdiff_t bytesPerPixel, Fill&& fill) {
  std::uint8_t* const frame = r.frame;
  const std::int32_t* const first = r.first;
  const GlyphRun* const runs = r.runs;
  const std::ptrdiff_t step = r.step;
  const std::int32_t from = r.firstColumn;
  const std::int32_t to = r.endColumn;
  const std::int32_t endRow = r.endRow;
  std::ptrdiff_t rowOffset = r.rowOffset;
  for (std::int32_t i = r.firstRow; i < endRow; ++i, rowOffset += step) {
    const GlyphRun* const last = runs + first[i + 1];
    for (const GlyphRun* run = runs + first[i]; run != last; ++run) {
      const std::int32_t start = run->start > from ? run->start : from;
      const std::int32_t end = run->end < to ? run->end : to;
      if (start < end)
        fill(frame + rowOffset + static_cast<std::ptrdiff_t>(start - from) * bytesPerPixel,
             end - start);
    }
  }
}

}  // namespace textburn

#endif
