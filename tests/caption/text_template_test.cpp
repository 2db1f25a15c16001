// Text templates through the C interface: every field per frame, SMPTE timecodes (drop-frame,
// start timecodes, the day's wrap), the one rule for unknown fields, and times exact to the
// last frame a stream can count.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <string>

#include "textburn/caption.h"

namespace {

// Lets unique_ptr release the handle through the C interface, so a test that stops at a failed
// ASSERT still frees it. unique_ptr does not call the deleter for a null pointer.
struct TemplateDeleter {
  void operator()(textburn_template* text) const { textburn_template_free(text); }
};
using TemplatePointer = std::unique_ptr<textburn_template, TemplateDeleter>;

// Gives the caller a template holding `text`. The checks are EXPECTs because ASSERT needs a
// function that returns void, so a failed parse is reported here and the handle is returned all
// the same.
TemplatePointer Parsed(const std::string& text) {
  TemplatePointer parsed(textburn_template_new());
  EXPECT_NE(parsed, nullptr);
  EXPECT_EQ(textburn_template_parse(parsed.get(), text.data(), text.size()), TEXTBURN_OK)
      << textburn_template_last_error(parsed.get());
  return parsed;
}

// The frame number goes in twice, for %{frame} and as the count %{timecode} is made from. The time
// and the wall clock stay unknown; AtFrame fills in the time afterwards.
textburn_template_values Frame(std::int64_t frame) {
  return {frame, frame, TEXTBURN_TIME_NONE, TEXTBURN_TIME_NONE};
}

// Expands into a buffer of the capacity the template asks for, then cuts it to the returned
// length, which leaves out the closing NUL. The '#' fill makes a length that is too long show up
// in the comparison.
std::string Expanded(const textburn_template* text, const textburn_template_values& values) {
  std::string out(textburn_template_capacity(text), '#');
  out.resize(textburn_template_expand(text, &values, out.data(), out.size()));
  return out;
}

// Frame `frame` of a text at a rate: the time is the frame's, as the command line gives it.
std::string AtFrame(const std::string& text, std::int64_t num, std::int64_t den, const char* start,
                    std::int64_t frame, int dropFrame = 0) {
  TemplatePointer parsed = Parsed(text);
  EXPECT_EQ(textburn_template_set_clock(parsed.get(), num, den, start, dropFrame), TEXTBURN_OK)
      << textburn_template_last_error(parsed.get());
  textburn_template_values values = Frame(frame);
  // Asked for only after the clock is set, since the time of a frame is worked out from the
  // clock's rate.
  values.time = textburn_template_frame_time(parsed.get(), frame);
  return Expanded(parsed.get(), values);
}

// At 30000/1001 the labels count 30 a second. Frames 0 to 1799 fill the first minute, and frame
// 1800 takes label 1802, 00:01:00;02. Ten minutes hold 18000 - 18 = 17982 frames, an hour 6 *
// 17982 = 107892, and a day 24 * 107892 = 2589408, where the timecode is back at zero. At
// 60000/1001 four labels go at a time, so ten minutes hold 36000 - 36 = 35964.
TEST(TextTemplate, Timecodes) {
  // Without dropping, the same rate counts 30 a second throughout: from 01:00:00:00, frame 107892
  // has label 108000 + 107892 = 215892, which is 7196 seconds and 12 frames, 01:59:56:12. At 25 a
  // second a day holds 2160000 frames.
  const struct {
    std::int64_t num, den;
    const char* start;
    std::int64_t frame;
    const char* timecode;
  } cases[] = {
      {25, 1, "", 0, "00:00:00:00"},
      {25, 1, "", 1, "00:00:00:01"},
      {25, 1, "", 24, "00:00:00:24"},
      {25, 1, "", 25, "00:00:01:00"},
      {25, 1, "", 90000, "01:00:00:00"},
      {25, 1, "23:59:59:24", 1, "00:00:00:00"},  // the day wraps
      {25, 1, "10:00:00:00", 24, "10:00:00:24"},
      {25, 1, "", 2160000 * 3 + 1, "00:00:00:01"},  // any number of days later
      {24000, 1001, "", 24, "00:00:01:00"},         // 23.976 counts 24 a second, no frames dropped
      {30000, 1001, "", 0, "00:00:00;00"},
      {30000, 1001, "", 1, "00:00:00;01"},
      {30000, 1001, "", 24, "00:00:00;24"},
      {30000, 1001, "", 1799, "00:00:59;29"},
      {30000, 1001, "", 1800, "00:01:00;02"},  // ;00 and ;01 are skipped at each minute
      {30000, 1001, "", 1801, "00:01:00;03"},
      {30000, 1001, "", 3597, "00:01:59;29"},
      {30000, 1001, "", 3598, "00:02:00;02"},
      {30000, 1001, "", 17981, "00:09:59;29"},
      {30000, 1001, "", 17982, "00:10:00;00"},  // but not at every tenth minute
      {30000, 1001, "", 17983, "00:10:00;01"},
      {30000, 1001, "", 19781, "00:10:59;29"},
      {30000, 1001, "", 19782, "00:11:00;02"},
      {30000, 1001, "", 107892, "01:00:00;00"},
      {30000, 1001, "", 2589408, "00:00:00;00"},  // a drop-frame day
      {60000, 2002, "", 1800, "00:01:00;02"},     // the rate is reduced first
      {30000, 1001, "00:00:59;28", 2, "00:01:00;02"},
      {30000, 1001, "00:09:59;29", 1, "00:10:00;00"},
      {30000, 1001, "01:00:00;00", 0, "01:00:00;00"},
      // ':' before the frames: non-drop, as the timecode is written.
      {30000, 1001, "00:00:00:00", 1800, "00:01:00:00"},
      {30000, 1001, "01:00:00:00", 107892, "01:59:56:12"},
      {60000, 1001, "", 3599, "00:00:59;59"},
      {60000, 1001, "", 3600, "00:01:00;04"},
      {60000, 1001, "", 35964, "00:10:00;00"},
      {60000, 1001, "00:00:00:00", 3600, "00:01:00:00"},
  };
  for (const auto& c : cases) {
    // The start is appended to a std::string, so a row of this table must not have a null start;
    // that case is checked after the loop.
    SCOPED_TRACE(std::to_string(c.num) + "/" + std::to_string(c.den) + " " + c.start + " +" +
                 std::to_string(c.frame));
    EXPECT_EQ(AtFrame("%{timecode}", c.num, c.den, c.start, c.frame), c.timecode);
  }
  // Asked for, drop-frame whatever the separator.
  EXPECT_EQ(AtFrame("%{timecode}", 30000, 1001, "00:00:00:00", 1800, 1), "00:01:00;02");
  EXPECT_EQ(AtFrame("%{timecode}", 30000, 1001, nullptr, 1800, 1), "00:01:00;02");
}

TEST(TextTemplate, RefusesClocks) {
  // Several rows sit one step past a limit: frame 25 at 25 a second, hour 24, and 1 << 31, which
  // is 2147483648. The rate 0/1 is refused here because a start timecode comes with it;
  // FrameTimesExactToTheEdge sets it without a start and gets TEXTBURN_OK.
  const struct {
    std::int64_t num, den;
    const char* start;
    int dropFrame;
    const char* message;
  } cases[] = {
      {25, 1, "00:00:00;00", 0, "only 29.97 and 59.94"},
      {25, 1, "00:00:00:25", 0, "frames run from 00 to 24, got 25 in '00:00:00:25'"},
      {30, 1, "00:00:00:30", 0, "frames run from 00 to 29, got 30"},
      {25, 1, "24:00:00:00", 0, "hours run from 00 to 23, got 24"},
      {25, 1, "25:00:00:00", 0, "hours run from 00 to 23, got 25 in '25:00:00:00'"},
      {25, 1, "00:60:00:00", 0, "minutes run from 00 to 59, got 60"},
      {25, 1, "00:00:61:00", 0, "seconds run from 00 to 59, got 61"},
      {25, 1, "0:00:00:00", 0, "expected HH:MM:SS:FF"},
      {25, 1, "00:00:00:00:00", 0, "expected HH:MM:SS:FF"},
      {25, 1, "00;00:00:00", 0, "expected HH:MM:SS:FF"},
      {25, 1, "00:00:0a:00", 0, "expected HH:MM:SS:FF"},
      {25, 1, "+0:00:00:00", 0, "expected HH:MM:SS:FF"},
      {30000, 1001, "00:01:00;00", 0, "skips"},
      {30000, 1001, "00:01:00;01", 0, "skips"},
      {30000, 1001, "00:01:00:00", 1, "skips"},  // drop-frame asked for: the frame is skipped
      {25, 1, "", 1, "drop-frame timecode is for 29.97 and 59.94"},
      {0, 1, "00:00:01:00", 0, "needs the frame rate"},
      {-25, 1, "", 0, "must be 1 to 2147483647"},
      {25, 0, "", 0, "must be 1 to 2147483647"},
      {std::int64_t{1} << 31, 1, "", 0, "must be 1 to 2147483647"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.num) + "/" + std::to_string(c.den) + " " + c.start);
    TemplatePointer parsed = Parsed("%{timecode}");
    // A valid clock goes in first, so that the refused call has something it could spoil. Frame 25
    // at 25 a second is one second after this start, so the 01:00:01:00 below shows that rate and
    // start both survived.
    ASSERT_EQ(textburn_template_set_clock(parsed.get(), 25, 1, "01:00:00:00", 0), TEXTBURN_OK);
    EXPECT_EQ(textburn_template_set_clock(parsed.get(), c.num, c.den, c.start, c.dropFrame),
              TEXTBURN_ERROR_ARGUMENT);
    const std::string message = textburn_template_last_error(parsed.get());
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    // The clock is as it was.
    EXPECT_EQ(Expanded(parsed.get(), Frame(25)), "01:00:01:00");
  }
}

