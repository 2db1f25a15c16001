// The walks of the writers of 16-bit samples (10- and 12-bit planar, P010; Y210 has its own,
// wide_y210.h) over registers of words (wide_mix.h): luma run by run, a run mixed a register
// at a time from a window inside the clipped image of which exactly the run's samples are
// stored; chroma a run of weights at a time, whole registers stored, since a word of weight 0
// comes out as it went in.
#ifndef TEXTBURN_COMPOSE_COVERAGE_WIDE_RUNS_H
#define TEXTBURN_COMPOSE_COVERAGE_WIDE_RUNS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "compose/coverage/coverage_walk.h"
#include "compose/coverage/coverage_writer.h"
#include "compose/coverage/vectors.h"
#include "compose/coverage/wide_mix.h"
#include "compose/span_fill.h"

namespace textburn::coverage {
inline namespace TEXTBURN_COVERAGE_ISA {

// One sample of a 16-bit word mixed towards `value` by `a` (not zero): the word whole, or
// (High10) its top 10 bits, the low six then 0.
template <bool High10>
inline void MixWordSample(std::uint8_t* p, unsigned value, unsigned a) {
  const unsigned word = p[0] | (p[1] << 8u);
  const unsigned mixed = High10 ? MixWide(word >> 6, value, a) << 6 : MixWide(word, value, a);
  p[0] = static_cast<std::uint8_t>(mixed);
  p[1] = static_cast<std::uint8_t>(mixed >> 8);
}

#if defined(TEXTBURN_COVERAGE_SSE2)

namespace wide {

// Bytes of words that one weight byte stands for.
constexpr std::size_t BytesPerWeight(WordWeights kind) {
  return kind == WordWeights::kEach ? 2 : 4;
}

// The value of every word of a register as Kind weighs them, its top bit flipped for MixWords.
template <WordWeights Kind>
[[gnu::always_inline]] inline Vector FlippedValues(unsigned first, unsigned second) {
  const std::uint32_t a = (first ^ 0x8000u) & 0xFFFFu;
  const std::uint32_t b = (second ^ 0x8000u) & 0xFFFFu;
  if constexpr (Kind == WordWeights::kEach) return Words(a, Vector{});
  return Dwords(a | (b << 16), Vector{});
}

// Words [0, bytes / 2) at p, bytes >= kBytes, mixed a register at a time: mixAt(k) gives the
// register from byte k mixed. The last register, which may overlap the one before, is mixed
// from the words as they were.
template <typename MixAt>
[[gnu::always_inline]] inline void MixRun(std::uint8_t* p, std::size_t bytes, MixAt&& mixAt) {
  const std::size_t last = bytes - kBytes;
  const Vector lastOut = mixAt(last);
  for (std::size_t k = 0; k < last; k += kBytes) Store(p + k, mixAt(k));
  Store(p + last, lastOut);
}

// Words [0, bytes / 2) at p mixed by `mix`, with Between those of `kept` left as they are.
template <bool High10, bool Between = false>
[[gnu::always_inline]] inline void MixUniformRun(std::uint8_t* p, std::size_t bytes,
                                                 const UniformWords& mix, Vector kept) {
  MixRun(p, bytes,
         [&](std::size_t k) { return MixSampleWords<High10, Between>(p + k, mix, kept); });
}

}  // namespace wide

// Luma of Step bytes per pixel (2: planar; 4: a word of luma, then one of chroma) blended
// towards `value` at `opacity` over the pixels of `site` the image covers, run by run.
template <bool High10, int Step>
void BlendWideLuma(const textburn_frame& frame, const SampleSite& site, const ClippedImage& image,
                   unsigned value, unsigned opacity) {
  using namespace wide;
  constexpr WordWeights kKind = Step == 2 ? WordWeights::kEach : WordWeights::kFirst;
  constexpr std::int32_t kPixels = static_cast<std::int32_t>(kBytes) / Step;
  const Vector flipped = FlippedValues<kKind>(value, 0);
  const Vector byOpacity = Words(opacity, Vector{});
  const unsigned fullWeight = Weight(255, opacity);
  constexpr bool between = kKind == WordWeights::kFirst;  // luma words between chroma words
  const UniformWords full(value, fullWeight, between ? 0 : value, between ? 0 : fullWeight);
  const Vector kept = between ? Dwords(0xFFFF0000u, Vector{}) : Vector{};
  constexpr std::size_t kCopy = kBytes == 16 ? 16 : 64;  // CopyShort's widest store
  SpanPattern solid;
  const unsigned solidWord = High10 ? value << 6 : value;
  solid.bytes[0] = static_cast<std::uint8_t>(solidWord);
  solid.bytes[1] = static_cast<std::uint8_t>(solidWord >> 8);
  solid.Repeat(2);
  const std::int32_t width = image.width;
  for (std::int32_t r = 0; r < image.height; ++r) {
    const std::uint8_t* cov = image.coverage + static_cast<std::ptrdiff_t>(r) * image.stride;
    std::uint8_t* row =
        RowOf(frame, site, image.y + r) + static_cast<std::ptrdiff_t>(image.x) * Step;
    auto at = [&](std::int32_t x) { return row + static_cast<std::ptrdiff_t>(x) * Step; };
    auto window = [&](std::int32_t x) __attribute__((always_inline)) {
      return MixSampleWords<High10>(at(x), CoverageWeights<kKind>(cov + x, byOpacity), flipped);
    };
    // Pixels [start, end) of the clipped row, every one covered; `isFull`: all 255.
    auto run = [&](std::int32_t start, std::int32_t end, bool isFull)
        __attribute__((always_inline)) {
      const std::int32_t n = end - start;
      const auto bytes = static_cast<std::size_t>(n) * Step;
      if (isFull && opacity == 255 && Step == 2) return FillSpan<2>(at(start), n, solid);
      if (n >= kPixels) {
        std::uint8_t* const p = at(start);
        if (isFull) return MixUniformRun<High10, between>(p, bytes, full, kept);
        return MixRun(
            p, bytes, [&](std::size_t k) __attribute__((always_inline)) {
              const std::uint8_t* weights = cov + start + static_cast<std::int32_t>(k / Step);
              return MixSampleWords<High10>(p + k, CoverageWeights<kKind>(weights, byOpacity),
                                            flipped);
            });
      }
      alignas(32) std::uint8_t mixed[kBytes];
      if (start + kPixels <= width) {
        // The window that starts with the run; only the run's samples are stored.
        Store(mixed, window(start));
        return CopyShort<kCopy>(at(start), mixed, bytes);
      }
      if (width >= kPixels) {
        // Near the row's end: the window that ends it.
        const std::int32_t from = width - kPixels;
        Store(mixed, window(from));
        return CopyShort<kCopy>(at(start), mixed + static_cast<std::ptrdiff_t>(start - from) * Step,
                                bytes);
      }
      for (std::int32_t k = start; k < end; ++k) {
        const unsigned a = Weight(cov[k], opacity);
        if (a != 0) MixWordSample<High10>(at(k), value, a);
      }
    };
    if (!image.spans) {
      ForEachNonZeroRun(cov, width, [&](std::int32_t start, std::int32_t count) {
        run(start, start + count, false);
      });
      continue;
    }
    const CoverageSpan* const first = image.spans + image.spanRows[image.spanY + r];
    const CoverageSpan* const last = image.spans + image.spanRows[image.spanY + r + 1];
    // Neighbouring spans make one run; with Clip, spans are cut to the clipped columns first.
    auto join = [&](auto clip) __attribute__((always_inline)) {
      const std::int32_t left = image.spanX;
      const std::int32_t right = left + width;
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
    };
    if (image.clipsColumns)
      join(std::true_type{});
    else
      join(std::false_type{});
  }
}

// Samples [0, n) of one plane of planar chroma (one word per sample) mixed towards `value` by
// weights[0, n); those of weight 0 come out as they were. Runs shorter than a register go
// sample by sample.
template <bool High10>
[[gnu::always_inline]] inline void MixWideChromaPlane(std::uint8_t* p, const std::uint8_t* weights,
                                                      std::int32_t n, unsigned value) {
  using namespace wide;
  const auto bytes = static_cast<std::size_t>(n) * 2;
  if (bytes < kBytes) {
    for (std::int32_t i = 0; i < n; ++i)
      if (weights[i] != 0) MixWordSample<High10>(p + 2 * i, value, weights[i]);
    return;
  }
  const Vector flipped = FlippedValues<WordWeights::kEach>(value, 0);
  MixRun(
      p, bytes, [&](std::size_t k) __attribute__((always_inline)) {
        return MixSampleWords<High10>(p + k, Weights<WordWeights::kEach>(weights + k / 2, Vector{}),
                                      flipped);
      });
}

// Both planes of planar chroma (Cb and Cr each in a plane of its own).
template <bool High10>
[[gnu::always_inline]] inline void MixWideChromaPlanar(std::uint8_t* pb, std::uint8_t* pr,
                                                       const std::uint8_t* weights, std::int32_t n,
                                                       unsigned cb, unsigned cr) {
  MixWideChromaPlane<High10>(pb, weights, n, cb);
  MixWideChromaPlane<High10>(pr, weights, n, cr);
}

// Paired chroma (Cb and Cr words side by side from `pair`) the same way.
template <bool High10>
[[gnu::always_inline]] inline void MixWideChromaPairs(std::uint8_t* pair,
                                                      const std::uint8_t* weights, std::int32_t n,
                                                      unsigned first, unsigned second) {
  using namespace wide;
  const auto bytes = static_cast<std::size_t>(n) * 4;
  if (bytes < kBytes) {
    for (std::int32_t i = 0; i < n; ++i) {
      if (weights[i] == 0) continue;
      MixWordSample<High10>(pair + 4 * i, first, weights[i]);
      MixWordSample<High10>(pair + 4 * i + 2, second, weights[i]);
    }
    return;
  }
  const Vector flipped = FlippedValues<WordWeights::kPair>(first, second);
  MixRun(
      pair, bytes, [&](std::size_t k) __attribute__((always_inline)) {
        return MixSampleWords<High10>(
            pair + k, Weights<WordWeights::kPair>(weights + k / 4, Vector{}), flipped);
      });
}

// The same with one weight (not zero) for every sample.
template <bool High10>
[[gnu::always_inline]] inline void MixWideChromaUniform(std::uint8_t* p, std::size_t bytes,
                                                        unsigned first, unsigned second,
                                                        unsigned weight) {
  using namespace wide;
  if (bytes < kBytes) {
    for (std::size_t k = 0; k < bytes; k += 2)
      MixWordSample<High10>(p + k, k % 4 == 0 ? first : second, weight);
    return;
  }
  MixUniformRun<High10>(p, bytes, UniformWords(first, weight, second, weight), Vector{});
}

#endif

}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace textburn::coverage

#endif
