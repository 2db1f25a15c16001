// Character sets of the font description, and turning the UTF-8 text of the command line
// into the 8-bit code page that the chosen character set draws.
#ifndef TEXTBURN_HOST_CHARSET_H
#define TEXTBURN_HOST_CHARSET_H

#include <cstdint>
#include <string>

namespace textburn::host {

constexpr std::uint8_t kAnsiCharset = 0;

// A name such as "russian" or "RUSSIAN_CHARSET" (any case), or a number 0 to 255.
bool ParseCharset(const std::string& text, std::uint8_t* charset, std::string* error);

// Converts `utf8` to the code page of `charset`. A character the code page cannot hold, or
// input that is not UTF-8, is an error naming the character; nothing is replaced silently.
bool ConvertToCharset(const std::string& utf8, std::uint8_t charset, std::string* converted,
                      std::string* error);

}  // namespace textburn::host

#endif
