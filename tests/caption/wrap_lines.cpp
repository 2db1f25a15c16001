// Prints where the engine starts each line of a wrapped caption, as byte offsets of the text,
// one a line: the figures bench/compare-pango-wrap sets beside pango-view's.
//   textburn_wrap_lines FONT SIZE WIDTH word|char|word-char TEXT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "caption/caption_handle.h"
#include "textburn/caption.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: textburn_wrap_lines FONT SIZE WIDTH word|char|word-char TEXT\n");
    return 2;
  }
  const std::string mode = argv[4];
  const textburn_wrap wrap = mode == "word"   ? TEXTBURN_WRAP_WORD
                             : mode == "char" ? TEXTBURN_WRAP_CHAR
                                              : TEXTBURN_WRAP_WORD_CHAR;
  textburn_caption* caption = textburn_caption_new();
  const char* text = argv[5];
  if (!caption || textburn_caption_set_font(caption, argv[1]) != TEXTBURN_OK ||
      textburn_caption_set_size(caption, std::atof(argv[2])) != TEXTBURN_OK ||
      textburn_caption_set_wrap(caption, wrap, std::atoi(argv[3])) != TEXTBURN_OK ||
      textburn_caption_set_text(caption, text, std::strlen(text)) != TEXTBURN_OK) {
    std::fprintf(stderr, "textburn_wrap_lines: %s\n",
                 caption ? textburn_caption_last_error(caption) : "no caption");
    return 1;
  }
  // Code points to bytes: the text has no line breaks or controls, so they are one to one.
  for (const auto& range : caption->engine->lineRanges()) {
    std::size_t byte = 0;
    for (std::size_t c = 0; c < range.begin; ++c) {
      const auto lead = static_cast<unsigned char>(text[byte]);
      byte += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    std::printf("%zu\n", byte);
  }
  textburn_caption_free(caption);
  return 0;
}
