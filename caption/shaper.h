// Shaping runs of one face, one script and one direction with HarfBuzz. The buffer is made once
// and reused for every run.
#ifndef TEXTBURN_CAPTION_SHAPER_H
#define TEXTBURN_CAPTION_SHAPER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "caption/ft_handles.h"
#include "caption/text_services.h"

namespace textburn::caption {

struct ShapingRun {
  std::size_t begin = 0;  // code points [begin, end) of the line
  std::size_t end = 0;
  hb_script_t script = HB_SCRIPT_COMMON;
  bool rightToLeft = false;
};

class Shaper {
 public:
  Shaper();
  bool ok() const { return buffer_ != nullptr; }

  // Appends the run's glyphs in visual order, advancing `penX` (1/64 pixel); `line` is the whole
  // line, so shaping sees the characters around the run. Each glyph's advance grows by
  // `extraAdvance` (synthesised bold widens every glyph), and the pen by each cluster's letter
  // spacing, half before it (added to the advance of the glyph before it in `glyphs`, none when
  // it is the first) and half after it: `spacing` of the cluster's first character of the line,
  // or `letterSpacing` for all when `spacing` is null.
  void Shape(hb_font_t* font, std::uint32_t faceId, const char32_t* line, std::size_t lineLength,
             const ShapingRun& run, std::int32_t extraAdvance, std::int32_t letterSpacing,
             const std::int32_t* spacing, std::int32_t* penX, std::vector<ShapedGlyph>* glyphs);

 private:
  HbBuffer buffer_;
};

}  // namespace textburn::caption

#endif
