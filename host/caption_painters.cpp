// The caption engine's painters, shared by `video` and `burn`: each caption's options read into
// a request, the stream's clock, and the painter (or stack of painters) they make.
#include "host/caption_painters.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <thread>
#include <utility>

#include "host/ass_subtitles.h"
#include "host/banded_blend.h"
#include "host/file_io.h"
#include "host/live_text_file.h"
#include "host/painter_stack.h"
#include "host/subtitle_file.h"
#include "host/subtitle_painter.h"

namespace textburn::host {

namespace {

constexpr std::size_t kMaxSubtitleFileBytes = std::size_t{64} << 20;

Band Clipped(const textburn_rect& rect, std::int32_t height) {
  if (rect.width <= 0 || rect.height <= 0) return Band{};
  const std::int64_t bottom = std::int64_t{rect.y} + rect.height;
  return Band{std::max(rect.y, 0),
              static_cast<std::int32_t>(std::clamp<std::int64_t>(bottom, 0, height))};
}

// The caption engine: a fixed text, a template expanded per frame, or a text file read again
// when it changes (an .srt or .vtt file's cues are host/subtitle_painter's). The text is set (and
// so shaped and rasterised) only when it changes; a caption that moves or fades by its expressions
// is told each frame's number and time, and names its band anew each frame.
class CaptionPainter : public FramePainter {
 public:
  CaptionPainter(CaptionPointer caption, const textburn_frame& frame, const StreamClock& clock)
      : caption_(std::move(caption)), frame_(frame), clock_(clock) {}

  void UseTemplate(const textburn_template* text) {
    template_ = text;
    expanded_.assign(textburn_template_capacity(text), '\0');
  }
  // `framesPerSecond` 0: the stream has no rate (and the expressions read no t).
  void Move(double framesPerSecond) {
    moving_ = true;
    framesPerSecond_ = framesPerSecond;
  }
  void Reload(const std::string& path) { live_.emplace(path, kMaxTextFileBytes); }

  bool Prepare(std::int64_t number, Band* band, std::string* error) override {
    if (moving_) {
      const double seconds =
          framesPerSecond_ > 0 ? static_cast<double>(number) / framesPerSecond_ : 0;
      textburn_caption_set_time(caption_.get(), number, seconds);
    }
    if (live_) TakeReloaded();
    const std::string* text = nullptr;
    if (template_) {
      const textburn_template_values values = {
          number, number, textburn_template_frame_time(template_, number), TEXTBURN_TIME_NONE};
      expanded_.resize(expanded_.capacity());
      expanded_.resize(
          textburn_template_expand(template_, &values, expanded_.data(), expanded_.size()));
      text = &expanded_;
    } else if (fixed_) {
      text = &*fixed_;
    }
    if (!known_ || moving_ || (text && *text != current_)) {
      if (text && (!known_ || *text != current_)) {
        if (textburn_caption_set_text(caption_.get(), text->data(), text->size()) != TEXTBURN_OK) {
          // A reloaded text the caption cannot take keeps the one shown; the run goes on.
          if (fixed_ && text == &*fixed_) {
            std::string warning;
            live_->Refuse(textburn_caption_last_error(caption_.get()), &warning);
            if (!warning.empty()) ReportWarnings({warning});
            fixed_ = current_;
          } else {
            *error = "frame " + std::to_string(number) + ": " +
                     textburn_caption_last_error(caption_.get());
            return false;
          }
        } else {
          current_.assign(*text);
        }
      }
      textburn_rect extent;
      if (textburn_caption_get_extent(caption_.get(), frame_.width, frame_.height, &extent) !=
          TEXTBURN_OK) {
        *error = textburn_caption_last_error(caption_.get());
        return false;
      }
      band_ = Clipped(extent, frame_.height);
      known_ = true;
      // A moving caption comes and goes past the edges by design.
      if (!cutReported_ && !moving_) {
        const CaptionCut cut = DescribeCut(extent.x, extent.y, extent.width, extent.height,
                                           frame_.width, frame_.height, "frame");
        if (!cut.message.empty()) {
          ReportWarnings({"frame " + std::to_string(number) + ": " + cut.message});
          cutReported_ = true;  // once: a changing text would say it on every frame
        }
      }
    }
    *band = band_;
    return true;
  }

