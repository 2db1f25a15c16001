// The motion options: what each becomes as the engine's expressions, every value and pairing
// refused with the option named, and the command line split into caption groups.
#include "host/motion_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace textburn::host {
namespace {

// Takes command lines along the path the host uses: arguments are parsed against an option table,
// read into MotionOptions, then resolved with a frame rate and a timecode function into expression
// strings and phase counts. Errors surface at two stages. What the text alone shows to be wrong is
// refused on reading, while a timecode range is judged on resolving, because only then can a
// timecode become a frame number. The split into caption groups works on the arguments before any
// parsing, with the same option table.
std::vector<OptionKind> Kinds() {
  std::vector<OptionKind> kinds = {
      {"text", true}, {"text-file", true}, {"size", true}, {"bold", false}, {"rate", true}};
  AddMotionOptionKinds(&kinds);
  return kinds;
}

// Stops at the first step that fails, so a false result and its message may come from the parser
// or from the reading of the motion options.
bool Read(const std::vector<std::string>& arguments, MotionOptions* options, std::string* error) {
  ParsedArguments parsed;
  if (!ParseArguments(arguments, Kinds(), &parsed, error)) return false;
  return ReadMotionOptions(parsed, options, error);
}

// 25 frames a second; a timecode HH:MM:SS:FF is its frame count at 25 (no start timecode).
bool TimecodeAt25(const std::string& timecode, std::int64_t* frame, std::string* error) {
  int h = 0, m = 0, s = 0, f = 0;
  // sscanf returns how many fields it converted, so fewer than four numbers are refused. A second
  // holds frames 0 to 24, which is why 00:00:01:30 fails here. For a good one, 00:00:05:12 gives 5
  // * 25 + 12 = 137.
  if (std::sscanf(timecode.c_str(), "%d:%d:%d:%d", &h, &m, &s, &f) != 4 || f >= 25) {
    *error = "bad timecode '" + timecode + "'";
    return false;
  }
  *frame = ((h * 60 + m) * 60 + s) * 25 + f;
  return true;
}

// One accepted command line and the strings it must become, in the order x, y, alpha, enable. The
// phase counts that MotionExpressions also carries are not compared through this type; the phase
// tests further down do that.
struct Resolved {
  std::vector<std::string> arguments;
  MotionExpressions want;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Resolved. Without it a failing case would be shown as raw bytes instead of its command line.
void PrintTo(const Resolved& c, std::ostream* os) {
  for (const std::string& a : c.arguments) *os << a << ' ';
}

class MotionResolve : public ::testing::TestWithParam<Resolved> {};

TEST_P(MotionResolve, BecomesTheseExpressions) {
  const Resolved& c = GetParam();
  MotionOptions options;
  std::string error;
  ASSERT_TRUE(Read(c.arguments, &options, &error)) << error;
  MotionExpressions got;
  // The rate passed here has to agree with the 25 built into TimecodeAt25, since a fade turns the
  // frame numbers of a timecode range back into seconds: frame 75 becomes 3 in (3-t)/1.
  ASSERT_TRUE(ResolveMotion(options, 25, TimecodeAt25, &got, &error)) << error;
  EXPECT_EQ(got.x, c.want.x);
  EXPECT_EQ(got.y, c.want.y);
  EXPECT_EQ(got.alpha, c.want.alpha);
  EXPECT_EQ(got.enable, c.want.enable);
}

// Seconds give a range in t and timecodes one in n, so 00:00:02:00 becomes frame 50. With 1-4 and
// a fade of 0.5,1 the caption is full from 1.5 to 3 seconds; min picks whichever fade is lower and
// clip holds it within 0 and 1. A fade in of 0 drops out of the expression rather than dividing by
// zero. Scrolling left starts at x = w, just off the right edge, and wraps after w+tw pixels; a
// range moves the start of the scroll to its own first second.
INSTANTIATE_TEST_SUITE_P(
    Cases, MotionResolve,
    ::testing::Values(
        Resolved{{"--x", "w-mod(t*100,w+tw)", "--y", "h-th", "--alpha", "if(lt(t,1),t,1)"},
                 {"w-mod(t*100,w+tw)", "h-th", "if(lt(t,1),t,1)", ""}},
        Resolved{{"--enable", "between(t,2,5)"}, {"", "", "", "between(t,2,5)"}},
        Resolved{{"--enable", "t-2"}, {"", "", "", "t-2"}},
        Resolved{{"--enable", "2-5.5"}, {"", "", "", "between(t,2,5.5)"}},
        Resolved{{"--enable", "00:00:02:00-00:00:05:12"}, {"", "", "", "between(n,50,137)"}},
        Resolved{{"--enable", "1-4", "--fade", "0.5,1"},
                 {"", "", "clip(min((t-1)/0.5,(4-t)/1),0,1)", "between(t,1,4)"}},
        Resolved{{"--fade", "2"}, {"", "", "clip((t-0)/2,0,1)", ""}},
        Resolved{{"--enable", "00:00:01:00-00:00:03:00", "--fade", "0,1"},
                 {"", "", "clip((3-t)/1,0,1)", "between(n,25,75)"}},
        Resolved{{"--scroll", "left:100"}, {"w-mod((t-0)*100,w+tw)", "", "", ""}},
        Resolved{{"--scroll", "right:10"}, {"mod((t-0)*10,w+tw)-tw", "", "", ""}},
        Resolved{{"--scroll", "up:60", "--enable", "10-70"},
                 {"", "h-mod((t-10)*60,h+th)", "", "between(t,10,70)"}},
        Resolved{{"--scroll", "down:7.5", "--x", "20"}, {"20", "mod((t-0)*7.5,h+th)-th", "", ""}}));

// The error is a piece of the expected message, looked for anywhere in it, so a row may give just
// the opening words.
struct Refused {
  std::vector<std::string> arguments;
  const char* error;
};

void PrintTo(const Refused& c, std::ostream* os) {
  for (const std::string& a : c.arguments) *os << a << ' ';
}

class MotionRefused : public ::testing::TestWithParam<Refused> {};

// All these cases fail in Read, before a frame rate or a timecode function is needed.
TEST_P(MotionRefused, NamesTheOption) {
  const Refused& c = GetParam();
  MotionOptions options;
  std::string error;
  EXPECT_FALSE(Read(c.arguments, &options, &error));
  EXPECT_NE(error.find(c.error), std::string::npos) << error;
  // The message has to fit on one line, whatever the option held.
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

// A single number stands for both directions, so 9 means 9 by 9, over the limit of 64, although 9
// is within 1 to 16. 17 breaks the limit for one direction, and 8x9 makes 72. A fade out of 2 is
// refused without --enable because there is no end to count back from.
INSTANTIATE_TEST_SUITE_P(
    Cases, MotionRefused,
    ::testing::Values(
        Refused{{"--x", ""}, "--x: the expression is empty"},
        Refused{{"--enable", "5-2"}, "--enable: the range ends before it starts: '5-2'"},
        Refused{{"--enable", "2-"}, "--enable: expected FROM-TO"},
        Refused{{"--enable", "2.5.1-5"}, "--enable: expected FROM-TO"},
        Refused{{"--enable", "2-00:00:05:00"}, "--enable: give both ends in seconds or both"},
        Refused{{"--fade", "x"}, "--fade: expected IN[,OUT] in seconds"},
        Refused{{"--fade", "-1"}, "--fade: expected IN[,OUT]"},
        Refused{{"--fade", "1,2"}, "--fade: a fade out needs the caption's end"},
        Refused{{"--alpha", "0.5", "--fade", "1"}, "--fade and --alpha: give one of them"},
        Refused{{"--scroll", "sideways:10"}, "--scroll: expected left, right, up or down"},
        Refused{{"--scroll", "left"}, "--scroll: expected"},
        Refused{{"--scroll", "left:0"}, "--scroll: expected"},
        Refused{{"--scroll", "up:-5"}, "--scroll: expected"},
        Refused{{"--x", "10", "--scroll", "left:5"}, "--scroll left and --x: give one of them"},
        Refused{{"--y", "10", "--scroll", "up:5"}, "--scroll up and --y: give one of them"},
        Refused{{"--reload"}, "--reload reads --text-file again: give --text-file"},
        Refused{{"--phases", "0"},
                "--phases: expected N or NxM phases of a pixel, 1 to 16 each "
                "and at most 64 together, e.g. 5 or 8x2; got '0'"},
        Refused{{"--phases", "17"}, "--phases: expected"},
        Refused{{"--phases", "9"}, "--phases: expected"},  // 81 in all
        Refused{{"--phases", "8x9"}, "--phases: expected"},
        Refused{{"--phases", "x4"}, "--phases: expected"},
        Refused{{"--phases", "4x"}, "--phases: expected"},
        Refused{{"--phases", "2x2x2"}, "--phases: expected"},
        Refused{{"--phases", "+5"}, "--phases: expected"},
        Refused{{"--phases", "5.0"}, "--phases: expected"},
        Refused{{"--phases", ""}, "--phases: expected"}));

TEST(MotionOptions, TimecodeRangesNameABadTimecode) {
  MotionOptions options;
  std::string error;
  // Reading accepts this backward range, unlike 5-2 in seconds, which is refused at once.
  // ResolveMotion finds frames 225 and 25 and refuses it then.
  ASSERT_TRUE(Read({"--enable", "00:00:09:00-00:00:01:00"}, &options, &error)) << error;
  MotionExpressions got;
  EXPECT_FALSE(ResolveMotion(options, 25, TimecodeAt25, &got, &error));
  EXPECT_NE(error.find("--enable: the range ends before it starts"), std::string::npos) << error;
  ASSERT_TRUE(Read({"--enable", "00:00:01:30-00:00:02:00"}, &options, &error)) << error;
  EXPECT_FALSE(ResolveMotion(options, 25, TimecodeAt25, &got, &error));
  // Compared whole: the message set by the timecode function is kept, with the option's name put
  // in front.
  EXPECT_EQ(error, "--enable: bad timecode '00:00:01:30'");
}

// A grid fits a step exactly when step times phases is a whole number: 0.4 * 5 = 2, 0.25 * 4 = 1
// and 2.4 * 5 = 12. The other steps have no exact grid within 16 phases, and the table fixes which
// one is picked for them.
TEST(MotionOptions, ScrollPhasesComeFromTheStep) {
  const struct {
    double step;  // pixels a frame
    std::int32_t phases;
  } cases[] = {
      {0.4, 5},                  // 10 px/s at 25
      {10 * 1001 / 30000.0, 6},  // 10 px/s at 29.97: a third, and a thousandth
      {0.25, 4},                 // quarters
      {0.5, 2},                  // halves: fewer than quarters where they are exact
      {1, 1},                    // whole pixels
      {2.4, 5},                  // only the fraction counts
      {0.2, 5},
      {1.0 / 16, 16},
      {0.28, 7},                 // 7 px/s at 25: none exact, sevenths nearest
      {60 * 1001 / 30000.0, 4},  // 60 px/s at 29.97: 2.002, no grid nearer than quarters
      {-0.4, 5},                 // either way
  };
  for (const auto& c : cases) EXPECT_EQ(PhasesForStep(c.step), c.phases) << c.step;
  // --scroll gives its axis the phases, the other keeps quarters.
  MotionOptions options;
  std::string error;
  // 10 pixels a second at 25 frames a second is a step of 0.4, the first row of the table, hence
  // fifths down.
  ASSERT_TRUE(Read({"--scroll", "up:10"}, &options, &error)) << error;
  MotionExpressions got;
  ASSERT_TRUE(ResolveMotion(options, 25, TimecodeAt25, &got, &error)) << error;
  EXPECT_EQ(got.phasesAcross, 4);
  EXPECT_EQ(got.phasesDown, 5);
}

// One number sets both directions, and in NxM the first is across. 08 reads as decimal 8, and 8 by
// 8 as well as 16x4 reach the limit of 64 exactly and are accepted.
TEST(MotionOptions, PhasesGiveTheGridInPlaceOfQuartersAndOfTheScrolls) {
  const struct {
    std::vector<std::string> arguments;
    std::int32_t across, down;
  } cases[] = {
      {{"--x", "n/5"}, 4, 4},
      {{"--x", "n/5", "--phases", "5"}, 5, 5},
      {{"--x", "n/5", "--phases", "5x1"}, 5, 1},
      {{"--phases", "1x16"}, 1, 16},
      {{"--phases", "16x4"}, 16, 4},
      {{"--phases", "08"}, 8, 8},
      // Given, they stand in place of those --scroll picks (fifths at 10 px/s at 25).
      {{"--scroll", "left:10", "--phases", "3x2"}, 3, 2},
      {{"--scroll", "left:10"}, 5, 4},
  };
  for (const auto& c : cases) {
    MotionOptions options;
    std::string error;
    ASSERT_TRUE(Read(c.arguments, &options, &error)) << error;
    MotionExpressions got;
    ASSERT_TRUE(ResolveMotion(options, 25, TimecodeAt25, &got, &error)) << error;
    EXPECT_EQ(got.phasesAcross, c.across) << c.arguments.back();
    EXPECT_EQ(got.phasesDown, c.down) << c.arguments.back();
  }
}

// The answer is there after reading alone, so a caller can ask before it has a rate. What counts
// is t as a name of its own: the t inside tw or text_w does not, nor does n. Ranges in seconds,
// fades and scrolls become expressions in t, whereas a timecode range is compared with n.
TEST(MotionOptions, KnowsWhatNeedsTheFrameRate) {
  const struct {
    std::vector<std::string> arguments;
    bool needsRate;
  } cases[] = {
      {{"--x", "w-tw"}, false},
      {{"--x", "n*2"}, false},
      {{"--y", "1e5+text_w"}, false},
      {{"--x", "w-t"}, true},
      {{"--alpha", "min(1,t/2)"}, true},
      {{"--enable", "2-5"}, true},
      {{"--enable", "00:00:02:00-00:00:05:00"}, false},
      {{"--fade", "1"}, true},
      {{"--scroll", "left:5"}, true},
  };
  for (const auto& c : cases) {
    MotionOptions options;
    std::string error;
    ASSERT_TRUE(Read(c.arguments, &options, &error)) << error;
    // Indexing the second argument relies on each row holding an option and its value.
    EXPECT_EQ(options.needsRate(), c.needsRate) << c.arguments[0] << " " << c.arguments[1];
  }
}

// The option table is needed here because --caption after an option that takes a value is that
// value, while after --bold it splits. Behind -- it is an operand and splits nothing. A --caption
// at the start or the end leaves an empty group there, and the arguments keep the spelling they
// came in.
TEST(MotionOptions, CaptionGroupsSplitAtCaptionOptionsOnly) {
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::vector<std::string>> groups;
  } cases[] = {
      {{"--text", "A", "--size", "20"}, {{"--text", "A", "--size", "20"}}},
      {{"--text", "A", "--caption", "--text", "B", "--bold"},
       {{"--text", "A"}, {"--text", "B", "--bold"}}},
      {{"--caption", "--text", "A"}, {{}, {"--text", "A"}}},
      // A value that reads --caption is the value, in either spelling of the option.
      {{"--text", "--caption", "--caption", "-text", "--caption"},
       {{"--text", "--caption"}, {"-text", "--caption"}}},
      {{"--text=x", "--caption", "--bold", "--caption"}, {{"--text=x"}, {"--bold"}, {}}},
      {{"--text", "A", "--", "--caption"}, {{"--text", "A", "--", "--caption"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCaptionGroups(c.arguments, Kinds()), c.groups);
}

}  // namespace
}  // namespace textburn::host
