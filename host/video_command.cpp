// textburn video: burns a caption into the frames read from standard input and writes them to
// standard output: YUV4MPEG2 streams (recognised by their signature) or raw frames in ffmpeg's
// rawvideo layouts. Only the rows the caption covers are read into memory, painted and written;
// every other byte is passed on as it came.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include "host/ass_subtitles.h"
#include "host/bmp.h"
#include "host/caption_engine.h"
#include "host/commands.h"
#include "host/file_io.h"
#include "host/frame_pipe.h"
#include "host/frame_pump.h"
#include "host/frame_rate.h"
#include "host/live_text_file.h"
#include "host/motion_options.h"
#include "host/overlay_setup.h"
#include "host/painter_stack.h"
#include "host/pixel_formats.h"
#include "host/raw_stream.h"
#include "host/report.h"
#include "host/subtitle_file.h"
#include "host/y4m.h"

namespace textburn::host {

namespace {

constexpr std::int64_t kMaxFrameNumber = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kMaxSubtitleFileBytes = std::size_t{64} << 20;

const char kVideoHelp[] =
    "Usage: textburn video [--frame-size WxH --pix-fmt FMT] --text TEXT [options]\n"
    "                      [--caption --text TEXT [options]]... < IN > OUT\n"
    "Reads frames from standard input, burns the caption in and writes them to standard output:\n"
    "a YUV4MPEG2 stream (ffmpeg -f yuv4mpegpipe) is recognised and written back as it came,\n"
    "otherwise raw frames (ffmpeg -f rawvideo) of --frame-size and --pix-fmt.\n"
    "  --frame-size WxH   raw frame size in pixels (the old --size WxH works, with a warning)\n"
    "  --pix-fmt FMT      raw pixel format, ffmpeg's names:\n"
    "                     yuv420p, yuv422p, yuv444p, nv12, nv21, yuyv422, uyvy422, yuv420p10le,\n"
    "                     p010le, gray, bgr24, rgb24, bgra, rgba, argb, abgr, bgr0, rgb0, 0rgb,\n"
    "                     0bgr, rgb565le, rgb555le (--plugin: bgr24, bgra, bgr0, rgb565le,\n"
    "                     rgb555le)\n"
    "  --colorspace M     bt601, bt709 or bt2020 for YUV (default: bt709 above 576 rows)\n"
    "  --range R          tv (limited) or pc (full); default from the YUV4MPEG2 header, else tv\n"
    "                     for YUV and pc for gray\n"
    "  --transfer T       sdr, pq or hlg (default sdr): in pq and hlg frames the caption's sRGB\n"
    "                     colours are put at graphics white and encoded for the transfer\n"
    "  --primaries P      bt709 or bt2020 for pq and hlg (default: bt2020 with --colorspace "
    "bt2020)\n"
    "  --white-nits N     where pq and hlg frames put the caption's white (default 203 cd/m2)\n"
    "  --rate FPS         frame rate, e.g. 25, 30000/1001 or 29.97 (default: the header's)\n"
    "  --start-timecode HH:MM:SS:FF   the timecode of the first frame; at 29.97 and 59.94 fps\n"
    "                     ':' before FF means non-drop, ';' drop-frame (default: drop-frame)\n"
    "  --drop-frame       drop-frame timecode (29.97 and 59.94 fps) whatever --start-timecode "
    "says\n"
    "  --subtitles FILE   captions from an .srt, .vtt, .ass or .ssa file, timed by the rate\n"
    "  --from N           first frame to paint, counted from 0 (default 0)\n"
    "  --to N             last frame to paint (default: to the end)\n"
    "  --progress         show progress on standard error even when it is not a terminal\n"
    "The text may hold %{frame} (counted from 0), %{timecode}, %{time} (seconds: 12.345),\n"
    "%{pts} (12.345678), %{pts:hms} (00:00:12.345), %{localtime:FORMAT} and %{gmtime:FORMAT}\n"
    "(the wall clock by strftime; no FORMAT: %Y-%m-%d %H:%M:%S) and %% for a percent sign.\n"
    "Each --caption starts another caption with its own text (or --subtitles), look, place,\n"
    "motion and times; they are painted in the order given. The stream's options may stand\n"
    "anywhere, once.\n";

struct Progress {
  bool shown;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastShown = start;

  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  void Update(std::int64_t frames, bool force) {
    if (!shown) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastShown < std::chrono::milliseconds(250)) return;
    lastShown = now;
    const double seconds = Seconds();
    std::fprintf(stderr, "\rtextburn: frame %lld, %.1f fps", static_cast<long long>(frames),
                 seconds > 0 ? static_cast<double>(frames) / seconds : 0.0);
    std::fflush(stderr);
  }
};

// The plug-in object paints one fixed line, so its band is found once, from the rows that
// painting changes in two frames of opposite fills.
class PluginPainter : public FramePainter {
 public:
  PluginPainter(const LoadedLibrary& library, OverlayPointer overlay, const FrameFormat& format,
                const TextOptions& options, std::uint8_t* frame, std::size_t rowBytes)
      : library_(library),
        overlay_(std::move(overlay)),
        format_(format),
        options_(options),
        frame_(frame),
        rowBytes_(rowBytes),
        stride_(BmpStride(format.width, format.bitCount)),
        rows_(-format.height) {}

