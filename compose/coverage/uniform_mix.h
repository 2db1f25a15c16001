// Runs of 8-bit samples mixed by one weight towards one value, or towards two alternating
// values (interleaved Cb and Cr): the caption's box, and any stretch of full coverage under a
// translucent colour. A register of bytes at a time (32 with AVX2), in 16-bit lanes that keep
// the bytes' order, so that no lane is moved across the register.
#ifndef TEXTBURN_COMPOSE_COVERAGE_UNIFORM_MIX_H
#define TEXTBURN_COMPOSE_COVERAGE_UNIFORM_MIX_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compose/coverage/mix_bytes.h"

#if (defined(__SSE2__) || defined(__AVX2__)) && !defined(TEXTBURN_COVERAGE_SCALAR)
#include <immintrin.h>
#endif

namespace textburn::coverage {
inline namespace TEXTBURN_COVERAGE_ISA {

namespace uniform_detail {

inline void MixPairsScalar(std::uint8_t* p, unsigned first, unsigned second, unsigned weight,
                           std::size_t bytes) {
  for (std::size_t k = 0; k < bytes; ++k) p[k] = Mix(p[k], k % 2 == 0 ? first : second, weight);
}

#if defined(__SSE2__) && !defined(TEXTBURN_COVERAGE_SCALAR)

// dst * (255 - w) + value * w + 128 over 255, rounded: (t + (t >> 8)) >> 8 is t * 257 >> 16.
inline __m128i MixHalf128(__m128i words, __m128i keep, __m128i add, __m128i by257) {
  return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(words, keep), add), by257);
}

inline __m128i Mix128(__m128i bytes, __m128i keep, __m128i add, __m128i by257) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = MixHalf128(_mm_unpacklo_epi8(bytes, zero), keep, add, by257);
  const __m128i hi = MixHalf128(_mm_unpackhi_epi8(bytes, zero), keep, add, by257);
  return _mm_packus_epi16(lo, hi);
}

template <typename V, typename LoadStore>
inline void MixBlocks(std::uint8_t* p, std::size_t bytes, LoadStore&& mix) {
  constexpr std::size_t n = sizeof(V);
  // The last block may overlap the one before: it is mixed from the bytes as they were.
  const std::size_t last = bytes - n;
  const V lastOut = mix(p + last);
  for (std::size_t k = 0; k < last; k += n) {
    const V out = mix(p + k);
    std::memcpy(p + k, &out, n);
  }
  std::memcpy(p + last, &lastOut, n);
}

#endif

}  // namespace uniform_detail

// Bytes p[0, bytes) mixed by `weight`, those at even offsets towards `first` and those at odd
// ones towards `second`.
inline void MixUniformPairs(std::uint8_t* p, unsigned first, unsigned second, unsigned weight,
                            std::size_t bytes) {
  using namespace uniform_detail;
#if defined(__SSE2__) && !defined(TEXTBURN_COVERAGE_SCALAR)
  // Little-endian lanes: the even byte is the low word of each pair of lanes.
  const auto addFirst = static_cast<std::uint32_t>(first * weight + 128);
  const auto addSecond = static_cast<std::uint32_t>(second * weight + 128);
  const auto addPair = static_cast<int>(addFirst | addSecond << 16);
  const auto keep = static_cast<short>(255 - weight);
#if defined(__AVX2__)
  if (bytes >= 32) {
    const __m256i keep256 = _mm256_set1_epi16(keep);
    const __m256i add256 = _mm256_set1_epi32(addPair);
    const __m256i by257 = _mm256_set1_epi16(257);
    const __m256i zero = _mm256_setzero_si256();
    return MixBlocks<__m256i>(p, bytes, [&](const std::uint8_t* at) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
      auto half = [&](__m256i words) {
        return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(words, keep256), add256),
                                  by257);
      };
      return _mm256_packus_epi16(half(_mm256_unpacklo_epi8(v, zero)),
                                 half(_mm256_unpackhi_epi8(v, zero)));
    });
  }
#endif
  if (bytes >= 16) {
    const __m128i keep128 = _mm_set1_epi16(keep);
    const __m128i add128 = _mm_set1_epi32(addPair);
    const __m128i by257 = _mm_set1_epi16(257);
    return MixBlocks<__m128i>(p, bytes, [&](const std::uint8_t* at) {
      return Mix128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), keep128, add128, by257);
    });
  }
#endif
  MixPairsScalar(p, first, second, weight, bytes);
}

// Bytes p[0, bytes) mixed towards `value` by `weight`.
inline void MixUniformRun(std::uint8_t* p, unsigned value, unsigned weight, std::size_t bytes) {
#if defined(__SSE2__) && !defined(TEXTBURN_COVERAGE_SCALAR)
  if (bytes >= 16) return MixUniformPairs(p, value, value, weight, bytes);
#endif
  for (std::size_t k = 0; k < bytes; ++k) p[k] = Mix(p[k], value, weight);
}

}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace textburn::coverage

#endif
