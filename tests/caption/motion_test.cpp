// Captions moved, faded and shown by expressions, frame by frame: a moving caption at frame n is
// the static caption placed where the expression says (to its quarter pixel); a slow scroll
// advances by fractions, never by whole-pixel jumps; a fade's opacity is the expression's within
// one code value; enable ranges hold to the frame; moving and fading never rasterise again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "caption_fixture.h"

namespace textburn::test {
namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 64;

// Paints a grey caption frame (white on black, full range) so a pixel is its coverage.
std::vector<std::uint8_t> PaintGrey(textburn_caption* caption, int width = kWidth,
                                    int height = kHeight) {
  TestFrame frame(TEXTBURN_FORMAT_GRAY8, width, height, false, 0);
  frame.frame().range = TEXTBURN_RANGE_FULL;
  EXPECT_EQ(textburn_caption_paint(caption, &frame.frame()), TEXTBURN_OK)
      << textburn_caption_last_error(caption);
  return frame.Copy();
}

// The coverage-weighted mean column of what was painted.
double InkColumn(const std::vector<std::uint8_t>& grey, int width) {
  double sum = 0, weighted = 0;
  for (std::size_t i = 0; i < grey.size(); ++i) {
    sum += grey[i];
    weighted += grey[i] * static_cast<double>(i % static_cast<std::size_t>(width));
  }
  return sum > 0 ? weighted / sum : -1;
}

double InkRow(const std::vector<std::uint8_t>& grey, int width) {
  double sum = 0, weighted = 0;
  for (std::size_t i = 0; i < grey.size(); ++i) {
    sum += grey[i];
    weighted += grey[i] * static_cast<double>(i / static_cast<std::size_t>(width));
  }
  return sum > 0 ? weighted / sum : -1;
}

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

void SetX(textburn_caption* caption, const std::string& source) {
  ASSERT_EQ(textburn_caption_set_x_expr(caption, source.c_str()), TEXTBURN_OK)
      << textburn_caption_last_error(caption);
}

TEST(Motion, TickerAtFrameNIsTheStaticCaptionWhereTheExpressionSays) {
  auto moving = MakeCaption("Ticker news", 20);
  SetX(moving.get(), "w-mod(t*37,w+tw)");
  ASSERT_EQ(textburn_caption_set_y_expr(moving.get(), "8+t*3"), TEXTBURN_OK);
  auto still = MakeCaption("Ticker news", 20);
  const double tw = Engine(moving.get()).layout().width;
  for (int n = 0; n < 200; n += 7) {
    const double t = n / 25.0;
    ASSERT_EQ(textburn_caption_set_time(moving.get(), n, t), TEXTBURN_OK);
    // The place worked out here, not by the engine, and given to a caption that stands still.
    const double x = kWidth - (t * 37 - (kWidth + tw) * std::floor(t * 37 / (kWidth + tw)));
    SetX(still.get(), Number(x));
    ASSERT_EQ(textburn_caption_set_y_expr(still.get(), Number(8 + t * 3).c_str()), TEXTBURN_OK);
    EXPECT_EQ(PaintGrey(moving.get()), PaintGrey(still.get())) << "frame " << n;
  }
}

TEST(Motion, WholePixelPlacesMatchTheOffsetAndQuartersShiftTheInk) {
  auto placed = MakeCaption("Shift", 20);
  auto moved = MakeCaption("Shift", 20);
  ASSERT_EQ(textburn_caption_set_offset(placed.get(), 31, 9), TEXTBURN_OK);
  SetX(moved.get(), "31");
  ASSERT_EQ(textburn_caption_set_y_expr(moved.get(), "9"), TEXTBURN_OK);
  EXPECT_EQ(PaintGrey(moved.get()), PaintGrey(placed.get()));

  // Each quarter moves the ink by a quarter, on either axis and for either sign.
  const double base = InkColumn(PaintGrey(moved.get()), kWidth);
  const double baseRow = InkRow(PaintGrey(moved.get()), kWidth);
  for (int quarter = -8; quarter <= 8; ++quarter) {
    SetX(moved.get(), Number(31 + quarter / 4.0));
    ASSERT_EQ(textburn_caption_set_y_expr(moved.get(), Number(9 + quarter / 4.0).c_str()),
              TEXTBURN_OK);
    const auto painted = PaintGrey(moved.get());
    EXPECT_NEAR(InkColumn(painted, kWidth) - base, quarter / 4.0, 0.03) << quarter;
    EXPECT_NEAR(InkRow(painted, kWidth) - baseRow, quarter / 4.0, 0.03) << quarter;
  }
  // To the nearest quarter, halves up.
  SetX(moved.get(), "31.37");
  const auto nearest = PaintGrey(moved.get());
  SetX(moved.get(), "31.25");
  EXPECT_EQ(nearest, PaintGrey(moved.get()));
  SetX(moved.get(), "31.375");
  const auto halfUp = PaintGrey(moved.get());
  SetX(moved.get(), "31.5");
  EXPECT_EQ(halfUp, PaintGrey(moved.get()));
}

TEST(Motion, TheBoxMovesBetweenPixelsWithTheGlyphs) {
  for (const int perLine : {0, 1}) {
    auto caption = MakeCaption("", 20);
    ASSERT_EQ(textburn_caption_set_fill(caption.get(), 0xFFFFFF00), TEXTBURN_OK);
    ASSERT_EQ(textburn_caption_set_box(caption.get(), 3, 0xFFFFFFFF, perLine), TEXTBURN_OK);
    ASSERT_EQ(SetText(caption.get(), "Box"), "");
    SetX(caption.get(), "20");
    ASSERT_EQ(textburn_caption_set_y_expr(caption.get(), "10"), TEXTBURN_OK);
    const double column = InkColumn(PaintGrey(caption.get()), kWidth);
    const double row = InkRow(PaintGrey(caption.get()), kWidth);
    for (int quarter = 1; quarter < 8; ++quarter) {
      SetX(caption.get(), Number(20 + quarter / 4.0));
      ASSERT_EQ(textburn_caption_set_y_expr(caption.get(), Number(10 + quarter / 4.0).c_str()),
                TEXTBURN_OK);
      const auto grey = PaintGrey(caption.get());
      EXPECT_NEAR(InkColumn(grey, kWidth) - column, quarter / 4.0, 0.01) << quarter;
      EXPECT_NEAR(InkRow(grey, kWidth) - row, quarter / 4.0, 0.01) << quarter;
      // The box's first column and row are covered by what of them the shift leaves.
      const int left = 20 + quarter / 4, top = 10 + quarter / 4;
      const int part = 4 - quarter % 4;
      const std::size_t middleRow = static_cast<std::size_t>(top + 5) * kWidth;
      EXPECT_NEAR(grey[middleRow + left], 255 * part / 4.0, 1) << quarter;
      EXPECT_NEAR(grey[static_cast<std::size_t>(top) * kWidth + left + 5], 255 * part / 4.0, 1)
          << quarter;
      EXPECT_NEAR(grey[static_cast<std::size_t>(top) * kWidth + left], 255 * part * part / 16.0, 1)
          << quarter;
    }
  }
}

TEST(Motion, SlowScrollAdvancesByFractionsEveryFrame) {
  for (const double fps : {25.0, 30000.0 / 1001}) {
    auto ticker = MakeCaption("Slow", 20);
    SetX(ticker.get(), "100-10*t");
    double previous = 0;
    double first = 0;
    const int frames = 50;
    for (int n = 0; n <= frames; ++n) {
      ASSERT_EQ(textburn_caption_set_time(ticker.get(), n, n / fps), TEXTBURN_OK);
      const double column = InkColumn(PaintGrey(ticker.get()), kWidth);
      if (n == 0) first = column;
      if (n > 0) {
        // 10/25 = 0.4 px a frame is 1/4 or 1/2 on the quarter grid, never 0 or a whole pixel.
        const double step = previous - column;
        EXPECT_GT(step, 0.2) << "frame " << n << " at " << fps;
        EXPECT_LT(step, 0.55) << "frame " << n << " at " << fps;
      }
      previous = column;
    }
    EXPECT_NEAR(first - previous, 10 * frames / fps, 0.3);
  }
}

// Phases set from the speed step a steady scroll evenly: 10 px/s at 25 fps is 0.4 px a frame,
// which five phases show exactly and quarters as 0.25 and 0.5; at 30000/1001 it is a third.
// Each step of the ink's centroid is measured against the step the speed gives.
TEST(Motion, PhasesFromTheSpeedStepEvenly) {
  const struct {
    double fps;
    double speed;  // pixels a second, leftwards
    std::int32_t across;
    double worst;  // the largest step's distance from speed / fps allowed
  } cases[] = {
      {25, 10, 5, 0.03},              // 0.4 a frame in fifths
      {30000.0 / 1001, 10, 3, 0.03},  // a third (and a thousandth) in thirds
      {25, 5, 5, 0.03},               // 0.2 a frame
      {25, 25, 1, 0.01},              // whole pixels a frame
      {25, 10, 4, 0.16},              // quarters: 0.25 and 0.5
      {25, 10, 16, 0.07},             // sixteenths: 0.375 and 0.4375
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.speed) + " px/s at " + std::to_string(c.fps) + " with " +
                 std::to_string(c.across) + " phases");
    auto ticker = MakeCaption("Slow", 20);
    ASSERT_EQ(textburn_caption_set_phases(ticker.get(), c.across, 1), TEXTBURN_OK);
    SetX(ticker.get(), "100-" + Number(c.speed) + "*t");
    const double step = c.speed / c.fps;
    double previous = 0, worst = 0;
    for (int n = 0; n <= 40; ++n) {
      ASSERT_EQ(textburn_caption_set_time(ticker.get(), n, n / c.fps), TEXTBURN_OK);
      const double column = InkColumn(PaintGrey(ticker.get()), kWidth);
      if (n > 0) worst = std::max(worst, std::abs(previous - column - step));
      previous = column;
    }
    EXPECT_LT(worst, c.worst);
    // Quarters cannot show 0.4 evenly: their worst step is far off.
    if (c.across == 4) {
      EXPECT_GT(worst, 0.1);
    }
  }
}

