// The video command's stream parts: raw frame layouts, YUV4MPEG2 headers, frame rates and
// subtitle cue files (timecodes and text templates are the caption library's:
// tests/caption/text_template_test.cpp).
#include <gtest/gtest.h>

#include "host/frame_rate.h"
#include "host/pixel_formats.h"
#include "host/subtitle_file.h"
#include "host/y4m.h"

namespace textburn::host {
namespace {

// Checks the stream helpers with tables of literal inputs and the exact results they must give. In
// the table tests, one loop feeds a row to the function under test, and SCOPED_TRACE puts the
// row's text or name into a failure message. Rows that must be refused are mostly matched by a
// piece of their error text, so the wording of those messages is part of what is tested. The
// subtitle tests reach ParseSubtitles through the helper Parse, or through Cues where the input
// must be accepted, and Shown then walks one cursor over the parsed or hand-made cues.
TEST(RawFormatTest, PlanesAsFfmpegStoresThem) {
  // Frame sizes checked against av_image_get_buffer_size with alignment 1; odd sides round
  // the subsampled planes up.
  struct Case {
    const char* name;
    std::int32_t width, height;
    std::size_t frameBytes;
    // Byte offsets from the start of the frame. For yuv420p at 5x3, luma takes 5 * 3 = 15 bytes
    // and a chroma plane 3 * 2 = 6, which gives offsets 0, 15 and 21 and a frame of 27.
    std::size_t planeOffset[3];
    // Bytes, not pixels. An nv12 row 5 pixels wide holds 3 chroma pairs, so 6 bytes; p010le
    // doubles that to 12 with two bytes a sample. Packed yuyv422 stores two pixels in 4 bytes, so
    // 5 pixels round up to 3 groups and 12 bytes.
    std::size_t rowBytes[3];
  };
  const Case cases[] = {
      {"yuv420p", 5, 3, 27, {0, 15, 21}, {5, 3, 3}},
      {"yuv422p", 5, 3, 33, {0, 15, 24}, {5, 3, 3}},
      {"yuv444p", 5, 3, 45, {0, 15, 30}, {5, 5, 5}},
      {"nv12", 5, 3, 27, {0, 15, 0}, {5, 6, 0}},
      {"nv21", 4, 2, 12, {0, 8, 0}, {4, 4, 0}},
      {"yuyv422", 5, 2, 24, {0, 0, 0}, {12, 0, 0}},
      {"uyvy422", 4, 1, 8, {0, 0, 0}, {8, 0, 0}},
      {"yuv420p10le", 4, 2, 24, {0, 16, 20}, {8, 4, 4}},
      {"p010le", 5, 3, 54, {0, 30, 0}, {10, 12, 0}},
      {"gray", 5, 3, 15, {0, 0, 0}, {5, 0, 0}},
      {"bgr24", 5, 3, 45, {0, 0, 0}, {15, 0, 0}},
      {"rgb0", 5, 3, 60, {0, 0, 0}, {20, 0, 0}},
      {"rgb565le", 5, 3, 30, {0, 0, 0}, {10, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RawFormat* format = FindRawFormat(c.name);
    ASSERT_NE(format, nullptr);
    const FrameGeometry geometry = GeometryOf(*format, c.width, c.height);
    EXPECT_EQ(geometry.frameBytes, c.frameBytes);
    // Only the planes the geometry reports are compared. The zeros that fill the rest of a row in
    // the table are padding, not expected values.
    for (int i = 0; i < geometry.planes; ++i) {
      EXPECT_EQ(geometry.plane[i].offset, c.planeOffset[i]) << "plane " << i;
      EXPECT_EQ(geometry.plane[i].rowBytes, c.rowBytes[i]) << "plane " << i;
    }
  }
  EXPECT_EQ(FindRawFormat("pal8"), nullptr);
  // The lookup is case-sensitive: "bgr24" is found in the table above, its upper-case form is not.
  // An unknown name gives null, so a caller has to test the result before using it.
  EXPECT_EQ(FindRawFormat("BGR24"), nullptr);
}

TEST(Y4mTest, HeadersAsFfmpegWritesThem) {
  struct Case {
    const char* line;
    std::int32_t width, height;
    // Both are 0 where the header has no F field, which tells a missing rate from a stated one.
    // Such a header is still accepted.
    std::int64_t numerator, denominator;
    const char* pixFmt;
    // A header without XCOLORRANGE leaves both false. Code that reads fullRange therefore needs
    // rangeGiven to tell a stated LIMITED from a range that was not stated.
    bool rangeGiven, fullRange;
  };
  const Case cases[] = {
      {"YUV4MPEG2 W64 H48 F30000:1001 Ip A1:1 C420jpeg XYSCSS=420JPEG XCOLORRANGE=LIMITED", 64, 48,
       30000, 1001, "yuv420p", true, false},
      {"YUV4MPEG2 W64 H48 F25:1 Ip A1:1 C422 XYSCSS=422 XCOLORRANGE=LIMITED", 64, 48, 25, 1,
       "yuv422p", true, false},
      {"YUV4MPEG2 W3 H5 F25:1 C444", 3, 5, 25, 1, "yuv444p", false, false},
      {"YUV4MPEG2 W64 H48 F25:1 Ip A1:1 Cmono XCOLORRANGE=FULL", 64, 48, 25, 1, "gray", true, true},
      {"YUV4MPEG2 W64 H48 F25:1 Ip A1:1 C420p10 XYSCSS=420P10 XCOLORRANGE=LIMITED", 64, 48, 25, 1,
       "yuv420p10le", true, false},
      {"YUV4MPEG2 W720 H576 F25:1 It A16:15 C420paldv", 720, 576, 25, 1, "yuv420p", false, false},
      {"YUV4MPEG2 W720 H480 C420mpeg2", 720, 480, 0, 0, "yuv420p", false, false},
      {"YUV4MPEG2 H2 W2", 2, 2, 0, 0, "yuv420p", false, false},  // no C: 4:2:0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Y4mHeader header;
    std::string error;
    // ASSERT leaves the whole test at the first row that fails to parse, because the fields
    // compared below would mean nothing after a failure.
    ASSERT_TRUE(ParseY4mHeader(c.line, &header, &error)) << error;
    EXPECT_EQ(header.width, c.width);
    EXPECT_EQ(header.height, c.height);
    EXPECT_EQ(header.rateNumerator, c.numerator);
    EXPECT_EQ(header.rateDenominator, c.denominator);
    ASSERT_NE(header.format, nullptr);
    EXPECT_STREQ(header.format->name, c.pixFmt);
    EXPECT_EQ(header.rangeGiven, c.rangeGiven);
    EXPECT_EQ(header.fullRange, c.fullRange);
  }
}

TEST(Y4mTest, RefusesBrokenHeaders) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"YUV4MPEG W64 H48", "not a YUV4MPEG2 stream"},
      {"YUV4MPEG2 H48 F25:1", "no frame width or height"},
      {"YUV4MPEG2 W0 H48", "bad frame width '0'"},
      {"YUV4MPEG2 W64 H99999", "bad frame height '99999'"},
      {"YUV4MPEG2 W64 H48 F25:0", "bad frame rate '25:0'"},
      {"YUV4MPEG2 W64 H48 F25", "bad frame rate '25'"},
      {"YUV4MPEG2 W64 H48 C411", "chroma layout '411' cannot be painted"},
      {"YUV4MPEG2 W64 H48 C444p12", "chroma layout '444p12' cannot be painted"},
      {"YUV4MPEG2 W64 H48 XCOLORRANGE=WIDE", "bad colour range 'WIDE'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Y4mHeader header;
    std::string error;
    EXPECT_FALSE(ParseY4mHeader(c.line, &header, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // The length is passed separately from the text. The word FRAME must be followed by the end of
  // the line or by a space and parameters, which is why "FRAMES" is refused although it begins
  // with the right five letters.
  EXPECT_TRUE(IsY4mFrameHeader("FRAME", 5));
  EXPECT_TRUE(IsY4mFrameHeader("FRAME Ixyz", 10));
  EXPECT_FALSE(IsY4mFrameHeader("FRAMES", 6));
  EXPECT_FALSE(IsY4mFrameHeader("FRAM", 4));
}

TEST(FrameRateTest, WrittenForms) {
  const struct {
    const char* text;
    // The rate in lowest terms: "50/2" becomes 25/1, and "24.5" is 245/10, reduced to 49/2. The
    // usual rounded decimals come out as their exact NTSC fractions instead, so "29.97" is
    // 30000/1001 and not 2997/100.
    std::int64_t numerator, denominator;
  } cases[] = {{"25", 25, 1},
               {"30000/1001", 30000, 1001},
               {"29.97", 30000, 1001},
               {"23.976", 24000, 1001},
               {"59.94", 60000, 1001},
               {"50/2", 25, 1},
               {"24.5", 49, 2},
               {"30.0", 30, 1},
               {"1", 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FrameRate rate;
    std::string error;
    ASSERT_TRUE(ParseFrameRate(c.text, &rate, &error)) << error;
    EXPECT_EQ(rate.numerator, c.numerator);
    EXPECT_EQ(rate.denominator, c.denominator);
  }
  // A rate must be above zero and written as plain digits. A fraction needs both its parts and a
  // denominator other than zero, a decimal needs digits on both sides of its point, and signs and
  // exponents are refused.
  for (const char* text : {"", "0", "-25", "abc", "1/0", "25/", ".5x", "25.", "1e3"}) {
    SCOPED_TRACE(text);
    FrameRate rate;
    std::string error;
    EXPECT_FALSE(ParseFrameRate(text, &rate, &error));
  }
}

// The caller states the format through webVtt; nothing here works it out from the contents.
// Warnings are collected and dropped, so these tests see only the cues, the result and the error.
bool Parse(const std::string& contents, bool webVtt, std::vector<SubtitleCue>* cues,
           std::string* error) {
  SubtitleRules rules;
  rules.webVtt = webVtt;
  // The limit rows in RefusesWhatACaptionCannotHold are built around this number, so changing it
  // means changing their texts and messages too.
  rules.textLimit = 4096;
  std::vector<std::string> warnings;
  return ParseSubtitles(contents, rules, cues, &warnings, error);
}

std::vector<SubtitleCue> Cues(const std::string& contents, bool webVtt) {
  std::vector<SubtitleCue> cues;
  std::string error;
  // EXPECT and not ASSERT, since gtest's ASSERT macros need a function that returns void. After a
  // failure the caller still gets a vector, so callers check its size with ASSERT_EQ before
  // indexing it.
  EXPECT_TRUE(Parse(contents, webVtt, &cues, &error)) << error;
  return cues;
}

// The texts a cursor shows at each time, walked in order; "-" where none is shown.
std::vector<std::string> Shown(const std::vector<SubtitleCue>& cues,
                               const std::vector<std::int64_t>& times) {
  // One cursor serves the whole list of times, so what it keeps from one call to the next is
  // tested as well. A new cursor for each time would hide mistakes in moving forwards or stepping
  // back.
  SubtitleCursor cursor(cues);
  std::vector<std::string> texts;
  for (const std::int64_t ms : times) {
    const std::string* text = cursor.At(ms);
    texts.push_back(text ? *text : "-");
  }
  return texts;
}

TEST(SubtitleFileTest, SubRip) {
  const std::vector<SubtitleCue> cues = Cues(
      "\xEF\xBB\xBF"
      "1\r\n00:00:01,000 --> 00:00:02,500\r\nHello <i>there</i>\r\n{\\an8}second line\r\n\r\n"
      "3\n00:00:03.500 --> 01:00:00.000\nlast\n\n"
      "2\n00:00:03,000 --> 00:00:04,000 X1:10 X2:20\nBye\n\n\n"
      "4\n00:00:05,000 --> 00:00:05,000\nnever shown\n",
      false);
  // Four blocks give three cues, because the last one starts and ends at 5000 ms and so covers no
  // time. The input also mixes a byte order mark, both kinds of line ending and both fraction
  // marks.
  ASSERT_EQ(cues.size(), 3u);
  EXPECT_EQ(cues[0].startMs, 1000);
  EXPECT_EQ(cues[0].endMs, 2500);
  EXPECT_EQ(cues[0].text, "Hello there\nsecond line");
  EXPECT_EQ(cues[1].text, "Bye");  // sorted by start
  EXPECT_EQ(cues[2].endMs, 3600000);
  // Overlapping cues show together in the order they start.
  EXPECT_EQ(
      Shown(cues, {999, 1000, 2499, 2500, 3000, 3499, 3500, 3999, 4000, 3599999, 3600000}),
      (std::vector<std::string>{"-", "Hello there\nsecond line", "Hello there\nsecond line", "-",
                                "Bye", "Bye", "Bye\nlast", "Bye\nlast", "last", "last", "-"}));
}

TEST(SubtitleFileTest, CursorAgainstEveryCueCoveringTheTime) {
  // Cues that nest, chain end to start, start together and end together; the cursor's text
  // at each millisecond is checked against the cues that cover it, in the file's order of
  // starts. Walked forwards, then from a time before the last (a step back starts again).
  const auto make = [](std::int64_t start, std::int64_t end, const char* text) {
    SubtitleCue made;
    made.startMs = start;
    made.endMs = end;
    made.text = text;
    return made;
  };
  const std::vector<SubtitleCue> cues = {make(10, 50, "a"), make(10, 20, "b"), make(20, 30, "c"),
                                         make(25, 50, "d"), make(30, 31, "e"), make(60, 70, "f"),
                                         make(60, 70, "g")};
  std::vector<std::int64_t> times;
  for (std::int64_t ms = 0; ms <= 75; ++ms) times.push_back(ms);
  // The first time here, 5, is the step back from 75. The walk then goes in strides of 7, and from
  // 26 to 33 it jumps right over "e" (30 to 31), which must not be left showing.
  for (std::int64_t ms = 5; ms <= 75; ms += 7) times.push_back(ms);
  std::vector<std::string> expected;
  for (const std::int64_t ms : times) {
    std::string text;
    for (const SubtitleCue& cue : cues) {
      // A cue covers its start but not its end: at 20, "b" has gone and "c" has come, so the text
      // is "a" and "c" on two lines.
      if (cue.startMs > ms || cue.endMs <= ms) continue;
      text += (text.empty() ? "" : "\n") + cue.text;
    }
    expected.push_back(text.empty() ? "-" : text);
  }
  EXPECT_EQ(Shown(cues, times), expected);
  // Exact texts, and a step back: at 30 "c" has ended and "e" begun.
  EXPECT_EQ(Shown(cues, {30, 25}), (std::vector<std::string>{"a\nd\ne", "a\nc\nd"}));
}

TEST(SubtitleFileTest, WebVtt) {
  const std::vector<SubtitleCue> cues = Cues(
      "WEBVTT - a title\nKind: captions\n\nNOTE a comment\n00:00:09.000 --> 00:00:10.000\n\n"
      "intro\n00:01.000 --> 00:02.000 align:start position:10%\n<v Anna>Fish &amp; chips</v>\n\n"
      "00:00:05.000 --> 00:00:06.000\n&lt;b&gt; shown\n",
      true);
  ASSERT_EQ(cues.size(), 2u);
  EXPECT_EQ(cues[0].startMs, 1000);
  EXPECT_EQ(cues[0].endMs, 2000);
  EXPECT_EQ(cues[0].text, "Fish & chips");
  // Tags are removed before entities are decoded. In the other order the decoded <b> would be
  // taken for a tag and lost from the text.
  EXPECT_EQ(cues[1].text, "<b> shown");
}

TEST(SubtitleFileTest, TimesAsWritten) {
  // Each row: a timing line and the start and end it gives, or -1 where it is refused.
  const struct {
    const char* timing;
    bool webVtt;
    // Milliseconds: 01:02:03,004 is 3600000 + 120000 + 3000 + 4 = 3723004. Short fractions are
    // filled with zeros on the right, so ",75" is 750 ms.
    std::int64_t start, end;
  } cases[] = {
      {"00:00:01,000 --> 00:00:02,500", false, 1000, 2500},
      {"00:00:01.000 --> 00:00:02.500", false, 1000, 2500},  // '.' in SubRip too
      {"01:02:03,004 --> 10:00:00,000", false, 3723004, 36000000},
      {"123:00:00,000 --> 123:00:00,001", false, 442800000, 442800001},  // hours past 99
      {"00:00:01,5 --> 00:00:01,75", false, 1500, 1750},  // a short fraction is tenths
      {"00:00:01,0005 --> 00:00:02,000", false, -1, -1},  // four digits of milliseconds
      {"00:00:60,000 --> 00:01:00,000", false, -1, -1},   // seconds past 59
      {"00:60:00,000 --> 01:00:00,000", false, -1, -1},   // minutes past 59
      {"00:00:01 --> 00:00:02", false, -1, -1},           // no milliseconds
      {"00:00:01,000 --> 00:00:02,000 X1:1", false, 1000, 2000},
      {"00:00:01,000 --> 00:00:02,000x", false, -1, -1},
      {"00:01.000 --> 00:02.000", true, 1000, 2000},  // WebVTT's hours are optional
      {"00:01.000 --> 00:02.000 line:0", true, 1000, 2000},
      {"1:00:01.000 --> 1:00:02.000", true, 3601000, 3602000},
      {"01.000 --> 02.000", true, -1, -1},  // minutes are not
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timing);
    const std::string contents = std::string(c.webVtt ? "WEBVTT\n\n" : "1\n") + c.timing + "\nx\n";
    std::vector<SubtitleCue> cues;
    std::string error;
    const bool parsed = Parse(contents, c.webVtt, &cues, &error);
    if (c.start < 0) {
      EXPECT_FALSE(parsed);
      EXPECT_NE(error.find("expected a cue timing"), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(parsed) << error;
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].startMs, c.start);
    EXPECT_EQ(cues[0].endMs, c.end);
    // Lines count from 1 and the cue keeps that of its timing, not of the number above it. The
    // timing follows "WEBVTT" and a blank line in one format, and a cue number in the other.
    EXPECT_EQ(cues[0].line, c.webVtt ? 3u : 2u);
  }
}

TEST(SubtitleFileTest, BlocksThatAreNotCues) {
  // WebVTT's NOTE, STYLE and REGION blocks hold no cue, even with a timing inside.
  const std::vector<SubtitleCue> cues = Cues(
      "WEBVTT\n\nNOTE\n00:00:01.000 --> 00:00:02.000\nhidden\n\nSTYLE\n::cue { color: red }"
      "\n\nREGION\nid:r\n\nNOTE one line\n\n00:03.000 --> 00:04.000\nshown\n",
      true);
  ASSERT_EQ(cues.size(), 1u);
  EXPECT_EQ(cues[0].text, "shown");
  // The skipped blocks still count towards line numbers, so errors and warnings can point into the
  // file as written.
  EXPECT_EQ(cues[0].line, 15u);
}

TEST(SubtitleFileTest, RefusesWhatACaptionCannotHold) {
  const std::string line64(64, 'x');
  // Two characters short of the limit, so adding "xx" reaches 4096 exactly and "xxx" passes it.
  // When a second cue holding "xx" overlaps this one, the break between them counts too: 4094 + 1
  // + 2 = 4097.
  std::string lines4096;  // 63 lines of 64 and 62 breaks: 4094
  for (int i = 0; i < 63; ++i) lines4096 += (i ? "\n" : "") + line64;
  const struct {
    const char* name;
    // A std::string, because the UTF-16 rows contain zero bytes and give their length explicitly;
    // a plain C string would end at the first zero.
    std::string contents;
    bool webVtt;
    const char* message;  // null: accepted
  } cases[] = {
      {"bad timing", "1\n00:00:01,000 -> 00:00:02,000\nx\n", false,
       "line 2: expected a cue timing such as 00:00:01,000 --> 00:00:02,500, got "
       "'00:00:01,000 -> 00:00:02,000'"},
      {"a later bad timing",
       "1\n00:00:01,000 --> 00:00:02,000\nx\n\n2\n00:61:00,000 --> 00:62:00,000\ny\n", false,
       "line 6: expected a cue timing"},
      {"no timing", "just text\n", false, "line 1: expected a cue timing"},
      {"no WEBVTT", "00:01.000 --> 00:02.000\nx\n", true,
       "line 1: a WebVTT file starts with WEBVTT"},
      {"a WebVTT time without its fraction", "WEBVTT\n\n00:01 --> 00:02\nx\n", true,
       "line 3: expected a cue timing"},
      {"a carriage return and a control byte in the timing shown as bytes",
       "1\n00:00:01,000 -\r-> 00:00:02\x01\nx\n", false,
       "got '00:00:01,000 -\\x0D-> 00:00:02\\x01'"},
      {"byte 0xFF in a cue",
       "1\n00:00:01,000 --> 00:00:02,000\nfine\n\n2\n00:00:01,500 --> 00:00:03,000\nab\xFF\n",
       false, "line 7: not UTF-8 at column 3 in the cue '00:00:01,500 --> 00:00:03,000'"},
      {"a cut sequence", "1\n00:00:01,000 --> 00:00:02,000\n\xC3\n", false,
       "line 3: not UTF-8 at column 1"},
      {"an overlong sequence", "1\n00:00:01,000 --> 00:00:02,000\nx\xC0\xAF\n", false,
       "line 3: not UTF-8 at column 2"},
      {"a surrogate", "1\n00:00:01,000 --> 00:00:02,000\n\xED\xA0\x80\n", false,
       "line 3: not UTF-8 at column 1"},
      {"UTF-16 with its mark",
       std::string("\xFF\xFE"
                   "1\0\n\0",
                   6),
       false, "the file is UTF-16 text"},
      {"UTF-16 without it", std::string("1\0\n\0", 4), false, "the file is UTF-16 text"},
      {"a cue at the limit", "1\n00:00:01,000 --> 00:00:02,000\n" + lines4096 + "xx\n", false,
       nullptr},
      {"a cue past it", "1\n00:00:01,000 --> 00:00:02,000\n" + lines4096 + "xxx\n", false,
       "line 2, the cue '00:00:01,000 --> 00:00:02,000', holds 4097 characters and line breaks, "
       "more than the 4096 a caption holds"},
      {"tags take no room", "1\n00:00:01,000 --> 00:00:02,000\n<i>" + lines4096 + "xx</i>\n", false,
       nullptr},
      {"two cues past it together",
       "1\n00:00:01,000 --> 00:00:03,000\n" + lines4096 +
           "\n\n2\n00:00:02,000 --> 00:00:02,500"
           "\nxx\n",
       false,
       "line 68, the cue '00:00:02,000 --> 00:00:02,500', is shown with 1 other cues: 4097 "
       "characters and line breaks at once"},
      {"two cues one after the other",
       "1\n00:00:01,000 --> 00:00:02,000\n" + lines4096 +
           "\n\n2\n00:00:02,000 --> 00:00:02,500\nxxxx\n",
       false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SubtitleCue> cues;
    std::string error;
    const bool parsed = Parse(c.contents, c.webVtt, &cues, &error);
    if (!c.message) {
      EXPECT_TRUE(parsed) << error;
      continue;
    }
    EXPECT_FALSE(parsed);
    // Only part of the error has to match, so some rows give just its beginning. Columns count
    // from 1: in "ab" followed by the byte 0xFF, the bad byte is at column 3.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace textburn::host
