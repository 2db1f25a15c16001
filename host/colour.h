// Text colours as a person writes them: #RRGGBB, #RGB, R,G,B or a CSS colour name.
#ifndef TEXTBURN_HOST_COLOUR_H
#define TEXTBURN_HOST_COLOUR_H

#include <cstdint>
#include <string>

namespace textburn::host {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

bool ParseColour(const std::string& text, Rgb* colour, std::string* error);

}  // namespace textburn::host

#endif