// Fifths move the box, and the glyphs with it, by fifths; the box's first column is covered by
// what of it the shift leaves.
TEST(Motion, PhasesOtherThanQuartersShiftTheBoxAndTheInk) {
  auto caption = MakeCaption("", 20);
  ASSERT_EQ(textburn_caption_set_fill(caption.get(), 0xFFFFFF00), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_box(caption.get(), 3, 0xFFFFFFFF, 0), TEXTBURN_OK);
  ASSERT_EQ(SetText(caption.get(), "Box"), "");
  ASSERT_EQ(textburn_caption_set_phases(caption.get(), 5, 3), TEXTBURN_OK);
  SetX(caption.get(), "20");
  ASSERT_EQ(textburn_caption_set_y_expr(caption.get(), "10"), TEXTBURN_OK);
  const double column = InkColumn(PaintGrey(caption.get()), kWidth);
  const double row = InkRow(PaintGrey(caption.get()), kWidth);
  for (int part = 1; part < 10; ++part) {
    SetX(caption.get(), Number(20 + part / 5.0));
    ASSERT_EQ(textburn_caption_set_y_expr(caption.get(), Number(10 + part / 3.0).c_str()),
              TEXTBURN_OK);
    const auto grey = PaintGrey(caption.get());
    EXPECT_NEAR(InkColumn(grey, kWidth) - column, part / 5.0, 0.01) << part;
    EXPECT_NEAR(InkRow(grey, kWidth) - row, part / 3.0, 0.01) << part;
    const int left = 20 + part / 5, top = 10 + part / 3;
    EXPECT_NEAR(grey[static_cast<std::size_t>(top + 5) * kWidth + left], 255 * (5 - part % 5) / 5.0,
                1)
        << part;
  }
  // Limits refused, the phases kept.
  const auto before = PaintGrey(caption.get());
  for (const auto& bad : {std::pair{0, 4}, std::pair{4, 0}, std::pair{17, 1}, std::pair{1, 17},
                          std::pair{16, 16}, std::pair{-1, 4}}) {
    EXPECT_EQ(textburn_caption_set_phases(caption.get(), bad.first, bad.second),
              TEXTBURN_ERROR_ARGUMENT)
        << bad.first << "x" << bad.second;
  }
  EXPECT_EQ(PaintGrey(caption.get()), before);
  EXPECT_EQ(textburn_caption_set_phases(caption.get(), 16, 4), TEXTBURN_OK);
}

