// Mixing 16-bit samples (10- and 12-bit video in little-endian words) a register at a time, with
// exactly the scalar rounding: dst + (src - dst) * a / 255 to the nearest (halves up) for any
// 16-bit dst, since a frame may hold anything above a sample's bits and every word the caption
// does not change must stay as it was. Eight words per SSE2 register, sixteen with AVX2.
#ifndef TEXTBURN_COMPOSE_COVERAGE_WIDE_MIX_H
#define TEXTBURN_COMPOSE_COVERAGE_WIDE_MIX_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compose/coverage/vectors.h"

namespace textburn::coverage {
inline namespace TEXTBURN_COVERAGE_ISA {

// How weights of one byte each spread over a register's words: one word per weight (luma and
// planar chroma), both words of a pair (Cb and Cr side by side), or the first of a pair, the
// second weighted 0 (luma between chroma words).
enum class WordWeights { kEach, kPair, kFirst };

#if defined(TEXTBURN_COVERAGE_SSE2)

namespace wide {

// Adds and subtracts in GNU vector arithmetic, which the compiler turns into the same single
// instructions: lanes of 16 and 32 bits over a register's bits.
typedef std::uint32_t Dwords4 __attribute__((vector_size(16)));
typedef std::uint32_t Dwords8 __attribute__((vector_size(32)));
template <typename To, typename From>
[[gnu::always_inline]] inline To Bits(From v) {
  static_assert(sizeof(To) == sizeof(From), "a register's bits as other lanes");
  To to;
  std::memcpy(&to, &v, sizeof to);
  return to;
}

// Each overload of an operation is one instruction, for the register of either build; the
// kernels below are written once over both.
[[gnu::always_inline]] inline __m128i Load(const std::uint8_t* p, __m128i) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
[[gnu::always_inline]] inline void Store(std::uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
[[gnu::always_inline]] inline __m128i Words(unsigned v, __m128i) {
  return _mm_set1_epi16(static_cast<short>(v));
}
[[gnu::always_inline]] inline __m128i Dwords(std::uint32_t v, __m128i) {
  return _mm_set1_epi32(static_cast<int>(v));
}
[[gnu::always_inline]] inline __m128i Xor(__m128i a, __m128i b) { return _mm_xor_si128(a, b); }
[[gnu::always_inline]] inline __m128i Or(__m128i a, __m128i b) { return _mm_or_si128(a, b); }
[[gnu::always_inline]] inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}
[[gnu::always_inline]] inline __m128i Sub16(__m128i a, __m128i b) {
  return Bits<__m128i>(Bits<Words8>(a) - Bits<Words8>(b));
}
[[gnu::always_inline]] inline __m128i Add16(__m128i a, __m128i b) {
  return Bits<__m128i>(Bits<Words8>(a) + Bits<Words8>(b));
}
[[gnu::always_inline]] inline __m128i Mul16(__m128i a, __m128i b) { return _mm_mullo_epi16(a, b); }
[[gnu::always_inline]] inline __m128i Eq16(__m128i a, __m128i b) { return _mm_cmpeq_epi16(a, b); }
[[gnu::always_inline]] inline __m128i Greater16(__m128i a, __m128i b) {
  return _mm_cmpgt_epi16(a, b);
}
[[gnu::always_inline]] inline __m128i MulHigh16(__m128i a, __m128i b) {
  return _mm_mulhi_epu16(a, b);
}
template <int N>
[[gnu::always_inline]] inline __m128i Right16(__m128i a) {
  return _mm_srli_epi16(a, N);
}
template <int N>
[[gnu::always_inline]] inline __m128i Left16(__m128i a) {
  return _mm_slli_epi16(a, N);
}
[[gnu::always_inline]] inline __m128i Low16(__m128i a, __m128i b) {
  return _mm_unpacklo_epi16(a, b);
}
[[gnu::always_inline]] inline __m128i High16(__m128i a, __m128i b) {
  return _mm_unpackhi_epi16(a, b);
}
[[gnu::always_inline]] inline __m128i MulAdd(__m128i a, __m128i b) { return _mm_madd_epi16(a, b); }
[[gnu::always_inline]] inline __m128i Add32(__m128i a, __m128i b) {
  return Bits<__m128i>(Bits<Dwords4>(a) + Bits<Dwords4>(b));
}
[[gnu::always_inline]] inline __m128i Sub32(__m128i a, __m128i b) {
  return Bits<__m128i>(Bits<Dwords4>(a) - Bits<Dwords4>(b));
}
[[gnu::always_inline]] inline __m128i Greater32(__m128i a, __m128i b) {
  return _mm_cmpgt_epi32(a, b);
}
template <int N>
[[gnu::always_inline]] inline __m128i Right32(__m128i a) {
  return _mm_srli_epi32(a, N);
}
template <int N>
[[gnu::always_inline]] inline __m128i Left32(__m128i a) {
  return _mm_slli_epi32(a, N);
}
// The 32-bit lanes' integers as floats, and floats truncated to integers.
[[gnu::always_inline]] inline __m128 Floats(__m128i a) { return _mm_cvtepi32_ps(a); }
[[gnu::always_inline]] inline __m128i Truncated(__m128 a) { return _mm_cvttps_epi32(a); }
[[gnu::always_inline]] inline __m128 Floats(float v, __m128i) { return _mm_set1_ps(v); }
// GNU vector arithmetic, as for the adds above.
[[gnu::always_inline]] inline __m128 MulAdd(__m128 a, __m128 b, __m128 c) { return a * b + c; }
[[gnu::always_inline]] inline __m128i Pack32(__m128i a, __m128i b) { return _mm_packs_epi32(a, b); }

// 32-bit lanes less 32768 to words and back to 0..65535 (SSE2 has only the signed pack).
[[gnu::always_inline]] inline __m128i PackQuotients(__m128i a, __m128i b) {
  const __m128i half = _mm_set1_epi32(32768);
  return _mm_xor_si128(_mm_packs_epi32(Sub32(a, half), Sub32(b, half)),
                       _mm_set1_epi16(static_cast<short>(0x8000)));
}

// The weights of a register's words from bytes at `w`: 8 (kEach) or 4 of them.
template <WordWeights Kind>
[[gnu::always_inline]] inline __m128i Weights(const std::uint8_t* w, __m128i) {
  const __m128i zero = _mm_setzero_si128();
  if constexpr (Kind == WordWeights::kEach) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w)), zero);
  } else {
    std::int32_t four;
    std::memcpy(&four, w, 4);
    const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero);
    return Kind == WordWeights::kPair ? _mm_unpacklo_epi16(words, words)
                                      : _mm_unpacklo_epi16(words, zero);
  }
}

