// Where LayOutLines puts each line, to the pixel: ascender and descender rounded up, the step
// between lines the line height times the spacing rounded to nearest, advances rounded halves
// up, the slack of a centred line split with the odd pixel on the right, and the padding around
// all. Positions too far for 32 bits are held far beyond every limit rather than wrapped.
#include "caption/layout.h"

#include <gtest/gtest.h>

#include <ostream>

#include <vector>

namespace textburn::caption {
namespace {

// Ascender 10.5 px, descender 3.2 px, line height 15.3 px: boxes of 11 + 4 = 15 rows.
constexpr FontMetrics kMetrics{672, 205, 979};

struct Expected {
  std::int32_t x, top, baseline, width, height;
};

struct Case {
  const char* name;
  std::vector<std::int32_t> advances;  // 1/64 pixel
  double spacing;
  textburn_align align;
  std::int32_t padding;
  std::int32_t width, height;  // the block's
  std::vector<Expected> lines;
};

// Cases print as their names.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Layout : public ::testing::TestWithParam<Case> {};

TEST_P(Layout, PlacesEveryLineToThePixel) {
  const Case& c = GetParam();
  std::vector<ShapedLine> lines(c.advances.size());
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i].advance = c.advances[i];
  BlockLayout layout;
  layout.lines.resize(7);  // left from before: every line is written again
  LayOutLines(lines, kMetrics, c.spacing, c.align, c.padding, &layout);
  EXPECT_EQ(layout.width, c.width);
  EXPECT_EQ(layout.height, c.height);
  ASSERT_EQ(layout.lines.size(), c.lines.size());
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(layout.lines[i].x, c.lines[i].x);
    EXPECT_EQ(layout.lines[i].top, c.lines[i].top);
    EXPECT_EQ(layout.lines[i].baseline, c.lines[i].baseline);
    EXPECT_EQ(layout.lines[i].width, c.lines[i].width);
    EXPECT_EQ(layout.lines[i].height, c.lines[i].height);
  }
}

// 6432/64 = 100.5 rounds to 101, 3231/64 = 50.48 to 50; 32/64 = 0.5 to 1 and 31/64 to 0.
INSTANTIATE_TEST_SUITE_P(
    Blocks, Layout,
    ::testing::Values(Case{"none", {}, 1, TEXTBURN_ALIGN_LEFT, 5, 10, 10, {}},
                      Case{"left",
                           {6432, 3231},
                           1,
                           TEXTBURN_ALIGN_LEFT,
                           0,
                           101,
                           30,
                           {{0, 0, 11, 101, 15}, {0, 15, 26, 50, 15}}},
                      // The slack of 51 pixels: 25 left of the line, 26 right of it.
                      Case{"centred_padded",
                           {6432, 3231},
                           1,
                           TEXTBURN_ALIGN_CENTER,
                           3,
                           107,
                           36,
                           {{3, 3, 14, 101, 15}, {28, 18, 29, 50, 15}}},
                      // 15.3 * 1.5 = 22.95 rows between lines: 23.
                      Case{"right_spaced",
                           {3231, 6432, 0},
                           1.5,
                           TEXTBURN_ALIGN_RIGHT,
                           2,
                           105,
                           65,
                           {{53, 2, 13, 50, 15}, {2, 25, 36, 101, 15}, {103, 48, 59, 0, 15}}},
                      // 15.3 * 0.1 = 1.53 rows: 2, so lines overlap.
                      Case{"tight",
                           {64, 64},
                           0.1,
                           TEXTBURN_ALIGN_LEFT,
                           0,
                           1,
                           17,
                           {{0, 0, 11, 1, 15}, {0, 2, 13, 1, 15}}},
                      Case{"half_pixels",
                           {32, 31, -40},
                           1,
                           TEXTBURN_ALIGN_CENTER,
                           0,
                           1,
                           45,
                           {{0, 0, 11, 1, 15}, {0, 15, 26, 0, 15}, {0, 30, 41, 0, 15}}}),
    [](const auto& tested) { return tested.param.name; });

TEST(Layout, PositionsPastThirtyTwoBitsAreHeldFarBeyondEveryLimit) {
  // 200,000 lines 11,640 pixels apart (1000 px at ten times the line height) end past 2^31.
  const FontMetrics metrics{928 * 64, 236 * 64, 1164 * 64};
  std::vector<ShapedLine> lines(200'000);
  BlockLayout layout;
  LayOutLines(lines, metrics, 10, TEXTBURN_ALIGN_LEFT, 4096, &layout);
  constexpr std::int32_t kFar = std::int32_t{1} << 30;
  EXPECT_EQ(layout.height, kFar);
  EXPECT_EQ(layout.lines[1].top, 4096 + 11640);
  EXPECT_EQ(layout.lines.back().top, kFar);
  EXPECT_EQ(layout.lines.back().baseline, kFar);
  for (const LineBox& line : layout.lines) ASSERT_GE(line.top, 0);
}

}  // namespace
}  // namespace textburn::caption
