// The caption options of `image` and `video`, read into what the caption engine is told: the
// text (with "\n" for a new line), font, size, style, colours, placement and decorations.
#ifndef TEXTBURN_HOST_CAPTION_OPTIONS_H
#define TEXTBURN_HOST_CAPTION_OPTIONS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/command_line.h"

namespace textburn::host {

constexpr std::size_t kMaxTextFileBytes = 1 << 20;

// 0xRRGGBBAA, as the engine takes colours.
using Rgba = std::uint32_t;

// #RRGGBB, #RRGGBBAA, #RGB, R,G,B or a CSS name, each with an optional @OPACITY (0 to 1).
bool ParseRgba(const std::string& text, Rgba* colour, std::string* error);

struct CaptionOptions {
  std::string text;                   // UTF-8, lines split by '\n', control characters removed
  std::string textOrigin = "--text";  // where the text came from, for a message
  std::optional<std::string> font;    // a fontconfig name or pattern
  std::optional<std::string> fontFile;
  std::optional<double> size;  // pixels, at most TEXTBURN_MAX_SIZE
  bool bold = false;
  bool italic = false;
  bool mono = false;
  bool markup = false;  // the text is markup
  std::optional<Rgba> colour;
  std::optional<int> anchor;  // a textburn_anchor
  std::int32_t dx = 0, dy = 0;
  std::optional<std::int32_t> margin;
  std::optional<int> align;             // a textburn_align
  std::optional<double> lineSpacing;    // a factor of the font's line height
  std::optional<double> letterSpacing;  // pixels between clusters
  std::optional<std::int32_t> wrap;     // pixels; 0 the frame's width inside the margins
  int wrapMode = 3;                     // a textburn_wrap, when wrapping
  std::int32_t frameWidth = 0;          // what "auto" is of, set by the command
  std::optional<double> outline;
  Rgba outlineColour = 0x000000FF;
  std::optional<std::pair<std::int32_t, std::int32_t>> shadow;
  Rgba shadowColour = 0x000000B0;
  std::optional<std::int32_t> box;
  Rgba boxColour = 0x00000080;
  // What the user should hear about: a size capped, characters dropped.
  std::vector<std::string> warnings;
};

// The options every caption command accepts (besides the command's own).
void AddCaptionOptionKinds(std::vector<OptionKind>* kinds);
// Options that only the plug-in draws with, and options that only the caption engine has.
extern const char* const kPluginOnlyOptions[];
extern const char* const kCaptionOnlyOptions[];

// Reads the caption options. `textRequired`: --text or --text-file must give a text (video
// with --subtitles takes its text from the file). A bad value is a usage error.
bool ReadCaptionOptions(const ParsedArguments& arguments, bool textRequired,
                        CaptionOptions* options, std::string* error);

// The text as the engine takes it: the two characters \n become a new line; control
// characters other than newline and tab are removed, with a warning in `warnings`.
std::string CaptionText(const std::string& written, std::vector<std::string>* warnings);

// The frame size of `video`: --frame-size WxH, or --size WxH as it once was, with a warning
// naming --frame-size (--size is the font size, and a plain number given to it stays that).
// Every --size WxH is taken out of `arguments`; the last frame size given wins. "" when none.
std::string TakeFrameSize(ParsedArguments* arguments, std::vector<std::string>* warnings);

// A caption's extent against the frame it is painted in. `message` says how many pixels reach
// past which edges, or that the caption lies wholly outside (`outside`); it is empty when the
// caption fits (or is empty). `frame` names the frame in the message: "frame", "picture".
struct CaptionCut {
  bool outside = false;
  std::string message;
};
CaptionCut DescribeCut(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                       std::int32_t frameWidth, std::int32_t frameHeight, const char* frame);

// A text file's bytes as a caption's text is written: a byte-order mark and the line ends at the
// end removed.
std::string TextFileContent(std::string data);

extern const char kCaptionOptionsHelp[];

}  // namespace textburn::host

#endif
