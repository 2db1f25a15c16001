#include "prepare_bench.h"

#include <benchmark/benchmark.h>

#include <string>

#include "bench_scenes.h"
#include "overlay/overlay_seam.h"
#include "overlay/text_overlay.h"
#include "platform/gdi.h"
#include "platform/standin/standin.h"

namespace textburn::bench {

namespace {

// Weights around regular that all pick the regular face, more of them than the stand-in
// keeps fonts open, so that each "first" Prepare meets a description it has not opened.
constexpr int kFreshWeights = 80;

void SetUp(TextOverlay& overlay, const std::string& text) {
  overlay.SetPixelFormat(4);
  overlay.SetText(text.c_str(), static_cast<std::int32_t>(text.size()));
}

void CountFontWork(benchmark::State& state, const standin::FontStats& before) {
  const standin::FontStats after = standin::CountFontWork();
  const auto perIteration = benchmark::Counter::kAvgIterations;
  state.counters["face_loads"] =
      benchmark::Counter(static_cast<double>(after.faceLoads - before.faceLoads), perIteration);
  state.counters["cache_hits"] =
      benchmark::Counter(static_cast<double>(after.cacheHits - before.cacheHits), perIteration);
}

void Repeated(benchmark::State& state, int chars, int pixels, bool withFont) {
  TextOverlay overlay(PlatformGdi());
  SetUp(overlay, SampleText(chars));
  if (withFont) overlay.SetFont(BenchFont(pixels));
  if (!overlay.Prepare()) {
    state.SkipWithError("Prepare failed");
    return;
  }
  const standin::FontStats before = standin::CountFontWork();
  for (auto _ : state) benchmark::DoNotOptimize(overlay.Prepare());
  CountFontWork(state, before);
  const TextMask& mask = OverlaySeam::Mask(overlay);
  state.counters["text_px"] = double{1} * mask.width * mask.height;
}

// A new object each time, as a host that makes one per clip; with a font, one the stand-in
// has not got open.
void First(benchmark::State& state, int chars, int pixels, bool withFont) {
  const std::string text = SampleText(chars);
  static int weight = 0;  // across runs, or each run would meet the fonts of the last
  const standin::FontStats before = standin::CountFontWork();
  for (auto _ : state) {
    TextOverlay overlay(PlatformGdi());
    SetUp(overlay, text);
    if (withFont) {
      LOGFONTA font = BenchFont(pixels);
      font.lfWeight = 360 + weight;
      weight = (weight + 1) % kFreshWeights;
      overlay.SetFont(font);
    }
    if (!overlay.Prepare()) {
      state.SkipWithError("Prepare failed");
      return;
    }
  }
  CountFontWork(state, before);
}

}  // namespace

void RegisterPrepareBenchmarks(bool full, double minTime) {
  for (int chars : kTextLengths)
    for (int pixels : kTextPixels) {
      if (!full && pixels != 48) continue;
      const std::string name = std::to_string(chars) + "ch/" + std::to_string(pixels) + "px";
      for (bool withFont : {true, false}) {
        // Without a font the context's default font decides the size: one size is enough.
        if (!withFont && pixels != 48) continue;
        const std::string font = withFont ? "font/" : "nofont/";
        benchmark::RegisterBenchmark(
            ("Prepare/repeated/" + font + name).c_str(),
            [=](benchmark::State& s) { Repeated(s, chars, pixels, withFont); })
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(minTime);
        benchmark::RegisterBenchmark(
            ("Prepare/first/" + font + name).c_str(),
            [=](benchmark::State& s) { First(s, chars, pixels, withFont); })
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(minTime);
      }
    }
}

}  // namespace textburn::bench
