// Colour emoji: sequences shaped as one glyph of the colour face through fallback, the glyphs
// drawn from their own colours, scaled to the caption's size, in every format.
#include <gtest/gtest.h>
#include <hb.h>

#include <string>
#include <vector>

#include "caption_fixture.h"

namespace textburn::test {
namespace {

constexpr const char* kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
// The colour fonts of tests/fonts (make_colour_fonts.py).
const std::string kLayersFont = TEXTBURN_TEST_FONTS "/layers.ttf";
const std::string kStrikesFont = TEXTBURN_TEST_FONTS "/strikes.ttf";

// HarfBuzz's own glyphs and advances (1/64 pixel at `pixels`) of a text shaped with the emoji
// font alone.
struct HbGlyph {
  std::uint32_t glyph;
  std::int32_t advance;
};
std::vector<HbGlyph> ShapeWithEmojiFont(const std::string& utf8, double pixels) {
  hb_blob_t* blob = hb_blob_create_from_file(kEmojiFont);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  const int scale = static_cast<int>(pixels * 64);
  hb_font_set_scale(font, scale, scale);
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, utf8.data(), static_cast<int>(utf8.size()), 0, -1);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
  std::vector<HbGlyph> glyphs;
  for (unsigned i = 0; i < count; ++i) glyphs.push_back({info[i].codepoint, position[i].x_advance});
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return glyphs;
}

struct Sequence {
  const char* name;
  const char* utf8;
};

const Sequence kSequences[] = {
    {"grinning face", "\U0001F600"},
    {"thumbs up, medium skin tone", "\U0001F44D\U0001F3FD"},
    {"flag of Japan", "\U0001F1EF\U0001F1F5"},
    {"keycap 1", "1\uFE0F\u20E3"},
    {"keycap #", "#\uFE0F\u20E3"},
    {"red heart with VS16", "\u2764\uFE0F"},
    {"smiling face with VS16", "\u263A\uFE0F"},
    {"family of three (ZWJ)", "\U0001F469\u200D\U0001F469\u200D\U0001F467"},
    {"technologist, skin tone and ZWJ", "\U0001F469\U0001F3FD\u200D\U0001F4BB"},
    {"rainbow flag (VS16 and ZWJ)", "\U0001F3F3\uFE0F\u200D\U0001F308"},
    {"flag of Scotland (tags)",
     "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"},
};

TEST(Emoji, EachSequenceIsOneGlyphOfTheColourFontAsHarfBuzzShapesIt) {
  for (const Sequence& sequence : kSequences) {
    SCOPED_TRACE(sequence.name);
    const std::vector<HbGlyph> want = ShapeWithEmojiFont(sequence.utf8, 48);
    ASSERT_EQ(want.size(), 1u) << "the font itself does not make one glyph of it";
    ASSERT_NE(want[0].glyph, 0u);
    auto caption = MakeCaption(sequence.utf8, 48);
    const caption::ShapedLine& line = Engine(caption.get()).lines().at(0);
    ASSERT_EQ(line.glyphs.size(), 1u);
    EXPECT_EQ(line.glyphs[0].glyph, want[0].glyph);
    EXPECT_EQ(line.glyphs[0].cluster, 0u);
    EXPECT_EQ(line.advance, want[0].advance);
  }
}

// Among text, each sequence is the colour font's glyph and the text around it the text
// font's: a space after an emoji is not the emoji font's (whose space is an emoji wide), and
// a base that is text by default stays text without the selector.
TEST(Emoji, SequencesAmongTextTakeTheColourFontAndNothingElseDoes) {
  auto plain = MakeCaption("Hi \u263A 1 x", 48);
  const std::vector<caption::ShapedGlyph> text = Engine(plain.get()).lines().at(0).glyphs;
  ASSERT_EQ(text.size(), 8u);
  for (const caption::ShapedGlyph& glyph : text) EXPECT_EQ(glyph.face, text[0].face);

  auto mixed = MakeCaption("Hi \U0001F44D\U0001F3FD \U0001F1EF\U0001F1F5 1\uFE0F\u20E3 x", 48);
  const std::vector<caption::ShapedGlyph>& glyphs = Engine(mixed.get()).lines().at(0).glyphs;
  ASSERT_EQ(glyphs.size(), 10u);
  const std::vector<HbGlyph> thumbs = ShapeWithEmojiFont("\U0001F44D\U0001F3FD", 48);
  const std::vector<HbGlyph> flag = ShapeWithEmojiFont("\U0001F1EF\U0001F1F5", 48);
  const std::vector<HbGlyph> keycap = ShapeWithEmojiFont("1\uFE0F\u20E3", 48);
  EXPECT_EQ(glyphs[3].glyph, thumbs.at(0).glyph);
  EXPECT_EQ(glyphs[5].glyph, flag.at(0).glyph);
  EXPECT_EQ(glyphs[7].glyph, keycap.at(0).glyph);
  EXPECT_EQ(glyphs[5].face, glyphs[3].face);
  EXPECT_NE(glyphs[3].face, text[0].face);
  for (std::size_t i : {0, 1, 2, 4, 6, 8, 9}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(glyphs[i].face, text[0].face);
  }
  EXPECT_EQ(glyphs[4].advance, text[2].advance);  // the space, as after "Hi"
  // The characters each glyph came from: the sequences' first code points.
  const std::vector<std::uint32_t> clusters = {0, 1, 2, 3, 5, 6, 8, 9, 12, 13};
  for (std::size_t i = 0; i < glyphs.size(); ++i) EXPECT_EQ(glyphs[i].cluster, clusters[i]) << i;
}

// A font of colour bitmap strikes is taken as the caption's own font: its emoji are its glyphs
// at the caption's size, and the letters it lacks come from the fallback.
TEST(Emoji, TheColourFontAsTheCaptionsFontScalesItsStrikes) {
  auto caption = MakeCaption("", 30);
  ASSERT_EQ(textburn_caption_set_font_file(caption.get(), kEmojiFont, 0), TEXTBURN_OK)
      << textburn_caption_last_error(caption.get());
  ASSERT_EQ(SetText(caption.get(), "Hi \U0001F600"), "");
  const std::vector<caption::ShapedGlyph>& glyphs = Engine(caption.get()).lines().at(0).glyphs;
  ASSERT_EQ(glyphs.size(), 4u);
  const std::vector<HbGlyph> want = ShapeWithEmojiFont("\U0001F600", 30);
  EXPECT_EQ(glyphs[3].glyph, want.at(0).glyph);
  EXPECT_EQ(glyphs[3].advance, want.at(0).advance);
  EXPECT_NE(glyphs[0].face, glyphs[3].face);
  bool coloured = false;
  for (const caption::LayerImage& layer : Engine(caption.get()).images().images)
    if (layer.layer == caption::Layer::kColour) {
      coloured = true;
      // A strike of 109 pixels drawn 30 high: about 30 pixels, not 109.
      EXPECT_LE(layer.colourImage.height, 32);
      EXPECT_GE(layer.colourImage.height, 24);
    }
  EXPECT_TRUE(coloured);
}

// Which face draws each part of a text whose font is one of the fixtures: the fixture's glyph
// by its id, the system's emoji font's by HarfBuzz's, or a text face for what neither has.
TEST(Emoji, SequencesComeWholeFromTheFaceThatHasThem) {
  enum From { kOwn, kEmoji, kText };
  struct Part {
    From from;
    std::uint32_t glyph;   // the fixture's own (kOwn) or 0
    const char* sequence;  // the emoji font's (kEmoji)
  };
  struct Case {
    const char* name;
    const std::string* font;
    const char* text;
    std::vector<Part> parts;
  };
  // Glyph ids as make_colour_fonts.py orders them.
  const Case cases[] = {
      {"a letter the layered font has as an outline",
       &kLayersFont,
       "A\U0001F600",
       {{kOwn, 2, nullptr}, {kOwn, 3, nullptr}}},
      {"a flag it lacks",
       &kLayersFont,
       "\U0001F600\U0001F1EF\U0001F1F5",
       {{kOwn, 3, nullptr}, {kEmoji, 0, "\U0001F1EF\U0001F1F5"}}},
      {"a skin tone it lacks after a base it has",
       &kLayersFont,
       "\U0001F44D\U0001F3FD",
       {{kEmoji, 0, "\U0001F44D\U0001F3FD"}}},
      {"a selector it lacks, which shows nothing",
       &kLayersFont,
       "\u2764\uFE0F\U0001F44D",
       {{kOwn, 4, nullptr}, {kOwn, 5, nullptr}}},
      {"a ZWJ sequence of a part it lacks",
       &kLayersFont,
       "\U0001F469\u200D\U0001F4BB",
       {{kEmoji, 0, "\U0001F469\u200D\U0001F4BB"}}},
      {"a letter the strikes font lacks",
       &kStrikesFont,
       "A\U0001F44D",
       {{kText, 0, nullptr}, {kOwn, 3, nullptr}}},
  };
  for (const Case& tried : cases) {
    SCOPED_TRACE(tried.name);
    auto caption = MakeCaption(tried.text, 24);
    ASSERT_EQ(textburn_caption_set_font_file(caption.get(), tried.font->c_str(), 0), TEXTBURN_OK);
    // A hidden selector may leave an empty glyph of no advance: only glyphs that show count.
    std::vector<caption::ShapedGlyph> shown;
    for (const caption::ShapedGlyph& glyph : Engine(caption.get()).lines().at(0).glyphs)
      if (glyph.advance != 0) shown.push_back(glyph);
    ASSERT_EQ(shown.size(), tried.parts.size());
    std::uint32_t ownFace = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
      if (tried.parts[i].from == kOwn) ownFace = shown[i].face;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const Part& part = tried.parts[i];
      SCOPED_TRACE("part " + std::to_string(i));
      EXPECT_NE(shown[i].glyph, 0u) << "a missing glyph";
      if (part.from == kOwn) {
        EXPECT_EQ(shown[i].glyph, part.glyph);
      } else {
        if (ownFace != 0) {
          EXPECT_NE(shown[i].face, ownFace);
        }
        if (part.from == kEmoji) {
          EXPECT_EQ(shown[i].glyph, ShapeWithEmojiFont(part.sequence, 24).at(0).glyph);
        }
      }
    }
  }
}

