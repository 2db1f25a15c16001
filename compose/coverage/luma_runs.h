// Luma of one byte per pixel, one sample after the other (planar luma, grey), blended from an
// image's spans: neighbouring spans make one run of covered pixels, and a run is mixed a
// register at a time from a window of 16 pixels inside the clipped image, of which exactly the
// run's bytes are stored, without a branch on its length. Text is many short runs (the edges of
// a stroke, its middle), so the cost per run is what counts.
#ifndef TEXTBURN_COMPOSE_COVERAGE_LUMA_RUNS_H
#define TEXTBURN_COMPOSE_COVERAGE_LUMA_RUNS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compose/coverage/coverage_walk.h"
#include "compose/coverage/coverage_writer.h"
#include "compose/coverage/mix_bytes.h"
#include "compose/coverage/uniform_mix.h"

#if defined(__AVX2__) && !defined(TEXTBURN_COVERAGE_SCALAR)
#include <immintrin.h>
#endif

namespace textburn::coverage {
inline namespace TEXTBURN_COVERAGE_ISA {

// Stores from[0, n) at p[0, n), 1 <= n <= 16, and nothing else; `from` holds 16 bytes. Pairs of
// overlapping stores of 8, 4, 2 and 1 bytes, each pair that n cannot hold sent to a scratch
// buffer instead, so that no branch depends on n.
inline void StoreFirstBytes(std::uint8_t* p, const std::uint8_t* from, std::int32_t n) {
  std::uint8_t scratch[16];
  auto pair = [&](std::int32_t size) {
    const bool fits = n >= size;
    std::uint8_t* to = fits ? p : scratch;
    const std::int32_t second = fits ? n - size : 0;
    std::memcpy(to, from, static_cast<std::size_t>(size));
    std::memcpy(to + second, from + second, static_cast<std::size_t>(size));
  };
  pair(8);
  pair(4);
  pair(2);
  p[0] = from[0];
}

namespace luma_detail {

// Sixteen samples mixed towards `value` by their coverage times opacity, into out[0, 16).
inline void MixWindow(const std::uint8_t* dst, const std::uint8_t* coverage, unsigned opacity,
                      unsigned value, std::uint8_t* out) {
#if defined(__AVX2__) && !defined(TEXTBURN_COVERAGE_SCALAR)
  const __m256i by257 = _mm256_set1_epi16(257);
  const __m256i round = _mm256_set1_epi16(128);
  const __m256i cov =
      _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage)));
  const __m256i w = _mm256_mulhi_epu16(
      _mm256_add_epi16(_mm256_mullo_epi16(cov, _mm256_set1_epi16(static_cast<short>(opacity))),
                       round),
      by257);
  const __m256i d = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst)));
  const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), w);
  const __m256i t = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(d, keep),
                       _mm256_mullo_epi16(w, _mm256_set1_epi16(static_cast<short>(value)))),
      round);
  const __m256i mixed = _mm256_mulhi_epu16(t, by257);
  const __m128i bytes =
      _mm_packus_epi16(_mm256_castsi256_si128(mixed), _mm256_extracti128_si256(mixed, 1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
#else
  MixCoverage16(dst, coverage, opacity, value, out);
#endif
}

}  // namespace luma_detail

// Blends `value` at `opacity` into the pixels of `site` (one byte each, step 1) that the
// image's spans cover. The image must have spans.
inline void BlendLumaRuns(const textburn_frame& frame, const SampleSite& site,
                          const ClippedImage& image, unsigned value, unsigned opacity) {
  const std::int32_t left = image.spanX;
  const std::int32_t right = left + image.width;
  const std::int32_t width = image.width;
  std::uint8_t solid[16];
  std::memset(solid, static_cast<int>(value), sizeof solid);
  for (std::int32_t r = 0; r < image.height; ++r) {
    const std::uint8_t* cov = image.coverage + static_cast<std::ptrdiff_t>(r) * image.stride;
    std::uint8_t* row = RowOf(frame, site, image.y + r) + image.x;
    // Pixels [start, end) of the clipped row, every one covered; `full`: all 255.
    auto run = [&](std::int32_t start, std::int32_t end, bool full) {
      const std::int32_t n = end - start;
      std::uint8_t* p = row + start;
      if (full && opacity == 255) {
        if (n < 16) return StoreFirstBytes(p, solid, n);
        for (std::int32_t k = 0; k + 16 < n; k += 16) std::memcpy(p + k, solid, 16);
        std::memcpy(p + n - 16, solid, 16);
        return;
      }
      if (full) return MixUniformRun(p, value, opacity, static_cast<std::size_t>(n));
      std::uint8_t mixed[16];
      if (n >= 16) {
        // The last window first, from the bytes as they were: it may overlap the one before.
        std::uint8_t last[16];
        luma_detail::MixWindow(p + n - 16, cov + end - 16, opacity, value, last);
        for (std::int32_t k = 0; k + 16 < n; k += 16) {
          luma_detail::MixWindow(p + k, cov + start + k, opacity, value, mixed);
          std::memcpy(p + k, mixed, 16);
        }
        std::memcpy(p + n - 16, last, 16);
        return;
      }
      if (width >= 16) {
        // A window of the clipped row holding the run; only the run's bytes are stored.
        const std::int32_t from = Min(start, width - 16);
        luma_detail::MixWindow(row + from, cov + from, opacity, value, mixed);
        return StoreFirstBytes(p, mixed + (start - from), n);
      }
      for (std::int32_t k = start; k < end; ++k)
        row[k] = Mix(row[k], value, Weight(cov[k], opacity));
    };
    const CoverageSpan* span = image.spans + image.spanRows[image.spanY + r];
    const CoverageSpan* const last = image.spans + image.spanRows[image.spanY + r + 1];
    std::int32_t runStart = 0, runEnd = 0;
    bool runFull = true;
    for (; span != last; ++span) {
      if (span->end <= left) continue;
      if (span->start >= right) break;
      const std::int32_t start = Max(span->start, left) - left;
      const std::int32_t end = Min(span->end, right) - left;
      if (start == runEnd && runEnd > runStart) {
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
  }
}

}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace textburn::coverage

#endif
