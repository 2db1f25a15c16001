// What a host that makes an object per clip gets from several threads at once: create, Prepare,
// Process one frame, destroy, on each thread with objects of its own. Items per second at one
// thread and at eight, real time, in the same run; with one font description shared by every
// thread (its glyphs read side by side) and with one of each thread's own. The short cycle (an
// 11-character text into 640x480, about 3 us) is where what the threads share shows most.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_scenes.h"
#include "overlay/text_overlay.h"
#include "platform/gdi.h"

namespace textburn::bench {
namespace {

struct CycleShape {
  bool ownFont;
  std::int32_t width, height;
  int characters;
};

void Cycle(benchmark::State& state, CycleShape shape) {
  const bool ownFont = shape.ownFont;
  const std::int32_t width = shape.width, height = shape.height;
  const std::uint16_t bits = 24;
  std::vector<std::uint8_t> frame(std::size_t(width) * height * 3, 0x40);
  const std::string text = SampleText(shape.characters);
  LOGFONTA font = BenchFont(24);
  if (ownFont) font.lfHeight += state.thread_index() + 1;
  for (auto _ : state) {
    TextOverlay overlay(PlatformGdi());
    overlay.SetFrameFormat(&width, &height, &bits);
    overlay.SetPixelFormat(Rgb24);
    overlay.SetText(text.c_str(), static_cast<std::int32_t>(text.size()));
    overlay.SetFont(font);
    overlay.SetPosition(8, 8);
    if (!overlay.Prepare() || !overlay.Process(frame.data())) {
      state.SkipWithError("Prepare or Process failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(Cycle, shared_font, CycleShape{false, 320, 240, 20})
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime();
BENCHMARK_CAPTURE(Cycle, own_font, CycleShape{true, 320, 240, 20})
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime();
BENCHMARK_CAPTURE(Cycle, shared_font_short, CycleShape{false, 640, 480, 11})
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime();

}  // namespace
}  // namespace textburn::bench