TEST(TextTemplate, FieldsPerFrame) {
  // Decimals are cut, not rounded: one frame at 30000/1001 lasts 33366666 ns and shows as
  // 0.033366, where rounding would give 0.033367. The long hms row is 30 hours of frames and 26
  // more, and 26 * 40 ms is 1.040 s. In "%%{frame}" the pair "%%" is taken first, which leaves
  // "{frame}" as plain text. A '%' followed by neither '%' nor '{' stays as it is.
  const struct {
    const char* text;
    std::int64_t num, den;
    std::int64_t frame;
    const char* expanded;
  } cases[] = {
      {"Frame %{frame}", 25, 1, 0, "Frame 0"},
      {"Frame %{frame}", 25, 1, 1, "Frame 1"},
      {"Frame %{frame}", 25, 1, 24, "Frame 24"},
      {"%{timecode}", 25, 1, 24, "00:00:00:24"},
      {"%{time} s", 25, 1, 0, "0.000 s"},
      {"%{time} s", 25, 1, 1, "0.040 s"},
      {"%{time} s", 25, 1, 1000, "40.000 s"},
      {"%{time}", 30000, 1001, 1, "0.033"},
      {"%{time}", 30000, 1001, 30, "1.001"},
      {"%{pts}", 30000, 1001, 1, "0.033366"},
      {"%{pts:flt}", 30000, 1001, 1, "0.033366"},
      {"%{pts:hms}", 30000, 1001, 1, "00:00:00.033"},
      {"%{pts:hms}", 25, 1, 25 * 3600 * 30 + 26, "30:00:01.040"},  // hours do not wrap
      {"100%% at %{frame}%%", 25, 1, 7, "100% at 7%"},
      {"50% off", 25, 1, 3, "50% off"},
      {"trailing %", 25, 1, 3, "trailing %"},
      {"%%{frame}", 25, 1, 3, "%{frame}"},
      {"%{frame}%{frame}", 25, 1, 12, "1212"},
      {"", 25, 1, 3, ""},
      {"\xC3\xA9t\xC3\xA9 %{frame}", 25, 1, 5, "\xC3\xA9t\xC3\xA9 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AtFrame(c.text, c.num, c.den, "", c.frame), c.expanded);
  }
}

TEST(TextTemplate, UnknownValuesShowDashes) {
  TemplatePointer parsed = Parsed("%{timecode}|%{time}|%{pts}|%{pts:hms}");
  // No clock is set yet, so even a known frame count cannot become a timecode.
  EXPECT_EQ(Expanded(parsed.get(), Frame(3)), "--:--:--:--|-.---|-.------|--:--:--.---");
  ASSERT_EQ(textburn_template_set_clock(parsed.get(), 25, 1, nullptr, 0), TEXTBURN_OK);
  // With a clock set, a negative count or time still gives dashes, the same as TEXTBURN_TIME_NONE.
  EXPECT_EQ(Expanded(parsed.get(), {3, -1, -1, TEXTBURN_TIME_NONE}),
            "--:--:--:--|-.---|-.------|--:--:--.---");
  // The time is in nanoseconds: 120000000 is 0.120 s, which is also the time of frame 3 at 25 a
  // second.
  EXPECT_EQ(Expanded(parsed.get(), {3, 3, 120000000, TEXTBURN_TIME_NONE}),
            "00:00:00:03|0.120|0.120000|00:00:00.120");
}

TEST(TextTemplate, WallClock) {
  // 1970 has 365 days, so 366 whole days after its start is 2 January 1971, day 002 of the year
  // for %j.
  const std::int64_t noonOfDay = 86400 * 366 + 12 * 3600 + 34 * 60 + 56;  // 1971-01-02 12:34:56
  const struct {
    const char* text;
    const char* expanded;
  } cases[] = {
      {"%{gmtime}", "1971-01-02 12:34:56"},       {"%{gmtime:}", "1971-01-02 12:34:56"},
      {"at %{gmtime:%H:%M} UTC", "at 12:34 UTC"}, {"%{gmtime:%j}", "002"},
      {"%{gmtime:%Y}%{gmtime:%%}", "1971%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TemplatePointer parsed = Parsed(c.text);
    // Compared for equality, not tested for one bit: these texts must ask for nothing besides the
    // wall clock, and two such fields in one text give the same mask as one.
    EXPECT_EQ(textburn_template_fields(parsed.get()), TEXTBURN_FIELD_WALL_CLOCK);
    EXPECT_EQ(Expanded(parsed.get(), {0, 0, 0, noonOfDay}), c.expanded);
  }
  // Local time is the zone's: against the library's own conversion of the same second.
  TemplatePointer local = Parsed("%{localtime:%Y-%m-%d %H:%M:%S}");
  const std::time_t second = static_cast<std::time_t>(noonOfDay);
  // The test's one thread: the plain calls, on every platform.
  const std::tm* split = std::localtime(&second);
  ASSERT_NE(split, nullptr);
  // Copied at once, because localtime and gmtime may return the same static object, which a later
  // conversion overwrites.
  std::tm parts = *split;
  char expected[64];
  // strftime returns 0 when the result does not fit. This format gives 19 characters and a NUL,
  // well within the 64 bytes.
  ASSERT_GT(std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &parts), 0u);
  EXPECT_EQ(Expanded(local.get(), {0, 0, 0, noonOfDay}), expected);
  // Without a time given: now, so this year.
  TemplatePointer now = Parsed("%{gmtime:%Y}");
  const std::time_t today = std::time(nullptr);
  split = std::gmtime(&today);
  ASSERT_NE(split, nullptr);
  parts = *split;
  // Frame leaves the wall clock at TEXTBURN_TIME_NONE, which is what makes the field read the
  // current time. tm_year counts from 1900.
  EXPECT_EQ(Expanded(now.get(), Frame(0)), std::to_string(parts.tm_year + 1900));
}

TEST(TextTemplate, OneRuleForFieldsItDoesNotKnow) {
  // Offsets count the bytes before the field's '%': "ok " is 3 bytes, "%{frame}" 8 and the next
  // space 1, so the second field starts at byte 12. Names are matched by case, so %{FRAME} is
  // unknown.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"at %{frames}", "unknown field '%{frames}' at byte 3 (fields: %{frame},"},
      {"%{}", "unknown field '%{}' at byte 0"},
      {"%{FRAME}", "unknown field '%{FRAME}' at byte 0"},
      {"ok %{frame} %{x:y}", "unknown field '%{x:y}' at byte 12"},
      {"at %{frame", "field '%{frame' at byte 3 has no closing '}'"},
      {"%{frame:x}", "field '%{frame:x}' at byte 0: %{frame} takes nothing after a ':'"},
      {"%{time:hms}", "%{time} takes nothing after a ':'"},
      {"%{pts:x}", "field '%{pts:x}' at byte 0: %{pts} takes flt or hms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The bad text is parsed over a working template, so the expansion and the field mask below
    // can show whether the failed call left the old one whole.
    TemplatePointer parsed = Parsed("before %{frame}");
    EXPECT_EQ(textburn_template_parse(parsed.get(), c.text, std::strlen(c.text)),
              TEXTBURN_ERROR_TEXT);
    const std::string message = textburn_template_last_error(parsed.get());
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    // The template is as it was.
    EXPECT_EQ(Expanded(parsed.get(), Frame(4)), "before 4");
    EXPECT_EQ(textburn_template_fields(parsed.get()), TEXTBURN_FIELD_FRAME);
  }
}

TEST(TextTemplate, FieldBits) {
  // A bit stands for a kind of value, not for a field: %{time} and %{pts} share
  // TEXTBURN_FIELD_TIME, and different kinds are combined with OR. An escaped "%%" sets nothing.
  const struct {
    const char* text;
    std::uint32_t fields;
  } cases[] = {
      {"plain", 0},
      {"100%%", 0},
      {"%{frame}", TEXTBURN_FIELD_FRAME},
      {"%{timecode}", TEXTBURN_FIELD_TIMECODE},
      {"%{time} %{pts:hms}", TEXTBURN_FIELD_TIME},
      {"%{frame} %{localtime}", TEXTBURN_FIELD_FRAME | TEXTBURN_FIELD_WALL_CLOCK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The temporary handle lives until the end of the full expression, so it is still valid while
    // its fields are read.
    EXPECT_EQ(textburn_template_fields(Parsed(c.text).get()), c.fields);
  }
}

TEST(TextTemplate, TheWidestValuesFitTheCapacity) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  TemplatePointer parsed = Parsed("%{frame}%{timecode}%{time}%{pts}%{pts:hms}%{gmtime:%c}");
  ASSERT_EQ(textburn_template_set_clock(parsed.get(), 2147483647, 1, nullptr, 0), TEXTBURN_OK);
  const std::size_t capacity = textburn_template_capacity(parsed.get());
  // Longer than the call is told, so that a write just past the capacity lands in the '#' fill and
  // can be seen there.
  std::string out(capacity + 64, '#');
  // Chosen for their length. The smallest 64-bit number takes 20 characters with its sign. The
  // largest time is 9223372036.854775807 s, or 2562047 hours, 47 minutes and 16.854 s. The wall
  // clock is 9223372036 / 400 = 23058430 s, an ordinary date in 1970.
  const textburn_template_values values = {std::numeric_limits<std::int64_t>::min(), kMax, kMax,
                                           kMax / 1000000000 / 400};
  const std::size_t length = textburn_template_expand(parsed.get(), &values, out.data(), capacity);
  // Strictly less, because the closing NUL must fit within the capacity too.
  EXPECT_LT(length, capacity);
  EXPECT_EQ(out.substr(0, 20), "-9223372036854775808");
  // The results of %{time}, %{pts} and %{pts:hms} follow each other without a separator, cut to 3,
  // 6 and 3 decimals.
  EXPECT_NE(out.find("9223372036.8549223372036.8547752562047:47:16.854"), std::string::npos) << out;
  EXPECT_EQ(out[length], '\0');
  EXPECT_EQ(out[capacity], '#');  // nothing written past the capacity
}

TEST(TextTemplate, ASmallBufferCutsTheTextShort) {
  TemplatePointer parsed = Parsed("Frame %{frame} of many");
  // One byte more than the 8 the first call may use; the last stays '#' unless the call writes too
  // far.
  char out[9];
  std::memset(out, '#', sizeof out);
  const textburn_template_values values = Frame(12345);
  // Of the 8 bytes one goes to the NUL, so 12345 is cut after its first digit. The result is the
  // length written, not the length the whole text would need.
  EXPECT_EQ(textburn_template_expand(parsed.get(), &values, out, 8), 7u);
  EXPECT_STREQ(out, "Frame 1");
  EXPECT_EQ(out[8], '#');
  // With size 0 there is no room even for a NUL, so the buffer keeps the 'F' of the call before.
  EXPECT_EQ(textburn_template_expand(parsed.get(), &values, out, 0), 0u);
  EXPECT_EQ(out[0], 'F');
}

// Times of frames in 128-bit arithmetic: exact at every rate the clock takes, and
// TEXTBURN_TIME_NONE, never a wrapped value, where the nanoseconds leave 64 bits.
TEST(TextTemplate, FrameTimesExactToTheEdge) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kLastFrame = std::numeric_limits<std::int32_t>::max();
  // A frame's time is frame * den * 10^9 / num nanoseconds, cut to a whole number: 1001 * 10^9 /
  // 30000 is 33366666.67 and gives 33366666. At 1/1000000000 a frame lasts 10^18 ns, so frame 9
  // stays below the limit of about 9.22 * 10^18 and frame 10 passes it. At 1000000000/1 a frame is
  // one nanosecond, so the largest frame number is its own time.
  const struct {
    std::int64_t num, den;
    std::int64_t frame;
    std::int64_t time;
  } cases[] = {
      {25, 1, 1, 40000000},
      {30000, 1001, 1, 33366666},
      {30000, 1001, 30, 1001000000},
      {30000, 1001, kLastFrame, 71654371021566666},
      {1, 1000000000, 9, 9000000000000000000},
      {1, 1000000000, 10, TEXTBURN_TIME_NONE},  // 317 years: past 64-bit nanoseconds
      {1, 1000000000, 9223373, TEXTBURN_TIME_NONE},
      {1, 1000000000, kLastFrame, TEXTBURN_TIME_NONE},
      {1000000000, 1, kMax, kMax},
      {2147483647, 1, std::int64_t{2147483647} * 5, 5000000000},
      {2147483647, 2147483646, kMax, TEXTBURN_TIME_NONE},
      {0, 1, 5, TEXTBURN_TIME_NONE},  // no rate
      {25, 1, -1, TEXTBURN_TIME_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.num) + "/" + std::to_string(c.den) + " frame " +
                 std::to_string(c.frame));
    TemplatePointer parsed = Parsed("");
    ASSERT_EQ(textburn_template_set_clock(parsed.get(), c.num, c.den, nullptr, 0), TEXTBURN_OK);
    EXPECT_EQ(textburn_template_frame_time(parsed.get(), c.frame), c.time);
    if (c.time != TEXTBURN_TIME_NONE) {
      // The way back rounds to the nearest frame, which undoes the cut: 33366666 ns is about
      // 0.99999998 of a frame at 30000/1001 and still gives 1.
      EXPECT_EQ(textburn_template_time_frames(parsed.get(), c.time), c.frame);
    }
  }
  TemplatePointer parsed = Parsed("%{time}");
  ASSERT_EQ(textburn_template_set_clock(parsed.get(), 1, 1000000000, nullptr, 0), TEXTBURN_OK);
  EXPECT_EQ(AtFrame("%{time}", 1, 1000000000, nullptr, 9), "9000000000.000");
  EXPECT_EQ(AtFrame("%{time}", 1, 1000000000, nullptr, 9223373), "-.---");
  // Frames of a time, rounded to the nearest, as a stream's timestamps give them.
  ASSERT_EQ(textburn_template_set_clock(parsed.get(), 30000, 1001, nullptr, 0), TEXTBURN_OK);
  EXPECT_EQ(textburn_template_time_frames(parsed.get(), 16683334), 1);  // half a frame: 16683333.3
  EXPECT_EQ(textburn_template_time_frames(parsed.get(), 16683333), 0);
  // The exact quotient is about 276424736369.27, so it rounds down. Multiplying the time by 30000
  // before dividing already needs more than 64 bits.
  EXPECT_EQ(textburn_template_time_frames(parsed.get(), kMax), 276424736369);
  EXPECT_EQ(textburn_template_time_frames(parsed.get(), -5), TEXTBURN_TIME_NONE);
}