#if defined(TEXTBURN_COVERAGE_AVX2)
[[gnu::always_inline]] inline __m256i Load(const std::uint8_t* p, __m256i) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
[[gnu::always_inline]] inline void Store(std::uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
[[gnu::always_inline]] inline __m256i Words(unsigned v, __m256i) {
  return _mm256_set1_epi16(static_cast<short>(v));
}
[[gnu::always_inline]] inline __m256i Dwords(std::uint32_t v, __m256i) {
  return _mm256_set1_epi32(static_cast<int>(v));
}
[[gnu::always_inline]] inline __m256i Xor(__m256i a, __m256i b) { return _mm256_xor_si256(a, b); }
[[gnu::always_inline]] inline __m256i Or(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
[[gnu::always_inline]] inline __m256i Select(__m256i mask, __m256i yes, __m256i no) {
  return _mm256_blendv_epi8(no, yes, mask);
}
[[gnu::always_inline]] inline __m256i Sub16(__m256i a, __m256i b) {
  return Bits<__m256i>(Bits<Words16>(a) - Bits<Words16>(b));
}
[[gnu::always_inline]] inline __m256i Add16(__m256i a, __m256i b) {
  return Bits<__m256i>(Bits<Words16>(a) + Bits<Words16>(b));
}
[[gnu::always_inline]] inline __m256i Mul16(__m256i a, __m256i b) {
  return _mm256_mullo_epi16(a, b);
}
[[gnu::always_inline]] inline __m256i Eq16(__m256i a, __m256i b) {
  return _mm256_cmpeq_epi16(a, b);
}
[[gnu::always_inline]] inline __m256i Greater16(__m256i a, __m256i b) {
  return _mm256_cmpgt_epi16(a, b);
}
[[gnu::always_inline]] inline __m256i MulHigh16(__m256i a, __m256i b) {
  return _mm256_mulhi_epu16(a, b);
}
template <int N>
[[gnu::always_inline]] inline __m256i Right16(__m256i a) {
  return _mm256_srli_epi16(a, N);
}
template <int N>
[[gnu::always_inline]] inline __m256i Left16(__m256i a) {
  return _mm256_slli_epi16(a, N);
}
// Within each 128-bit half, as PackQuotients is: the two undo each other's order.
[[gnu::always_inline]] inline __m256i Low16(__m256i a, __m256i b) {
  return _mm256_unpacklo_epi16(a, b);
}
[[gnu::always_inline]] inline __m256i High16(__m256i a, __m256i b) {
  return _mm256_unpackhi_epi16(a, b);
}
[[gnu::always_inline]] inline __m256i MulAdd(__m256i a, __m256i b) {
  return _mm256_madd_epi16(a, b);
}
[[gnu::always_inline]] inline __m256i Add32(__m256i a, __m256i b) {
  return Bits<__m256i>(Bits<Dwords8>(a) + Bits<Dwords8>(b));
}
[[gnu::always_inline]] inline __m256i Sub32(__m256i a, __m256i b) {
  return Bits<__m256i>(Bits<Dwords8>(a) - Bits<Dwords8>(b));
}
[[gnu::always_inline]] inline __m256i Greater32(__m256i a, __m256i b) {
  return _mm256_cmpgt_epi32(a, b);
}
template <int N>
[[gnu::always_inline]] inline __m256i Right32(__m256i a) {
  return _mm256_srli_epi32(a, N);
}
template <int N>
[[gnu::always_inline]] inline __m256i Left32(__m256i a) {
  return _mm256_slli_epi32(a, N);
}
[[gnu::always_inline]] inline __m256 Floats(__m256i a) { return _mm256_cvtepi32_ps(a); }
[[gnu::always_inline]] inline __m256i Truncated(__m256 a) { return _mm256_cvttps_epi32(a); }
[[gnu::always_inline]] inline __m256 Floats(float v, __m256i) { return _mm256_set1_ps(v); }
[[gnu::always_inline]] inline __m256 MulAdd(__m256 a, __m256 b, __m256 c) { return a * b + c; }
[[gnu::always_inline]] inline __m256i Pack32(__m256i a, __m256i b) {
  return _mm256_packs_epi32(a, b);
}
[[gnu::always_inline]] inline __m256i PackQuotients(__m256i a, __m256i b) {
  return _mm256_packus_epi32(a, b);
}

template <WordWeights Kind>
[[gnu::always_inline]] inline __m256i Weights(const std::uint8_t* w, __m256i) {
  if constexpr (Kind == WordWeights::kEach)
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w)));
  const __m256i first = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w)));
  return Kind == WordWeights::kPair ? _mm256_or_si256(first, _mm256_slli_epi32(first, 16)) : first;
}

