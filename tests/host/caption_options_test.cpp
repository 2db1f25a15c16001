// The caption options: colours with opacity, the text's line breaks and dropped control
// characters, and what each option's value may be.
#include <gtest/gtest.h>

#include <string>

#include "host/caption_engine.h"
#include "host/caption_options.h"
#include "textburn/caption.h"

namespace textburn::host {
namespace {

// A colour packs into 32 bits as red, green, blue, opacity from the top byte down, and one written
// without an opacity is opaque. An @ suffix scales 0 to 1 onto 0 to 255 with rounding: 0.5 gives
// 127.5, stored as 0x80, and 0.25 gives 63.75, stored as 0x40.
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
    // A failed ASSERT leaves the whole test, so the rows after it do not run; the trace set above
    // says which spelling stopped it.
    ASSERT_TRUE(ParseRgba(c.text, &colour, &error)) << error;
    EXPECT_EQ(colour, c.colour);
  }
  // The hex rows cover a seven-digit colour and a non-hex digit at each place of the opacity pair.
  // The rest cover an opacity that is missing, outside 0 to 1 or not a number, and a colour name
  // that is unknown or absent.
  for (const char* text : {"", "#1020304", "#102030GG", "#102030G0", "#1020300G", "white@",
                           "white@1.5", "white@-1", "white@x", "nocolour@0.5", "@0.5"}) {
    SCOPED_TRACE(text);
    Rgba colour;
    std::string error;
    EXPECT_FALSE(ParseRgba(text, &colour, &error));
    // The error has to quote the spelling that was refused. For the empty string this holds for
    // whatever error comes back, since find("") matches at 0; that row really rests on the false
    // return.
    EXPECT_NE(error.find(text), std::string::npos) << error;
  }
}

// A backslash followed by n becomes a line feed, as does CR LF, while a tab passes through.
// Dropped characters are counted as characters, not bytes: \xC2\x85 is the two-byte UTF-8 form of
// U+0085 and counts once. The literals are split after a hex escape because the escape would
// otherwise take the following b as another hex digit.
TEST(CaptionTextTest, LineBreaksAndControlCharacters) {
  const struct {
    const char* written;
    const char* text;
    // Null means that no warning may be given; otherwise this is a part of the one warning
    // expected.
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
      // All the drops in one text share a single warning: \x01 and \x7f together give one entry
      // that says 2, not two entries.
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    } else {
      EXPECT_TRUE(warnings.empty());
    }
  }
}

