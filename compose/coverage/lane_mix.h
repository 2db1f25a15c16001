// Mixing bytes in place in 16-bit lanes without moving any: a register of bytes loaded as
// words holds the even bytes in the low halves and the odd ones in the high halves, each half
// mixed in its lane and the two put back, so that no widening or narrowing shuffles the bytes
// across the register. What the YUV writer's kernels (uniform_mix.h, chroma_mix.h,
// luma_runs.h) share.
#ifndef TEXTBURN_COMPOSE_COVERAGE_LANE_MIX_H
#define TEXTBURN_COMPOSE_COVERAGE_LANE_MIX_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compose/coverage/mix_bytes.h"
#include "compose/coverage/vectors.h"

namespace textburn::coverage {
inline namespace TEXTBURN_COVERAGE_ISA {

#if defined(TEXTBURN_COVERAGE_VECTORS)

namespace lanes {

// Each takes and gives vectors (Words8, Words16) by reference: a 32-byte vector by value would
// change the calling convention between the baseline and the AVX2 builds. Always inlined: a vector
// left in memory between calls costs more than the arithmetic, and a growing file changes what the
// compiler inlines by itself.
template <typename L>
__attribute__((always_inline)) inline void Load(L& v, const std::uint8_t* at) {
  std::memcpy(&v, at, sizeof v);
}

template <typename L>
__attribute__((always_inline)) inline void Store(std::uint8_t* at, const L& v) {
  std::memcpy(at, &v, sizeof v);
}

// Which half of a lane holds the byte at the lower address.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool kEvenLow = false;
#else
constexpr bool kEvenLow = true;
#endif

// The bytes of `bytes` mixed, those in the low halves of lanes to dst * lowKeep + lowAdd over
// 255 and those in the high halves to dst * highKeep + highAdd over 255 (the adds being
// value * weight + 128, the keeps 255 - weight).
template <typename L>
__attribute__((always_inline)) inline void MixBytePairs(L& bytes, const L& lowKeep, const L& lowAdd,
                                                        const L& highKeep, const L& highAdd) {
  L low = (bytes & 0xFF) * lowKeep + lowAdd;
  L high = (bytes >> 8) * highKeep + highAdd;
  Div255Biased(low);
  Div255Biased(high);
  bytes = low | (high << 8);
}

}  // namespace lanes

#endif

}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace textburn::coverage

#endif