  bool Paint(int plane, std::string* error) override {
    if (textburn_caption_paint_planes(caption_.get(), &frame_, PlanesOf(plane)) == TEXTBURN_OK)
      return true;
    *error = textburn_caption_last_error(caption_.get());
    return false;
  }

 private:
  // Looks at the text file once: a new whole version becomes the text, or the template when
  // it has fields; one that cannot be read or parsed keeps the text shown, with a warning.
  void TakeReloaded() {
    std::string text, warning;
    if (live_->Poll(&text, &warning)) {
      TemplatePointer fields(textburn_template_new());
      const bool parsed =
          fields && textburn_template_parse(fields.get(), text.data(), text.size()) == TEXTBURN_OK;
      if (parsed) clock_.Apply(fields.get());
      if (!parsed) {
        live_->Refuse(fields ? textburn_template_last_error(fields.get()) : "out of memory",
                      &warning);
      } else if (textburn_template_fields(fields.get()) != 0) {
        reloaded_ = std::move(fields);
        UseTemplate(reloaded_.get());
        fixed_.reset();
      } else {
        // A text without per-frame fields is its one expansion ("%%" a percent sign).
        std::string fixed(textburn_template_capacity(fields.get()), '\0');
        const textburn_template_values values = {0, 0, 0, TEXTBURN_TIME_NONE};
        fixed.resize(textburn_template_expand(fields.get(), &values, fixed.data(), fixed.size()));
        template_ = nullptr;
        fixed_ = std::move(fixed);
      }
    }
    if (!warning.empty()) ReportWarnings({warning});
  }

  CaptionPointer caption_;
  const textburn_frame& frame_;
  const StreamClock& clock_;
  const textburn_template* template_ = nullptr;
  TemplatePointer reloaded_;
  std::optional<std::string> fixed_;  // a reloaded text without fields
  std::optional<LiveTextFile> live_;
  std::string expanded_, current_;
  bool moving_ = false;
  double framesPerSecond_ = 0;
  bool known_ = false;
  bool cutReported_ = false;
  Band band_;
};

// libass renders the file's events; the compose layer blends its images, in bands of rows on
// several threads (a typeset script can put hundreds of overlapping images on a frame).
class AssPainter : public FramePainter {
 public:
  AssPainter(const textburn_frame& frame, const StreamClock& clock)
      : blender_(BlendThreads()), frame_(frame), clock_(clock) {}

  bool Load(const std::string& path, std::string* error) {
    return blender_.Ready(error) && subtitles_.Load(path, frame_.width, frame_.height, error);
  }

  // While libass reports the same images, the bands keep them with the runs they found once
  // and the band of rows painted stays as it was.
  bool Prepare(std::int64_t number, Band* band, std::string*) override {
    bool changed = false;
    const std::vector<textburn_image>& images = subtitles_.Render(clock_.CueTime(number), &changed);
    if (changed) {
      blender_.Keep(images);
      std::int64_t top = frame_.height, bottom = 0;
      for (const textburn_image& image : images) {
        top = std::min<std::int64_t>(top, image.y);
        bottom = std::max<std::int64_t>(bottom, std::int64_t{image.y} + image.height);
      }
      band_.top = static_cast<std::int32_t>(std::max<std::int64_t>(top, 0));
      band_.bottom = static_cast<std::int32_t>(std::min<std::int64_t>(bottom, frame_.height));
    }
    *band = band_;
    return true;
  }

  bool Paint(int plane, std::string* error) override {
    return blender_.Blend(frame_, PlanesOf(plane), error);
  }

 private:
  static int BlendThreads() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  }

  BandedBlend blender_;
  const textburn_frame& frame_;
  const StreamClock& clock_;
  AssSubtitles subtitles_;
  Band band_;
};

bool EndsWith(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const char c = text[text.size() - tail.size() + i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != tail[i]) return false;
  }
  return true;
}