TEST(Motion, MonoCaptionsTakeWholePixels) {
  auto mono = MakeCaption("Mono", 20);
  ASSERT_EQ(textburn_caption_set_mono(mono.get(), 1), TEXTBURN_OK);
  auto placed = MakeCaption("Mono", 20);
  ASSERT_EQ(textburn_caption_set_mono(placed.get(), 1), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_offset(placed.get(), 12, 0), TEXTBURN_OK);
  SetX(mono.get(), "11.5");
  EXPECT_EQ(PaintGrey(mono.get()), PaintGrey(placed.get()));
  SetX(mono.get(), "12.49");
  EXPECT_EQ(PaintGrey(mono.get()), PaintGrey(placed.get()));
}

TEST(Motion, FadeOpacityIsTheExpressionsWithinOneCodeValue) {
  auto caption = MakeCaption("", 20);
  // A box is full coverage, so a pixel inside it is the opacity itself.
  ASSERT_EQ(textburn_caption_set_box(caption.get(), 4, 0xFFFFFFFF, 0), TEXTBURN_OK);
  ASSERT_EQ(SetText(caption.get(), "Fade"), "");
  ASSERT_EQ(textburn_caption_set_alpha_expr(caption.get(), "if(lt(t,1),t,1)"), TEXTBURN_OK);
  for (int n = 0; n <= 30; ++n) {
    const double t = n / 25.0;
    ASSERT_EQ(textburn_caption_set_time(caption.get(), n, t), TEXTBURN_OK);
    const auto grey = PaintGrey(caption.get());
    const double want = 255 * (t < 1 ? t : 1);
    EXPECT_NEAR(grey[static_cast<std::size_t>(2) * kWidth + 2], want, 1) << "frame " << n;
  }
  // Out of 0 to 1 the opacity is clipped; no number paints nothing.
  const struct {
    const char* source;
    int want;
  } clipped[] = {{"-0.5", 0}, {"7", 255}, {"0/0", 0}};
  for (const auto& c : clipped) {
    ASSERT_EQ(textburn_caption_set_alpha_expr(caption.get(), c.source), TEXTBURN_OK);
    EXPECT_EQ(PaintGrey(caption.get())[static_cast<std::size_t>(2) * kWidth + 2], c.want)
        << c.source;
  }
}

