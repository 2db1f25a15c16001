/*
 * Turns a CaptionSettings value into a caption of the C engine and paints it into a frame the
 * caller describes. MakeCaption creates the caption and passes each setter's status through Check,
 * which ends the program on a refusal. PaintReference builds a fresh caption on each call, so no
 * setting carries over between calls, and reports a failed paint to the caller instead of
 * aborting.
 */
#include "reference_caption.h"

#include <cstdio>
#include <cstdlib>

namespace textburn_test {

namespace {

void Check(textburn_caption* caption, textburn_status status, const char* what) {
  if (status == TEXTBURN_OK) return;
  std::fprintf(stderr, "reference caption: %s: %s\n", what, textburn_caption_last_error(caption));
  std::abort();
}

}  // namespace

CaptionPtr MakeCaption(const CaptionSettings& s) {
  CaptionPtr caption(textburn_caption_new());
  // Tested apart from Check, which would ask this caption for its error text.
  if (!caption) {
    std::fprintf(stderr, "reference caption: no caption\n");
    std::abort();
  }
  textburn_caption* c = caption.get();
  Check(c,
        s.markup ? textburn_caption_set_markup(c, s.text.data(), s.text.size())
                 : textburn_caption_set_text(c, s.text.data(), s.text.size()),
        "text");
  // A non-empty font_file wins, and the font name is then not passed on at all.
  Check(c,
        s.font_file.empty() ? textburn_caption_set_font(c, s.font.c_str())
                            : textburn_caption_set_font_file(c, s.font_file.c_str(), 0),
        "font");
  Check(c, textburn_caption_set_size(c, s.size), "size");
  Check(c, textburn_caption_set_style(c, s.bold, s.italic), "style");
  Check(c, textburn_caption_set_mono(c, s.mono), "mono");
  Check(c, textburn_caption_set_fill(c, s.fill), "fill");
  Check(c, textburn_caption_set_outline(c, s.outline, s.outline_colour), "outline");
  Check(c, textburn_caption_set_shadow(c, s.shadow_x, s.shadow_y, s.shadow_colour), "shadow");
  Check(c, textburn_caption_set_box(c, s.box, s.box_colour, s.box_per_line), "box");
  Check(c, textburn_caption_set_anchor(c, s.anchor), "anchor");
  Check(c, textburn_caption_set_align(c, s.align), "align");
  Check(c, textburn_caption_set_offset(c, s.dx, s.dy), "offset");
  Check(
      c,
      textburn_caption_set_margins(c, s.margin_left, s.margin_top, s.margin_right, s.margin_bottom),
      "margins");
  Check(c, textburn_caption_set_line_spacing(c, s.line_spacing), "line spacing");
  Check(c, textburn_caption_set_letter_spacing(c, s.letter_spacing), "letter spacing");
  Check(c, textburn_caption_set_wrap(c, s.wrap, s.wrap_width), "wrap");
  // One coordinate is enough: x = 10.5 with y left NaN still makes the call, and the NaN is passed
  // along. With both NaN the position is never set and the anchor decides.
  if (!std::isnan(s.x) || !std::isnan(s.y))
    Check(c, textburn_caption_set_position(c, s.x, s.y), "position");
  if (s.phases_across != TEXTBURN_DEFAULT_PHASES || s.phases_down != TEXTBURN_DEFAULT_PHASES)
    Check(c, textburn_caption_set_phases(c, s.phases_across, s.phases_down), "phases");
  if (s.opacity != 1) Check(c, textburn_caption_set_opacity(c, s.opacity), "opacity");
  return caption;
}

bool PaintReference(const CaptionSettings& settings, const textburn_frame& frame,
                    std::string* message) {
  CaptionPtr caption = MakeCaption(settings);
  if (textburn_caption_paint(caption.get(), &frame) == TEXTBURN_OK) return true;
  // Copied into the caller's string here because the caption is freed on return. On success the
  // string is left untouched.
  if (message) *message = textburn_caption_last_error(caption.get());
  return false;
}

}  // namespace textburn_test
