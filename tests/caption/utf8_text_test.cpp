/*
 * Checks how UTF-8 bytes become code points and lines, and what is refused. Three parameterized
 * suites share one path: a table of named cases supplies the bytes, the test body passes them to
 * DecodeUtf8 with a character limit, and the status, message, code points or line ranges are
 * compared. The limit is 100 where it should not matter and 5 where it is the subject. The last
 * two tests go through a caption handle instead and look at the lines its engine holds afterwards.
 */
#include "caption/utf8_text.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "caption_fixture.h"

namespace textburn::caption {
namespace {

// `bytes` is a std::string so that a case can contain a NUL. `name` becomes part of the test's
// name, so it must be unique in its suite and use just letters, digits and underscores.
struct Invalid {
  const char* name;
  std::string bytes;
  const char* reason;
};

// Cases print as their names.
void PrintTo(const Invalid& c, std::ostream* os) { *os << c.name; }

class InvalidUtf8 : public ::testing::TestWithParam<Invalid> {};

// The offset is where the bad sequence starts, not where decoding noticed it: in "ab\xC3(" the '('
// at byte 3 cuts the sequence, yet byte 2 is named. Each case therefore begins with two valid
// bytes.
TEST_P(InvalidUtf8, IsRefusedWithItsReasonAndOffset) {
  DecodedText text;
  std::string message;
  EXPECT_EQ(DecodeUtf8(GetParam().bytes.data(), GetParam().bytes.size(), 100, &text, &message),
            TEXTBURN_ERROR_TEXT);
  EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
  EXPECT_NE(message.find("at byte 2"), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos);
}

// ED A0 80 would be U+D800, F4 90 80 80 would be U+110000, and C0 AF spells '/' in two bytes. The
// NUL case gives its length, 4, since a plain literal would end after "ab" and be valid.
INSTANTIATE_TEST_SUITE_P(
    Sequences, InvalidUtf8,
    ::testing::Values(Invalid{"stray_continuation", "ab\x80", "cannot start"},
                      Invalid{"lead_byte_f8", "ab\xF8\x88\x80\x80\x80", "cannot start"},
                      Invalid{"cut_at_end", "ab\xE2\x82", "cut short"},
                      Invalid{"cut_by_ascii", "ab\xC3(", "cut short"},
                      Invalid{"overlong_slash", "ab\xC0\xAF", "overlong"},
                      Invalid{"overlong_three", "ab\xE0\x80\xAF", "overlong"},
                      Invalid{"surrogate", "ab\xED\xA0\x80", "surrogate"},
                      Invalid{"past_max", "ab\xF4\x90\x80\x80", "past U+10FFFF"},
                      Invalid{"nul", std::string("ab\0c", 4), "NUL"}),
    [](const auto& tested) { return tested.param.name; });

struct Split {
  const char* name;
  std::string bytes;
  std::vector<std::u32string> lines;
};

// Cases print as their names.
void PrintTo(const Split& c, std::ostream* os) { *os << c.name; }

class LineSplitting : public ::testing::TestWithParam<Split> {};

TEST_P(LineSplitting, BreaksAtNewlineAndCrLf) {
  DecodedText text;
  std::string message;
  ASSERT_EQ(DecodeUtf8(GetParam().bytes.data(), GetParam().bytes.size(), 100, &text, &message),
            TEXTBURN_OK)
      << message;
  std::vector<std::u32string> lines;
  // A range runs from `begin` up to but not including `end`, as indices into codePoints, and does
  // not take in the line break.
  for (const LineRange& line : text.lines)
    lines.emplace_back(text.codePoints.begin() + static_cast<std::ptrdiff_t>(line.begin),
                       text.codePoints.begin() + static_cast<std::ptrdiff_t>(line.end));
  EXPECT_EQ(lines, GetParam().lines);
}

// Empty text is one empty line, and a final newline opens another. "edges" holds U+FFFF and
// U+10FFFF, the last code points of three and four bytes.
INSTANTIATE_TEST_SUITE_P(
    Texts, LineSplitting,
    ::testing::Values(Split{"empty", "", {U""}}, Split{"one", "ab", {U"ab"}},
                      Split{"lf", "a\nb", {U"a", U"b"}}, Split{"crlf", "a\r\nb", {U"a", U"b"}},
                      Split{"trailing", "a\n", {U"a", U""}},
                      Split{"blank_middle", "a\n\r\nb", {U"a", U"", U"b"}},
                      Split{"lone_cr_dropped", "a\rb", {U"ab"}},
                      Split{"tab_is_space", "a\tb", {U"a b"}},
                      Split{"every_length",
                            "\x41\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                            {U"A\u00E9\u20AC\U0001F600"}},
                      Split{"edges", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF", {U"\uFFFF\U0010FFFF"}}),
    [](const auto& tested) { return tested.param.name; });

struct Counted {
  const char* name;
  std::string bytes;
  textburn_status status;
  const char* says;  // for a refusal
};

// Cases print as their names.
void PrintTo(const Counted& c, std::ostream* os) { *os << c.name; }

class CharacterLimit : public ::testing::TestWithParam<Counted> {};

// A limit of 5: characters and line breaks count, controls that are dropped do not.
TEST_P(CharacterLimit, CountsCharactersAndLineBreaks) {
  DecodedText text;
  std::string message;
  EXPECT_EQ(DecodeUtf8(GetParam().bytes.data(), GetParam().bytes.size(), 5, &text, &message),
            GetParam().status)
      << message;
  if (GetParam().status != TEXTBURN_OK) {
    EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
    // Storage must stop at the limit as well, not just the status report it.
    EXPECT_LE(text.codePoints.size() + text.lines.size(), 5u) << "no more is stored";
  }
}

// The offset names the first character over the limit: in "ab\ncde" the break is the third of
// five, so 'e' at byte 5 is too many. Six two-byte characters fail at byte 10, where the sixth
// starts.
INSTANTIATE_TEST_SUITE_P(
    Texts, CharacterLimit,
    ::testing::Values(Counted{"five_characters", "abcde", TEXTBURN_OK, ""},
                      Counted{"six_characters", "abcdef", TEXTBURN_ERROR_TOO_LARGE, "at byte 5"},
                      Counted{"four_and_a_break", "ab\ncd", TEXTBURN_OK, ""},
                      Counted{"five_and_a_break", "ab\ncde", TEXTBURN_ERROR_TOO_LARGE, "at byte 5"},
                      Counted{"crlf_is_one_break", "ab\r\ncd", TEXTBURN_OK, ""},
                      Counted{"breaks_alone", "\n\n\n\n\n\n", TEXTBURN_ERROR_TOO_LARGE,
                              "limit of 5 characters and line breaks at byte 5"},
                      Counted{"tab_counts", "abcd\t\t", TEXTBURN_ERROR_TOO_LARGE, "at byte 5"},
                      Counted{"dropped_controls_do_not", "ab\x01\x7F\rcde", TEXTBURN_OK, ""},
                      Counted{"multibyte", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
                              TEXTBURN_ERROR_TOO_LARGE, "at byte 10"}),
    [](const auto& tested) { return tested.param.name; });

TEST(CaptionText, InvalidTextIsAnErrorAndLeavesTheTextAsItWas) {
  auto caption = test::MakeCaption("Kept");
  // A count, not a reference to the glyphs, so it keeps the state from before the refused call.
  const auto glyphs = test::Engine(caption.get()).lines().at(0).glyphs.size();
  // The byte FF cannot occur in UTF-8, so the text fails at its last byte, after four valid
  // characters.
  EXPECT_EQ(textburn_caption_set_text(caption.get(), "Lost\xFF", 5), TEXTBURN_ERROR_TEXT);
  const std::string message = textburn_caption_last_error(caption.get());
  EXPECT_NE(message.find("invalid UTF-8"), std::string::npos) << message;
  ASSERT_EQ(test::Engine(caption.get()).lines().size(), 1u);
  EXPECT_EQ(test::Engine(caption.get()).lines()[0].glyphs.size(), glyphs);
  // The next call that succeeds clears the message.
  EXPECT_EQ(textburn_caption_set_anchor(caption.get(), TEXTBURN_ANCHOR_TOP), TEXTBURN_OK);
  EXPECT_STREQ(textburn_caption_last_error(caption.get()), "");
}

TEST(CaptionText, LineBreaksGiveTheSameLinesEitherWay) {
  auto unix = test::MakeCaption("one\ntwo");
  auto dos = test::MakeCaption("one\r\ntwo");
  textburn_rect a{}, b{};
  ASSERT_EQ(textburn_caption_get_extent(unix.get(), 400, 200, &a), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_get_extent(dos.get(), 400, 200, &b), TEXTBURN_OK);
  EXPECT_EQ(test::Engine(unix.get()).lines().size(), 2u);
  // Equal widths show that the '\r' adds nothing to the first line.
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
}

}  // namespace
}  // namespace textburn::caption
