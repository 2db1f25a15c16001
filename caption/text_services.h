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
  // Where underline and strikethrough go: their top edge's height above the baseline (the
  // underline's is negative, below it) and their thickness.
  std::int32_t underlineTop = 0;
  std::int32_t underlineThickness = 0;
  std::int32_t strikeoutTop = 0;
  std::int32_t strikeoutThickness = 0;
};

// Another font for a stretch of text: the caption's with another family, weight, slant or
// size. Variants are numbered from 1 in the order SetVariants was given them; 0 is the
// caption's own font.
struct FontVariant {
  std::string family;  // empty: the caption's font (its pattern or its file)
  bool bold = false;
  bool italic = false;
  std::int32_t size = 0;  // 1/64 pixel

  bool operator==(const FontVariant& other) const {
    return family == other.family && bold == other.bold && italic == other.italic &&
           size == other.size;
  }
};

// What a line's characters ask of shaping besides their code points, one entry per character;
// a null array means the same for all (font 0, the line's letter spacing).
struct CharStyles {
  const std::uint16_t* fonts = nullptr;   // 0 or a variant's number
  const std::int32_t* spacing = nullptr;  // after the character's cluster, 1/64 pixel
};

// One glyph of a shaped line in visual order, left to right. Positions are of the glyph's
// origin in 1/64 pixel, x from the line's start and y downward from its baseline.
struct ShapedGlyph {
  std::uint32_t face = 0;  // the services' face id, stable while the font stays
  std::uint32_t glyph = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t cluster = 0;  // the first code point of the line it was shaped from
  std::int32_t advance = 0;   // how far the pen moved after it, letter spacing included
};

struct ShapedLine {
  std::vector<ShapedGlyph> glyphs;
  std::int32_t advance = 0;  // the line's width in 1/64 pixel
  // The greatest ascender and descender of the fonts the line was shaped with (0, 0: the
  // caption's).
  std::int32_t ascender = 0;
  std::int32_t descender = 0;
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
  // A colour glyph's premultiplied R, G, B, A (4 * width * height bytes, its alpha the
  // coverage); empty for a glyph drawn in the caption's colours.
  std::vector<std::uint8_t> colour;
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
  // Loads the variants a text asks for (those already open stay open, the others close);
  // their numbers are valid until the next call or a change of font, size or mode. On failure
  // sets `message` and no variant is loaded.
  virtual textburn_status SetVariants(const std::vector<FontVariant>& variants,
                                      std::string* message) = 0;
  virtual FontMetrics VariantMetrics(std::uint16_t variant) const = 0;
  // The style a glyph of that face is rasterised in.
  virtual RasterStyle FaceStyle(std::uint32_t face) const = 0;
  // The style glyphs of this font are rasterised in (size, mode, synthesised bold and italic);
  // the caller adds the outline width.
  virtual RasterStyle Style() const = 0;

  // Shapes one line of code points, with bidirectional reordering and per-character fallback.
  // `letterSpacing` (1/64 pixel) goes between neighbouring clusters, none after the last;
  // `styles` may give each character a variant and a spacing of its own.
  virtual textburn_status ShapeLine(const char32_t* text, std::size_t count,
                                    std::int32_t letterSpacing, const CharStyles& styles,
                                    ShapedLine* line, std::string* message) = 0;
  // For each of the `count` characters, whether a line may start at it (never at the first).
  virtual void FindBreaks(const char32_t* text, std::size_t count,
                          std::vector<std::uint8_t>* breakBefore) = 0;
  // Rasterises one glyph's fill and, where style.outline > 0, its outline (the stroke's outer
  // border, covering the glyph as well). False with `message` when the glyph cannot be made.
  virtual bool Rasterise(std::uint32_t face, std::uint32_t glyph, const RasterStyle& style,
                         GlyphBitmap* fill, GlyphBitmap* outline, std::string* message) = 0;
};

// The platform's services with the default font loaded, or null with `message`.
std::unique_ptr<TextServices> MakeTextServices(std::string* message);

}  // namespace textburn::caption

#endif
