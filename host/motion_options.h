// The options that move, fade and time a caption (--x, --y, --alpha, --enable, --fade,
// --scroll), read into the expressions the caption engine takes, and the split of a command
// line into caption groups at each --caption.
#ifndef TEXTBURN_HOST_MOTION_OPTIONS_H
#define TEXTBURN_HOST_MOTION_OPTIONS_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/command_line.h"

namespace textburn::host {

// One end of --enable FROM-TO: seconds, or a timecode HH:MM:SS:FF of the stream's clock (its
// start timecode and drop-frame, as %{timecode} shows frames).
struct TimeEnd {
  bool timecode = false;
  double seconds = 0;
  std::string text;  // the timecode as written
};

struct MotionOptions {
  std::string x, y, alpha, enable;  // expressions as written; "" for none
  std::optional<TimeEnd> from, to;  // --enable FROM-TO
  std::optional<double> fadeIn;     // --fade IN[,OUT] seconds
  std::optional<double> fadeOut;
  std::string scroll;      // left, right, up or down; "" for none
  double scrollSpeed = 0;  // pixels per second
  // --phases N[xM]: the grid of phases a moving caption is placed at, across and down.
  std::optional<std::int32_t> phasesAcross, phasesDown;
  bool reload = false;  // --reload: --text-file read again when it changes

  // Whether any value depends on seconds, which need the frame rate.
  bool needsRate() const;
};

void AddMotionOptionKinds(std::vector<OptionKind>* kinds);
extern const char kMotionOptionsHelp[];

// Reads the options, refusing values that cannot be right and options that contradict each
// other, with the option named.
bool ReadMotionOptions(const ParsedArguments& arguments, MotionOptions* options,
                       std::string* error);

// Turns a timecode end into frames: the stream's frame of that timecode, counted from 0.
using TimecodeToFrame =
    std::function<bool(const std::string& timecode, std::int64_t* frame, std::string* error)>;

// The expressions for the engine: --scroll and --fade written out, --enable FROM-TO as
// between() of t (seconds) or n (the frames of timecodes). `framesPerSecond` turns frames into
// seconds for a fade.
struct MotionExpressions {
  std::string x, y, alpha, enable;
  // The phases of a pixel across and down the engine rounds to: --phases, else --scroll's axis
  // from its step.
  std::int32_t phasesAcross = 4;
  std::int32_t phasesDown = 4;
};
bool ResolveMotion(const MotionOptions& options, double framesPerSecond,
                   const TimecodeToFrame& toFrame, MotionExpressions* out, std::string* error);

// The phases of a pixel (1 to 16) that show a steady scroll of `step` pixels a frame most
// evenly: the fewest that hold the step exactly (5 for 0.4, 1 for whole pixels), else of 4 to
// 16 the fewest nearest it (6 for the 0.3337 of 10 px/s at 30000/1001).
std::int32_t PhasesForStep(double step);

// Whether an expression reads the variable t.
bool ReadsTime(const std::string& expression);

// Splits the arguments into caption groups at each "--caption" that stands as an option (not
// as the value of one): the first group is what comes before the first --caption. After "--"
// nothing is split.
std::vector<std::vector<std::string>> SplitCaptionGroups(const std::vector<std::string>& arguments,
                                                         const std::vector<OptionKind>& kinds);

}  // namespace textburn::host

#endif
