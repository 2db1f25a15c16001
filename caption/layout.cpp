#include "caption/layout.h"

#include <algorithm>
#include <cmath>

namespace textburn::caption {

namespace {

// Integer division truncates towards zero, so negatives are handled apart: -1 gives -1, not 0.
std::int64_t FloorDiv64(std::int64_t value) {
  return value >= 0 ? value / 64 : -((-value + 63) / 64);
}

// A ceiling made by negating a floor: 65 gives 2. Widening first lets the lowest value be negated.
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

// 32 gives 1, -32 gives 0 and -33 gives -1.
std::int32_t RoundPixels(std::int64_t value) {
  return static_cast<std::int32_t>(FloorDiv64(value + 32));
}

void LayOutLines(const std::vector<ShapedLine>& lines, const FontMetrics& metrics, double spacing,
                 textburn_align align, std::int32_t padding, BlockLayout* out) {
  out->lines.resize(lines.size());
  std::int32_t widest = 0;
  std::int64_t top = padding;
  std::int64_t bottom = padding;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A line in other fonts than the caption's is as much taller or shorter, and so nearer
    // to the next or further from it; a line shaped without them has the caption's.
    const bool own = lines[i].ascender == 0 && lines[i].descender == 0;
    const std::int32_t ascender64 = own ? metrics.ascender : lines[i].ascender;
    const std::int32_t descender64 = own ? metrics.descender : lines[i].descender;
    const std::int64_t lineHeight64 = std::int64_t{metrics.lineHeight} +
                                      (ascender64 - metrics.ascender) +
                                      (descender64 - metrics.descender);
    const std::int32_t ascender = CeilPixels(ascender64);
    LineBox& box = out->lines[i];
    box.width = std::max(0, RoundPixels(lines[i].advance));
    box.height = ascender + CeilPixels(descender64);
    box.top = Held(top);
    box.baseline = Held(std::int64_t{box.top} + ascender);
    bottom = top + box.height;
    top +=
        std::max<std::int64_t>(0, std::llround(static_cast<double>(lineHeight64) * spacing / 64.0));
    widest = std::max(widest, box.width);
  }
  for (LineBox& box : out->lines) {
    const std::int32_t slack = widest - box.width;
    box.x = padding + (align == TEXTBURN_ALIGN_CENTER  ? slack / 2
                       : align == TEXTBURN_ALIGN_RIGHT ? slack
                                                       : 0);
  }
  out->width = Held(std::int64_t{widest} + 2 * std::int64_t{padding});
  out->height = Held((lines.empty() ? std::int64_t{padding} : bottom) + padding);
}

}  // namespace textburn::caption
