// Runs of 8-bit samples mixed by one weight towards one value, or towards two alternating
// values (interleaved Cb and Cr): the caption's box, and any stretch of full coverage under a
// translucent colour. A register of bytes at a time (32 with AVX2), in lanes (lane_mix.h).
#ifndef TEXTBURN_COMPOSE_COVERAGE_UNIFORM_MIX_H
#define TEXTBURN_COMPOSE_COVERAGE_UNIFORM_MIX_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "compose/coverage/lane_mix.h"
#include "compose/coverage/mix_bytes.h"

namespace textburn::coverage {
inline namespace TEXTBURN_COVERAGE_ISA {

#if defined(TEXTBURN_COVERAGE_VECTORS)

namespace uniform_detail {

template <typename L>
inline void MixBlocks(std::uint8_t* p, std::size_t bytes, const L& lowKeep, const L& lowAdd,
                      const L& highKeep, const L& highAdd) {
  constexpr std::size_t n = sizeof(L);
  // The last block may overlap the one before: it is mixed from the bytes as they were. An
  // odd overlap would swap the halves' values, so the last block starts at an even offset
  // whenever the values differ (`bytes` is then even).
  const std::size_t last = bytes - n;
  L lastOut;
  lanes::Load(lastOut, p + last);
  lanes::MixBytePairs(lastOut, lowKeep, lowAdd, highKeep, highAdd);
  for (std::size_t k = 0; k < last; k += n) {
    L v;
    lanes::Load(v, p + k);
    lanes::MixBytePairs(v, lowKeep, lowAdd, highKeep, highAdd);
    lanes::Store(p + k, v);
  }
  lanes::Store(p + last, lastOut);
}

}  // namespace uniform_detail

#endif

// Bytes p[0, bytes) mixed by `weight`, those at even offsets towards `first` and those at odd
// ones towards `second`; `bytes` is even unless both are the same.
inline void MixUniformPairs(std::uint8_t* p, unsigned first, unsigned second, unsigned weight,
                            std::size_t bytes) {
#if defined(TEXTBURN_COVERAGE_VECTORS)
  using namespace lanes;
  auto run = [&](const auto& zero) {
    using L = std::remove_const_t<std::remove_reference_t<decltype(zero)>>;
    const L keep = zero + static_cast<std::uint16_t>(255 - weight);
    const L addFirst = zero + static_cast<std::uint16_t>(first * weight + 128);
    const L addSecond = zero + static_cast<std::uint16_t>(second * weight + 128);
    uniform_detail::MixBlocks<L>(p, bytes, keep, kEvenLow ? addFirst : addSecond, keep,
                                 kEvenLow ? addSecond : addFirst);
  };
  if (bytes >= 32) return run(Words16{});
  if (bytes >= 16) return run(Words8{});
#endif
  for (std::size_t k = 0; k < bytes; ++k) p[k] = Mix(p[k], k % 2 == 0 ? first : second, weight);
}

// Bytes p[0, bytes) mixed towards `value` by `weight`.
inline void MixUniformRun(std::uint8_t* p, unsigned value, unsigned weight, std::size_t bytes) {
  MixUniformPairs(p, value, value, weight, bytes);
}

}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace textburn::coverage

#endif
