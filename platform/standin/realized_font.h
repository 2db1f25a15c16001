// A font description turned into a sized FreeType face: the cell metrics GDI reports, and the
// hinted monochrome glyph of every 8-bit character, rendered once and kept.
#ifndef TEXTBURN_PLATFORM_STANDIN_REALIZED_FONT_H
#define TEXTBURN_PLATFORM_STANDIN_REALIZED_FONT_H

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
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

// A font is used by many threads at once (every drawing context that selected it, and the
// cache): its metrics never change after Open, and its glyphs are read through GlyphAccess.
class RealizedFont {
 public:
  // Null when the face cannot be opened or sized. Each font has a FreeType library of its
  // own, so that opening and closing faces needs no lock shared with other fonts.
  static std::unique_ptr<RealizedFont> Open(const MatchedFace& matched,
                                            const LOGFONTA& description);
  ~RealizedFont();
  RealizedFont(const RealizedFont&) = delete;
  RealizedFont& operator=(const RealizedFont&) = delete;

  std::int32_t Ascent() const { return ascent_; }
  std::int32_t CellHeight() const { return ascent_ + descent_; }
  bool Underlined() const { return underlined_; }
  bool StruckOut() const { return struckOut_; }
  LineBand Underline() const { return underline_; }
  LineBand Strikeout() const { return strikeout_; }

  // The glyphs of one piece of text, for as long as this lives. When every character of the
  // text has been rendered before, threads read them side by side under a shared lock;
  // otherwise this one thread renders what is missing under an exclusive lock, FreeType's
  // face allowing one user at a time. The reference a call returns holds until the next call.
  class GlyphAccess {
   public:
    GlyphAccess(RealizedFont& font, const char* text, std::size_t length);
    GlyphAccess(const GlyphAccess&) = delete;
    GlyphAccess& operator=(const GlyphAccess&) = delete;
    const Glyph& operator()(std::uint8_t character);

   private:
    RealizedFont& font_;
    std::shared_lock<std::shared_mutex> reading_;
    std::unique_lock<std::shared_mutex> rendering_;
  };

 private:
  RealizedFont(FT_Library library, FT_Face face, const LOGFONTA& description);
  bool Size(const LOGFONTA& description);
  void Render(std::uint32_t glyphIndex, Glyph& glyph);
  // The glyph of an 8-bit character of the description's code page; an undefined character
  // or one the face lacks gets the face's missing-glyph shape. Under the exclusive lock.
  const Glyph& GlyphOf(std::uint8_t character);

  FT_Library library_;
  FT_Face face_;
  const CodePageTable& page_;
  bool embolden_;
  bool slant_;
  bool underlined_;
  bool struckOut_;
  std::int32_t pixelHeight_ = 0;
  std::int32_t ascent_ = 0;
  std::int32_t descent_ = 0;
  LineBand underline_;
  LineBand strikeout_;
  std::shared_mutex glyphLock_;  // guards the face's glyph slot and the glyphs below
  std::array<std::unique_ptr<Glyph>, 256> glyphs_;
  std::size_t cachedBytes_ = 0;
  const Glyph empty_{};  // what a glyph that could not be allocated draws as
};

}  // namespace textburn::standin

#endif
