/*
 * Turns an 8-bit R'G'B' colour into Y'CbCr codes: luma and colour differences are computed in
 * floating point, mapped to the range, and rounded only at the end.
 */
#include "compose/coverage/colour_space.h"

#include <algorithm>
#include <cmath>

namespace textburn {

textburn_matrix ResolveMatrix(textburn_matrix matrix, std::int32_t height) {
  if (matrix != TEXTBURN_MATRIX_AUTO) return matrix;
  return height > 576 ? TEXTBURN_MATRIX_BT709 : TEXTBURN_MATRIX_BT601;
}

YCbCr ToYCbCr(std::uint8_t r, std::uint8_t g, std::uint8_t b, textburn_matrix matrix,
              textburn_range range, unsigned bits) {
  // BT.601 weights serve any matrix not tested below, an unresolved AUTO included.
  double kr = 0.299;
  double kb = 0.114;
  if (matrix == TEXTBURN_MATRIX_BT709) {
    kr = 0.2126;
    kb = 0.0722;
  } else if (matrix == TEXTBURN_MATRIX_BT2020) {
    kr = 0.2627;
    kb = 0.0593;
  }
  const double er = r / 255.0;
  const double eg = g / 255.0;
  const double eb = b / 255.0;
  const double ey = kr * er + (1 - kr - kb) * eg + kb * eb;
  // The divisor keeps the difference within ±0.5: pure blue in BT.601 gives 0.886 / 1.772.
  const double ecb = (eb - ey) / (2 * (1 - kb));
  const double ecr = (er - ey) / (2 * (1 - kr));

  // Limited: 219 and 224 steps above 16 and around 128, times 2^(bits-8); full: every code.
  const double scale = static_cast<double>(1u << (bits - 8));
  const double top = static_cast<double>((1u << bits) - 1);
  const double mid = static_cast<double>(1u << (bits - 1));
  double y, cb, cr;
  if (range == TEXTBURN_RANGE_FULL) {
    y = top * ey;
    cb = mid + top * ecb;
    cr = mid + top * ecr;
  } else {
    // White at 10 bits: 4 * (16 + 219) = 940.
    y = scale * (16 + 219 * ey);
    cb = scale * (128 + 224 * ecb);
    cr = scale * (128 + 224 * ecr);
  }
  auto code = [top](double v) {
    // Full-range pure blue at 8 bits reaches about 128 + 127.5 = 255.5, which could round to 256
    // without the clamp.
    return static_cast<std::uint16_t>(std::clamp(std::floor(v + 0.5), 0.0, top));
  };
  return {code(y), code(cb), code(cr)};
}

}  // namespace textburn
