// A font description turned into a sized FreeType face: the cell metrics GDI reports, and the
// hinted monochrome glyph of every 8-bit character, rendered once and kept.
#ifndef TEXTBURN_PLATFORM_STANDIN_REALIZED_FONT_H
#define TEXTBURN_PLATFORM_STANDIN_REALIZED_FONT_H

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/standin/code_page.h"
#include "platform/standin/font_match.h"
#include "textburn/logfont.h"

namespace textburn::standin {

// Heights and widths beyond this many pixels are clamped to it.
constexpr std::int64_t kMaxPixelSize = 1000;
// Glyph images a font keeps before it starts over: bounds a large font's memory.
constexpr std::size_t kGlyphCacheBytes = std::size_t{256} << 10;
// The cell height of a description whose lfHeight is 0.
constexpr std::int64_t kDefaultCellHeight = 16;

struct Glyph {
  std::int32_t advance = 0;  // whole pixels, as hinted
  std::int32_t left = 0;     // from the pen position to the image's left column
  std::int32_t top = 0;      // from the baseline up to the image's top row
  std::int32_t width = 0;
  std::int32_t rows = 0;
  std::size_t pitch = 0;           // bytes per image row, most significant bit leftmost
  std::vector<std::uint8_t> bits;  // 1 where the glyph covers the pixel
};

// A horizontal band drawn under or through the text, relative to the baseline.
struct LineBand {
  std::int32_t top = 0;  // rows above the baseline of the band's top row (negative: below)
  std::int32_t thickness = 0;
};

class RealizedFont {
 public:
  // Null when the face cannot be opened or sized.
  static std::unique_ptr<RealizedFont> Open(FT_Library library, const MatchedFace& face,
                                            const LOGFONTA& description);
  ~RealizedFont();
  RealizedFont(const RealizedFont&) = delete;
  RealizedFont& operator=(const RealizedFont&) = delete;

  std::int32_t Ascent() const { return ascent; }
  std::int32_t Descent() const { return descent; }
  std::int32_t CellHeight() const { return ascent + descent; }
  bool Underlined() const { return underlined; }
  bool StruckOut() const { return struckOut; }
  LineBand Underline() const { return underline; }
  LineBand Strikeout() const { return strikeout; }

  // The glyph of an 8-bit character of the description's code page; an undefined character
  // or one the face lacks gets the face's missing-glyph shape. The reference holds until the
  // next call.
  const Glyph& GlyphOf(std::uint8_t character);

 private:
  RealizedFont(FT_Face face, const LOGFONTA& description);
  bool Size(const LOGFONTA& description);
  void Render(std::uint32_t glyphIndex, Glyph& glyph);

  FT_Face face;
  const CodePageTable& page;
  bool embolden;
  bool slant;
  bool underlined;
  bool struckOut;
  std::int32_t pixelHeight = 0;
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  LineBand underline;
  LineBand strikeout;
  std::array<std::unique_ptr<Glyph>, 256> glyphs;
  std::size_t cachedBytes = 0;
};

}  // namespace textburn::standin

#endif