  bool Probe(std::string* error) {
    std::vector<std::uint8_t> probe(stride_ * static_cast<std::size_t>(rows_));
    band_ = Band{rows_, 0};
    for (const std::uint8_t fill : {0x00, 0xFF}) {
      std::fill(probe.begin(), probe.end(), fill);
      if (!overlay_->Process(probe.data())) {
        *error = ProcessRefusal(library_, format_, options_);
        return false;
      }
      for (std::int32_t row = 0; row < rows_; ++row) {
        const std::uint8_t* bytes = probe.data() + static_cast<std::size_t>(row) * stride_;
        if (std::any_of(bytes, bytes + rowBytes_, [&](std::uint8_t b) { return b != fill; })) {
          band_.top = std::min(band_.top, row);
          band_.bottom = std::max(band_.bottom, row + 1);
        }
      }
    }
    if (stride_ != rowBytes_) padded_.assign(stride_ * static_cast<std::size_t>(rows_), 0);
    return true;
  }

  bool Prepare(std::int64_t, Band* band, std::string*) override {
    *band = band_;
    return true;
  }

  bool Paint(int, std::string* error) override {
    // The plug-in paints packed formats only: one plane. The library expects rows padded to whole
    // 32-bit words; ffmpeg's are not. Only then do the band's rows go through a padded copy.
    std::uint8_t* target = padded_.empty() ? frame_ : padded_.data();
    if (!padded_.empty()) CopyRows(frame_, rowBytes_, padded_.data(), stride_);
    if (!overlay_->Process(target)) {
      *error = ProcessRefusal(library_, format_, options_);
      return false;
    }
    if (!padded_.empty()) CopyRows(padded_.data(), stride_, frame_, rowBytes_);
    return true;
  }

 private:
  void CopyRows(const std::uint8_t* from, std::size_t fromStride, std::uint8_t* to,
                std::size_t toStride) const {
    for (std::int32_t row = band_.top; row < band_.bottom; ++row) {
      std::memcpy(to + static_cast<std::size_t>(row) * toStride,
                  from + static_cast<std::size_t>(row) * fromStride, rowBytes_);
    }
  }

  const LoadedLibrary& library_;
  OverlayPointer overlay_;
  FrameFormat format_;
  TextOptions options_;
  std::uint8_t* frame_;
  std::size_t rowBytes_;
  std::size_t stride_;
  std::int32_t rows_;
  Band band_;
  std::vector<std::uint8_t> padded_;
};

#if defined(TEXTBURN_HOST_CAPTION)

Band Clipped(const textburn_rect& rect, std::int32_t height) {
  if (rect.width <= 0 || rect.height <= 0) return Band{};
  const std::int64_t bottom = std::int64_t{rect.y} + rect.height;
  return Band{std::max(rect.y, 0),
              static_cast<std::int32_t>(std::clamp<std::int64_t>(bottom, 0, height))};
}

// The stream's rate and start timecode as the caption library's templates take them: each
// caption's template is set to it, and `times`, a template of no text, times the frames.
struct StreamClock {
  FrameRate rate;
  std::string start;
  bool dropFrame = false;
  TemplatePointer times{textburn_template_new()};

  // False only for a rate or start that SetClock has already refused.
  bool Apply(textburn_template* text) const {
    return textburn_template_set_clock(text, rate.numerator, rate.denominator, start.c_str(),
                                       dropFrame) == TEXTBURN_OK;
  }
  // Milliseconds from the stream's start to a frame, for subtitle cues; a time past 64-bit
  // nanoseconds is after every cue.
  std::int64_t CueTime(std::int64_t frame) const {
    const std::int64_t time = textburn_template_frame_time(times.get(), frame);
    return time == TEXTBURN_TIME_NONE ? std::numeric_limits<std::int64_t>::max() : time / 1000000;
  }
};

// The caption engine: a fixed text, a template expanded per frame, the cue of an .srt or .vtt
// file, or a text file read again when it changes. The text is set (and so shaped and
// rasterised) only when it changes; a caption that moves or fades by its expressions is told
// each frame's number and time, and names its band anew each frame.
class CaptionPainter : public FramePainter {
 public:
  CaptionPainter(CaptionPointer caption, const textburn_frame& frame, const StreamClock& clock)
      : caption_(std::move(caption)), frame_(frame), clock_(clock) {}

