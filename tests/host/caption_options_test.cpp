// The caption options: colours with opacity, the text's line breaks and dropped control
// characters, and what each option's value may be.
#include <gtest/gtest.h>

#include "host/caption_options.h"

namespace textburn::host {
namespace {

TEST(RgbaTest, WrittenForms) {
  const struct {
    const char* text;
    Rgba colour;
  } cases[] = {
      {"white", 0xFFFFFFFF},         {"#102030", 0x102030FF}, {"#10203040", 0x10203040},
      {"#f80", 0xFF8800FF},          {"1,2,3", 0x010203FF},   {"black@0.5", 0x00000080},
      {"gold@1", 0xFFD700FF},        {"gold@0", 0xFFD70000},  {"#102030@0.25", 0x10203040},
      {"#102030FF@0.5", 0x10203080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Rgba colour = 0;
    std::string error;
    ASSERT_TRUE(ParseRgba(c.text, &colour, &error)) << error;
    EXPECT_EQ(colour, c.colour);
  }
  for (const char* text : {"", "#1020304", "#102030GG", "white@", "white@1.5", "white@-1",
                           "white@x", "nocolour@0.5", "@0.5"}) {
    SCOPED_TRACE(text);
    Rgba colour;
    std::string error;
    EXPECT_FALSE(ParseRgba(text, &colour, &error));
    EXPECT_NE(error.find(text), std::string::npos) << error;
  }
}

TEST(CaptionTextTest, LineBreaksAndControlCharacters) {
  const struct {
    const char* written;
    const char* text;
    const char* warning;
  } cases[] = {
      {"one\\ntwo", "one\ntwo", nullptr},
      {"one\ntwo", "one\ntwo", nullptr},
      {"one\r\ntwo", "one\ntwo", nullptr},
      {"a\tb", "a\tb", nullptr},
      {"a\x01"
       "b\x7f",
       "ab", "2 control characters dropped"},
      {"a\xC2\x85"
       "b",
       "ab", "1 control character dropped"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", nullptr},  // é is no control character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    std::vector<std::string> warnings;
    EXPECT_EQ(CaptionText(c.written, &warnings), c.text);
    if (c.warning) {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    } else {
      EXPECT_TRUE(warnings.empty());
    }
  }
}

bool Read(const std::vector<std::string>& arguments, CaptionOptions* options, std::string* error) {
  std::vector<OptionKind> kinds;
  AddCaptionOptionKinds(&kinds);
  ParsedArguments parsed;
  if (!ParseArguments(arguments, kinds, &parsed, error)) return false;
  return ReadCaptionOptions(parsed, true, options, error);
}

TEST(CaptionOptionsTest, Values) {
  CaptionOptions options;
  std::string error;
  ASSERT_TRUE(Read({"--text",       "Hi",     "--size",         "2000",     "--anchor",
                    "bottom-right", "--pos",  "-10,-20",        "--margin", "8",
                    "--align",      "center", "--outline",      "2.5:red",  "--shadow",
                    "3,-4",         "--box",  "6:#00000080",    "--color",  "gold@0.5",
                    "--bold",       "--mono", "--line-spacing", "1.25",     "--letter-spacing",
                    "-1.5"},
                   &options, &error))
      << error;
  EXPECT_EQ(options.text, "Hi");
  EXPECT_EQ(*options.size, kMaxCaptionSize);
  ASSERT_EQ(options.warnings.size(), 1u);
  EXPECT_EQ(options.warnings[0], "--size 2000 capped at 1000 pixels");
  EXPECT_EQ(*options.anchor, 8);
  EXPECT_EQ(options.dx, -10);
  EXPECT_EQ(options.dy, -20);
  EXPECT_EQ(*options.margin, 8);
  EXPECT_EQ(*options.align, 1);
  EXPECT_EQ(*options.outline, 2.5);
  EXPECT_EQ(options.outlineColour, 0xFF0000FFu);
  EXPECT_EQ(options.shadow->first, 3);
  EXPECT_EQ(options.shadow->second, -4);
  EXPECT_EQ(*options.box, 6);
  EXPECT_EQ(options.boxColour, 0x00000080u);
  EXPECT_EQ(*options.colour, 0xFFD70080u);
  EXPECT_TRUE(options.bold);
  EXPECT_FALSE(options.italic);
  EXPECT_TRUE(options.mono);
  EXPECT_EQ(*options.lineSpacing, 1.25);
  EXPECT_EQ(*options.letterSpacing, -1.5);
}

TEST(CaptionOptionsTest, RefusesBadValues) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{}, "--text is required"},
      {{"--text", ""}, "--text is required"},
      {{"--text", "a", "--text-file", "b"}, "give one of them"},
      {{"--text", "a", "--font", "x", "--font-file", "y"}, "give one of them"},
      {{"--text", "a", "--size", "0"}, "--size: expected a size"},
      {{"--text", "a", "--size", "big"}, "--size: expected a size"},
      {{"--text", "a", "--anchor", "middle"}, "--anchor: expected top-left"},
      {{"--text", "a", "--align", "justify"}, "--align: expected left"},
      {{"--text", "a", "--pos", "1"}, "--pos: expected X,Y"},
      {{"--text", "a", "--margin", "-1"}, "--margin: expected pixels"},
      {{"--text", "a", "--outline", "x:red"}, "--outline: expected PX[:COLOUR]"},
      {{"--text", "a", "--outline", "2:nocolour"}, "--outline: invalid colour 'nocolour'"},
      {{"--text", "a", "--shadow", "2"}, "--shadow: expected DX,DY[:COLOUR]"},
      {{"--text", "a", "--box", "-2"}, "--box: expected PAD[:COLOUR]"},
      {{"--text", "a", "--color", "red@2"}, "--color: invalid opacity '2'"},
      {{"--text", "a", "--line-spacing", "0"}, "--line-spacing: expected a factor"},
      {{"--text", "a", "--line-spacing", "11"}, "--line-spacing: expected a factor"},
      {{"--text", "a", "--letter-spacing", "2px"}, "--letter-spacing: expected pixels"},
      {{"--text", "a", "--letter-spacing", "1001"}, "--letter-spacing: expected pixels"},
      {{"--text-file", "/no/such/file"}, "--text-file: /no/such/file: cannot open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    CaptionOptions options;
    std::string error;
    EXPECT_FALSE(Read(c.arguments, &options, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace textburn::host
