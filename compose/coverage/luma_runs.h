// Luma of one byte per pixel, one sample after the other (planar luma, grey), blended from an
// image's spans: neighbouring spans make one run of covered pixels, and a run is mixed a
// register at a time from a window of 16 pixels inside the clipped image, of which exactly the
// run's bytes are stored. Text is many short runs (the edges of a stroke, its middle), so the
// cost per run is what counts.
#ifndef TEXTBURN_COMPOSE_COVERAGE_LUMA_RUNS_H
#define TEXTBURN_COMPOSE_COVERAGE_LUMA_RUNS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "compose/coverage/coverage_walk.h"
#include "compose/coverage/coverage_writer.h"
#include "compose/coverage/lane_mix.h"
#include "compose/coverage/mix_bytes.h"
#include "compose/coverage/uniform_mix.h"
#include "compose/coverage/vectors.h"

namespace textburn::coverage {
inline namespace TEXTBURN_COVERAGE_ISA {

namespace luma_detail {

// The eight bytes at `bytes` as a little-endian word, and back.
inline std::uint64_t Word(const std::uint8_t* bytes) {
  std::uint64_t v = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  for (int k = 0; k < 8; ++k) v |= std::uint64_t{bytes[k]} << (8 * k);
#else
  std::memcpy(&v, bytes, sizeof v);
#endif
  return v;
}

inline void StoreWord(std::uint8_t* at, std::uint64_t v, std::size_t size) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  for (std::size_t k = 0; k < size; ++k) at[k] = static_cast<std::uint8_t>(v >> (8 * k));
#else
  std::memcpy(at, &v, size);
#endif
}

// Stores the first n bytes, 1 <= n <= 16, of the 16 whose first eight are the little-endian
// word `low` and last eight `high` at p[0, n), and nothing else: two overlapping stores of the
// widest size n holds, from registers.
__attribute__((always_inline)) inline void StoreFirstBytes(std::uint8_t* p, std::uint64_t low,
                                                           std::uint64_t high, std::int32_t n) {
  // The eight bytes from byte k on, k <= 8 (each shift below 64).
  auto from = [&](std::int32_t k) {
    const unsigned half = 4 * static_cast<unsigned>(k);
    return ((low >> half) >> half) | ((high << (32 - half)) << (32 - half));
  };
  if (n >= 8) {
    StoreWord(p, low, 8);
    StoreWord(p + n - 8, from(n - 8), 8);
  } else if (n >= 4) {
    StoreWord(p, low, 4);
    StoreWord(p + n - 4, from(n - 4), 4);
  } else if (n >= 2) {
    StoreWord(p, low, 2);
    StoreWord(p + n - 2, from(n - 2), 2);
  } else {
    p[0] = static_cast<std::uint8_t>(low);
  }
}

// The run at the end of a row, from the window that ends it: rare, so kept out of the run
// loop, whose registers it would otherwise take (inlined, luma from spans took 4% longer).
[[gnu::noinline]] inline void StoreRowEnd(std::uint8_t* to, const std::uint8_t* from,
                                          std::size_t bytes) {
  CopyShort<16>(to, from, bytes);
}

// Sixteen samples mixed towards `value` by their coverage times opacity, into out[0, 16).
__attribute__((always_inline)) inline void MixWindow(const std::uint8_t* dst,
                                                     const std::uint8_t* coverage, unsigned opacity,
                                                     unsigned value, std::uint8_t* out) {
#if defined(TEXTBURN_COVERAGE_VECTORS) && defined(TEXTBURN_COVERAGE_AVX2)
  // Sixteen 16-bit lanes fill one register: widened, mixed once, narrowed.
  using namespace lanes;
  Bytes16 cov, dst16;
  Load(cov, coverage);
  Load(dst16, dst);
  Words16 w = __builtin_convertvector(cov, Words16) * static_cast<std::uint16_t>(opacity) + 128;
  Div255Biased(w);
  Words16 t = __builtin_convertvector(dst16, Words16) * (255 - w) +
              w * static_cast<std::uint16_t>(value) + 128;
  Div255Biased(t);
  Store(out, __builtin_convertvector(t, Bytes16));
#elif defined(TEXTBURN_COVERAGE_VECTORS)
  using namespace lanes;
  Words8 cov, mixed;
  Load(cov, coverage);
  Load(mixed, dst);
  const auto o = static_cast<std::uint16_t>(opacity);
  const auto v = static_cast<std::uint16_t>(value);
  Words8 wLow = (cov & 0xFF) * o + 128;
  Words8 wHigh = (cov >> 8) * o + 128;
  Div255Biased(wLow);
  Div255Biased(wHigh);
  MixBytePairs<Words8>(mixed, 255 - wLow, wLow * v + 128, 255 - wHigh, wHigh * v + 128);
  Store(out, mixed);
#else
  MixCoverage16(dst, coverage, opacity, value, out);
#endif
}

}  // namespace luma_detail

// Blends `value` at `opacity` into the pixels of `site` (one byte each, step 1) that the
// image's spans cover. The image must have spans.
inline void BlendLumaRuns(const textburn_frame& frame, const SampleSite& site,
                          const ClippedImage& image, unsigned value, unsigned opacity) {
  using luma_detail::MixWindow;
  using luma_detail::StoreFirstBytes;
  using luma_detail::Word;
  const std::int32_t left = image.spanX;
  const std::int32_t right = left + image.width;
  const std::int32_t width = image.width;
  std::uint8_t solidBytes[16];
  std::memset(solidBytes, static_cast<int>(value), sizeof solidBytes);
  const std::uint64_t solid = Word(solidBytes);
  for (std::int32_t r = 0; r < image.height; ++r) {
    const std::uint8_t* cov = image.coverage + static_cast<std::ptrdiff_t>(r) * image.stride;
    std::uint8_t* row = RowOf(frame, site, image.y + r) + image.x;
    // Pixels [start, end) of the clipped row, every one covered; `full`: all 255.
    auto run = [&](std::int32_t start, std::int32_t end, bool full) __attribute__((always_inline)) {
      const std::int32_t n = end - start;
      std::uint8_t* p = row + start;
      if (full && opacity == 255) {
        if (n < 16) return StoreFirstBytes(p, solid, solid, n);
        for (std::int32_t k = 0; k + 16 < n; k += 16) std::memcpy(p + k, solidBytes, 16);
        std::memcpy(p + n - 16, solidBytes, 16);
        return;
      }
      if (full) return MixUniformRun(p, value, opacity, static_cast<std::size_t>(n));
      std::uint8_t mixed[16];
      if (n >= 16) {
        // The last window first, from the bytes as they were: it may overlap the one before.
        std::uint8_t last[16];
        MixWindow(p + n - 16, cov + end - 16, opacity, value, last);
        for (std::int32_t k = 0; k + 16 < n; k += 16) {
          MixWindow(p + k, cov + start + k, opacity, value, mixed);
          std::memcpy(p + k, mixed, 16);
        }
        std::memcpy(p + n - 16, last, 16);
        return;
      }
      if (start + 16 <= width) {
        // The window of 16 that starts with the run; only the run's bytes are stored.
        MixWindow(p, cov + start, opacity, value, mixed);
        return StoreFirstBytes(p, Word(mixed), Word(mixed + 8), n);
      }
      if (width >= 16) {
        // Near the row's end: the window that ends it.
        const std::int32_t from = width - 16;
        MixWindow(row + from, cov + from, opacity, value, mixed);
        return luma_detail::StoreRowEnd(row + start, mixed + (start - from),
                                        static_cast<std::size_t>(end - start));
      }
      for (std::int32_t k = start; k < end; ++k)
        row[k] = Mix(row[k], value, Weight(cov[k], opacity));
    };
    const CoverageSpan* const first = image.spans + image.spanRows[image.spanY + r];
    const CoverageSpan* const last = image.spans + image.spanRows[image.spanY + r + 1];
    // Neighbouring spans make one run, but for a full span of a window or more, which is mixed
    // at one weight alone (the middle of a box between pixels, whose edges are partial); with
    // Clip, spans are cut to the clipped columns first.
    auto join = [&](auto clip) __attribute__((always_inline)) {
      std::int32_t runStart = 0, runEnd = 0;
      bool runFull = true;
      for (const CoverageSpan* span = first; span != last; ++span) {
        std::int32_t start = span->start, end = span->end;
        if constexpr (decltype(clip)::value) {
          if (end <= left) continue;
          if (start >= right) break;
          start = Max(start, left) - left;
          end = Min(end, right) - left;
        }
        const bool alone = span->full && end - start >= 16;
        if (!alone && start == runEnd && runEnd > runStart &&
            !(runFull && runEnd - runStart >= 16)) {
          runEnd = end;
          runFull = runFull && span->full;
          continue;
        }
        if (runEnd > runStart) run(runStart, runEnd, runFull);
        runStart = start;
        runEnd = end;
        runFull = span->full;
      }
      if (runEnd > runStart) run(runStart, runEnd, runFull);
    };
    if (image.clipsColumns)
      join(std::true_type{});
    else
      join(std::false_type{});
  }
}

}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace textburn::coverage

#endif
