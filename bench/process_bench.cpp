#include "process_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_scenes.h"
#include "overlay/overlay_seam.h"
#include "overlay/text_overlay.h"
#include "per_pixel_kernel.h"
#include "platform/gdi.h"
#include "reference_kernel.h"
#include "run_list_kernel.h"

namespace textburn::bench {

namespace {

struct SceneKind {
  const FormatCase* format;
  bool bottomUp;
  FrameSize size;
  int chars;
  int pixels;
};

std::string SceneName(const SceneKind& s) {
  return std::string(s.format->name) + (s.bottomUp ? "/bu/" : "/td/") +
         std::to_string(s.size.width) + "x" + std::to_string(s.size.height) + "/" +
         std::to_string(s.chars) + "ch/" + std::to_string(s.pixels) + "px";
}

constexpr std::uint8_t kFill = 0x5A;

// An object holding the mask, and a frame it paints into, as a host would set them up.
class Scene {
 public:
  explicit Scene(const SceneKind& kind)
      : overlay(PlatformGdi()), mask(MaskFor(kind.chars, kind.pixels)) {
    std::int32_t width = kind.size.width;
    std::int32_t height = kind.bottomUp ? kind.size.height : -kind.size.height;
    std::uint16_t bits = kind.format->bits;
    overlay.SetFrameFormat(&width, &height, &bits);
    overlay.SetPixelFormat(kind.format->code);
    overlay.SetColor(200, 100, 50);
    overlay.SetPosition(TextX(), TextY(kind.size.height));
    TextMask& held = OverlaySeam::Mask(overlay);
    held.bits.reset(static_cast<std::uint8_t*>(std::malloc(mask.bits.size())));
    std::memcpy(held.bits.get(), mask.bits.data(), mask.bits.size());
    held.width = mask.width;
    held.height = mask.height;
    held.stride = mask.stride;
    OverlaySeam::FindRuns(overlay);
    OverlaySeam::Ready(overlay) = 1;
    frame.assign(static_cast<std::size_t>(Layout().stride) * kind.size.height, kFill);
    std::uint8_t pixel[4] = {};
    Writer().WritePixel(pixel);
    std::memcpy(colour, pixel, sizeof colour);
    runs = ListRuns(Target(frame));
  }

  PaintTarget Target(std::vector<std::uint8_t>& into) const {
    return {into.data(),      Layout().width,    Layout().height,
            Layout().stride,  Layout().bottomUp, Writer().BytesPerPixel(),
            mask.bits.data(), mask.width,        mask.height,
            mask.stride,      TextX(),           TextY(Layout().height)};
  }

  const FrameLayout& Layout() const { return OverlaySeam::Layout(overlay); }
  const PixelWriter& Writer() const { return *OverlaySeam::Writer(overlay); }

  // Process, the reference kernel and the per-pixel walk must leave the same bytes.
  bool SameBytes() {
    std::vector<std::uint8_t> reference(frame.size(), kFill), perPixel(frame.size(), kFill);
    std::vector<std::uint8_t> listed(frame.size(), kFill);
    if (overlay.Process(frame.data()) != 1) return false;
    ReferencePaint(Target(reference), colour);
    PerPixelPaint(Target(perPixel), Writer());
    RunListPaint(runs, listed.data(), Writer().BytesPerPixel(), colour);
    return frame == reference && frame == perPixel && frame == listed &&
           frame != std::vector<std::uint8_t>(frame.size(), kFill);
  }

