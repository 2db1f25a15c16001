// UTF-8 decoding and line splitting for captions: invalid input is refused, never guessed at.
#ifndef TEXTBURN_CAPTION_UTF8_TEXT_H
#define TEXTBURN_CAPTION_UTF8_TEXT_H

#include <cstddef>
#include <string>
#include <vector>

#include "textburn/caption.h"

namespace textburn::caption {

// One line of decoded text: code points [begin, end) of the text's buffer.
struct LineRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};

struct DecodedText {
  std::vector<char32_t> codePoints;  // line breaks removed
  std::vector<LineRange> lines;      // at least one, possibly empty
};

// Decodes `length` bytes into code points split at "\n" and "\r\n"; a tab becomes a space and
// other control characters are dropped. Refuses overlong forms, surrogates, values past
// U+10FFFF, truncated and stray continuation bytes, and NUL (TEXTBURN_ERROR_TEXT), and a text of
// more than `limit` characters and line breaks together (TEXTBURN_ERROR_TOO_LARGE, found before
// more than that is stored, so a long text refused takes no more room than one at the limit).
// On failure leaves `out` unspecified and sets `message` to a one-line reason naming the byte
// offset.
// With `offsets`, the byte each code point starts at, one per code point.
textburn_status DecodeUtf8(const char* utf8, std::size_t length, std::size_t limit,
                           DecodedText* out, std::string* message,
                           std::vector<std::size_t>* offsets = nullptr);

}  // namespace textburn::caption

#endif
