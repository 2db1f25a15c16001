// Mono captions: hinted one-bit glyphs, painted only where opaque and in exactly the packed
// colour, as the plug-in paints; the only kind an 8-bit palette frame takes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "caption_fixture.h"

namespace textburn::test {
namespace {

// The frame is copied before the paint, and the result marks the pixels whose bytes differ
// afterwards. A pixel painted with the bytes it already held would not show, so the frames here
// are pre-filled with 0x21, which none of the painted colours or indices match.
Picture PaintMono(textburn_caption* caption, TestFrame& frame) {
  const auto before = frame.Copy();
  EXPECT_EQ(textburn_caption_paint(caption, &frame.frame()), TEXTBURN_OK)
      << textburn_caption_last_error(caption);
  return Changed(frame, before);
}

// The expected picture depends on one font and its hinting, so the test names the font file
// outright; where the file is missing, the first assertion stops the test.
TEST(Mono, GlyphsAreHintedOneBitPictures) {
  auto caption = MakeCaption("Hi!", 12);
  ASSERT_EQ(textburn_caption_set_font_file(caption.get(),
                                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0),
            TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_mono(caption.get(), 1), TEXTBURN_OK);
  // Moves the text one column to the right, which the picture below counts on: the left stem of
  // the H falls in column 2.
  ASSERT_EQ(textburn_caption_set_offset(caption.get(), 1, 0), TEXTBURN_OK);
  const Picture want = {
      "..................", "..................", "..................", "..#.....#..#...#..",
      "..#.....#......#..", "..#.....#..#...#..", "..#.....#..#...#..", "..#######..#...#..",
      "..#.....#..#...#..", "..#.....#..#......", "..#.....#..#...#..", "..#.....#..#...#..",
      "..................", "..................",
  };
  // Eighteen columns by fourteen rows, the size of the picture above, so the comparison covers the
  // empty margin as well.
  TestFrame frame(TEXTBURN_FORMAT_BGR24, 18, 14, false, 0x21);
  const Picture got = PaintMono(caption.get(), frame);
  EXPECT_EQ(got, want) << Show(got);
}

TEST(Mono, EveryPaintedPixelHoldsExactlyThePackedColour) {
  auto caption = MakeCaption("Mono Ж 中", 20);
  ASSERT_EQ(textburn_caption_set_mono(caption.get(), 1), TEXTBURN_OK);
  // Translucent colours still paint the exact colour: mono knows only on and off.
  ASSERT_EQ(textburn_caption_set_fill(caption.get(), 0xC8643210), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_outline(caption.get(), 1, 0x0A141E80), TEXTBURN_OK);
  TestFrame frame(TEXTBURN_FORMAT_BGRX, 140, 30, false, 0x21);
  const Picture changed = PaintMono(caption.get(), frame);
  int fill = 0, outline = 0;
  for (int r = 0; r < 30; ++r) {
    for (int c = 0; c < 140; ++c) {
      if (changed[r][c] != '#') continue;
      const std::uint8_t* p = frame.Pixel(c, r);
      // Colours are packed red, green, blue, alpha from the top byte down, while this frame stores
      // blue first: 0xC8643210 must land as 32 64 C8. Its alpha of 0x10 leaves no trace; a blend
      // with the background would give other bytes.
      const bool isFill = p[0] == 0x32 && p[1] == 0x64 && p[2] == 0xC8;
      const bool isOutline = p[0] == 0x1E && p[1] == 0x14 && p[2] == 0x0A;
      ASSERT_TRUE(isFill || isOutline) << "pixel " << c << "," << r;
      fill += isFill;
      outline += isOutline;
    }
  }
  // The loop above would also pass if one layer, or both, were never painted, so each needs a
  // count of its own.
  EXPECT_GT(fill, 50);
  EXPECT_GT(outline, 50);
}

TEST(Mono, PaletteFramesGetTheIndexAndOnlyMonoCaptions) {
  auto caption = MakeCaption("Pal", 16);
  TestFrame frame(TEXTBURN_FORMAT_PAL8, 40, 20, true, 0x21);
  EXPECT_EQ(textburn_caption_paint(caption.get(), &frame.frame()), TEXTBURN_ERROR_FORMAT);
  const std::string message = textburn_caption_last_error(caption.get());
  EXPECT_NE(message.find("mono"), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos);

  ASSERT_EQ(textburn_caption_set_mono(caption.get(), 1), TEXTBURN_OK);
  // Both indices differ from the pre-fill 0x21, which is 33, so a painted pixel is sure to count
  // as changed.
  for (int index : {10, 200}) {
    TestFrame pal(TEXTBURN_FORMAT_PAL8, 40, 20, true, 0x21);
    pal.frame().palette_index = index;
    const auto before = pal.Copy();
    ASSERT_EQ(textburn_caption_paint(caption.get(), &pal.frame()), TEXTBURN_OK);
    const Picture changed = Changed(pal, before);
    EXPECT_GT(Count(changed), 20);
    for (int r = 0; r < 20; ++r)
      for (int c = 0; c < 40; ++c)
        if (changed[r][c] == '#') {
          ASSERT_EQ(*pal.Pixel(c, r), index);
        }
  }
}

TEST(Mono, TurningMonoOffGivesCoverageAgain) {
  auto caption = MakeCaption("Aa", 20);
  ASSERT_EQ(textburn_caption_set_mono(caption.get(), 1), TEXTBURN_OK);
  const auto& mono = Engine(caption.get()).images().images;
  ASSERT_FALSE(mono.empty());
  bool partial = false;
  const auto& image = mono.back().image;
  for (int r = 0; r < image.height; ++r)
    for (int c = 0; c < image.width; ++c) {
      const std::uint8_t v = image.coverage[r * image.stride + c];
      // One-bit glyphs are still held as a byte per pixel, 0 for off and 255 for on, so both modes
      // are read in the same way.
      ASSERT_TRUE(v == 0 || v == 255);
    }
  ASSERT_EQ(textburn_caption_set_mono(caption.get(), 0), TEXTBURN_OK);
  // Looked up afresh, as the change of mode gives new images and the references taken before it
  // may be stale.
  const auto& aa = Engine(caption.get()).images().images.back().image;
  for (int r = 0; r < aa.height; ++r)
    for (int c = 0; c < aa.width; ++c) {
      const std::uint8_t v = aa.coverage[r * aa.stride + c];
      // One value between the ends is enough, since the inside of a stroke is 255 with
      // anti-aliasing too.
      partial = partial || (v != 0 && v != 255);
    }
  EXPECT_TRUE(partial) << "anti-aliased edges";
}

}  // namespace
}  // namespace textburn::test

