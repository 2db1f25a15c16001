// Where a caption paints: the extent is the bounding box of what is painted; outline, shadow
// and box grow the painted set as their geometry says; anchors, margins, offsets and alignment.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdlib>
#include <string>

#include "caption_fixture.h"

namespace textburn::test {
namespace {

// Builds captions through the C interface, paints them on fresh frames and checks where pixels
// changed against what the library or plain geometry says. A painted frame becomes a Picture of
// '#' and '.', which the tests reduce to a bounding box or a count, or compare cell by cell with
// another Picture. Expected numbers come from the reported extent and block, or from the layout
// read through Engine. Several tests measure a plain caption first and then change one setting on
// the same caption, so the order of setters and measurements matters.
constexpr int kWidth = 320;
constexpr int kHeight = 200;

// The copy has to be taken before the paint, since the picture is the difference between the two.
// The check is EXPECT and not ASSERT because an ASSERT macro returns without a value, which a
// function returning a Picture can't do; after a failed paint the caller therefore carries on.
Picture PaintPicture(textburn_caption* caption, int width = kWidth, int height = kHeight) {
  TestFrame frame(TEXTBURN_FORMAT_BGRX, width, height, false, 0);
  const auto before = frame.Copy();
  EXPECT_EQ(textburn_caption_paint(caption, &frame.frame()), TEXTBURN_OK)
      << textburn_caption_last_error(caption);
  return Changed(frame, before);
}

// The frame size is passed because anchors place the block relative to the frame, so the same
// caption has another extent on another size. The zeros give the caller defined values to compare
// if the call fails without writing.
textburn_rect Extent(textburn_caption* caption, int width = kWidth, int height = kHeight) {
  textburn_rect extent{};
  EXPECT_EQ(textburn_caption_get_extent(caption, width, height, &extent), TEXTBURN_OK);
  return extent;
}

// Compares field by field without stopping, so a failure shows which edges are off: a wrong x with
// a right width is a shift, a wrong width is growth.
void ExpectRect(const textburn_rect& got, const textburn_rect& want) {
  EXPECT_EQ(got.x, want.x);
  EXPECT_EQ(got.y, want.y);
  EXPECT_EQ(got.width, want.width);
  EXPECT_EQ(got.height, want.height);
}

// One row of settings that the test applies in full, including those that ask for nothing. A
// shadow offset of 0, 0 adds nothing even with an opaque colour, and an outline of 0 likewise
// stands for no outline, so a row can leave a layer out without the test having to skip its
// setter.
struct Look {
  const char* name;
  const char* text;
  double outline;
  int shadowDx, shadowDy;
  int boxPadding;  // negative: none
  // 1 gives the lines a box each, 0 one box around the whole block.
  int perLine;
  textburn_align align;
  textburn_anchor anchor;
  int dx, dy;
};

// Cases print as their names.
void PrintTo(const Look& c, std::ostream* os) { *os << c.name; }

class ExtentMatchesPaint : public ::testing::TestWithParam<Look> {};

// Applies the row, then compares two independent answers: the rectangle the library reports and
// the one found by looking at the frame. Both use the same default frame size, without which the
// anchors would put them in different places.
TEST_P(ExtentMatchesPaint, ExtentIsTheBoundingBoxOfThePaintedPixels) {
  const Look& look = GetParam();
  auto caption = MakeCaption(look.text, 20);
  ASSERT_EQ(textburn_caption_set_outline(caption.get(), look.outline, 0x202020FF), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_shadow(caption.get(), look.shadowDx, look.shadowDy, 0x404040FF),
            TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_box(caption.get(), look.boxPadding, 0x3060C0FF, look.perLine),
            TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_align(caption.get(), look.align), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_anchor(caption.get(), look.anchor), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_offset(caption.get(), look.dx, look.dy), TEXTBURN_OK);
  // Asked before the first paint, so the extent has to be right without relying on anything a
  // paint leaves behind.
  const textburn_rect extent = Extent(caption.get());
  const Picture painted = PaintPicture(caption.get());
  ExpectRect(BoundingBox(painted), extent);
  // Rules out a pass in which both rectangles are empty.
  EXPECT_GT(extent.width, 0);
}

// The rows pair layers so that different ones decide the edges. In box_shadow_beyond the padding
// is 2 but the shadow moves 12 right and down, so the far edges come from the shadow and the near
// ones from the box. In shadow_up_left the negative offset moves the origin of the extent and not
// just its size. The scripts row mixes left-to-right and right-to-left text.
INSTANTIATE_TEST_SUITE_P(
    Looks, ExtentMatchesPaint,
    ::testing::Values(Look{"fill", "Jumpy quay", 0, 0, 0, -1, 0, TEXTBURN_ALIGN_LEFT,
                           TEXTBURN_ANCHOR_TOP_LEFT, 5, 5},
                      Look{"outline", "Jumpy quay", 2.5, 0, 0, -1, 0, TEXTBURN_ALIGN_LEFT,
                           TEXTBURN_ANCHOR_CENTER, 0, 0},
                      Look{"shadow_down_right", "Jumpy", 0, 6, 4, -1, 0, TEXTBURN_ALIGN_LEFT,
                           TEXTBURN_ANCHOR_CENTER, 0, 0},
                      Look{"shadow_up_left", "Jumpy", 1, -7, -3, -1, 0, TEXTBURN_ALIGN_LEFT,
                           TEXTBURN_ANCHOR_CENTER, 0, 0},
                      Look{"box", "Jumpy quay", 0, 0, 0, 6, 0, TEXTBURN_ALIGN_LEFT,
                           TEXTBURN_ANCHOR_BOTTOM, 0, -3},
                      Look{"box_shadow_beyond", "Jumpy", 0, 12, 12, 2, 0, TEXTBURN_ALIGN_LEFT,
                           TEXTBURN_ANCHOR_CENTER, 0, 0},
                      Look{"lines_centred_per_line_box", "A wide first line\nshort\nmiddling one",
                           1, 2, 2, 3, 1, TEXTBURN_ALIGN_CENTER, TEXTBURN_ANCHOR_CENTER, 0, 0},
                      Look{"lines_right", "A wide first line\nshort", 0, 0, 0, -1, 0,
                           TEXTBURN_ALIGN_RIGHT, TEXTBURN_ANCHOR_RIGHT, -4, 0},
                      Look{"scripts", "Привет שלום 中文", 1.5, 2, 2, -1, 0, TEXTBURN_ALIGN_LEFT,
                           TEXTBURN_ANCHOR_TOP_LEFT, 10, 10}),
    [](const auto& tested) { return tested.param.name; });

// Paints the fill alone, then the same caption with three outlines in turn. Cells are compared at
// equal coordinates, so this also requires that an outline leaves the fill where it was.
TEST(Placement, OutlineCoversTheFillAndReachesItsWidthBeyond) {
  auto caption = MakeCaption("Hoop", 32);
  ASSERT_EQ(textburn_caption_set_anchor(caption.get(), TEXTBURN_ANCHOR_CENTER), TEXTBURN_OK);
  const Picture fill = PaintPicture(caption.get());
  const textburn_rect plain = BoundingBox(fill);
  // Each width replaces the one before, and all are measured against the same plain picture, so
  // errors can't add up over the rounds.
  for (int width : {1, 3, 6}) {
    SCOPED_TRACE(width);
    ASSERT_EQ(textburn_caption_set_outline(caption.get(), width, 0x808080FF), TEXTBURN_OK);
    const Picture outlined = PaintPicture(caption.get());
    for (std::size_t r = 0; r < fill.size(); ++r)
      for (std::size_t c = 0; c < fill[r].size(); ++c)
        if (fill[r][c] == '#') {
          // Fatal, so that a shifted fill reports its first lost pixel instead of hundreds.
          ASSERT_EQ(outlined[r][c], '#') << r << "," << c;
        }
    const textburn_rect grown = BoundingBox(outlined);
    // A stroke of `width` reaches that far out on every side, give or take the edge pixel.
    for (int side :
         {plain.x - grown.x, plain.y - grown.y, grown.x + grown.width - plain.x - plain.width,
          grown.y + grown.height - plain.y - plain.height}) {
      // For a width of 3, a side may grow by 2, 3 or 4 pixels. The slack covers an edge pixel that
      // is only partly covered by the fill or by the stroke.
      EXPECT_GE(side, width - 1);
      EXPECT_LE(side, width + 1);
    }
  }
}

// Requires exact equality in both directions: each pixel of the moved glyphs is painted, and
// nothing outside the fill and its moved copy is.
TEST(Placement, ShadowIsTheGlyphsAgainAtItsOffset) {
  auto caption = MakeCaption("Shade", 28);
  ASSERT_EQ(textburn_caption_set_anchor(caption.get(), TEXTBURN_ANCHOR_CENTER), TEXTBURN_OK);
  const Picture fill = PaintPicture(caption.get());
  const int dx = 5, dy = -3;
  ASSERT_EQ(textburn_caption_set_shadow(caption.get(), dx, dy, 0x808080FF), TEXTBURN_OK);
  const Picture shaded = PaintPicture(caption.get());
  for (int r = 0; r < kHeight; ++r) {
    for (int c = 0; c < kWidth; ++c) {
      // Goes back from a painted pixel to the fill pixel that would cast it. With dx 5 and dy -3,
      // the pixel at row 100, column 160 is looked up at row 103, column 155.
      const int sr = r - dy, sc = c - dx;
      // The range tests come before the lookup because the source can lie off the picture: column
      // 2 gives -3, and row 199 gives 202.
      const bool shadow = sr >= 0 && sr < kHeight && sc >= 0 && sc < kWidth && fill[sr][sc] == '#';
      ASSERT_EQ(shaded[r][c] == '#', fill[r][c] == '#' || shadow) << r << "," << c;
    }
  }
}

TEST(Placement, BoxFillsTheBlockAndItsPadding) {
  auto caption = MakeCaption("Boxed in", 24);
  ASSERT_EQ(textburn_caption_set_anchor(caption.get(), TEXTBURN_ANCHOR_CENTER), TEXTBURN_OK);
  const int padding = 7;
  ASSERT_EQ(textburn_caption_set_box(caption.get(), padding, 0x102030FF, 0), TEXTBURN_OK);
  // Read after the box is set, because the box is part of the layout that gets painted. The sizes
  // below come from the line itself, which leaves the padding to be added by hand.
  const auto& layout = Engine(caption.get()).layout();
  const Picture boxed = PaintPicture(caption.get());
  const textburn_rect box = BoundingBox(boxed);
  // The padding counts once on each side, so the box is 14 pixels wider than the line.
  EXPECT_EQ(box.width, layout.lines[0].width + 2 * padding);
  EXPECT_EQ(box.height, layout.lines[0].height + 2 * padding);
  // The bounding box alone would also fit a hollow frame; a count equal to its area shows there
  // are no gaps.
  EXPECT_EQ(Count(boxed), box.width * box.height) << "every pixel of the box painted";
  // Centred on the frame: the block includes the padding.
  EXPECT_LE(std::abs(2 * box.x + box.width - kWidth), 1);
  // Both sides are doubled to stay in whole numbers. A box 43 high on 200 rows has 157 rows free;
  // starting at 78 gives 156 + 43 = 199, one off, which is as close as an odd remainder allows.
  EXPECT_LE(std::abs(2 * box.y + box.height - kHeight), 1);
}

// Gives each line an opaque box without padding, so that the painted run in a row is as wide as
// the line and not just as wide as its ink. The top left anchor makes layout coordinates and frame
// coordinates the same.
TEST(Placement, CentredLinesCentreWithinAPixel) {
  auto caption = MakeCaption("A rather wide line\nmid\nW", 22);
  ASSERT_EQ(textburn_caption_set_align(caption.get(), TEXTBURN_ALIGN_CENTER), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_box(caption.get(), 0, 0xFFFFFFFF, 1), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_anchor(caption.get(), TEXTBURN_ANCHOR_TOP_LEFT), TEXTBURN_OK);
  const Picture painted = PaintPicture(caption.get());
  const auto& layout = Engine(caption.get()).layout();
  const int blockCentre2 = layout.width;  // twice the centre, from the block's left edge at 0
  for (const auto& line : layout.lines) {
    // One row through the middle of the line is enough, as the line's box fills it from edge to
    // edge.
    const std::string& row = painted[line.top + line.height / 2];
    const int left = static_cast<int>(row.find('#'));
    // One past the last painted column, so that right - left is a width.
    const int right = static_cast<int>(row.rfind('#')) + 1;
    EXPECT_EQ(right - left, line.width);
    EXPECT_LE(std::abs(left + right - blockCentre2), 1) << "line of width " << line.width;
  }
}

// column and row count halves of the free space, which lets one formula serve all the anchors.
struct AnchorCase {
  textburn_anchor anchor;
  int column;  // 0 left, 1 centre, 2 right
  // 0 top, 1 middle, 2 bottom.
  int row;
};

class Anchors : public ::testing::TestWithParam<AnchorCase> {};

// Works out the position from margins, free space and offset, and checks the reported extent, the
// painted pixels and the reported block against it. The box makes the painted rectangle equal to
// the block; bare glyphs would leave the font's empty space around the ink.
TEST_P(Anchors, PlaceTheBlockAtThatPointOfTheFrameWithinTheMargins) {
  auto caption = MakeCaption("Anchor", 20);
  ASSERT_EQ(textburn_caption_set_box(caption.get(), 2, 0x808080FF, 0), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_anchor(caption.get(), GetParam().anchor), TEXTBURN_OK);
  // The four margins and the two offsets all differ, so mixing up two of them changes the result.
  const int left = 11, top = 7, right = 23, bottom = 13, dx = -3, dy = 4;
  ASSERT_EQ(textburn_caption_set_margins(caption.get(), left, top, right, bottom), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_offset(caption.get(), dx, dy), TEXTBURN_OK);
  const textburn_rect extent = Extent(caption.get());
  // What the block can move in. With an extent 80 wide, 320 - 11 - 23 - 80 leaves 206, and x
  // becomes 8, 111 or 214 for columns 0, 1 and 2, the offset of -3 included.
  const int spaceX = kWidth - left - right - extent.width;
  const int spaceY = kHeight - top - bottom - extent.height;
  EXPECT_LE(std::abs(extent.x - (left + GetParam().column * spaceX / 2 + dx)), 1);
  // An odd remainder can't be halved exactly: 153 free rows give 76.5, so the middle is allowed a
  // pixel either way.
  EXPECT_LE(std::abs(extent.y - (top + GetParam().row * spaceY / 2 + dy)), 1);
  if (GetParam().column != 1) {
    // At the edges nothing is halved: the product is formed first, so column 2 yields the whole
    // free space even when it is odd. The position must be exact there.
    EXPECT_EQ(extent.x, left + GetParam().column * spaceX / 2 + dx);
  }
  if (GetParam().row != 1) {
    EXPECT_EQ(extent.y, top + GetParam().row * spaceY / 2 + dy);
  }
  ExpectRect(BoundingBox(PaintPicture(caption.get())), extent);
  // The box fills the block, which is what the anchor placed.
  textburn_rect block;
  // A fatal check, since block has no initial value and must not be read after a failed call.
  ASSERT_EQ(textburn_caption_get_block(caption.get(), kWidth, kHeight, &block), TEXTBURN_OK);
  ExpectRect(block, extent);
}

// The nine pairs of column and row, each once. Without a name function the tests are named by
// their index here, so reordering the rows renames them.
INSTANTIATE_TEST_SUITE_P(Nine, Anchors,
                         ::testing::Values(AnchorCase{TEXTBURN_ANCHOR_TOP_LEFT, 0, 0},
                                           AnchorCase{TEXTBURN_ANCHOR_TOP, 1, 0},
                                           AnchorCase{TEXTBURN_ANCHOR_TOP_RIGHT, 2, 0},
                                           AnchorCase{TEXTBURN_ANCHOR_LEFT, 0, 1},
                                           AnchorCase{TEXTBURN_ANCHOR_CENTER, 1, 1},
                                           AnchorCase{TEXTBURN_ANCHOR_RIGHT, 2, 1},
                                           AnchorCase{TEXTBURN_ANCHOR_BOTTOM_LEFT, 0, 2},
                                           AnchorCase{TEXTBURN_ANCHOR_BOTTOM, 1, 2},
                                           AnchorCase{TEXTBURN_ANCHOR_BOTTOM_RIGHT, 2, 2}));

TEST(Placement, LineSpacingScalesTheFontsLineHeight) {
  auto caption = MakeCaption("one\ntwo", 30);
  // Held by value, because the next setter changes the caption's layout and both versions are
  // needed below.
  const auto first = Engine(caption.get()).layout();
  ASSERT_EQ(textburn_caption_set_line_spacing(caption.get(), 2.0), TEXTBURN_OK);
  const auto second = Engine(caption.get()).layout();
  // The distance between line tops, which contains the spacing; the height of a single line would
  // not show it.
  const int step = first.lines[1].top - first.lines[0].top;
  EXPECT_GE(step, 30) << "the font's own line height";
  // One pixel of slack for rounding: a step of 35 may become 69, 70 or 71.
  EXPECT_LE(std::abs((second.lines[1].top - second.lines[0].top) - 2 * step), 1);
  // Zero and 11 lie outside the accepted range, while 2.0 above lies within it.
  EXPECT_EQ(textburn_caption_set_line_spacing(caption.get(), 0.0), TEXTBURN_ERROR_ARGUMENT);
  EXPECT_EQ(textburn_caption_set_line_spacing(caption.get(), 11.0), TEXTBURN_ERROR_ARGUMENT);
}

// Letter spacing goes between clusters, none after the last: a mark stays with its letter, a
// right-to-left line spaces as a left-to-right one, and the glyphs of a cluster keep their
// places relative to each other.
TEST(Placement, LetterSpacingGoesBetweenClusters) {
  struct Case {
    const char* name;
    const char* text;
    // Counted by hand: the accented word has five code points but three clusters, since each
    // accent belongs to the letter before it.
    int clusters;
  } cases[] = {
      {"latin", "spacing", 7},
      {"a combining mark", "e\xCC\x81te\xCC\x81", 3},
      {"hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", 4},
      {"one letter", "x", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto caption = MakeCaption(c.text, 24);
    // A copy from before any spacing; both rounds below are measured against it.
    const auto plain = Engine(caption.get()).lines();
    for (double pixels : {3.0, -2.0}) {
      ASSERT_EQ(textburn_caption_set_letter_spacing(caption.get(), pixels), TEXTBURN_OK);
      const auto spaced = Engine(caption.get()).lines();
      ASSERT_EQ(spaced.size(), 1u);
      // Advances are in 64ths of a pixel. For 7 clusters, 3 pixels add 192 * 6 = 1152 and -2
      // pixels add -128 * 6 = -768; a single letter gets 0.
      EXPECT_EQ(spaced[0].advance - plain[0].advance,
                static_cast<int>(pixels * 64) * (c.clusters - 1));
      // Glyphs are compared by index below, so both lines must have equally many.
      ASSERT_EQ(spaced[0].glyphs.size(), plain[0].glyphs.size());
      int steps = 0;
      for (std::size_t i = 1; i < spaced[0].glyphs.size(); ++i) {
        // How much further this glyph moved than its neighbour. Taking the difference removes the
        // shift built up earlier in the line: inside a cluster it is 0, and across a gap it is one
        // spacing.
        const int moved = (spaced[0].glyphs[i].x - plain[0].glyphs[i].x) -
                          (spaced[0].glyphs[i - 1].x - plain[0].glyphs[i - 1].x);
        EXPECT_TRUE(moved == 0 || moved == static_cast<int>(pixels * 64)) << moved;
        steps += moved != 0;
      }
      // Together with the check on each move, this proves that there is one gap fewer than there
      // are clusters.
      EXPECT_EQ(steps, c.clusters - 1);
    }
  }
  auto caption = MakeCaption("kept", 24);
  ASSERT_EQ(textburn_caption_set_letter_spacing(caption.get(), 5), TEXTBURN_OK);
  const int advance = Engine(caption.get()).lines()[0].advance;
  // NaN has its own place in the list because it compares false with both limits, so a test for
  // being outside the range would let it through.
  for (double bad : {-1001.0, 1001.0, std::nan("")})
    EXPECT_EQ(textburn_caption_set_letter_spacing(caption.get(), bad), TEXTBURN_ERROR_ARGUMENT);
  EXPECT_EQ(Engine(caption.get()).lines()[0].advance, advance) << "a refused value changes nothing";
}

// Text made only of line breaks counts as empty too, although it has lines.
TEST(Placement, EmptyTextHasAnEmptyExtentAndPaintsNothing) {
  for (const char* text : {"", "\n", "\r\n\n"}) {
    auto caption = MakeCaption(text);
    // With a box set, padding an empty block would give 8 by 8 pixels; the zeros below show that
    // no such box appears.
    ASSERT_EQ(textburn_caption_set_box(caption.get(), 4, 0xFFFFFFFF, 0), TEXTBURN_OK);
    const textburn_rect extent = Extent(caption.get());
    EXPECT_EQ(extent.width, 0);
    EXPECT_EQ(extent.height, 0);
    // Filled with ones so that the zeros checked below must have been written by the call.
    textburn_rect block{1, 1, 1, 1};
    ASSERT_EQ(textburn_caption_get_block(caption.get(), kWidth, kHeight, &block), TEXTBURN_OK);
    EXPECT_EQ(block.width, 0);
    EXPECT_EQ(block.height, 0);
    EXPECT_EQ(Count(PaintPicture(caption.get())), 0);
  }
}

}  // namespace
}  // namespace textburn::test

namespace textburn::test {
namespace {

// Repeats whole byte strings, so a UTF-8 sequence of several bytes stays intact. A count of zero
// or less gives an empty string.
std::string Repeat(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// Puts one oversized text after another to the same caption. A text that slipped through would
// show in the extent taken after its row.
TEST(Limits, CaptionsPastTheSizeLimitAreRefusedAndLeaveTheCaptionAsItWas) {
  auto caption = MakeCaption("Kept", 40);
  const textburn_rect before = Extent(caption.get());
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"too_wide", Repeat("W", 600)},                     // 600 * 40 px past 16384
      {"too_tall", Repeat("a\n", 500)},                   // 500 lines of about 47 px
      {"stacked_marks", "a" + Repeat("\xCC\x81", 4000)},  // no advance, all on one spot
      {"too_long", Repeat("a", 17000)},
  };
  ASSERT_EQ(textburn_caption_set_size(caption.get(), 40), TEXTBURN_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "stacked_marks") {
      // This row runs at 400 px, because its marks have no advance and so don't widen the line as
      // letters would.
      ASSERT_EQ(textburn_caption_set_size(caption.get(), 400), TEXTBURN_OK);
    }
    EXPECT_EQ(textburn_caption_set_text(caption.get(), c.text.data(), c.text.size()),
              TEXTBURN_ERROR_TOO_LARGE);
    // Copied into a string before further calls on the caption can change the message.
    const std::string message = textburn_caption_last_error(caption.get());
    EXPECT_NE(message.find("limit"), std::string::npos) << message;
    // Back to the size at which the first extent was measured; otherwise the stacked row would be
    // compared at 400 px.
    ASSERT_EQ(textburn_caption_set_size(caption.get(), 40), TEXTBURN_OK);
    const textburn_rect now = Extent(caption.get());
    EXPECT_EQ(now.width, before.width);
    EXPECT_EQ(now.height, before.height);
  }
  // A size that makes the text held too large is refused and the size stays.
  ASSERT_EQ(SetText(caption.get(), Repeat("W", 300)), "");
  // 300 letters of about 40 px make some 12000 px, which fits in 16384. At 200 px they would need
  // about 60000.
  EXPECT_EQ(textburn_caption_set_size(caption.get(), 200), TEXTBURN_ERROR_TOO_LARGE);
  // A successful setter after the refusal works from whatever size the caption now holds, so a
  // size wrongly kept would show in the next extent.
  ASSERT_EQ(textburn_caption_set_outline(caption.get(), 1, 0x000000FF), TEXTBURN_OK);
  EXPECT_LT(Extent(caption.get()).height, 80) << "still 40 px";
}

}  // namespace
}  // namespace textburn::test