using Vector = __m256i;
#else
using Vector = __m128i;
#endif

constexpr std::size_t kBytes = sizeof(Vector);
constexpr std::size_t kWords = kBytes / 2;

// The nearest integer to x / 255 for the 32-bit lanes of t = x + 127 < 2^24 (a 16-bit sample
// times 255 at most). t * 257 / 2^16 falls short of t / 255 by less than 1, so it is the
// quotient or one below it, and the remainder says which: shifts and adds where SSE2 has no
// 32-bit multiply.
template <typename V>
[[gnu::always_inline]] inline V Quotient(V t) {
  const V guess = Right32<16>(Add32(t, Left32<8>(t)));
  const V rest = Sub32(t, Sub32(Left32<8>(guess), guess));
  return Sub32(guess, Greater32(rest, Dwords(254, V{})));
}

// Each word of `dst` mixed towards the same word of `value` by the same word of `weight`
// (0..255): (value * weight + dst * (255 - weight) + 127) / 255. `flippedValue` is the values
// with their top bit flipped (value - 32768 as a signed word), made once per colour.
template <typename V>
[[gnu::always_inline]] inline V MixWords(V dst, V weight, V flippedValue) {
  // (dst - 32768) * (255 - w) + (value - 32768) * w in one multiply-add of signed words per
  // pair; the sum is x - 32768 * 255, so the bias below restores x and adds the rounding.
  const V flippedDst = Xor(dst, Words(0x8000, V{}));
  const V keep = Sub16(Words(255, V{}), weight);
  const V bias = Dwords(32768u * 255u + 127u, V{});
  const V low = MulAdd(Low16(flippedDst, flippedValue), Low16(keep, weight));
  const V high = MulAdd(High16(flippedDst, flippedValue), High16(keep, weight));
  return PackQuotients(Quotient(Add32(low, bias)), Quotient(Add32(high, bias)));
}

// The nearest integer to x / 255 for the 32-bit lanes of x below 2^18 (a 10-bit sample times
// 255 at most): (x + 127.5) / 255 in single precision, off by less than 2^-12 where the nearest
// integer lies at least 0.5 / 255 away, truncates to the exact quotient.
template <typename V>
[[gnu::always_inline]] inline V Quotient10(V x) {
  return Truncated(MulAdd(Floats(x), Floats(1.0f / 255, V{}), Floats(127.5f / 255, V{})));
}