// Cues go at the bottom centre with an outline unless the options say otherwise, at the size,
// outline and margins ffmpeg's SubRip script gives them in libass (16, 1 and 10 units of its
// 384 by 288), so the same file lands in the same place. The size is a line's height here;
// SizeAsLibass makes it the em the caption takes.
void PlaceCues(std::int32_t width, std::int32_t height, CaptionOptions* options,
               SubtitleLook* look) {
  if (!options->anchor) options->anchor = TEXTBURN_ANCHOR_BOTTOM;
  if (!options->align) options->align = TEXTBURN_ALIGN_CENTER;
  if (!options->size) options->size = std::max<double>(12, static_cast<double>(height) / 18);
  if (!options->outline) options->outline = std::max(1.0, *options->size / 16);
  const auto units = [](std::int32_t size, std::int64_t script) {
    return static_cast<std::int32_t>(std::max<std::int64_t>(4, (size * 10 + script / 2) / script));
  };
  look->marginX = options->margin ? *options->margin : units(width, 384);
  look->marginY = options->margin ? *options->margin : units(height, 288);
}

// Gives the caption the expressions its motion options make; the option at fault names a
// refusal.
bool SetMotion(const CaptionRequest& request, const CaptionStream& stream, const StreamClock& clock,
               textburn_caption* caption, std::string* error) {
  const MotionOptions& motion = request.motion;
  const FrameRate& rate = stream.rate;
  // The frame whose %{timecode} the timecode is: the stream clock's start, rate and drop-frame.
  const TimecodeToFrame toFrame = [&](const std::string& timecode, std::int64_t* frame,
                                      std::string* why) {
    if (rate.numerator <= 0) {
      *why = "timecodes need the frame rate: give --rate";
      return false;
    }
    if (textburn_template_timecode_frame(clock.times.get(), timecode.c_str(), frame) !=
        TEXTBURN_OK) {
      *why = textburn_template_last_error(clock.times.get());
      return false;
    }
    if (*frame < 0) {
      *why = "'" + timecode + "' is before the first frame's timecode";
      return false;
    }
    return true;
  };
  const double fps = rate.numerator > 0 ? static_cast<double>(rate.numerator) /
                                              static_cast<double>(rate.denominator)
                                        : 0.0;
  MotionExpressions expressions;
  if (!ResolveMotion(motion, fps, toFrame, &expressions, error)) return false;
  const struct {
    const std::string& source;
    textburn_status (*set)(textburn_caption*, const char*);
    const char* option;
  } sets[] = {
      {expressions.x, textburn_caption_set_x_expr, motion.x.empty() ? "--scroll" : "--x"},
      {expressions.y, textburn_caption_set_y_expr, motion.y.empty() ? "--scroll" : "--y"},
      {expressions.alpha, textburn_caption_set_alpha_expr,
       motion.alpha.empty() ? "--fade" : "--alpha"},
      {expressions.enable, textburn_caption_set_enable_expr, "--enable"},
  };
  // Before the expressions, so that the phases are rasterised once.
  if (textburn_caption_set_phases(caption, expressions.phasesAcross, expressions.phasesDown) !=
      TEXTBURN_OK) {
    *error = std::string(motion.phasesAcross ? "--phases: " : "--scroll: ") +
             textburn_caption_last_error(caption);
    return false;
  }
  for (const auto& set : sets) {
    if (set.source.empty()) continue;
    if (set.set(caption, set.source.c_str()) != TEXTBURN_OK) {
      *error = std::string(set.option) + ": " + textburn_caption_last_error(caption);
      return false;
    }
  }
  return true;
}

// A cue's size as libass takes an ASS script's: the height of a line (the font's ascender and
// descender), where the caption's size is the em. Measured at a large size, where rounding to
// whole pixels is small beside it; `caption` holds no text yet. False with `error` when the
// caption refuses a size.
constexpr double kMeasured = 512;

