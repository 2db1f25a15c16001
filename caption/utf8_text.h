// UTF-8 decoding and line splitting for captions: invalid input is refused, never guessed at.
#ifndef TEXTBURN_CAPTION_UTF8_TEXT_H
#define TEXTBURN_CAPTION_UTF8_TEXT_H

#include <cstddef>
#include <string>
#include <vector>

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
// other control characters are dropped. Refuses overlong forms,
// surrogates, values past U+10FFFF, truncated and stray continuation bytes, and NUL: on failure
// returns false, leaves `out` unspecified and sets `message` to a one-line reason naming the
// byte offset.
bool DecodeUtf8(const char* utf8, std::size_t length, DecodedText* out, std::string* message);

}  // namespace textburn::caption

#endif
