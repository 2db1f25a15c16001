// The check `tools/windows-text-libs --check` builds for Linux (the system's libraries) and for
// Windows (the cross-built ones) and runs there and under Wine: it takes the paragraph levels of
// a mixed-direction line from FriBidi, shapes it with HarfBuzz over FreeType and renders every
// glyph, printing the levels, glyphs, advances and a digest of each glyph's coverage. The same
// libraries built the same way print the same lines; any difference is one the caption engine
// would paint.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Latin, Hebrew, Arabic (joined forms) and a ligature.
const char kText[] =
    "Hello \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 fi";

bool PrintLevels() {
  std::vector<FriBidiChar> chars(sizeof kText);
  const FriBidiStrIndex count = fribidi_charset_to_unicode(
      FRIBIDI_CHAR_SET_UTF8, kText, static_cast<FriBidiStrIndex>(std::strlen(kText)), chars.data());
  std::vector<FriBidiCharType> types(count);
  std::vector<FriBidiLevel> levels(count);
  fribidi_get_bidi_types(chars.data(), count, types.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels(types.data(), count, &direction, levels.data()) == 0) {
    return false;
  }
  std::printf("levels ");
  for (FriBidiLevel level : levels) std::printf("%d", static_cast<int>(level));
  std::printf("\n");
  return true;
}

bool PrintGlyphs(FT_Face face) {
  hb_font_t* font = hb_ft_font_create_referenced(face);
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, kText, -1, 0, -1);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
  bool ok = true;
  for (unsigned i = 0; i < count && ok; ++i) {
    ok = FT_Load_Glyph(face, info[i].codepoint, FT_LOAD_DEFAULT) == 0 &&
         FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
    if (!ok) break;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    std::uint64_t digest = 1469598103934665603ULL;  // FNV-1a over the coverage bytes
    for (unsigned y = 0; y < bitmap.rows; ++y) {
      for (unsigned x = 0; x < bitmap.width; ++x) {
        digest = (digest ^ bitmap.buffer[y * bitmap.pitch + x]) * 1099511628211ULL;
      }
    }
    std::printf("glyph %u advance %d offset %d,%d bitmap %ux%u at %d,%d coverage %016llx\n",
                info[i].codepoint, position[i].x_advance, position[i].x_offset,
                position[i].y_offset, bitmap.width, bitmap.rows, face->glyph->bitmap_left,
                face->glyph->bitmap_top, static_cast<unsigned long long>(digest));
  }
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: text-libs-check FONT-FILE\n");
    return 2;
  }
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0 ||
      FT_Set_Pixel_Sizes(face, 0, 32) != 0) {
    std::fprintf(stderr, "text-libs-check: cannot open %s with FreeType\n", argv[1]);
    return 1;
  }
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(library, &major, &minor, &patch);
  std::printf("freetype %d.%d.%d harfbuzz %s fribidi %s\n", major, minor, patch,
              hb_version_string(), FRIBIDI_VERSION);
  const bool ok = PrintLevels() && PrintGlyphs(face);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (!ok) std::fprintf(stderr, "text-libs-check: shaping or rendering failed\n");
  return ok ? 0 : 1;
}
