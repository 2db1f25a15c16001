#include "compose/coverage/colour_stretches.h"

#include <cstring>

#include "compose/coverage/mix_bytes.h"
#include "compose/coverage/vectors.h"

#ifndef TEXTBURN_COLOUR_STRETCHES
#define TEXTBURN_COLOUR_STRETCHES BaseColourStretches
#endif

namespace textburn {

namespace coverage {
inline namespace TEXTBURN_COVERAGE_ISA {
namespace {

// floor(u / 255) for u below 65535, in 16 bits.
template <typename T>
constexpr T Floor255(T u) {
  return (u + 1 + (u >> 8)) >> 8;
}

template <typename T>
constexpr T MixTerm(T dst, T high, T low, int shift) {
  return Floor255(high + dst * (low & 0xFF) + (((low >> 11) + dst * ((low >> 8) & 7)) >> shift));
}

#if defined(TEXTBURN_COVERAGE_VECTORS)
// MixTerm on a vector of samples, written out in place: a vector returned by value would
// change the calling convention where the target has wider registers.
template <typename Narrow, typename Wide>
[[gnu::always_inline]] inline void MixTermVector(std::uint8_t* p, const Narrow& dst,
                                                 const std::uint16_t* high,
                                                 const std::uint16_t* low, int shift) {
  Wide h;
  Wide l;
  std::memcpy(&h, high, sizeof h);
  std::memcpy(&l, low, sizeof l);
  const Wide d = __builtin_convertvector(dst, Wide);
  Wide u = h + d * (l & 0xFF) + (((l >> 11) + d * ((l >> 8) & 7)) >> shift);
  u = (u + 1 + (u >> 8)) >> 8;
  const auto bytes = __builtin_convertvector(u, Narrow);
  std::memcpy(p, &bytes, sizeof bytes);
}

// A vector at a time; the last, which may overlap the one before, from the samples as they were.
template <typename Narrow, typename Wide>
void MixTermBlocks(std::uint8_t* p, const std::uint16_t* high, const std::uint16_t* low,
                   std::size_t count, int shift) {
  constexpr std::size_t n = sizeof(Narrow);
  const std::size_t last = count - n;
  Narrow lastDst;
  std::memcpy(&lastDst, p + last, n);
  for (std::size_t k = 0; k < last; k += n) {
    Narrow dst;
    std::memcpy(&dst, p + k, n);
    MixTermVector<Narrow, Wide>(p + k, dst, high + k, low + k, shift);
  }
  MixTermVector<Narrow, Wide>(p + last, lastDst, high + last, low + last, shift);
}
#endif

// Mixes `count` 8-bit samples from p by their terms (high and low halves apart).
void MixTerms(std::uint8_t* p, const std::uint16_t* high, const std::uint16_t* low,
              std::size_t count, int shift) {
#if defined(TEXTBURN_COVERAGE_VECTORS)
  if (count >= 16) return MixTermBlocks<Bytes16, Words16>(p, high, low, count, shift);
  if (count >= 8) return MixTermBlocks<Bytes8, Words8>(p, high, low, count, shift);
#endif
  for (std::size_t k = 0; k < count; ++k)
    p[k] = static_cast<std::uint8_t>(MixTerm<unsigned>(p[k], high[k], low[k], shift));
}

// Calls stretch(row, start, end) for each run of touching spans of each row.
template <typename Stretch>
void ForEachStretch(const ColourStretchRows& rows, Stretch&& stretch) {
  for (std::int32_t r = 0; r < rows.count; ++r) {
    const ColourSpan* span = rows.spans + rows.rows[r];
    const ColourSpan* const end = rows.spans + rows.rows[r + 1];
    while (span != end) {
      const std::int32_t start = span->start;
      std::int32_t stop = span->end;
      for (++span; span != end && span->start == stop; ++span) stop = span->end;
      stretch(r, start, stop);
    }
  }
}

void MixByteRows(const ColourStretchRows& rows) {
  ForEachStretch(rows, [&](std::int32_t r, std::int32_t start, std::int32_t end) {
    const std::ptrdiff_t from = r * rows.sourceStride + std::ptrdiff_t{start} * rows.step;
    MixBytes(rows.first + r * rows.stride + std::ptrdiff_t{start} * rows.step, rows.values + from,
             rows.weights + from, static_cast<std::size_t>(end - start) * rows.step);
  });
}

void MixTermRows(const ColourStretchRows& rows) {
  ForEachStretch(rows, [&](std::int32_t r, std::int32_t start, std::int32_t end) {
    const std::ptrdiff_t from = r * rows.sourceStride + std::ptrdiff_t{start} * rows.step;
    MixTerms(rows.first + r * rows.stride + std::ptrdiff_t{start} * rows.step, rows.high + from,
             rows.low + from, static_cast<std::size_t>(end - start) * rows.step, rows.shift);
  });
}

}  // namespace
}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace coverage

const ColourStretchKernels& TEXTBURN_COLOUR_STRETCHES() {
  static constexpr ColourStretchKernels kKernels{&coverage::MixByteRows, &coverage::MixTermRows};
  return kKernels;
}

}  // namespace textburn
