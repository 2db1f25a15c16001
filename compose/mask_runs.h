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
  // False when [firstColumn, endColumn) is the whole mask width, so no run needs cutting.
  bool clipsColumns = true;
};

// Calls fill(address, count) for each run of glyph pixels, row by row, left to right, each run
// cut to the painted columns. Every value is read into a local first: the fill stores through
// byte pointers, which could alias anything read through a reference.
template <typename Fill>
[[gnu::always_inline]] inline void ForEachMaskRun(const MaskRuns& r, std::ptrdiff_t bytesPerPixel,
                                                  Fill&& fill) {
  std::uint8_t* const frame = r.frame;
  const std::int32_t* const first = r.first;
  const GlyphRun* const runs = r.runs;
  const std::ptrdiff_t step = r.step;
  const std::int32_t from = r.firstColumn;
  const std::int32_t to = r.endColumn;
  const std::int32_t endRow = r.endRow;
  std::ptrdiff_t rowOffset = r.rowOffset;
  if (!r.clipsColumns) {
    // Every run whole: the common case, without a comparison per run.
    for (std::int32_t i = r.firstRow; i < endRow; ++i, rowOffset += step) {
      std::uint8_t* const row = frame + rowOffset;
      const GlyphRun* const last = runs + first[i + 1];
      for (const GlyphRun* run = runs + first[i]; run != last; ++run)
        fill(row + static_cast<std::ptrdiff_t>(run->start) * bytesPerPixel, run->end - run->start);
    }
    return;
  }
  // Runs lie left to right: those before the painted columns are passed over, the one across
  // each edge is cut, and those between are filled whole.
  for (std::int32_t i = r.firstRow; i < endRow; ++i, rowOffset += step) {
    std::uint8_t* const row = frame + rowOffset;
    const GlyphRun* run = runs + first[i];
    const GlyphRun* const last = runs + first[i + 1];
    while (run != last && run->end <= from) ++run;
    if (run != last && run->start < from) {
      const std::int32_t end = run->end < to ? run->end : to;
      fill(row, end - from);
      ++run;
    }
    for (; run != last && run->end <= to; ++run)
      fill(row + static_cast<std::ptrdiff_t>(run->start - from) * bytesPerPixel,
           run->end - run->start);
    if (run != last && run->start < to)
      fill(row + static_cast<std::ptrdiff_t>(run->start - from) * bytesPerPixel, to - run->start);
  }
}

}  // namespace textburn

#endif
