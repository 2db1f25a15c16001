// The text options every command shares: what to write, where, in which colour and font.
#ifndef TEXTBURN_HOST_TEXT_OPTIONS_H
#define TEXTBURN_HOST_TEXT_OPTIONS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/colour.h"
#include "host/command_line.h"
#include "textburn/textburn.h"

namespace textburn::host {

struct TextOptions {
  std::string text;           // already in the code page of the font's character set
  std::optional<Rgb> colour;  // unset: the library's default colour
  std::optional<std::pair<std::int32_t, std::int32_t>> position;  // unset: the library's 0, 0
  std::optional<LOGFONTA> font;  // unset: no SetFont, the library's default font
};

void AddTextOptionKinds(std::vector<OptionKind>* kinds);

// Reads the text options; the text is required and must not be empty. An error is a usage
// error.
bool ReadTextOptions(const ParsedArguments& arguments, TextOptions* options, std::string* error);

// Hands the options to the object: the text, and the colour, position and font when given.
void ApplyTextOptions(OverlayInterface& overlay, const TextOptions& options);

extern const char kTextOptionsHelp[];

}  // namespace textburn::host

#endif
