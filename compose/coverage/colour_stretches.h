// The kernels that mix a colour image's stretches into 8-bit planes, from planes laid out as
// the frame's (ColourPack): built for the baseline and again for AVX2, as the writers are.
#ifndef TEXTBURN_COMPOSE_COVERAGE_COLOUR_STRETCHES_H
#define TEXTBURN_COMPOSE_COVERAGE_COLOUR_STRETCHES_H

#include <cstddef>
#include <cstdint>

#include "compose/coverage/coverage_writer.h"

namespace textburn {

// A chroma sample's block at full opacity. Its n = 2^(s - 1) pixels weigh W (the sum of their
// alphas) and add S (the sum of alpha times sample), so the sample becomes
// (A + dst B) / (2^s 255) with A = 2 S + 255 n and B = 2 (255 n - W), as MixBlock has it.
// Split at bit s (A = 2^s a1 + a0, B = 2^s b1 + b0), (A + dst B) >> s is
// a1 + dst b1 + ((a0 + dst b0) >> s), each term within 16 bits for 8-bit samples: `high`
// holds a1, `low` b1 | b0 << 8 | a0 << 11.
struct ColourTerm {
  std::uint16_t high;
  std::uint16_t low;
};

// Rows of a plane to mix: row r's cell i (a pixel or a chroma block of `step` samples) at
// first + r * stride + i * step, its sources at r * sourceStride + i * step; only the cells of
// the rows' spans (spans[rows[r]] up to spans[rows[r + 1]]), spans that touch mixed as one.
struct ColourStretchRows {
  std::uint8_t* first = nullptr;
  std::ptrdiff_t stride = 0;
  const ColourSpan* spans = nullptr;
  const std::uint32_t* rows = nullptr;
  std::int32_t count = 0;
  std::int32_t step = 1;
  std::ptrdiff_t sourceStride = 0;
  // mixBytes: each sample mixed towards its value by its weight, as the writers mix a sample.
  const std::uint8_t* values = nullptr;
  const std::uint8_t* weights = nullptr;
  // mixTerms: each sample mixed by its term's halves, s = `shift`.
  const std::uint16_t* high = nullptr;
  const std::uint16_t* low = nullptr;
  int shift = 1;
};

struct ColourStretchKernels {
  void (*mixBytes)(const ColourStretchRows& rows);
  void (*mixTerms)(const ColourStretchRows& rows);
};

const ColourStretchKernels& BaseColourStretches();
#if defined(TEXTBURN_COVERAGE_HAS_AVX2)
const ColourStretchKernels& Avx2ColourStretches();
#endif

}  // namespace textburn

#endif