// A timecode back to the frame %{timecode} shows it at, with the clock's start and drop-frame:
// what --enable FROM-TO takes. Every accepted case is shown again as written (';' for ':' where
// the clock drops frames).
TEST(TextTemplate, TimecodesToFrames) {
  // -1 cannot mark a refusal, because it is a real answer: 00:59:59:24 lies one frame before a
  // start of 01:00:00:00.
  constexpr std::int64_t kRefused = std::numeric_limits<std::int64_t>::min();
  // From a start of 01:00:00:00 at 25 a second, 01:00:05:12 is 5 * 25 + 12 = 137. At 30000/1001,
  // 00:01:00:02 has label 60 * 30 + 2 = 1802, which is frame 1802 if none are dropped and 1800 if
  // two are. A clock that drops frames accepts ':' before them, but one that does not refuses ';'.
  const struct {
    std::int64_t num, den;
    const char* start;
    int dropFrame;
    const char* timecode;
    std::int64_t frame;  // kRefused: refused, the message naming the timecode
  } cases[] = {
      {25, 1, nullptr, 0, "00:00:02:00", 50},
      {25, 1, nullptr, 0, "01:00:00:00", 90000},
      {25, 1, "01:00:00:00", 0, "01:00:05:12", 137},
      {25, 1, "01:00:00:00", 0, "00:59:59:24", -1},  // before the start
      {30000, 1001, nullptr, 0, "00:00:01:29", 59},
      // 29.97 without a start timecode drops frames, as its %{timecode} does.
      {30000, 1001, nullptr, 0, "00:01:00;02", 1800},
      {30000, 1001, nullptr, 0, "00:01:00:02", 1800},
      {30000, 1001, nullptr, 0, "00:10:00;00", 17982},
      {30000, 1001, nullptr, 0, "01:00:00;00", 107892},
      {30000, 1001, nullptr, 0, "00:01:00;01", kRefused},  // skipped
      // A start written with ':' counts every frame; --drop-frame drops them again.
      {30000, 1001, "00:00:00:00", 0, "00:01:00:02", 1802},
      {30000, 1001, "00:00:00:00", 0, "00:01:00;02", kRefused},
      {30000, 1001, "00:00:00:00", 1, "00:01:00:02", 1800},
      {30000, 1001, "01:00:00;00", 0, "01:10:00;00", 17982},
      {60000, 1001, nullptr, 0, "00:01:00;04", 3600},
      {60000, 1001, nullptr, 0, "00:01:00;03", kRefused},
      {25, 1, nullptr, 0, "00:00:01:25", kRefused},
      {25, 1, nullptr, 0, "00:60:00:00", kRefused},
      {25, 1, nullptr, 0, "00:00:01;00", kRefused},  // no drop-frame at 25
      {25, 1, nullptr, 0, "00:00:01", kRefused},
      {25, 1, nullptr, 0, "0:0:1:10", kRefused},
      {25, 1, nullptr, 0, "00;00:01:00", kRefused},
      {0, 1, nullptr, 0, "00:00:01:00", kRefused},  // no rate
  };
  for (const auto& c : cases) {
    // The start may be null in this table, and a null pointer must not be appended to a
    // std::string.
    SCOPED_TRACE(std::to_string(c.num) + "/" + std::to_string(c.den) + " from " +
                 (c.start ? c.start : "none") + (c.dropFrame ? " drop-frame " : " ") + c.timecode);
    TemplatePointer parsed = Parsed("%{timecode}");
    ASSERT_EQ(textburn_template_set_clock(parsed.get(), c.num, c.den, c.start, c.dropFrame),
              TEXTBURN_OK);
    // A value that no row expects, so a refused call that wrote its result anyway would be
    // noticed.
    std::int64_t frame = 123456;
    const textburn_status status =
        textburn_template_timecode_frame(parsed.get(), c.timecode, &frame);
    if (c.frame == kRefused) {
      EXPECT_EQ(status, TEXTBURN_ERROR_ARGUMENT);
      EXPECT_EQ(frame, 123456);
      const std::string message = textburn_template_last_error(parsed.get());
      // Without a rate the message need not name the timecode, but it must not be empty.
      EXPECT_TRUE(message.find(c.timecode) != std::string::npos || c.num == 0) << message;
      EXPECT_NE(message, "");
      continue;
    }
    ASSERT_EQ(status, TEXTBURN_OK) << textburn_template_last_error(parsed.get());
    EXPECT_EQ(frame, c.frame);
    // A frame before the start cannot be shown again, since a negative count expands to dashes.
    if (frame < 0) continue;
    std::string shown = c.timecode;
    // Character 8 of HH:MM:SS:FF is the separator before the frames. Frame 1 is expanded just to
    // learn which one this clock writes.
    if (AtFrame("%{timecode}", c.num, c.den, c.start, 1, c.dropFrame).at(8) == ';') shown[8] = ';';
    EXPECT_EQ(AtFrame("%{timecode}", c.num, c.den, c.start, frame, c.dropFrame), shown);
  }
  EXPECT_EQ(textburn_template_timecode_frame(nullptr, "00:00:00:00", nullptr),
            TEXTBURN_ERROR_ARGUMENT);
  TemplatePointer parsed = Parsed("");
  std::int64_t frame = 0;
  EXPECT_EQ(textburn_template_timecode_frame(parsed.get(), nullptr, &frame),
            TEXTBURN_ERROR_ARGUMENT);
  EXPECT_EQ(textburn_template_timecode_frame(parsed.get(), "00:00:00:00", nullptr),
            TEXTBURN_ERROR_ARGUMENT);
}

