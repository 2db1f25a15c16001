// The walk over the chroma blocks of a clipped coverage image: per row of blocks, the weight of
// every sample the image may reach, handed to the writer's inlined stores. Where the image has
// spans, only the columns its spans reach are weighed, and blocks whose pixels are all of full
// coverage take one weight without any coverage read.
#ifndef TEXTBURN_COMPOSE_COVERAGE_CHROMA_WALK_H
#define TEXTBURN_COMPOSE_COVERAGE_CHROMA_WALK_H

#include <cstddef>
#include <cstdint>

#include "compose/coverage/chroma_weights.h"
#include "compose/coverage/coverage_walk.h"
#include "compose/coverage/coverage_writer.h"

namespace textburn::coverage {
inline namespace TEXTBURN_COVERAGE_ISA {

// Weights of chroma samples: the mean coverage of the n pixels of their block that lie in the
// frame, rounded to a coverage value (halves up), times opacity.
inline std::uint8_t ChromaWeight(unsigned sum, unsigned n, unsigned opacity) {
  const unsigned mean = n == 4 ? (sum + 2) >> 2 : n == 2 ? (sum + 1) >> 1 : sum;
  return Weight(mean, opacity);
}

// Chroma samples of a row handed over at most at a time.
constexpr std::int32_t kChromaChunk = 256;

namespace chroma_detail {

// What the spans of one image row say about the clipped columns [0, width): the columns from
// the first span's start to the last one's end (`start` >= `end`: none), and those of a span
// of full coverage among at most three ([fullStart, fullEnd), empty for none): a row of a box,
// whose edges between pixels are spans of their own.
struct RowReach {
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::int32_t fullStart = 0;
  std::int32_t fullEnd = 0;
};

inline RowReach ReachOf(const ClippedImage& image, std::int32_t row) {
  RowReach reach;
  const CoverageSpan* first = image.spans + image.spanRows[image.spanY + row];
  const CoverageSpan* last = image.spans + image.spanRows[image.spanY + row + 1];
  if (first == last) return reach;
  reach.start = Max(first->start - image.spanX, 0);
  reach.end = Min(last[-1].end - image.spanX, image.width);
  if (last - first > 3) return reach;
  const CoverageSpan* full = nullptr;
  for (const CoverageSpan* span = first; span != last; ++span)
    if (span->full && (!full || span->end - span->start > full->end - full->start)) full = span;
  if (full) {
    reach.fullStart = Max(full->start - image.spanX, 0);
    reach.fullEnd = Min(full->end - image.spanX, image.width);
  }
  return reach;
}

// ReachOf where the image has spans; without them every column, and no full span known.
inline RowReach RowReachOf(const ClippedImage& image, std::int32_t row) {
  if (image.spans) return ReachOf(image, row);
  RowReach reach;
  reach.end = image.width;
  return reach;
}

}  // namespace chroma_detail

// Calls store(first Cb sample, first Cr sample, weights, count) for runs of chroma samples of
// each row of blocks the image reaches, at most kChromaChunk at a time, and
// uniform(first Cb sample, first Cr sample, weight, count) for runs whose every sample takes
// `weight` (not zero). A sample of weight 0 (none of its pixels covered, or too little) must be
// left as it is; samples no call names have weight 0. For mono images the weight is the
// opacity wherever any pixel of the block is covered.
template <typename Store, typename Uniform>
void WalkChroma(const textburn_frame& frame, const FormatLayout& layout, const ClippedImage& image,
                unsigned opacity, Store&& store, Uniform&& uniform) {
  using chroma_detail::RowReach;
  const unsigned xs = layout.chroma_x_shift;
  const unsigned ys = layout.chroma_y_shift;
  const std::int32_t x0 = image.x;
  const std::int32_t x1 = image.x + image.width;
  const std::int32_t y1 = image.y + image.height;
  const std::int32_t cxFirst = x0 >> xs;
  const std::int32_t cxLast = (x1 - 1) >> xs;
  const std::int32_t cyFirst = image.y >> ys;
  const std::int32_t cyLast = (y1 - 1) >> ys;
  const std::ptrdiff_t cbStep = layout.cb.step;
  const std::ptrdiff_t crStep = layout.cr.step;
  const bool mono = image.mono;
  const std::int32_t across = 1 << xs;
  // Chroma columns whose every pixel lies in the image: the first after x0's block when x0 is
  // not its block's first pixel, up to the last whose block ends inside x1.
  const std::int32_t innerFirst = (x0 + across - 1) >> xs;
  const std::int32_t innerEnd = x1 >> xs;

  // Every weight a store reads is written first; cleared once per image all the same, since the
  // static analyser cannot follow the chunk's three loops to see it.
  std::uint8_t weights[kChromaChunk] = {};

  for (std::int32_t cy = cyFirst; cy <= cyLast; ++cy) {
    const std::int32_t py0 = cy << ys;
    // The block's rows inside the image; those in the frame but not the image count as zero.
    const std::uint8_t* rows[2] = {nullptr, nullptr};
    unsigned rowsInFrame = 0;
    // With spans: the columns the block's rows reach, and those every row fully covers.
    std::int32_t reachStart = image.width, reachEnd = 0;
    std::int32_t fullStart = 0, fullEnd = image.width;
    bool allFull = image.spans != nullptr;
    for (std::int32_t k = 0; k < (1 << ys); ++k) {
      const std::int32_t py = py0 + k;
      if (py >= frame.height) break;
      ++rowsInFrame;
      if (py < image.y || py >= y1) continue;
      rows[k] = image.coverage + static_cast<std::ptrdiff_t>(py - image.y) * image.stride;
      if (image.spans) {
        const RowReach reach = chroma_detail::ReachOf(image, py - image.y);
        if (reach.start < reach.end) {
          reachStart = Min(reachStart, reach.start);
          reachEnd = Max(reachEnd, reach.end);
        }
        allFull = allFull && reach.fullStart < reach.fullEnd;
        fullStart = Max(fullStart, reach.fullStart);
        fullEnd = Min(fullEnd, reach.fullEnd);
      }
    }
    const std::uint8_t* first = rows[0] ? rows[0] : rows[1];
    const std::uint8_t* second = rows[0] ? rows[1] : nullptr;
    const unsigned n = rowsInFrame * static_cast<unsigned>(across);

    // The row's chroma columns that may have weight.
    std::int32_t lo = cxFirst;
    std::int32_t hi = cxLast + 1;
    if (image.spans) {
      if (reachStart >= reachEnd) continue;
      lo = (x0 + reachStart) >> xs;
      hi = ((x0 + reachEnd - 1) >> xs) + 1;
    }

    bool vectorKind = true;
    ChromaBlocks kind = ChromaBlocks::kSingle;
    if (xs == 0 && n == 1)
      kind = ChromaBlocks::kSingle;
    else if (xs == 1 && mono)
      kind = second ? ChromaBlocks::kMonoQuad : ChromaBlocks::kMonoPair;
    else if (xs == 1 && second)
      kind = ChromaBlocks::kQuad;
    else if (xs == 1 && n == 4)
      kind = ChromaBlocks::kPairOfFour;
    else if (xs == 1 && n == 2)
      kind = ChromaBlocks::kPairOfTwo;
    else
      vectorKind = false;

    // Blocks wholly inside the columns every row of the block covers fully (so inside the
    // image and the frame) all weigh what a block of full coverage does.
    std::int32_t uniformStart = hi, uniformEnd = hi;
    std::uint8_t uniformWeight = 0;
    if (allFull && vectorKind) {
      uniformStart = Max((x0 + fullStart + across - 1) >> xs, lo);
      uniformEnd = Min((x0 + fullEnd) >> xs, hi);
      static constexpr std::uint8_t kFull[4] = {255, 255, 255, 255};
      ChromaBlockWeights(kind, kFull, second ? kFull : nullptr, 1, opacity, &uniformWeight);
      if (uniformStart >= uniformEnd || uniformWeight == 0) uniformStart = uniformEnd = hi;
    }

    std::uint8_t* cbRow = RowOf(frame, layout.cb, cy);
    std::uint8_t* crRow = RowOf(frame, layout.cr, cy);

    // Weight of one chroma column, any block: pixels outside the image count as zero, those
    // outside the frame not at all.
    auto edgeWeight = [&](std::int32_t cx) -> std::uint8_t {
      unsigned sum = 0, most = 0, cols = 0;
      for (std::int32_t px = cx << xs; px < ((cx + 1) << xs) && px < frame.width; ++px, ++cols)
        for (const std::uint8_t* row : rows)
          if (row && px >= x0 && px < x1) {
            sum += row[px - x0];
            most = Max<unsigned>(most, row[px - x0]);
          }
      return mono ? Weight(most, opacity) : ChromaWeight(sum, rowsInFrame * cols, opacity);
    };

    // Columns [from, to) weighed from their coverage, a chunk at a time.
    auto weighed = [&](std::int32_t from, std::int32_t to) {
      for (std::int32_t chunk = from; chunk < to; chunk += kChromaChunk) {
        const std::int32_t chunkEnd = Min(to, chunk + kChromaChunk);
        const std::int32_t innerLo = Min(Max(innerFirst, chunk), chunkEnd);
        const std::int32_t innerHi = Min(Max(innerEnd, innerLo), chunkEnd);
        for (std::int32_t cx = chunk; cx < innerLo; ++cx) weights[cx - chunk] = edgeWeight(cx);
        if (innerHi > innerLo) {
          if (vectorKind) {
            const std::uint8_t* a = first + ((innerLo << xs) - x0);
            const std::uint8_t* b = second ? second + ((innerLo << xs) - x0) : nullptr;
            ChromaBlockWeights(kind, a, b, innerHi - innerLo, opacity, weights + (innerLo - chunk));
          } else {
            for (std::int32_t cx = innerLo; cx < innerHi; ++cx)
              weights[cx - chunk] = edgeWeight(cx);
          }
        }
        for (std::int32_t cx = innerHi; cx < chunkEnd; ++cx) weights[cx - chunk] = edgeWeight(cx);
        store(cbRow + chunk * cbStep, crRow + chunk * crStep, weights, chunkEnd - chunk);
      }
    };

    weighed(lo, uniformStart);
    if (uniformStart < uniformEnd) {
      uniform(cbRow + uniformStart * cbStep, crRow + uniformStart * crStep, uniformWeight,
              uniformEnd - uniformStart);
      weighed(uniformEnd, hi);
    }
  }
}

}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace textburn::coverage

#endif