TEST(Motion, EnableRangesHoldToTheFrame) {
  const struct {
    std::int64_t rate;
    std::int64_t scale;  // seconds per frame = scale / rate
  } rates[] = {{25, 1}, {30000, 1001}};
  for (const auto& r : rates) {
    auto caption = MakeCaption("On", 20);
    ASSERT_EQ(textburn_caption_set_enable_expr(caption.get(), "between(t,2,5)"), TEXTBURN_OK);
    const std::vector<std::uint8_t> blank(static_cast<std::size_t>(kWidth) * kHeight, 0);
    for (std::int64_t n = 40; n < 160; ++n) {
      ASSERT_EQ(
          textburn_caption_set_time(caption.get(), n, static_cast<double>(n * r.scale) / r.rate),
          TEXTBURN_OK);
      // In whole numbers: 2 <= n * scale / rate <= 5.
      const bool want = n * r.scale >= 2 * r.rate && n * r.scale <= 5 * r.rate;
      EXPECT_EQ(PaintGrey(caption.get()) != blank, want) << "frame " << n << " at " << r.rate;
    }
  }
}

TEST(Motion, MovingAndFadingNeverRasteriseAgain) {
  auto caption = MakeCaption("Roll on", 24);
  ASSERT_EQ(textburn_caption_set_outline(caption.get(), 1.5, 0x000000FF), TEXTBURN_OK);
  SetX(caption.get(), "w-mod(t*100,w+tw)");
  ASSERT_EQ(textburn_caption_set_y_expr(caption.get(), "h/2+10*sin(t)"), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_alpha_expr(caption.get(), "min(1,t)"), TEXTBURN_OK);
  const std::uint64_t made = Engine(caption.get()).rasterisations();
  for (int n = 0; n < 100; ++n) {
    ASSERT_EQ(textburn_caption_set_time(caption.get(), n, n / 25.0), TEXTBURN_OK);
    PaintGrey(caption.get(), 320, 120);
  }
  EXPECT_EQ(Engine(caption.get()).rasterisations(), made);
  // A change of colour makes the images again from the glyphs held, at every phase.
  ASSERT_EQ(textburn_caption_set_fill(caption.get(), 0xFF0000FF), TEXTBURN_OK);
  EXPECT_EQ(Engine(caption.get()).rasterisations(), made);
  for (int phase = 1; phase < 16; ++phase)
    EXPECT_FALSE(Engine(caption.get()).ImagesAt(phase % 4, phase / 4).images.empty()) << phase;
}