// Runs a command line through both stages as the tests need it: the kinds are filled first because
// ParseArguments sorts the words by them, then ReadCaptionOptions turns the parsed values into
// options. False can come from either stage, with the reason in `error`, so a test that expects a
// refusal does not see which stage made it.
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
  // One command line sets many options at once, so a value landing in the wrong field shows up.
  // Values such as -10,-20 and -1.5 begin with a dash and must still be read as values, not as
  // options.
  ASSERT_TRUE(Read({"--text",       "Hi",     "--size",         "2000",     "--anchor",
                    "bottom-right", "--pos",  "-10,-20",        "--margin", "8",
                    "--align",      "center", "--outline",      "2.5:red",  "--shadow",
                    "3,-4",         "--box",  "6:#00000080",    "--color",  "gold@0.5",
                    "--bold",       "--mono", "--line-spacing", "1.25",     "--letter-spacing",
                    "-1.5"},
                   &options, &error))
      << error;
  EXPECT_EQ(options.text, "Hi");
  // 2000 is above the largest size, so it is lowered and reported instead of refused. The
  // warning's text is compared whole, which ties this test to a limit of 1000.
  EXPECT_EQ(*options.size, TEXTBURN_MAX_SIZE);
  ASSERT_EQ(options.warnings.size(), 1u);
  EXPECT_EQ(options.warnings[0], "--size 2000 capped at 1000 pixels");
  // Anchor and alignment are held as the engine's numbers, so bottom-right reads as 8 and center
  // as 1.
  EXPECT_EQ(*options.anchor, 8);
  EXPECT_EQ(options.dx, -10);
  EXPECT_EQ(options.dy, -20);
  EXPECT_EQ(*options.margin, 8);
  EXPECT_EQ(*options.align, 1);
  EXPECT_EQ(*options.outline, 2.5);
  // The colour after the colon follows the same rules as --color: plain red gets full opacity,
  // while #00000080 for the box below keeps the 80 it was written with.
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
    // Matched anywhere in the error, so a row may give just the part that tells its refusal from
    // others.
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
      {{"--text", "a", "--wrap", "0"}, "--wrap: expected a width of 1 to 16384 pixels or auto"},
      {{"--text", "a", "--wrap", "wide"}, "--wrap: expected a width"},
      {{"--text", "a", "--wrap-mode", "hyphen"}, "--wrap-mode: expected word, char or word-char"},
      {{"--text-file", "/no/such/file"}, "--text-file: /no/such/file: cannot open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Fresh options for each row, so that nothing read for one row can hide or cause a refusal in
    // the next.
    CaptionOptions options;
    std::string error;
    EXPECT_FALSE(Read(c.arguments, &options, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// Each option's range is the engine's (caption.h): the value at the limit is read and the
// engine takes it, the value just past it is refused by the parser in one line that names the
// limit, before the engine is asked.
TEST(CaptionOptionsTest, RangesAreTheEngines) {
  // Writes a limit the way the messages do. std::to_string gives six decimals, so 2.5 comes as
  // 2.500000 and is cut to 2.5; 1000 comes as 1000.000000, is cut to "1000." and then loses the
  // point. The point stops the erasing, so the zeros of 1000 itself stay.
  const auto text = [](double value) {
    std::string written = std::to_string(value);
    written.erase(written.find_last_not_of('0') + 1);
    if (written.back() == '.') written.pop_back();
    return written;
  };
  const std::string outline = text(TEXTBURN_MAX_OUTLINE);
  const std::string shadow = text(TEXTBURN_MAX_SHADOW_OFFSET);
  const std::string box = text(TEXTBURN_MAX_BOX_PADDING);
  const std::string letters = text(TEXTBURN_MAX_LETTER_SPACING);
  const std::string wrap = text(TEXTBURN_MAX_WRAP_WIDTH);
  const std::string lines = text(TEXTBURN_MAX_LINE_SPACING);
  const std::string fewestLines = text(TEXTBURN_MIN_LINE_SPACING);
  // The two --shadow rows go past the limit once in each offset, the first upwards and the second
  // downwards. --line-spacing is tried at both its ends. --size has a row for its lower end only,
  // because a size above the upper end is capped, not refused, and is checked after the loop.
  const struct {
    const char* option;
    std::string atLimit;
    std::string pastLimit;
    std::string message;
  } cases[] = {
      {"--outline", outline, text(TEXTBURN_MAX_OUTLINE + 0.5),
       "--outline: expected PX[:COLOUR] with PX 0 to " + outline + ","},
      {"--shadow", shadow + ",-" + shadow, text(TEXTBURN_MAX_SHADOW_OFFSET + 1) + ",0",
       "--shadow: expected DX,DY[:COLOUR] with offsets -" + shadow + " to " + shadow + ","},
      {"--shadow", "0," + shadow, "0,-" + text(TEXTBURN_MAX_SHADOW_OFFSET + 1),
       "--shadow: expected DX,DY[:COLOUR] with offsets -" + shadow + " to " + shadow + ","},
      {"--box", box, text(TEXTBURN_MAX_BOX_PADDING + 1),
       "--box: expected PAD[:COLOUR] with PAD 0 to " + box + " pixels"},
      {"--letter-spacing", "-" + letters, text(TEXTBURN_MAX_LETTER_SPACING + 0.5),
       "--letter-spacing: expected pixels, -" + letters + " to " + letters + ","},
      {"--line-spacing", lines, text(TEXTBURN_MAX_LINE_SPACING + 0.01),
       "--line-spacing: expected a factor of the line height, " + fewestLines + " to " + lines},
      {"--line-spacing", fewestLines, text(TEXTBURN_MIN_LINE_SPACING - 0.01),
       "--line-spacing: expected a factor of the line height, " + fewestLines + " to " + lines},
      {"--wrap", wrap, text(TEXTBURN_MAX_WRAP_WIDTH + 1),
       "--wrap: expected a width of 1 to " + wrap + " pixels"},
      {"--size", text(TEXTBURN_MIN_SIZE), text(TEXTBURN_MIN_SIZE - 0.5),
       "--size: expected a size in pixels, " + text(TEXTBURN_MIN_SIZE) + " to " +
           text(TEXTBURN_MAX_SIZE)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.atLimit + " / " + c.pastLimit);
    CaptionOptions options;
    std::string error;
    ASSERT_TRUE(Read({"--text", "Hi", c.option, c.atLimit}, &options, &error)) << error;
    EXPECT_TRUE(options.warnings.empty());
#if defined(TEXTBURN_HOST_CAPTION)
    std::vector<std::string> warnings;
    // Builds with the caption engine also make a caption from the options just read; a null result
    // would mean that the parser lets through a value the engine turns down.
    EXPECT_NE(MakeCaption(options, &warnings, &error), nullptr) << error;
#endif
    CaptionOptions refused;
    EXPECT_FALSE(Read({"--text", "Hi", c.option, c.pastLimit}, &refused, &error));
    // Position 0 means the error must begin with the message, which is stricter than the search in
    // RefusesBadValues.
    EXPECT_EQ(error.find(c.message), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  // A size past the largest is capped there with a warning, as the README says.
  CaptionOptions options;
  std::string error;
  const std::string largest = text(TEXTBURN_MAX_SIZE);
  ASSERT_TRUE(Read({"--text", "Hi", "--size", largest}, &options, &error)) << error;
  EXPECT_TRUE(options.warnings.empty());
  // Reads into the same options as the line above. The single warning expected below therefore
  // also relies on the read at exactly the largest size having added none.
  ASSERT_TRUE(Read({"--text", "Hi", "--size", text(TEXTBURN_MAX_SIZE + 0.5)}, &options, &error));
  EXPECT_EQ(*options.size, TEXTBURN_MAX_SIZE);
  ASSERT_EQ(options.warnings.size(), 1u);
  EXPECT_EQ(options.warnings[0],
            "--size " + text(TEXTBURN_MAX_SIZE + 0.5) + " capped at " + largest + " pixels");
}

// Case does not matter, both spellings of centre are taken, and an underscore or a space serves as
// the hyphen. A centred half may be left out, so bottom and bottom-centre are the same anchor, and
// centre-left is the plain left one.
TEST(CaptionOptionsTest, AnchorAndAlignSpellings) {
  const struct {
    const char* option;
    const char* written;
    int value;
  } cases[] = {
      {"--anchor", "centre", TEXTBURN_ANCHOR_CENTER},
      {"--anchor", "center", TEXTBURN_ANCHOR_CENTER},
      {"--anchor", "Centre", TEXTBURN_ANCHOR_CENTER},
      {"--anchor", "bottom", TEXTBURN_ANCHOR_BOTTOM},
      {"--anchor", "bottom-centre", TEXTBURN_ANCHOR_BOTTOM},
      {"--anchor", "bottom-center", TEXTBURN_ANCHOR_BOTTOM},
      {"--anchor", "top-centre", TEXTBURN_ANCHOR_TOP},
      {"--anchor", "top-center", TEXTBURN_ANCHOR_TOP},
      {"--anchor", "centre-left", TEXTBURN_ANCHOR_LEFT},
      {"--anchor", "center-right", TEXTBURN_ANCHOR_RIGHT},
      {"--anchor", "BOTTOM_RIGHT", TEXTBURN_ANCHOR_BOTTOM_RIGHT},
      {"--anchor", "top left", TEXTBURN_ANCHOR_TOP_LEFT},
      {"--align", "centre", TEXTBURN_ALIGN_CENTER},
      {"--align", "center", TEXTBURN_ALIGN_CENTER},
      {"--align", "RIGHT", TEXTBURN_ALIGN_RIGHT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.written);
    CaptionOptions options;
    std::string error;
    ASSERT_TRUE(Read({"--text", "a", c.option, c.written}, &options, &error)) << error;
    // Only the option that the row gave is dereferenced; the other one was not on the command
    // line.
    EXPECT_EQ(std::string(c.option) == "--anchor" ? *options.anchor : *options.align, c.value);
  }
  // Names that say two things, or nothing, are still refused, naming both spellings.
  for (const char* written : {"centre-centre", "bottom-middle", "left-bottom", "bottom-"}) {
    SCOPED_TRACE(written);
    CaptionOptions options;
    std::string error;
    // The vertical word has to come first, so left-bottom is refused although bottom-left has both
    // its words. A hyphen with nothing after it is not read as plain bottom.
    EXPECT_FALSE(Read({"--text", "a", "--anchor", written}, &options, &error));
    EXPECT_NE(error.find("centre or center"), std::string::npos) << error;
  }
}

// TakeFrameSize edits the parsed arguments in place: a --size of the form WxH is taken out and
// returned as written, capital X included, and a --size that is a plain number stays behind as the
// font size. With 640X360 and 40 both given to --size, the first is returned and 40 remains.
TEST(FrameSizeTest, SizeOfTheFormWxHIsTheFrameSizeWithAWarning) {
  const struct {
    std::vector<std::string> arguments;
    const char* frameSize;
    const char* fontSize;  // what --size holds afterwards; null: no --size left
    std::size_t warnings;
  } cases[] = {
      {{"--frame-size", "640x360"}, "640x360", nullptr, 0},
      {{"--size", "640x360"}, "640x360", nullptr, 1},
      {{"--size", "640X360", "--size", "40"}, "640X360", "40", 1},
      {{"--frame-size", "320x240", "--size", "40"}, "320x240", "40", 0},
      {{"--size", "40"}, "", "40", 0},
      {{}, "", nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    // AddCaptionOptionKinds only appends the caption's own options, so the frame size has to be
    // declared here for ParseArguments to know it.
    std::vector<OptionKind> kinds = {{"frame-size", true}};
    AddCaptionOptionKinds(&kinds);
    ParsedArguments parsed;
    std::string error;
    ASSERT_TRUE(ParseArguments(c.arguments, kinds, &parsed, &error)) << error;
    std::vector<std::string> warnings;
    EXPECT_EQ(TakeFrameSize(&parsed, &warnings), c.frameSize);
    if (c.fontSize) {
      ASSERT_TRUE(parsed.Has("size"));
      EXPECT_EQ(parsed.Value("size"), c.fontSize);
    } else {
      EXPECT_FALSE(parsed.Has("size"));
    }
    ASSERT_EQ(warnings.size(), c.warnings);
    // The warning must tell the user what to write instead, with the size exactly as they typed
    // it.
    if (!warnings.empty()) {
      EXPECT_NE(warnings[0].find("write --frame-size " + std::string(c.frameSize)),
                std::string::npos)
          << warnings[0];
    }
  }
}

// Each overhang is measured against a 640x360 frame: x 560 plus width 100 ends at 660, 20 past the
// right edge, and y 320 plus height 60 ends at 380, 20 past the bottom. Ending exactly on an edge
// is a fit, as 300 + 60 = 360 shows. A box that starts at 640, or ends at 0, has no pixel in the
// frame and counts as outside, but an empty box at the origin does not.
TEST(CaptionCutTest, NamesThePixelsPastEachEdge) {
  const struct {
    std::int64_t x, y, width, height;
    bool outside;
    const char* message;  // "" when the caption fits
  } cases[] = {
      {0, 0, 640, 360, false, ""},
      {10, 300, 100, 60, false, ""},
      {0, 0, 0, 0, false, ""},  // an empty text
      {560, 320, 100, 60, false,
       "the caption is cut: 20 pixels past the right edge and 20 past the bottom edge of the "
       "640x360 frame"},
      {-1, 100, 100, 20, false, "the caption is cut: 1 pixel past the left edge of the"},
      {-30, 100, 700, 20, false,
       "the caption is cut: 30 pixels past the left edge and 30 past the right edge"},
      {100, -5, 50, 20, false, "the caption is cut: 5 pixels past the top edge"},
      {640, 0, 10, 10, true, "the caption lies wholly outside the 640x360 frame"},
      {0, 360, 10, 10, true, "wholly outside"},
      {-10, 0, 10, 10, true, "wholly outside"},
      {0, -10, 10, 10, true, "wholly outside"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.width) +
                 "x" + std::to_string(c.height));
    const CaptionCut cut = DescribeCut(c.x, c.y, c.width, c.height, 640, 360, "frame");
    EXPECT_EQ(cut.outside, c.outside);
    // The empty message needs a comparison of its own, because a search for "" would succeed in
    // any text.
    if (*c.message == 0) {
      EXPECT_EQ(cut.message, "");
    } else {
      EXPECT_NE(cut.message.find(c.message), std::string::npos) << cut.message;
    }
  }
}

}  // namespace
}  // namespace textburn::host
