// Word wrap: the greedy breaking of a paragraph against a table of measured characters, the
// opportunities of Latin, CJK and Thai text, and wrapped captions whose every line fits.
#include "caption/wrap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "caption/line_breaks.h"
#include "caption_fixture.h"

namespace textburn::caption {
namespace {

// A paragraph written as characters of one unit each ('|' before a character: a line may start
// there; '+' after one: it joins the cluster before it, no advance of its own; ' ' hangs).
struct Written {
  std::vector<std::int32_t> advance;
  std::vector<std::uint8_t> clusterStart, breakBefore, space;
  std::string text;
  explicit Written(const std::string& pattern) {
    bool mayBreak = false;
    for (char c : pattern) {
      if (c == '|') {
        mayBreak = true;
        continue;
      }
      const bool joins = c == '+';
      advance.push_back(joins ? 0 : 64);
      clusterStart.push_back(!joins);
      breakBefore.push_back(mayBreak);
      space.push_back(c == ' ');
      text += c;
      mayBreak = false;
    }
  }
  std::string Wrap(int units, WrapMode mode) const {
    Paragraph p;
    p.count = text.size();
    p.advance = advance.data();
    p.clusterStart = clusterStart.data();
    p.breakBefore = breakBefore.data();
    p.space = space.data();
    std::vector<LineRange> lines;
    WrapParagraph(p, std::int64_t{units} * 64, mode, &lines);
    std::string out;
    for (const LineRange& line : lines)
      out += (out.empty() ? "" : "/") + text.substr(line.begin, line.end - line.begin);
    return out;
  }
};

TEST(Wrap, GreedyAtOpportunitiesSpacesHangALongWordBrokenByClusters) {
  const struct {
    const char* paragraph;
    int width;
    WrapMode mode;
    const char* lines;
  } cases[] = {
      {"one |two |three", 20, WrapMode::kWordsClusters, "one two three"},
      {"one |two |three", 8, WrapMode::kWordsClusters, "one two/three"},
      {"one |two |three", 7, WrapMode::kWordsClusters, "one two/three"},  // the space hangs
      {"one |two |three", 6, WrapMode::kWordsClusters, "one/two/three"},
      {"one   |two", 3, WrapMode::kWordsClusters, "one/two"},  // every space of a break hangs
      {"one |two ", 3, WrapMode::kWordsClusters, "one/two "},  // the text's own end keeps them
      {"abcdefgh |ij", 3, WrapMode::kWordsClusters, "abc/def/gh/ij"},
      {"abcdefgh |ij", 3, WrapMode::kWords, "abcdefgh/ij"},  // the word passes the width
      {"abcdefgh |ij", 3, WrapMode::kClusters, "abc/def/gh/ij"},
      {"a+b+cd+ef", 2, WrapMode::kWordsClusters, "a+b+/cd+/ef"},  // clusters stay whole
      {"ab+c", 2, WrapMode::kWordsClusters, "ab+/c"},
      {"a+++b", 1, WrapMode::kClusters, "a+++/b"},
      {"x", 1, WrapMode::kWordsClusters, "x"},
      {"wide", 0, WrapMode::kWordsClusters, "w/i/d/e"},  // at least a cluster a line
      {"a|b|c|d", 2, WrapMode::kWords, "ab/cd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paragraph);
    EXPECT_EQ(Written(c.paragraph).Wrap(c.width, c.mode), c.lines) << "width " << c.width;
  }
}

std::u32string Decode(const std::string& utf8) {
  DecodedText text;
  std::string message;
  EXPECT_EQ(DecodeUtf8(utf8.data(), utf8.size(), 1 << 20, &text, &message), TEXTBURN_OK);
  return std::u32string(text.codePoints.begin(), text.codePoints.end());
}

// The text with '|' where a line may start.
std::string Marked(const std::string& utf8) {
  const std::u32string text = Decode(utf8);
  LineBreaks breaks;
  std::vector<std::uint8_t> before;
  breaks.Find(text.data(), text.size(), &before);
  std::string out;
  std::size_t byte = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (before[i]) out += '|';
    const char32_t c = text[i];
    const std::size_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    out += utf8.substr(byte, length);
    byte += length;
  }
  return out;
}

TEST(Wrap, OpportunitiesOfLatinCjkAndThai) {
  const struct {
    const char* text;
    const char* marked;
  } cases[] = {
      {"one two-three (four)", "one |two-|three |(four)"},
      {"a, b. 12.5%", "a, |b. |12.5%"},
      {"中文字符。", "中|文|字|符。"},
      // Thai has no spaces: the dictionary finds its words (on Windows too, beside the DLL).
      {"ภาษาไทยง่าย", "ภาษา|ไทย|ง่าย"},
      {"Hi ภาษาไทย", "Hi |ภาษา|ไทย"},
  };
  for (const auto& c : cases) EXPECT_EQ(Marked(c.text), c.marked);
}

}  // namespace
}  // namespace textburn::caption