TEST(Motion, ExtentIsWhatThePoseAtTheTimePaints) {
  auto caption = MakeCaption("Where", 20);
  SetX(caption.get(), "mod(t*53,w)-20");
  ASSERT_EQ(textburn_caption_set_y_expr(caption.get(), "t*4.3"), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_enable_expr(caption.get(), "lt(n,9)"), TEXTBURN_OK);
  int inside = 0;
  for (int n = 0; n < 12; ++n) {
    ASSERT_EQ(textburn_caption_set_time(caption.get(), n, n * 0.7), TEXTBURN_OK);
    TestFrame frame(TEXTBURN_FORMAT_BGRX, kWidth, kHeight, false, 0);
    const auto before = frame.Copy();
    ASSERT_EQ(textburn_caption_paint(caption.get(), &frame.frame()), TEXTBURN_OK);
    textburn_rect extent{};
    ASSERT_EQ(textburn_caption_get_extent(caption.get(), kWidth, kHeight, &extent), TEXTBURN_OK);
    const textburn_rect painted = BoundingBox(Changed(frame, before));
    if (n >= 9) {
      EXPECT_EQ(extent.width, 0) << n;
      EXPECT_EQ(painted.width, 0) << n;
      continue;
    }
    // Where the frame clips the caption, what is painted lies within the extent.
    EXPECT_GE(painted.x, extent.x) << n;
    EXPECT_GE(painted.y, extent.y) << n;
    EXPECT_LE(painted.x + painted.width, extent.x + extent.width) << n;
    EXPECT_LE(painted.y + painted.height, extent.y + extent.height) << n;
    if (extent.x >= 0 && extent.y >= 0 && extent.x + extent.width <= kWidth &&
        extent.y + extent.height <= kHeight) {
      ++inside;
      EXPECT_EQ(painted.x, extent.x) << n;
      EXPECT_EQ(painted.y, extent.y) << n;
      EXPECT_EQ(painted.width, extent.width) << n;
      EXPECT_EQ(painted.height, extent.height) << n;
    }
  }
  EXPECT_GE(inside, 4);
}