  void UseTemplate(const textburn_template* text) {
    template_ = text;
    expanded_.assign(textburn_template_capacity(text), '\0');
  }
  void UseSubtitles(std::vector<SubtitleCue> cues, const std::string& path) {
    cues_ = std::move(cues);
    cursor_.emplace(cues_);
    subtitles_ = path;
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
    if (cursor_) {
      text = cursor_->At(clock_.CueTime(number));
      if (!text) text = &empty_;
    } else if (template_) {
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
            *error = (cursor_ ? ShownCues() : "frame " + std::to_string(number)) + ": " +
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

  bool Paint(int, std::string* error) override {
    if (textburn_caption_paint(caption_.get(), &frame_) == TEXTBURN_OK) return true;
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

  // The file and the lines of the cues shown, for a message.
  std::string ShownCues() const {
    std::string lines;
    const std::vector<std::size_t>& shown = cursor_->Shown();
    for (std::size_t i = 0; i < shown.size() && i < 5; ++i) {
      lines += (i == 0 ? "" : ", ") + std::to_string(cues_[shown[i]].line);
    }
    if (shown.size() > 5) lines += " and " + std::to_string(shown.size() - 5) + " more";
    return subtitles_ + ": the cue" + (shown.size() == 1 ? " of line " : "s of lines ") + lines;
  }

  CaptionPointer caption_;
  textburn_frame frame_;
  const StreamClock& clock_;
  const textburn_template* template_ = nullptr;
  TemplatePointer reloaded_;
  std::optional<std::string> fixed_;  // a reloaded text without fields
  std::optional<LiveTextFile> live_;
  std::vector<SubtitleCue> cues_;
  std::optional<SubtitleCursor> cursor_;
  std::string subtitles_;
  std::string expanded_, current_, empty_;
  bool moving_ = false;
  double framesPerSecond_ = 0;
  bool known_ = false;
  bool cutReported_ = false;
  Band band_;
};

// libass renders the file's events; the compose layer blends its images.
class AssPainter : public FramePainter {
 public:
  AssPainter(const textburn_frame& frame, const StreamClock& clock)
      : blender_(textburn_caption_new()), frame_(frame), clock_(clock) {}

  bool Load(const std::string& path, std::string* error) {
    if (!blender_) {
      *error = "the caption engine could not start";
      return false;
    }
    return subtitles_.Load(path, frame_.width, frame_.height, error);
  }

  bool Prepare(std::int64_t number, Band* band, std::string*) override {
    images_ = &subtitles_.Render(clock_.CueTime(number));
    std::int64_t top = frame_.height, bottom = 0;
    for (const textburn_image& image : *images_) {
      top = std::min<std::int64_t>(top, image.y);
      bottom = std::max<std::int64_t>(bottom, std::int64_t{image.y} + image.height);
    }
    band->top = static_cast<std::int32_t>(std::max<std::int64_t>(top, 0));
    band->bottom = static_cast<std::int32_t>(std::min<std::int64_t>(bottom, frame_.height));
    return true;
  }

  bool Paint(int, std::string* error) override {
    if (textburn_caption_blend_images(blender_.get(), &frame_, images_->data(), images_->size()) ==
        TEXTBURN_OK) {
      return true;
    }
    *error = textburn_caption_last_error(blender_.get());
    return false;
  }

 private:
  CaptionPointer blender_;
  textburn_frame frame_;
  const StreamClock& clock_;
  AssSubtitles subtitles_;
  const std::vector<textburn_image>* images_ = nullptr;
};

#endif

bool EndsWith(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const char c = text[text.size() - tail.size() + i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != tail[i]) return false;
  }
  return true;
}

// What the command line asks for, checked before anything is read.
struct VideoRequest {
  std::string frameSize;  // WxH, for raw frames
  std::string pixFmt;     // for raw frames
  bool usePlugin = false;
  std::string library;  // --library, for the plug-in
  std::int64_t from = 0;
  std::int64_t to = kMaxFrameNumber;
  std::optional<FrameRate> rate;
  std::string startTimecode;
  bool dropFrame = false;
  int matrix = TEXTBURN_MATRIX_AUTO;
  std::optional<int> range;
  int transfer = TEXTBURN_TRANSFER_SDR;
  int primaries = TEXTBURN_PRIMARIES_AUTO;
  float whiteNits = 0;  // the engine's graphics white
  bool progress = false;
  TextOptions pluginOptions;
  // Each caption of the engine, in the order painted.
  struct Caption {
    CaptionOptions options;
    MotionOptions motion;
    std::string subtitles;
    bool assFile = false;
#if defined(TEXTBURN_HOST_CAPTION)
    TemplatePointer textTemplate;  // the text's fields
#endif
    std::string textFile;  // with --reload
  };
  std::vector<Caption> captions;
};

// The stream as its first bytes show it.
struct VideoStream {
  bool y4m = false;
  std::string header;  // the YUV4MPEG2 stream header, as read
  std::string chroma;  // its C tag
  const RawFormat* format = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  FrameRate rate;  // the header's or --rate; 0 when neither gives it
  int range = TEXTBURN_RANGE_LIMITED;
  FrameGeometry geometry;
};

int Usage(const std::string& message) { return ReportUsage("video", message); }

// --frame-size WxH, or the old --size WxH with a warning; an upper-case X as a lower-case one.
std::string FrameSizeOf(ParsedArguments* parsed) {
  std::vector<std::string> warnings;
  std::string frameSize = TakeFrameSize(parsed, &warnings);
  ReportWarnings(warnings);
  std::replace(frameSize.begin(), frameSize.end(), 'X', 'x');
  return frameSize;
}

// Options of the stream and the run rather than of one caption.
bool IsStreamOption(const std::string& name) {
  for (const char* stream : {"help", "frame-size", "pix-fmt", "from", "to", "progress", "rate",
                             "start-timecode", "colorspace", "range", "transfer", "primaries",
                             "white-nits", "plugin", "library", "drop-frame"}) {
    if (name == stream) return true;
  }
  return false;
}

// Reads one caption's options into a new caption of `request`; the reason when they are
// refused.
std::optional<std::string> ReadCaption(const ParsedArguments& parsed, VideoRequest* request) {
  VideoRequest::Caption caption;
  std::string error;
  const std::string& subtitles = caption.subtitles =
      parsed.Has("subtitles") ? parsed.Value("subtitles") : "";
  caption.assFile = EndsWith(subtitles, ".ass") || EndsWith(subtitles, ".ssa");
  if (!subtitles.empty() && !caption.assFile && !EndsWith(subtitles, ".srt") &&
      !EndsWith(subtitles, ".vtt")) {
    return "--subtitles: " + subtitles + ": unknown kind of file (use .srt, .vtt, .ass or .ssa)";
  }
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
#if defined(TEXTBURN_HOST_CAPTION)
  caption.textTemplate.reset(textburn_template_new());
  if (!caption.textTemplate) return std::string("out of memory");
  const std::string& text = caption.options.text;
  if (textburn_template_parse(caption.textTemplate.get(), text.data(), text.size()) !=
      TEXTBURN_OK) {
    return std::string("--text: ") + textburn_template_last_error(caption.textTemplate.get());
  }
#endif
  if (caption.motion.reload) caption.textFile = parsed.Value("text-file");
  request->captions.push_back(std::move(caption));
  return std::nullopt;
}

// Reads the options into `request`. Returns the exit status when the command ends here (its
// help, or a usage error), nothing when it goes on.
std::optional<int> ReadVideoOptions(const std::vector<std::string>& arguments,
                                    VideoRequest* request) {
  std::vector<OptionKind> kinds = {
      {"help", false},     {"frame-size", true}, {"pix-fmt", true},    {"from", true},
      {"to", true},        {"progress", false},  {"rate", true},       {"start-timecode", true},
      {"subtitles", true}, {"colorspace", true}, {"range", true},      {"transfer", true},
      {"primaries", true}, {"white-nits", true}, {"drop-frame", false}};
  AddCaptionOptionKinds(&kinds);
  AddMotionOptionKinds(&kinds);
  const std::vector<std::vector<std::string>> groups = SplitCaptionGroups(arguments, kinds);
  std::vector<ParsedArguments> captions(groups.size());
  std::string error;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (!ParseArguments(groups[i], kinds, &captions[i], &error)) {
      return Usage(groups.size() > 1 ? "caption " + std::to_string(i + 1) + ": " + error : error);
    }
    if (!captions[i].operands.empty()) {
      return Usage("unexpected operand '" + captions[i].operands[0] +
                   "'; frames come from standard input");
    }
  }
  // The stream's own options may stand with any caption, once; they are read from `parsed`.
  ParsedArguments parsed = captions[0];
  for (std::size_t i = 1; i < captions.size(); ++i) {
    for (const OptionKind& kind : kinds) {
      const std::string name = kind.name;
      if (!IsStreamOption(name) || !captions[i].Has(name)) continue;
      if (parsed.Has(name)) return Usage("--" + name + " is given twice: give it once");
      parsed.values[name] = captions[i].values[name];
    }
  }
  if (parsed.Has("help")) {
    std::fputs(kVideoHelp, stdout);
    std::fputs(kCaptionOptionsHelp, stdout);
    std::fputs(kMotionOptionsHelp, stdout);
    std::fputs(kTextOptionsHelp, stdout);
    return kExitSuccess;
  }
  request->frameSize = FrameSizeOf(&parsed);
  // What is left of --size is the first caption's font size.
  if (parsed.Has("size")) {
    captions[0].values["size"] = parsed.values["size"];
  } else {
    captions[0].values.erase("size");
  }
  if (parsed.Has("pix-fmt")) request->pixFmt = parsed.Value("pix-fmt");
  if (parsed.Has("library")) request->library = parsed.Value("library");
  request->progress = parsed.Has("progress");
  const bool usePlugin = request->usePlugin = parsed.Has("plugin") || !kHaveCaptionEngine;
  for (const char* const* name = usePlugin ? kCaptionOnlyOptions : kPluginOnlyOptions; *name;
       ++name) {
    if (!parsed.Has(*name)) continue;
    if (!usePlugin) return Usage(std::string("--") + *name + " needs --plugin");
    return Usage(std::string("--") + *name +
                 (kHaveCaptionEngine ? " is a caption option; the plug-in has none such"
                                     : " needs the caption engine, which this build lacks"));
  }
  if (usePlugin &&
      (parsed.Has("subtitles") || parsed.Has("start-timecode") || parsed.Has("drop-frame"))) {
    return Usage("--subtitles and templates need the caption engine; drop --plugin");
  }
  if (usePlugin && groups.size() > 1) {
    return Usage("--caption needs the caption engine; drop --plugin");
  }
  for (const char* name : {"x", "y", "alpha", "enable", "fade", "scroll", "reload"}) {
    if (usePlugin && parsed.Has(name)) {
      return Usage(std::string("--") + name + " needs the caption engine; drop --plugin");
    }
  }
  if (parsed.Has("from") &&
      !ParseInteger(parsed.Value("from"), 0, kMaxFrameNumber, &request->from)) {
    return Usage("--from: expected a frame number, got '" + parsed.Value("from") + "'");
  }
  if (parsed.Has("to") && !ParseInteger(parsed.Value("to"), 0, kMaxFrameNumber, &request->to)) {
    return Usage("--to: expected a frame number, got '" + parsed.Value("to") + "'");
  }
  if (request->from > request->to) return Usage("--from is after --to");
  if (parsed.Has("rate")) {
    FrameRate rate;
    if (!ParseFrameRate(parsed.Value("rate"), &rate, &error)) return Usage("--rate: " + error);
    request->rate = rate;
  }
  if (parsed.Has("start-timecode")) request->startTimecode = parsed.Value("start-timecode");
  request->dropFrame = parsed.Has("drop-frame");
  if (parsed.Has("colorspace")) {
    const std::string& name = parsed.Value("colorspace");
    request->matrix = name == "bt601"    ? TEXTBURN_MATRIX_BT601
                      : name == "bt709"  ? TEXTBURN_MATRIX_BT709
                      : name == "bt2020" ? TEXTBURN_MATRIX_BT2020
                                         : -1;
    if (request->matrix < 0) {
      return Usage("--colorspace: expected bt601, bt709 or bt2020, got '" + name + "'");
    }
  }
  if (parsed.Has("range")) {
    const std::string& name = parsed.Value("range");
    if (name != "tv" && name != "pc")
      return Usage("--range: expected tv or pc, got '" + name + "'");
    request->range = name == "tv" ? TEXTBURN_RANGE_LIMITED : TEXTBURN_RANGE_FULL;
  }
  if (parsed.Has("transfer")) {
    const std::string& name = parsed.Value("transfer");
    request->transfer = name == "sdr"   ? TEXTBURN_TRANSFER_SDR
                        : name == "pq"  ? TEXTBURN_TRANSFER_PQ
                        : name == "hlg" ? TEXTBURN_TRANSFER_HLG
                                        : -1;
    if (request->transfer < 0)
      return Usage("--transfer: expected sdr, pq or hlg, got '" + name + "'");
  }
  if (parsed.Has("primaries")) {
    const std::string& name = parsed.Value("primaries");
    request->primaries = name == "bt709"    ? TEXTBURN_PRIMARIES_BT709
                         : name == "bt2020" ? TEXTBURN_PRIMARIES_BT2020
                                            : -1;
    if (request->primaries < 0)
      return Usage("--primaries: expected bt709 or bt2020, got '" + name + "'");
  }
  if (parsed.Has("white-nits")) {
    const std::string& text = parsed.Value("white-nits");
    char* end = nullptr;
    const double nits = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(nits >= 1 && nits <= 10000))
      return Usage("--white-nits: expected cd/m2 from 1 to 10000, got '" + text + "'");
    request->whiteNits = static_cast<float>(nits);
  }
  if (request->usePlugin && (request->transfer != TEXTBURN_TRANSFER_SDR ||
                             parsed.Has("primaries") || parsed.Has("white-nits")))
    return Usage("--transfer, --primaries and --white-nits need the caption engine, not --plugin");

