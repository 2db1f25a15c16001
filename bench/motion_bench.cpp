// Captions that move, fade and roll beside the same captions standing still, 1920x1080 BGRX:
// the ticker expression evaluated alone; a 40-character caption with an outline and a box
// drifting through every quarter-pixel phase, and fading; credits of one text wrapped into 200
// lines rolling up the frame beside a still caption of the lines that cover it. Each caption alone,
// then each pair painted in turn frame by frame in one benchmark (Pair/; the drift and the fade
// again in I420, Pair/i420/), whose ratios end the output. The drift on halves (4 image sets)
// beside the drift on quarters (16) shows what the images of every phase cost where they
// outgrow the cache.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "caption/expression.h"
#include "textburn/caption.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kFps = 25;
const char kText[] = "CAM 2 | 2024-05-17 10:24:56.120 | Hall B";

struct CaptionDeleter {
  void operator()(textburn_caption* caption) const { textburn_caption_free(caption); }
};
using Caption = std::unique_ptr<textburn_caption, CaptionDeleter>;

void Require(textburn_status status, const char* what, textburn_caption* caption) {
  if (status == TEXTBURN_OK) return;
  std::fprintf(stderr, "motion_bench: %s failed: %s\n", what,
               caption ? textburn_caption_last_error(caption) : "");
  std::abort();
}

struct Frame {
  std::vector<std::uint8_t> pixels;
  textburn_frame frame{};

  explicit Frame(textburn_format format = TEXTBURN_FORMAT_BGRX) {
    textburn_buffer_planes planes;
    if (textburn_format_planes(format, kWidth, kHeight, TEXTBURN_BUFFER_FFMPEG, &planes) !=
        TEXTBURN_OK)
      std::abort();
    pixels.assign(planes.size, 0x5A);
    if (textburn_frame_from_buffer(&frame, format, kWidth, kHeight, TEXTBURN_BUFFER_FFMPEG,
                                   pixels.data()) != TEXTBURN_OK)
      std::abort();
  }
};

void ExpressionTicker(benchmark::State& state) {
  textburn::caption::Expression expression;
  std::string message;
  if (!expression.Compile("w-mod(t*100,w+tw)", &message)) std::abort();
  textburn::caption::ExprValues values;
  values[textburn::caption::ExprVariable::kFrameWidth] = kWidth;
  values[textburn::caption::ExprVariable::kTextWidth] = 1100;
  long n = 0;
  for (auto _ : state) {
    values[textburn::caption::ExprVariable::kTime] = static_cast<double>(n++) / kFps;
    benchmark::DoNotOptimize(expression.Evaluate(values));
  }
}

Caption Styled(const std::string& text, int pixels, int wrap = 0) {
  Caption caption(textburn_caption_new());
  if (!caption) std::abort();
  textburn_caption* c = caption.get();
  Require(textburn_caption_set_size(c, pixels), "set_size", c);
  Require(textburn_caption_set_fill(c, 0xF0E0C0FF), "set_fill", c);
  Require(textburn_caption_set_outline(c, 2, 0x000000FF), "set_outline", c);
  if (wrap > 0) Require(textburn_caption_set_wrap(c, TEXTBURN_WRAP_WORD, wrap), "set_wrap", c);
  Require(textburn_caption_set_text(c, text.data(), text.size()), "set_text", c);
  return caption;
}

// How a caption of a pair is placed and faded.
enum class Kind {
  kStill,             // at 100,400, by expressions that read no time
  kMoving,            // a slow drift through every quarter-pixel phase on both axes
  kStepping,          // the same drift in whole pixels
  kSliding,           // the drift across only, through the four phases of one axis
  kStillTranslucent,  // still, at the fade's mean opacity
  kFading,            // still, its opacity a sine between 0.2 and 1
  kCreditsStill,      // a text wrapped into lines of 32 pixels past the frame's foot: a frame-full
  kCreditsRolling,    // a longer one wrapped into 200 lines rolling up at 60 px/s
  kCreditsStepping,   // the same in whole pixels
  kStillBetween,      // still, a quarter right and a half down of kStill
  kCreditsBetween,    // as kCreditsStill, a half pixel down
  kMovingHalves,      // kMoving on a grid of halves: 4 image sets in place of 16
};

// Credits as one text, wrapped at kCreditsWidth: `entries` roles and names in a row.
constexpr int kCreditsWidth = 1000;