TEST(Motion, PositionAndOpacityAreTheConstantExpressions) {
  auto set = MakeCaption("Placed", 20);
  auto written = MakeCaption("Placed", 20);
  ASSERT_EQ(textburn_caption_set_box(set.get(), 2, 0x20406080, 0), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_box(written.get(), 2, 0x20406080, 0), TEXTBURN_OK);
  const struct {
    double x, y, opacity;
  } cases[] = {{10, 5, 1}, {10.25, 5.75, 0.5}, {-3.5, 20.5, 0.2}, {150.75, -2.25, 1}};
  for (const auto& c : cases) {
    ASSERT_EQ(textburn_caption_set_position(set.get(), c.x, c.y), TEXTBURN_OK);
    ASSERT_EQ(textburn_caption_set_opacity(set.get(), c.opacity), TEXTBURN_OK);
    SetX(written.get(), Number(c.x));
    ASSERT_EQ(textburn_caption_set_y_expr(written.get(), Number(c.y).c_str()), TEXTBURN_OK);
    ASSERT_EQ(textburn_caption_set_alpha_expr(written.get(), Number(c.opacity).c_str()),
              TEXTBURN_OK);
    EXPECT_EQ(PaintGrey(set.get()), PaintGrey(written.get())) << c.x << "," << c.y;
  }
  // NaN hands the axis back to the anchor.
  auto anchored = MakeCaption("Placed", 20);
  ASSERT_EQ(textburn_caption_set_box(anchored.get(), 2, 0x20406080, 0), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_offset(anchored.get(), 0, 7), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_offset(set.get(), 0, 7), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_position(set.get(), NAN, NAN), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_opacity(set.get(), 1), TEXTBURN_OK);
  EXPECT_EQ(PaintGrey(set.get()), PaintGrey(anchored.get()));
  EXPECT_EQ(textburn_caption_set_position(set.get(), INFINITY, 0), TEXTBURN_ERROR_ARGUMENT);
  EXPECT_EQ(textburn_caption_set_opacity(set.get(), 1.5), TEXTBURN_ERROR_ARGUMENT);
  EXPECT_EQ(textburn_caption_set_opacity(set.get(), NAN), TEXTBURN_ERROR_ARGUMENT);
}

TEST(Motion, BadExpressionsAndTimesAreRefusedAndTheOldOnesKept) {
  auto caption = MakeCaption("Kept", 20);
  SetX(caption.get(), "40");
  const auto before = PaintGrey(caption.get());
  EXPECT_EQ(textburn_caption_set_x_expr(caption.get(), "w-mod(t*100"), TEXTBURN_ERROR_EXPRESSION);
  EXPECT_STREQ(textburn_caption_last_error(caption.get()),
               "the x expression 'w-mod(t*100' at byte 11: ',' or ')' expected");
  EXPECT_EQ(PaintGrey(caption.get()), before);
  EXPECT_EQ(textburn_caption_set_enable_expr(caption.get(), "between(t,2)"),
            TEXTBURN_ERROR_EXPRESSION);
  EXPECT_STREQ(textburn_caption_last_error(caption.get()),
               "the enable expression 'between(t,2)' at byte 0: the function takes three "
               "arguments");
  EXPECT_EQ(textburn_caption_set_alpha_expr(caption.get(), "1/"), TEXTBURN_ERROR_EXPRESSION);
  EXPECT_EQ(textburn_caption_set_y_expr(caption.get(), "y"), TEXTBURN_ERROR_EXPRESSION);
  EXPECT_EQ(PaintGrey(caption.get()), before);
  EXPECT_EQ(textburn_caption_set_time(caption.get(), 3, NAN), TEXTBURN_ERROR_ARGUMENT);
  EXPECT_EQ(textburn_caption_set_time(caption.get(), 3, INFINITY), TEXTBURN_ERROR_ARGUMENT);
  // A null or empty source removes the expression: back to the anchor's place.
  auto anchored = MakeCaption("Kept", 20);
  ASSERT_EQ(textburn_caption_set_x_expr(caption.get(), nullptr), TEXTBURN_OK);
  EXPECT_EQ(PaintGrey(caption.get()), PaintGrey(anchored.get()));
  SetX(caption.get(), "40");
  ASSERT_EQ(textburn_caption_set_x_expr(caption.get(), ""), TEXTBURN_OK);
  EXPECT_EQ(PaintGrey(caption.get()), PaintGrey(anchored.get()));
  // A place that is no number paints nothing; an infinite one is far away.
  const std::vector<std::uint8_t> blank(static_cast<std::size_t>(kWidth) * kHeight, 0);
  SetX(caption.get(), "0/0");
  EXPECT_EQ(PaintGrey(caption.get()), blank);
  SetX(caption.get(), "-1/0");
  EXPECT_EQ(PaintGrey(caption.get()), blank);
}

}  // namespace
}  // namespace textburn::test
