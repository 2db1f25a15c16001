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
