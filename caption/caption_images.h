// The coverage images a caption paints, back to front: box, shadow, outline, fill, and the
// colour image of its colour glyphs (their alpha in the shadow and outline). Each layer
// is one image over the whole caption (glyphs merged by their greatest coverage), so where
// glyphs or their strokes overlap the colour is blended once; each image is trimmed to its
// non-zero pixels so that what is painted and the extent agree.
#ifndef TEXTBURN_CAPTION_CAPTION_IMAGES_H
#define TEXTBURN_CAPTION_CAPTION_IMAGES_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "caption/glyph_cache.h"
#include "caption/layout.h"
#include "compose/coverage/colour_blend.h"
#include "compose/coverage/coverage_blend.h"

namespace textburn::caption {

enum class Layer { kBox, kShadow, kOutline, kFill, kColour };

struct LayerImage {
  Layer layer = Layer::kFill;
  CoverageImage image;  // x, y relative to the block's top-left corner
  // 0: the layer's colour; n: CaptionImages::colours[n - 1] (a styled run's fill).
  std::uint16_t colour = 0;
  ColourImage colourImage;  // kColour's, placed as `image` is
};

// A rectangle of full coverage in the block, drawn with the glyphs of fill colour `colour`
// (0 the caption's, n a run colour) and stroked with them: an underline or a strikethrough.
struct Decoration {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t colour = 0;
};

struct ImageStyle {
  bool fill = true;  // which layers are painted
  bool outline = false;
  bool shadow = false;
  std::int32_t shadowDx = 0;
  std::int32_t shadowDy = 0;
  bool box = false;
  bool boxPerLine = false;
  std::int32_t boxPadding = 0;
  bool mono = false;  // every coverage 0 or 255, every colour opaque: runs instead of spans
  // The phases right and down the glyphs were rasterised at, which the box follows: phaseX of
  // phaseColumns parts of a pixel, phaseY of phaseRows.
  std::int32_t phaseX = 0;
  std::int32_t phaseY = 0;
  std::int32_t phaseColumns = 4;
  std::int32_t phaseRows = 4;
};

// Limits on one layer image, so a hostile size or text fails cleanly instead of exhausting
// memory.
constexpr std::int32_t kMaxImageSide = 16384;
constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 25;

// The kind of target a colour image's pixels were packed for.
struct ColourPackKey {
  int format = -1;
  textburn_matrix matrix = TEXTBURN_MATRIX_AUTO;
  textburn_range range = TEXTBURN_RANGE_LIMITED;
  std::int32_t paletteIndex = 0;
  ColourEncoding encoding;
  bool operator==(const ColourPackKey& other) const {
    return format == other.format && matrix == other.matrix && range == other.range &&
           paletteIndex == other.paletteIndex && encoding == other.encoding;
  }
};

// A glyph's bitmap and its top-left pixel in the block, as the images are merged.
struct PlacedGlyph {
  const GlyphBitmap* bitmap;
  std::int64_t x;
  std::int64_t y;
};

// What one layer's image is made in and points into, kept from image to image for its room.
struct LayerBuffers {
  std::vector<std::uint8_t> coverage;
  // The image's spans (FindCoverageSpans), so that a paint finds no runs; for mono captions its
  // runs (FindCoverageRuns) instead, which a paint fills as the plug-in fills a mask.
  std::vector<CoverageSpan> spans;
  std::vector<std::uint32_t> spanRows;
  std::vector<GlyphRun> runs;
  std::vector<std::int32_t> runRows;
  // Where the glyphs go (fill and outline only), so a caption changing every frame reuses it.
  std::vector<PlacedGlyph> placed;
};

struct CaptionImages {
  LayerBuffers fill, outline, box;  // the shadow is the outline's image, or the fill's, moved
  // The fills of run colours 1, 2, ... (the caption's own colour's is `fill`), and the union of
  // all fills that a shadow without an outline is made from when there are several.
  std::vector<LayerBuffers> runFills;
  LayerBuffers allFills;
  std::vector<GlyphBitmap> decorations;  // the rectangles' bitmaps, fill and outline
  std::vector<textburn_rgba> colours;    // the run colours LayerImage::colour names
  std::vector<std::uint8_t> shiftedBox;  // the box between pixels, at a phase other than 0
  // The colour glyphs merged (premultiplied R, G, B, A), where they go, and their pixels as
  // the last kind of target painted packs them (room made with the image, filled by a paint).
  std::vector<std::uint8_t> colourPixels;
  std::vector<PlacedGlyph> colourPlaced;
  ColourPack colourPack;
  ColourPackKey packedFor;
  bool packedValid = false;
  std::vector<LayerImage> images;  // back to front, pointing into the buffers above
  textburn_rect extent{};          // relative to the block's top-left corner; empty: nothing
};

// Shrinks a glyph's bitmap to its non-zero rows and columns (an empty one to 0x0), once when it
// is cached, so that merging needs no search for the ink's bounds.
void TightenBitmap(GlyphBitmap* bitmap);

// What a caption's fill is made of beyond its glyphs: each glyph's fill colour (0 the caption's,
// n the run colour n; empty when all are 0), the run colours, and the decorations.
struct FillColours {
  std::vector<std::uint16_t> glyphColours;
  std::vector<textburn_rgba> colours;
  std::vector<Decoration> decorations;
};

// `glyphs` holds the rasterised glyphs of every line's glyphs in turn. `findSpans` lists each
// layer's spans (or, for mono, runs) for the paint; without them a paint finds its runs itself,
// with the same bytes (a box between pixels gets its spans either way). `outlineWidth` strokes the
// decorations as the glyphs are stroked. Returns TEXTBURN_ERROR_TOO_LARGE with `message` when a
// layer passes the limits.
textburn_status BuildImages(const BlockLayout& layout, const std::vector<ShapedLine>& lines,
                            const std::vector<std::shared_ptr<const CachedGlyph>>& glyphs,
                            const FillColours& colours, std::int32_t outlineWidth,
                            const ImageStyle& style, bool findSpans, CaptionImages* out,
                            std::string* message);

}  // namespace textburn::caption

#endif