  if (usePlugin) {
    if (!ReadTextOptions(parsed, &request->pluginOptions, &error)) return Usage(error);
    return std::nullopt;
  }
  // What to draw: each caption's own options.
  for (std::size_t i = 0; i < captions.size(); ++i) {
    const std::string prefix =
        captions.size() > 1 ? "caption " + std::to_string(i + 1) + ": " : std::string();
    if (const std::optional<std::string> refused = ReadCaption(captions[i], request)) {
      return Usage(prefix + *refused);
    }
  }
  return std::nullopt;
}

// Reads the stream's header (YUV4MPEG2 when it starts with the signature, raw frames
// otherwise) and checks that the request can paint it. Returns the exit status when the
// command ends here.
std::optional<int> OpenStream(FramePipe& pipe, const VideoRequest& request, VideoStream* stream) {
  std::string error;
  std::uint8_t signature[kY4mSignatureBytes];
  const std::size_t sniffed = pipe.Read(signature, sizeof signature, &error);
  if (!error.empty()) return ReportFailure(error);
  stream->y4m =
      sniffed == sizeof signature && std::memcmp(signature, kY4mSignature, kY4mSignatureBytes) == 0;
  std::optional<int> range = request.range;
  if (stream->y4m) {
    std::string rest;
    if (!pipe.ReadLine(&rest, 1, kMaxY4mHeaderBytes, &error)) {
      return ReportFailure(error.empty() ? "standard input: the YUV4MPEG2 header has no end"
                                         : error);
    }
    stream->header = std::string(kY4mSignature) + rest;
    Y4mHeader header;
    if (!ParseY4mHeader(stream->header.substr(0, stream->header.size() - 1), &header, &error)) {
      return ReportFailure("standard input: " + error);
    }
    if (!request.pixFmt.empty()) {
      std::fputs("textburn: warning: --pix-fmt ignored: the YUV4MPEG2 header gives the frames\n",
                 stderr);
    }
    if (!request.frameSize.empty()) {
      std::fputs("textburn: warning: --frame-size ignored: the YUV4MPEG2 header gives the frames\n",
                 stderr);
    }
    stream->chroma = header.chroma;
    stream->format = header.format;
    stream->width = header.width;
    stream->height = header.height;
    if (header.rateNumerator > 0) {
      stream->rate = FrameRate{header.rateNumerator, header.rateDenominator};
    }
    if (!range && header.rangeGiven) {
      range = header.fullRange ? TEXTBURN_RANGE_FULL : TEXTBURN_RANGE_LIMITED;
    }
  } else {
    pipe.Unread(signature, sniffed);
    if (sniffed == 0 && request.frameSize.empty()) {
      return ReportFailure(
          "standard input is empty: no frames came (pipe in ffmpeg's -f yuv4mpegpipe or -f "
          "rawvideo output)");
    }
    if (request.frameSize.empty()) return Usage("--frame-size WxH is required for raw frames");
    std::int64_t width = 0, height = 0;
    if (!ParseIntegerPair(request.frameSize, 'x', 1, kMaxBmpSide, &width, &height)) {
      return Usage("--frame-size: expected WxH with sides 1 to " + std::to_string(kMaxBmpSide) +
                   ", got '" + request.frameSize + "'");
    }
    stream->width = static_cast<std::int32_t>(width);
    stream->height = static_cast<std::int32_t>(height);
    if (request.pixFmt.empty()) return Usage("--pix-fmt is required for raw frames");
    stream->format = FindRawFormat(request.pixFmt);
    if (!stream->format) {
      const std::string why =
          request.pixFmt == "pal8" ? " (the palette changes from frame to frame)" : "";
      return Usage("unsupported --pix-fmt '" + request.pixFmt + "'" + why + "; use " +
                   RawFormatNames());
    }
  }
  if (request.rate) stream->rate = *request.rate;
  if (request.usePlugin && stream->format->pluginFormat == 0) {
    return Usage(std::string("--plugin paints bgr24, bgra, bgr0, rgb565le and rgb555le; the "
                             "frames are ") +
                 (stream->y4m ? "YUV4MPEG2 " + stream->chroma : stream->format->name));
  }
  stream->range =
      range ? *range : (stream->format->grey ? TEXTBURN_RANGE_FULL : TEXTBURN_RANGE_LIMITED);
  return std::nullopt;
}

std::unique_ptr<FramePainter> MakePluginPainter(const VideoRequest& request,
                                                const VideoStream& stream, LoadedLibrary& library,
                                                FrameBuffer& frame, std::string* error) {
  if (!library.Load(request.library, error)) return nullptr;
  // Negative height: ffmpeg stores the top row first.
  const FrameFormat pluginFormat{stream.width, -stream.height, stream.format->pluginBits,
                                 stream.format->pluginFormat};
  OverlayPointer overlay = PrepareOverlay(library, pluginFormat, request.pluginOptions, error);
  if (!overlay) return nullptr;
  auto plugin = std::make_unique<PluginPainter>(library, std::move(overlay), pluginFormat,
                                                request.pluginOptions, frame.data(),
                                                stream.geometry.plane[0].rowBytes);
  if (!plugin->Probe(error)) return nullptr;
  return plugin;
}

#if defined(TEXTBURN_HOST_CAPTION)

// The clock that times the frames, set on every caption's template: the fields, the subtitles
// and the expressions of time need the rate. Returns the exit status when the command ends here.
std::optional<int> SetClock(const VideoRequest& request, const VideoStream& stream,
                            StreamClock* clock) {
  const bool rated = stream.rate.numerator > 0;
  for (const VideoRequest::Caption& caption : request.captions) {
    if (rated) break;
    const bool timed = (textburn_template_fields(caption.textTemplate.get()) &
                        (TEXTBURN_FIELD_TIMECODE | TEXTBURN_FIELD_TIME)) != 0;
    if (timed || !caption.subtitles.empty()) {
      return Usage(std::string(caption.subtitles.empty() ? "%{timecode} and %{time} need"
                                                         : "--subtitles needs") +
                   " the frame rate: give --rate");
    }
    if (caption.motion.needsRate()) {
      return Usage(
          "t in --x, --y, --alpha and --enable, --enable FROM-TO in seconds, --fade and "
          "--scroll need the frame rate: give --rate");
    }
  }
  if (!rated) {
    if (!request.startTimecode.empty()) {
      return Usage("--start-timecode needs the frame rate: give --rate");
    }
    if (request.dropFrame) return Usage("--drop-frame needs the frame rate: give --rate");
    return std::nullopt;
  }
  if (!clock->times) return ReportFailure("out of memory");
  const FrameRate& rate = clock->rate = stream.rate;
  // The switch first, on its own, so that a refusal names the option at fault.
  textburn_template* times = clock->times.get();
  if (textburn_template_set_clock(times, rate.numerator, rate.denominator, nullptr,
                                  request.dropFrame) != TEXTBURN_OK) {
    return Usage(std::string("--drop-frame: ") + textburn_template_last_error(times));
  }
  if (textburn_template_set_clock(times, rate.numerator, rate.denominator,
                                  request.startTimecode.c_str(),
                                  request.dropFrame) != TEXTBURN_OK) {
    return Usage(std::string("--start-timecode: ") + textburn_template_last_error(times));
  }
  clock->start = request.startTimecode;
  clock->dropFrame = request.dropFrame;
  for (const VideoRequest::Caption& caption : request.captions) {
    clock->Apply(caption.textTemplate.get());
  }
  return std::nullopt;
}

// The frame buffer as the caption engine sees it: each plane where the geometry puts it.
textburn_frame CaptionTarget(const VideoStream& stream, FrameBuffer& frame,
                             const VideoRequest& request) {
  textburn_frame target;
  textburn_frame_init(&target);
  target.format = stream.format->captionFormat;
  target.width = stream.width;
  target.height = stream.height;
  for (int i = 0; i < stream.geometry.planes; ++i) {
    target.plane[i] = frame.data() + stream.geometry.plane[i].offset;
    target.stride[i] = static_cast<std::ptrdiff_t>(stream.geometry.plane[i].rowBytes);
  }
  target.matrix = static_cast<textburn_matrix>(request.matrix);
  target.range = static_cast<textburn_range>(stream.range);
  target.transfer = static_cast<textburn_transfer>(request.transfer);
  target.primaries = static_cast<textburn_primaries>(request.primaries);
  target.white_nits = request.whiteNits;
  return target;
}

// Cues go at the bottom centre with an outline unless the options say otherwise.
void PlaceCues(std::int32_t height, CaptionOptions* options) {
  if (!options->anchor) options->anchor = TEXTBURN_ANCHOR_BOTTOM;
  if (!options->align) options->align = TEXTBURN_ALIGN_CENTER;
  if (!options->size) options->size = std::max<double>(12, static_cast<double>(height) / 18);
  if (!options->outline) options->outline = std::max(1.0, *options->size / 16);
  if (!options->margin) {
    options->margin = static_cast<std::int32_t>(std::max<std::int64_t>(4, height / 20));
  }
}

// Gives the caption the expressions its motion options make; the option at fault names a
// refusal.
bool SetMotion(const VideoRequest::Caption& request, const VideoRequest& video,
               const VideoStream& stream, textburn_caption* caption, std::string* error) {
  const MotionOptions& motion = request.motion;
  const FrameRate& rate = stream.rate;
  std::int64_t start = 0;
  if (!video.startTimecode.empty() &&
      !TimecodeFrames(video.startTimecode, rate.numerator, rate.denominator, &start, error)) {
    *error = "--start-timecode: " + *error;
    return false;
  }
  const TimecodeToFrame toFrame = [&](const std::string& timecode, std::int64_t* frame,
                                      std::string* why) {
    if (rate.numerator <= 0) {
      *why = "timecodes need the frame rate: give --rate";
      return false;
    }
    if (!TimecodeFrames(timecode, rate.numerator, rate.denominator, frame, why)) return false;
    *frame -= start;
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
  for (const auto& set : sets) {
    if (set.source.empty()) continue;
    if (set.set(caption, set.source.c_str()) != TEXTBURN_OK) {
      *error = std::string(set.option) + ": " + textburn_caption_last_error(caption);
      return false;
    }
  }
  return true;
}

std::unique_ptr<FramePainter> MakeOneCaption(const VideoRequest::Caption& request,
                                             const VideoRequest& video, const VideoStream& stream,
                                             const StreamClock& clock, const textburn_frame& target,
                                             std::string* error) {
  if (request.assFile) {
    auto ass = std::make_unique<AssPainter>(target, clock);
    if (!ass->Load(request.subtitles, error)) return nullptr;
    return ass;
  }
  CaptionOptions options = request.options;
  std::vector<SubtitleCue> cues;
  if (!request.subtitles.empty()) {
    std::vector<std::uint8_t> data;
    if (!ReadWholeFile(request.subtitles, kMaxSubtitleFileBytes, &data, error)) return nullptr;
    if (!ParseSubtitles(std::string(data.begin(), data.end()), EndsWith(request.subtitles, ".vtt"),
                        TEXTBURN_CAPTION_MAX_TEXT, &cues, error)) {
      *error = request.subtitles + ": " + *error;
      return nullptr;
    }
    PlaceCues(stream.height, &options);
    // Cues wrap to the frame unless told otherwise, as other subtitle renderers do.
    if (!options.wrap) options.wrap = 0;
  }
  options.frameWidth = stream.width;
  std::vector<std::string> warnings = options.warnings;
  const textburn_template* fields = request.textTemplate.get();
  const bool perFrame = textburn_template_fields(fields) != 0;
  if (perFrame || !request.subtitles.empty()) {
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
  const MotionOptions& motion = request.motion;
  const bool moving = !motion.x.empty() || !motion.y.empty() || !motion.alpha.empty() ||
                      !motion.enable.empty() || motion.from || motion.fadeIn ||
                      !motion.scroll.empty();
  if (moving && !SetMotion(request, video, stream, caption.get(), error)) return nullptr;
  auto engine = std::make_unique<CaptionPainter>(std::move(caption), target, clock);
  if (!request.subtitles.empty()) {
    engine->UseSubtitles(std::move(cues), request.subtitles);
  } else if (perFrame) {
    engine->UseTemplate(fields);
  }
  if (moving) {
    const FrameRate& rate = stream.rate;
    engine->Move(rate.numerator > 0
                     ? static_cast<double>(rate.numerator) / static_cast<double>(rate.denominator)
                     : 0.0);
  }
  if (!request.textFile.empty()) engine->Reload(request.textFile);
  return engine;
}

std::unique_ptr<FramePainter> MakeCaptionPainter(const VideoRequest& request,
                                                 const VideoStream& stream,
                                                 const StreamClock& clock, FrameBuffer& frame,
                                                 std::string* error) {
  const textburn_frame target = CaptionTarget(stream, frame, request);
  if (request.captions.size() == 1)
    return MakeOneCaption(request.captions[0], request, stream, clock, target, error);
  auto stack = std::make_unique<PainterStack>();
  for (std::size_t i = 0; i < request.captions.size(); ++i) {
    std::unique_ptr<FramePainter> painter =
        MakeOneCaption(request.captions[i], request, stream, clock, target, error);
    if (!painter) {
      *error = "caption " + std::to_string(i + 1) + ": " + *error;
      return nullptr;
    }
    stack->Add(std::move(painter));
  }
  return stack;
}

#endif

}  // namespace

int RunVideo(const std::vector<std::string>& arguments) {
  VideoRequest request;
  if (const std::optional<int> status = ReadVideoOptions(arguments, &request)) return *status;

  PrepareBinaryStdio();
  FramePipe pipe(0, 1);
  VideoStream stream;
  if (const std::optional<int> status = OpenStream(pipe, request, &stream)) return *status;
#if defined(TEXTBURN_HOST_CAPTION)
  StreamClock clock;
  if (!request.usePlugin) {
    if (const std::optional<int> status = SetClock(request, stream, &clock)) return *status;
  }
#endif
  stream.geometry = GeometryOf(*stream.format, stream.width, stream.height);
  if (stream.geometry.frameBytes > kMaxBmpPixelBytes) {
    return Usage("a frame of " + std::to_string(stream.geometry.frameBytes) +
                 " bytes exceeds the limit of " + std::to_string(kMaxBmpPixelBytes));
  }
  FrameBuffer frame(stream.geometry.frameBytes);

  std::string error;
  LoadedLibrary library;
#if defined(TEXTBURN_HOST_CAPTION)
  const std::unique_ptr<FramePainter> painter =
      request.usePlugin ? MakePluginPainter(request, stream, library, frame, &error)
                        : MakeCaptionPainter(request, stream, clock, frame, &error);
#else
  const std::unique_ptr<FramePainter> painter =
      MakePluginPainter(request, stream, library, frame, &error);
#endif
  if (!painter) return ReportFailure(error);

  pipe.Enlarge(stream.geometry.frameBytes);
  if (stream.y4m && !pipe.Write(reinterpret_cast<const std::uint8_t*>(stream.header.data()),
                                stream.header.size(), &error)) {
    return ReportFailure(error);
  }
  Progress progress{request.progress || IsTerminal(stderr)};
  const PumpedStream pumped{stream.y4m, stream.geometry, request.from, request.to};
  PumpCounts counts;
  if (!PumpFrames(
          pipe, pumped, *painter, frame,
          [&](std::int64_t frames) { progress.Update(frames, false); }, &counts, &error)) {
    // Ends the progress line first, so the error stands on a line of its own.
    if (progress.shown) std::fputc('\n', stderr);
    return ReportFailure(error);
  }
  progress.Update(counts.frames, true);
  if (progress.shown) std::fputc('\n', stderr);
  const double seconds = progress.Seconds();
  std::fprintf(stderr, "textburn: %lld frames, %lld painted, %.2f s (%.1f fps)\n",
               static_cast<long long>(counts.frames), static_cast<long long>(counts.painted),
               seconds, seconds > 0 ? static_cast<double>(counts.frames) / seconds : 0.0);
  return kExitSuccess;
}

}  // namespace textburn::host
