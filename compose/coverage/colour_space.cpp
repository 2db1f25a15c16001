#include "compose/coverage/colour_space.h"

#include <algorithm>
#include <cmath>

namespace textburn {
namespace {

double SrgbToLinear(double v) {
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// SMPTE ST 2084: absolute light, 1 being 10,000 cd/m2, to the PQ signal.
double PqEncode(double light) {
  constexpr double m1 = 2610.0 / 16384;
  constexpr double m2 = 2523.0 / 4096 * 128;
  constexpr double c1 = 3424.0 / 4096;
  constexpr double c2 = 2413.0 / 4096 * 32;
  constexpr double c3 = 2392.0 / 4096 * 32;
  const double p = std::pow(std::max(light, 0.0), m1);
  return std::pow((c1 + c2 * p) / (1 + c3 * p), m2);
}

// ARIB STD-B67: scene light 0 to 1 to the HLG signal.
double HlgEncode(double scene) {
  constexpr double a = 0.17883277;
  constexpr double b = 1 - 4 * a;
  const double c = 0.5 - a * std::log(4 * a);
  if (scene <= 1.0 / 12) return std::sqrt(3 * std::max(scene, 0.0));
  return a * std::log(12 * scene - b) + c;
}

// HLG's reference display of BT.2100: 1000 cd/m2 peak, no black lift, system gamma 1.2.
constexpr double kHlgPeakNits = 1000;
constexpr double kHlgGamma = 1.2;

}  // namespace

textburn_matrix ResolveMatrix(textburn_matrix matrix, std::int32_t height) {
  if (matrix != TEXTBURN_MATRIX_AUTO) return matrix;
  return height > 576 ? TEXTBURN_MATRIX_BT709 : TEXTBURN_MATRIX_BT601;
}

ColourEncoding ResolveEncoding(const textburn_frame& frame, textburn_matrix resolvedMatrix) {
  ColourEncoding encoding;
  encoding.transfer = frame.transfer;
  encoding.primaries = frame.primaries;
  if (encoding.primaries == TEXTBURN_PRIMARIES_AUTO)
    encoding.primaries = resolvedMatrix == TEXTBURN_MATRIX_BT2020 ? TEXTBURN_PRIMARIES_BT2020
                                                                  : TEXTBURN_PRIMARIES_BT709;
  encoding.whiteNits = frame.white_nits > 0 ? frame.white_nits : TEXTBURN_DEFAULT_WHITE_NITS;
  if (encoding.transfer == TEXTBURN_TRANSFER_SDR) {
    // An SDR signal is the colour's code values whatever the tags, so SDR targets of any
    // primaries or white share one packing.
    encoding.primaries = TEXTBURN_PRIMARIES_BT709;
    encoding.whiteNits = TEXTBURN_DEFAULT_WHITE_NITS;
  }
  return encoding;
}

SignalRgb ToSignal(std::uint8_t r, std::uint8_t g, std::uint8_t b, const ColourEncoding& encoding) {
  if (encoding.transfer == TEXTBURN_TRANSFER_SDR) return {r / 255.0, g / 255.0, b / 255.0};
  double lr = SrgbToLinear(r / 255.0);
  double lg = SrgbToLinear(g / 255.0);
  double lb = SrgbToLinear(b / 255.0);
  if (encoding.primaries == TEXTBURN_PRIMARIES_BT2020) {
    // BT.2087's matrix from BT.709 to BT.2020 primaries, both with D65 white.
    const double r2 = 0.6274 * lr + 0.3293 * lg + 0.0433 * lb;
    const double g2 = 0.0691 * lr + 0.9195 * lg + 0.0114 * lb;
    const double b2 = 0.0164 * lr + 0.0880 * lg + 0.8956 * lb;
    lr = r2, lg = g2, lb = b2;
  }
  // sRGB colours lie inside both gamuts; the clip keeps rounding and a white above the
  // transfer's peak within the signal's range.
  if (encoding.transfer == TEXTBURN_TRANSFER_PQ) {
    const double scale = encoding.whiteNits / 10000;
    auto encode = [scale](double v) { return PqEncode(std::clamp(v * scale, 0.0, 1.0)); };
    return {encode(lr), encode(lg), encode(lb)};
  }
  // HLG: the display light asked for, undone through the reference display's system gamma to
  // scene light (BT.2100's inverse OOTF), then encoded.
  const double scale = encoding.whiteNits / kHlgPeakNits;
  lr = std::clamp(lr * scale, 0.0, 1.0);
  lg = std::clamp(lg * scale, 0.0, 1.0);
  lb = std::clamp(lb * scale, 0.0, 1.0);
  const double kr = encoding.primaries == TEXTBURN_PRIMARIES_BT2020 ? 0.2627 : 0.2126;
  const double kb = encoding.primaries == TEXTBURN_PRIMARIES_BT2020 ? 0.0593 : 0.0722;
  const double displayY = kr * lr + (1 - kr - kb) * lg + kb * lb;
  if (displayY <= 0) return {0, 0, 0};
  const double gain = std::pow(displayY, (1 - kHlgGamma) / kHlgGamma);
  return {HlgEncode(lr * gain), HlgEncode(lg * gain), HlgEncode(lb * gain)};
}

YCbCr ToYCbCr(const SignalRgb& signal, textburn_matrix matrix, textburn_range range,
              unsigned bits) {
  double kr = 0.299;
  double kb = 0.114;
  if (matrix == TEXTBURN_MATRIX_BT709) {
    kr = 0.2126;
    kb = 0.0722;
  } else if (matrix == TEXTBURN_MATRIX_BT2020) {
    kr = 0.2627;
    kb = 0.0593;
  }
  const double er = signal.r;
  const double eg = signal.g;
  const double eb = signal.b;
  const double ey = kr * er + (1 - kr - kb) * eg + kb * eb;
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
    y = scale * (16 + 219 * ey);
    cb = scale * (128 + 224 * ecb);
    cr = scale * (128 + 224 * ecr);
  }
  auto code = [top](double v) {
    return static_cast<std::uint16_t>(std::clamp(std::floor(v + 0.5), 0.0, top));
  };
  return {code(y), code(cb), code(cr)};
}

YCbCr ToYCbCr(std::uint8_t r, std::uint8_t g, std::uint8_t b, textburn_matrix matrix,
              textburn_range range, unsigned bits) {
  return ToYCbCr(SignalRgb{r / 255.0, g / 255.0, b / 255.0}, matrix, range, bits);
}

void ToCodeValues(const SignalRgb& signal, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) {
  auto code = [](double v) {
    return static_cast<std::uint8_t>(std::clamp(std::floor(v * 255 + 0.5), 0.0, 255.0));
  };
  *r = code(signal.r);
  *g = code(signal.g);
  *b = code(signal.b);
}

void ToCodeValues(const SignalRgb& signal, unsigned bits, std::uint16_t code[3]) {
  const double top = static_cast<double>((1u << bits) - 1);
  auto quantise = [top](double v) {
    return static_cast<std::uint16_t>(std::clamp(std::floor(v * top + 0.5), 0.0, top));
  };
  code[0] = quantise(signal.r);
  code[1] = quantise(signal.g);
  code[2] = quantise(signal.b);
}

}  // namespace textburn
