// The walks over a clipped colour image (ClippedColours), knowing only what a format's layout
// gives: each pixel of weight above 0 at its sample site, and each chroma block with the sums
// of its pixels' weights and weighted colours, for the writer's inlined store.
#ifndef TEXTBURN_COMPOSE_COVERAGE_COLOUR_WALK_H
#define TEXTBURN_COMPOSE_COVERAGE_COLOUR_WALK_H

#include <cstddef>
#include <cstdint>

#include "compose/coverage/coverage_walk.h"
#include "compose/coverage/coverage_writer.h"

namespace textburn::coverage {
inline namespace TEXTBURN_COVERAGE_ISA {

// Calls pixel(p, x, colour, weight) for every pixel whose weight (its alpha times `opacity`,
// over 255) is not zero: p at its sample `site`, x its frame column. Where the image has spans
// (ClippedColours::spans), only the pixels of those not copied.
template <typename Pixel>
void WalkColourPixels(const textburn_frame& frame, const SampleSite& site,
                      const ClippedColours& image, unsigned opacity, Pixel&& pixel) {
  const std::ptrdiff_t step = site.step;
  const auto walk = [&](std::int32_t r, std::int32_t from, std::int32_t to) {
    const BlendColour* colours = image.pixels + r * image.stride;
    std::uint8_t* p = RowOf(frame, site, image.y + r) + (image.x + from) * step;
    for (std::int32_t i = from; i < to; ++i, p += step) {
      if (colours[i].alpha == 0) continue;
      const unsigned weight = opacity == 255 ? colours[i].alpha : Weight(colours[i].alpha, opacity);
      if (weight != 0) pixel(p, image.x + i, colours[i], weight);
    }
  };
  if (image.spans) {
    for (std::int32_t r = 0; r < image.height; ++r) {
      const ColourSpan* const last = image.spans + image.spanRows[r + 1];
      for (const ColourSpan* span = image.spans + image.spanRows[r]; span != last; ++span)
        if (!span->copy) walk(r, span->start, span->end);
    }
    return;
  }
  for (std::int32_t r = 0; r < image.height; ++r) walk(r, 0, image.width);
}

using ChromaSums = ColourBlockSums;

// A chroma sample mixed towards its block: (sum + dst (255 n - weights)) / (255 n), to nearest,
// which is the mean over the block's pixels of each one's own mix.
// Every term fits 32 bits (12-bit samples, blocks of up to four pixels), and the blocks of
// four, two and one pixels divide by constants.
constexpr unsigned MixBlock(unsigned dst, std::uint32_t sum, const ChromaSums& sums) {
  const std::uint32_t whole = 255 * sums.pixels;
  const std::uint32_t twice = 2 * (sum + dst * (whole - sums.weight)) + whole;
  switch (sums.pixels) {
    case 4:
      return twice / (2 * 255 * 4);
    case 2:
      return twice / (2 * 255 * 2);
    case 1:
      return twice / (2 * 255);
    default:
      return twice / (2 * whole);
  }
}

// Calls chroma(cb, cr, cx, sums) for every chroma block a pixel of weight above 0 falls in:
// cb and cr at its samples' sites, cx its column of blocks. Pixels outside the image weigh
// 0; those outside the frame are not counted. Where the image has block spans
// (ClippedColours::blockSpans), only the blocks of those not copied, with their sums as given.
template <typename Chroma>
void WalkColourChroma(const textburn_frame& frame, const FormatLayout& layout,
                      const ClippedColours& image, unsigned opacity, Chroma&& chroma) {
  const std::int32_t xs = layout.chroma_x_shift;
  const std::int32_t ys = layout.chroma_y_shift;
  if (image.blockSpans) {
    const ColourBlockSums* sums = image.blockSums;
    const std::int32_t cx0 = image.x >> xs;
    for (std::int32_t j = 0; j < image.blockRowCount; ++j) {
      std::uint8_t* cbRow = RowOf(frame, layout.cb, (image.y >> ys) + j);
      std::uint8_t* crRow = RowOf(frame, layout.cr, (image.y >> ys) + j);
      const ColourSpan* const last = image.blockSpans + image.blockRows[j + 1];
      for (const ColourSpan* span = image.blockSpans + image.blockRows[j]; span != last; ++span) {
        if (span->copy) continue;
        for (std::int32_t cx = cx0 + span->start; cx < cx0 + span->end; ++cx, ++sums)
          chroma(cbRow + cx * std::ptrdiff_t{layout.cb.step},
                 crRow + cx * std::ptrdiff_t{layout.cr.step}, cx, *sums);
      }
    }
    return;
  }
  const std::int32_t x1 = image.x + image.width;
  const std::int32_t y1 = image.y + image.height;
  const std::int32_t cxEnd = ((x1 - 1) >> xs) + 1;
  const std::int32_t cyEnd = ((y1 - 1) >> ys) + 1;
  const auto add = [opacity](ChromaSums* sums, const BlendColour& colour) {
    if (colour.alpha == 0) return;
    const std::uint32_t weight = opacity == 255 ? colour.alpha : Weight(colour.alpha, opacity);
    sums->weight += weight;
    sums->cb += weight * colour.sample[1];
    sums->cr += weight * colour.sample[2];
  };
  for (std::int32_t cy = image.y >> ys; cy < cyEnd; ++cy) {
    std::uint8_t* cbRow = RowOf(frame, layout.cb, cy);
    std::uint8_t* crRow = RowOf(frame, layout.cr, cy);
    const std::int32_t rowTop = cy << ys;
    const std::int32_t rowEnd = Min(rowTop + (1 << ys), frame.height);
    // The block's rows inside the image (at most two: no format has taller blocks).
    const BlendColour* rows[2] = {nullptr, nullptr};
    std::int32_t rowCount = 0;
    for (std::int32_t py = Max(rowTop, image.y); py < Min(rowEnd, y1) && rowCount < 2; ++py)
      rows[rowCount++] = image.pixels + (py - image.y) * image.stride;
    const auto blockRows = static_cast<std::uint32_t>(rowEnd - rowTop);
    for (std::int32_t cx = image.x >> xs; cx < cxEnd; ++cx) {
      const std::int32_t left = cx << xs;
      const std::int32_t right = Min(left + (1 << xs), frame.width);
      ChromaSums sums;
      sums.pixels = static_cast<std::uint32_t>(right - left) * blockRows;
      const std::int32_t from = Max(left, image.x);
      const std::int32_t to = Min(right, x1);
      if (rowCount == 2 && to - from == 2) {
        // A block of 2x2 inside the image (4:2:0), most blocks of a glyph: no loops, and a
        // block wholly transparent leaves at once.
        const BlendColour* top = rows[0] + (from - image.x);
        const BlendColour* bottom = rows[1] + (from - image.x);
        if ((top[0].alpha | top[1].alpha | bottom[0].alpha | bottom[1].alpha) == 0) continue;
        add(&sums, top[0]);
        add(&sums, top[1]);
        add(&sums, bottom[0]);
        add(&sums, bottom[1]);
      } else {
        for (std::int32_t k = 0; k < rowCount; ++k)
          for (std::int32_t px = from; px < to; ++px) add(&sums, rows[k][px - image.x]);
      }
      if (sums.weight != 0)
        chroma(cbRow + cx * std::ptrdiff_t{layout.cb.step},
               crRow + cx * std::ptrdiff_t{layout.cr.step}, cx, sums);
    }
  }
}

}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace textburn::coverage

#endif
