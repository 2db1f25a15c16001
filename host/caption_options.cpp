/*
 * Turns caption options from a parsed command line into a CaptionOptions, refusing bad values with
 * a message that names the option. ReadCaptionOptions is the centre: it takes each option's text
 * through small parsers for numbers, names, colours and a trailing colour, and stores a value only
 * once it has passed. Text goes through TextFileContent when it comes from a file, then through
 * CaptionText in either case. Where --size may still hold a frame size, TakeFrameSize has to run
 * first, because the reader takes --size as a font size. DescribeCut works apart from these, on a
 * laid-out caption's rectangle.
 */
#include "host/caption_options.h"

#include <cmath>
#include <cstdlib>

#include "host/colour.h"
#include "host/file_io.h"
#include "textburn/caption.h"

namespace textburn::host {

namespace {

// Bounds --pos in both directions and --margin from above. At 1048576 it is far inside 32 bits,
// which is what lets the parsed 64-bit values be narrowed to std::int32_t without loss.
constexpr std::int64_t kMaxOffset = 1 << 20;

// The engine's ranges (caption.h), as the help and the messages write them.
#define RANGE_SIZE \
  TEXTBURN_STRINGIFY(TEXTBURN_MIN_SIZE) " to " TEXTBURN_STRINGIFY(TEXTBURN_MAX_SIZE)
#define RANGE_LINE_SPACING \
  TEXTBURN_STRINGIFY(TEXTBURN_MIN_LINE_SPACING) " to " TEXTBURN_STRINGIFY(TEXTBURN_MAX_LINE_SPACING)
// The range is symmetric, so the lower end is the maximum with a minus sign set before it. All the
// pieces are adjacent string literals that the compiler joins, so the macro can stand only beside
// other literals or where a literal is wanted.
#define RANGE_LETTER_SPACING                                                     \
  "-" TEXTBURN_STRINGIFY(TEXTBURN_MAX_LETTER_SPACING) " to " TEXTBURN_STRINGIFY( \
      TEXTBURN_MAX_LETTER_SPACING)
#define RANGE_SHADOW                                                            \
  "-" TEXTBURN_STRINGIFY(TEXTBURN_MAX_SHADOW_OFFSET) " to " TEXTBURN_STRINGIFY( \
      TEXTBURN_MAX_SHADOW_OFFSET)

// Each name with the value it stands for. The docs spell "centre" and most tools "center", so
// both are taken, as are the usual names of the middle of an edge.
struct Name {
  // Must be written in lower case with hyphens: FindName folds what the user wrote, not this side
  // of the comparison.
  const char* name;
  // Must not be negative, since FindName returns -1 for a name it does not know.
  int value;
};
const Name kAnchorNames[] = {
    {"top-left", TEXTBURN_ANCHOR_TOP_LEFT},    {"top", TEXTBURN_ANCHOR_TOP},
    {"top-centre", TEXTBURN_ANCHOR_TOP},       {"top-center", TEXTBURN_ANCHOR_TOP},
    {"top-right", TEXTBURN_ANCHOR_TOP_RIGHT},  {"left", TEXTBURN_ANCHOR_LEFT},
    {"centre-left", TEXTBURN_ANCHOR_LEFT},     {"center-left", TEXTBURN_ANCHOR_LEFT},
    {"centre", TEXTBURN_ANCHOR_CENTER},        {"center", TEXTBURN_ANCHOR_CENTER},
    {"right", TEXTBURN_ANCHOR_RIGHT},          {"centre-right", TEXTBURN_ANCHOR_RIGHT},
    {"center-right", TEXTBURN_ANCHOR_RIGHT},   {"bottom-left", TEXTBURN_ANCHOR_BOTTOM_LEFT},
    {"bottom", TEXTBURN_ANCHOR_BOTTOM},        {"bottom-centre", TEXTBURN_ANCHOR_BOTTOM},
    {"bottom-center", TEXTBURN_ANCHOR_BOTTOM}, {"bottom-right", TEXTBURN_ANCHOR_BOTTOM_RIGHT},
};
const Name kAlignNames[] = {
    {"left", TEXTBURN_ALIGN_LEFT},
    {"centre", TEXTBURN_ALIGN_CENTER},
    {"center", TEXTBURN_ALIGN_CENTER},
    {"right", TEXTBURN_ALIGN_RIGHT},
};

// Accepts the text only if strtod consumes all of it and the result lies from min to max, both
// included. On failure *value is left alone, so a caller's default survives.
bool ParseNumber(const std::string& text, double min, double max, double* value) {
  if (text.empty() || text.size() > 32) return false;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  // The end check refuses trailing characters: "12px" stops at the 'p'. The finite check is needed
  // on its own because a NaN compares false with both bounds and would otherwise pass them.
  if (end != text.c_str() + text.size() || !std::isfinite(parsed) || parsed < min || parsed > max) {
    return false;
  }
  *value = parsed;
  return true;
}

// "VALUE[:COLOUR]": splits off the colour when there is one.
bool SplitColour(const std::string& option, const std::string& text, std::string* value,
                 Rgba* colour, std::string* error) {
  // Only the first colon splits. "2:#FF0000" gives the value "2" and the colour "#FF0000"; without
  // a colon, substr with npos takes the whole text as the value.
  const std::size_t colon = text.find(':');
  *value = text.substr(0, colon);
  // The colour is not written here, so whatever the caller had in it stays. That is how the
  // default outline, shadow and box colours of CaptionOptions remain in force.
  if (colon == std::string::npos) return true;
  if (!ParseRgba(text.substr(colon + 1), colour, error)) {
    *error = "--" + option + ": " + *error;
    return false;
  }
  return true;
}

// Any case, and '_' or ' ' for '-': BOTTOM_RIGHT and "bottom right" are bottom-right.
template <std::size_t count>
int FindName(const Name (&names)[count], const std::string& written) {
  // Works on a copy, so the caller can still quote the name as the user wrote it when nothing
  // matches.
  std::string name = written;
  for (char& c : name) {
    // The folding is plain ASCII and goes one character for one, independent of the locale. "Top
    // Left" becomes "top-left", but two spaces become two hyphens and match nothing.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '_' || c == ' ') c = '-';
  }
  for (const Name& candidate : names) {
    if (name == candidate.name) return candidate.value;
  }
  return -1;
}

// Tells 1280x720 from a plain font size such as 48 by the letter alone; the numbers around it are
// not checked here.
bool LooksLikeFrameSize(const std::string& value) {
  return value.find_first_of("xX") != std::string::npos;
}

// Returns 0 to 15, or -1 for a character that is no hex digit, so callers must test the sign
// before combining digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Names are without their leading dashes, and the closing nullptr marks the end, since the header
// declares the array without a size. That extern declaration also gives the const array external
// linkage; without it the array would be private to this source file.
const char* const kPluginOnlyOptions[] = {"underline", "strikeout",     "charset",
                                          "library",   "palette-color", nullptr};
// Ends with nullptr as well; a new name has to go before it, or a walk over the list would never
// reach it.
const char* const kCaptionOnlyOptions[] = {
    "text-file",    "font-file",     "anchor", "margin", "align",
    "line-spacing", "outline",       "shadow", "box",    "letter-spacing",
    "mono",         "palette-index", nullptr};

// Where --font looks: fontconfig on Linux, the registry's font lists on Windows, both read as
// fontconfig's patterns (FAMILY:bold:italic).
#ifdef _WIN32
#define TEXTBURN_FONT_HELP "a family or pattern among the system's fonts"
#else
// Has to be a bare string literal, because the help below joins it to its neighbours at compile
// time.
#define TEXTBURN_FONT_HELP "a fontconfig name or pattern"
#endif

// One literal joined by the compiler, with the limits and defaults stringified from the engine's
// own macros, so a changed limit shows here without an edit. The doubled backslash before n prints
// as the two characters a user types.
const char kCaptionOptionsHelp[] =
    "Caption options:\n"
    "  --text TEXT          the caption, UTF-8; a newline or the two characters \\n start a line\n"
    "  --text-file FILE     the caption from a UTF-8 file\n"
    "  --markup             the text is markup: <b> <i> <u> <s> and <span foreground= alpha=\n"
    "                       font_family= size= weight= style= underline= strikethrough=\n"
    "                       letter_spacing=>, &amp; &lt; &gt; &quot; &apos; &#N; (Pango's, a\n"
    "                       point a pixel)\n"
    "  --font NAME          " TEXTBURN_FONT_HELP " (default " TEXTBURN_DEFAULT_FONT ")\n"
    "  --font-file PATH     a font file\n"
    "  --size PX            the font size in pixels, up to " TEXTBURN_STRINGIFY(TEXTBURN_MAX_SIZE)
    " (default " TEXTBURN_STRINGIFY(TEXTBURN_DEFAULT_SIZE) ")\n"
    "  --bold --italic      synthesised where the face has none\n"
    "  --color COLOUR       #RRGGBB, #RRGGBBAA, #RGB, R,G,B or a CSS name; NAME@0.5 for half\n"
    "                       opacity (default white)\n"
    "  --anchor WHERE       top-left, top, top-right, left, centre, right, bottom-left, bottom\n"
    "                       or bottom-right (default top-left); centre or center, and\n"
    "                       top-centre, bottom-centre, centre-left, centre-right too\n"
    "  --pos X,Y            offset from the anchor, negative allowed (default 0,0)\n"
    "  --margin PX          keep the anchor this far inside the picture's edges\n"
    "  --align WHERE        left, centre (or center) or right: each line within the block\n"
    "  --line-spacing F     lines F times the font's line height apart, " RANGE_LINE_SPACING
    " (default 1)\n"
    "  --letter-spacing PX  PX more pixels between letters, " RANGE_LETTER_SPACING
    ", negative closer\n"
    "  --wrap PX|auto       lines longer than PX pixels (auto: the picture's width inside the\n"
    "                       margins) broken between words; subtitles wrap at auto by default\n"
    "  --wrap-mode MODE     word-char (default: a longer word between its characters), word\n"
    "                       or char\n"
    "  --outline PX[:COLOUR]    a stroke around the glyphs (default colour black)\n"
    "  --shadow DX,DY[:COLOUR]  a shadow offset by DX,DY (default translucent black)\n"
    "  --box PAD[:COLOUR]       a box PAD pixels around the text (default translucent black)\n"
    "  --mono               one-bit glyphs in exactly the colour, no anti-aliasing\n"
    "  --plugin             draw through the plug-in library instead, as a host of it does: one\n"
    "                       line, its five formats and options (--charset, --underline,\n"
    "                       --strikeout, --library)\n";

// Peels the text from the right: first an @OPACITY, then the two alpha digits of a nine-character
// hex form, and hands the rest to ParseColour, which supplies red, green and blue. *colour is
// written only on success.
bool ParseRgba(const std::string& text, Rgba* colour, std::string* error) {
  std::string base = text;
  double opacity = 1;
  // The last '@' is the separator, so anything before it belongs to the colour and is judged by
  // ParseColour.
  const std::size_t at = text.rfind('@');
  if (at != std::string::npos) {
    base = text.substr(0, at);
    if (!ParseNumber(text.substr(at + 1), 0, 1, &opacity)) {
      *error = "invalid opacity '" + text.substr(at + 1) + "' in '" + text + "' (use 0 to 1)";
      return false;
    }
  }
  // Opaque unless the hex form carries its own alpha.
  std::uint32_t alpha = 0xFF;
  // Nine characters with '#' can only be #RRGGBBAA. The alpha digits at positions 7 and 8 are read
  // here and cut off, leaving the seven-character #RRGGBB for ParseColour, whose Rgb result is
  // used for the three colour channels alone.
  if (base.size() == 9 && base[0] == '#') {
    const int high = HexDigit(base[7]), low = HexDigit(base[8]);
    if (high < 0 || low < 0) {
      *error = "invalid colour '" + text + "' (use #RRGGBB, #RRGGBBAA, #RGB, R,G,B or a CSS name)";
      return false;
    }
    alpha = static_cast<std::uint32_t>(high * 16 + low);
    base.resize(7);
  }
  Rgb rgb;
  // Whatever ParseColour wrote to the error is replaced, so the message quotes the text as given,
  // with its alpha digits and opacity rather than the shortened base.
  if (!ParseColour(base, &rgb, error)) {
    *error = "invalid colour '" + text + "' (use #RRGGBB, #RRGGBBAA, #RGB, R,G,B or a CSS name)";
    return false;
  }
  alpha = static_cast<std::uint32_t>(std::lround(alpha * opacity));
  *colour = std::uint32_t{rgb.red} << 24 | std::uint32_t{rgb.green} << 16 |
            std::uint32_t{rgb.blue} << 8 | alpha;
  return true;
}

// Appends to what the command has already listed. The flag is true for the options whose value is
// read and false for bare switches such as --bold, so an option added to ReadCaptionOptions needs
// its entry here too.
void AddCaptionOptionKinds(std::vector<OptionKind>* kinds) {
  kinds->insert(kinds->end(), {{"text", true},         {"text-file", true},
                               {"font", true},         {"font-file", true},
                               {"size", true},         {"bold", false},
                               {"italic", false},      {"color", true},
                               {"anchor", true},       {"pos", true},
                               {"margin", true},       {"align", true},
                               {"line-spacing", true}, {"letter-spacing", true},
                               {"markup", false},      {"wrap", true},
                               {"wrap-mode", true},    {"outline", true},
                               {"shadow", true},       {"box", true},
                               {"mono", false},        {"plugin", false},
                               {"underline", false},   {"strikeout", false},
                               {"charset", true},      {"library", true}});
}

// Walks the bytes once and copies what it keeps. Multi-byte UTF-8 passes through unchecked apart
// from the C1 range, and text from a file gets the same treatment as text from the command line,
// including the two-character \n.
std::string CaptionText(const std::string& written, std::vector<std::string>* warnings) {
  std::string text;
  std::size_t dropped = 0;
  for (std::size_t i = 0; i < written.size(); ++i) {
    // The cast matters where char is signed: the bytes of a multi-byte character would be negative
    // there and fall under the c < 0x20 test as control characters.
    const unsigned char c = static_cast<unsigned char>(written[i]);
    // There is no escape for the backslash itself: of two backslashes and an n, the first is
    // copied and the second still makes a new line with the n. A backslash at the very end is
    // copied.
    if (c == '\\' && i + 1 < written.size() && written[i + 1] == 'n') {
      text += '\n';
      ++i;
    } else if (c == '\r' && i + 1 < written.size() && written[i + 1] == '\n') {
      continue;  // the newline that follows ends the line
    } else if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
      // A carriage return reaches this branch only when no newline follows it; one that is part of
      // a CR LF pair was skipped above and is not counted.
      ++dropped;
    } else if (c == 0xC2 && i + 1 < written.size() &&
               static_cast<unsigned char>(written[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(written[i + 1]) < 0xA0) {
      ++dropped;  // a C1 control character, U+0080 to U+009F
      ++i;
    } else {
      text += static_cast<char>(c);
    }
  }
  // One warning covers the whole text, with the number of characters and not of bytes: a C1
  // control takes two bytes but counts once.
  if (dropped > 0) {
    warnings->push_back(std::to_string(dropped) + " control character" + (dropped == 1 ? "" : "s") +
                        " dropped from the text");
  }
  return text;
}

std::string TextFileContent(std::string data) {
  // Compare with a length of 3 is fine on shorter data, the empty string included: it compares
  // what there is and finds no match. Only a mark at the very start is removed.
  if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);
  while (!data.empty() && (data.back() == '\n' || data.back() == '\r')) data.pop_back();
  return data;
}

// Stops at the first bad option and returns false, with the fields read before it already set, so
// *options is not for use after a failure. The optional fields are filled only when their option
// was given; callers rely on that to tell a user's choice from a default, as the placing of
// subtitle cues does for anchor, size and outline.
bool ReadCaptionOptions(const ParsedArguments& arguments, bool textRequired,
                        CaptionOptions* options, std::string* error) {
  if (arguments.Has("text") && arguments.Has("text-file")) {
    *error = "--text and --text-file: give one of them";
    return false;
  }
  std::string written;
  if (arguments.Has("text-file")) {
    std::vector<std::uint8_t> data;
    if (!ReadWholeFile(arguments.Value("text-file"), kMaxTextFileBytes, &data, error)) {
      *error = "--text-file: " + *error;
      return false;
    }
    // Trailing line ends go before the text is cleaned, so the newline an editor leaves at the end
    // of a file does not become an empty last line.
    written = TextFileContent(std::string(data.begin(), data.end()));
    options->textOrigin = "--text-file " + arguments.Value("text-file");
  } else if (arguments.Has("text")) {
    written = arguments.Value("text");
  }
  options->text = CaptionText(written, &options->warnings);
  // Tested after cleaning, so a text made only of control characters, or a file of nothing but
  // line ends, counts as empty. Without textRequired an empty text is accepted.
  if (textRequired && options->text.empty()) {
    *error = arguments.Has("text-file")
                 ? "--text-file: " + arguments.Value("text-file") + " holds no text"
                 : "--text is required and must not be empty";
    return false;
  }
  if (arguments.Has("font") && arguments.Has("font-file")) {
    *error = "--font and --font-file: give one of them";
    return false;
  }
  if (arguments.Has("font")) options->font = arguments.Value("font");
  if (arguments.Has("font-file")) options->fontFile = arguments.Value("font-file");
  if (arguments.Has("size")) {
    double size;
    // The upper bound is deliberately wide: a size above TEXTBURN_MAX_SIZE but within a million is
    // capped below with a warning, while 2000000 is refused like any other bad number.
    if (!ParseNumber(arguments.Value("size"), TEXTBURN_MIN_SIZE, 1e6, &size)) {
      *error = "--size: expected a size in pixels, " RANGE_SIZE ", got '" +
               arguments.Value("size") + "'";
      return false;
    }
    if (size > TEXTBURN_MAX_SIZE) {
      options->warnings.push_back("--size " + arguments.Value("size") +
                                  " capped at " TEXTBURN_STRINGIFY(TEXTBURN_MAX_SIZE) " pixels");
      size = TEXTBURN_MAX_SIZE;
    }
    options->size = size;
  }
  options->bold = arguments.Has("bold");
  options->italic = arguments.Has("italic");
  options->mono = arguments.Has("mono");
  options->markup = arguments.Has("markup");
  if (arguments.Has("color")) {
    Rgba colour;
    if (!ParseRgba(arguments.Value("color"), &colour, error)) {
      *error = "--color: " + *error;
      return false;
    }
    options->colour = colour;
  }
  if (arguments.Has("anchor")) {
    const int anchor = FindName(kAnchorNames, arguments.Value("anchor"));
    if (anchor < 0) {
      *error =
          "--anchor: expected top-left, top, top-right, left, centre, right, bottom-left, "
          "bottom or bottom-right (centre or center; top-centre, bottom-centre, centre-left and "
          "centre-right too), got '" +
          arguments.Value("anchor") + "'";
      return false;
    }
    options->anchor = anchor;
  }
  if (arguments.Has("align")) {
    const int align = FindName(kAlignNames, arguments.Value("align"));
    if (align < 0) {
      *error = "--align: expected left, centre (or center) or right, got '" +
               arguments.Value("align") + "'";
      return false;
    }
    options->align = align;
  }
  if (arguments.Has("line-spacing")) {
    double factor;
    if (!ParseNumber(arguments.Value("line-spacing"), TEXTBURN_MIN_LINE_SPACING,
                     TEXTBURN_MAX_LINE_SPACING, &factor)) {
      *error = "--line-spacing: expected a factor of the line height, " RANGE_LINE_SPACING
               ", got '" +
               arguments.Value("line-spacing") + "'";
      return false;
    }
    options->lineSpacing = factor;
  }
  if (arguments.Has("letter-spacing")) {
    double pixels;
    if (!ParseNumber(arguments.Value("letter-spacing"), -TEXTBURN_MAX_LETTER_SPACING,
                     TEXTBURN_MAX_LETTER_SPACING, &pixels)) {
      *error = "--letter-spacing: expected pixels, " RANGE_LETTER_SPACING ", got '" +
               arguments.Value("letter-spacing") + "'";
      return false;
    }
    options->letterSpacing = pixels;
  }
  if (arguments.Has("wrap")) {
    // Zero stands for "auto". The parser's lower bound of 1 keeps a typed 0 from meaning the same
    // thing, and "auto" is matched in lower case only.
    std::int64_t width = 0;
    if (arguments.Value("wrap") != "auto" &&
        !ParseInteger(arguments.Value("wrap"), 1, TEXTBURN_MAX_WRAP_WIDTH, &width)) {
      *error = "--wrap: expected a width of 1 to " TEXTBURN_STRINGIFY(
                   TEXTBURN_MAX_WRAP_WIDTH) " pixels or auto, got '" +
               arguments.Value("wrap") + "'";
      return false;
    }
    options->wrap = static_cast<std::int32_t>(width);
  }
  if (arguments.Has("wrap-mode")) {
    // Local to this one use, and folded by FindName like the other names, so WORD_CHAR is taken
    // too.
    const Name modes[] = {{"word", TEXTBURN_WRAP_WORD},
                          {"char", TEXTBURN_WRAP_CHAR},
                          {"word-char", TEXTBURN_WRAP_WORD_CHAR}};
    const int mode = FindName(modes, arguments.Value("wrap-mode"));
    if (mode < 0) {
      *error = "--wrap-mode: expected word, char or word-char, got '" +
               arguments.Value("wrap-mode") + "'";
      return false;
    }
    options->wrapMode = mode;
  }
  if (arguments.Has("pos")) {
    std::int64_t x, y;
    // Both numbers are held to kMaxOffset in 64 bits first, which makes the narrowing casts below
    // exact.
    if (!ParseIntegerPair(arguments.Value("pos"), ',', -kMaxOffset, kMaxOffset, &x, &y)) {
      *error = "--pos: expected X,Y with whole numbers -" + std::to_string(kMaxOffset) + " to " +
               std::to_string(kMaxOffset) + ", got '" + arguments.Value("pos") + "'";
      return false;
    }
    options->dx = static_cast<std::int32_t>(x);
    options->dy = static_cast<std::int32_t>(y);
  }
  if (arguments.Has("margin")) {
    std::int64_t margin;
    if (!ParseInteger(arguments.Value("margin"), 0, kMaxOffset, &margin)) {
      *error = "--margin: expected pixels 0 to " + std::to_string(kMaxOffset) + ", got '" +
               arguments.Value("margin") + "'";
      return false;
    }
    options->margin = static_cast<std::int32_t>(margin);
  }
  // Scratch space shared by the three decorations; each SplitColour call overwrites it before it
  // is parsed.
  std::string value;
  if (arguments.Has("outline")) {
    double width;
    // A given colour goes straight into the options; with none, the default set in CaptionOptions
    // stays. "2:red" leaves "2" in value and 0xFF0000FF in outlineColour.
    if (!SplitColour("outline", arguments.Value("outline"), &value, &options->outlineColour,
                     error)) {
      return false;
    }
    if (!ParseNumber(value, 0, TEXTBURN_MAX_OUTLINE, &width)) {
      *error = "--outline: expected PX[:COLOUR] with PX 0 to " TEXTBURN_STRINGIFY(
                   TEXTBURN_MAX_OUTLINE) ", got '" +
               arguments.Value("outline") + "'";
      return false;
    }
    options->outline = width;
  }
  if (arguments.Has("shadow")) {
    std::int64_t x, y;
    if (!SplitColour("shadow", arguments.Value("shadow"), &value, &options->shadowColour, error)) {
      return false;
    }
    // Splitting at the colon first is what allows an R,G,B colour here: in "3,4:0,0,255" only
    // "3,4" reaches the pair parser, so the colour's commas cannot be mistaken for the offsets'
    // one.
    if (!ParseIntegerPair(value, ',', -TEXTBURN_MAX_SHADOW_OFFSET, TEXTBURN_MAX_SHADOW_OFFSET, &x,
                          &y)) {
      *error = "--shadow: expected DX,DY[:COLOUR] with offsets " RANGE_SHADOW ", got '" +
               arguments.Value("shadow") + "'";
      return false;
    }
    options->shadow = std::make_pair(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
  }
  if (arguments.Has("box")) {
    std::int64_t padding;
    if (!SplitColour("box", arguments.Value("box"), &value, &options->boxColour, error)) {
      return false;
    }
    // A padding of 0 is a valid box that fits the text closely; leaving the option out leaves the
    // optional empty.
    if (!ParseInteger(value, 0, TEXTBURN_MAX_BOX_PADDING, &padding)) {
      *error = "--box: expected PAD[:COLOUR] with PAD 0 to " TEXTBURN_STRINGIFY(
                   TEXTBURN_MAX_BOX_PADDING) " pixels, got '" +
               arguments.Value("box") + "'";
      return false;
    }
    options->box = static_cast<std::int32_t>(padding);
  }
  return true;
}

// Sorts the values given to --size into frame sizes and font sizes. For --size 1280x720 --size 48
// it returns "1280x720" and leaves "48" in the arguments. It must come before ReadCaptionOptions,
// where ParseNumber would refuse "1280x720" at the x.
std::string TakeFrameSize(ParsedArguments* arguments, std::vector<std::string>* warnings) {
  std::string frameSize = arguments->Has("frame-size") ? arguments->Value("frame-size") : "";
  // Leaves early so that the indexing below does not create an empty "size" entry for an option
  // nobody gave.
  if (!arguments->Has("size")) return frameSize;
  std::vector<std::string> fontSizes;
  for (const std::string& value : arguments->values["size"]) {
    if (LooksLikeFrameSize(value)) {
      // Replaces a value from --frame-size as well as an earlier one from --size.
      frameSize = value;
      warnings->push_back("--size " + value + " taken as the frame size: write --frame-size " +
                          value + " (--size is the font size)");
    } else {
      fontSizes.push_back(value);
    }
  }
  // With no font size left the key itself goes, so that no entry without a value stays behind.
  if (fontSizes.empty()) {
    arguments->values.erase("size");
  } else {
    arguments->values["size"] = fontSizes;
  }
  return frameSize;
}

// Compares the rectangle with the frame in 64 bits, so sums such as x + width cannot overflow for
// any 32-bit extent.
CaptionCut DescribeCut(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                       std::int32_t frameWidth, std::int32_t frameHeight, const char* frame) {
  CaptionCut cut;
  // An empty caption has nothing to cut, so it gets no message wherever it lies.
  if (width <= 0 || height <= 0) return cut;
  const std::string size = std::to_string(frameWidth) + "x" + std::to_string(frameHeight);
  // Merely touching an edge from outside counts as outside: in a frame 100 wide, x = 100 has no
  // visible column, and neither has x = -20 with a width of 20.
  if (x >= frameWidth || y >= frameHeight || x + width <= 0 || y + height <= 0) {
    cut.outside = true;
    cut.message = std::string("the caption lies wholly outside the ") + size + " " + frame +
                  " (see --anchor, --pos)";
    return cut;
  }
  // How far the caption reaches past each edge; zero or less means it stays within that edge, and
  // the loop skips it.
  const struct {
    std::int64_t pixels;
    const char* edge;
  } edges[] = {{-x, "left"},
               {-y, "top"},
               {x + width - frameWidth, "right"},
               {y + height - frameHeight, "bottom"}};
  std::string parts;
  for (const auto& edge : edges) {
    if (edge.pixels <= 0) continue;
    // Only the first part carries the word "pixel". With x = -5 and a width of 110 in a frame 100
    // wide, the left gives 5 and the right -5 + 110 - 100 = 5: "5 pixels past the left edge and 5
    // past the right edge".
    parts += parts.empty() ? std::to_string(edge.pixels) + " pixel" + (edge.pixels == 1 ? "" : "s")
                           : " and " + std::to_string(edge.pixels);
    parts += std::string(" past the ") + edge.edge + " edge";
  }
  // No parts means the caption fits, and the message stays empty, which callers test. A partial
  // cut sets the message but leaves outside false.
  if (!parts.empty()) {
    cut.message = "the caption is cut: " + parts + " of the " + size + " " + frame +
                  " (see --anchor, --pos, --margin)";
  }
  return cut;
}

}  // namespace textburn::host
