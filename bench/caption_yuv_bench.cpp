// textburn_caption_yuv_bench [Google Benchmark flags]
// The caption engine's benchmark caption (a 40-character line at 48 pixels, anti-aliased, a
// 2-pixel outline and a box) painted in place into decoded-video frames: 1920x1080 I420 and
// NV12 (the pair bench/compare-yuv sets against ffmpeg's drawtext), and I420 at 1280x720 and
// 3840x2160 to show the cost does not follow the frame size; the 10-bit formats at 1080p.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "textburn/caption.h"

namespace {

const char kText[] = "CAM 2 | 2024-05-17 10:24:56.120 | Hall B";

struct CaptionDeleter {
  void operator()(textburn_caption* caption) const { textburn_caption_free(caption); }
};

// A failed setter ends the whole program, since a caption lacking one setting would be timed as if
// it were the full one. The message is read from caption, so Paint rules out null first.
void Require(textburn_status status, textburn_caption* caption, const char* what) {
  if (status == TEXTBURN_OK) return;
  std::fprintf(stderr, "caption_yuv_bench: %s: %s\n", what, textburn_caption_last_error(caption));
  std::abort();
}

// A frame of one buffer as ffmpeg lays it out, mid grey.
struct Frame {
  std::vector<std::uint8_t> bytes;
  textburn_frame frame{};

  Frame(textburn_format format, int width, int height) {
    textburn_buffer_planes planes;
    if (textburn_format_planes(format, width, height, TEXTBURN_BUFFER_FFMPEG, &planes) !=
        TEXTBURN_OK)
      std::abort();
    bytes.assign(planes.size, 0x80);
    textburn_frame_from_buffer(&frame, format, width, height, TEXTBURN_BUFFER_FFMPEG, bytes.data());
  }
};

void Paint(benchmark::State& state, textburn_format format, int width, int height) {
  std::unique_ptr<textburn_caption, CaptionDeleter> owner(textburn_caption_new());
  textburn_caption* c = owner.get();
  if (!c) {
    state.SkipWithError("no caption");
    return;
  }
  Require(textburn_caption_set_font(c, TEXTBURN_DEFAULT_FONT), c, "font");
  Require(textburn_caption_set_size(c, 48), c, "size");
  Require(textburn_caption_set_fill(c, 0xC86432FF), c, "fill");
  Require(textburn_caption_set_outline(c, 2, 0x000000FF), c, "outline");
  Require(textburn_caption_set_box(c, 6, 0x20202080, 0), c, "box");
  Require(textburn_caption_set_offset(c, 16, 360), c, "offset");
  Require(textburn_caption_set_text(c, kText, std::strlen(kText)), c, "text");
  Frame frame(format, width, height);
  for (auto _ : state) {
    textburn_caption_paint(c, &frame.frame);
    benchmark::DoNotOptimize(frame.bytes.data());
    benchmark::ClobberMemory();
  }
}

}  // namespace

int main(int argc, char** argv) {
  struct Case {
    const char* name;
    textburn_format format;
    int width, height;
  };
  const Case cases[] = {
      {"Caption/I420/1920x1080", TEXTBURN_FORMAT_I420, 1920, 1080},
      {"Caption/NV12/1920x1080", TEXTBURN_FORMAT_NV12, 1920, 1080},
      {"Caption/I420/1280x720", TEXTBURN_FORMAT_I420, 1280, 720},
      {"Caption/I420/3840x2160", TEXTBURN_FORMAT_I420, 3840, 2160},
      // The formats HDR video comes in, beside I420 at the same size.
      {"Caption/I420_10LE/1920x1080", TEXTBURN_FORMAT_I420_10LE, 1920, 1080},
      {"Caption/P010/1920x1080", TEXTBURN_FORMAT_P010, 1920, 1080},
      {"Caption/I422_10LE/1920x1080", TEXTBURN_FORMAT_I422_10LE, 1920, 1080},
      {"Caption/Y210/1920x1080", TEXTBURN_FORMAT_Y210, 1920, 1080},
      {"Caption/V210/1920x1080", TEXTBURN_FORMAT_V210, 1920, 1080},
  };
  for (const Case& c : cases)
    benchmark::RegisterBenchmark(c.name, [c](benchmark::State& state) {
      Paint(state, c.format, c.width, c.height);
    })->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
