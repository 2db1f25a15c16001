// Colour fonts of the two kinds no installed font has, from tests/fonts (made by
// make_colour_fonts.py): layered glyphs (COLR with its CPAL palette) and PNG strikes (sbix).
// Each paint is compared in every format with an independent composite: the layers' rectangles,
// read from the font's outlines, covered by area and laid over each other in a plain loop; the
// strikes as FreeType decodes them, scaled by a plain area loop.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_COLOR_H

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "caption/layout.h"
#include "caption_fixture.h"
#include "colour_compare.h"

namespace textburn::test {
namespace {

const std::string kLayersFont = TEXTBURN_TEST_FONTS "/layers.ttf";
const std::string kStrikesFont = TEXTBURN_TEST_FONTS "/strikes.ttf";

struct Rectangle {
  double x0, y0, x1, y1;  // font units, y up
};

// The rectangles of a glyph's outline: each contour four corners, as the fixture draws them.
std::vector<Rectangle> Rectangles(FT_Face face, FT_UInt glyph) {
  EXPECT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE), 0);
  const FT_Outline& outline = face->glyph->outline;
  std::vector<Rectangle> rectangles;
  int first = 0;
  for (int c = 0; c < outline.n_contours; ++c) {
    const int last = outline.contours[c];
    EXPECT_EQ(last - first, 3) << "glyph " << glyph << " contour " << c << " is no rectangle";
    Rectangle r{1e9, 1e9, -1e9, -1e9};
    for (int p = first; p <= last; ++p) {
      r.x0 = std::min(r.x0, double(outline.points[p].x));
      r.x1 = std::max(r.x1, double(outline.points[p].x));
      r.y0 = std::min(r.y0, double(outline.points[p].y));
      r.y1 = std::max(r.y1, double(outline.points[p].y));
    }
    rectangles.push_back(r);
    first = last + 1;
  }
  return rectangles;
}

