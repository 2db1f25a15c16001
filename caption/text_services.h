// The seam between the caption engine and the platform's text services: finding and loading
// fonts, shaping lines into positioned glyphs, and rasterising glyphs into coverage. The engine
// (layout, glyph cache, images, painting) knows only this interface; Linux implements it on
// fontconfig, FreeType, HarfBuzz and FriBidi, and another platform may implement it on its own
// services.
#ifndef TEXTBURN_CAPTION_TEXT_SERVICES_H
#define TEXTBURN_CAPTION_TEXT_SERVICES_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "textburn/caption.h"

namespace textburn::caption {

struct FontRequest {
  std::string pattern;  // a fontconfig-style name, used when `path` is empty
  std::string path;
  std::int32_t faceIndex = 0;
  bool bold = false;
  bool italic = false;

  bool operator==(const FontRequest& other) const {
    return pattern == other.pattern && path == other.path && faceIndex == other.faceIndex &&
           bold == other.bold && italic == other.italic;
  }
};

// Vertical metrics of the primary face at the current size, in 1/64 pixel; descender is the
// distance below the baseline (positive).
struct FontMetrics {
  std::int32_t ascender = 0;
  std::int32_t descender = 0;
  std::int32_t lineHeight = 0;
};

// One glyph of a shaped line in visual order, left to right. Positions are of the glyph's
// origin in 1/64 pixel, x from the line's start and y downward from its baseline.
struct ShapedGlyph {
  std::uint32_t face = 0;  // the services' face id, stable while the font stays
  std::uint32_t glyph = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t cluster = 0;  // the first code point of the line it was shaped from
};

struct ShapedLine {
  std::vector<ShapedGlyph> glyphs;
  std::int32_t advance = 0;  // the line's width in 1/64 pixel
};

// How a glyph is rasterised, besides its face and id.
struct RasterStyle {
  std::int32_t size = 0;     // em size in 1/64 pixel
  std::int32_t outline = 0;  // stroke width in 1/64 pixel, 0 for none
  bool mono = false;
  bool bold = false;    // synthesise bold where the face is not bold
  bool italic = false;  // synthesise italic where the face is upright
  // The glyph moved right and down by this much (1/64 pixel, under one pixel) before it is
  // rasterised, for a caption placed between pixels.
  std::int32_t phaseX = 0;
  std::int32_t phaseY = 0;

  bool operator==(const RasterStyle& other) const {
    return size == other.size && outline == other.outline && mono == other.mono &&
           bold == other.bold && italic == other.italic && phaseX == other.phaseX &&
           phaseY == other.phaseY;
  }
};

// 8-bit coverage of one glyph; `left` and `top` place its top-left pixel relative to the glyph
// origin (top is the number of rows above the baseline).
struct GlyphBitmap {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> coverage;  // width * height, rows top first
};

class TextServices {
 public:
  virtual ~TextServices() = default;

  // Loads the font asked for at the current size and mode. On failure keeps the previous font
  // and sets `message`.
  virtual textburn_status SetFont(const FontRequest& request, std::string* message) = 0;
  // A change of font, size or mode is tried, then kept or undone: Undo() brings back the font,
  // size and mode of the last Keep() (the faces replaced stay open until then, so undoing
  // reopens nothing and cannot fail); Keep() lets them go.
  virtual void Keep() = 0;
  virtual void Undo() = 0;
  // The family used instead of the one asked for, or null.
  virtual const char* Substitute() const = 0;
  virtual textburn_status SetSize(double pixels, std::string* message) = 0;
  // Hinting for one-bit glyphs changes advances as well as shapes.
  virtual void SetMono(bool mono) = 0;
  virtual FontMetrics Metrics() const = 0;
  // The style glyphs of this font are rasterised in (size, mode, synthesised bold and italic);
  // the caller adds the outline width.
  virtual RasterStyle Style() const = 0;

  // Shapes one line of code points, with bidirectional reordering and per-character fallback.
  // `letterSpacing` (1/64 pixel) goes between neighbouring clusters, none after the last.
  virtual textburn_status ShapeLine(const char32_t* text, std::size_t count,
                                    std::int32_t letterSpacing, ShapedLine* line,
                                    std::string* message) = 0;
  // Rasterises one glyph's fill and, where style.outline > 0, its outline (the stroke's outer
  // border, covering the glyph as well). False with `message` when the glyph cannot be made.
  virtual bool Rasterise(std::uint32_t face, std::uint32_t glyph, const RasterStyle& style,
                         GlyphBitmap* fill, GlyphBitmap* outline, std::string* message) = 0;
};

// The platform's services with the default font loaded, or null with `message`.
std::unique_ptr<TextServices> MakeTextServices(std::string* message);

}  // namespace textburn::caption

#endif
