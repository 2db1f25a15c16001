// What every coverage kernel shares: which vector registers the target has, one name per vector
// type, the rounded divide by 255 and the short copy. The kernels are built once for the
// baseline and once for AVX2 (coverage_writers_avx2.cpp); compose/kernel_dispatch picks one.
#ifndef TEXTBURN_COMPOSE_COVERAGE_VECTORS_H
#define TEXTBURN_COMPOSE_COVERAGE_VECTORS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

// TEXTBURN_COVERAGE_SCALAR builds the plain loops anywhere, so that tests run them too.
#if !defined(TEXTBURN_COVERAGE_SCALAR)
// GNU vector types, where the target has vector registers (a 32-bit x86 build may have none).
#if defined(__GNUC__) && (defined(__SSE2__) || defined(__ARM_NEON))
#define TEXTBURN_COVERAGE_VECTORS 1
#endif
// x86 intrinsics of the two builds.
#if defined(__SSE2__)
#include <emmintrin.h>
#define TEXTBURN_COVERAGE_SSE2 1
#endif
#if defined(__AVX2__)
#include <immintrin.h>
#define TEXTBURN_COVERAGE_AVX2 1
#endif
#endif

// The instruction set these inline functions are compiled for: each has names of its own, so
// that copies built for different ones never stand in for each other.
#ifndef TEXTBURN_COVERAGE_ISA
#define TEXTBURN_COVERAGE_ISA base
#endif

namespace textburn::coverage {
inline namespace TEXTBURN_COVERAGE_ISA {

// The standard library's would be shared between the builds for each instruction set.
template <typename T>
constexpr T Min(T a, T b) {
  return b < a ? b : a;
}
template <typename T>
constexpr T Max(T a, T b) {
  return a < b ? b : a;
}

#if defined(TEXTBURN_COVERAGE_VECTORS)
typedef std::uint8_t Bytes8 __attribute__((vector_size(8)));
typedef std::uint8_t Bytes16 __attribute__((vector_size(16)));
// Sixteen-bit lanes: eight fill 16 bytes, sixteen fill 32 (one AVX2 register, two SSE2 ones).
typedef std::uint16_t Words8 __attribute__((vector_size(16)));
typedef std::uint16_t Words16 __attribute__((vector_size(32)));
#endif

// t = x + 128 becomes the nearest integer to x / 255, for x up to 255 * 255 (255 is odd: never
// a tie), within 16 bits throughout: one sample or a vector of 16-bit lanes. In place: a 32-byte
// vector by value would change the calling convention between the baseline and the AVX2
// builds. Always inlined: a vector left in memory between calls costs more than the arithmetic.
template <typename T>
[[gnu::always_inline]] constexpr void Div255Biased(T& t) {
  // The sum cut back to 16 bits before the shift, as a vector's lanes are: without the cut, the
  // 16-bit writers' run mixing, which inlines the scalar form, saved a frame pointer and four
  // more registers per call.
  t = static_cast<T>(static_cast<T>(t + (t >> 8)) >> 8);
}

// The nearest integer to v / 255 for v up to 255 * 255 (the product of two 8-bit values).
constexpr std::uint8_t Div255(unsigned v) {
  auto t = static_cast<std::uint16_t>(v + 128);
  Div255Biased(t);
  return static_cast<std::uint8_t>(t);
}

// dst + (src - dst) * a / 255, rounded; a of 255 gives src, a of 0 gives dst. 8-bit samples.
constexpr std::uint8_t Mix(unsigned dst, unsigned src, unsigned a) {
  return Div255(static_cast<std::uint16_t>(src * a + dst * (255 - a)));
}

#if defined(TEXTBURN_COVERAGE_AVX2)
// The same divide on 16-bit lanes of intrinsics, with t = x + 127 (below 2^16): one multiply
// of the high halves instead of two adds and two shifts.
[[gnu::always_inline]] inline __m256i Div255Up(__m256i t) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(t, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}
[[gnu::always_inline]] inline __m128i Div255Up(__m128i t) {
  return _mm_srli_epi16(_mm_mulhi_epu16(t, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}
#endif

namespace vectors_detail {

// The first and the last Width bytes of [from, from + bytes), Width <= bytes <= 2 Width.
template <std::size_t Width>
[[gnu::always_inline]] inline void CopyEnds(std::uint8_t* to, const std::uint8_t* from,
                                            std::size_t bytes) {
  // Vectors rather than byte arrays, which the compiler would keep on the stack.
  typedef std::uint8_t Piece __attribute__((vector_size(Width)));
  Piece head, tail;
  std::memcpy(&head, from, Width);
  std::memcpy(&tail, from + bytes - Width, Width);
  std::memcpy(to, &head, Width);
  std::memcpy(to + bytes - Width, &tail, Width);
}

}  // namespace vectors_detail

// Copies `bytes` bytes, 1 to Max (16, 32 or 64), with at most two (overlapping) stores of one
// width: only those bytes are written, and which stores is decided by one chain of compares on
// the size. Callers that copy at most 16 bytes (runs within a block of 16 samples) say so and
// skip the compares for the wide stores: measured, the I420 caption took 3% longer with them.
template <std::size_t Max = 64>
[[gnu::always_inline]] inline void CopyShort(std::uint8_t* to, const std::uint8_t* from,
                                             std::size_t bytes) {
  static_assert(Max == 16 || Max == 32 || Max == 64, "the stores go up to 8, 16 or 32 bytes");
  using vectors_detail::CopyEnds;
  if constexpr (Max > 32) {
    if (bytes >= 32) return CopyEnds<32>(to, from, bytes);
  }
  if constexpr (Max > 16) {
    if (bytes >= 16) return CopyEnds<16>(to, from, bytes);
  }
  if (bytes >= 8) return CopyEnds<8>(to, from, bytes);
  if (bytes >= 4) return CopyEnds<4>(to, from, bytes);
  if (bytes >= 2) return CopyEnds<2>(to, from, bytes);
  to[0] = from[0];
}

// Calls run(start, end) for every run [start, end) of set bits of a 16-bit mask, lowest first.
template <typename Run>
[[gnu::always_inline]] inline void ForEachBitRun(unsigned mask, Run&& run) {
  while (mask != 0) {
    // mask < 2^16, so the complement shifted down always has a set bit.
    const int start = __builtin_ctz(mask);
    const int end = start + __builtin_ctz(~(mask >> start));
    run(start, end);
    mask &= ~((1u << end) - 1);
  }
}

}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace textburn::coverage

#endif
