/*
 * Reads the motion options of one caption and writes them as expression strings for the caption
 * engine. SplitCaptionGroups cuts the raw argument list first, using the option kinds to step over
 * values. ReadMotionOptions then checks one group's parsed arguments and fills a MotionOptions,
 * where an empty string or an unset optional means the option was not given. ResolveMotion comes
 * last, since it needs the frame rate and a timecode converter, and fills a MotionExpressions. A
 * refused value gives false with one message in *error.
 */
#include "host/motion_options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "textburn/caption.h"

namespace textburn::host {

namespace {

// ParseSeconds also reads the speed of --scroll, which therefore passes this bound first and the
// tighter kMaxSpeed after it.
constexpr double kMaxSeconds = 1e9;
constexpr double kMaxSpeed = 1e6;

// strtod finds the value and must use up the whole text, which refuses "" and "."; the loop after
// it then limits the spelling, so "5." and ".5" pass while "+5", " 5", "1e3" and "0x10" do not.
// *value is written only on success.
bool ParseSeconds(const std::string& text, double* value) {
  if (text.empty() || text.size() > 32) return false;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(parsed) || parsed < 0 ||
      parsed > kMaxSeconds)
    return false;
  // Only digits and one point: no signs, exponents or hexadecimal.
  for (const char c : text)
    if ((c < '0' || c > '9') && c != '.') return false;
  *value = parsed;
  return true;
}

// Tests the shape alone: three separators and otherwise digits, as in 00:00:02;12. The fields are
// not checked here; ResolveMotion hands the text to its TimecodeToFrame, which can still refuse
// it.
bool LooksLikeTimecode(const std::string& text) {
  int separators = 0;
  for (const char c : text) {
    if (c == ':' || c == ';') {
      ++separators;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return separators == 3;
}

// "FROM-TO" with each end in seconds or a timecode; false when it is neither (an expression).
bool ParseRange(const std::string& text, TimeEnd* from, TimeEnd* to, bool* isRange,
                std::string* error) {
  *isRange = false;
  // A range has exactly one dash. Text with none or several returns true with *isRange false,
  // which tells the caller to take it as an expression; false is kept for a range that is wrong.
  const std::size_t dash = text.find('-');
  if (dash == std::string::npos || text.find('-', dash + 1) != std::string::npos) return true;
  const std::string first = text.substr(0, dash), second = text.substr(dash + 1);
  const auto end = [](const std::string& part, TimeEnd* out) {
    if (LooksLikeTimecode(part)) {
      out->timecode = true;
      out->text = part;
      return true;
    }
    return ParseSeconds(part, &out->seconds);
  };
  // One dash alone does not make a range, as t-2 has one too. Text made only of digits and range
  // punctuation is taken as a range for good, so "2-" or "-5" is an error here and never reaches
  // the engine as arithmetic.
  const bool numeric = [&] {
    for (const char c : text)
      if ((c < '0' || c > '9') && c != '.' && c != ':' && c != ';' && c != '-') return false;
    return true;
  }();
  if (!numeric) return true;  // an expression such as t-2
  *isRange = true;
  if (!end(first, from) || !end(second, to)) {
    *error =
        "--enable: expected FROM-TO in seconds (2.5-10) or timecodes (00:00:02:12-00:00:10:00), "
        "or an expression; got '" +
        text + "'";
    return false;
  }
  // Seconds are compared with t and timecodes with n, and ResolveMotion writes a single between()
  // over one of them.
  if (from->timecode != to->timecode) {
    *error = "--enable: give both ends in seconds or both as timecodes, got '" + text + "'";
    return false;
  }
  // Only seconds can be ordered here; timecodes are compared in ResolveMotion once they are frame
  // numbers. Equal ends pass, as the range includes both.
  if (!from->timecode && to->seconds < from->seconds) {
    *error = "--enable: the range ends before it starts: '" + text + "'";
    return false;
  }
  return true;
}

// "N" or "NxM": digits only, each 1 to the engine's most on an axis, both together at most its
// most phases in all.
bool ParsePhases(const std::string& text, std::int32_t* across, std::int32_t* down) {
  // Without an x, substr(0, npos) is the whole text, so "5" is counted once and used for both
  // axes.
  const std::size_t x = text.find('x');
  const auto count = [](const std::string& part, std::int32_t* value) {
    // Two digits at most keep atoi far from overflow, and the product of both counts as well.
    if (part.empty() || part.size() > 2) return false;
    for (const char c : part)
      if (c < '0' || c > '9') return false;
    *value = std::atoi(part.c_str());
    return *value >= 1 && *value <= TEXTBURN_MAX_PHASES;
  };
  if (!count(text.substr(0, x), across)) return false;
  if (x == std::string::npos) {
    *down = *across;
  } else if (!count(text.substr(x + 1), down)) {
    return false;
  }
  // Both limits matter: each count may pass by itself while the product is too large. The outputs
  // may already be written when this gives false, so the caller passes locals.
  return *across * *down <= TEXTBURN_MAX_PHASE_SETS;
}

// 17 significant digits bring back the same double when read again, so no time or speed shifts on
// its way through the text: 0.1 is written as 0.10000000000000001.
std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

// The phase limits are pasted in from the macros that ParsePhases checks, so the help follows them
// when they change.
const char kMotionOptionsHelp[] =
    "Motion options (each caption its own; t is seconds, n the frame number):\n"
    "  --x EXPR, --y EXPR   the caption's left and top edge in pixels, e.g. --x "
    "'w-mod(t*100,w+tw)';\n"
    "                       variables t n w h tw th (also main_w main_h text_w text_h mw mh),\n"
    "                       + - * / ^ < <= > >= == !=, min max abs mod floor ceil round sin cos\n"
    "                       clip lerp if between lt lte gt gte eq; fractions move by quarter\n"
    "                       pixels (--phases)\n"
    "  --alpha EXPR         opacity from 0 to 1, e.g. 'if(lt(t,1),t,1)'\n"
    "  --enable EXPR        shown while the value is not 0, e.g. 'between(t,2,5)'\n"
    "  --enable FROM-TO     shown from FROM to TO inclusive, in seconds (2-5.5) or timecodes\n"
    "                       (00:00:02:00-00:00:05:12) as %{timecode} shows them, from\n"
    "                       --start-timecode and drop-frame as --drop-frame says\n"
    "  --fade IN[,OUT]      fade in over IN seconds from the start of --enable FROM-TO (or of the\n"
    "                       stream), and out over OUT seconds before its end\n"
    "  --scroll DIR:SPEED   left, right, up or down at SPEED pixels per second, coming in again\n"
    "                       when it has gone (a ticker; credits roll up), on a grid of phases\n"
    "                       that holds its step a frame (fifths for 10 px/s at 25 fps)\n"
    "  --phases N[xM]       the phases of a pixel a moving caption is placed at, N across and M\n"
    "                       down (M is N when left out), 1 to " TEXTBURN_STRINGIFY(
        TEXTBURN_MAX_PHASES) " each and at most " TEXTBURN_STRINGIFY(TEXTBURN_MAX_PHASE_SETS) " together, in\n"
    "                       place of quarters or of the grid --scroll picks; 1 is whole pixels. A\n"
    "                       steady p/q pixels a frame steps evenly with q (5 for --x 'n*0.4');\n"
    "                       each phase is the caption rasterised once more\n"
    "  --reload             read --text-file again whenever it changes: write the new text\n"
    "                       beside it and rename it over the file (shown from the next frame);\n"
    "                       a file rewritten in place is read once it has not changed for a\n"
    "                       frame. An unreadable or bad version keeps the text, with a warning\n"
    "  --caption            start another caption: the options after it are its own; options\n"
    "                       before the first --caption belong to the first caption\n";

// Fades and scrolls count although no expression given by the user reads t, because ResolveMotion
// writes t into theirs. A timecode range alone does not count: it becomes a test of n.
bool MotionOptions::needsRate() const {
  return ReadsTime(x) || ReadsTime(y) || ReadsTime(alpha) || ReadsTime(enable) ||
         (from && !from->timecode) || fadeIn || fadeOut || !scroll.empty();
}

// The flag says whether the option takes a value. SplitCaptionGroups relies on it to keep a value
// with its option, so a wrong flag here would also move the borders between captions.
void AddMotionOptionKinds(std::vector<OptionKind>* kinds) {
  kinds->insert(kinds->end(), {{"x", true},
                               {"y", true},
                               {"alpha", true},
                               {"enable", true},
                               {"fade", true},
                               {"scroll", true},
                               {"phases", true},
                               {"reload", false}});
}

// Compares whole names, so the t inside tw, lt or text_w does not count: "lt(n,5)*tw" gives false
// and "w-t*2" gives true. Case matters.
bool ReadsTime(const std::string& expression) {
  for (std::size_t i = 0; i < expression.size();) {
    const char c = expression[i];
    const bool nameStart = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!nameStart) {
      // A number's exponent (1e5) is not a name.
      if (c >= '0' && c <= '9') {
        // Takes the e of an exponent along with the digits but stops at any other letter, so in
        // "2t" the t is still seen as a name.
        while (i < expression.size() &&
               ((expression[i] >= '0' && expression[i] <= '9') || expression[i] == '.' ||
                expression[i] == 'e' || expression[i] == 'E'))
          ++i;
      } else {
        ++i;
      }
      continue;
    }
    std::size_t end = i;
    while (end < expression.size() &&
           ((expression[end] >= 'a' && expression[end] <= 'z') ||
            (expression[end] >= 'A' && expression[end] <= 'Z') ||
            (expression[end] >= '0' && expression[end] <= '9') || expression[end] == '_'))
      ++end;
    if (expression.compare(i, end - i, "t") == 0) return true;
    i = end;
  }
  return false;
}

// The order of the blocks matters: --fade looks at the alpha and the range end read before it, and
// --scroll at x and y. On failure *options may be partly filled.
bool ReadMotionOptions(const ParsedArguments& arguments, MotionOptions* options,
                       std::string* error) {
  for (const char* name : {"x", "y", "alpha"}) {
    if (!arguments.Has(name)) continue;
    const std::string& value = arguments.Value(name);
    // An empty expression would look the same as an option not given, so it is refused.
    if (value.empty()) {
      *error = std::string("--") + name + ": the expression is empty";
      return false;
    }
    (name[0] == 'x' ? options->x : name[0] == 'y' ? options->y : options->alpha) = value;
  }
  if (arguments.Has("enable")) {
    const std::string& value = arguments.Value("enable");
    TimeEnd from, to;
    bool isRange = false;
    if (!ParseRange(value, &from, &to, &isRange, error)) return false;
    if (isRange) {
      // Both ends are set together and enable stays empty, so the caption has either a range or an
      // expression, never both.
      options->from = from;
      options->to = to;
    } else if (value.empty()) {
      *error = "--enable: the expression is empty";
      return false;
    } else {
      options->enable = value;
    }
  }
  if (arguments.Has("fade")) {
    const std::string& value = arguments.Value("fade");
    const std::size_t comma = value.find(',');
    double in = 0, out = 0;
    if (!ParseSeconds(value.substr(0, comma), &in) ||
        (comma != std::string::npos && !ParseSeconds(value.substr(comma + 1), &out))) {
      *error = "--fade: expected IN[,OUT] in seconds, e.g. 0.5 or 1,2; got '" + value + "'";
      return false;
    }
    // ResolveMotion writes a fade into alpha and would overwrite the user's expression.
    if (!options->alpha.empty()) {
      *error = "--fade and --alpha: give one of them";
      return false;
    }
    // A zero length leaves the fade unset, so "0,2" is a fade out only and ResolveMotion never
    // divides by zero.
    if (in > 0) options->fadeIn = in;
    if (out > 0) options->fadeOut = out;
    // A fade out counts back from a known end, which an --enable expression does not give.
    if (options->fadeOut && !options->to) {
      *error = "--fade: a fade out needs the caption's end: give --enable FROM-TO";
      return false;
    }
  }
  if (arguments.Has("scroll")) {
    const std::string& value = arguments.Value("scroll");
    const std::size_t colon = value.find(':');
    const std::string direction = value.substr(0, colon);
    double speed = 0;
    // The colon is tested before the speed is parsed, because npos + 1 would wrap to 0. Zero
    // passes ParseSeconds, so it is refused separately.
    if ((direction != "left" && direction != "right" && direction != "up" && direction != "down") ||
        colon == std::string::npos || !ParseSeconds(value.substr(colon + 1), &speed) ||
        speed <= 0 || speed > kMaxSpeed) {
      *error =
          "--scroll: expected left, right, up or down, ':' and pixels per second, e.g. left:120; "
          "got '" +
          value + "'";
      return false;
    }
    // Only the axis that scrolls is taken: left:120 goes together with --y but not with --x.
    const bool across = direction == "left" || direction == "right";
    if (!(across ? options->x : options->y).empty()) {
      *error = std::string("--scroll ") + direction + " and --" + (across ? "x" : "y") +
               ": give one of them";
      return false;
    }
    options->scroll = direction;
    options->scrollSpeed = speed;
  }
  if (arguments.Has("phases")) {
    const std::string& value = arguments.Value("phases");
    std::int32_t across = 0, down = 0;
    if (!ParsePhases(value, &across, &down)) {
      *error = "--phases: expected N or NxM phases of a pixel, 1 to " TEXTBURN_STRINGIFY(
                   TEXTBURN_MAX_PHASES) " each and at most " TEXTBURN_STRINGIFY(
                   TEXTBURN_MAX_PHASE_SETS) " together, e.g. 5 or 8x2; got '" +
               value + "'";
      return false;
    }
    options->phasesAcross = across;
    options->phasesDown = down;
  }
  options->reload = arguments.Has("reload");
  if (options->reload && !arguments.Has("text-file")) {
    *error = "--reload reads --text-file again: give --text-file";
    return false;
  }
  return true;
}

// Starts from the user's expressions and the default phases, then replaces what a range, fade or
// scroll decides. Pass a framesPerSecond above 0 whenever needsRate() is true: without it a
// timecode range leaves start at "0" and end empty.
bool ResolveMotion(const MotionOptions& options, double framesPerSecond,
                   const TimecodeToFrame& toFrame, MotionExpressions* out, std::string* error) {
  *out = MotionExpressions{options.x, options.y, options.alpha, options.enable};
  // Where the caption's time starts and ends, in seconds, for fades and scrolls.
  std::string start = "0", end;
  if (options.from && options.to) {
    if (options.from->timecode) {
      std::int64_t first = 0, last = 0;
      if (!toFrame(options.from->text, &first, error) || !toFrame(options.to->text, &last, error)) {
        *error = "--enable: " + *error;
        return false;
      }
      if (last < first) {
        *error = "--enable: the range ends before it starts: " + options.from->text + "-" +
                 options.to->text;
        return false;
      }
      // Frame numbers are whole, so both ends are met exactly, with no rounding of seconds. The
      // seconds below serve fades and scrolls: frame 60 at 25 fps is 2.4.
      out->enable = "between(n," + std::to_string(first) + "," + std::to_string(last) + ")";
      if (framesPerSecond > 0) {
        start = Number(static_cast<double>(first) / framesPerSecond);
        end = Number(static_cast<double>(last) / framesPerSecond);
      }
    } else {
      start = Number(options.from->seconds);
      end = Number(options.to->seconds);
      out->enable = "between(t," + start + "," + end + ")";
    }
  }
  // With --enable 2-10 --fade 1,2 this becomes clip(min((t-2)/1,(10-t)/2),0,1): at t = 2.5 the
  // smaller ramp is 0.5, at 5 both exceed 1 and clip holds 1, at 9 the second ramp is back at 0.5.
  if (options.fadeIn || options.fadeOut) {
    std::string ramp;
    if (options.fadeIn) ramp = "(t-" + start + ")/" + Number(*options.fadeIn);
    if (options.fadeOut) {
      const std::string down = "(" + end + "-t)/" + Number(*options.fadeOut);
      ramp = ramp.empty() ? down : "min(" + ramp + "," + down + ")";
    }
    out->alpha = "clip(" + ramp + ",0,1)";
  }
  if (!options.scroll.empty()) {
    // The pixels travelled since the start. One round is the picture plus the caption, so the
    // caption leaves fully before it returns: with w 1920, tw 280 and 100 pixels per second, left
    // runs from x = 1920 towards -280 and starts again after 22 seconds.
    const std::string moved = "(t-" + start + ")*" + Number(options.scrollSpeed);
    if (options.scroll == "left") out->x = "w-mod(" + moved + ",w+tw)";
    if (options.scroll == "right") out->x = "mod(" + moved + ",w+tw)-tw";
    if (options.scroll == "up") out->y = "h-mod(" + moved + ",h+th)";
    if (options.scroll == "down") out->y = "mod(" + moved + ",h+th)-th";
    if (framesPerSecond > 0) {
      // Only the scrolled axis gets a new grid. 120 pixels per second at 25 fps is 4.8 a frame,
      // which 5 phases hold exactly.
      const std::int32_t phases = PhasesForStep(options.scrollSpeed / framesPerSecond);
      if (options.scroll == "left" || options.scroll == "right")
        out->phasesAcross = phases;
      else
        out->phasesDown = phases;
    }
  }
  // Set last so that --phases wins over the grid picked for --scroll.
  if (options.phasesAcross) out->phasesAcross = *options.phasesAcross;
  if (options.phasesDown) out->phasesDown = *options.phasesDown;
  return true;
}

// Whole pixels need no phases, so only the fraction of the step counts, and its direction does
// not.
std::int32_t PhasesForStep(double step) {
  const double fraction = std::abs(step) - std::floor(std::abs(step));
  // How far the step is from the nearest multiple of 1/n: the mean error of a step on that grid.
  const auto off = [fraction](int n) {
    const double v = fraction * n;
    return std::abs(v - std::round(v)) / n;
  };
  // Fewer phases than quarters only where they hold the step exactly (whole or half pixels).
  for (int n = 1; n < 4; ++n)
    if (off(n) < 1e-9) return n;
  // For 0.3 the errors are 0.05 at 4, 0.033 at 6, 0.014 at 7 and 0 at 10, so 10 is returned. The
  // small margin in the comparison keeps the lower count on a tie, such as 5 against 10 and 15 for
  // 0.4.
  int best = 4;
  for (int n = 5; n <= 16; ++n)
    if (off(n) < off(best) - 1e-12) best = n;
  return best;
}

// Gives at least one group, which is empty when the arguments are empty or begin with --caption.
// The --caption itself goes into no group.
std::vector<std::vector<std::string>> SplitCaptionGroups(const std::vector<std::string>& arguments,
                                                         const std::vector<OptionKind>& kinds) {
  std::vector<std::vector<std::string>> groups(1);
  bool operands = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!operands && argument == "--caption") {
      groups.emplace_back();
      continue;
    }
    groups.back().push_back(argument);
    if (operands) continue;
    // The "--" is kept in its group, and all that follows joins that same group.
    if (argument == "--") {
      operands = true;
      continue;
    }
    // "--name value" (or "-name value"): the value is never a --caption of its own.
    if (argument.size() >= 2 && argument[0] == '-' && argument.find('=') == std::string::npos) {
      // One or two dashes are stripped before the lookup. An argument with '=' does not get here,
      // as it carries its value itself.
      const std::string name = argument.substr(argument[1] == '-' ? 2 : 1);
      for (const OptionKind& kind : kinds) {
        if (kind.takesValue && name == kind.name) {
          // Moving i past the value keeps it from being read as an option: in "--text --caption"
          // the second word is the text. An option at the very end is kept without a value.
          if (i + 1 < arguments.size()) groups.back().push_back(arguments[++i]);
          break;
        }
      }
    }
  }
  return groups;
}

}  // namespace textburn::host
