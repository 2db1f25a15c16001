// What the command line means: colours, character sets and the conversion of the text to the
// font's code page, option splitting, the font description the options build, and how bytes of
// an input are shown in a message.
#include <gtest/gtest.h>

#include "host/charset.h"
#include "host/colour.h"
#include "host/command_line.h"
#include "host/report.h"
#include "host/text_options.h"

namespace textburn::host {
namespace {

// Follows command line text into values: colours, character set numbers, text converted to a code
// page, split options and integers, and then the caption options that ReadTextOptions builds out
// of a parsed command line. Tables of cases drive the tests, with a trace or message naming the
// case that fails. Refusals are checked for their wording as well as the false result, since the
// message has to tell the user what was wrong. Some conversion cases differ between Windows and
// other platforms.
TEST(ColourTest, AcceptsEveryWrittenForm) {
  struct Case {
    const char* text;
    int red, green, blue;
  };
  // The short form doubles each digit, so #f80 means FF 88 00 and its green is 136, where #FF8000
  // has 128. Names match in either case.
  const Case cases[] = {
      {"#FF8000", 255, 128, 0},        {"#ff8000", 255, 128, 0},     {"#f80", 255, 136, 0},
      {"12,34,255", 12, 34, 255},      {"0,0,0", 0, 0, 0},           {"gold", 255, 215, 0},
      {"Gold", 255, 215, 0},           {"aliceblue", 240, 248, 255},  // first in the table
      {"yellowgreen", 154, 205, 50},                                  // last in the table
      {"rebeccapurple", 102, 51, 153}, {"grey", 128, 128, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Rgb colour;
    std::string error;
    ASSERT_TRUE(ParseColour(c.text, &colour, &error)) << error;
    EXPECT_EQ(colour.red, c.red);
    EXPECT_EQ(colour.green, c.green);
    EXPECT_EQ(colour.blue, c.blue);
  }
}

TEST(ColourTest, RefusesMalformedColours) {
  // Near misses on each form: one digit too few or too many, a part above 255, a part left out.
  // golden begins with a known name but is not one, and aaa sorts before the first name in the
  // table and lacks the # that would make it hex.
  for (const char* text : {"", "#", "#12345", "#1234567", "#GG0000", "256,0,0", "1,2", "1,2,3,4",
                           "-1,0,0", " 1,2,3", "1,,3", "notacolour", "golden", "aaa"}) {
    SCOPED_TRACE(text);
    Rgb colour;
    std::string error;
    EXPECT_FALSE(ParseColour(text, &colour, &error));
    EXPECT_NE(error.find(std::string("'") + text + "'"), std::string::npos) << error;
  }
}

TEST(CharsetTest, NamesAndNumbers) {
  struct Case {
    const char* text;
    int value;
  };
  // A set may be given by name, with or without the _CHARSET ending and in either case, or as a
  // number that fits a byte.
  const Case cases[] = {{"ansi", 0},    {"ANSI_CHARSET", 0}, {"default", 1},
                        {"symbol", 2},  {"shiftjis", 128},   {"Russian", 204},
                        {"greek", 161}, {"oem", 255},        {"238", 238},
                        {"0", 0},       {"255", 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No row expects 99, so a call that returns true without storing a value is caught.
    std::uint8_t charset = 99;
    std::string error;
    ASSERT_TRUE(ParseCharset(c.text, &charset, &error)) << error;
    EXPECT_EQ(charset, c.value);
  }
  // 256 is the first number too large for a byte. _charset is the ending with no name before it,
  // and ansi_ carries only a piece of that ending.
  for (const char* text : {"", "256", "1000", "-1", "cyrillic", "_charset", "ansi_"}) {
    SCOPED_TRACE(text);
    std::uint8_t charset;
    std::string error;
    EXPECT_FALSE(ParseCharset(text, &charset, &error));
    EXPECT_NE(error.find("unknown character set"), std::string::npos);
  }
}

// Set 42 has no code page of its own. Plain ASCII passes under it on both platforms, but é is
// refused on Windows, as the next test shows, and goes through CP1252 elsewhere.
TEST(CharsetTest, ConvertsToTheCodePageOfTheCharacterSet) {
  struct Case {
    const char* utf8;
    std::uint8_t charset;
    const char* expected;
  };
  // Some literals are cut in two because a hex escape takes in every hex digit that follows: \x9F
  // directly before e would be read as the single escape \x9Fe. Joining the pieces would change
  // the bytes or fail to compile; the refusal table below does the same before its b.
  const Case cases[] = {
    {"plain ASCII", 0, "plain ASCII"},
    {"Gr\xC3\xBC\xC3\x9F"
     "e \xE2\x82\xAC",
     0,
     "Gr\xFC\xDF"
     "e \x80"},                                         // Grüße €, CP1252
    {"\xD0\x9F\xD1\x80\xD0\xB8", 204, "\xCF\xF0\xE8"},  // При, CP1251
    {"\xCE\xB1\xCE\xB2", 161, "\xE1\xE2"},              // αβ, CP1253
    {"\xC5\x81\xC3\xB3"
     "d\xC5\xBA",
     238,
     "\xA3\xF3"
     "d\x9F"},                         // Łódź, CP1250
    {"ASCII only", 42, "ASCII only"},  // unknown set, ASCII
#if defined(_WIN32)
    {"\xE6\x97\xA5\xE6\x9C\xAC", 128, "\x93\xFA\x96\x7B"},  // 日本, CP932
    {"\xC3\xA9", 2, "\xE9"},                                // symbol: bytes as given
#else
    // The Linux text services draw these sets through the Western code page.
    {"\xC3\xA9\xE2\x82\xAC", 128, "\xE9\x80"},  // é€, CP1252
    {"\xC3\xA9\xE2\x82\xAC", 255, "\xE9\x80"},
    {"\xC3\xA9\xE2\x82\xAC", 2, "\xE9\x80"},
    {"\xC3\xA9\xE2\x82\xAC", 42, "\xE9\x80"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::string converted, error;
    ASSERT_TRUE(ConvertToCharset(c.utf8, c.charset, &converted, &error)) << error;
    EXPECT_EQ(converted, c.expected);
  }
}

TEST(CharsetTest, RefusesWhatTheCodePageCannotHold) {
  struct Case {
    const char* utf8;
    std::uint8_t charset;
    const char* message;
  };
  // Positions in the message count from one, so the FF after ab is byte 3. C0 AF would be a
  // two-byte spelling of the slash, 2F, and ED A0 80 would decode to U+D800.
  const Case cases[] = {
    {"a\xE2\x86\x92"
     "b",
     0, "U+2192"},              // → has no CP1252 byte
    {"\xD0\x9F", 0, "U+041F"},  // Cyrillic in the Western set
    {"\xC4\x80", 2, "U+0100"},  // beyond a byte for a symbol font
#if defined(_WIN32)
    {"\xC3\xA9", 204, "U+00E9 '\xC3\xA9' has no encoding in code page 1251"},
    {"\xC3\xA9", 42, "character set 42 has no known code page"},
#else
    {"\xC3\xA9", 204, "U+00E9 '\xC3\xA9' has no encoding in CP1251"},
    // Double-byte sets are drawn in the Western code page here: their characters are refused.
    {"\xE6\x97\xA5", 128, "U+65E5 '\xE6\x97\xA5' has no encoding in CP1252 (character set 128)"},
#endif
    {"ab\xFF", 0, "not valid UTF-8 (at byte 3)"},
    {"\xC3", 0, "not valid UTF-8"},          // cut sequence
    {"\xC0\xAF", 0, "not valid UTF-8"},      // overlong
    {"\xED\xA0\x80", 0, "not valid UTF-8"},  // surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::string converted, error;
    EXPECT_FALSE(ConvertToCharset(c.utf8, c.charset, &converted, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(CommandLineTest, SplitsOptionsAndOperands) {
  const std::vector<OptionKind> kinds = {{"text", true}, {"bold", false}};
  ParsedArguments parsed;
  std::string error;
  // --text takes the next argument even when it starts with a dash, a later --text replaces the
  // earlier one, and -- turns the second --bold into an operand.
  ASSERT_TRUE(ParseArguments(
      {"in.bmp", "--text", "-5 and more", "--bold", "--text=last", "out.bmp", "--", "--bold"},
      kinds, &parsed, &error))
      << error;
  EXPECT_EQ(parsed.operands, (std::vector<std::string>{"in.bmp", "out.bmp", "--bold"}));
  EXPECT_EQ(parsed.Value("text"), "last");
  EXPECT_TRUE(parsed.Has("bold"));

  struct Bad {
    std::vector<std::string> arguments;
    const char* message;
  };
  // Options are known only through the table passed in, which here holds text and bold, so
  // --colour is refused.
  const Bad bad[] = {{{"--colour", "red"}, "unknown option '--colour'"},
                     {{"--text"}, "--text needs a value"},
                     {{"--bold=yes"}, "--bold takes no value"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.message);
    ParsedArguments ignored;
    EXPECT_FALSE(ParseArguments(b.arguments, kinds, &ignored, &error));
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
  }
}

TEST(CommandLineTest, IntegersAreWholeAndInRange) {
  std::int64_t a = 0, b = 0;
  EXPECT_TRUE(ParseInteger("42", 0, 100, &a));
  EXPECT_EQ(a, 42);
  // 101 and -1 lie one step outside the range. The long number still fits 64 bits, so it is the
  // range that refuses it, not an overflow.
  for (const char* text : {"", "-", "4x", "101", "-1", "1.5", "99999999999999"}) {
    EXPECT_FALSE(ParseInteger(text, 0, 100, &a)) << text;
  }
  EXPECT_TRUE(ParseIntegerPair("320x240", 'x', 1, 1000, &a, &b));
  EXPECT_EQ(a, 320);
  EXPECT_EQ(b, 240);
  // 0x240 is not hex here: it splits at the x into 0 and 240, and 0 is below the minimum of 1,
  // which holds for both halves.
  for (const char* text : {"320", "320x", "x240", "0x240", "320x240x3", "320,240"}) {
    EXPECT_FALSE(ParseIntegerPair(text, 'x', 1, 1000, &a, &b)) << text;
  }
}

// Uses the option table of the text options themselves. ASSERT_TRUE cannot be used in a function
// that returns a value, so a parse failure is recorded and the test goes on with whatever was
// parsed.
ParsedArguments Parse(const std::vector<std::string>& arguments) {
  std::vector<OptionKind> kinds;
  AddTextOptionKinds(&kinds);
  ParsedArguments parsed;
  std::string error;
  EXPECT_TRUE(ParseArguments(arguments, kinds, &parsed, &error)) << error;
  return parsed;
}

// Colour and position are not part of the font description, so giving them leaves the font unset.
TEST(TextOptionsTest, NoFontOptionMeansNoFont) {
  TextOptions options;
  std::string error;
  ASSERT_TRUE(
      ReadTextOptions(Parse({"--text", "hi", "--color", "red", "--pos", "3,4"}), &options, &error))
      << error;
  EXPECT_EQ(options.text, "hi");
  EXPECT_FALSE(options.font.has_value());
  ASSERT_TRUE(options.position.has_value());
  EXPECT_EQ(options.position->first, 3);
  EXPECT_EQ(options.position->second, 4);
  ASSERT_TRUE(options.colour.has_value());
  EXPECT_EQ(options.colour->red, 255);
}

TEST(TextOptionsTest, FontOptionsFillTheDescription) {
  TextOptions options;
  std::string error;
  ASSERT_TRUE(ReadTextOptions(
      Parse({"--text", "\xD0\x9F", "--font", "DejaVu Sans", "--size", "20", "--bold", "--italic",
             "--underline", "--strikeout", "--charset", "russian"}),
      &options, &error))
      << error;
  ASSERT_TRUE(options.font.has_value());
  const LOGFONTA& font = *options.font;
  EXPECT_EQ(font.lfHeight, -20);  // character height, not cell height
  EXPECT_EQ(font.lfWidth, 0);
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_EQ(font.lfItalic, 1);
  EXPECT_EQ(font.lfUnderline, 1);
  EXPECT_EQ(font.lfStrikeOut, 1);
  EXPECT_EQ(font.lfCharSet, 204);
  EXPECT_STREQ(font.lfFaceName, "DejaVu Sans");
  // The character set of the font also decides how the text is converted: П is D0 9F in UTF-8 and
  // the single byte CF in CP1251.
  EXPECT_EQ(options.text, "\xCF");
  EXPECT_FALSE(options.colour.has_value());

  // One style flag is enough to create a description. The height and weight not asked for stay 0,
  // which in a LOGFONT means the default, so the weight is not forced to 400.
  TextOptions justItalic;
  ASSERT_TRUE(ReadTextOptions(Parse({"--text", "x", "--italic"}), &justItalic, &error));
  ASSERT_TRUE(justItalic.font.has_value());
  EXPECT_EQ(justItalic.font->lfHeight, 0);
  EXPECT_EQ(justItalic.font->lfWeight, 0);
  EXPECT_EQ(justItalic.font->lfCharSet, 0);
  EXPECT_STREQ(justItalic.font->lfFaceName, "");
}

TEST(TextOptionsTest, BadValuesAreRefused) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  // The option's name is put in front of messages from the colour, character set and conversion
  // steps. With no --charset the arrow is refused, as it is under set 0 above. lfFaceName holds 32
  // bytes with its terminator, so 31 is the longest name that fits.
  const Case cases[] = {
      {{"--color", "red"}, "--text is required"},
      {{"--text", ""}, "--text is required"},
      {{"--text", "x", "--pos", "-1,0"}, "--pos: expected X,Y"},
      {{"--text", "x", "--pos", "1"}, "--pos: expected X,Y"},
      {{"--text", "x", "--size", "0"}, "--size: expected a character height"},
      {{"--text", "x", "--size", "big"}, "--size"},
      {{"--text", "x", "--color", "#12"}, "--color: invalid colour"},
      {{"--text", "x", "--charset", "klingon"}, "--charset: unknown character set"},
      {{"--text", "\xE2\x86\x92"}, "--text: character U+2192"},
      {{"--text", "x", "--font", "A face name that is longer than 31 bytes"},
       "--font: face name longer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TextOptions options;
    std::string error;
    EXPECT_FALSE(ReadTextOptions(Parse(c.arguments), &options, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// The limit counts bytes of the input, not characters shown, and the dots after the closing quote
// tell that something was cut. Valid UTF-8 stays readable; control characters and stray bytes
// become \x escapes. F5 80 80 80 is escaped because it would lie beyond U+10FFFF.
TEST(QuotedBytesTest, ShowsWhatATerminalWouldHide) {
  const struct {
    std::string bytes;
    std::size_t limit;
    const char* shown;
  } cases[] = {
      {"FRAME", 40, "'FRAME'"},
      {"FRAME\r", 40, "'FRAME\\x0D'"},
      {std::string("a\0b\x7F\x1B", 5), 40, "'a\\x00b\\x7F\\x1B'"},
      {"caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x98\x80", 40,
       "'caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x98\x80'"},
      {"\xFF\xC3(\xE2\x86", 40, "'\\xFF\\xC3(\\xE2\\x86'"},  // not UTF-8, and cut
      {"\xC0\xAF \xF5\x80\x80\x80", 40, "'\\xC0\\xAF \\xF5\\x80\\x80\\x80'"},
      {"abcdef", 4, "'abcd'..."},
      {"ab\xE2\x86\x92", 4, "'ab\\xE2\\x86'..."},  // a character cut by the limit
      {"", 40, "''"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(QuotedBytes(c.bytes, c.limit), c.shown);
  }
}

}  // namespace
}  // namespace textburn::host
