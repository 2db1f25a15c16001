/*
 * Turns parsed caption options into a configured engine handle, and prints warnings for the
 * commands. MakeCaption applies the options one after another and stops at the first the engine
 * refuses, so the error names that option. The text goes in last, and the caller gets either a
 * complete caption or null. That part is compiled only where TEXTBURN_HOST_CAPTION is defined.
 */
#include "host/caption_engine.h"

#include <algorithm>
#include <cstdio>

namespace textburn::host {

void ReportWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) {
    std::fprintf(stderr, "textburn: warning: %s\n", warning.c_str());
  }
}

#if defined(TEXTBURN_HOST_CAPTION)

// A null result means `error` is set. Warnings are appended as they arise, so some may be present
// even when a later option fails.
CaptionPointer MakeCaption(const CaptionOptions& options, std::vector<std::string>* warnings,
                           std::string* error) {
  CaptionPointer caption(textburn_caption_new());
  if (!caption) {
    *error = "the caption engine could not start (no font available?)";
    return caption;
  }
  textburn_caption* c = caption.get();
  // Turns an engine status into a bool and, on failure, joins the option's name to the engine's
  // message at once, before another call on the handle.
  auto check = [&](textburn_status status, const std::string& what) {
    if (status == TEXTBURN_OK) return true;
    *error = what + ": " + textburn_caption_last_error(c);
    return false;
  };
  bool ok = true;
  // A font file takes precedence: a font name given with it is ignored and cannot cause a
  // substitution warning.
  if (options.fontFile) {
    ok = check(textburn_caption_set_font_file(c, options.fontFile->c_str(), 0), "--font-file");
  } else if (options.font) {
    ok = check(textburn_caption_set_font(c, options.font->c_str()), "--font");
    const char* substitute = ok ? textburn_caption_font_substitute(c) : nullptr;
    if (substitute) {
      warnings->push_back("font '" + *options.font + "' not found; using '" + substitute + "'");
    }
  }
  // The pattern for the steps below: a false `ok` skips the call, which preserves the first error,
  // and an option not given counts as success without touching the engine's default.
  ok = ok && (!options.size || check(textburn_caption_set_size(c, *options.size), "--size"));
  ok = ok && check(textburn_caption_set_style(c, options.bold, options.italic), "--bold/--italic");
  ok = ok && check(textburn_caption_set_mono(c, options.mono), "--mono");
  ok = ok && (!options.colour || check(textburn_caption_set_fill(c, *options.colour), "--color"));
  ok = ok && (!options.outline ||
              check(textburn_caption_set_outline(c, *options.outline, options.outlineColour),
                    "--outline"));
  ok = ok && (!options.shadow ||
              check(textburn_caption_set_shadow(c, options.shadow->first, options.shadow->second,
                                                options.shadowColour),
                    "--shadow"));
  ok = ok && (!options.box ||
              check(textburn_caption_set_box(c, *options.box, options.boxColour, 0), "--box"));
  // The cast requires the option's numbers to match the engine's enum; the alignment and wrap mode
  // below depend on the same.
  ok = ok && (!options.anchor ||
              check(textburn_caption_set_anchor(c, static_cast<textburn_anchor>(*options.anchor)),
                    "--anchor"));
  ok = ok && check(textburn_caption_set_offset(c, options.dx, options.dy), "--pos");
  ok = ok &&
       (!options.margin || check(textburn_caption_set_margins(c, *options.margin, *options.margin,
                                                              *options.margin, *options.margin),
                                 "--margin"));
  ok = ok && (!options.align ||
              check(textburn_caption_set_align(c, static_cast<textburn_align>(*options.align)),
                    "--align"));
  ok = ok && (!options.lineSpacing ||
              check(textburn_caption_set_line_spacing(c, *options.lineSpacing), "--line-spacing"));
  ok = ok &&
       (!options.letterSpacing ||
        check(textburn_caption_set_letter_spacing(c, *options.letterSpacing), "--letter-spacing"));
  if (ok && options.wrap) {
    // A positive wrap is used as given; zero or less means automatic, the frame width less both
    // margins: 1920 with a margin of 40 gives 1840. The 64-bit arithmetic keeps doubling a huge
    // margin from overflowing.
    const std::int64_t width = *options.wrap > 0 ? *options.wrap
                                                 : std::int64_t{options.frameWidth} -
                                                       2 * std::int64_t{options.margin.value_or(0)};
    // A margin of 100 on a picture 200 wide leaves 0, which is refused here before the engine sees
    // it.
    if (width < 1) {
      *error = "--wrap auto: the picture leaves no width inside the margins";
      ok = false;
    } else {
      // The width is capped before it is narrowed to 32 bits, so a larger one becomes the limit
      // itself.
      ok = check(textburn_caption_set_wrap(c, static_cast<textburn_wrap>(options.wrapMode),
                                           static_cast<std::int32_t>(std::min<std::int64_t>(
                                               width, TEXTBURN_MAX_WRAP_WIDTH))),
                 "--wrap");
    }
  }
  // Errors here are labelled with where the text came from, not with an option name fixed in this
  // function.
  ok = ok && (options.markup
                  ? check(textburn_caption_set_markup(c, options.text.data(), options.text.size()),
                          options.textOrigin)
                  : check(textburn_caption_set_text(c, options.text.data(), options.text.size()),
                          options.textOrigin));
  // Frees the half-configured handle. The engine's message has already been copied into `error`,
  // so it outlives the handle.
  if (!ok) caption.reset();
  return caption;
}

#endif

}  // namespace textburn::host
