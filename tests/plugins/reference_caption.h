// The caption engine driven directly through its C interface, as the tests' reference for what
// the element and the filter must paint: the same caption in the same format, the same bytes.
#ifndef TEXTBURN_TESTS_PLUGINS_REFERENCE_CAPTION_H
#define TEXTBURN_TESTS_PLUGINS_REFERENCE_CAPTION_H

#include <cmath>
#include <memory>
#include <string>

#include "textburn/caption.h"

namespace textburn_test {

struct CaptionSettings {
  std::string text;
  bool markup = false;  // the text is markup
  std::string font = TEXTBURN_DEFAULT_FONT;
  std::string font_file;  // used instead of font when set
  double size = TEXTBURN_DEFAULT_SIZE;
  bool bold = false;
  bool italic = false;
  bool mono = false;
  textburn_rgba fill = 0xFFFFFFFF;
  double outline = 0;
  textburn_rgba outline_colour = 0x000000FF;
  int shadow_x = 0;
  int shadow_y = 0;
  textburn_rgba shadow_colour = 0x00000080;
  int box = -1;
  textburn_rgba box_colour = 0x00000080;
  bool box_per_line = false;
  textburn_anchor anchor = TEXTBURN_ANCHOR_TOP_LEFT;
  textburn_align align = TEXTBURN_ALIGN_LEFT;
  int dx = 0;
  int dy = 0;
  int margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0;
  double line_spacing = 1;
  double letter_spacing = 0;
  textburn_wrap wrap = TEXTBURN_WRAP_NONE;
  int wrap_width = 0;
  // The block's top-left corner between pixels (NaN: by the anchor) and the opacity.
  double x = NAN;
  double y = NAN;
  double opacity = 1;
  // The phases of a pixel the position is rounded to, across and down.
  int phases_across = TEXTBURN_DEFAULT_PHASES;
  int phases_down = TEXTBURN_DEFAULT_PHASES;
};

struct CaptionDeleter {
  void operator()(textburn_caption* caption) const { textburn_caption_free(caption); }
};
using CaptionPtr = std::unique_ptr<textburn_caption, CaptionDeleter>;

// A caption holding the settings; aborts the test program when the engine refuses one.
CaptionPtr MakeCaption(const CaptionSettings& settings);

// Paints the settings' caption into the frame; false (with the engine's message) on failure.
bool PaintReference(const CaptionSettings& settings, const textburn_frame& frame,
                    std::string* message = nullptr);

}  // namespace textburn_test

#endif
