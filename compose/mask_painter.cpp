/*
 * Turns the text's position into the mask rows and columns that fall inside the frame and hands
 * them to the writer as one MaskRuns. The refusals come first because the walk over the runs
 * checks no frame bounds of its own. The clip is then worked out in 64 bits, and only its results,
 * which fit, are narrowed again.
 */
#include "compose/mask_painter.h"

#include <algorithm>
#include <cstddef>

#include "compose/mask_runs.h"

namespace textburn {

bool PaintMask(const TextMask& mask, const GlyphRunList& runs, std::int32_t x, std::int32_t y,
               const FrameLayout& layout, std::uint8_t* frame, const PixelWriter& writer,
               PaintMode mode) {
  if (layout.width <= x || layout.height <= y || mask.width <= 0 || mask.height <= 0) return false;
  if (!frame || !mask.bits || !layout.addressable) return false;
  // A writer whose pixels are wider or narrower than the frame's would walk off its rows.
  if (writer.BytesPerPixel() * 8 != layout.bitCount) return false;
  // The stride counts bytes of eight mask pixels each: 2 bytes cover 16 columns, so a width of 17
  // is refused.
  if (static_cast<std::int64_t>(mask.stride) * 8 < mask.width) return false;
  if (!runs.Fits(mask)) return false;

  // Clip the text rectangle against all four frame edges, once.
  const std::int64_t firstColumn = std::max<std::int64_t>(0, -std::int64_t{x});
  // With x = -5, a mask 20 wide and a frame 10 wide, columns 5 to 14 remain. In 32 bits,
  // layout.width - x could overflow for a far negative x.
  const std::int64_t endColumn = std::min<std::int64_t>(mask.width, std::int64_t{layout.width} - x);
  const std::int64_t firstRow = std::max<std::int64_t>(0, -std::int64_t{y});
  const std::int64_t endRow = std::min<std::int64_t>(mask.height, std::int64_t{layout.height} - y);
  if (firstColumn >= endColumn || firstRow >= endRow) return false;

  const std::ptrdiff_t bytesPerPixel = writer.BytesPerPixel();
  MaskRuns clipped;
  clipped.frame = frame;
  clipped.rowOffset = layout.topRow + static_cast<std::ptrdiff_t>(y + firstRow) * layout.rowStep +
                      static_cast<std::ptrdiff_t>(x + firstColumn) * bytesPerPixel;
  clipped.step = layout.rowStep;
  clipped.first = runs.First();
  clipped.runs = runs.Runs();
  clipped.firstRow = static_cast<std::int32_t>(firstRow);
  clipped.endRow = static_cast<std::int32_t>(endRow);
  clipped.firstColumn = static_cast<std::int32_t>(firstColumn);
  clipped.endColumn = static_cast<std::int32_t>(endColumn);
  clipped.clipsColumns = firstColumn != 0 || endColumn != mask.width;
  if (mode == PaintMode::Colour)
    writer.WriteRuns(clipped);
  else
    writer.InvertRuns(clipped);
  return true;
}

}  // namespace textburn
