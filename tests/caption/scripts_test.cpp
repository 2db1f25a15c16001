// Scripts come out in their own form: shaping, bidirectional order and per-character fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "caption/bidi.h"
#include "caption_fixture.h"

namespace textburn::test {
namespace {

// Refers into the caption's engine, so the caption has to outlive the result: callers keep the
// handle in a local and never pass a temporary one. at(0) throws when there is no line, but a
// second line would go unnoticed.
const caption::ShapedLine& OnlyLine(textburn_caption* caption) {
  return Engine(caption).lines().at(0);
}

// The character is shaped alone in a caption of its own, so for a joining script this is the
// isolated form.
std::uint32_t GlyphOf(const std::string& character) {
  auto caption = MakeCaption(character);
  return OnlyLine(caption.get()).glyphs.at(0).glyph;
}

std::int32_t Advance(const std::string& text) {
  auto caption = MakeCaption(text);
  return OnlyLine(caption.get()).advance;
}

// FriBidi's own levels of a paragraph whose direction comes from its first strong character.
std::vector<std::uint8_t> FriBidiLevels(const std::u32string& text) {
  // FriBidi counts in its own index type, and the four arrays below run parallel to the text, one
  // entry per character.
  const auto length = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiChar> chars(text.begin(), text.end());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size());
  // The order matters: bracket types are derived from the bidi types, and the levels need both.
  fribidi_get_bidi_types(chars.data(), length, types.data());
  fribidi_get_bracket_types(chars.data(), length, types.data(), brackets.data());
  // A neutral direction makes FriBidi look for the first strong character. It writes the direction
  // it settles on back here and returns the highest level plus one, or 0 on failure.
  FriBidiParType direction = FRIBIDI_PAR_ON;
  EXPECT_NE(fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                                levels.data()),
            0);
  // FriBidi's levels are signed bytes; the copy turns them into the unsigned type that BidiLevels
  // is compared with.
  return {levels.begin(), levels.end()};
}

// Lines with no right-to-left character skip FriBidi: their levels must be the ones it gives,
// up to the first Hebrew letter (U+05D0), past which it is asked.
TEST(Scripts, BidiLevelsAreFriBidisWithOrWithoutRightToLeftText) {
  const std::u32string lines[] = {
      U"",
      U"00:00:12:24",
      U"CAM 2 | 2024-05-17 10:24:56.120 | Hall B",
      U"-12.5% (x+y) [a] {b} \"q\" #3 $4 \t end",
      U"Cafe\u0301 \u00C9t\u00E9 \u0394\u03B5\u03BB\u03C4\u03B1 "
      U"\u041F\u0440\u0438\u0432\u0435\u0442",
      U"\u0531\u0532\u0533 \u058A 1 2",  // Armenian and its hyphen, the last block before Hebrew
      U"12 \u05D0\u05D1 34",
      U"\u05E9\u05DC\u05D5\u05DD, world 5",
      U"abc \u0627\u0644\u0639\u0631\u0628\u064A\u0629 123",
      U"\u202Babc\u202C def",  // an explicit embedding
  };
  // One object serves all the lines, so levels left over from a longer line would show up in a
  // shorter one after it.
  caption::BidiLevels bidi;
  for (const std::u32string& line : lines) {
    ASSERT_TRUE(bidi.Compute(line.data(), line.size()));
    EXPECT_EQ(bidi.levels(), FriBidiLevels(line)) << "line of " << line.size() << " characters";
  }
}

TEST(Scripts, DistinctCjkCharactersGiveDistinctRealGlyphs) {
  auto caption = MakeCaption("中文字体汉字测试漢");
  const auto& glyphs = OnlyLine(caption.get()).glyphs;
  // One glyph per character, in text order; the fixed indexes below rely on it.
  ASSERT_EQ(glyphs.size(), 9u);
  std::set<std::uint32_t> ids;
  for (const auto& glyph : glyphs) {
    EXPECT_NE(glyph.glyph, 0u) << "a missing-glyph box";
    ids.insert(glyph.glyph);
  }
  // 字 appears twice; every other character is its own glyph.
  EXPECT_EQ(ids.size(), 8u);
  EXPECT_EQ(glyphs[2].glyph, glyphs[5].glyph);
}

