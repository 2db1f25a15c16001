// The Y210 writer's walk: a block of 2 pixels is four words, Y0 Cb Y1 Cr, 10 bits at the top
// of each. Luma and chroma of a row's covered stretch go in one pass, weighed as v210's are
// (wide_v210.h) with the weights in the blocks' word order, then a register of words at a time
// mixed by per-word weights (wide_mix.h); a word of weight 0 comes out as it went in, low bits
// and all.
#ifndef TEXTBURN_COMPOSE_COVERAGE_WIDE_Y210_H
#define TEXTBURN_COMPOSE_COVERAGE_WIDE_Y210_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compose/coverage/chroma_walk.h"
#include "compose/coverage/coverage_walk.h"
#include "compose/coverage/coverage_writer.h"
#include "compose/coverage/vectors.h"
#include "compose/coverage/wide_mix.h"
#include "compose/coverage/wide_runs.h"
#include "compose/coverage/wide_v210.h"

namespace textburn::coverage {
inline namespace TEXTBURN_COVERAGE_ISA {

#if defined(TEXTBURN_COVERAGE_SSE2)

namespace y210 {

// The colour's words of a block (Y, Cb, Y, Cr), their top bits flipped for MixSampleWords.
[[gnu::always_inline]] inline wide::Vector BlockValues(const unsigned yCbCr[3]) {
  auto flipped = [](unsigned v) { return std::uint64_t{(v ^ 0x8000u) & 0xFFFFu}; };
  const std::uint64_t block = flipped(yCbCr[0]) | flipped(yCbCr[1]) << 16 |
                              flipped(yCbCr[0]) << 32 | flipped(yCbCr[2]) << 48;
  std::uint64_t lanes[wide::kBytes / 8];
  for (std::uint64_t& lane : lanes) lane = block;
  wide::Vector v;
  std::memcpy(&v, lanes, sizeof v);
  return v;
}

// Blocks [0, n) at p mixed by the words' weights w[0, 4 * n).
[[gnu::always_inline]] inline void MixBlocks(std::uint8_t* p, const std::uint8_t* w, std::int32_t n,
                                             const unsigned yCbCr[3], wide::Vector values) {
  using namespace wide;
  const auto bytes = static_cast<std::size_t>(n) * 8;
  if (bytes < kBytes) {
    static constexpr int kValueOf[4] = {0, 1, 0, 2};
    for (std::int32_t i = 0; i < 4 * n; ++i)
      if (w[i] != 0) MixWordSample<true>(p + 2 * i, yCbCr[kValueOf[i % 4]], w[i]);
    return;
  }
  MixRun(
      p, bytes, [&](std::size_t k) __attribute__((always_inline)) {
        return MixSampleWords<true>(p + k, Weights<WordWeights::kEach>(w + k / 2, Vector{}),
                                    values);
      });
}

}  // namespace y210

// The samples of a Y210 frame blended towards yCbCr (Y, Cb, Cr) at `opacity` over the pixels
// `image` covers, chroma weighed as the walk over 4:2:2 blocks weighs it.
inline void BlendY210(const textburn_frame& frame, const ClippedImage& image, unsigned opacity,
                      const unsigned yCbCr[3]) {
  using namespace wide;
  v210::GroupWeights weights{};
  constexpr std::int32_t kBlocks = v210::GroupWeights::kGroups * v210::kGroupPixels / 2;
  const Vector values = y210::BlockValues(yCbCr);
  const std::uint8_t fullWeight = Weight(255, opacity);
  alignas(32) std::uint8_t full[kBytes / 2];
  std::memset(full, fullWeight, sizeof full);
  for (std::int32_t r = 0; r < image.height; ++r) {
    // The columns the row reaches, and those of a span of full coverage where it has one (a
    // row of the box).
    const chroma_detail::RowReach reach = chroma_detail::RowReachOf(image, r);
    if (reach.start >= reach.end) continue;
    const std::uint8_t* cov =
        image.coverage + static_cast<std::ptrdiff_t>(r) * image.stride + reach.start;
    const std::int32_t from = image.x + reach.start;
    const std::int32_t to = image.x + reach.end;
    std::uint8_t* row = frame.plane[0] + static_cast<std::ptrdiff_t>(image.y + r) * frame.stride[0];
    // Blocks [first, last) weighed from the coverage, a chunk at a time.
    auto weighed = [&](std::int32_t first, std::int32_t last) {
      for (std::int32_t b = first; b < last; b += kBlocks) {
        const std::int32_t n = Min(kBlocks, last - b);
        v210::Weigh<true>(weights, cov, from, to, 2 * b, 2 * n, frame.width, image.mono, opacity);
        y210::MixBlocks(row + static_cast<std::ptrdiff_t>(b) * 8, weights.samples, n, yCbCr,
                        values);
      }
    };
    const std::int32_t blockStart = from / 2;
    const std::int32_t blockEnd = (to - 1) / 2 + 1;
    // Blocks wholly inside the full span: both pixels, so the block, of full coverage.
    const std::int32_t uniformStart = Max((image.x + reach.fullStart + 1) / 2, blockStart);
    const std::int32_t uniformEnd = Min((image.x + reach.fullEnd) / 2, blockEnd);
    if (uniformStart >= uniformEnd) {
      weighed(blockStart, blockEnd);
      continue;
    }
    weighed(blockStart, uniformStart);
    std::uint8_t* p = row + static_cast<std::ptrdiff_t>(uniformStart) * 8;
    const auto bytes = static_cast<std::size_t>(uniformEnd - uniformStart) * 8;
    if (bytes < kBytes) {
      weighed(uniformStart, uniformEnd);
    } else {
      const Vector same = Weights<WordWeights::kEach>(full, Vector{});
      MixRun(p, bytes, [&](std::size_t k) { return MixSampleWords<true>(p + k, same, values); });
    }
    weighed(uniformEnd, blockEnd);
  }
}

#endif

}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace textburn::coverage

#endif
