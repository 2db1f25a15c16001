// textburn_coverage_bench [Google Benchmark flags]
// Blends a caption's coverage layers (box, shadow, outline, fill, as the caption engine hands
// them over) into frames of every caption format, in place: the paint cost without any text
// work. A 1000x70 caption in 1920x1080 frames of each format, with the images' spans found
// beforehand as the caption engine finds them (/spans) and without, and a 600x70 one in
// 640x480, 1920x1080 and 3840x2160 frames, to show the cost does not follow the frame size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "compose/coverage/coverage_blend.h"
#include "compose/format_table.h"

namespace textburn::bench {

namespace {

const textburn_format kFormats[] = {
    TEXTBURN_FORMAT_RGB555, TEXTBURN_FORMAT_RGB565,  TEXTBURN_FORMAT_BGR24,
    TEXTBURN_FORMAT_RGB24,  TEXTBURN_FORMAT_BGRX,    TEXTBURN_FORMAT_XRGB,
    TEXTBURN_FORMAT_BGRA,   TEXTBURN_FORMAT_ABGR,    TEXTBURN_FORMAT_GRAY8,
    TEXTBURN_FORMAT_I420,   TEXTBURN_FORMAT_YV12,    TEXTBURN_FORMAT_NV12,
    TEXTBURN_FORMAT_NV21,   TEXTBURN_FORMAT_I422,    TEXTBURN_FORMAT_I444,
    TEXTBURN_FORMAT_YUY2,   TEXTBURN_FORMAT_UYVY,    TEXTBURN_FORMAT_I420_10LE,
    TEXTBURN_FORMAT_P010,   TEXTBURN_FORMAT_X2RGB10,
};

// Planes of one format as the format table lays them out, each row one pixel longer than the
// frame's and padded to 64 bytes, filled with a mid grey.
struct Planes {
  std::vector<std::uint8_t> bytes[3];
  textburn_frame frame{};

  Planes(textburn_format format, int width, int height) {
    frame.format = format;
    frame.width = width;
    frame.height = height;
    frame.palette_index = 10;
    const textburn_format_info& info = *FindFormat(format);
    for (int p = 0; p < info.planes; ++p) {
      // Bytes per pixel x2, to keep halves whole.
      const int twice = 2 * info.block_bytes[p] / info.block_width[p];
      const std::ptrdiff_t row =
          (static_cast<std::ptrdiff_t>(width + 1) * twice / 2 + 63) / 64 * 64;
      const int down = 1 << info.row_shift[p];
      const int rows = (height + down - 1) / down;
      bytes[p].assign(static_cast<std::size_t>(row) * rows, 0x80);
      frame.plane[p] = bytes[p].data();
      frame.stride[p] = row;
    }
  }
};

// Coverage like a line of anti-aliased glyphs: per character cell, a ring and a stem drawn
// with a pen of the given half width, edges one pixel soft. The outline is the same shapes
// with a wider pen; the box is the whole block.
std::vector<std::uint8_t> GlyphCoverage(int width, int height, double halfPen) {
  std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * height, 0);
  const double cell = 25;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int k = static_cast<int>(x / cell);
      const double cx = k * cell + cell / 2;
      const double cy = height / 2.0 + 4;
      const double dx = x + 0.5 - cx;
      const double dy = y + 0.5 - cy;
      double d = std::fabs(std::sqrt(dx * dx + dy * dy) - 8);
      // Every third cell has a stem as well, every fifth is a space.
      if (k % 3 == 0) d = std::min(d, std::fabs(dx - 8) + std::max(0.0, std::fabs(dy + 4) - 18));
      if (k % 5 == 4) d = 100;
      const double c = std::clamp(halfPen + 0.5 - d, 0.0, 1.0);
      coverage[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(c * 255 + 0.5);
    }
  }
  return coverage;
}

struct Caption {
  int width, height;
  std::vector<std::uint8_t> box, outline, fill;
  Caption(int w, int h)
      : width(w),
        height(h),
        box(static_cast<std::size_t>(w) * h, 255),
        outline(GlyphCoverage(w, h, 3.5)),
        fill(GlyphCoverage(w, h, 1.5)) {}

  CoverageImage Image(const std::vector<std::uint8_t>& coverage, int x, int y) const {
    CoverageImage image;
    image.coverage = coverage.data();
    image.width = width;
    image.height = height;
    image.stride = width;
    image.x = x;
    image.y = y;
    return image;
  }
};

// One paint as the caption engine does it: the target checked, four colours packed, four
// images blended back to front.
void Paint(benchmark::State& state, textburn_format format, int frameWidth, int frameHeight,
           int captionWidth, bool spans = false) {
  Planes planes(format, frameWidth, frameHeight);
  const Caption caption(captionWidth, 70);
  const int x = (frameWidth - captionWidth) / 2;
  const int y = frameHeight - 70 - 40;
  CoverageImage images[4] = {
      caption.Image(caption.box, x, y), caption.Image(caption.outline, x + 2, y + 2),
      caption.Image(caption.outline, x, y), caption.Image(caption.fill, x, y)};
  std::vector<CoverageSpan> found[4];
  std::vector<std::uint32_t> rows[4];
  if (spans)
    for (int k = 0; k < 4; ++k) FindCoverageSpans(&images[k], &found[k], &rows[k]);
  const textburn_rgba colours[4] = {0x00000080, 0x00000080, 0x000000FF, 0xFFEE22FF};
  for (auto _ : state) {
    BlendTarget target;
    if (PrepareBlendTarget(planes.frame, &target, nullptr) != TEXTBURN_OK) {
      state.SkipWithError("frame refused");
      return;
    }
    for (int k = 0; k < 4; ++k) BlendImage(target, images[k], PackBlendColour(target, colours[k]));
    benchmark::DoNotOptimize(planes.bytes[0].data());
    benchmark::ClobberMemory();
  }
  state.counters["Mpx/s"] =
      benchmark::Counter(static_cast<double>(captionWidth) * 70 * state.iterations(),
                         benchmark::Counter::kIsRate, benchmark::Counter::kIs1000);
}

void Register() {
  for (const textburn_format format : kFormats) {
    const char* const name = FindFormat(format)->name;
    benchmark::RegisterBenchmark(
        (std::string("Blend/") + name + "/1920x1080/1000x70").c_str(),
        [format](benchmark::State& state) { Paint(state, format, 1920, 1080, 1000); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(
        (std::string("Blend/") + name + "/1920x1080/1000x70/spans").c_str(),
        [format](benchmark::State& state) { Paint(state, format, 1920, 1080, 1000, true); })
        ->Unit(benchmark::kMicrosecond);
  }
  struct Size {
    int width, height;
  };
  for (textburn_format format : {TEXTBURN_FORMAT_BGRA, TEXTBURN_FORMAT_I420, TEXTBURN_FORMAT_NV12})
    for (Size size : {Size{640, 480}, Size{1920, 1080}, Size{3840, 2160}}) {
      const char* const name = FindFormat(format)->name;
      benchmark::RegisterBenchmark((std::string("Flat/") + name + "/" + std::to_string(size.width) +
                                    "x" + std::to_string(size.height) + "/600x70")
                                       .c_str(),
                                   [format, size](benchmark::State& state) {
                                     Paint(state, format, size.width, size.height, 600);
                                   })
          ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

}  // namespace textburn::bench

int main(int argc, char** argv) {
  textburn::bench::Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
