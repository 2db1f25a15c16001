#include "caption/layout.h"

#include <algorithm>
#include <cmath>

namespace textburn::caption {

namespace {

std::int64_t FloorDiv64(std::int64_t value) {
  return value >= 0 ? value / 64 : -((-value + 63) / 64);
}

std::int32_t CeilPixels(std::int32_t value) {
  return static_cast<std::int32_t>(-FloorDiv64(-static_cast<std::int64_t>(value)));
}

// Positions are worked out in 64 bits and held within 2^30 either way: far past any block the
// engine accepts (so the caller's limit refuses them), and sums of a few stay in 32 bits.
constexpr std::int64_t kFar = std::int64_t{1} << 30;

std::int32_t Held(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp(value, -kFar, kFar));
}

}  // namespace

std::int32_t RoundPixels(std::int64_t value) {
  return static_cast<std::int32_t>(FloorDiv64(value + 32));
}

void LayOutLines(const std::vector<ShapedLine>& lines, const FontMetrics& metrics, double spacing,
                 textburn_align align, std::int32_t padding, BlockLayout* out) {
  const std::int32_t ascender = CeilPixels(metrics.ascender);
  const std::int32_t lineHeight = ascender + CeilPixels(metrics.descender);
  const std::int32_t step = std::max<std::int32_t>(
      0, static_cast<std::int32_t>(std::lround(metrics.lineHeight * spacing / 64.0)));
  out->lines.resize(lines.size());
  std::int32_t widest = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    LineBox& box = out->lines[i];
    box.width = std::max(0, RoundPixels(lines[i].advance));
    box.height = lineHeight;
    box.top = Held(padding + static_cast<std::int64_t>(i) * step);
    box.baseline = Held(std::int64_t{box.top} + ascender);
    widest = std::max(widest, box.width);
  }
  for (LineBox& box : out->lines) {
    const std::int32_t slack = widest - box.width;
    box.x = padding + (align == TEXTBURN_ALIGN_CENTER  ? slack / 2
                       : align == TEXTBURN_ALIGN_RIGHT ? slack
                                                       : 0);
  }
  const std::int64_t textHeight =
      lines.empty() ? 0 : static_cast<std::int64_t>(lines.size() - 1) * step + lineHeight;
  out->width = Held(std::int64_t{widest} + 2 * std::int64_t{padding});
  out->height = Held(textHeight + 2 * std::int64_t{padding});
}

}  // namespace textburn::caption
