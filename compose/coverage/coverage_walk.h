// The walk over a clipped coverage image, knowing only what a format's layout gives: it finds
// the covered samples of each plane and hands them to the writer's inlined store. Rounding is
// exact throughout: every weight and every blended sample is the nearest integer to its
// rational value (halves up).
#ifndef TEXTBURN_COMPOSE_COVERAGE_COVERAGE_WALK_H
#define TEXTBURN_COMPOSE_COVERAGE_COVERAGE_WALK_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compose/coverage/coverage_writer.h"

namespace textburn::coverage {

// The nearest integer to v / 255: 255 is odd, so there is never a tie.
constexpr unsigned Div255(unsigned v) { return (v + 127) / 255; }

// The weight of a pixel: coverage times opacity, out of 255.
constexpr unsigned Weight(unsigned coverage, unsigned opacity) {
  return opacity == 255 ? coverage : Div255(coverage * opacity);
}

// dst + (src - dst) * a / 255, rounded; a of 255 gives src, a of 0 gives dst.
constexpr unsigned Mix(unsigned dst, unsigned src, unsigned a) {
  return Div255(src * a + dst * (255 - a));
}

inline std::uint64_t Load8(const std::uint8_t* at) {
  std::uint64_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

inline std::uint8_t* RowOf(const textburn_frame& frame, const SampleSite& site, std::int32_t row) {
  return frame.plane[site.plane] + static_cast<std::ptrdiff_t>(row) * frame.stride[site.plane] +
         site.offset;
}

// Calls store(first sample, its coverage, count) for stretches of each row that hold every
// covered pixel; eight zero bytes at a time are skipped, single zeros inside a stretch are
// left to the store, which must skip them.
template <typename Store>
void WalkPixels(const textburn_frame& frame, const SampleSite& site, const ClippedImage& image,
                Store&& store) {
  const std::int32_t w = image.width;
  for (std::int32_t r = 0; r < image.height; ++r) {
    const std::uint8_t* cov = image.coverage + static_cast<std::ptrdiff_t>(r) * image.stride;
    std::uint8_t* row =
        RowOf(frame, site, image.y + r) + static_cast<std::ptrdiff_t>(image.x) * site.step;
    std::int32_t i = 0;
    while (i < w) {
      while (i + 8 <= w && Load8(cov + i) == 0) i += 8;
      while (i < w && cov[i] == 0) ++i;
      if (i == w) break;
      const std::int32_t start = i;
      while (i + 8 <= w && Load8(cov + i) != 0) i += 8;
      if (i + 8 > w) i = w;
      store(row + static_cast<std::ptrdiff_t>(start) * site.step, cov + start, i - start);
    }
  }
}

// The weight of a chroma sample from the coverage of the n pixels of its block that lie in the
// frame: the mean times opacity, or for mono images the opacity wherever any pixel is covered.
inline unsigned ChromaWeight(unsigned sum, unsigned n, unsigned opacity) {
  switch (n) {
    case 1:
      return Weight(sum, opacity);
    case 2:
      return (sum * opacity + 255) / 510;
    default:
      return (sum * opacity + 510) / 1020;
  }
}

// Calls store(Cb sample, Cr sample, weight) for every chroma sample with a covered pixel.
template <typename Store>
void WalkChroma(const textburn_frame& frame, const FormatLayout& layout, const ClippedImage& image,
                unsigned opacity, Store&& store) {
  const unsigned xs = layout.xShift;
  const unsigned ys = layout.yShift;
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

  for (std::int32_t cy = cyFirst; cy <= cyLast; ++cy) {
    const std::int32_t py0 = cy << ys;
    // The block's rows inside the image; those in the frame but not the image count as zero.
    const std::uint8_t* rows[2] = {nullptr, nullptr};
    unsigned rowsInFrame = 0;
    for (std::int32_t k = 0; k < (1 << ys); ++k) {
      const std::int32_t py = py0 + k;
      if (py >= frame.height) break;
      ++rowsInFrame;
      if (py >= image.y && py < y1)
        rows[k] = image.coverage + static_cast<std::ptrdiff_t>(py - image.y) * image.stride;
    }
    // Coverage of frame column px in block row k (0 outside the image).
    auto at = [&](int k, std::int32_t px) -> unsigned {
      return rows[k] && px >= x0 && px < x1 ? rows[k][px - x0] : 0u;
    };
    std::uint8_t* cbRow = RowOf(frame, layout.cb, cy);
    std::uint8_t* crRow = RowOf(frame, layout.cr, cy);

    std::int32_t cx = cxFirst;
    while (cx <= cxLast) {
      const std::int32_t px0 = cx << xs;
      // Eight pixels of every block row inside the image and all zero: the samples over them
      // are skipped at once.
      if (px0 >= x0 && px0 + 8 <= x1) {
        bool zero = true;
        for (int k = 0; k < 2; ++k)
          if (rows[k] && Load8(rows[k] + (px0 - x0)) != 0) zero = false;
        if (zero) {
          cx += 8 >> xs;
          continue;
        }
      }
      unsigned sum = 0;
      unsigned most = 0;
      unsigned colsInFrame = 0;
      for (std::int32_t j = 0; j < (1 << xs); ++j) {
        const std::int32_t px = px0 + j;
        if (px >= frame.width) break;
        ++colsInFrame;
        for (int k = 0; k < 2; ++k) {
          const unsigned c = at(k, px);
          sum += c;
          most = std::max(most, c);
        }
      }
      if (sum != 0) {
        const unsigned a =
            mono ? Weight(most, opacity) : ChromaWeight(sum, rowsInFrame * colsInFrame, opacity);
        if (a != 0) store(cbRow + cx * cbStep, crRow + cx * crStep, a);
      }
      ++cx;
    }
  }
}

}  // namespace textburn::coverage

#endif