  void Count(benchmark::State& state) const {
    const std::int32_t columns = std::min(mask.width, Layout().width - TextX());
    const std::int32_t rows = std::min(mask.height, Layout().height - TextY(Layout().height));
    state.counters["per_text_px"] = benchmark::Counter(
        double{1} * columns * rows,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["text_w"] = columns;
    state.counters["text_h"] = rows;
  }

  TextOverlay overlay;
  const Mask& mask;
  std::vector<std::uint8_t> frame;
  std::uint8_t colour[4] = {};
  std::vector<ListedRun> runs;  // found once, outside the timing
};

using Clock = std::chrono::steady_clock;

double Median(std::vector<double>& values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Process, the plain loop over the listed runs, the reference kernel, the per-pixel walk and
// the memset of the box rows take turns on the same frame, each timed on its own, so that the
// ratios hold even while the machine's load changes. The benchmark's own time is that of
// Process.
void Run(benchmark::State& state, const SceneKind& kind) {
  Scene scene(kind);
  if (!scene.SameBytes()) {
    state.SkipWithError("the kernels wrote different bytes");
    return;
  }
  const PaintTarget target = scene.Target(scene.frame);
  double process = 0, reference = 0, perPixel = 0, listed = 0, box = 0;
  std::uint8_t* const frame = scene.frame.data();
  const std::int32_t bytesPerPixel = scene.Writer().BytesPerPixel();
  // Each frame's ratios, whose medians a moment of load on the machine moves least.
  std::vector<double> toListed, toBox;
  // Process and the run-list loop run back to back, their order swapped every frame: the
  // kernel that follows the memset finds other lines in the cache than the one that follows a
  // glyph-pixel pass, and neither should always be the one.
  bool processFirst = true;
  for (auto _ : state) {
    auto timeList = [&] {
      const Clock::time_point from = Clock::now();
      RunListPaint(scene.runs, frame, bytesPerPixel, scene.colour);
      benchmark::ClobberMemory();
      return Seconds(from, Clock::now());
    };
    const double listedBefore = processFirst ? 0 : timeList();
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(scene.overlay.Process(scene.frame.data()));
    benchmark::ClobberMemory();
    const Clock::time_point t1 = Clock::now();
    const double listedNow = processFirst ? timeList() : listedBefore;
    processFirst = !processFirst;
    const Clock::time_point t2 = Clock::now();
    ReferencePaint(target, scene.colour);
    benchmark::ClobberMemory();
    const Clock::time_point t3 = Clock::now();
    PerPixelPaint(target, scene.Writer());
    benchmark::ClobberMemory();
    const Clock::time_point t4 = Clock::now();
    BoxMemset(target, kFill);
    benchmark::ClobberMemory();
    const Clock::time_point t5 = Clock::now();
    process += Seconds(t0, t1);
    reference += Seconds(t2, t3);
    perPixel += Seconds(t3, t4);
    listed += listedNow;
    box += Seconds(t4, t5);
    toListed.push_back(Seconds(t0, t1) / listedNow);
    toBox.push_back(Seconds(t0, t1) / Seconds(t4, t5));
    state.SetIterationTime(Seconds(t0, t1));
  }
  scene.Count(state);
  const auto average = benchmark::Counter::kAvgIterations;
  state.counters["ref_us"] = benchmark::Counter(reference * 1e6, average);
  state.counters["perpix_us"] = benchmark::Counter(perPixel * 1e6, average);
  state.counters["list_us"] = benchmark::Counter(listed * 1e6, average);
  state.counters["memset_us"] = benchmark::Counter(box * 1e6, average);
  state.counters["proc/ref"] = process / reference;
  state.counters["proc/list"] = process / listed;
  state.counters["proc/memset"] = process / box;
  state.counters["med_proc/list"] = Median(toListed);
  state.counters["med_proc/memset"] = Median(toBox);
  state.counters["perpix/proc"] = perPixel / process;
}

void Register(const SceneKind& kind, double minTime) {
  benchmark::RegisterBenchmark(("Process/" + SceneName(kind)).c_str(),
                               [kind](benchmark::State& state) { Run(state, kind); })
      ->Unit(benchmark::kMicrosecond)
      ->UseManualTime()
      ->MinTime(minTime);
}

}  // namespace

void RegisterProcessBenchmarks(bool full, double minTime) {
  for (const FormatCase& format : kFormats)
    for (bool bottomUp : {true, false})
      for (const FrameSize& size : kFrameSizes)
        for (int chars : kTextLengths)
          for (int pixels : kTextPixels) {
            const bool headline = chars == 40 && pixels == 48;
            // A line that fits even the smallest frame, to compare frame sizes.
            const bool fits = chars == 8 && pixels == 48;
            // Besides those, every text in one format and frame.
            const bool texts = format.code == 5 && bottomUp && size.width == 1920;
            if (full || headline || fits || texts)
              Register({&format, bottomUp, size, chars, pixels}, minTime);
          }
}

}  // namespace textburn::bench
