// The walk over a clipped coverage image, knowing only what a format's layout gives: it finds
// the covered samples of each plane and hands them to the writer's inlined store, run by run or
// block by block (chroma blocks: chroma_walk.h). Every weight and every blended sample is the
// nearest integer to its rational value (halves up).
#ifndef TEXTBURN_COMPOSE_COVERAGE_COVERAGE_WALK_H
#define TEXTBURN_COMPOSE_COVERAGE_COVERAGE_WALK_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compose/coverage/coverage_writer.h"
#include "compose/coverage/mix_bytes.h"

namespace textburn::coverage {
inline namespace TEXTBURN_COVERAGE_ISA {

// The nearest integer to v / 255, for any v.
constexpr unsigned Div255Wide(unsigned v) { return (v + 127) / 255; }

// The weight of a pixel: coverage times opacity, out of 255.
constexpr std::uint8_t Weight(unsigned coverage, unsigned opacity) {
  return Div255(static_cast<std::uint16_t>(coverage * opacity));
}

// Mix for samples of up to 16 bits.
constexpr unsigned MixWide(unsigned dst, unsigned src, unsigned a) {
  return Div255Wide(src * a + dst * (255 - a));
}

inline std::uint64_t Load8(const std::uint8_t* at) {
  std::uint64_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

constexpr std::uint64_t kLowBytes = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The index of the first (lowest-addressed) byte of a loaded word that is not zero; the word
// must have one.
inline int FirstNonZeroByte(std::uint64_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return __builtin_ctzll(v) >> 3;
#else
  std::uint8_t bytes[8];
  std::memcpy(bytes, &v, sizeof bytes);
  int k = 0;
  while (bytes[k] == 0) ++k;
  return k;
#endif
}
// Flags every zero byte's top bit, and maybe bytes above one (a borrow), never one below the
// first.
inline std::uint64_t ZeroBytes(std::uint64_t v) { return (v - kLowBytes) & ~v & kHighBits; }

// Calls run(start, count) for every run of non-zero bytes of values[0, n).
template <typename Run>
void ForEachNonZeroRun(const std::uint8_t* values, std::int32_t n, Run&& run) {
  std::int32_t i = 0;
  for (;;) {
    for (; i + 8 <= n; i += 8) {
      const std::uint64_t v = Load8(values + i);
      if (v != 0) {
        i += FirstNonZeroByte(v);
        break;
      }
    }
    while (i < n && values[i] == 0) ++i;
    if (i >= n) return;
    const std::int32_t start = i;
    for (; i + 8 <= n; i += 8) {
      const std::uint64_t zeros = ZeroBytes(Load8(values + i));
      if (zeros != 0) {
        i += FirstNonZeroByte(zeros);
        break;
      }
    }
    while (i < n && values[i] != 0) ++i;
    run(start, i - start);
  }
}

inline std::uint8_t* RowOf(const textburn_frame& frame, const SampleSite& site, std::int32_t row) {
  return frame.plane[site.plane] + static_cast<std::ptrdiff_t>(row) * frame.stride[site.plane] +
         site.offset;
}

// Whether the clipped image has spans that are long on the whole (a box's rows: a span or three
// each), where a walk by its spans mixes at one weight or fills what a walk by blocks would mix
// pixel by pixel. Glyphs' spans are a dozen pixels long: there mixing every block that has
// coverage costs less than joining the spans into runs (measured with the caption bench's
// PaintBound in RGB, 1.5x less for a line of text with an outline).
inline bool LongSpans(const ClippedImage& image) {
  if (!image.spans) return false;
  const std::uint32_t spans =
      image.spanRows[image.spanY + image.height] - image.spanRows[image.spanY];
  return std::int64_t{spans} * 64 <= std::int64_t{image.width} * image.height;
}

// Calls store(first sample, its coverage, count, full) for every run of covered pixels of each
// row: no coverage in a run is zero, so stores need not test; `full` says every one is 255, so
// that a colour's weight is the same for all (short runs, or stretches of at least eight of a
// longer run).
template <typename Store>
void WalkPixels(const textburn_frame& frame, const SampleSite& site, const ClippedImage& image,
                Store&& store) {
  const std::ptrdiff_t step = site.step;
  if (image.spans) {
    // The runs were found when the image was made: only clipped to the frame here, and not even
    // that where no column is cut off.
    if (!image.clipsColumns) {
      for (std::int32_t r = 0; r < image.height; ++r) {
        const std::uint8_t* cov = image.coverage + static_cast<std::ptrdiff_t>(r) * image.stride;
        std::uint8_t* row = RowOf(frame, site, image.y + r) + image.x * step;
        const CoverageSpan* span = image.spans + image.spanRows[image.spanY + r];
        const CoverageSpan* const last = image.spans + image.spanRows[image.spanY + r + 1];
        for (; span != last; ++span)
          store(row + span->start * step, cov + span->start, span->end - span->start, span->full);
      }
      return;
    }
    const std::int32_t left = image.spanX;
    const std::int32_t right = left + image.width;
    for (std::int32_t r = 0; r < image.height; ++r) {
      const std::uint8_t* cov = image.coverage + static_cast<std::ptrdiff_t>(r) * image.stride;
      std::uint8_t* row = RowOf(frame, site, image.y + r) + image.x * step;
      const CoverageSpan* span = image.spans + image.spanRows[image.spanY + r];
      const CoverageSpan* const last = image.spans + image.spanRows[image.spanY + r + 1];
      for (; span != last; ++span) {
        if (span->end <= left) continue;
        if (span->start >= right) break;
        const std::int32_t start = Max(span->start, left) - left;
        const std::int32_t end = Min(span->end, right) - left;
        store(row + start * step, cov + start, end - start, span->full);
      }
    }
    return;
  }
  for (std::int32_t r = 0; r < image.height; ++r) {
    const std::uint8_t* cov = image.coverage + static_cast<std::ptrdiff_t>(r) * image.stride;
    std::uint8_t* row = RowOf(frame, site, image.y + r) + image.x * step;
    ForEachNonZeroRun(cov, image.width, [&](std::int32_t start, std::int32_t count) {
      const std::int32_t end = start + count;
      if (count < 16) {
        unsigned all = 255;
        for (std::int32_t k = start; k < end; ++k) all &= cov[k];
        return store(row + start * step, cov + start, count, all == 255);
      }
      std::int32_t j = start;
      while (j < end) {
        // Up to the next eight bytes of full coverage, then as far as full coverage goes.
        std::int32_t k = j;
        while (k + 8 <= end && Load8(cov + k) != ~std::uint64_t{0}) ++k;
        if (k + 8 > end) k = end;
        if (k > j) store(row + j * step, cov + j, k - j, false);
        if (k == end) break;
        std::int32_t m = k + 8;
        while (m + 8 <= end && Load8(cov + m) == ~std::uint64_t{0}) m += 8;
        while (m < end && cov[m] == 255) ++m;
        store(row + k * step, cov + k, m - k, true);
        j = m;
      }
    });
  }
}

// Calls block(first sample, coverage, mask) for every block of 16 pixels of each row that has
// coverage, `mask` having bit k set where pixel k's coverage is not zero, and
// pixels(first sample, coverage, count) for the last pixels of a row that make no block.
template <typename Block, typename Pixels>
void WalkBlocks(const textburn_frame& frame, const SampleSite& site, const ClippedImage& image,
                Block&& block, Pixels&& pixels) {
  const std::ptrdiff_t step = site.step;
  const std::int32_t w = image.width;
  for (std::int32_t r = 0; r < image.height; ++r) {
    const std::uint8_t* cov = image.coverage + static_cast<std::ptrdiff_t>(r) * image.stride;
    std::uint8_t* row = RowOf(frame, site, image.y + r) + image.x * step;
    std::int32_t i = 0;
    for (; i + 16 <= w; i += 16) {
      if ((Load8(cov + i) | Load8(cov + i + 8)) == 0) continue;
      block(row + i * step, cov + i, NonZeroMask16(cov + i));
    }
    if (i < w) pixels(row + i * step, cov + i, w - i);
  }
}

// Like WalkBlocks, but a row's last pixels that make no block of their own are handed as the
// block that ends the row, its pixels before them left out of the mask; only rows narrower
// than a block go to pixels(first sample, coverage, count), whole.
template <typename Block, typename Pixels>
void WalkRowBlocks(const textburn_frame& frame, const SampleSite& site, const ClippedImage& image,
                   Block&& block, Pixels&& pixels) {
  const std::ptrdiff_t step = site.step;
  const std::int32_t w = image.width;
  for (std::int32_t r = 0; r < image.height; ++r) {
    const std::uint8_t* cov = image.coverage + static_cast<std::ptrdiff_t>(r) * image.stride;
    std::uint8_t* row = RowOf(frame, site, image.y + r) + image.x * step;
    if (w < 16) {
      pixels(row, cov, w);
      continue;
    }
    std::int32_t i = 0;
    for (; i + 16 <= w; i += 16) {
      const unsigned mask = NonZeroMask16(cov + i);
      if (mask != 0) block(row + i * step, cov + i, mask);
    }
    if (i == w) continue;
    const unsigned mask = NonZeroMask16(cov + w - 16) & (0xFFFFu << (16 - (w - i)));
    if (mask != 0) block(row + (w - 16) * step, cov + w - 16, mask & 0xFFFFu);
  }
}

}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace textburn::coverage

#endif
