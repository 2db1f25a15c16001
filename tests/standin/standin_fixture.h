// Shared helpers of the stand-in suites: font descriptions, and masks made by a real Prepare
// on the platform's own services.
#ifndef TEXTBURN_TESTS_STANDIN_STANDIN_FIXTURE_H
#define TEXTBURN_TESTS_STANDIN_STANDIN_FIXTURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "support/ascii_mask.h"

namespace textburn::test {

LOGFONTA Font(const char* face, std::int32_t height, std::int32_t weight = FW_NORMAL,
              std::uint8_t charSet = ANSI_CHARSET);

struct Rendered {
  std::int32_t prepared = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t stride = 0;
  Picture picture;                 // top row first, '#' glyph
  std::vector<std::uint8_t> bits;  // the mask as Prepare left it
};

// Prepares `text` on an object with a pixel writer, in `font` or, when null, in the drawing
// context's default font.
Rendered Render(const std::string& text, const LOGFONTA* font = nullptr);

// The box GetTextExtentPoint32A gives for `text` in `font` on a fresh memory context.
SIZE Measure(const std::string& text, const LOGFONTA& font);

}  // namespace textburn::test

#endif