namespace textburn::test {
namespace {

// Every line of a wrapped caption fits the width (but a cluster alone), no character is lost,
// and a caption narrower than the width is as without wrapping.
TEST(WrappedCaption, EveryLineFitsAndNothingIsLost) {
  const char* const texts[] = {
      "The quick brown fox jumps over the lazy dog, twice and again",
      "<b>Bold</b> and <span size='30px'>large</span> words in a long styled line",
      "中文字符换行测试，中文字符换行测试",
      "ภาษาไทยไม่มีช่องว่างระหว่างคำ",
      "Supercalifragilisticexpialidocious",
  };
  for (const char* text : texts) {
    for (int width : {60, 120, 200}) {
      SCOPED_TRACE(std::string(text) + " at " + std::to_string(width));
      auto caption = MakeCaption("", 20);
      ASSERT_EQ(textburn_caption_set_wrap(caption.get(), TEXTBURN_WRAP_WORD_CHAR, width),
                TEXTBURN_OK);
      ASSERT_EQ(textburn_caption_set_markup(caption.get(), text, std::strlen(text)), TEXTBURN_OK)
          << textburn_caption_last_error(caption.get());
      const auto& lines = Engine(caption.get()).lines();
      std::size_t glyphs = 0;
      for (const auto& line : lines) {
        glyphs += line.glyphs.size();
        if (line.glyphs.size() > 1) {
          EXPECT_LE(line.advance, width * 64);
        }
      }
      auto plain = MakeCaption("", 20);
      ASSERT_EQ(textburn_caption_set_markup(plain.get(), text, std::strlen(text)), TEXTBURN_OK);
      const auto& whole = Engine(plain.get()).lines();
      ASSERT_EQ(whole.size(), 1u);
      EXPECT_GT(lines.size(), 1u);
      // Only the spaces at the breaks go.
      EXPECT_LE(glyphs, whole[0].glyphs.size());
      EXPECT_GE(glyphs + lines.size(), whole[0].glyphs.size());
    }
  }
  auto narrow = MakeCaption("short", 20);
  auto wrapped = MakeCaption("short", 20);
  ASSERT_EQ(textburn_caption_set_wrap(wrapped.get(), TEXTBURN_WRAP_WORD, 500), TEXTBURN_OK);
  EXPECT_EQ(Engine(wrapped.get()).lines().size(), 1u);
  EXPECT_EQ(Engine(wrapped.get()).lines()[0].advance, Engine(narrow.get()).lines()[0].advance);
  for (const auto& bad :
       {std::make_pair(TEXTBURN_WRAP_WORD, 0), std::make_pair(TEXTBURN_WRAP_CHAR, 16385),
        std::make_pair(static_cast<textburn_wrap>(4), 100)}) {
    EXPECT_EQ(textburn_caption_set_wrap(wrapped.get(), bad.first, bad.second),
              TEXTBURN_ERROR_ARGUMENT);
  }
  EXPECT_EQ(textburn_caption_set_wrap(wrapped.get(), TEXTBURN_WRAP_NONE, 0), TEXTBURN_OK);
}

}  // namespace
}  // namespace textburn::test