std::string CreditText(int entries) {
  static const char* const kRoles[] = {"Director of Photography", "Gaffer",    "Best Boy Grip",
                                       "Sound Recordist",         "Colourist", "Script Supervisor"};
  std::string text;
  for (int i = 0; i < entries; ++i) {
    if (i > 0) text += "   ";
    text += std::string(kRoles[i % 6]) + ": Person " + std::to_string(1000 + i * 37) + ".";
  }
  return text;
}

Caption Credits(int entries) {
  Caption caption = Styled(CreditText(entries), 32, kCreditsWidth);
  textburn_caption* c = caption.get();
  Require(textburn_caption_set_anchor(c, TEXTBURN_ANCHOR_TOP), "set_anchor", c);
  Require(textburn_caption_set_align(c, TEXTBURN_ALIGN_CENTER), "set_align", c);
  return caption;
}

int BlockHeight(textburn_caption* caption) {
  textburn_rect extent{};
  Require(textburn_caption_get_extent(caption, kWidth, kHeight, &extent), "get_extent", caption);
  return extent.height;
}

// The entries of the rolling credits (200 wrapped lines or more) and of the still ones (the
// fewest whose lines reach past the frame's foot: a frame-full), found once.
struct CreditSizes {
  int rolling = 0;
  int still = 0;
  int lines = 0;
};

const CreditSizes& Sizes() {
  static const CreditSizes sizes = [] {
    CreditSizes found;
    Caption one = Styled("A", 32), two = Styled("A\nA", 32);
    const int pitch = BlockHeight(two.get()) - BlockHeight(one.get());
    for (int entries = 10;; entries += 10) {
      const int height = BlockHeight(Credits(entries).get());
      if (found.still == 0 && height > kHeight) found.still = entries;
      if (height >= 200 * pitch) {
        found.rolling = entries;
        found.lines = height / pitch;
        std::fprintf(stderr, "credits: %d entries in about %d lines, a frame-full %d entries\n",
                     found.rolling, found.lines, found.still);
        return found;
      }
    }
  }();
  return sizes;
}

Caption Make(Kind kind) {
  const bool credits = kind == Kind::kCreditsStill || kind == Kind::kCreditsRolling ||
                       kind == Kind::kCreditsStepping || kind == Kind::kCreditsBetween;
  const bool frameFull = kind == Kind::kCreditsStill || kind == Kind::kCreditsBetween;
  Caption caption =
      credits ? Credits(frameFull ? Sizes().still : Sizes().rolling) : Styled(kText, 48);
  textburn_caption* c = caption.get();
  if (credits) {
    if (kind == Kind::kCreditsRolling)
      Require(textburn_caption_set_y_expr(c, "-mod(t*60,th-h)"), "set_y_expr", c);
    if (kind == Kind::kCreditsBetween)
      Require(textburn_caption_set_y_expr(c, "0.5"), "set_y_expr", c);
    if (kind == Kind::kCreditsStepping)
      Require(textburn_caption_set_y_expr(c, "-floor(mod(t*60,th-h))"), "set_y_expr", c);
    return caption;
  }
  Require(textburn_caption_set_box(c, 6, 0x20202080, 0), "set_box", c);
  const char* x = "100";
  const char* y = "400";
  if (kind == Kind::kMovingHalves) Require(textburn_caption_set_phases(c, 2, 2), "set_phases", c);
  if (kind == Kind::kMoving || kind == Kind::kMovingHalves) {
    x = "100+mod(t*10,400)";
    y = "400+mod(t*7,200)";
  } else if (kind == Kind::kSliding) {
    x = "100+mod(t*10,400)";
  } else if (kind == Kind::kStillBetween) {
    x = "100.25";
    y = "400.5";
  } else if (kind == Kind::kStepping) {
    x = "100+floor(mod(t*10,400))";
    y = "400+floor(mod(t*7,200))";
  }
  Require(textburn_caption_set_x_expr(c, x), "set_x_expr", c);
  Require(textburn_caption_set_y_expr(c, y), "set_y_expr", c);
  if (kind == Kind::kStillTranslucent)
    Require(textburn_caption_set_alpha_expr(c, "0.6"), "set_alpha_expr", c);
  if (kind == Kind::kFading)
    Require(textburn_caption_set_alpha_expr(c, "0.6+0.4*sin(t)"), "set_alpha_expr", c);
  return caption;
}

