// Caption colours to the samples of the frame they are painted into: the transfer and
// primaries of HDR frames, then R'G'B' to Y'CbCr with the matrices and ranges frames are
// tagged with. Each colour is converted once, when it or the frame's kind changes.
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

// A non-linear R'G'B' signal, each channel 0 to 1.
struct SignalRgb {
  double r = 0;
  double g = 0;
  double b = 0;
};

// How a frame's signal encodes light, resolved: primaries never AUTO, white in cd/m2.
struct ColourEncoding {
  textburn_transfer transfer = TEXTBURN_TRANSFER_SDR;
  textburn_primaries primaries = TEXTBURN_PRIMARIES_BT709;
  double whiteNits = TEXTBURN_DEFAULT_WHITE_NITS;
  bool operator==(const ColourEncoding& other) const {
    return transfer == other.transfer && primaries == other.primaries &&
           whiteNits == other.whiteNits;
  }
};

// AUTO as players read untagged video: BT.709 above 576 rows, BT.601 otherwise.
textburn_matrix ResolveMatrix(textburn_matrix matrix, std::int32_t height);

// The frame's encoding with its defaults filled in (matrix resolved); the caller has checked
// the fields' ranges.
ColourEncoding ResolveEncoding(const textburn_frame& frame, textburn_matrix resolvedMatrix);

// The caption colour, sRGB code values, as the frame's signal. SDR keeps the code values
// (r / 255). PQ and HLG decode sRGB to linear light, convert BT.709 primaries to BT.2020 where
// the frame has them, clip to the target's gamut in linear light and scale white to
// whiteNits, then encode by the transfer.
SignalRgb ToSignal(std::uint8_t r, std::uint8_t g, std::uint8_t b, const ColourEncoding& encoding);

// The signal's samples at `bits` (8 to 16) bits, rounded to nearest and clamped to the code
// range; `matrix` is resolved.
YCbCr ToYCbCr(const SignalRgb& signal, textburn_matrix matrix, textburn_range range, unsigned bits);

// An SDR colour's samples, as ToYCbCr of its code values.
YCbCr ToYCbCr(std::uint8_t r, std::uint8_t g, std::uint8_t b, textburn_matrix matrix,
              textburn_range range, unsigned bits);

// The signal as 8-bit code values, for frames whose samples are the R'G'B' signal itself.
void ToCodeValues(const SignalRgb& signal, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b);

// The same at `bits` bits (full range, rounded to nearest): red, green and blue in `code`.
void ToCodeValues(const SignalRgb& signal, unsigned bits, std::uint16_t code[3]);

}  // namespace textburn

#endif
