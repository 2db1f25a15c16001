// The per-frame fields of the element's text and the plain text of Pango markup.
#include "text_fields.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Times are in nanoseconds.
constexpr uint64_t kSecond = 1000000000;
constexpr uint64_t kNone = TEXTBURN_FIELD_TIME_NONE;

// Sizes the buffer with the library's own capacity figure, and checks for every case that the
// returned length leaves out the terminator and matches the first NUL in the output.
std::string Expand(const std::string& text, const textburn_field_values& values) {
  std::vector<char> out(textburn_fields_capacity(text.c_str()));
  const size_t length = textburn_fields_expand(text.c_str(), &values, out.data(), out.size());
  EXPECT_EQ(length, std::string(out.data()).size());
  return out.data();
}

// The values are, in order, the frame number, the time behind %{timecode}, the time behind
// %{time}, and the frame rate as numerator and denominator.
struct FieldCase {
  const char* name;
  const char* text;
  textburn_field_values values;
  const char* expected;
};

// At 25 frames a second 480 ms is frame 12, and 39999999 ns, a hair under one 40 ms frame, rounds
// to frame 1. At 30000/1001, thirty frames last 1.001 s yet read as one second. A zero numerator
// means an unknown rate: the seconds remain and the frame part is 00. The largest time ends in 34
// minutes and 33.7 seconds, which at one frame a second rounds up to 34:34.
const FieldCase kFieldCases[] = {
    {"no field", "plain 100%", {7, 0, 0, 25, 1}, "plain 100%"},
    {"frame", "#%{frame}", {41, 0, 0, 25, 1}, "#41"},
    {"largest frame", "%{frame}", {UINT64_MAX, 0, 0, 25, 1}, "18446744073709551615"},
    {"timecode at 25",
     "%{timecode}",
     {0, (3600 + 2 * 60 + 3) * kSecond + 480000000, 0, 25, 1},
     "01:02:03:12"},
    {"timecode rounds to the nearest frame", "%{timecode}", {0, 39999999, 0, 25, 1}, "00:00:00:01"},
    {"timecode at 30000/1001 counts 30 per second",
     "%{timecode}",
     {0, 30 * 1001 * kSecond / 30000, 0, 30000, 1001},
     "00:00:01:00"},
    {"timecode of an unknown rate",
     "%{timecode}",
     {0, 61 * kSecond + 500000000, 0, 0, 1},
     "00:01:01:00"},
    {"timecode of an unknown time", "%{timecode}", {0, kNone, 0, 25, 1}, "--:--:--:--"},
    {"largest timecode", "%{timecode}", {0, UINT64_MAX - 1, 0, 1, 1}, "5124095:34:34:00"},
    {"time", "%{time}", {0, 0, (2 * 3600 + 59) * kSecond + 7000000, 25, 1}, "02:00:59.007"},
    {"time of an unknown position", "%{time}", {0, 0, kNone, 25, 1}, "--:--:--.---"},
    {"every field, twice",
     "%{frame} %{time} %{timecode}|%{frame}%{time}%{timecode}",
     {3, 2 * kSecond, kSecond, 2, 1},
     "3 00:00:01.000 00:00:02:00|300:00:01.00000:00:02:00"},
    {"unknown names and broken ones stay",
     "%{foo} %{frame %frame} %{ %",
     {5, 0, 0, 1, 1},
     "%{foo} %{frame %frame} %{ %"},
};

// GoogleTest finds this by argument type and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class FieldsTest : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldsTest, Expands) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(Expand(c.text, c.values), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldsTest, testing::ValuesIn(kFieldCases),
                         [](const testing::TestParamInfo<FieldCase>& tested) {
                           // Test names can't hold spaces or punctuation, so "timecode at 25"
                           // becomes timecode_at_25. Names must still be unique after this
                           // replacement. The cast is needed because isalnum is undefined for
                           // negative char values.
                           std::string name;
                           for (const char* p = tested.param.name; *p; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

TEST(Fields, PresentOnlyForKnownNames) {
  EXPECT_FALSE(textburn_fields_present("plain 100% %{foo} %{frame"));
  EXPECT_TRUE(textburn_fields_present("a %{frame}"));
  // A percent sign doesn't escape the next one: the second still opens a field.
  EXPECT_TRUE(textburn_fields_present("%%{time}"));
  EXPECT_TRUE(textburn_fields_present("%{timecode}"));
}

// The capacity holds the longest value of every field however many there are; a short buffer
// truncates instead of overrunning.
TEST(Fields, CapacityHoldsTheLongestValues) {
  const std::string text = "%{timecode}%{frame}%{time}%{timecode}%{frame}";
  // The frame number takes 20 digits, and the huge rate stretches the frame part of the timecode
  // to ten.
  const textburn_field_values longest = {UINT64_MAX, UINT64_MAX - 1, UINT64_MAX - 1, INT32_MAX, 1};
  // Sixteen guard bytes follow the stated capacity; expansion is told only the capacity, so a
  // changed guard byte reveals an overrun.
  std::vector<char> out(textburn_fields_capacity(text.c_str()) + 16, '\x7f');
  const size_t capacity = textburn_fields_capacity(text.c_str());
  const size_t length = textburn_fields_expand(text.c_str(), &longest, out.data(), capacity);
  EXPECT_LT(length, capacity);
  for (size_t i = capacity; i < out.size(); ++i) EXPECT_EQ(out[i], '\x7f') << i;

  std::vector<char> small(12, '\x7f');
  // The buffer has 12 bytes but only 10 are declared, leaving two as guards. The result is the
  // length actually written, not the length wanted, so it indexes the terminator.
  const size_t cut = textburn_fields_expand(text.c_str(), &longest, small.data(), 10);
  EXPECT_LT(cut, 10u);
  EXPECT_EQ(small[cut], '\0');
  EXPECT_EQ(small[10], '\x7f');
}

struct MarkupCase {
  const char* markup;
  const char* text;
};

// A > inside a quoted attribute doesn't close the tag, and an unclosed tag is dropped up to the
// end. References stay as written when they are unnamed here, lack digits or a semicolon, or give
// zero, a surrogate or a value above 0x10FFFF.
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
    // Room for the markup and its terminator is enough, because the plain text is never longer
    // than its markup.
    std::vector<char> out(std::string(c.markup).size() + 1, '\x7f');
    const size_t length = textburn_markup_to_text(c.markup, out.data());
    EXPECT_EQ(std::string(out.data()), c.text) << c.markup;
    EXPECT_EQ(length, std::string(c.text).size()) << c.markup;
  }
}

// Source and destination are the same array, so writing must never overtake reading; here 14
// characters shrink to 3.
TEST(Markup, ConvertsInPlace) {
  char text[] = "<b>a&amp;b</b>";
  textburn_markup_to_text(text, text);
  EXPECT_STREQ(text, "a&b");
}

}  // namespace
