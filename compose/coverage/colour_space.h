// R'G'B' to Y'CbCr with the matrices and ranges video frames are tagged with.
#ifndef TEXTBURN_COMPOSE_COVERAGE_COLOUR_SPACE_H
#define TEXTBURN_COMPOSE_COVERAGE_COLOUR_SPACE_H

#include <cstdint>

#include "textburn/caption.h"

namespace textburn {

struct YCbCr {
  std::uint16_t y = 0;
  std::uint16_t cb = 0;
  std::uint16_t cr = 0;
};

// AUTO as players read untagged video: BT.709 above 576 rows, BT.601 otherwise.
textburn_matrix ResolveMatrix(textburn_matrix matrix, std::int32_t height);

// The colour's samples at `bits` (8 or 10) bits, rounded to nearest and clamped to the code
// range; `matrix` is resolved.
YCbCr ToYCbCr(std::uint8_t r, std::uint8_t g, std::uint8_t b, textburn_matrix matrix,
              textburn_range range, unsigned bits);

}  // namespace textburn

#endif