// The height of a line of the caption's font at kMeasured pixels to the em; 0 when the caption
// cannot say. Leaves the caption at that size, with a text.
std::int32_t LineHeightAtMeasure(textburn_caption* caption, const CaptionOptions& options) {
  textburn_rect line;
  const bool ok = textburn_caption_set_size(caption, kMeasured) == TEXTBURN_OK &&
                  textburn_caption_set_text(caption, "X", 1) == TEXTBURN_OK &&
                  textburn_caption_get_block(caption, 1 << 14, 1 << 14, &line) == TEXTBURN_OK;
  return ok ? std::max(0, line.height - 2 * std::max(0, options.box.value_or(0))) : 0;
}

bool SizeAsLibass(textburn_caption* caption, const CaptionOptions& options, double* size,
                  std::string* error) {
  const std::int32_t height = LineHeightAtMeasure(caption, options);
  const bool ok = height > 0;
  if (ok) *size = std::clamp(*size * kMeasured / height, 1.0, double{TEXTBURN_MAX_SIZE});
  if (!ok || textburn_caption_set_text(caption, "", 0) != TEXTBURN_OK ||
      textburn_caption_set_size(caption, *size) != TEXTBURN_OK) {
    *error = textburn_caption_last_error(caption);
    return false;
  }
  return true;
}

std::unique_ptr<FramePainter> MakeSubtitlePainter(const CaptionRequest& request,
                                                  const CaptionStream& stream,
                                                  const StreamClock& clock,
                                                  const textburn_frame& target, bool moving,
                                                  std::string* error) {
  CaptionOptions options = request.options;
  SubtitleLook look;
  PlaceCues(stream.width, stream.height, &options, &look);
  look.dx = options.dx;
  look.dy = options.dy;
  // Cues wrap to their room unless told otherwise, as other subtitle renderers do.
  look.wrapMode = options.wrapMode;
  look.wrapWidth = options.wrap.value_or(0);
  options.wrap.reset();
  options.text.clear();
  options.frameWidth = stream.width;
  // The first caption is made now, so that options it refuses are found before any frame.
  std::vector<std::string> warnings = options.warnings;
  CaptionPointer first = MakeCaption(options, &warnings, error);
  if (!first || (moving && !SetMotion(request, stream, clock, first.get(), error))) return nullptr;
  if (!request.options.size && !SizeAsLibass(first.get(), options, &*options.size, error))
    return nullptr;
  ReportWarnings(warnings);
  SubtitleRules rules;
  rules.webVtt = EndsWith(request.subtitles, ".vtt");
  rules.textLimit = TEXTBURN_CAPTION_MAX_TEXT;
  // ffmpeg's SubRip script gives its cues a size of 16 units.
  rules.sizeUnit = *options.size / 16;
  // Another face (face=, \fn) has lines of the cue's height, as libass sizes it: each measured
  // once, by a caption of its own, while the file is read.
  std::vector<std::string> said;  // the first caption's warnings again
  CaptionPointer measuring = MakeCaption(options, &said, error);
  if (!measuring) return nullptr;
  const std::int32_t ownHeight = LineHeightAtMeasure(measuring.get(), options);
  rules.faceScale = [&measuring, &options, ownHeight](const std::string& face) {
    if (ownHeight <= 0 || textburn_caption_set_font(measuring.get(), face.c_str()) != TEXTBURN_OK)
      return 1.0;
    const std::int32_t height = LineHeightAtMeasure(measuring.get(), options);
    return height > 0 ? static_cast<double>(ownHeight) / height : 1.0;
  };
  rules.placement.column = *options.anchor % 3;
  rules.placement.row = *options.anchor / 3;
  std::vector<std::uint8_t> data;
  if (!ReadWholeFile(request.subtitles, kMaxSubtitleFileBytes, &data, error)) return nullptr;
  std::vector<SubtitleCue> cues;
  std::vector<std::string> problems;
  if (!ParseSubtitles(std::string(data.begin(), data.end()), rules, &cues, &problems, error)) {
    *error = request.subtitles + ": " + *error;
    return nullptr;
  }
  for (std::string& problem : problems) problem = request.subtitles + ": " + problem;
  ReportWarnings(problems);
  // Its warnings were the first caption's.
  auto make = [options, moving, &request, &stream, &clock](std::string* why) {
    std::vector<std::string> again;
    CaptionPointer caption = MakeCaption(options, &again, why);
    if (caption && moving && !SetMotion(request, stream, clock, caption.get(), why))
      caption.reset();
    return caption;
  };
  auto painter = std::make_unique<SubtitlePainter>(
      std::move(cues), request.subtitles, target, look, make,
      [&clock](std::int64_t frame) { return clock.CueTime(frame); });
  painter->Keep(std::move(first));
  return painter;
}

