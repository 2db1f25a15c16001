// Captions from markup against the same pixels made without it: a styled stretch paints as a
// plain caption in that style would there, the outline, shadow and box stay the caption's, and
// markup that cannot be read leaves the caption as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "caption_fixture.h"

namespace textburn::test {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 64;

// A frame of any format in one buffer, its planes one after another, pre-filled with a pattern.
struct Frame {
  textburn_frame frame{};
  std::vector<std::uint8_t> bytes;
  std::vector<std::size_t> planeStart;  // per plane: its first byte
  std::vector<int> planeWidth;          // bytes per row
  std::vector<int> planeColumns;        // pixels (or chroma samples) per row

  explicit Frame(textburn_format format) {
    textburn_frame_init(&frame);
    frame.format = format;
    frame.width = kWidth;
    frame.height = kHeight;
    const bool planar = format == TEXTBURN_FORMAT_I420;
    const int planes = planar ? 3 : 1;
    std::size_t size = 0;
    for (int p = 0; p < planes; ++p) {
      const int columns = planar && p > 0 ? kWidth / 2 : kWidth;
      const int rows = planar && p > 0 ? kHeight / 2 : kHeight;
      const int rowBytes = planar ? columns : kWidth * 4;
      planeStart.push_back(size);
      planeWidth.push_back(rowBytes);
      planeColumns.push_back(columns);
      frame.stride[p] = rowBytes;
      size += static_cast<std::size_t>(rowBytes) * rows;
    }
    bytes.resize(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 % 251);
    for (int p = 0; p < planes; ++p) frame.plane[p] = bytes.data() + planeStart[p];
  }
};

std::vector<std::uint8_t> Paint(textburn_caption* caption, textburn_format format) {
  Frame f(format);
  EXPECT_EQ(textburn_caption_paint(caption, &f.frame), TEXTBURN_OK)
      << textburn_caption_last_error(caption);
  return f.bytes;
}

// The bytes of `left` in the frame's columns [0, split) and those of `right` from `split` on
// (chroma columns halved with the luma's).
std::vector<std::uint8_t> Join(const std::vector<std::uint8_t>& left,
                               const std::vector<std::uint8_t>& right, textburn_format format,
                               int split) {
  Frame f(format);
  std::vector<std::uint8_t> out = left;
  for (std::size_t p = 0; p < f.planeStart.size(); ++p) {
    const int bytesPerColumn = f.planeWidth[p] / f.planeColumns[p];
    const int from = (p == 0 ? split : split / 2) * bytesPerColumn;
    const std::size_t rows =
        (p + 1 < f.planeStart.size() ? f.planeStart[p + 1] : out.size()) - f.planeStart[p];
    for (std::size_t r = 0; r < rows / f.planeWidth[p]; ++r) {
      const std::size_t row = f.planeStart[p] + r * f.planeWidth[p];
      std::memcpy(out.data() + row + from, right.data() + row + from, f.planeWidth[p] - from);
    }
  }
  return out;
}

CaptionHandle Styled(const std::string& markup, double size = 24) {
  auto caption = MakeCaption("", size);
  EXPECT_EQ(textburn_caption_set_markup(caption.get(), markup.data(), markup.size()), TEXTBURN_OK)
      << textburn_caption_last_error(caption.get());
  return caption;
}

void Decorate(textburn_caption* caption, textburn_rgba fill) {
  ASSERT_EQ(textburn_caption_set_fill(caption, fill), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_outline(caption, 1.5, 0x102040FF), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_shadow(caption, 2, 2, 0x00000080), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_box(caption, 3, 0x20202060, 0), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_offset(caption, 6, 8), TEXTBURN_OK);
}

// A stretch in another colour or alpha: left of a split in the wide gap between the words the
// caption's own colour, right of it the span's, outline, shadow and box unchanged.
TEST(StyledText, AColouredStretchPaintsAsACaptionOfThatColour) {
  const struct {
    const char* name;
    const char* markup;
    textburn_rgba right;  // the fill of the stretch after the gap
  } cases[] = {
      {"foreground", "Left      <span foreground='#FF2010'>Right</span>", 0xFF2010FF},
      {"a name", "Left      <span color='blue'>Right</span>", 0x0000FFFF},
      {"alpha", "Left      <span alpha='50%'>Right</span>", 0xF0E0D080},
      {"colour and alpha", "Left      <span color='#00FF0040'>Right</span>", 0x00FF0040},
  };
  for (textburn_format format : {TEXTBURN_FORMAT_BGRA, TEXTBURN_FORMAT_I420}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (format == TEXTBURN_FORMAT_I420 ? " I420" : " BGRA"));
      auto styled = Styled(c.markup);
      Decorate(styled.get(), 0xF0E0D0FF);
      auto own = MakeCaption("Left      Right", 24);
      Decorate(own.get(), 0xF0E0D0FF);
      auto other = MakeCaption("Left      Right", 24);
      Decorate(other.get(), c.right);
      // The split: the middle of the gap, on an even column for the chroma.
      const auto& glyphs = Engine(own.get()).lines()[0].glyphs;
      const int split = (6 + 3 + (glyphs[4].x + glyphs[10].x) / 128) & ~1;
      EXPECT_TRUE(Paint(styled.get(), format) ==
                  Join(Paint(own.get(), format), Paint(other.get(), format), format, split));
    }
  }
}

