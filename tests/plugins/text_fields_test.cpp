// What a frame's times give the fields of the element's text, and the plain text of Pango
// markup.
#include "text_fields.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Times are in nanoseconds. The 64-bit type keeps products such as 1800 * 1001 * kSecond from
// overflowing an int.
constexpr uint64_t kSecond = 1000000000;
constexpr uint64_t kNone = TEXTBURN_FIELD_TIME_NONE;

// The table below fills this by position, so the order of members matters. The cases show
// running_time driving %{timecode}, stream_time driving %{time}, and the rate as a fraction, with
// 0/1 for an unknown rate.
struct FrameTimes {
  uint64_t frame;
  uint64_t running_time;
  uint64_t stream_time;
  int32_t rate_num, rate_den;
};

// The element's text expanded as the element does it: the library's template, given the
// values the frame's times make.
std::string Expand(const std::string& text, const FrameTimes& times) {
  // Freed by hand below, so nothing may return early in between. The checks are EXPECT, which
  // carries on after a failure; ASSERT would not compile in a function that returns a value.
  textburn_template* parsed = textburn_template_new();
  EXPECT_EQ(textburn_template_parse(parsed, text.data(), text.size()), TEXTBURN_OK)
      << textburn_template_last_error(parsed);
  // A rate of 0/1 must be accepted here too: the unknown-rate case expects dashes in the text, not
  // an error.
  EXPECT_EQ(textburn_template_set_clock(parsed, times.rate_num, times.rate_den, nullptr, 0),
            TEXTBURN_OK);
  const textburn_template_values values =
      textburn_frame_field_values(parsed, times.frame, times.running_time, times.stream_time);
  // The capacity is asked of the parsed template, so parsing has to come first.
  std::vector<char> out(textburn_template_capacity(parsed));
  const size_t length = textburn_template_expand(parsed, &values, out.data(), out.size());
  // The returned length leaves out the terminating NUL. Comparing it with the C string's length
  // also catches a NUL written in the middle of the text.
  EXPECT_EQ(length, std::string(out.data()).size());
  textburn_template_free(parsed);
  return out.data();
}

// The name becomes part of the test's name, so names must still differ once their punctuation is
// replaced.
struct FieldCase {
  const char* name;
  const char* text;
  FrameTimes times;
  const char* expected;
};

