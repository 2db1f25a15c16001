// The layer images BuildImages makes from glyph bitmaps, against a plain per-pixel statement:
// each layer is the union of its glyphs' rectangles, and each pixel the greatest coverage of the
// glyphs over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "caption/caption_images.h"

namespace textburn::caption {
namespace {

struct Placed {
  std::int32_t x, y;  // the bitmap's top-left pixel in the block
  GlyphBitmap bitmap;
};

// The pixel at block column x, row y of the glyphs' greatest coverage (0 where there is none).
std::uint8_t Greatest(const std::vector<Placed>& glyphs, std::int32_t x, std::int32_t y) {
  std::uint8_t most = 0;
  for (const Placed& g : glyphs) {
    const std::int32_t c = x - g.x, r = y - g.y;
    if (c < 0 || r < 0 || c >= g.bitmap.width || r >= g.bitmap.height) continue;
    most = std::max(most, g.bitmap.coverage[static_cast<std::size_t>(r * g.bitmap.width + c)]);
  }
  return most;
}

// Glyphs of every width from 1 to 40 (the merge's blocks are 16, 8 and 4 bytes and its last
// block overlaps the one before), on one line, each reaching into its neighbours by up to half
// its width, some also above or below them, merged in every order.
TEST(Images, LayersTakeTheGreatestCoverageWhereGlyphsOverlap) {
  std::mt19937 random(2212);
  auto pick = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  CaptionImages images;
  for (int scene = 0; scene < 40; ++scene) {
    std::vector<Placed> glyphs;
    std::int32_t pen = 0;
    for (int k = 0; k < 12; ++k) {
      Placed g;
      g.bitmap.width = (scene + k) % 40 + 1;
      g.bitmap.height = pick(1, 9);
      g.bitmap.coverage.resize(static_cast<std::size_t>(g.bitmap.width) * g.bitmap.height);
      for (std::uint8_t& v : g.bitmap.coverage)
        v = static_cast<std::uint8_t>(pick(0, 3) == 0 ? 0 : pick(0, 3) == 0 ? 255 : pick(1, 254));
      g.x = pen - pick(0, g.bitmap.width / 2);
      g.y = pick(0, 4);
      pen = g.x + g.bitmap.width;
      glyphs.push_back(std::move(g));
    }
    // Laid out left to right, right to left (as a right-to-left line's glyphs come), or in
    // any order (as marks over their bases may).
    if (scene % 3 == 1) std::reverse(glyphs.begin(), glyphs.end());
    if (scene % 3 == 2) std::shuffle(glyphs.begin(), glyphs.end(), random);
    std::int32_t left = glyphs[0].x, top = glyphs[0].y, right = left, bottom = top;
    for (const Placed& g : glyphs) {
      left = std::min(left, g.x);
      top = std::min(top, g.y);
      right = std::max(right, g.x + g.bitmap.width);
      bottom = std::max(bottom, g.y + g.bitmap.height);
    }
    // One line whose origin and baseline put each bitmap where it was placed: a glyph at pen
    // 0 whose bitmap's left is its x, and whose top is the baseline less its y.
    constexpr std::int32_t kBaseline = 20;
    BlockLayout layout;
    layout.width = right + 2;
    layout.height = kBaseline + 20;
    LineBox line;
    line.baseline = kBaseline;
    line.width = right;
    line.height = kBaseline;
    layout.lines.push_back(line);
    std::vector<ShapedLine> lines(1);
    std::vector<std::shared_ptr<const CachedGlyph>> cached;
    for (const Placed& g : glyphs) {
      lines[0].glyphs.push_back(ShapedGlyph{});
      auto glyph = std::make_shared<CachedGlyph>();
      glyph->fill = g.bitmap;
      glyph->fill.left = g.x;
      glyph->fill.top = kBaseline - g.y;
      cached.push_back(std::move(glyph));
    }
    ImageStyle style;
    // The buffers of the scene before, their bytes made junk: a merge must write every byte.
    std::fill(images.fill.coverage.begin(), images.fill.coverage.end(), std::uint8_t{0xEE});
    std::string message;
    ASSERT_EQ(BuildImages(layout, lines, cached, {}, 0, style, false, &images, &message),
              TEXTBURN_OK)
        << message;
    ASSERT_EQ(images.images.size(), 1u);
    const CoverageImage& fill = images.images[0].image;
    ASSERT_EQ(fill.x, left) << "scene " << scene;
    ASSERT_EQ(fill.y, top) << "scene " << scene;
    ASSERT_EQ(fill.width, right - left) << "scene " << scene;
    ASSERT_EQ(fill.height, bottom - top) << "scene " << scene;
    for (std::int32_t r = 0; r < fill.height; ++r)
      for (std::int32_t c = 0; c < fill.width; ++c)
        ASSERT_EQ(fill.coverage[r * fill.stride + c], Greatest(glyphs, left + c, top + r))
            << "scene " << scene << ", pixel " << c << "," << r;
  }
}

}  // namespace
}  // namespace textburn::caption