std::unique_ptr<FramePainter> MakeOneCaption(const CaptionRequest& request,
                                             const CaptionStream& stream, const StreamClock& clock,
                                             const textburn_frame& target, std::string* error) {
  if (request.assFile) {
    auto ass = std::make_unique<AssPainter>(target, clock);
    if (!ass->Load(request.subtitles, error)) return nullptr;
    return ass;
  }
  const MotionOptions& motion = request.motion;
  const bool moving = !motion.x.empty() || !motion.y.empty() || !motion.alpha.empty() ||
                      !motion.enable.empty() || motion.from || motion.fadeIn ||
                      !motion.scroll.empty();
  const FrameRate& rate = stream.rate;
  const double framesPerSecond = rate.numerator > 0 ? static_cast<double>(rate.numerator) /
                                                          static_cast<double>(rate.denominator)
                                                    : 0.0;
  if (!request.subtitles.empty()) {
    std::unique_ptr<FramePainter> painter =
        MakeSubtitlePainter(request, stream, clock, target, moving, error);
    if (painter && moving) static_cast<SubtitlePainter&>(*painter).Move(framesPerSecond);
    return painter;
  }
  CaptionOptions options = request.options;
  options.frameWidth = stream.width;
  std::vector<std::string> warnings = options.warnings;
  const textburn_template* fields = request.textTemplate.get();
  const bool perFrame = textburn_template_fields(fields) != 0;
  if (perFrame) {
    options.text.clear();
  } else {
    // A fixed text is its one expansion: "%%" is a percent sign in it too.
    options.text.resize(textburn_template_capacity(fields));
    const textburn_template_values values = {0, 0, 0, TEXTBURN_TIME_NONE};
    options.text.resize(
        textburn_template_expand(fields, &values, options.text.data(), options.text.size()));
  }
  CaptionPointer caption = MakeCaption(options, &warnings, error);
  if (!caption) return nullptr;
  ReportWarnings(warnings);
  if (moving && !SetMotion(request, stream, clock, caption.get(), error)) return nullptr;
  auto engine = std::make_unique<CaptionPainter>(std::move(caption), target, clock);
  if (perFrame) engine->UseTemplate(fields);
  if (moving) engine->Move(framesPerSecond);
  if (!request.textFile.empty()) engine->Reload(request.textFile);
  return engine;
}

}  // namespace

bool StreamClock::Apply(textburn_template* text) const {
  return textburn_template_set_clock(text, rate.numerator, rate.denominator, start.c_str(),
                                     dropFrame) == TEXTBURN_OK;
}

std::int64_t StreamClock::CueTime(std::int64_t frame) const {
  const std::int64_t time = textburn_template_frame_time(times.get(), frame);
  return time == TEXTBURN_TIME_NONE ? std::numeric_limits<std::int64_t>::max() : time / 1000000;
}

std::unique_ptr<FramePainter> MakeCaptionPainter(const std::vector<CaptionRequest>& captions,
                                                 const CaptionStream& stream,
                                                 const StreamClock& clock,
                                                 const textburn_frame& target, std::string* error) {
  if (captions.size() == 1) return MakeOneCaption(captions[0], stream, clock, target, error);
  auto stack = std::make_unique<PainterStack>();
  for (std::size_t i = 0; i < captions.size(); ++i) {
    std::unique_ptr<FramePainter> painter =
        MakeOneCaption(captions[i], stream, clock, target, error);
    if (!painter) {
      *error = "caption " + std::to_string(i + 1) + ": " + *error;
      return nullptr;
    }
    stack->Add(std::move(painter));
  }
  return stack;
}