// Shin is the first letter typed, so right-to-left order must give it the largest x of the four
// glyphs.
TEST(Scripts, HebrewWordStartsOnTheRight) {
  const std::uint32_t shin = GlyphOf("ש");
  auto caption = MakeCaption("שלום");
  const auto& glyphs = OnlyLine(caption.get()).glyphs;
  ASSERT_EQ(glyphs.size(), 4u);
  // Searches by position and not by index, so this check holds whatever order the glyphs are
  // stored in.
  const auto rightmost = std::max_element(glyphs.begin(), glyphs.end(),
                                          [](const auto& a, const auto& b) { return a.x < b.x; });
  EXPECT_EQ(rightmost->glyph, shin);
  EXPECT_EQ(glyphs.front().glyph == shin, false) << "drawn left to right";
}

// The leading Latin letter makes the paragraph left to right. The Hebrew run is turned round in
// its place, so the glyphs go a, final mem, vav, lamed, shin, z.
TEST(Scripts, HebrewInsideLatinIsReversedOnlyItself) {
  const std::uint32_t a = GlyphOf("a"), z = GlyphOf("z");
  const std::uint32_t shin = GlyphOf("ש"), mem = GlyphOf("ם");
  auto caption = MakeCaption("a שלום z");
  const auto& glyphs = OnlyLine(caption.get()).glyphs;
  std::vector<std::uint32_t> order;
  for (const auto& glyph : glyphs) order.push_back(glyph.glyph);
  // Index of the glyph's first occurrence, or order.size() when the line does not hold it.
  const auto at = [&order](std::uint32_t id) {
    return std::find(order.begin(), order.end(), id) - order.begin();
  };
  EXPECT_LT(at(a), at(mem));
  EXPECT_LT(at(mem), at(shin)) << "final mem left of shin";
  EXPECT_LT(at(shin), at(z));
}

// If the letters did not join, the word would be just its five isolated letters side by side.
TEST(Scripts, ArabicLettersJoin) {
  const std::int32_t word = Advance("مرحبا");
  std::int32_t isolated = 0;
  for (const char* letter : {"م", "ر", "ح", "ب", "ا"}) isolated += Advance(letter);
  EXPECT_NE(word, isolated);
  // Joined forms differ from the isolated ones, not only their spacing.
  auto caption = MakeCaption("مرحبا");
  std::set<std::uint32_t> joined;
  for (const auto& glyph : OnlyLine(caption.get()).glyphs) joined.insert(glyph.glyph);
  // Meem opens the word and joins the letter after it, so it must take its initial form and its
  // isolated glyph must not appear.
  EXPECT_EQ(joined.count(GlyphOf("م")), 0u);
}

TEST(Scripts, ThaiAndCjkComeFromFallbackFaces) {
  auto caption = MakeCaption("Aไทย中");
  const auto& glyphs = OnlyLine(caption.get()).glyphs;
  ASSERT_GE(glyphs.size(), 5u);
  std::set<std::uint32_t> faces;
  for (const auto& glyph : glyphs) {
    EXPECT_NE(glyph.glyph, 0u);
    faces.insert(glyph.face);
  }
  // Exactly three also means that the Thai letters share one face. The count needs a font setup in
  // which no chosen face covers two of the scripts.
  EXPECT_EQ(faces.size(), 3u) << "Latin, Thai and CJK each from its own face";
}

TEST(Scripts, MixedLineRendersInOneCall) {
  auto caption = MakeCaption("Café Привет Ελληνικά שלום مرحبا ไทย 中文");
  const auto& glyphs = OnlyLine(caption.get()).glyphs;
  for (const auto& glyph : glyphs) EXPECT_NE(glyph.glyph, 0u);
  // Positions only grow: one visual order across every run.
  for (std::size_t i = 1; i < glyphs.size(); ++i) EXPECT_LE(glyphs[i - 1].x, glyphs[i].x + 64);
  TestFrame frame(TEXTBURN_FORMAT_BGRX, 900, 60, false);
  // Copied before painting, because the changed pixels are counted against it.
  const auto before = frame.Copy();
  ASSERT_EQ(textburn_caption_paint(caption.get(), &frame.frame()), TEXTBURN_OK);
  textburn_rect extent{};
  ASSERT_EQ(textburn_caption_get_extent(caption.get(), 900, 60, &extent), TEXTBURN_OK);
  // Both numbers are floors, not measured sizes: they rule out a line that is mostly missing or
  // hardly drawn.
  EXPECT_GT(extent.width, 400);
  EXPECT_GT(Count(Changed(frame, before)), 1000);
}

}  // namespace
}  // namespace textburn::test