namespace textburn::test {
namespace {

// The base and the marked text are painted separately; what the second adds to the first is taken
// to be the mark.
struct Mark {
  const char* name;
  const char* base;
  const char* text;  // the base and one combining mark, with no precomposed form in the font
  // Chooses the side of the base on which the mark's pixels are expected.
  bool above;
};

// Cases print as their names.
void PrintTo(const Mark& c, std::ostream* os) { *os << c.name; }

class Marks : public ::testing::TestWithParam<Mark> {};

// A combining mark sits on its base as the font's anchors place it (moved up past a capital,
// and across by several pixels): the base's pixels stay where they were without it, the mark's
// own lie above the base's ink or below it, centred on it within 3 pixels, not at the pen
// after the base nor at the height of a small letter.
TEST_P(Marks, SitOnTheirBase) {
  auto base = MakeCaption(GetParam().base, 40);
  auto marked = MakeCaption(GetParam().text, 40);
  for (textburn_caption* caption : {base.get(), marked.get()})
    ASSERT_EQ(textburn_caption_set_offset(caption, 10, 10), TEXTBURN_OK);
  // Both pictures need the same size, and the loops below use the same 80 and 90.
  const Picture alone = PaintPicture(base.get(), 80, 90);
  const Picture both = PaintPicture(marked.get(), 80, 90);
  const textburn_rect ink = BoundingBox(alone);
  ASSERT_GT(ink.width, 0);
  // Copied for its dimensions; each cell is overwritten in the loop.
  Picture mark = alone;
  for (int r = 0; r < 90; ++r) {
    for (int c = 0; c < 80; ++c) {
      if (alone[r][c] == '#') {
        ASSERT_EQ(both[r][c], '#') << "base pixel " << c << "," << r << " lost";
      }
      // Pixels shared with the base don't count as the mark's, so a mark touching the base loses
      // its overlap here.
      mark[r][c] = alone[r][c] != '#' && both[r][c] == '#' ? '#' : '.';
    }
  }
  const textburn_rect placed = BoundingBox(mark);
  // A real mark covers more than a few stray edge pixels, and the centre below would mean little
  // for those.
  ASSERT_GT(Count(mark), 10);
  // Centres are doubled to avoid halves, so 6 stands for 3 pixels. Ink at 10, 24 wide gives 44; a
  // mark at 18, 10 wide gives 46, one pixel apart.
  EXPECT_LE(std::abs((2 * placed.x + placed.width) - (2 * ink.x + ink.width)), 6)
      << "mark centred at " << placed.x << "+" << placed.width << "/2, base at " << ink.x << "+"
      << ink.width << "/2";
  if (GetParam().above) {
    // The sum is the row after the mark's last one, so the mark may reach into the base's top row
    // but no further.
    EXPECT_LE(placed.y + placed.height, ink.y + 1) << Show(both);
  } else {
    // The mirrored rule: the mark may begin in the base's last row at the earliest.
    EXPECT_GE(placed.y, ink.y + ink.height - 1) << Show(both);
  }
}

// Two marks above capitals and one below a small letter, so that both branches of the position
// check run.
INSTANTIATE_TEST_SUITE_P(Combining, Marks,
                         ::testing::Values(Mark{"acute_over_capital", "X", "X\xCC\x81", true},
                                           Mark{"tilde_over_capital", "W", "W\xCC\x83", true},
                                           Mark{"dot_below", "x", "x\xCC\xA3", false}),
                         [](const auto& tested) { return tested.param.name; });

// The extent as each layer's geometry makes it from the fill's alone, without a paint: a shadow
// adds the fill moved by its offset, a box is the block and its padding, and a box of negative
// padding, a transparent fill or a transparent shadow add nothing.
TEST(Placement, ExtentsFollowEachLayersGeometry) {
  const std::string text = "Jumpy quay";
  auto caption = MakeCaption(text, 20);
  // Moves the text away from the top left corner, which leaves room in the frame for the shadows
  // cast up and to the left.
  ASSERT_EQ(textburn_caption_set_offset(caption.get(), 30, 40), TEXTBURN_OK);
  const textburn_rect fill = Extent(caption.get());
  ASSERT_GT(fill.width, 0);
  const caption::BlockLayout layout = Engine(caption.get()).layout();  // a copy: without a box

  ASSERT_EQ(textburn_caption_set_shadow(caption.get(), 7, -5, 0x000000FF), TEXTBURN_OK);
  // The union of the fill and its copy at 7, -5. A fill at 31, 44 of 100 by 18 becomes 31, 39 of
  // 107 by 23: moving right widens it, moving up also lifts the top.
  ExpectRect(Extent(caption.get()), {fill.x, fill.y - 5, fill.width + 7, fill.height + 5});
  ASSERT_EQ(textburn_caption_set_shadow(caption.get(), -3, 4, 0x000000FF), TEXTBURN_OK);
  // Signs swapped: now the left edge moves by 3, while the top stays and the height grows by 4.
  ExpectRect(Extent(caption.get()), {fill.x - 3, fill.y, fill.width + 3, fill.height + 4});
  // The lowest byte of a colour is its opacity, so this shadow keeps its offset but can't be seen.
  ASSERT_EQ(textburn_caption_set_shadow(caption.get(), -3, 4, 0x00000000), TEXTBURN_OK);
  ExpectRect(Extent(caption.get()), fill);
  // Opaque again but without an offset, which counts as no shadow: the extent further down is
  // empty once fill and box are transparent.
  ASSERT_EQ(textburn_caption_set_shadow(caption.get(), 0, 0, 0x000000FF), TEXTBURN_OK);

  ASSERT_EQ(textburn_caption_set_box(caption.get(), -5, 0xFFFFFFFF, 0), TEXTBURN_OK);
  ExpectRect(Extent(caption.get()), fill);
  // The block at the offset, grown by the padding on every side (the layout of the text alone
  // was 0, 0 to its width and height).
  ASSERT_EQ(textburn_caption_set_box(caption.get(), 6, 0xFFFFFFFF, 0), TEXTBURN_OK);
  // The corner stays at 30, 40 and doesn't move out to 24, 34, because the padding belongs to the
  // block that the offset places.
  ExpectRect(Extent(caption.get()), {30, 40, layout.width + 12, layout.height + 12});
  ASSERT_EQ(textburn_caption_set_box(caption.get(), 0, 0xFFFFFF00, 0), TEXTBURN_OK);
  ExpectRect(Extent(caption.get()), fill);

  ASSERT_EQ(textburn_caption_set_fill(caption.get(), 0xFFFFFF00), TEXTBURN_OK);
  // With no visible layer left the rectangle is all zeros; it doesn't keep the offset as its
  // position.
  ExpectRect(Extent(caption.get()), {0, 0, 0, 0});
  EXPECT_EQ(Count(PaintPicture(caption.get())), 0);
}

}  // namespace
}  // namespace textburn::test
