// A subset of Pango's markup, read into plain text and the style of each stretch of it.
//
// Tags: <b>, <i>, <u>, <s> and <span> with foreground (or fgcolor, color), alpha (or fgalpha),
// font_family (or face, font-family), size (or font_size), weight (or font_weight), style (or
// font_style), underline, strikethrough and letter_spacing. Entities: &amp; &lt; &gt; &quot;
// &apos; &#N; &#xN;. Pango's lengths are in 1024ths of a point; a point here is one pixel (Pango
// at 72 dots per inch), so size="12288", size="12pt" and size="12px" are all 12 pixels.
// Anything else (another tag or attribute, a bad value, a tag left open or closed out of turn) is
// an error naming the byte offset and what was expected there.
#ifndef TEXTBURN_CAPTION_MARKUP_H
#define TEXTBURN_CAPTION_MARKUP_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "textburn/caption.h"

namespace textburn::caption {

// What a stretch of text sets; each field counts only when its bit is in `set`.
struct MarkupStyle {
  enum Field : std::uint32_t {
    kColour = 1 << 0,
    kAlpha = 1 << 1,
    kFamily = 1 << 2,
    kSize = 1 << 3,
    kBold = 1 << 4,
    kItalic = 1 << 5,
    kUnderline = 1 << 6,
    kStrikethrough = 1 << 7,
    kLetterSpacing = 1 << 8,
    kScale = 1 << 9,
  };
  std::uint32_t set = 0;
  std::uint32_t rgb = 0;  // 0xRRGGBB
  std::uint8_t alpha = 255;
  std::string family;
  double size = 0;   // pixels
  double scale = 1;  // of the caption's size (size keywords, smaller, larger)
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool doubleUnderline = false;  // two lines (with underline)
  bool strikethrough = false;
  double letterSpacing = 0;  // pixels

  bool operator==(const MarkupStyle& other) const;
};

// Bytes [begin, next run's begin) of the plain text take styles[style].
struct MarkupRun {
  std::size_t begin = 0;
  std::size_t style = 0;
};

struct MarkedText {
  std::string text;                 // UTF-8, entities replaced, tags removed
  std::vector<MarkupStyle> styles;  // [0] sets nothing; each other one once
  std::vector<MarkupRun> runs;      // in order, the first at 0; none for an empty text
};

// Reads `length` bytes of markup: TEXTBURN_ERROR_TEXT when they are not UTF-8,
// TEXTBURN_ERROR_MARKUP when they are not markup of the subset, each with `message` a one-line
// reason naming the byte offset; `out` is then unspecified.
textburn_status ParseMarkup(const char* markup, std::size_t length, MarkedText* out,
                            std::string* message);

}  // namespace textburn::caption

#endif