// The element's fields are the library's: the cases marked "now" changed with them (a
// drop-frame timecode at 29.97, %{time} in seconds, dashes where the rate is not known, "%%" a
// percent sign).
const FieldCase kFieldCases[] = {
    {"no field", "plain 100%", {7, 0, 0, 25, 1}, "plain 100%"},
    {"now a percent sign", "100%%", {7, 0, 0, 25, 1}, "100%"},
    {"frame", "#%{frame}", {41, 0, 0, 25, 1}, "#41"},
    {"largest frame", "%{frame}", {UINT64_MAX, 0, 0, 25, 1}, "9223372036854775807"},
    {"timecode at 25",
     "%{timecode}",
     {0, (3600 + 2 * 60 + 3) * kSecond + 480000000, 0, 25, 1},
     "01:02:03:12"},
    {"timecode rounds to the nearest frame", "%{timecode}", {0, 39999999, 0, 25, 1}, "00:00:00:01"},
    {"now drop-frame at 30000/1001",
     "%{timecode}",
     {0, 30 * 1001 * kSecond / 30000, 0, 30000, 1001},
     "00:00:01;00"},
    {"now drop-frame at 30000/1001, frame 1800",
     "%{timecode}",
     {0, 1800 * 1001 * kSecond / 30000, 0, 30000, 1001},
     "00:01:00;02"},
    {"drop-frame at 60000/1001, frame 3600",
     "%{timecode}",
     {0, 3600 * 1001 * kSecond / 60000, 0, 60000, 1001},
     "00:01:00;04"},
    {"now dashes at an unknown rate",
     "%{timecode}",
     {0, 61 * kSecond + 500000000, 0, 0, 1},
     "--:--:--:--"},
    {"timecode of an unknown time", "%{timecode}", {0, kNone, 0, 25, 1}, "--:--:--:--"},
    {"now dashes past 2^63 ns", "%{timecode}", {0, UINT64_MAX - 1, 0, 1, 1}, "--:--:--:--"},
    {"largest timecode", "%{timecode}", {0, INT64_MAX, 0, 1, 1}, "23:47:17:00"},
    {"now time in seconds",
     "%{time}",
     {0, 0, (2 * 3600 + 59) * kSecond + 7000000, 25, 1},
     "7259.007"},
    {"the former time as %{pts:hms}",
     "%{pts:hms}",
     {0, 0, (2 * 3600 + 59) * kSecond + 7000000, 25, 1},
     "02:00:59.007"},
    {"time of an unknown position", "%{time}", {0, 0, kNone, 25, 1}, "-.---"},
    {"every field, twice",
     "%{frame} %{time} %{timecode}|%{frame}%{time}%{timecode}",
     {3, 2 * kSecond, kSecond, 2, 1},
     "3 1.000 00:00:02:00|31.00000:00:02:00"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in FieldCase's namespace.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class FieldsTest : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldsTest, Expands) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(Expand(c.text, c.times), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldsTest, testing::ValuesIn(kFieldCases),
                         [](const testing::TestParamInfo<FieldCase>& tested) {
                           std::string name;
                           // GoogleTest takes only letters, digits and underscores in these names:
                           // "timecode at 25" becomes "timecode_at_25". The cast matters because
                           // std::isalnum is undefined for a negative char.
                           for (const char* p = tested.param.name; *p; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

struct MarkupCase {
  const char* markup;
  const char* text;
};

// A '>' inside a quoted attribute does not end the tag, and an unclosed tag swallows the rest of
// the text. References that cannot be decoded stay as written: an unknown name, no digits, zero, a
// surrogate (D800), a value past 10FFFF, or a missing semicolon.
const MarkupCase kMarkupCases[] = {
    {"plain", "plain"},
    {"<i>Hello</i>, <b>world</b>", "Hello, world"},
    {"<span foreground=\"a>b\" font='x>y'>in</span>", "in"},
    {"a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;", "a & b <c> \"d\" 'e'"},
    {"&#65;&#x42;&#X43; &#x20AC; &#128512;", "ABC \xE2\x82\xAC \xF0\x9F\x98\x80"},
    {"&nbsp; &#; &#x; &#0; &#xD800; &#x110000; &amp",
     "&nbsp; &#; &#x; &#0; &#xD800; &#x110000; &amp"},
    {"two\nlines", "two\nlines"},
    {"unclosed <b", "unclosed "},
};

TEST(Markup, TagsGoAndEntitiesAreDecoded) {
  for (const MarkupCase& c : kMarkupCases) {
    // Room for the whole markup and a terminator. The non-zero fill keeps a missing terminator
    // from passing unnoticed, as it would in a zeroed buffer.
    std::vector<char> out(std::string(c.markup).size() + 1, '\x7f');
    const size_t length = textburn_markup_to_text(c.markup, out.data());
    EXPECT_EQ(std::string(out.data()), c.text) << c.markup;
    // The length counts UTF-8 bytes, not characters: the numeric references case gives 12, with
    // three for the euro sign and four for the emoji.
    EXPECT_EQ(length, std::string(c.text).size()) << c.markup;
  }
}

// Source and destination are the same buffer, so writing must not overtake reading; here 14 bytes
// shrink to 3. The text is a char array because a string literal may not be written to.
TEST(Markup, ConvertsInPlace) {
  char text[] = "<b>a&amp;b</b>";
  textburn_markup_to_text(text, text);
  EXPECT_STREQ(text, "a&b");
}

}  // namespace
