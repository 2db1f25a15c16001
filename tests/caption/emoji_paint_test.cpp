// A colour emoji painted by the engine against an independent composite of the font's own
// bitmap: the strike loaded by FreeType here, scaled by a plain loop over the area each pixel
// covers, and blended into every format by the coverage suite's model. Samples near the
// glyph agree within rounding (the two scalings round apart); every other byte is exact.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "blend_model.h"
#include "caption/caption_images.h"
#include "caption/layout.h"
#include "caption_fixture.h"

namespace textburn::test {
namespace {

using Planes = std::vector<std::vector<std::uint8_t>>;

constexpr const char* kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

// The glyph's strike bitmap (premultiplied BGRA as FreeType gives it) scaled to `pixels` with
// its origin at frame pixel originX, originY: each pixel the area-weighted sum of the source
// pixels over it.
ModelColourImage ReferenceGlyph(std::uint32_t glyph, double pixels, double originX,
                                double originY) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_EQ(FT_New_Face(library, kEmojiFont, 0, &face), 0);
  EXPECT_EQ(FT_Select_Size(face, 0), 0);
  EXPECT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_COLOR), 0);
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  EXPECT_EQ(bitmap.pixel_mode, FT_PIXEL_MODE_BGRA);
  const double s = pixels / (face->available_sizes[0].y_ppem / 64.0);
  const double left = originX + s * face->glyph->bitmap_left;
  const double top = originY - s * face->glyph->bitmap_top;
  const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
  ModelColourImage image;
  image.x = static_cast<int>(std::floor(left));
  image.y = static_cast<int>(std::floor(top));
  image.width = static_cast<int>(std::ceil(left + s * w)) - image.x;
  image.height = static_cast<int>(std::ceil(top + s * h)) - image.y;
  image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
  auto overlap = [](double a0, double a1, double b0, double b1) {
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
  };
  for (int Y = 0; Y < image.height; ++Y) {
    for (int X = 0; X < image.width; ++X) {
      double sum[4] = {};
      const double x0 = image.x + X, y0 = image.y + Y;
      for (int j = 0; j < h; ++j) {
        const double dy = overlap(y0, y0 + 1, top + s * j, top + s * (j + 1));
        if (dy == 0) continue;
        for (int i = 0; i < w; ++i) {
          const double dx = overlap(x0, x0 + 1, left + s * i, left + s * (i + 1));
          if (dx == 0) continue;
          const unsigned char* p = bitmap.buffer + j * bitmap.pitch + 4 * i;
          const double rgba[4] = {double(p[2]), double(p[1]), double(p[0]), double(p[3])};
          for (int k = 0; k < 4; ++k) sum[k] += dx * dy * rgba[k];
        }
      }
      std::uint8_t* out = image.rgba.data() + (static_cast<std::size_t>(Y) * image.width + X) * 4;
      out[3] = static_cast<std::uint8_t>(std::lround(std::min(255.0, sum[3])));
      for (int k = 0; k < 3; ++k)
        out[k] = static_cast<std::uint8_t>(std::min<long>(std::lround(sum[k]), out[3]));
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return image;
}

// Every sample of `got` within `tolerance` of `want` where its pixels touch `around`, and every
// other byte of the planes (samples away from the glyph, padding) exactly as `want`. (Not
// `near`, which the Windows headers define away.)
void ExpectNear(const ModelFrame& frame, const Planes& got, const Planes& want,
                const textburn_rect& around, int tolerance) {
  const ModelFormat& f = frame.format;
  std::vector<std::vector<char>> tolerant(got.size());
  for (std::size_t p = 0; p < got.size(); ++p) tolerant[p].assign(got[p].size(), 0);
  const int bytes = f.IsYuv() ? f.sampleBytes : f.components[0].step;
  for (const ModelComponent& c : f.components) {
    for (int sy = 0; sy * c.down < frame.height; ++sy) {
      if ((sy + 1) * c.down <= around.y || sy * c.down >= around.y + around.height) continue;
      for (int sx = 0; sx * c.across < frame.width; ++sx) {
        if ((sx + 1) * c.across <= around.x || sx * c.across >= around.x + around.width) continue;
        const std::ptrdiff_t at = frame.RowOffset(c.plane, sy) + c.offset + sx * c.step;
        for (int k = 0; k < bytes; ++k) tolerant[c.plane][at + k] = 1;
        auto value = [&](const Planes& planes) -> int {
          const std::uint8_t* q = planes[c.plane].data() + at;
          return bytes == 1 ? q[0] : q[0] | q[1] << 8;
        };
        if (f.IsYuv() && bytes == 2) {
          const int shift = f.high ? 6 : 0;
          const int scale = 1 << (f.Bits() - 8);
          ASSERT_LE(std::abs((value(got) >> shift) - (value(want) >> shift)), tolerance * scale)
              << f.name << " sample " << c.name << " " << sx << "," << sy;
        } else if (f.kind == ModelKind::kRgb555 || f.kind == ModelKind::kRgb565) {
          const int g = value(got), w = value(want);
          for (int shift : {0, 5, f.kind == ModelKind::kRgb565 ? 11 : 10})
            ASSERT_LE(std::abs((g >> shift & 31) - (w >> shift & 31)), 1)
                << f.name << " pixel " << sx << "," << sy;
        } else {
          for (int k = 0; k < bytes; ++k)
            ASSERT_LE(std::abs(got[c.plane][at + k] - want[c.plane][at + k]), tolerance)
                << f.name << " " << c.name << " byte " << k << " of " << sx << "," << sy;
        }
      }
    }
  }
  for (std::size_t p = 0; p < got.size(); ++p) {
    for (std::size_t k = 0; k < got[p].size(); ++k) {
      if (tolerant[p][k]) continue;
      ASSERT_EQ(got[p][k], want[p][k]) << f.name << " plane " << p << " byte " << k;
    }
  }
}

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
    ModelColourImage reference =
        ReferenceGlyph(glyph.glyph, pixels, placed.x + line.x + caption::RoundPixels(glyph.x),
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
