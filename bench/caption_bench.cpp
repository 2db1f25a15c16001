// The caption engine per frame, 1920x1080, a 40-character line at 48 pixels: an anti-aliased
// caption with a 2-pixel outline and a box; a timecode whose text changes every frame (text
// change and paint); and mono fill-only painting beside the plug-in's Process of the same text
// in the same frame (and alone in I420 and NV12 frames, which the plug-in does not paint). Each
// pair runs in the same process, and the ratios are printed at the end. Styled and wrapped
// captions run beside plain ones of the same text, and a timecode set as markup every frame
// beside the plain one. PaintBound sets the paint against its bound: the caption painted, and the
// caption's rows of every plane memset, in turns on the same frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "overlay/text_overlay.h"
#include "platform/gdi.h"
#include "textburn/caption.h"
#include "textburn/textburn.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPixels = 48;
constexpr int kX = 16;
const char kText[] = "CAM 2 | 2024-05-17 10:24:56.120 | Hall B";

struct Format {
  textburn_format caption;
  std::int32_t pluginCode;
  std::uint16_t bits;
  int bytes;
  const char* name;
};
const Format kBgr24 = {TEXTBURN_FORMAT_BGR24, textburn::Rgb24, 24, 3, "bgr24"};
const Format kBgrx = {TEXTBURN_FORMAT_BGRX, textburn::Rgb32, 32, 4, "bgrx"};

struct CaptionDeleter {
  void operator()(textburn_caption* caption) const { textburn_caption_free(caption); }
};
using Caption = std::unique_ptr<textburn_caption, CaptionDeleter>;

void Require(bool ok, const char* what, textburn_caption* caption) {
  if (ok) return;
  std::fprintf(stderr, "caption_bench: %s failed: %s\n", what,
               caption ? textburn_caption_last_error(caption) : "");
  std::abort();
}

Caption MakeCaption(const char* text, bool mono) {
  Caption caption(textburn_caption_new());
  Require(caption != nullptr, "textburn_caption_new", nullptr);
  textburn_caption* c = caption.get();
  Require(textburn_caption_set_font(c, TEXTBURN_DEFAULT_FONT) == TEXTBURN_OK, "set_font", c);
  Require(textburn_caption_set_size(c, kPixels) == TEXTBURN_OK, "set_size", c);
  Require(textburn_caption_set_mono(c, mono) == TEXTBURN_OK, "set_mono", c);
  Require(textburn_caption_set_fill(c, 0xC86432FF) == TEXTBURN_OK, "set_fill", c);
  Require(textburn_caption_set_offset(c, kX, kHeight / 3) == TEXTBURN_OK, "set_offset", c);
  Require(textburn_caption_set_text(c, text, std::strlen(text)) == TEXTBURN_OK, "set_text", c);
  return caption;
}

struct Frame {
  std::vector<std::uint8_t> pixels;
  textburn_frame frame{};

  explicit Frame(const Format& format)
      : pixels(static_cast<std::size_t>(kWidth) * format.bytes * kHeight, 0x5A) {
    textburn_frame_init(&frame);
    frame.format = format.caption;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.plane[0] = pixels.data();
    frame.stride[0] = kWidth * format.bytes;
  }
};

void CaptionOutlineBox(benchmark::State& state, const Format& format) {
  Caption caption = MakeCaption(kText, false);
  Require(textburn_caption_set_outline(caption.get(), 2, 0x000000FF) == TEXTBURN_OK, "outline",
          caption.get());
  Require(textburn_caption_set_box(caption.get(), 6, 0x20202080, 0) == TEXTBURN_OK, "box",
          caption.get());
  Frame frame(format);
  for (auto _ : state) {
    textburn_caption_paint(caption.get(), &frame.frame);
    benchmark::DoNotOptimize(frame.pixels.data());
    benchmark::ClobberMemory();
  }
}

// Styled and wrapped captions against plain ones: the markup and the wrapping are worked out
// when the text is set, so a paint costs what the pixels cost. Bold by markup and bold by the
// setter make the same pixels; a coloured word adds a fill image of its own; a wrapped caption
// paints the same glyphs on more lines.
enum class Styling { kPlainBold, kMarkupBold, kPlain, kColouredWord, kWrapped };