// MixWords for samples of 10 bits (dst and value below 1024), as P010's and Y210's words hold
// them: x = value * w + dst * (255 - w) is below 2^18, so one multiply-add of the words as they
// are gives it, and Quotient10 divides.
template <typename V>
[[gnu::always_inline]] inline V MixWords10(V dst, V weight, V value) {
  const V keep = Sub16(Words(255, V{}), weight);
  return Pack32(Quotient10(MulAdd(Low16(dst, value), Low16(keep, weight))),
                Quotient10(MulAdd(High16(dst, value), High16(keep, weight))));
}

// Words mixed by weights and towards values fixed for a run (the box, full coverage), every
// weight above 0 where a value is mixed, in 16-bit lanes only: with k = 255 - w and
// c = value * w + 127, the quotient of (dst * k + c) * 257 by 2^16 is dst * k * 257's high
// word plus c * 257 (with the carry from the low words) and falls short of (dst * k + c) / 255
// by less than 1; the remainder, below 512, is exact in 16 bits and says whether to add it.
struct UniformWords {
  using V = Vector;
  V keep257, keep, highAdd, lowAdd, lowAddFlipped, rest;

  // The lanes of even and of odd words: their values and weights.
  UniformWords(unsigned evenValue, unsigned evenWeight, unsigned oddValue, unsigned oddWeight) {
    auto lanes = [](std::uint32_t even, std::uint32_t odd) {
      return Dwords((even & 0xFFFFu) | (odd << 16), V{});
    };
    const std::uint32_t evenAdd = (evenValue * evenWeight + 127) * 257;
    const std::uint32_t oddAdd = (oddValue * oddWeight + 127) * 257;
    keep257 = lanes((255 - evenWeight) * 257, (255 - oddWeight) * 257);
    keep = lanes(255 - evenWeight, 255 - oddWeight);
    highAdd = lanes(evenAdd >> 16, oddAdd >> 16);
    lowAdd = lanes(evenAdd & 0xFFFFu, oddAdd & 0xFFFFu);
    lowAddFlipped = Xor(lowAdd, Words(0x8000, V{}));
    rest = lanes(evenValue * evenWeight + 127, oddValue * oddWeight + 127);
  }

  [[gnu::always_inline]] V Mix(V dst) const {
    const V low = Add16(Mul16(dst, keep257), lowAdd);
    // Where the low words' sum wrapped (is below what was added, as unsigned words).
    const V carry = Greater16(lowAddFlipped, Xor(low, Words(0x8000, V{})));
    const V guess = Sub16(Add16(MulHigh16(dst, keep257), highAdd), carry);
    const V remainder = Sub16(Add16(Mul16(dst, keep), rest), Sub16(Left16<8>(guess), guess));
    return Sub16(guess, Greater16(remainder, Words(254, V{})));
  }
};

// The weights of coverage bytes times opacity, in words as Kind spreads them.
template <WordWeights Kind, typename V>
[[gnu::always_inline]] inline V CoverageWeights(const std::uint8_t* coverage, V opacity) {
  V w = Add16(Mul16(Weights<Kind>(coverage, V{}), opacity), Words(128, V{}));
  return Right16<8>(Add16(w, Right16<8>(w)));
}

}  // namespace wide

// A register of samples at p mixed by `weight` towards `flippedValue` (see wide::MixWords) into
// out: words holding their sample whole (High10 false) or 10 bits at the top, whose low bits are
// kept where the weight is 0 (a mix would clear them).
template <bool High10, typename V>
[[gnu::always_inline]] inline V MixSampleWords(const std::uint8_t* p, V weight, V flippedValue) {
  using namespace wide;
  const V words = Load(p, V{});
  if constexpr (!High10) return MixWords(words, weight, flippedValue);
  const V value = Xor(flippedValue, Words(0x8000, V{}));
  const V mixed = Left16<6>(MixWords10(Right16<6>(words), weight, value));
  return Select(Eq16(weight, V{}), words, mixed);
}

// The same by one UniformWords; with Between, luma words between chroma words, `kept` has all
// bits set in the words of weight 0.
template <bool High10, bool Between>
[[gnu::always_inline]] inline wide::Vector MixSampleWords(const std::uint8_t* p,
                                                          const wide::UniformWords& mix,
                                                          wide::Vector kept) {
  using namespace wide;
  const Vector words = Load(p, Vector{});
  if constexpr (!High10) return mix.Mix(words);
  const Vector mixed = Left16<6>(mix.Mix(Right16<6>(words)));
  if constexpr (!Between) return mixed;
  return Select(kept, words, mixed);
}

#endif

}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace textburn::coverage

#endif
