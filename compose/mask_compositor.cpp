// The frame layout, the frame counter and display window, and the walk that paints the text
// mask's glyph pixels into a frame through the writer.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "compose/mask_runs.h"
#include "overlay/text_overlay.h"

namespace textburn {

namespace {

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();

bool FitsInt32(std::int64_t value) { return value >= kInt32Min && value <= kInt32Max; }

// Truncates toward zero into a frame number; values no 32-bit frame number can hold, NaN
// included, end at the nearest end of the range instead of being undefined.
std::int32_t TruncateToFrame(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(kInt32Max)) return kInt32Max;
  if (value <= static_cast<double>(kInt32Min)) return kInt32Min;
  return static_cast<std::int32_t>(value);
}

void CountFrame(std::int32_t& counter) {
  if (counter < kInt32Max) ++counter;
}

}  // namespace

void TEXTBURN_METHOD TextOverlay::SetFrameFormat(const std::int32_t* width,
                                                 const std::int32_t* height,
                                                 const std::uint16_t* bitCount) {
  const std::int64_t w = *width;
  const std::int64_t h = *height;
  const std::uint16_t bits = *bitCount;
  const std::int64_t rows = h < 0 ? -h : h;
  const std::int64_t stride =
      (bits != 0 && bits % 8 == 0) ? ((bits / 8) * w + 3) & ~std::int64_t{3} : w;

  frameWidth = *width;
  frameHeight = static_cast<std::int32_t>(std::min<std::int64_t>(rows, kInt32Max));
  frameBitCount = bits;
  frameStride = FitsInt32(stride) ? static_cast<std::int32_t>(stride) : 0;
  bottomUp = h > 0 ? 1 : 0;

  // A layout whose rows or whole size cannot be addressed is kept, but paints nothing.
  const bool sized = w > 0 && rows > 0 && rows <= kInt32Max && FitsInt32(stride) && stride > 0;
  layoutAddressable =
      sized && static_cast<std::uint64_t>(rows) <=
                   static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) /
                       static_cast<std::uint64_t>(stride);
}

std::int32_t TEXTBURN_METHOD TextOverlay::Process(std::uint8_t* frame) {
  if (!ready || !writer || !maskBits) return 0;
  if (!CheckFrameWindow()) return 0;
  if (!DrawMask(frame)) return 0;
  return AdvanceFrame();
}

std::int32_t TextOverlay::CheckFrameWindow() {
  if (frameCounter < startFrame || (endFrame != -1 && frameCounter > endFrame)) {
    CountFrame(frameCounter);
    return 0;
  }
  return 1;
}

std::int32_t TextOverlay::AdvanceFrame() {
  CountFrame(frameCounter);
  return 1;
}

void TextOverlay::ComputeFrameWindow() {
  startFrame = TruncateToFrame(startTime * frameRate);
  endFrame = -1;
  if (endTime > 0.0) endFrame = TruncateToFrame(frameRate * endTime);
}

std::int32_t TextOverlay::DrawMask(std::uint8_t* frame) {
  if (frameWidth <= x || frameHeight <= y || textWidth <= 0 || textHeight <= 0) return 0;
  if (!frame || !writer || !maskBits || !layoutAddressable) return 0;
  // A writer whose pixels are wider or narrower than the frame's would walk off its rows.
  if (writer->bytesPerPixel * 8 != frameBitCount) return 0;
  if (static_cast<std::int64_t>(maskStride) * 8 < textWidth) return 0;

  // Clip the text rectangle against all four frame edges, once.
  const std::int64_t firstColumn = std::max<std::int64_t>(0, -std::int64_t{x});
  const std::int64_t endColumn = std::min<std::int64_t>(textWidth, std::int64_t{frameWidth} - x);
  const std::int64_t firstRow = std::max<std::int64_t>(0, -std::int64_t{y});
  const std::int64_t endRow = std::min<std::int64_t>(textHeight, std::int64_t{frameHeight} - y);
  if (firstColumn >= endColumn || firstRow >= endRow) return 0;

  // The top picture row and the signed step to the row below it, as byte offsets from the
  // frame start; the walk only adds the step.
  const std::ptrdiff_t stride = frameStride;
  const std::ptrdiff_t top = bottomUp ? (std::ptrdiff_t{frameHeight} - 1) * stride : 0;
  const std::ptrdiff_t step = bottomUp ? -stride : stride;
  const std::ptrdiff_t bytesPerPixel = writer->bytesPerPixel;
  const std::ptrdiff_t rowOffset = top + static_cast<std::ptrdiff_t>(y + firstRow) * step +
                                   static_cast<std::ptrdiff_t>(x + firstColumn) * bytesPerPixel;

  MaskRuns runs;
  runs.frame = frame;
  runs.rowOffset = rowOffset;
  runs.step = step;
  runs.maskBits = maskBits;
  runs.maskStride = maskStride;
  runs.textHeight = textHeight;
  runs.firstRow = static_cast<std::int32_t>(firstRow);
  runs.endRow = static_cast<std::int32_t>(endRow);
  runs.firstColumn = static_cast<std::int32_t>(firstColumn);
  runs.endColumn = static_cast<std::int32_t>(endColumn);
  // Painting is one writer call per frame, which walks the runs with its own store inlined;
  // inverting complements whatever bytes a run covers, whatever the format.
  PixelWriter& paint = *writer;
  if (paintMode != 0) {
    paint.WriteRuns(runs);
  } else {
    ForEachMaskRun(runs, bytesPerPixel, [&paint](std::uint8_t* pixel, std::int32_t count) {
      paint.InvertSpan(pixel, count);
    });
  }
  return 1;
}

}  // namespace textburn