void StyledCaption(benchmark::State& state, const Format& format, Styling styling) {
  Caption caption = MakeCaption(kText, false);
  textburn_caption* c = caption.get();
  const std::string bold = std::string("<b>") + kText + "</b>";
  const std::string coloured =
      "CAM 2 | <span foreground='#FFD700'>2024-05-17</span> 10:24:56.120 | Hall B";
  if (styling == Styling::kPlainBold)
    Require(textburn_caption_set_style(c, 1, 0) == TEXTBURN_OK, "style", c);
  if (styling == Styling::kMarkupBold)
    Require(textburn_caption_set_markup(c, bold.data(), bold.size()) == TEXTBURN_OK, "markup", c);
  if (styling == Styling::kColouredWord)
    Require(textburn_caption_set_markup(c, coloured.data(), coloured.size()) == TEXTBURN_OK,
            "markup", c);
  if (styling == Styling::kWrapped)
    Require(textburn_caption_set_wrap(c, TEXTBURN_WRAP_WORD_CHAR, 400) == TEXTBURN_OK, "wrap", c);
  Require(textburn_caption_set_outline(c, 2, 0x000000FF) == TEXTBURN_OK, "outline", c);
  Frame frame(format);
  for (auto _ : state) {
    textburn_caption_paint(c, &frame.frame);
    benchmark::DoNotOptimize(frame.pixels.data());
    benchmark::ClobberMemory();
  }
}

void Timecode(benchmark::State& state, const Format& format) {
  Caption caption = MakeCaption("00:00:00:00", false);
  Require(textburn_caption_set_outline(caption.get(), 2, 0x000000FF) == TEXTBURN_OK, "outline",
          caption.get());
  Frame frame(format);
  long number = 0;
  char text[16];
  for (auto _ : state) {
    const long f = number++;
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld:%02ld", f / 90000 % 24, f / 1500 % 60,
                  f / 25 % 60, f % 25);
    textburn_caption_set_text(caption.get(), text, 11);
    textburn_caption_paint(caption.get(), &frame.frame);
    benchmark::DoNotOptimize(frame.pixels.data());
    benchmark::ClobberMemory();
  }
}

// Timecode's caption as markup, set anew every frame: a bold, coloured timecode after a plain
// label, as a host would style it.
void TimecodeMarkup(benchmark::State& state, const Format& format) {
  Caption caption = MakeCaption("00:00:00:00", false);
  Require(textburn_caption_set_outline(caption.get(), 2, 0x000000FF) == TEXTBURN_OK, "outline",
          caption.get());
  Frame frame(format);
  long number = 0;
  char markup[96];
  for (auto _ : state) {
    const long f = number++;
    const int length =
        std::snprintf(markup, sizeof markup,
                      "TC <span foreground='#FFD700'><b>%02ld:%02ld:%02ld:%02ld</b></span>",
                      f / 90000 % 24, f / 1500 % 60, f / 25 % 60, f % 25);
    textburn_caption_set_markup(caption.get(), markup, static_cast<std::size_t>(length));
    textburn_caption_paint(caption.get(), &frame.frame);
    benchmark::DoNotOptimize(frame.pixels.data());
    benchmark::ClobberMemory();
  }
}

// The text change of Timecode alone: shaping, glyphs from the cache, the images merged again.
// Each text is painted once into a frame of one pixel, which the caption misses, so that the
// engine takes it as Timecode's text changing every frame (it finds no spans for it) at the
// cost of a paint that clips everything away.
void TimecodeText(benchmark::State& state) {
  Caption caption = MakeCaption("00:00:00:00", false);
  Require(textburn_caption_set_outline(caption.get(), 2, 0x000000FF) == TEXTBURN_OK, "outline",
          caption.get());
  std::uint8_t pixel[4] = {};
  textburn_frame tiny;
  textburn_frame_init(&tiny);
  tiny.format = TEXTBURN_FORMAT_BGRX;
  tiny.width = tiny.height = 1;
  tiny.plane[0] = pixel;
  tiny.stride[0] = sizeof pixel;
  long number = 0;
  char text[16];
  for (auto _ : state) {
    const long f = number++;
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld:%02ld", f / 90000 % 24, f / 1500 % 60,
                  f / 25 % 60, f % 25);
    textburn_caption_set_text(caption.get(), text, 11);
    textburn_caption_paint(caption.get(), &tiny);
    benchmark::ClobberMemory();
  }
}

void MonoFill(benchmark::State& state, const Format& format) {
  Caption caption = MakeCaption(kText, true);
  Frame frame(format);
  for (auto _ : state) {
    textburn_caption_paint(caption.get(), &frame.frame);
    benchmark::DoNotOptimize(frame.pixels.data());
    benchmark::ClobberMemory();
  }
}

// A frame's planes as ffmpeg lays them out: 4:2:0 ones (I420, or NV12's interleaved chroma) for
// mono in decoded-video frames, and any format for PaintBound.
struct YuvFrame {
  std::vector<std::uint8_t> bytes;
  textburn_frame frame{};

  explicit YuvFrame(textburn_format format) {
    textburn_buffer_planes planes;
    Require(textburn_format_planes(format, kWidth, kHeight, TEXTBURN_BUFFER_FFMPEG, &planes) ==
                TEXTBURN_OK,
            "format_planes", nullptr);
    bytes.assign(planes.size, 0x80);
    textburn_frame_from_buffer(&frame, format, kWidth, kHeight, TEXTBURN_BUFFER_FFMPEG,
                               bytes.data());
  }
};

