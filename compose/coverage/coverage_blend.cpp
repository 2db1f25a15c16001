#include "compose/coverage/coverage_blend.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "compose/coverage/colour_space.h"
#include "compose/coverage/coverage_walk.h"
#include "compose/coverage/coverage_writer.h"

namespace textburn {

namespace {

// Bytes a row of `plane` spans: up to the last byte of its last sample of every kind.
std::int64_t RowBytes(const FormatLayout& layout, std::int32_t width, unsigned plane) {
  std::int64_t bytes = 0;
  auto reach = [&](const SampleSite& site, std::int64_t samples) {
    if (site.plane == plane)
      bytes = std::max(bytes, site.offset + (samples - 1) * site.step + site.size);
  };
  reach(layout.pixel, width);
  if (layout.chroma) {
    const std::int64_t samples = (std::int64_t{width} + (1 << layout.xShift) - 1) >> layout.xShift;
    reach(layout.cb, samples);
    reach(layout.cr, samples);
  }
  return bytes;
}

}  // namespace

const CoverageWriter* FindCoverageWriter(int format) {
#if defined(TEXTBURN_COVERAGE_HAS_AVX2)
  // Decided once; TEXTBURN_COVERAGE_BASELINE=1 keeps the baseline writers, so that tests run
  // both on a processor with AVX2.
  static const bool avx2 =
      __builtin_cpu_supports("avx2") && !std::getenv("TEXTBURN_COVERAGE_BASELINE");
  if (avx2) return FindAvx2CoverageWriter(format);
#endif
  return FindBaseCoverageWriter(format);
}

textburn_status PrepareBlendTarget(const textburn_frame& frame, BlendTarget* target,
                                   const char** message) {
  auto fail = [message](textburn_status status, const char* why) {
    if (message) *message = why;
    return status;
  };
  if (!target) return fail(TEXTBURN_ERROR_ARGUMENT, "no blend target");
  const CoverageWriter* writer = FindCoverageWriter(RawValue(frame.format));
  if (!writer) return fail(TEXTBURN_ERROR_FORMAT, "unknown pixel format");
  if (frame.width <= 0 || frame.height <= 0)
    return fail(TEXTBURN_ERROR_FORMAT, "frame width and height must be positive");
  const int matrix = RawValue(frame.matrix);
  const int range = RawValue(frame.range);
  if (matrix < TEXTBURN_MATRIX_AUTO || matrix > TEXTBURN_MATRIX_BT2020)
    return fail(TEXTBURN_ERROR_ARGUMENT, "unknown colour matrix");
  if (range != TEXTBURN_RANGE_LIMITED && range != TEXTBURN_RANGE_FULL)
    return fail(TEXTBURN_ERROR_ARGUMENT, "unknown colour range");
  if (writer == FindCoverageWriter(TEXTBURN_FORMAT_PAL8) &&
      (frame.palette_index < 0 || frame.palette_index > 255))
    return fail(TEXTBURN_ERROR_ARGUMENT, "palette index must be 0 to 255");
  const FormatLayout& layout = writer->layout;
  for (unsigned p = 0; p < layout.planes; ++p) {
    if (!frame.plane[p]) return fail(TEXTBURN_ERROR_FORMAT, "a plane of the frame is missing");
    const std::ptrdiff_t stride = frame.stride[p];
    if (stride < 0 && !layout.bottomUp)
      return fail(TEXTBURN_ERROR_FORMAT,
                  "frames of this format must be top-down (positive strides)");
    const std::int64_t magnitude = stride < 0 ? -std::int64_t{stride} : std::int64_t{stride};
    if (magnitude < RowBytes(layout, frame.width, p))
      return fail(TEXTBURN_ERROR_FORMAT, "a stride of the frame is shorter than its rows");
  }
  target->writer = writer;
  target->frame = frame;
  target->matrix = ResolveMatrix(frame.matrix, frame.height);
  if (message) *message = "";
  return TEXTBURN_OK;
}

BlendColour PackBlendColour(const BlendTarget& target, textburn_rgba colour) {
  if (!target.writer) return {};
  return target.writer->Pack(target, colour);
}

void BlendImage(const BlendTarget& target, const CoverageImage& image, const BlendColour& colour) {
  if (!target.writer || colour.alpha == 0 || !image.coverage || image.width <= 0 ||
      image.height <= 0)
    return;
  const textburn_frame& frame = target.frame;
  const std::int64_t x0 = std::max<std::int64_t>(image.x, 0);
  const std::int64_t y0 = std::max<std::int64_t>(image.y, 0);
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{image.x} + image.width, frame.width);
  const std::int64_t y1 =
      std::min<std::int64_t>(std::int64_t{image.y} + image.height, frame.height);
  if (x0 >= x1 || y0 >= y1) return;
  ClippedImage clipped;
  clipped.coverage = image.coverage + static_cast<std::ptrdiff_t>(y0 - image.y) * image.stride +
                     static_cast<std::ptrdiff_t>(x0 - image.x);
  clipped.stride = image.stride;
  clipped.x = static_cast<std::int32_t>(x0);
  clipped.y = static_cast<std::int32_t>(y0);
  clipped.width = static_cast<std::int32_t>(x1 - x0);
  clipped.height = static_cast<std::int32_t>(y1 - y0);
  clipped.mono = image.mono;
  if (image.spans && image.spanRows) {
    clipped.spans = image.spans;
    clipped.spanRows = image.spanRows;
    clipped.spanX = static_cast<std::int32_t>(x0 - image.x);
    clipped.spanY = static_cast<std::int32_t>(y0 - image.y);
  }
  target.writer->Blend(frame, clipped, colour);
}

void FindCoverageSpans(CoverageImage* image, std::vector<CoverageSpan>* spans,
                       std::vector<std::uint32_t>* rows) {
  // Full stretches shorter than this inside partial coverage stay part of it.
  constexpr std::int32_t kShortestFull = 4;
  spans->clear();
  rows->clear();
  const std::int32_t w = image->width;
  for (std::int32_t r = 0; r < image->height; ++r) {
    rows->push_back(static_cast<std::uint32_t>(spans->size()));
    const std::uint8_t* cov = image->coverage + static_cast<std::ptrdiff_t>(r) * image->stride;
    // Zeros skipped a word at a time: text changes per frame remake the images.
    coverage::ForEachNonZeroRun(cov, w, [&](std::int32_t i, std::int32_t count) {
      const std::int32_t end = i + count;
      // The run [i, end): its full stretches long enough, or the whole run, get their own.
      std::int32_t partial = i;
      for (std::int32_t k = i; k < end;) {
        if (cov[k] != 255) {
          ++k;
          continue;
        }
        std::int32_t m = k;
        while (m < end && cov[m] == 255) ++m;
        if (m - k >= kShortestFull || (k == i && m == end)) {
          if (partial < k) spans->push_back({partial, k, false});
          spans->push_back({k, m, true});
          partial = m;
        }
        k = m;
      }
      if (partial < end) spans->push_back({partial, end, false});
    });
  }
  rows->push_back(static_cast<std::uint32_t>(spans->size()));
  image->spans = spans->data();
  image->spanRows = rows->data();
}

}  // namespace textburn