namespace textburn::test {
namespace {

// An 8-bit palette frame: the fill in the index asked for, every other layer in the entry
// nearest its own colour (not all in one, where the text would vanish into its box); without
// the palette, a caption with such a layer is refused rather than painted in one entry.
TEST(Mono, PaletteFramesPaintEachLayerInItsNearestEntry) {
  // Greys 0x080808 apart, with a pure red at 7 and a pure blue at 3; 0x080808 (entry 1) and
  // 0x101010 (entry 2) both at distance 4 * 4 * 3 of 0x0C0C0C: the first of equals wins.
  std::uint32_t palette[16];
  for (std::uint32_t i = 0; i < 16; ++i) palette[i] = i * 0x080808u;
  palette[7] = 0xFF0000;
  palette[3] = 0x0000FF;
  auto caption = MakeCaption("Ox", 24);
  ASSERT_EQ(textburn_caption_set_mono(caption.get(), 1), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_fill(caption.get(), 0xFFFFFFFF), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_outline(caption.get(), 2, 0xF01010FF), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_box(caption.get(), 3, 0x0C0C0CFF, 0), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_offset(caption.get(), 2, 2), TEXTBURN_OK);
  TestFrame frame(TEXTBURN_FORMAT_PAL8, 80, 44, false, 0xEE);
  frame.frame().palette_index = 15;
  EXPECT_EQ(textburn_caption_paint(caption.get(), &frame.frame()), TEXTBURN_ERROR_FORMAT);
  EXPECT_NE(std::string(textburn_caption_last_error(caption.get())).find("without its palette"),
            std::string::npos)
      << textburn_caption_last_error(caption.get());
  EXPECT_TRUE(frame.Copy() == std::vector<std::uint8_t>(80 * 44, 0xEE)) << "nothing painted";

  frame.frame().palette = palette;
  frame.frame().palette_entries = 16;
  ASSERT_EQ(textburn_caption_paint(caption.get(), &frame.frame()), TEXTBURN_OK)
      << textburn_caption_last_error(caption.get());
  int counts[256] = {};
  for (int r = 0; r < frame.height(); ++r)
    for (int c = 0; c < frame.width(); ++c) ++counts[*frame.Pixel(c, r)];
  EXPECT_GT(counts[15], 20) << "the fill";
  EXPECT_GT(counts[7], 20) << "the outline, red";
  EXPECT_GT(counts[1], 200) << "the box, the first of the two nearest greys";
  EXPECT_EQ(counts[2], 0);
  textburn_rect extent{};
  ASSERT_EQ(textburn_caption_get_extent(caption.get(), 80, 44, &extent), TEXTBURN_OK);
  EXPECT_EQ(counts[15] + counts[7] + counts[1], extent.width * extent.height)
      << "the box covers its rectangle; fill and outline lie within it";
  EXPECT_EQ(counts[0xEE], 80 * 44 - extent.width * extent.height);

  // A palette of a size no palette has is refused.
  frame.frame().palette_entries = 257;
  EXPECT_EQ(textburn_caption_paint(caption.get(), &frame.frame()), TEXTBURN_ERROR_ARGUMENT);
}

}  // namespace
}  // namespace textburn::test