// A stretch that spans the whole text in a weight, slant, family, size or spacing paints as the
// caption set to it.
TEST(StyledText, AWholeTextSpanPaintsAsTheCaptionSetToIt) {
  const struct {
    const char* name;
    const char* markup;
    void (*set)(textburn_caption*);
  } cases[] = {
      {"bold", "<b>Styled</b>", [](textburn_caption* c) { textburn_caption_set_style(c, 1, 0); }},
      {"italic", "<i>Styled</i>", [](textburn_caption* c) { textburn_caption_set_style(c, 0, 1); }},
      {"weight and style", "<span weight='800' style='oblique'>Styled</span>",
       [](textburn_caption* c) { textburn_caption_set_style(c, 1, 1); }},
      {"family", "<span font_family='DejaVu Serif'>Styled</span>",
       [](textburn_caption* c) { textburn_caption_set_font(c, "DejaVu Serif"); }},
      {"size in pixels", "<span size='40px'>Styled</span>",
       [](textburn_caption* c) { textburn_caption_set_size(c, 40); }},
      {"size in 1024ths", "<span size='18432'>Styled</span>",
       [](textburn_caption* c) { textburn_caption_set_size(c, 18); }},
      {"letter spacing", "<span letter_spacing='3072'>Styled</span>",
       [](textburn_caption* c) { textburn_caption_set_letter_spacing(c, 3); }},
      {"nothing at all", "<span>Styled</span>", [](textburn_caption*) {}},
      {"entities", "&#83;tyled", [](textburn_caption*) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto styled = Styled(c.markup);
    ASSERT_EQ(textburn_caption_set_outline(styled.get(), 1, 0x000000FF), TEXTBURN_OK);
    auto plain = MakeCaption("Styled", 24);
    ASSERT_EQ(textburn_caption_set_outline(plain.get(), 1, 0x000000FF), TEXTBURN_OK);
    c.set(plain.get());
    EXPECT_TRUE(Paint(styled.get(), TEXTBURN_FORMAT_BGRA) ==
                Paint(plain.get(), TEXTBURN_FORMAT_BGRA));
  }
}

// Underline and strikethrough: one solid row band across the stretch's advance, in its colour,
// under the baseline or through the letters' middle.
TEST(StyledText, UnderlineAndStrikethroughAreBandsAcrossTheStretch) {
  const struct {
    const char* markup;
    bool under;
  } cases[] = {{"<u>xxxx</u>", true},
               {"<s>xxxx</s>", false},
               {"<span underline='single'>xxxx</span>", true},
               {"<span strikethrough='true'>xxxx</span>", false}};
  for (const auto& c : cases) {
    const char* markup = c.markup;
    SCOPED_TRACE(markup);
    auto styled = Styled(markup);
    const caption::BlockLayout layout = Engine(styled.get()).layout();
    const int baseline = layout.lines[0].baseline;
    TestFrame frame(TEXTBURN_FORMAT_BGRX, kWidth, kHeight, false, 0);
    const auto before = frame.Copy();
    ASSERT_EQ(textburn_caption_paint(styled.get(), &frame.frame()), TEXTBURN_OK);
    const Picture changed = Changed(frame, before);
    // The rows every column of the advance has painted.
    const int width = layout.lines[0].width;
    std::vector<int> full;
    for (int r = 0; r < kHeight; ++r)
      if (changed[r].substr(0, width) == std::string(width, '#')) full.push_back(r);
    ASSERT_FALSE(full.empty());
    if (c.under) {
      EXPECT_GT(full.front(), baseline - 1);
    } else {
      EXPECT_LT(full.back(), baseline);
      EXPECT_GT(full.front(), baseline - 24 / 2 - 2) << "through the x-height";
    }
    EXPECT_EQ(full.back() - full.front() + 1, static_cast<int>(full.size())) << "one band";
    EXPECT_LE(full.size(), 3u);
    // Nothing beyond the advance: the band stops where the text does.
    for (int r : full) EXPECT_EQ(changed[r].find('#', width), std::string::npos);
  }
  // A plain caption has no such row.
  auto plain = MakeCaption("xxxx", 24);
  TestFrame frame(TEXTBURN_FORMAT_BGRX, kWidth, kHeight, false, 0);
  const auto before = frame.Copy();
  ASSERT_EQ(textburn_caption_paint(plain.get(), &frame.frame()), TEXTBURN_OK);
  const Picture changed = Changed(frame, before);
  const int width = Engine(plain.get()).layout().lines[0].width;
  for (int r = 0; r < kHeight; ++r) EXPECT_NE(changed[r].substr(0, width), std::string(width, '#'));
}

// A double underline: two bands of the single one's thickness, the second one thickness below
// the first, as Pango draws it.
TEST(StyledText, DoubleUnderlineIsTwoBands) {
  const auto bands = [](const char* markup) {
    auto styled = Styled(markup);
    const int width = Engine(styled.get()).layout().lines[0].width;
    TestFrame frame(TEXTBURN_FORMAT_BGRX, kWidth, kHeight, false, 0);
    const auto before = frame.Copy();
    EXPECT_EQ(textburn_caption_paint(styled.get(), &frame.frame()), TEXTBURN_OK);
    const Picture changed = Changed(frame, before);
    std::vector<std::pair<int, int>> out;  // first and last row of each band
    for (int r = 0; r < kHeight; ++r) {
      if (changed[r].substr(0, width) != std::string(width, '#')) continue;
      if (!out.empty() && out.back().second == r - 1) {
        out.back().second = r;
      } else {
        out.push_back({r, r});
      }
    }
    return out;
  };
  const auto single = bands("<span underline='single'>xxxx</span>");
  const auto twice = bands("<span underline='double'>xxxx</span>");
  ASSERT_EQ(single.size(), 1u);
  ASSERT_EQ(twice.size(), 2u);
  EXPECT_EQ(twice[0], single[0]);
  const int thickness = single[0].second - single[0].first + 1;
  EXPECT_EQ(twice[1].first, single[0].first + 2 * thickness);
  EXPECT_EQ(twice[1].second - twice[1].first + 1, thickness);
}

// Placed between pixels, an underline and a strikethrough move with the glyphs: shifted by the
// quarter pixels of the phase, so their first and last columns (and rows) are covered in part.
TEST(StyledText, DecorationsFollowTheGlyphsBetweenPixels) {
  for (const char* markup : {"<u>xxxx</u>", "<s>xxxx</s>"}) {
    SCOPED_TRACE(markup);
    // The band's rows and columns where the caption sits on whole pixels.
    auto whole = Styled(markup);
    ASSERT_EQ(textburn_caption_set_fill(whole.get(), 0xFFFFFFFF), TEXTBURN_OK);
    ASSERT_EQ(textburn_caption_set_position(whole.get(), 10, 10), TEXTBURN_OK);
    TestFrame at(TEXTBURN_FORMAT_BGRX, kWidth, kHeight, false, 0);
    ASSERT_EQ(textburn_caption_paint(whole.get(), &at.frame()), TEXTBURN_OK);
    const int width = Engine(whole.get()).layout().lines[0].width;
    std::vector<int> rows;
    for (int r = 0; r < kHeight; ++r) {
      bool full = true;
      for (int c = 10; c < 10 + width; ++c) full = full && at.Pixel(c, r)[0] == 255;
      if (full) rows.push_back(r);
    }
    ASSERT_FALSE(rows.empty());
    // Half a pixel right and a quarter down.
    auto between = Styled(markup);
    ASSERT_EQ(textburn_caption_set_fill(between.get(), 0xFFFFFFFF), TEXTBURN_OK);
    ASSERT_EQ(textburn_caption_set_position(between.get(), 10.5, 10.25), TEXTBURN_OK);
    TestFrame shifted(TEXTBURN_FORMAT_BGRX, kWidth, kHeight, false, 0);
    ASSERT_EQ(textburn_caption_paint(between.get(), &shifted.frame()), TEXTBURN_OK);
    const int first = rows.front(), last = rows.back();
    // Three quarters of the band's first row, a quarter of the row below its last.
    EXPECT_NEAR(shifted.Pixel(10 + width / 2, first)[0], 191, 1);
    EXPECT_NEAR(shifted.Pixel(10 + width / 2, last + 1)[0], 64, 1);
    if (last > first) {
      EXPECT_EQ(shifted.Pixel(10 + width / 2, last)[0], 255);
    }
    // Half of the first column and of the one past the last, at the band's middle rows.
    if (last > first) {
      EXPECT_NEAR(shifted.Pixel(10 + width, last)[0], 128, 1);
    } else {
      EXPECT_NEAR(shifted.Pixel(10 + width, last + 1)[0], 32, 1);
    }
  }
}

// A stretch's letter spacing goes half before each of its clusters and half after, as Pango
// puts it (pango-view gives 'c' an offset of half the spacing): against the same text without
// spacing, 10 pixels on "cd" move c by 5, d by 15, and what follows by 20. At a line's ends the
// outer halves are left out.
TEST(StyledText, LetterSpacingGoesHalfBeforeAndHalfAfter) {
  const auto xs = [](const char* markup) {
    auto styled = Styled(markup);
    std::vector<std::int64_t> out;
    for (const caption::ShapedGlyph& glyph : Engine(styled.get()).lines()[0].glyphs)
      out.push_back(glyph.x);
    return std::make_pair(out, Engine(styled.get()).lines()[0].advance);
  };
  const auto plain = xs("abcdef");
  const struct {
    const char* markup;
    std::vector<std::int64_t> moved;  // 1/64 pixel, glyph by glyph
    std::int64_t wider;
  } cases[] = {
      {"ab<span letter_spacing='10240'>cd</span>ef", {0, 0, 320, 960, 1280, 1280}, 1280},
      {"<span letter_spacing='10240'>ab</span>cdef", {0, 640, 960, 960, 960, 960}, 960},
      {"abcd<span letter_spacing='10240'>ef</span>", {0, 0, 0, 0, 320, 960}, 960},
      {"<span letter_spacing='10240'>abcdef</span>", {0, 640, 1280, 1920, 2560, 3200}, 3200},
      // An odd spacing in 64ths: the smaller half before.
      {"ab<span letter_spacing='16'>c</span>def", {0, 0, 0, 1, 1, 1}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    const auto spaced = xs(c.markup);
    ASSERT_EQ(spaced.first.size(), plain.first.size());
    for (std::size_t g = 0; g < plain.first.size(); ++g)
      EXPECT_EQ(spaced.first[g] - plain.first[g], c.moved[g]) << "glyph " << g;
    EXPECT_EQ(spaced.second - plain.second, c.wider);
  }
}

// A taller stretch makes its line taller: the next line moves down by the difference.
TEST(StyledText, ALargerStretchPushesTheNextLineDown) {
  auto plain = Styled("one\ntwo");
  auto taller = Styled("o<span size='48px'>n</span>e\ntwo");
  const auto& a = Engine(plain.get()).layout().lines;
  const auto& b = Engine(taller.get()).layout().lines;
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_GT(b[0].baseline, a[0].baseline);
  EXPECT_GT(b[1].top - b[0].top, a[1].top - a[0].top + 20);
  EXPECT_EQ(b[1].height, a[1].height) << "the second line keeps the caption's size";
}

TEST(StyledText, BadMarkupIsRefusedAndTheCaptionStays) {
  auto caption = Styled("<b>kept</b>");
  const auto before = Paint(caption.get(), TEXTBURN_FORMAT_BGRA);
  const struct {
    const char* markup;
    textburn_status status;
    const char* message;
  } cases[] = {
      {"<b>open", TEXTBURN_ERROR_MARKUP, "invalid markup at byte 7: expected </b>"},
      {"<blink>x</blink>", TEXTBURN_ERROR_MARKUP, "unknown tag <blink>"},
      {"x \xFF", TEXTBURN_ERROR_TEXT, "invalid UTF-8"},
      {"<span size='1000px'><span size='larger'>x</span></span>", TEXTBURN_ERROR_MARKUP,
       "not 1 to 1000 pixels"},
      {"<span size='xx-large'>x</span>", TEXTBURN_ERROR_ARGUMENT, "outside 1 to 1000"},
      {"<span font_family='No Such Family Anywhere'>x</span>", TEXTBURN_OK, ""},
  };
  ASSERT_EQ(textburn_caption_set_size(caption.get(), 24), TEXTBURN_OK);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    if (c.status == TEXTBURN_ERROR_ARGUMENT) {
      ASSERT_EQ(textburn_caption_set_size(caption.get(), 900), TEXTBURN_OK);
    }
    EXPECT_EQ(textburn_caption_set_markup(caption.get(), c.markup, std::strlen(c.markup)),
              c.status);
    EXPECT_NE(std::string(textburn_caption_last_error(caption.get())).find(c.message),
              std::string::npos)
        << textburn_caption_last_error(caption.get());
    if (c.status == TEXTBURN_ERROR_ARGUMENT) {
      ASSERT_EQ(textburn_caption_set_size(caption.get(), 24), TEXTBURN_OK);
    }
    if (c.status != TEXTBURN_OK) {
      EXPECT_TRUE(Paint(caption.get(), TEXTBURN_FORMAT_BGRA) == before) << "unchanged";
    }
  }
  // Plain text again drops the styles: tags are then text.
  auto plain = MakeCaption("kept", 24);
  ASSERT_EQ(SetText(caption.get(), "kept"), "");
  EXPECT_TRUE(Paint(caption.get(), TEXTBURN_FORMAT_BGRA) ==
              Paint(plain.get(), TEXTBURN_FORMAT_BGRA));
  EXPECT_EQ(textburn_caption_set_markup(caption.get(), nullptr, 1), TEXTBURN_ERROR_ARGUMENT);
}

}  // namespace
}  // namespace textburn::test
