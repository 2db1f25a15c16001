// The clipped rows of a text mask laid over a frame, and the walk that hands every run of
// glyph pixels to a fill as the address of its first pixel and its length.
#ifndef TEXTBURN_COMPOSE_MASK_RUNS_H
#define TEXTBURN_COMPOSE_MASK_RUNS_H

#include <cstddef>
#include <cstdint>

#include "compose/glyph_runs.h"

namespace textburn {

struct MaskRuns {
  std::uint8_t* frame = nullptr;
  // Byte offset in the frame of the first painted row's first painted column, and the signed
  // step to the next painted row; the walk only adds the step, so no address outside the
  // frame is ever formed.
  std::ptrdiff_t rowOffset = 0;
  std::ptrdiff_t step = 0;
  // The mask (its rows stored bottom row first), and the painted rows and columns of it.
  const std::uint8_t* maskBits = nullptr;
  std::int32_t maskStride = 0;
  std::int32_t textHeight = 0;
  std::int32_t firstRow = 0;
  std::int32_t endRow = 0;
  std::int32_t firstColumn = 0;
  std::int32_t endColumn = 0;
};

// Calls fill(address, count) for each run of glyph pixels, row by row, left to right.
template <typename Fill>
void ForEachMaskRun(const MaskRuns& r, std::ptrdiff_t bytesPerPixel, Fill&& fill) {
  std::ptrdiff_t rowOffset = r.rowOffset;
  for (std::int32_t i = r.firstRow; i < r.endRow; ++i, rowOffset += r.step) {
    const std::uint8_t* maskRow =
        r.maskBits + static_cast<std::ptrdiff_t>(r.textHeight - 1 - i) * r.maskStride;
    std::uint8_t* const row = r.frame + rowOffset;
    ForEachGlyphRun(
        maskRow, r.firstColumn, r.endColumn, [&](std::int32_t start, std::int32_t count) {
          fill(row + static_cast<std::ptrdiff_t>(start - r.firstColumn) * bytesPerPixel, count);
        });
  }
}

}  // namespace textburn

#endif
