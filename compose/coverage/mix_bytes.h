// Mixing a span of bytes towards per-byte values by per-byte weights, a vector of bytes at a
// time where the compiler has vector types. Every block is computed from the bytes as they
// were: the last block, which may overlap the one before, is loaded before any is stored.
#ifndef TEXTBURN_COMPOSE_COVERAGE_MIX_BYTES_H
#define TEXTBURN_COMPOSE_COVERAGE_MIX_BYTES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compose/coverage/vectors.h"

namespace textburn::coverage {
inline namespace TEXTBURN_COVERAGE_ISA {

#if defined(TEXTBURN_COVERAGE_VECTORS)

namespace mix_detail {

template <typename V>
inline V Load(const std::uint8_t* at) {
  V v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

template <typename Narrow, typename Wide>
inline Narrow MixVector(Narrow d, Narrow v, Narrow w) {
  const Wide dw = __builtin_convertvector(d, Wide);
  const Wide vw = __builtin_convertvector(v, Wide);
  const Wide ww = __builtin_convertvector(w, Wide);
  Wide t = vw * ww + dw * (255 - ww) + 128;
  Div255Biased(t);
  return __builtin_convertvector(t, Narrow);
}

template <typename Narrow, typename Wide>
inline void MixBlocks(std::uint8_t* p, const std::uint8_t* value, const std::uint8_t* weight,
                      std::size_t bytes) {
  constexpr std::size_t n = sizeof(Narrow);
  const std::size_t last = bytes - n;
  const Narrow lastDst = Load<Narrow>(p + last);
  for (std::size_t k = 0; k < last; k += n) {
    const Narrow out = MixVector<Narrow, Wide>(Load<Narrow>(p + k), Load<Narrow>(value + k),
                                               Load<Narrow>(weight + k));
    std::memcpy(p + k, &out, n);
  }
  const Narrow out =
      MixVector<Narrow, Wide>(lastDst, Load<Narrow>(value + last), Load<Narrow>(weight + last));
  std::memcpy(p + last, &out, n);
}

template <typename Narrow, typename Wide>
inline void MixUniformBlocks(std::uint8_t* p, unsigned value, unsigned weight, std::size_t bytes) {
  constexpr std::size_t n = sizeof(Narrow);
  const Wide keep = Wide{} + static_cast<std::uint16_t>(255 - weight);
  const Wide add = Wide{} + static_cast<std::uint16_t>(value * weight + 128);
  auto mix = [&](Narrow d) {
    Wide t = __builtin_convertvector(d, Wide) * keep + add;
    Div255Biased(t);
    return __builtin_convertvector(t, Narrow);
  };
  const std::size_t last = bytes - n;
  const Narrow lastOut = mix(Load<Narrow>(p + last));
  for (std::size_t k = 0; k < last; k += n) {
    const Narrow out = mix(Load<Narrow>(p + k));
    std::memcpy(p + k, &out, n);
  }
  std::memcpy(p + last, &lastOut, n);
}

}  // namespace mix_detail

// Bytes mixed towards values by weights that both repeat every Period 16-byte blocks, as a
// pixel's do under constant coverage: the blocks' factors are made once and kept in registers
// instead of loaded per block. `value` and `weight` hold 16 * (Period + 1) bytes of the
// pattern; `bytes` is at least 16.
template <int Period>
inline void MixRepeating(std::uint8_t* p, const std::uint8_t* value, const std::uint8_t* weight,
                         std::size_t bytes) {
  using namespace mix_detail;
  constexpr std::size_t kPeriod = 16 * Period;
  Words16 keep[Period], add[Period];
  for (int k = 0; k < Period; ++k) {
    const Words16 w = __builtin_convertvector(Load<Bytes16>(weight + 16 * k), Words16);
    keep[k] = 255 - w;
    add[k] = __builtin_convertvector(Load<Bytes16>(value + 16 * k), Words16) * w + 128;
  }
  auto mix = [](Bytes16 d, const Words16& keepBy, const Words16& plus) {
    Words16 t = __builtin_convertvector(d, Words16) * keepBy + plus;
    Div255Biased(t);
    return __builtin_convertvector(t, Bytes16);
  };
  const std::size_t last = bytes - 16;
  const std::size_t phase = last % kPeriod;
  const Words16 lastW = __builtin_convertvector(Load<Bytes16>(weight + phase), Words16);
  const Bytes16 lastOut =
      mix(Load<Bytes16>(p + last), 255 - lastW,
          __builtin_convertvector(Load<Bytes16>(value + phase), Words16) * lastW + 128);
  std::size_t k = 0;
  for (; k + kPeriod <= last; k += kPeriod)
    for (int b = 0; b < Period; ++b) {
      const Bytes16 out = mix(Load<Bytes16>(p + k + 16 * b), keep[b], add[b]);
      std::memcpy(p + k + 16 * b, &out, 16);
    }
  for (int b = 0; k < last; k += 16, ++b) {
    const Bytes16 out = mix(Load<Bytes16>(p + k), keep[b], add[b]);
    std::memcpy(p + k, &out, 16);
  }
  std::memcpy(p + last, &lastOut, 16);
}

// Every byte mixed towards one value by one weight.
inline void MixUniform(std::uint8_t* p, unsigned value, unsigned weight, std::size_t bytes) {
  using namespace mix_detail;
  if (bytes >= 16) return MixUniformBlocks<Bytes16, Words16>(p, value, weight, bytes);
  if (bytes >= 8) return MixUniformBlocks<Bytes8, Words8>(p, value, weight, bytes);
  for (std::size_t k = 0; k < bytes; ++k) p[k] = Mix(p[k], value, weight);
}

// Sixteen 8-bit samples mixed towards `value`, each by the weight of its coverage times
// opacity, into `out`.
inline void MixCoverage16(const std::uint8_t* dst, const std::uint8_t* coverage, unsigned opacity,
                          unsigned value, std::uint8_t* out) {
  using namespace mix_detail;
  Words16 w = __builtin_convertvector(Load<Bytes16>(coverage), Words16) *
                  static_cast<std::uint16_t>(opacity) +
              128;
  Div255Biased(w);
  Words16 t = static_cast<std::uint16_t>(value) * w +
              __builtin_convertvector(Load<Bytes16>(dst), Words16) * (255 - w) + 128;
  Div255Biased(t);
  const Bytes16 r = __builtin_convertvector(t, Bytes16);
  std::memcpy(out, &r, sizeof r);
}

// Sixteen 8-bit samples mixed towards `value` by their weights, into `out`.
inline void MixWeighted16(const std::uint8_t* dst, const std::uint8_t* weight, unsigned value,
                          std::uint8_t* out) {
  using namespace mix_detail;
  const Words16 w = __builtin_convertvector(Load<Bytes16>(weight), Words16);
  Words16 t = static_cast<std::uint16_t>(value) * w +
              __builtin_convertvector(Load<Bytes16>(dst), Words16) * (255 - w) + 128;
  Div255Biased(t);
  const Bytes16 r = __builtin_convertvector(t, Bytes16);
  std::memcpy(out, &r, sizeof r);
}

// Sixteen pairs of 8-bit samples (32 bytes), the first of each pair mixed towards `first` and
// the second towards `second`, both by the pair's weight, into `out`.
inline void MixPairs16(const std::uint8_t* dst, const std::uint8_t* weight, unsigned first,
                       unsigned second, std::uint8_t* out) {
  using namespace mix_detail;
  Words16 pairs;
  std::memcpy(&pairs, dst, sizeof pairs);
  // Pairs as words: on a little-endian machine the first sample is the low byte.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  const auto a = static_cast<std::uint16_t>(second);
  const auto b = static_cast<std::uint16_t>(first);
#else
  const auto a = static_cast<std::uint16_t>(first);
  const auto b = static_cast<std::uint16_t>(second);
#endif
  const Words16 w = __builtin_convertvector(Load<Bytes16>(weight), Words16);
  const Words16 keep = 255 - w;
  Words16 lo = a * w + (pairs & 0xFF) * keep + 128;
  Words16 hi = b * w + (pairs >> 8) * keep + 128;
  Div255Biased(lo);
  Div255Biased(hi);
  const Words16 r = lo | (hi << 8);
  std::memcpy(out, &r, sizeof r);
}

inline void MixBytes(std::uint8_t* p, const std::uint8_t* value, const std::uint8_t* weight,
                     std::size_t bytes) {
  using namespace mix_detail;
  if (bytes >= 16) return MixBlocks<Bytes16, Words16>(p, value, weight, bytes);
  if (bytes >= 8) return MixBlocks<Bytes8, Words8>(p, value, weight, bytes);
  for (std::size_t k = 0; k < bytes; ++k) p[k] = Mix(p[k], value[k], weight[k]);
}

#else

template <int Period>
inline void MixRepeating(std::uint8_t* p, const std::uint8_t* value, const std::uint8_t* weight,
                         std::size_t bytes) {
  for (std::size_t k = 0; k < bytes; ++k)
    p[k] = Mix(p[k], value[k % (16 * Period)], weight[k % (16 * Period)]);
}

inline void MixCoverage16(const std::uint8_t* dst, const std::uint8_t* coverage, unsigned opacity,
                          unsigned value, std::uint8_t* out) {
  for (int k = 0; k < 16; ++k) out[k] = Mix(dst[k], value, Div255(coverage[k] * opacity));
}

inline void MixWeighted16(const std::uint8_t* dst, const std::uint8_t* weight, unsigned value,
                          std::uint8_t* out) {
  for (int k = 0; k < 16; ++k) out[k] = Mix(dst[k], value, weight[k]);
}

inline void MixPairs16(const std::uint8_t* dst, const std::uint8_t* weight, unsigned first,
                       unsigned second, std::uint8_t* out) {
  for (int k = 0; k < 16; ++k) {
    out[2 * k] = Mix(dst[2 * k], first, weight[k]);
    out[2 * k + 1] = Mix(dst[2 * k + 1], second, weight[k]);
  }
}

inline void MixUniform(std::uint8_t* p, unsigned value, unsigned weight, std::size_t bytes) {
  for (std::size_t k = 0; k < bytes; ++k) p[k] = Mix(p[k], value, weight);
}

inline void MixBytes(std::uint8_t* p, const std::uint8_t* value, const std::uint8_t* weight,
                     std::size_t bytes) {
  for (std::size_t k = 0; k < bytes; ++k) p[k] = Mix(p[k], value[k], weight[k]);
}

#endif

// Bit k set where byte k of values[0, 16) is not zero.
inline unsigned NonZeroMask16(const std::uint8_t* values) {
#if defined(TEXTBURN_COVERAGE_SSE2)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))) ^ 0xFFFFu;
#else
  unsigned mask = 0;
  for (int k = 0; k < 16; ++k)
    if (values[k]) mask |= 1u << k;
  return mask;
#endif
}

// Bit k set where byte k of values[0, 16) is 255.
inline unsigned FullMask16(const std::uint8_t* values) {
#if defined(TEXTBURN_COVERAGE_SSE2)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(-1))));
#else
  unsigned mask = 0;
  for (int k = 0; k < 16; ++k)
    if (values[k] == 255) mask |= 1u << k;
  return mask;
#endif
}

// Stores the samples of `result` (each `Size` bytes, 16 of them) whose bit is set in `mask`,
// and only them, a run of neighbouring samples at a time.
template <int Size>
inline void StoreMasked(std::uint8_t* p, const std::uint8_t* result, unsigned mask) {
  if (mask == 0xFFFF) {
    std::memcpy(p, result, 16 * Size);
    return;
  }
  constexpr std::size_t kMax = Size == 1 ? 16 : 64;
  ForEachBitRun(mask, [&](int start, int end) {
    CopyShort<kMax>(p + start * Size, result + start * Size,
                    static_cast<std::size_t>(end - start) * Size);
  });
}

// True when all 16 bytes are 255.
inline bool AllFull16(const std::uint8_t* values) {
  std::uint64_t a, b;
  std::memcpy(&a, values, 8);
  std::memcpy(&b, values + 8, 8);
  return (a & b) == ~std::uint64_t{0};
}

}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace textburn::coverage

#endif