void MonoFillYuv(benchmark::State& state, textburn_format format) {
  Caption caption = MakeCaption(kText, true);
  YuvFrame frame(format);
  for (auto _ : state) {
    textburn_caption_paint(caption.get(), &frame.frame);
    benchmark::DoNotOptimize(frame.bytes.data());
    benchmark::ClobberMemory();
  }
}

// The caption's shapes set against the memset of its rows: the line with a 2-pixel outline, the
// benchmarks' caption (that line on a translucent box), and a line twice as long running off
// the frame's right edge, so that every row is clipped.
enum class BoundShape { kOutline, kOutlineBox, kClipped };

const char kLongText[] =
    "CAM 2 | 2024-05-17 10:24:56.120 | Hall B | CAM 3 | 2024-05-17 10:24:56.160 | Hall C";

Caption BoundCaption(BoundShape shape) {
  Caption caption = MakeCaption(shape == BoundShape::kClipped ? kLongText : kText, false);
  textburn_caption* c = caption.get();
  Require(textburn_caption_set_outline(c, 2, 0x000000FF) == TEXTBURN_OK, "outline", c);
  if (shape == BoundShape::kOutlineBox)
    Require(textburn_caption_set_box(c, 6, 0x20202080, 0) == TEXTBURN_OK, "box", c);
  if (shape == BoundShape::kClipped)
    Require(textburn_caption_set_offset(c, 200, kHeight / 3) == TEXTBURN_OK, "offset", c);
  return caption;
}

// The bytes of every plane a rectangle of the frame touches, one memset a plane row: what a
// paint of the rectangle cannot do with less memory traffic.
struct PlaneRows {
  std::uint8_t* first = nullptr;
  std::ptrdiff_t stride = 0;
  std::size_t bytes = 0;
  std::int32_t rows = 0;
};