// A COLR glyph at `pixels` per em, its origin at frame pixel originX, originY: each layer's
// coverage the area of its rectangles over the pixel, in its palette colour (or `foreground`,
// straight R, G, B, A, for the layers in the text's colour), laid over the layers below.
ModelColourImage ReferenceLayers(std::uint32_t glyph, double pixels, double originX, double originY,
                                 const std::uint8_t foreground[4]) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_EQ(FT_New_Face(library, kLayersFont.c_str(), 0, &face), 0);
  FT_Color* palette = nullptr;
  EXPECT_EQ(FT_Palette_Select(face, 0, &palette), 0);
  struct Layer {
    std::vector<Rectangle> rectangles;  // in frame pixels, y down
    double rgba[4];                     // straight, 0-1
  };
  std::vector<Layer> layers;
  const double scale = pixels / face->units_per_EM;
  FT_UInt layerGlyph = 0, colourIndex = 0;
  FT_LayerIterator iterator{};
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  while (FT_Get_Color_Glyph_Layer(face, glyph, &layerGlyph, &colourIndex, &iterator)) {
    Layer layer{};
    for (const Rectangle& r : Rectangles(face, layerGlyph)) {
      const Rectangle placed{originX + r.x0 * scale, originY - r.y1 * scale, originX + r.x1 * scale,
                             originY - r.y0 * scale};
      left = std::min(left, placed.x0);
      top = std::min(top, placed.y0);
      right = std::max(right, placed.x1);
      bottom = std::max(bottom, placed.y1);
      layer.rectangles.push_back(placed);
    }
    if (colourIndex == 0xFFFF) {
      for (int k = 0; k < 4; ++k) layer.rgba[k] = foreground[k] / 255.0;
    } else {
      const FT_Color& c = palette[colourIndex];
      const double rgba[4] = {c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0};
      std::copy(rgba, rgba + 4, layer.rgba);
    }
    layers.push_back(layer);
  }
  EXPECT_FALSE(layers.empty()) << "glyph " << glyph << " has no layers";
  ModelColourImage image;
  image.x = static_cast<int>(std::floor(left));
  image.y = static_cast<int>(std::floor(top));
  image.width = static_cast<int>(std::ceil(right)) - image.x;
  image.height = static_cast<int>(std::ceil(bottom)) - image.y;
  image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
  auto overlap = [](double a0, double a1, double b0, double b1) {
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
  };
  for (int Y = 0; Y < image.height; ++Y) {
    for (int X = 0; X < image.width; ++X) {
      const double x0 = image.x + X, y0 = image.y + Y;
      double sum[4] = {};  // premultiplied
      for (const Layer& layer : layers) {
        double covered = 0;
        for (const Rectangle& r : layer.rectangles)
          covered += overlap(x0, x0 + 1, r.x0, r.x1) * overlap(y0, y0 + 1, r.y0, r.y1);
        const double a = std::min(1.0, covered) * layer.rgba[3];
        for (int k = 0; k < 3; ++k) sum[k] = layer.rgba[k] * a + sum[k] * (1 - a);
        sum[3] = a + sum[3] * (1 - a);
      }
      std::uint8_t* out = image.rgba.data() + (static_cast<std::size_t>(Y) * image.width + X) * 4;
      out[3] = static_cast<std::uint8_t>(std::lround(sum[3] * 255));
      for (int k = 0; k < 3; ++k)
        out[k] = static_cast<std::uint8_t>(std::min<long>(std::lround(sum[k] * 255), out[3]));
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return image;
}

struct Placement {
  double x, y, opacity;
};
// At whole pixels and between them (a caption placed at quarter pixels is drawn at that phase),
// opaque and faded.
const Placement kPlacements[] = {{5, 3, 1.0}, {5, 3, 0.5}, {5.25, 3.75, 1.0}};

// Paints `caption` at `placed` into every format but palette frames (mono captions only) and
// compares each with `reference` blended by the model.
void ExpectPaintsAsReference(textburn_caption* caption, ModelColourImage reference,
                             const Placement& placed, int tolerance) {
  reference.opacity = static_cast<int>(std::lround(placed.opacity * 255));
  const textburn_rect around{reference.x - 1, reference.y - 1, reference.width + 2,
                             reference.height + 2};
  for (const ModelFormat& format : ModelFormats()) {
    if (format.kind == ModelKind::kIndexed) continue;
    for (const bool up : {false, true}) {
      if (up && !format.bottomUp) continue;
      SCOPED_TRACE(std::string(format.name) + (up ? " bottom-up" : "") + " at " +
                   std::to_string(placed.x) + "," + std::to_string(placed.y) + " opacity " +
                   std::to_string(placed.opacity));
      ModelFrame frame(format, 64, 56, 3, up, 99);
      KeepSamplesAsVideo(frame);
      Planes want = frame.Snapshot();
      ModelBlendColours(frame, frame.frame.matrix, frame.frame.range, 0, reference, want);
      ASSERT_EQ(textburn_caption_paint(caption, &frame.frame), TEXTBURN_OK)
          << textburn_caption_last_error(caption);
      ExpectNear(frame, frame.Snapshot(), want, around, tolerance);
    }
  }
}

// Where the caption's first glyph has its origin, in frame pixels.
void GlyphOrigin(textburn_caption* caption, const Placement& placed, double* x, double* y) {
  const caption::CaptionEngine& engine = Engine(caption);
  const caption::ShapedGlyph& glyph = engine.lines().at(0).glyphs.at(0);
  const caption::LineBox& line = engine.layout().lines.at(0);
  *x = placed.x + line.x + caption::RoundPixels(glyph.x);
  *y = placed.y + line.baseline + caption::RoundPixels(glyph.y);
}

CaptionHandle CaptionInFont(const std::string& font, const char* text, double pixels) {
  auto caption = MakeCaption("x", pixels);
  EXPECT_EQ(textburn_caption_set_font_file(caption.get(), font.c_str(), 0), TEXTBURN_OK)
      << textburn_caption_last_error(caption.get());
  EXPECT_EQ(SetText(caption.get(), text), "");
  return caption;
}

// Three layers over each other (one in the text's colour) and two translucent ones that
// overlap. FreeType blends the layers in integers that truncate: a premultiplied channel comes
// out up to 2 below the exact composite here (more once its alpha is undone), hence a tolerance
// of 2.
TEST(ColourFonts, LayeredGlyphsAreTheirPaletteLayersOverEachOther) {
  struct Glyph {
    const char* name;
    const char* text;
  };
  const Glyph glyphs[] = {{"grinning face", "\U0001F600"}, {"red heart", "\u2764"}};
  const double pixels = 40;
  // FreeType draws the layers of the text's colour in its own foreground, opaque black: the
  // engine does not hand it the caption's colour (which a glyph's cache entry would then need).
  const std::uint8_t foreground[4] = {0, 0, 0, 255};
  for (const Glyph& tried : glyphs) {
    for (const Placement& placed : kPlacements) {
      SCOPED_TRACE(tried.name);
      auto caption = CaptionInFont(kLayersFont, tried.text, pixels);
      ASSERT_EQ(textburn_caption_set_fill(caption.get(), 0x20C040FF), TEXTBURN_OK);
      ASSERT_EQ(textburn_caption_set_position(caption.get(), placed.x, placed.y), TEXTBURN_OK);
      ASSERT_EQ(textburn_caption_set_opacity(caption.get(), placed.opacity), TEXTBURN_OK);
      double x = 0, y = 0;
      GlyphOrigin(caption.get(), placed, &x, &y);
      const std::uint32_t glyph = Engine(caption.get()).lines().at(0).glyphs.at(0).glyph;
      ExpectPaintsAsReference(caption.get(), ReferenceLayers(glyph, pixels, x, y, foreground),
                              placed, 2);
    }
  }
}

// The strike each size is drawn from (the smallest at least as large, else the largest: the
// font has 16 and 32 pixels per em) and its pictures scaled to the size.
TEST(ColourFonts, StrikesArePicturesScaledFromTheStrikeChosen) {
  struct Size {
    double pixels;
    int strike;
  };
  const Size sizes[] = {{12, 0}, {16, 0}, {20, 1}, {40, 1}};
  const char* texts[] = {"\U0001F600", "\U0001F44D"};
  for (const Size& size : sizes) {
    for (const char* text : texts) {
      for (const Placement& placed : kPlacements) {
        SCOPED_TRACE(std::to_string(size.pixels) + " pixels, " + text);
        auto caption = CaptionInFont(kStrikesFont, text, size.pixels);
        ASSERT_EQ(textburn_caption_set_position(caption.get(), placed.x, placed.y), TEXTBURN_OK);
        ASSERT_EQ(textburn_caption_set_opacity(caption.get(), placed.opacity), TEXTBURN_OK);
        double x = 0, y = 0;
        GlyphOrigin(caption.get(), placed, &x, &y);
        const std::uint32_t glyph = Engine(caption.get()).lines().at(0).glyphs.at(0).glyph;
        ExpectPaintsAsReference(
            caption.get(),
            ReferenceStrikeGlyph(kStrikesFont.c_str(), size.strike, glyph, size.pixels, x, y),
            placed, 1);
      }
    }
  }
}

}  // namespace
}  // namespace textburn::test