std::optional<std::string> ReadCaptionRequest(const ParsedArguments& parsed,
                                              std::vector<CaptionRequest>* captions) {
  CaptionRequest caption;
  std::string error;
  const std::string& subtitles = caption.subtitles =
      parsed.Has("subtitles") ? parsed.Value("subtitles") : "";
  caption.assFile = EndsWith(subtitles, ".ass") || EndsWith(subtitles, ".ssa");
  if (!subtitles.empty() && !caption.assFile && !EndsWith(subtitles, ".srt") &&
      !EndsWith(subtitles, ".vtt")) {
    return "--subtitles: " + subtitles + ": unknown kind of file (use .srt, .vtt, .ass or .ssa)";
  }
#if !defined(TEXTBURN_HOST_LIBASS)
  if (caption.assFile) return "--subtitles: " + subtitles + ": " + kAssNeedsLibass;
#endif
  if (!subtitles.empty() && (parsed.Has("text") || parsed.Has("text-file"))) {
    return std::string("--subtitles and --text: give one of them");
  }
  if (!ReadCaptionOptions(parsed, subtitles.empty(), &caption.options, &error)) return error;
  if (!ReadMotionOptions(parsed, &caption.motion, &error)) return error;
  if (caption.assFile &&
      (!caption.motion.x.empty() || !caption.motion.y.empty() || !caption.motion.scroll.empty() ||
       caption.motion.fadeIn || !caption.motion.alpha.empty() || parsed.Has("enable"))) {
    return std::string(
        "--subtitles with an .ass or .ssa file places and times its own events: "
        "no --x, --y, --alpha, --enable, --fade or --scroll");
  }
  caption.textTemplate.reset(textburn_template_new());
  if (!caption.textTemplate) return std::string("out of memory");
  const std::string& text = caption.options.text;
  if (textburn_template_parse(caption.textTemplate.get(), text.data(), text.size()) !=
      TEXTBURN_OK) {
    return std::string("--text: ") + textburn_template_last_error(caption.textTemplate.get());
  }
  if (caption.motion.reload) caption.textFile = parsed.Value("text-file");
  captions->push_back(std::move(caption));
  return std::nullopt;
}

std::optional<std::string> SetClock(const std::vector<CaptionRequest>& captions,
                                    const CaptionStream& stream, StreamClock* clock) {
  const bool rated = stream.rate.numerator > 0;
  for (const CaptionRequest& caption : captions) {
    if (rated) break;
    const bool timed = (textburn_template_fields(caption.textTemplate.get()) &
                        (TEXTBURN_FIELD_TIMECODE | TEXTBURN_FIELD_TIME)) != 0;
    if (timed || !caption.subtitles.empty()) {
      return std::string(caption.subtitles.empty() ? "%{timecode} and %{time} need"
                                                   : "--subtitles needs") +
             " the frame rate: give --rate";
    }
    if (caption.motion.needsRate()) {
      return std::string(
          "t in --x, --y, --alpha and --enable, --enable FROM-TO in seconds, --fade and "
          "--scroll need the frame rate: give --rate");
    }
  }
  if (!rated) {
    if (!stream.startTimecode.empty()) {
      return std::string("--start-timecode needs the frame rate: give --rate");
    }
    if (stream.dropFrame) return std::string("--drop-frame needs the frame rate: give --rate");
    return std::nullopt;
  }
  const FrameRate& rate = clock->rate = stream.rate;
  // The switch first, on its own, so that a refusal names the option at fault.
  textburn_template* times = clock->times.get();
  if (textburn_template_set_clock(times, rate.numerator, rate.denominator, nullptr,
                                  stream.dropFrame) != TEXTBURN_OK) {
    return std::string("--drop-frame: ") + textburn_template_last_error(times);
  }
  if (textburn_template_set_clock(times, rate.numerator, rate.denominator,
                                  stream.startTimecode.c_str(), stream.dropFrame) != TEXTBURN_OK) {
    return std::string("--start-timecode: ") + textburn_template_last_error(times);
  }
  clock->start = stream.startTimecode;
  clock->dropFrame = stream.dropFrame;
  for (const CaptionRequest& caption : captions) {
    clock->Apply(caption.textTemplate.get());
  }
  return std::nullopt;
}

}  // namespace textburn::host
