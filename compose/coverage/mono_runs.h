// Painting a mono image of an opaque colour from its runs (FindCoverageRuns), as the plug-in
// paints a mask: each run filled with the packed colour by the plug-in's run kernels
// (compose/run_fill.h), with nothing read but the run list. The walks know only what the
// format's layout gives.
#ifndef TEXTBURN_COMPOSE_COVERAGE_MONO_RUNS_H
#define TEXTBURN_COMPOSE_COVERAGE_MONO_RUNS_H

#include <cstddef>
#include <cstdint>

#include "compose/coverage/coverage_walk.h"
#include "compose/coverage/coverage_writer.h"
#include "compose/mask_runs.h"
#include "compose/run_fill.h"

namespace textburn {

// The run kernel for samples of `bytes` bytes (1 to 4) of the chosen build
// (compose/kernel_variant.h), as the writers' is.
RunFill MonoRunFill(std::size_t bytes);

namespace coverage {
inline namespace TEXTBURN_COVERAGE_ISA {

// The clipped image's runs over the samples at `site` (one per pixel), as the run kernels
// walk them.
inline MaskRuns ImageRuns(const textburn_frame& frame, const SampleSite& site,
                          const ClippedImage& image) {
  MaskRuns runs;
  runs.frame = frame.plane[site.plane];
  runs.step = frame.stride[site.plane];
  runs.rowOffset = static_cast<std::ptrdiff_t>(image.y) * runs.step + site.offset +
                   static_cast<std::ptrdiff_t>(image.x) * site.step;
  runs.first = image.runRows;
  runs.runs = image.runs;
  runs.firstRow = image.spanY;
  runs.endRow = image.spanY + image.height;
  runs.firstColumn = image.spanX;
  runs.endColumn = image.spanX + image.width;
  runs.clipsColumns = image.clipsColumns;
  return runs;
}

// Calls fill(first Cb sample, first Cr sample, count) for the stretches of chroma samples of
// each chroma row whose block has a pixel in a run (inside the frame), left to right: the runs
// of the block's pixel rows are taken together in order, and stretches that meet are one.
template <typename Fill>
void ForEachRunChroma(const textburn_frame& frame, const FormatLayout& layout,
                      const ClippedImage& image, Fill&& fill) {
  const unsigned xs = layout.chroma_x_shift;
  const unsigned ys = layout.chroma_y_shift;
  const std::int32_t y1 = image.y + image.height;
  const std::ptrdiff_t cbStep = layout.cb.step;
  const std::ptrdiff_t crStep = layout.cr.step;
  const std::int32_t left = image.spanX;
  const std::int32_t right = image.spanX + image.width;
  // Image column c lies at frame column c + shift.
  const std::int32_t shift = image.x - image.spanX;
  auto runsOf = [&](std::int32_t py, const GlyphRun** first, const GlyphRun** last) {
    const std::int32_t row = image.spanY + (py - image.y);
    *first = image.runs + image.runRows[row];
    *last = image.runs + image.runRows[row + 1];
  };
  for (std::int32_t cy = image.y >> ys; cy <= (y1 - 1) >> ys; ++cy) {
    std::uint8_t* cbRow = RowOf(frame, layout.cb, cy);
    std::uint8_t* crRow = RowOf(frame, layout.cr, cy);
    const std::int32_t top = Max(cy << ys, image.y);
    const std::int32_t bottom = Min((cy + 1) << ys, y1);
    // The block's pixel rows in the image: one, or (4:2:0) two.
    const GlyphRun *a, *aEnd, *b = nullptr, *bEnd = nullptr;
    runsOf(top, &a, &aEnd);
    if (bottom - top == 2) runsOf(top + 1, &b, &bEnd);
    std::int32_t from = 0, to = 0;  // the stretch waiting to be filled, if not empty
    while (a != aEnd || b != bEnd) {
      const bool takeA = b == bEnd || (a != aEnd && a->start <= b->start);
      const GlyphRun* run = takeA ? a++ : b++;
      if (run->end <= left) continue;
      if (run->start >= right) {
        // The rest of this row's runs lie past the clip too.
        if (takeA)
          a = aEnd;
        else
          b = bEnd;
        continue;
      }
      const std::int32_t first = (Max(run->start, left) + shift) >> xs;
      const std::int32_t end = ((Min(run->end, right) + shift - 1) >> xs) + 1;
      if (first <= to && to > from) {
        to = Max(to, end);
        continue;
      }
      if (to > from) fill(cbRow + from * cbStep, crRow + from * crStep, to - from);
      from = first;
      to = end;
    }
    if (to > from) fill(cbRow + from * cbStep, crRow + from * crStep, to - from);
  }
}

}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace coverage
}  // namespace textburn

#endif