// One frame of a caption at frame n: its time set, then painted.
void PaintAt(textburn_caption* caption, Frame* frame, long n) {
  textburn_caption_set_time(caption, n, static_cast<double>(n) / kFps);
  textburn_caption_paint(caption, &frame->frame);
  benchmark::DoNotOptimize(frame->pixels.data());
  benchmark::ClobberMemory();
}

void Alone(benchmark::State& state, Kind kind, textburn_format format) {
  Caption caption = Make(kind);
  Frame frame(format);
  long n = 0;
  for (auto _ : state) PaintAt(caption.get(), &frame, n++);
}

// The two captions of a pair painted frame by frame in turn, each timed, so that a machine
// whose load changes meets both alike; "ratio" is the second's time over the first's.
void Pair(benchmark::State& state, Kind base, Kind other, textburn_format format) {
  Caption first = Make(base);
  Caption second = Make(other);
  Frame frameFirst(format), frameSecond(format);
  using Clock = std::chrono::steady_clock;
  Clock::duration timeFirst{}, timeSecond{};
  long n = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    PaintAt(first.get(), &frameFirst, n);
    const auto middle = Clock::now();
    PaintAt(second.get(), &frameSecond, n);
    const auto end = Clock::now();
    timeFirst += middle - start;
    timeSecond += end - middle;
    ++n;
  }
  state.counters["ratio"] = static_cast<double>(timeSecond.count()) / timeFirst.count();
}

// Prints each pair's ratio (the median over repetitions, when there are any) at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const auto ratio = run.counters.find("ratio");
      if ((run.run_type == Run::RT_Iteration || median) && ratio != run.counters.end())
        ratios_[run.run_name.str()] = ratio->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, ratio] : ratios_) std::printf("%s: %.3f\n", name.c_str(), ratio);
  }

 private:
  std::map<std::string, double> ratios_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("ExpressionTicker", ExpressionTicker);
  const struct {
    const char* name;
    Kind kind;
  } alone[] = {{"still", Kind::kStill},
               {"moving", Kind::kMoving},
               {"stepping", Kind::kStepping},
               {"sliding", Kind::kSliding},
               {"still_translucent", Kind::kStillTranslucent},
               {"fading", Kind::kFading},
               {"credits_still", Kind::kCreditsStill},
               {"still_between", Kind::kStillBetween},
               {"credits_rolling", Kind::kCreditsRolling},
               {"credits_stepping", Kind::kCreditsStepping}};
  for (const auto& a : alone)
    benchmark::RegisterBenchmark((std::string("Caption/") + a.name).c_str(), Alone, a.kind,
                                 TEXTBURN_FORMAT_BGRX);
  // The drift's captions alone in 4:2:0 too, for a profile of one of them.
  for (const auto& a : alone) {
    if (a.kind == Kind::kStill || a.kind == Kind::kMoving || a.kind == Kind::kStillBetween)
      benchmark::RegisterBenchmark((std::string("Caption/i420/") + a.name).c_str(), Alone, a.kind,
                                   TEXTBURN_FORMAT_I420);
  }
  const struct {
    const char* name;
    Kind base;
    Kind other;
  } pairs[] = {{"moving/still", Kind::kStill, Kind::kMoving},
               {"stepping/still", Kind::kStill, Kind::kStepping},
               {"sliding/still", Kind::kStill, Kind::kSliding},
               {"fading/still_translucent", Kind::kStillTranslucent, Kind::kFading},
               {"fading/still", Kind::kStill, Kind::kFading},
               {"moving/still_between", Kind::kStillBetween, Kind::kMoving},
               {"moving_halves/still", Kind::kStill, Kind::kMovingHalves},
               {"credits_rolling/credits_still", Kind::kCreditsStill, Kind::kCreditsRolling},
               {"credits_stepping/credits_still", Kind::kCreditsStill, Kind::kCreditsStepping},
               {"credits_between/credits_still", Kind::kCreditsStill, Kind::kCreditsBetween}};
  for (const auto& p : pairs)
    benchmark::RegisterBenchmark((std::string("Pair/") + p.name).c_str(), Pair, p.base, p.other,
                                 TEXTBURN_FORMAT_BGRX);
  // The drift and the fade in 4:2:0, whose writers walk luma and chroma apart.
  for (const auto& p : pairs) {
    if (p.base != Kind::kStill && p.base != Kind::kStillBetween) continue;
    benchmark::RegisterBenchmark((std::string("Pair/i420/") + p.name).c_str(), Pair, p.base,
                                 p.other, TEXTBURN_FORMAT_I420);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