// A line holding colour glyphs is as tall as the colour face too: Noto Color Emoji reaches
// further below the baseline than these fonts (and above Liberation's ascender), so a line with
// an emoji is taller than the same line without. The heights are pango-view's layout heights
// for the same font, size and text (Pango 1.50, metrics unhinted), which take each run's font
// into the line's extents; before, the emoji's line kept the text font's height.
TEST(Emoji, ALineIsAsTallAsTheColourFaceItHolds) {
  struct Case {
    const char* font;
    double pixels;
    int text;   // "Hi"
    int emoji;  // "Hi" and an emoji
  };
  const Case cases[] = {
      {"Liberation Sans", 33, 37, 40},  {"Liberation Sans", 48, 55, 57},
      {"Liberation Serif", 48, 54, 57}, {"DejaVu Sans", 33, 39, 40},
      {"DejaVu Sans", 48, 57, 57},
  };
  const auto height = [](const Case& c, const std::string& text) {
    auto caption = MakeCaption("", c.pixels);
    EXPECT_EQ(textburn_caption_set_font(caption.get(), c.font), TEXTBURN_OK);
    EXPECT_EQ(SetText(caption.get(), text), "");
    textburn_rect block{};
    EXPECT_EQ(textburn_caption_get_block(caption.get(), 1920, 1080, &block), TEXTBURN_OK);
    return block.height;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + std::to_string(c.pixels));
    EXPECT_EQ(height(c, "Hi"), c.text);
    EXPECT_EQ(height(c, "Hi \U0001F600"), c.emoji);
    // A sequence of several code points is one glyph of the same face: the same height.
    EXPECT_EQ(height(c, "Hi \U0001F44D\U0001F3FD"), c.emoji);
  }
}

}  // namespace
}  // namespace textburn::test
