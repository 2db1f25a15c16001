// Prints the engine's shaping of a one-line caption as JSON, for bench/compare-pango-runs: its
// runs of glyphs from one face (glyph ids and advances in 1/64 pixel, which the script sets
// beside pango-view's per run) and the height of the caption's block.
//   textburn_shape_runs FONT SIZE TEXT
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "caption/caption_handle.h"
#include "textburn/caption.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: textburn_shape_runs FONT SIZE TEXT\n");
    return 2;
  }
  textburn_caption* caption = textburn_caption_new();
  const char* text = argv[3];
  if (!caption || textburn_caption_set_font(caption, argv[1]) != TEXTBURN_OK ||
      textburn_caption_set_size(caption, std::atof(argv[2])) != TEXTBURN_OK ||
      textburn_caption_set_text(caption, text, std::strlen(text)) != TEXTBURN_OK) {
    std::fprintf(stderr, "textburn_shape_runs: %s\n",
                 caption ? textburn_caption_last_error(caption) : "no caption");
    return 1;
  }
  std::printf("{\"runs\": [");
  const char* runSeparator = "";
  for (const auto& line : caption->engine->lines()) {
    std::uint32_t face = 0;
    const char* glyphSeparator = "";
    for (const auto& glyph : line.glyphs) {
      if (glyph.face != face || face == 0) {
        if (face != 0) std::printf("]}");
        std::printf("%s{\"face\": %u, \"glyphs\": [", runSeparator, glyph.face);
        runSeparator = ", ";
        glyphSeparator = "";
        face = glyph.face;
      }
      std::printf("%s[%u, %d]", glyphSeparator, glyph.glyph, glyph.advance);
      glyphSeparator = ", ";
    }
    if (face != 0) std::printf("]}");
  }
  // The block's height: the lines' logical height, as Pango's layout height is.
  textburn_rect block{};
  textburn_caption_get_block(caption, 1 << 14, 1 << 14, &block);
  std::printf("], \"height\": %d}\n", block.height);
  textburn_caption_free(caption);
  return 0;
}
