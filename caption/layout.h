// Where the lines of a caption go within its block: line height from the face's metrics times
// the spacing factor, each line aligned left, centred or right within the widest, and the
// background box's padding around them. Whole pixels throughout.
#ifndef TEXTBURN_CAPTION_LAYOUT_H
#define TEXTBURN_CAPTION_LAYOUT_H

#include <cstdint>
#include <vector>

#include "caption/text_services.h"
#include "textburn/caption.h"

namespace textburn::caption {

// Rounds 1/64 pixel to the nearest pixel, halves up, for either sign.
std::int32_t RoundPixels(std::int64_t value);

struct LineBox {
  std::int32_t x = 0;  // left end of the line's advance
  std::int32_t top = 0;
  std::int32_t baseline = 0;
  std::int32_t width = 0;   // the line's advance
  std::int32_t height = 0;  // ascender plus descender
};

struct BlockLayout {
  std::int32_t width = 0;  // the block: the lines' boxes and the padding around them
  std::int32_t height = 0;
  std::vector<LineBox> lines;
};

// Positions and sizes past 2^30 pixels are held at 2^30, which no limit of the engine allows.
void LayOutLines(const std::vector<ShapedLine>& lines, const FontMetrics& metrics, double spacing,
                 textburn_align align, std::int32_t padding, BlockLayout* out);

}  // namespace textburn::caption

#endif
