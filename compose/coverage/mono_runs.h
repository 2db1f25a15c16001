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

// The run kernel for samples of `bytes` bytes (1 to 4) on this processor; the baseline one
// under TEXTBURN_COVERAGE_BASELINE=1, as the writers are.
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

// Calls fill(first Cb sample, first Cr sample, count) for stretches of chroma samples of each
// chroma row that together cover exactly the samples whose block has a pixel in a run (inside
// the frame): a sample may be handed over more than once, each time to be given the same value.
template <typename Fill>
void ForEachRunChroma(const textburn_frame& frame, const FormatLayout& layout,
                      const ClippedImage& image, Fill&& fill) {
  const unsigned xs = layout.xShift;
  const unsigned ys = layout.yShift;
  const std::int32_t y1 = image.y + image.height;
  const std::ptrdiff_t cbStep = layout.cb.step;
  const std::ptrdiff_t crStep = layout.cr.step;
  const std::int32_t left = image.spanX;
  const std::int32_t right = image.spanX + image.width;
  // Image column c lies at frame column c + shift.
  const std::int32_t shift = image.x - image.spanX;
  for (std::int32_t cy = image.y >> ys; cy <= (y1 - 1) >> ys; ++cy) {
    std::uint8_t* cbRow = RowOf(frame, layout.cb, cy);
    std::uint8_t* crRow = RowOf(frame, layout.cr, cy);
    const std::int32_t top = Max(cy << ys, image.y);
    const std::int32_t bottom = Min((cy + 1) << ys, y1);
    for (std::int32_t py = top; py < bottom; ++py) {
      const std::int32_t row = image.spanY + (py - image.y);
      const GlyphRun* run = image.runs + image.runRows[row];
      const GlyphRun* const last = image.runs + image.runRows[row + 1];
      for (; run != last; ++run) {
        if (run->end <= left) continue;
        if (run->start >= right) break;
        const std::int32_t first = (Max(run->start, left) + shift) >> xs;
        const std::int32_t end = ((Min(run->end, right) + shift - 1) >> xs) + 1;
        fill(cbRow + first * cbStep, crRow + first * crStep, end - first);
      }
    }
  }
}

}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace coverage
}  // namespace textburn

#endif
