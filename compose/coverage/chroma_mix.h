// Sixteen chroma samples mixed by their weights, planar (Cb and Cr in planes of their own, the
// weights split into lanes once for both) or paired (Cb and Cr interleaved, a pair per 16-bit
// lane), and only those of weight other than zero stored: `mask` has bit k set where weight k
// is not zero.
#ifndef TEXTBURN_COMPOSE_COVERAGE_CHROMA_MIX_H
#define TEXTBURN_COMPOSE_COVERAGE_CHROMA_MIX_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compose/coverage/lane_mix.h"
#include "compose/coverage/mix_bytes.h"
#include "compose/coverage/vectors.h"

namespace textburn::coverage {
inline namespace TEXTBURN_COVERAGE_ISA {

#if defined(TEXTBURN_COVERAGE_VECTORS)

__attribute__((always_inline)) inline void MixChromaPlanar16(std::uint8_t* pb, std::uint8_t* pr,
                                                             const std::uint8_t* weights,
                                                             unsigned cb, unsigned cr,
                                                             unsigned mask) {
  using namespace lanes;
  Words8 w;
  Load(w, weights);
  const Words8 wLow = w & 0xFF;
  const Words8 wHigh = w >> 8;
  const Words8 keepLow = 255 - wLow;
  const Words8 keepHigh = 255 - wHigh;
  auto mix = [&](std::uint8_t* p, unsigned value, Words8& out) {
    const auto v = static_cast<std::uint16_t>(value);
    Load(out, p);
    MixBytePairs<Words8>(out, keepLow, wLow * v + 128, keepHigh, wHigh * v + 128);
  };
  Words8 outB, outR;
  mix(pb, cb, outB);
  mix(pr, cr, outR);
  if (mask == 0xFFFF) {
    Store(pb, outB);
    Store(pr, outR);
    return;
  }
  // Both planes share the mask: its runs are found once, and each run's store for Cr repeats
  // the one for Cb.
  std::uint8_t mixedB[16], mixedR[16];
  Store(mixedB, outB);
  Store(mixedR, outR);
  ForEachBitRun(mask, [&](int start, int end) {
    const auto n = static_cast<std::size_t>(end - start);
    CopyShort<16>(pb + start, mixedB + start, n);
    CopyShort<16>(pr + start, mixedR + start, n);
  });
}

// Sixteen pairs at p (32 bytes), the first of each pair towards `first`, the second towards
// `second`.
__attribute__((always_inline)) inline void MixChromaPairs16(std::uint8_t* p,
                                                            const std::uint8_t* weights,
                                                            unsigned first, unsigned second,
                                                            unsigned mask) {
  using namespace lanes;
  Bytes16 narrow;
  Load(narrow, weights);
  const Words16 w = __builtin_convertvector(narrow, Words16);
  const Words16 keep = 255 - w;
  const auto low = static_cast<std::uint16_t>(kEvenLow ? first : second);
  const auto high = static_cast<std::uint16_t>(kEvenLow ? second : first);
  Words16 out;
  Load(out, p);
  MixBytePairs<Words16>(out, keep, w * low + 128, keep, w * high + 128);
  if (mask == 0xFFFF) return Store(p, out);
  std::uint8_t mixed[32];
  Store(mixed, out);
  StoreMasked<2>(p, mixed, mask);
}

#else

__attribute__((always_inline)) inline void MixChromaPlanar16(std::uint8_t* pb, std::uint8_t* pr,
                                                             const std::uint8_t* weights,
                                                             unsigned cb, unsigned cr,
                                                             unsigned mask) {
  std::uint8_t mixed[16];
  MixWeighted16(pb, weights, cb, mixed);
  StoreMasked<1>(pb, mixed, mask);
  MixWeighted16(pr, weights, cr, mixed);
  StoreMasked<1>(pr, mixed, mask);
}

__attribute__((always_inline)) inline void MixChromaPairs16(std::uint8_t* p,
                                                            const std::uint8_t* weights,
                                                            unsigned first, unsigned second,
                                                            unsigned mask) {
  std::uint8_t mixed[32];
  MixPairs16(p, weights, first, second, mixed);
  StoreMasked<2>(p, mixed, mask);
}

#endif

}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace textburn::coverage

#endif
