// Sixteen chroma samples mixed by their weights, planar (Cb and Cr in planes of their own, one
// widening of the weights serving both) or paired (Cb and Cr interleaved, a pair per 16-bit
// lane), and only those of weight other than zero stored: `mask` has bit k set where weight k
// is not zero.
#ifndef TEXTBURN_COMPOSE_COVERAGE_CHROMA_MIX_H
#define TEXTBURN_COMPOSE_COVERAGE_CHROMA_MIX_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compose/coverage/mix_bytes.h"

#if defined(__AVX2__) && !defined(TEXTBURN_COVERAGE_SCALAR)
#include <immintrin.h>
#endif

namespace textburn::coverage {
inline namespace TEXTBURN_COVERAGE_ISA {

#if defined(__AVX2__) && !defined(TEXTBURN_COVERAGE_SCALAR)

namespace chroma_mix_detail {

// dst * keep + value * w + 128 over 255, rounded: (t + (t >> 8)) >> 8 is t * 257 >> 16.
inline __m256i MixLanes(__m256i dst, __m256i keep, __m256i weight, unsigned value) {
  const __m256i t = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(dst, keep),
                       _mm256_mullo_epi16(weight, _mm256_set1_epi16(static_cast<short>(value)))),
      _mm256_set1_epi16(128));
  return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

}  // namespace chroma_mix_detail

inline void MixChromaPlanar16(std::uint8_t* pb, std::uint8_t* pr, const std::uint8_t* weights,
                              unsigned cb, unsigned cr, unsigned mask) {
  using chroma_mix_detail::MixLanes;
  const __m256i w =
      _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights)));
  const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), w);
  auto mix = [&](std::uint8_t* p, unsigned value) {
    const __m256i d = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    const __m256i t = MixLanes(d, keep, w, value);
    const __m128i bytes =
        _mm_packus_epi16(_mm256_castsi256_si128(t), _mm256_extracti128_si256(t, 1));
    if (mask == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), bytes);
      return;
    }
    alignas(16) std::uint8_t mixed[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(mixed), bytes);
    StoreMasked<1>(p, mixed, mask);
  };
  mix(pb, cb);
  mix(pr, cr);
}

// Sixteen pairs at p (32 bytes), the first of each pair towards `first`, the second towards
// `second`.
inline void MixChromaPairs16(std::uint8_t* p, const std::uint8_t* weights, unsigned first,
                             unsigned second, unsigned mask) {
  using chroma_mix_detail::MixLanes;
  const __m256i w =
      _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights)));
  const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), w);
  const __m256i pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  // Little-endian lanes: the first sample of a pair is the low byte.
  const __m256i lo = MixLanes(_mm256_and_si256(pairs, _mm256_set1_epi16(0xFF)), keep, w, first);
  const __m256i hi = MixLanes(_mm256_srli_epi16(pairs, 8), keep, w, second);
  const __m256i out = _mm256_or_si256(lo, _mm256_slli_epi16(hi, 8));
  if (mask == 0xFFFF) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), out);
    return;
  }
  alignas(32) std::uint8_t mixed[32];
  _mm256_store_si256(reinterpret_cast<__m256i*>(mixed), out);
  StoreMasked<2>(p, mixed, mask);
}

#else

inline void MixChromaPlanar16(std::uint8_t* pb, std::uint8_t* pr, const std::uint8_t* weights,
                              unsigned cb, unsigned cr, unsigned mask) {
  std::uint8_t mixed[16];
  MixWeighted16(pb, weights, cb, mixed);
  StoreMasked<1>(pb, mixed, mask);
  MixWeighted16(pr, weights, cr, mixed);
  StoreMasked<1>(pr, mixed, mask);
}

inline void MixChromaPairs16(std::uint8_t* p, const std::uint8_t* weights, unsigned first,
                             unsigned second, unsigned mask) {
  std::uint8_t mixed[32];
  MixPairs16(p, weights, first, second, mixed);
  StoreMasked<2>(p, mixed, mask);
}

#endif

}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace textburn::coverage

#endif