void RowsOf(const textburn_frame& frame, textburn_rect r, PlaneRows out[3]) {
  const textburn_format_info& info = *textburn_format_get_info(frame.format);
  const std::int32_t left = std::max(r.x, 0), top = std::max(r.y, 0);
  const std::int32_t right = std::min(r.x + r.width, frame.width);
  const std::int32_t bottom = std::min(r.y + r.height, frame.height);
  for (int p = 0; p < 3; ++p) out[p] = PlaneRows{};
  if (right <= left || bottom <= top) return;
  for (int p = 0; p < info.planes; ++p) {
    const std::int32_t bw = info.block_width[p];
    const std::int32_t firstBlock = left / bw, endBlock = (right + bw - 1) / bw;
    const std::int32_t firstRow = top >> info.row_shift[p];
    const std::int32_t endRow = ((bottom - 1) >> info.row_shift[p]) + 1;
    out[p].first = frame.plane[p] + static_cast<std::ptrdiff_t>(firstRow) * frame.stride[p] +
                   static_cast<std::ptrdiff_t>(firstBlock) * info.block_bytes[p];
    out[p].stride = frame.stride[p];
    out[p].bytes = static_cast<std::size_t>(endBlock - firstBlock) * info.block_bytes[p];
    out[p].rows = endRow - firstRow;
  }
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The paint and the memset take turns on the same frame, their order swapped every frame (the
// second finds the rows in the cache the first left), each timed on its own, so that the ratio
// holds while the machine's load changes; the benchmark's own time is the paint's.
void PaintBound(benchmark::State& state, textburn_format format, BoundShape shape) {
  Caption caption = BoundCaption(shape);
  YuvFrame frame(format);
  textburn_rect extent;
  Require(textburn_caption_get_extent(caption.get(), kWidth, kHeight, &extent) == TEXTBURN_OK,
          "extent", caption.get());
  PlaneRows planes[3];
  RowsOf(frame.frame, extent, planes);
  auto memsetRows = [&] {
    for (const PlaneRows& plane : planes)
      for (std::int32_t r = 0; r < plane.rows; ++r)
        std::memset(plane.first + r * plane.stride, 0x66, plane.bytes);
  };
  // Spans are found for a caption painted more than once: the first paint is not timed.
  textburn_caption_paint(caption.get(), &frame.frame);
  double paint = 0, bound = 0;
  std::vector<double> ratios;
  bool paintFirst = true;
  for (auto _ : state) {
    auto timeMemset = [&] {
      const Clock::time_point from = Clock::now();
      memsetRows();
      benchmark::ClobberMemory();
      return Seconds(from, Clock::now());
    };
    const double before = paintFirst ? 0 : timeMemset();
    const Clock::time_point t0 = Clock::now();
    textburn_caption_paint(caption.get(), &frame.frame);
    benchmark::ClobberMemory();
    const double painted = Seconds(t0, Clock::now());
    const double set = paintFirst ? timeMemset() : before;
    paintFirst = !paintFirst;
    paint += painted;
    bound += set;
    ratios.push_back(painted / set);
    state.SetIterationTime(painted);
  }
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  const auto average = benchmark::Counter::kAvgIterations;
  state.counters["memset_us"] = benchmark::Counter(bound * 1e6, average);
  state.counters["paint/memset"] = paint / bound;
  state.counters["med_paint/memset"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
  std::size_t bytes = 0;
  for (const PlaneRows& plane : planes) bytes += plane.bytes * static_cast<std::size_t>(plane.rows);
  state.counters["row_KiB"] = static_cast<double>(bytes) / 1024;
}

void PluginProcess(benchmark::State& state, const Format& format) {
  textburn::TextOverlay* overlay = textburn::CreateOverlay(textburn::PlatformGdi());
  std::int32_t width = kWidth, height = -kHeight;  // top row first, as the caption frame
  std::uint16_t bits = format.bits;
  overlay->SetFrameFormat(&width, &height, &bits);
  overlay->SetPixelFormat(format.pluginCode);
  overlay->SetText(kText, static_cast<std::int32_t>(std::strlen(kText)));
  overlay->SetColor(200, 100, 50);
  // The same em size: a negative height is the character height.
  LOGFONTA font{};
  font.lfHeight = -kPixels;
  font.lfWeight = 400;
  std::strcpy(font.lfFaceName, "DejaVu Sans");
  overlay->SetFont(font);
  overlay->SetPosition(kX, kHeight / 3);
  if (!overlay->Prepare()) {
    state.SkipWithError("Prepare failed");
    textburn::DestroyOverlay(overlay);
    return;
  }
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * format.bytes * kHeight, 0x5A);
  for (auto _ : state) {
    overlay->Process(pixels.data());
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  textburn::DestroyOverlay(overlay);
}

// Keeps each run's time per iteration, then prints the pairs' ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // A single run's time, or the median of repetitions when there are any.
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median)
        times_[run.run_name.str()] = run.GetAdjustedCPUTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* format : {"bgr24", "bgrx"}) {
      const std::string mono = std::string("MonoFill/") + format;
      const std::string process = std::string("PluginProcess/") + format;
      if (times_.count(mono) && times_.count(process))
        std::printf("mono fill / plug-in Process, %s: %.3f\n", format,
                    times_[mono] / times_[process]);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("TimecodeText", TimecodeText);
  for (const Format* format : {&kBgr24, &kBgrx}) {
    const std::string name = format->name;
    benchmark::RegisterBenchmark(("CaptionOutlineBox/" + name).c_str(), CaptionOutlineBox, *format);
    benchmark::RegisterBenchmark(("Timecode/" + name).c_str(), Timecode, *format);
    benchmark::RegisterBenchmark(("TimecodeMarkup/" + name).c_str(), TimecodeMarkup, *format);
    const std::pair<const char*, Styling> styled[] = {{"PlainBold", Styling::kPlainBold},
                                                      {"MarkupBold", Styling::kMarkupBold},
                                                      {"PlainOutline", Styling::kPlain},
                                                      {"ColouredWord", Styling::kColouredWord},
                                                      {"WrappedOutline", Styling::kWrapped}};
    for (const auto& [label, which] : styled)
      benchmark::RegisterBenchmark((std::string(label) + "/" + name).c_str(), StyledCaption,
                                   *format, which);
    benchmark::RegisterBenchmark(("MonoFill/" + name).c_str(), MonoFill, *format);
    benchmark::RegisterBenchmark(("PluginProcess/" + name).c_str(), PluginProcess, *format);
  }
  benchmark::RegisterBenchmark("MonoFill/i420", MonoFillYuv, TEXTBURN_FORMAT_I420);
  benchmark::RegisterBenchmark("MonoFill/nv12", MonoFillYuv, TEXTBURN_FORMAT_NV12);
  const std::pair<const char*, textburn_format> bounded[] = {{"bgrx", TEXTBURN_FORMAT_BGRX},
                                                             {"bgr24", TEXTBURN_FORMAT_BGR24},
                                                             {"i420", TEXTBURN_FORMAT_I420},
                                                             {"nv12", TEXTBURN_FORMAT_NV12}};
  const std::pair<const char*, BoundShape> shapes[] = {{"outline", BoundShape::kOutline},
                                                       {"outline_box", BoundShape::kOutlineBox},
                                                       {"clipped", BoundShape::kClipped}};
  for (const auto& [name, format] : bounded)
    for (const auto& [label, shape] : shapes)
      benchmark::RegisterBenchmark((std::string("PaintBound/") + name + "/" + label).c_str(),
                                   PaintBound, format, shape)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