TEST(TextTemplate, NullHandlesAndPointers) {
  EXPECT_EQ(textburn_template_parse(nullptr, "x", 1), TEXTBURN_ERROR_ARGUMENT);
  EXPECT_EQ(textburn_template_set_clock(nullptr, 25, 1, nullptr, 0), TEXTBURN_ERROR_ARGUMENT);
  // These two return no status, so a null handle gives the value that means nothing: no fields, or
  // no time.
  EXPECT_EQ(textburn_template_fields(nullptr), 0u);
  EXPECT_EQ(textburn_template_frame_time(nullptr, 1), TEXTBURN_TIME_NONE);
  TemplatePointer parsed = Parsed("kept");
  EXPECT_EQ(textburn_template_parse(parsed.get(), nullptr, 3), TEXTBURN_ERROR_ARGUMENT);
  // A null pointer is refused with length 3 but is an empty text with length 0, and that text
  // replaces "kept".
  EXPECT_EQ(textburn_template_parse(parsed.get(), nullptr, 0), TEXTBURN_OK);
  EXPECT_EQ(Expanded(parsed.get(), Frame(0)), "");
  char out[4] = "abc";
  // Without values nothing is expanded, but the buffer is still closed with a NUL, so the old
  // "abc" does not remain.
  EXPECT_EQ(textburn_template_expand(parsed.get(), nullptr, out, sizeof out), 0u);
  EXPECT_STREQ(out, "");
}

}  // namespace
