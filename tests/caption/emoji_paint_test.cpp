// A colour emoji painted by the engine against an independent composite of the font's own
// bitmap: the strike loaded by FreeType here, scaled by a plain loop over the area each pixel
// covers, and blended into every format by the coverage suite's model. Samples near the
// glyph agree within rounding (the two scalings round apart); every other byte is exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "caption/caption_images.h"
#include "caption/layout.h"
#include "caption_fixture.h"
#include "colour_compare.h"

namespace textburn::test {
namespace {

constexpr const char* kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

// At whole pixels and between them (a caption placed at quarter pixels is drawn at that phase),
// opaque and faded.
TEST(EmojiPaint, TheGlyphIsTheFontsBitmapScaledInEveryFormat) {
  const double pixels = 40;
  struct Case {
    double x, y, opacity;
  };
  const Case cases[] = {{5, 3, 1.0}, {5, 3, 0.5}, {5.25, 3.75, 1.0}};
  for (const Case& placed : cases) {
    const double opacity = placed.opacity;
    auto caption = MakeCaption("\U0001F600", pixels);
    ASSERT_EQ(textburn_caption_set_position(caption.get(), placed.x, placed.y), TEXTBURN_OK);
    ASSERT_EQ(textburn_caption_set_opacity(caption.get(), opacity), TEXTBURN_OK);
    const caption::CaptionEngine& engine = Engine(caption.get());
    const caption::ShapedGlyph& glyph = engine.lines().at(0).glyphs.at(0);
    const caption::LineBox& line = engine.layout().lines.at(0);
    ModelColourImage reference = ReferenceStrikeGlyph(
        kEmojiFont, 0, glyph.glyph, pixels, placed.x + line.x + caption::RoundPixels(glyph.x),
        placed.y + line.baseline + caption::RoundPixels(glyph.y));
    reference.opacity = static_cast<int>(std::lround(opacity * 255));
    const textburn_rect around{reference.x - 1, reference.y - 1, reference.width + 2,
                               reference.height + 2};
    for (const ModelFormat& format : ModelFormats()) {
      if (format.kind == ModelKind::kIndexed) continue;  // mono captions only
      for (const bool up : {false, true}) {
        if (up && !format.bottomUp) continue;
        SCOPED_TRACE(std::string(format.name) + (up ? " bottom-up" : "") + " at " +
                     std::to_string(placed.x) + "," + std::to_string(placed.y) + " opacity " +
                     std::to_string(opacity));
        ModelFrame frame(format, 64, 56, 3, up, 99);
        Planes want = frame.Snapshot();
        ModelBlendColours(frame, frame.frame.matrix, frame.frame.range, 0, reference, want);
        ASSERT_EQ(textburn_caption_paint(caption.get(), &frame.frame), TEXTBURN_OK)
            << textburn_caption_last_error(caption.get());
        ExpectNear(frame, frame.Snapshot(), want, around, 1);
      }
    }
  }
}

const caption::LayerImage* LayerOf(const caption::CaptionImages& images, caption::Layer layer) {
  for (const caption::LayerImage& image : images.images)
    if (image.layer == layer) return &image;
  return nullptr;
}

// A coverage image's value at block pixel x, y (0 outside it).
int CoverageAt(const CoverageImage& image, int x, int y) {
  if (x < image.x || y < image.y || x >= image.x + image.width || y >= image.y + image.height)
    return 0;
  return image.coverage[(y - image.y) * image.stride + (x - image.x)];
}

int AlphaAt(const ColourImage& image, int x, int y) {
  if (x < image.x || y < image.y || x >= image.x + image.width || y >= image.y + image.height)
    return 0;
  return image.rgba[(y - image.y) * image.stride + (x - image.x) * 4 + 3];
}

// No stroke can be drawn round a bitmap: the outline is the glyph's alpha spread over a disc
// of the outline's width, and a shadow is of the alpha (of the outline, where there is one).
TEST(EmojiPaint, OutlineAndShadowFollowTheGlyphsAlpha) {
  auto caption = MakeCaption("\U0001F600", 40);
  ASSERT_EQ(textburn_caption_set_shadow(caption.get(), 3, 2, 0x000000FF), TEXTBURN_OK);
  {
    const caption::CaptionImages& images = Engine(caption.get()).images();
    const caption::LayerImage* colour = LayerOf(images, caption::Layer::kColour);
    const caption::LayerImage* shadow = LayerOf(images, caption::Layer::kShadow);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(LayerOf(images, caption::Layer::kFill), nullptr);  // no fill-coloured glyph
    const ColourImage& glyph = colour->colourImage;
    EXPECT_EQ(shadow->image.x, glyph.x + 3);
    EXPECT_EQ(shadow->image.y, glyph.y + 2);
    for (int y = glyph.y - 1; y <= glyph.y + glyph.height; ++y)
      for (int x = glyph.x - 1; x <= glyph.x + glyph.width; ++x)
        ASSERT_EQ(CoverageAt(shadow->image, x + 3, y + 2), AlphaAt(glyph, x, y)) << x << "," << y;
  }
  const double width = 2.5;
  ASSERT_EQ(textburn_caption_set_outline(caption.get(), width, 0x000000FF), TEXTBURN_OK);
  const caption::CaptionImages& images = Engine(caption.get()).images();
  const caption::LayerImage* colour = LayerOf(images, caption::Layer::kColour);
  const caption::LayerImage* outline = LayerOf(images, caption::Layer::kOutline);
  const caption::LayerImage* shadow = LayerOf(images, caption::Layer::kShadow);
  ASSERT_NE(colour, nullptr);
  ASSERT_NE(outline, nullptr);
  ASSERT_NE(shadow, nullptr);
  const ColourImage& glyph = colour->colourImage;
  const int reach = 3;
  for (int y = glyph.y - reach - 1; y <= glyph.y + glyph.height + reach; ++y) {
    for (int x = glyph.x - reach - 1; x <= glyph.x + glyph.width + reach; ++x) {
      int most = 0;
      for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
          if (dx * dx + dy * dy <= width * width)
            most = std::max(most, AlphaAt(glyph, x + dx, y + dy));
      ASSERT_EQ(CoverageAt(outline->image, x, y), most) << x << "," << y;
      ASSERT_EQ(CoverageAt(shadow->image, x + 3, y + 2), most) << x << "," << y;
    }
  }
}

// One-bit captions (and so 8-bit palette frames) have no colours but the caption's: a colour
// glyph is its alpha cut at half, in the fill colour.
TEST(EmojiPaint, MonoCaptionsDrawColourGlyphsInTheFillColour) {
  auto colour = MakeCaption("\U0001F600", 40);
  auto mono = MakeCaption("\U0001F600", 40);
  ASSERT_EQ(textburn_caption_set_mono(mono.get(), 1), TEXTBURN_OK);
  const caption::LayerImage* glyph =
      LayerOf(Engine(colour.get()).images(), caption::Layer::kColour);
  const caption::LayerImage* fill = LayerOf(Engine(mono.get()).images(), caption::Layer::kFill);
  ASSERT_NE(glyph, nullptr);
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(LayerOf(Engine(mono.get()).images(), caption::Layer::kColour), nullptr);
  const ColourImage& rgba = glyph->colourImage;
  int covered = 0;
  for (int y = rgba.y - 1; y <= rgba.y + rgba.height; ++y) {
    for (int x = rgba.x - 1; x <= rgba.x + rgba.width; ++x) {
      const int want = AlphaAt(rgba, x, y) >= 128 ? 255 : 0;
      ASSERT_EQ(CoverageAt(fill->image, x, y), want) << x << "," << y;
      covered += want != 0;
    }
  }
  EXPECT_GT(covered, 500);

  TestFrame pal8(TEXTBURN_FORMAT_PAL8, 60, 50, false, 3);
  pal8.frame().palette_index = 7;
  const std::vector<std::uint8_t> before = pal8.Copy();
  ASSERT_EQ(textburn_caption_paint(mono.get(), &pal8.frame()), TEXTBURN_OK);
  const Picture changed = Changed(pal8, before);
  int painted = 0;
  for (int row = 0; row < 50; ++row)
    for (int column = 0; column < 60; ++column)
      if (changed[row][column] == '#') {
        ++painted;
        EXPECT_EQ(*pal8.Pixel(column, row), 7);
      }
  EXPECT_EQ(painted, covered);
}

}  // namespace
}  // namespace textburn::test
