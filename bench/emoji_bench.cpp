// Colour emoji per frame, 1920x1080 at 48 pixels: a line of 10 colour emoji beside a line of 10
// anti-aliased characters, in BGRA and I420, and the same with a 2-pixel outline. The emoji
// are drawn from their colour images (built when the text is set, packed for the frame's
// format at the first paint); each pair runs in the same process and the ratios are printed
// at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "textburn/caption.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPixels = 48;
// Ten emoji of one code point each, and ten characters.
const char kEmoji[] =
    "\U0001F600\U0001F603\U0001F604\U0001F601\U0001F606\U0001F605\U0001F602\U0001F923\U0001F60A"
    "\U0001F607";
const char kText[] = "Caption 42";

struct CaptionDeleter {
  void operator()(textburn_caption* caption) const { textburn_caption_free(caption); }
};
using Caption = std::unique_ptr<textburn_caption, CaptionDeleter>;

void Require(bool ok, const char* what, textburn_caption* caption) {
  if (ok) return;
  std::fprintf(stderr, "emoji_bench: %s failed: %s\n", what,
               caption ? textburn_caption_last_error(caption) : "");
  std::abort();
}

Caption MakeCaption(const char* text, double outline) {
  Caption caption(textburn_caption_new());
  Require(caption != nullptr, "textburn_caption_new", nullptr);
  textburn_caption* c = caption.get();
  Require(textburn_caption_set_font(c, TEXTBURN_DEFAULT_FONT) == TEXTBURN_OK, "set_font", c);
  Require(textburn_caption_set_size(c, kPixels) == TEXTBURN_OK, "set_size", c);
  Require(textburn_caption_set_fill(c, 0xC86432FF) == TEXTBURN_OK, "set_fill", c);
  Require(textburn_caption_set_offset(c, 16, kHeight / 3) == TEXTBURN_OK, "set_offset", c);
  if (outline > 0)
    Require(textburn_caption_set_outline(c, outline, 0x000000FF) == TEXTBURN_OK, "outline", c);
  Require(textburn_caption_set_text(c, text, std::strlen(text)) == TEXTBURN_OK, "set_text", c);
  return caption;
}

struct Frame {
  std::vector<std::uint8_t> bytes;
  textburn_frame frame{};

  explicit Frame(textburn_format format) {
    textburn_buffer_planes planes;
    Require(textburn_format_planes(format, kWidth, kHeight, TEXTBURN_BUFFER_FFMPEG, &planes) ==
                TEXTBURN_OK,
            "format_planes", nullptr);
    bytes.assign(planes.size, 0x5A);
    textburn_frame_from_buffer(&frame, format, kWidth, kHeight, TEXTBURN_BUFFER_FFMPEG,
                               bytes.data());
  }
};

void Paint(benchmark::State& state, const char* text, textburn_format format, double outline) {
  Caption caption = MakeCaption(text, outline);
  Frame frame(format);
  for (auto _ : state) {
    textburn_caption_paint(caption.get(), &frame.frame);
    benchmark::DoNotOptimize(frame.bytes.data());
    benchmark::ClobberMemory();
  }
}

// Keeps each run's time per iteration, then prints emoji over text for each pair.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median)
        times_[run.run_name.str()] = run.GetAdjustedCPUTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, time] : times_) {
      if (name.rfind("Emoji", 0) != 0) continue;
      const std::string text = "Text" + name.substr(5);
      if (times_.count(text))
        std::printf("%s / %s: %.3f\n", name.c_str(), text.c_str(), time / times_[text]);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::pair<const char*, textburn_format> formats[] = {{"bgra", TEXTBURN_FORMAT_BGRA},
                                                             {"i420", TEXTBURN_FORMAT_I420},
                                                             {"bgrx", TEXTBURN_FORMAT_BGRX}};
  for (const auto& [name, format] : formats) {
    for (const double outline : {0.0, 2.0}) {
      const std::string suffix = std::string(outline > 0 ? "Outline/" : "/") + name;
      benchmark::RegisterBenchmark(("Emoji" + suffix).c_str(), Paint, kEmoji, format, outline);
      benchmark::RegisterBenchmark(("Text" + suffix).c_str(), Paint, kText, format, outline);
    }
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
