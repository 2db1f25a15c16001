// textburn video: burns a caption into the frames read from standard input and writes them to
// standard output: YUV4MPEG2 streams (recognised by their signature) or raw frames in ffmpeg's
// rawvideo layouts. Only the rows the caption covers are read into memory, painted and written;
// every other byte is passed on as it came.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include "host/ass_subtitles.h"
#include "host/bmp.h"
#include "host/caption_engine.h"
#include "host/commands.h"
#include "host/file_io.h"
#include "host/frame_clock.h"
#include "host/frame_pipe.h"
#include "host/overlay_setup.h"
#include "host/pixel_formats.h"
#include "host/raw_stream.h"
#include "host/report.h"
#include "host/subtitle_file.h"
#include "host/y4m.h"

namespace textburn::host {

namespace {

// The highest value --from and --to accept, and the end of the painted range when --to is not
// given.
constexpr std::int64_t kMaxFrameNumber = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kMaxSubtitleFileBytes = std::size_t{64} << 20;

const char kVideoHelp[] =
    "Usage: textburn video [--frame-size WxH --pix-fmt FMT] --text TEXT [options] < IN > OUT\n"
    "Reads frames from standard input, burns the caption in and writes them to standard output:\n"
    "a YUV4MPEG2 stream (ffmpeg -f yuv4mpegpipe) is recognised and written back as it came,\n"
    "otherwise raw frames (ffmpeg -f rawvideo) of --frame-size and --pix-fmt.\n"
    "  --frame-size WxH   raw frame size in pixels (--size WxH too)\n"
    "  --pix-fmt FMT      raw pixel format, ffmpeg's names:\n"
    "                     yuv420p, yuv422p, yuv444p, nv12, nv21, yuyv422, uyvy422, yuv420p10le,\n"
    "                     p010le, gray, bgr24, rgb24, bgra, rgba, argb, abgr, bgr0, rgb0, 0rgb,\n"
    "                     0bgr, rgb565le, rgb555le (--plugin: bgr24, bgra, bgr0, rgb565le,\n"
    "                     rgb555le)\n"
    "  --colorspace M     bt601, bt709 or bt2020 for YUV (default: bt709 above 576 rows)\n"
    "  --range R          tv (limited) or pc (full); default from the YUV4MPEG2 header, else tv\n"
    "                     for YUV and pc for gray\n"
    "  --rate FPS         frame rate, e.g. 25, 30000/1001 or 29.97 (default: the header's)\n"
    "  --start-timecode HH:MM:SS:FF   the timecode of the first frame (';' before FF: drop-frame)\n"
    "  --subtitles FILE   captions from an .srt, .vtt, .ass or .ssa file, timed by the rate\n"
    "  --from N           first frame to paint, counted from 0 (default 0)\n"
    "  --to N             last frame to paint (default: to the end)\n"
    "  --progress         show progress on standard error even when it is not a terminal\n"
    "The text may hold %{frame} (counted from 0), %{timecode}, %{time} (seconds) and %%.\n";

// RunVideo sets only the first member, by position, so shown must stay first. lastShown copies
// start and therefore has to be declared after it. The clock runs from construction, which
// RunVideo does after all set-up, so the speed shown covers the frame loop and not the loading of
// fonts or files.
struct Progress {
  bool shown;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastShown = start;

  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // Rewrites one line on standard error: the carriage return goes back to its start and no newline
  // is written, so whoever prints next must end the line first. Calls less than 250 ms after the
  // last one shown do nothing unless force is set, which RunVideo uses once at the end to show the
  // final count.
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

// The rows [top, bottom) of the picture that a frame's painting touches.
struct Band {
  std::int32_t top = 0;
  std::int32_t bottom = 0;
  // The test is <= and not ==, because painters start from an inverted band and leave it so when
  // nothing is drawn: {1080, 0} is as empty as {0, 0}.
  bool empty() const { return bottom <= top; }
};

// Paints frames held in the frame buffer, where only the band's rows of each plane hold the
// stream's bytes. Paint is called once per plane, after that plane's band is read: the planes
// lie one after another in the stream, and each must be written before the next is read.
class FramePainter {
 public:
  // Virtual because RunVideo owns the painter through a pointer to this base class.
  virtual ~FramePainter() = default;
  // The band frame `number` paints; an empty band: the frame passes untouched.
  virtual bool Prepare(std::int64_t number, Band* band, std::string* error) = 0;
  // Takes no plane number: the painter knows the whole frame buffer and paints into all of it on
  // each call. Only the plane read just before counts. Planes already written are painted again
  // without effect on the output, and later planes still hold old bytes that the next read
  // replaces before they are written.
  virtual bool Paint(std::string* error) = 0;
};

// The plug-in object paints one fixed line, so its band is found once, from the rows that
// painting changes in two frames of opposite fills.
class PluginPainter : public FramePainter {
 public:
  // The height in format must be negative (top row first), so that rows_ becomes the positive row
  // count: -1080 gives 1080. The painter keeps a reference to the library and a bare pointer to
  // the frame buffer, so both must outlive it and the buffer must not be reallocated.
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

  // Must succeed once before Prepare or Paint, as it sets both band_ and padded_. Two fills are
  // needed because paint that equals the background leaves no trace: black text changes nothing on
  // the 0x00 frame but shows on the 0xFF one.
  bool Probe(std::string* error) {
    std::vector<std::uint8_t> probe(stride_ * static_cast<std::size_t>(rows_));
    // Starts inverted so that min and max work from the first changed row. With 1080 rows and
    // changes in rows 1000 to 1039, the band goes from {1080, 0} to {1000, 1040}; with no change
    // it stays inverted and counts as empty.
    band_ = Band{rows_, 0};
    for (const std::uint8_t fill : {0x00, 0xFF}) {
      std::fill(probe.begin(), probe.end(), fill);
      if (!overlay_->Process(probe.data())) {
        *error = ProcessRefusal(library_, format_, options_);
        return false;
      }
      for (std::int32_t row = 0; row < rows_; ++row) {
        const std::uint8_t* bytes = probe.data() + static_cast<std::size_t>(row) * stride_;
        // Compares only the rowBytes_ bytes of pixels; the padding up to stride_ is not part of
        // the stream and must not widen the band.
        if (std::any_of(bytes, bytes + rowBytes_, [&](std::uint8_t b) { return b != fill; })) {
          band_.top = std::min(band_.top, row);
          band_.bottom = std::max(band_.bottom, row + 1);
        }
      }
    }
    // An empty padded_ is the sign for Paint that the frame can be painted in place. For bgr24 at
    // a width of 1919 a row has 5757 bytes but the stride is 5760, so the copy is needed; at 1920
    // both are 5760.
    if (stride_ != rowBytes_) padded_.assign(stride_ * static_cast<std::size_t>(rows_), 0);
    return true;
  }

  bool Prepare(std::int64_t, Band* band, std::string*) override {
    *band = band_;
    return true;
  }

  bool Paint(std::string* error) override {
    // The library expects rows padded to whole 32-bit words; ffmpeg's are not. Only then do the
    // band's rows go through a padded copy.
    std::uint8_t* target = padded_.empty() ? frame_ : padded_.data();
    // Only the band's rows go in and come back. The other rows of padded_ hold whatever was left
    // there, which does no harm because they are not copied to the frame.
    if (!padded_.empty()) CopyRows(frame_, rowBytes_, padded_.data(), stride_);
    if (!overlay_->Process(target)) {
      *error = ProcessRefusal(library_, format_, options_);
      return false;
    }
    if (!padded_.empty()) CopyRows(padded_.data(), stride_, frame_, rowBytes_);
    return true;
  }

 private:
  // Moves the band's rows between two buffers that number their rows alike but space them
  // differently. The length copied is rowBytes_ in both directions, so padding bytes never reach
  // the frame.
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

// Cuts the caption's rectangle to the rows of the picture. The sum is taken in 64 bits because y +
// height may not fit in 32. In a picture of 1080 rows, y = -10 with height 30 gives {0, 20}. The
// top is not limited to the height: y = 1100 with height 50 gives {1100, 1080}, which counts as
// empty.
Band Clipped(const textburn_rect& rect, std::int32_t height) {
  if (rect.width <= 0 || rect.height <= 0) return Band{};
  const std::int64_t bottom = std::int64_t{rect.y} + rect.height;
  return Band{std::max(rect.y, 0),
              static_cast<std::int32_t>(std::clamp<std::int64_t>(bottom, 0, height))};
}

// The caption engine: a fixed text, a template expanded per frame, or the cue of an .srt or
// .vtt file. The text is set (and so shaped and rasterised) only when it changes.
class CaptionPainter : public FramePainter {
 public:
  CaptionPainter(CaptionPointer caption, const textburn_frame& frame, const FrameClock& clock)
      : caption_(std::move(caption)), frame_(frame), clock_(clock) {}

  // Keeps only the address, so the template must outlive the painter. RunVideo calls this or
  // UseSubtitles or neither; with neither, the text already set in the caption stays. If both were
  // called, Prepare would follow the subtitles.
  void UseTemplate(const TextTemplate& text) { template_ = &text; }
  void UseSubtitles(const std::vector<SubtitleSpan>& spans) { cursor_.emplace(spans); }

  // Finds the text for this frame, hands it to the engine if it differs from the last one, then
  // measures the rows it covers. For a fixed text the pointer stays null, so the engine is asked
  // for the extent on the first call only and the stored band serves all later frames.
  bool Prepare(std::int64_t number, Band* band, std::string* error) override {
    const std::string* text = nullptr;
    if (cursor_) {
      const SubtitleSpan* span = cursor_->At(clock_.Milliseconds(number));
      // Between cues the text becomes the empty string rather than null. Null would mean "keep
      // what is set" and the last cue would stay on the picture.
      text = span ? &span->text : &empty_;
    } else if (template_) {
      template_->Expand(number, clock_, &expanded_);
      text = &expanded_;
    }
    // known_ forces the first call through even when there is nothing to compare, as with a fixed
    // text, or when the first text is empty and so equals the initial current_. After that a cue
    // lasting 50 frames costs one layout, not 50.
    if (!known_ || (text && *text != current_)) {
      if (text) {
        current_.assign(*text);
        // The message names the frame here because RunVideo adds the frame number to errors from
        // Paint but not to those from Prepare.
        if (textburn_caption_set_text(caption_.get(), current_.data(), current_.size()) !=
            TEXTBURN_OK) {
          *error = "frame " + std::to_string(number) + ": " +
                   textburn_caption_last_error(caption_.get());
          return false;
        }
      }
      textburn_rect extent;
      if (textburn_caption_get_extent(caption_.get(), frame_.width, frame_.height, &extent) !=
          TEXTBURN_OK) {
        *error = textburn_caption_last_error(caption_.get());
        return false;
      }
      // The extent belongs to the text set just above, so the measuring has to follow the setting.
      // known_ is raised only once both have succeeded.
      band_ = Clipped(extent, frame_.height);
      known_ = true;
    }
    *band = band_;
    return true;
  }

  bool Paint(std::string* error) override {
    if (textburn_caption_paint(caption_.get(), &frame_) == TEXTBURN_OK) return true;
    *error = textburn_caption_last_error(caption_.get());
    return false;
  }

 private:
  CaptionPointer caption_;
  textburn_frame frame_;
  // A reference to the clock in RunVideo, which is set before the painter is built and must
  // outlive it.
  const FrameClock& clock_;
  const TextTemplate* template_ = nullptr;
  std::optional<SubtitleCursor> cursor_;
  // expanded_ holds the text of the present frame and current_ the one last given to the engine.
  // They must remain separate, since comparing them decides whether the engine is called.
  std::string expanded_, current_, empty_;
  bool known_ = false;
  Band band_;
};

// libass renders the file's events; the compose layer blends its images.
class AssPainter : public FramePainter {
 public:
  AssPainter(const textburn_frame& frame, const FrameClock& clock)
      : blender_(textburn_caption_new()), frame_(frame), clock_(clock) {}

  // Must succeed before the first Prepare. The constructor cannot report that the blender failed
  // to start, so that is checked here.
  bool Load(const std::string& path, std::string* error) {
    if (!blender_) {
      *error = "the caption engine could not start";
      return false;
    }
    return subtitles_.Load(path, frame_.width, frame_.height, error);
  }

  // Renders the events for the frame's time and takes the smallest band that holds all images. A
  // title in rows 40 to 79 and a line in rows 980 to 1039 give {40, 1040}, so the rows between
  // them are read into memory too.
  bool Prepare(std::int64_t number, Band* band, std::string*) override {
    // Only the address of the returned list is kept, so it has to stay valid until the next
    // Prepare. Each Paint for the planes of this frame blends that same list, and Paint must not
    // be called before Prepare.
    images_ = &subtitles_.Render(clock_.Milliseconds(number));
    std::int64_t top = frame_.height, bottom = 0;
    for (const textburn_image& image : *images_) {
      top = std::min<std::int64_t>(top, image.y);
      bottom = std::max<std::int64_t>(bottom, std::int64_t{image.y} + image.height);
    }
    // The starting values and these limits keep both ends within 0 and the frame height, so the
    // casts lose nothing. Without images the result is {height, 0}, an empty band, and Paint is
    // not called for the frame.
    band->top = static_cast<std::int32_t>(std::max<std::int64_t>(top, 0));
    band->bottom = static_cast<std::int32_t>(std::min<std::int64_t>(bottom, frame_.height));
    return true;
  }

  bool Paint(std::string* error) override {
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
  const FrameClock& clock_;
  AssSubtitles subtitles_;
  const std::vector<textburn_image>* images_ = nullptr;
};

#endif

// Compares without regard to ASCII case, but lowers only text, so tail must be given in lower
// case: "Film.SRT" ends with ".srt".
bool EndsWith(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const char c = text[text.size() - tail.size() + i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != tail[i]) return false;
  }
  return true;
}

}  // namespace

// Works in a fixed order: options are checked first, then the stream's header is read, the painter
// is built, and only then is the first byte written. A bad option, font or subtitle file therefore
// leaves standard output empty. Once the frame loop runs, an error can follow output that has
// already gone out.
int RunVideo(const std::vector<std::string>& arguments) {
  std::vector<OptionKind> kinds = {
      {"help", false},     {"frame-size", true}, {"pix-fmt", true}, {"from", true},
      {"to", true},        {"progress", false},  {"rate", true},    {"start-timecode", true},
      {"subtitles", true}, {"colorspace", true}, {"range", true}};
  AddCaptionOptionKinds(&kinds);
  ParsedArguments parsed;
  std::string error;
  if (!ParseArguments(arguments, kinds, &parsed, &error)) return ReportUsage("video", error);
  if (parsed.Has("help")) {
    std::fputs(kVideoHelp, stdout);
    std::fputs(kCaptionOptionsHelp, stdout);
    std::fputs(kTextOptionsHelp, stdout);
    return kExitSuccess;
  }
  if (!parsed.operands.empty()) {
    return ReportUsage("video", "unexpected operand '" + parsed.operands[0] +
                                    "'; frames come from standard input");
  }
  // --size is the frame size here, as it always was, and also the font size as in the other
  // commands: a value of the form WxH is the frame size, a plain number the font size.
  std::string frameSize = parsed.Has("frame-size") ? parsed.Value("frame-size") : "";
  // Splits the values by form. With --size 1280x720 --size 40 the first becomes the frame size,
  // replacing any --frame-size, and only "40" stays in the list for the reader of the font size.
  if (parsed.Has("size")) {
    std::vector<std::string> heights;
    for (const std::string& value : parsed.values["size"]) {
      if (value.find_first_of("xX") != std::string::npos) {
        frameSize = value;
      } else {
        heights.push_back(value);
      }
    }
    if (heights.empty()) {
      // The key is removed and not left with an empty list, so that later code sees --size as not
      // given.
      parsed.values.erase("size");
    } else {
      parsed.values["size"] = heights;
    }
  }
  // ParseIntegerPair is given a lower-case x as the separator, so "1280X720" is brought to that
  // form first.
  std::replace(frameSize.begin(), frameSize.end(), 'X', 'x');
  // A build without the caption engine uses the plug-in even when --plugin is not given, which is
  // why the messages below have a separate wording for that case.
  const bool usePlugin = parsed.Has("plugin") || !kHaveCaptionEngine;
  for (const char* const* name = usePlugin ? kCaptionOnlyOptions : kPluginOnlyOptions; *name;
       ++name) {
    if (!parsed.Has(*name)) continue;
    if (!usePlugin) return ReportUsage("video", std::string("--") + *name + " needs --plugin");
    return ReportUsage(
        "video", std::string("--") + *name +
                     (kHaveCaptionEngine ? " is a caption option; the plug-in has none such"
                                         : " needs the caption engine, which this build lacks"));
  }
  if (usePlugin && (parsed.Has("subtitles") || parsed.Has("start-timecode"))) {
    return ReportUsage("video", "--subtitles and templates need the caption engine; drop --plugin");
  }
  // Both ends are inclusive and counted from 0: --from 10 --to 10 paints one frame, the eleventh.
  std::int64_t from = 0, to = kMaxFrameNumber;
  if (parsed.Has("from") && !ParseInteger(parsed.Value("from"), 0, kMaxFrameNumber, &from)) {
    return ReportUsage("video",
                       "--from: expected a frame number, got '" + parsed.Value("from") + "'");
  }
  if (parsed.Has("to") && !ParseInteger(parsed.Value("to"), 0, kMaxFrameNumber, &to)) {
    return ReportUsage("video", "--to: expected a frame number, got '" + parsed.Value("to") + "'");
  }
  if (from > to) return ReportUsage("video", "--from is after --to");
  // A numerator of 0 stands for an unknown rate from here on. The option fills it first, then the
  // stream header if the option is absent; only after that is a missing rate an error.
  FrameRate rate;
  if (parsed.Has("rate") && !ParseFrameRate(parsed.Value("rate"), &rate, &error)) {
    return ReportUsage("video", "--rate: " + error);
  }
  int matrix = TEXTBURN_MATRIX_AUTO;
  if (parsed.Has("colorspace")) {
    const std::string& name = parsed.Value("colorspace");
    matrix = name == "bt601"    ? TEXTBURN_MATRIX_BT601
             : name == "bt709"  ? TEXTBURN_MATRIX_BT709
             : name == "bt2020" ? TEXTBURN_MATRIX_BT2020
                                : -1;
    if (matrix < 0) {
      return ReportUsage("video",
                         "--colorspace: expected bt601, bt709 or bt2020, got '" + name + "'");
    }
  }
  // -1 means not decided yet. The option comes first, then the YUV4MPEG2 header, and last the
  // default of the pixel format, so the three steps must keep this order.
  int range = -1;
  if (parsed.Has("range")) {
    const std::string& name = parsed.Value("range");
    range = name == "tv" ? TEXTBURN_RANGE_LIMITED : name == "pc" ? TEXTBURN_RANGE_FULL : -1;
    if (range < 0) return ReportUsage("video", "--range: expected tv or pc, got '" + name + "'");
  }

  // What to draw, checked before anything is read.
  const std::string subtitles = parsed.Has("subtitles") ? parsed.Value("subtitles") : "";
  const bool assFile = EndsWith(subtitles, ".ass") || EndsWith(subtitles, ".ssa");
  if (!subtitles.empty() && !assFile && !EndsWith(subtitles, ".srt") &&
      !EndsWith(subtitles, ".vtt")) {
    return ReportUsage("video", "--subtitles: " + subtitles +
                                    ": unknown kind of file (use .srt, .vtt, .ass or .ssa)");
  }
  if (!subtitles.empty() && (parsed.Has("text") || parsed.Has("text-file"))) {
    return ReportUsage("video", "--subtitles and --text: give one of them");
  }
  TextOptions pluginOptions;
  CaptionOptions captionOptions;
  TextTemplate textTemplate;
  if (usePlugin) {
    if (!ReadTextOptions(parsed, &pluginOptions, &error)) return ReportUsage("video", error);
  } else {
    if (!ReadCaptionOptions(parsed, subtitles.empty(), &captionOptions, &error)) {
      return ReportUsage("video", error);
    }
    if (!textTemplate.Parse(captionOptions.text, &error)) {
      return ReportUsage("video", "--text: " + error);
    }
  }

  // The stream: YUV4MPEG2 when it starts with the signature, raw frames otherwise.
  PrepareBinaryStdio();
  FramePipe pipe(0, 1);
  std::uint8_t signature[kY4mSignatureBytes];
  // Input shorter than the signature is not an error here; it is treated as raw frames. Empty
  // input with valid raw options thus ends normally with 0 frames.
  const std::size_t sniffed = pipe.Read(signature, sizeof signature, &error);
  if (!error.empty()) return ReportFailure(error);
  const bool y4m =
      sniffed == sizeof signature && std::memcmp(signature, kY4mSignature, kY4mSignatureBytes) == 0;
  std::string streamHeader;
  const RawFormat* format = nullptr;
  std::int64_t width = 0, height = 0;
  Y4mHeader header;
  if (y4m) {
    std::string rest;
    if (!pipe.ReadLine(&rest, 1, kMaxY4mHeaderBytes, &error)) {
      return ReportFailure(error.empty() ? "standard input: the YUV4MPEG2 header has no end"
                                         : error);
    }
    // The signature has already been taken from the pipe, so it is put back in front. The string
    // keeps its final newline because it is written out unchanged later; only the parser gets it
    // without.
    streamHeader = std::string(kY4mSignature) + rest;
    if (!ParseY4mHeader(streamHeader.substr(0, streamHeader.size() - 1), &header, &error)) {
      return ReportFailure("standard input: " + error);
    }
    for (const char* ignored : {"pix-fmt", "frame-size"}) {
      // The frame size is tested through frameSize and not through the option, because it may have
      // come from --size.
      if (std::string(ignored) == "pix-fmt" ? parsed.Has(ignored) : !frameSize.empty()) {
        std::fprintf(stderr,
                     "textburn: warning: --%s ignored: the YUV4MPEG2 header gives the frames\n",
                     ignored);
      }
    }
    format = header.format;
    width = header.width;
    height = header.height;
    if (!parsed.Has("rate") && header.rateNumerator > 0) {
      rate = FrameRate{header.rateNumerator, header.rateDenominator};
    }
    if (range < 0 && header.rangeGiven) {
      range = header.fullRange ? TEXTBURN_RANGE_FULL : TEXTBURN_RANGE_LIMITED;
    }
  } else {
    // The bytes read to look for the signature are the start of the first raw frame. Without
    // handing them back, every frame would be shifted by that many bytes.
    pipe.Unread(signature, sniffed);
    if (frameSize.empty()) {
      return ReportUsage("video", "--frame-size WxH is required for raw frames");
    }
    if (!ParseIntegerPair(frameSize, 'x', 1, kMaxBmpSide, &width, &height)) {
      return ReportUsage("video", "--frame-size: expected WxH with sides 1 to " +
                                      std::to_string(kMaxBmpSide) + ", got '" + frameSize + "'");
    }
    if (!parsed.Has("pix-fmt")) return ReportUsage("video", "--pix-fmt is required for raw frames");
    format = FindRawFormat(parsed.Value("pix-fmt"));
    if (!format) {
      const std::string why =
          parsed.Value("pix-fmt") == "pal8" ? " (the palette changes from frame to frame)" : "";
      return ReportUsage("video", "unsupported --pix-fmt '" + parsed.Value("pix-fmt") + "'" + why +
                                      "; use " + RawFormatNames());
    }
  }
  // A pluginFormat of 0 marks a pixel format the plug-in cannot paint. For a YUV4MPEG2 stream this
  // is known only after its header is read, so the check cannot stand with the other options.
  if (usePlugin && format->pluginFormat == 0) {
    return ReportUsage("video", std::string("--plugin paints bgr24, bgra, bgr0, rgb565le and "
                                            "rgb555le; the frames are ") +
                                    (y4m ? "YUV4MPEG2 " + header.chroma : format->name));
  }
  if (range < 0) range = format->grey ? TEXTBURN_RANGE_FULL : TEXTBURN_RANGE_LIMITED;
  // Has to come after the header is read, since the header may supply the rate. A fixed text or
  // one with only %{frame} needs no rate and works with the clock left unset.
  if (!usePlugin && (textTemplate.needsRate() || !subtitles.empty()) && rate.numerator == 0) {
    return ReportUsage("video", std::string(subtitles.empty() ? "%{timecode} and %{time} need"
                                                              : "--subtitles needs") +
                                    " the frame rate: give --rate");
  }
  FrameClock clock;
  if (rate.numerator == 0 && parsed.Has("start-timecode")) {
    return ReportUsage("video", "--start-timecode needs the frame rate: give --rate");
  }
  if (rate.numerator > 0 &&
      !clock.Set(rate, parsed.Has("start-timecode") ? parsed.Value("start-timecode") : "",
                 &error)) {
    return ReportUsage("video", error);
  }

  const FrameGeometry geometry =
      GeometryOf(*format, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
  // Checked before the buffer is allocated, so too large a frame size gives a message instead of a
  // huge allocation.
  if (geometry.frameBytes > kMaxBmpPixelBytes) {
    return ReportUsage("video", "a frame of " + std::to_string(geometry.frameBytes) +
                                    " bytes exceeds the limit of " +
                                    std::to_string(kMaxBmpPixelBytes));
  }
  // Has room for the whole frame although only the band's rows are filled, so that each row lies
  // at its normal offset. The painters keep pointers into it: it must not be resized from here on.
  std::vector<std::uint8_t> frame(geometry.frameBytes);

  // The painter.
  LoadedLibrary library;
  // Declared after the frame buffer and the library, so it is destroyed before them; the painter
  // refers to both.
  std::unique_ptr<FramePainter> painter;
  if (usePlugin) {
    if (!library.Load(parsed.Has("library") ? parsed.Value("library") : "", &error)) {
      return ReportFailure(error);
    }
    // Negative height: ffmpeg stores the top row first.
    const FrameFormat pluginFormat{static_cast<std::int32_t>(width),
                                   -static_cast<std::int32_t>(height), format->pluginBits,
                                   format->pluginFormat};
    OverlayPointer overlay = PrepareOverlay(library, pluginFormat, pluginOptions, &error);
    if (!overlay) return ReportFailure(error);
    auto plugin =
        std::make_unique<PluginPainter>(library, std::move(overlay), pluginFormat, pluginOptions,
                                        frame.data(), geometry.plane[0].rowBytes);
    // Run here, before any output, so a refusal by the plug-in stops the command while standard
    // output is still empty.
    if (!plugin->Probe(&error)) return ReportFailure(error);
    painter = std::move(plugin);
  }
#if defined(TEXTBURN_HOST_CAPTION)
  std::vector<SubtitleSpan> spans;
  if (!usePlugin) {
    textburn_frame target;
    textburn_frame_init(&target);
    target.format = format->captionFormat;
    target.width = static_cast<std::int32_t>(width);
    target.height = static_cast<std::int32_t>(height);
    // The planes point straight into the frame buffer, with rows packed as in the stream. For
    // yuv420p at 1280x720, Y starts at 0 with stride 1280, U at 921600 and V at 1152000, both with
    // stride 640.
    for (int i = 0; i < geometry.planes; ++i) {
      target.plane[i] = frame.data() + geometry.plane[i].offset;
      target.stride[i] = static_cast<std::ptrdiff_t>(geometry.plane[i].rowBytes);
    }
    target.matrix = static_cast<textburn_matrix>(matrix);
    target.range = static_cast<textburn_range>(range);
    if (assFile) {
      auto ass = std::make_unique<AssPainter>(target, clock);
      if (!ass->Load(subtitles, &error)) return ReportFailure(error);
      painter = std::move(ass);
    } else {
      if (!subtitles.empty()) {
        std::vector<std::uint8_t> data;
        if (!ReadWholeFile(subtitles, kMaxSubtitleFileBytes, &data, &error)) {
          return ReportFailure(error);
        }
        if (!ParseSubtitles(std::string(data.begin(), data.end()), EndsWith(subtitles, ".vtt"),
                            &spans, &error)) {
          return ReportFailure(subtitles + ": " + error);
        }
        // Cues go at the bottom centre with an outline unless the options say otherwise.
        if (!captionOptions.anchor) captionOptions.anchor = TEXTBURN_ANCHOR_BOTTOM;
        if (!captionOptions.align) captionOptions.align = TEXTBURN_ALIGN_CENTER;
        // The size must be settled before the outline, which is derived from it. For 1080 rows the
        // size is 60, the outline 3.75 and the margin 54; for 180 rows the lower limit gives size
        // 12 and outline 1, with margin 9.
        if (!captionOptions.size) {
          captionOptions.size = std::max<double>(12, static_cast<double>(height) / 18);
        }
        if (!captionOptions.outline) {
          captionOptions.outline = std::max(1.0, *captionOptions.size / 16);
        }
        if (!captionOptions.margin) {
          captionOptions.margin = static_cast<std::int32_t>(std::max<std::int64_t>(4, height / 20));
        }
      }
      std::vector<std::string> warnings = captionOptions.warnings;
      // With a template or subtitles the text arrives frame by frame through Prepare, so the
      // caption is made empty; otherwise it would start out with the unexpanded template.
      if (textTemplate.usesFields() || !subtitles.empty()) captionOptions.text.clear();
      CaptionPointer caption = MakeCaption(captionOptions, &warnings, &error);
      if (!caption) return ReportFailure(error);
      ReportWarnings(warnings);
      auto engine = std::make_unique<CaptionPainter>(std::move(caption), target, clock);
      if (!subtitles.empty()) {
        engine->UseSubtitles(spans);
      } else if (textTemplate.usesFields()) {
        engine->UseTemplate(textTemplate);
      }
      painter = std::move(engine);
    }
  }
#else
  (void)matrix;
#endif

  pipe.Enlarge(geometry.frameBytes);
  if (y4m && !pipe.Write(reinterpret_cast<const std::uint8_t*>(streamHeader.data()),
                         streamHeader.size(), &error)) {
    return ReportFailure(error);
  }
  Progress progress{parsed.Has("progress") || IsTerminal(stderr)};
  std::int64_t frames = 0, painted = 0;
  // Ends the progress line first, so the error stands on a line of its own.
  auto fail = [&](const std::string& message) {
    if (progress.shown) std::fputc('\n', stderr);
    return ReportFailure(message);
  };
  std::string frameHeader;
  // frames is both the number of the frame in hand, from 0, and the count of those completed, so
  // after the loop it is the total.
  for (;; ++frames) {
    if (y4m) {
      // A false result has three meanings: a read error if error is set, the normal end if no byte
      // of a header came, and a cut stream if part of one did.
      if (!pipe.ReadLine(&frameHeader, kY4mFrameHeaderBytes, kMaxY4mHeaderBytes, &error)) {
        if (!error.empty()) return fail(error);
        if (frameHeader.empty()) break;
        return fail("standard input: frame " + std::to_string(frames) +
                    ": the stream ends inside its frame header");
      }
      if (!IsY4mFrameHeader(frameHeader.data(), frameHeader.size() - 1)) {
        return fail("standard input: frame " + std::to_string(frames) +
                    ": expected a FRAME header, got '" +
                    frameHeader.substr(0, std::min<std::size_t>(frameHeader.size() - 1, 40)) +
                    "' (is the stream cut or its frame size wrong?)");
      }
      if (!pipe.Write(reinterpret_cast<const std::uint8_t*>(frameHeader.data()), frameHeader.size(),
                      &error)) {
        return fail(error);
      }
    }
    // The band stays empty for frames outside --from and --to, so the plane loop is skipped and
    // the final Pass sends the frame through in one go.
    Band band;
    if (frames >= from && frames <= to && !painter->Prepare(frames, &band, &error)) {
      return fail(error);
    }
    // The planes one after another: the rows before the band pass, the band is read, painted
    // and written, and so on; what follows the last band passes.
    std::size_t at = 0, got = 0;
    bool whole = true;
    for (int i = 0; i < geometry.planes && !band.empty() && whole; ++i) {
      const PlaneGeometry& plane = geometry.plane[i];
      // Subsampled planes round outward, so a chroma row shared with a row outside the band is
      // included. With shiftY 1, the band {101, 141} gives chroma rows 50 up to but not including
      // 71.
      const std::int32_t first = band.top >> plane.shiftY;
      const std::int32_t last =
          std::min(plane.rows, (band.bottom + (1 << plane.shiftY) - 1) >> plane.shiftY);
      const std::size_t start = plane.offset + static_cast<std::size_t>(first) * plane.rowBytes;
      const std::size_t bytes = static_cast<std::size_t>(last - first) * plane.rowBytes;
      // Skips from the end of the last band to the start of this one, across the plane border. For
      // yuv420p at 1280x720 and band {600, 660}, Y ends at 844800 and U starts at 1113600, so
      // 268800 bytes pass without being stored.
      const std::size_t passed = pipe.Pass(start - at, &error);
      got += passed;
      if (passed < start - at) {
        whole = false;
        break;
      }
      const std::size_t read = pipe.Read(frame.data() + start, bytes, &error);
      got += read;
      if (read < bytes) {
        // A short frame passes unpainted, as far as it goes.
        if (error.empty() && !pipe.Write(frame.data() + start, read, &error)) return fail(error);
        whole = false;
        break;
      }
      if (!painter->Paint(&error)) return fail("frame " + std::to_string(frames) + ": " + error);
      if (!pipe.Write(frame.data() + start, bytes, &error)) return fail(error);
      at = start + bytes;
    }
    // With an empty band at is still 0 and this passes the entire frame. After a short read it is
    // skipped, because the input has already ended or failed.
    if (whole) got += pipe.Pass(geometry.frameBytes - at, &error);
    if (!error.empty()) return fail(error);
    // Raw streams have no frame header, so no bytes at a frame's start is their normal end. In a
    // YUV4MPEG2 stream the header just read promised a frame, and the same case falls to the
    // short-frame error below.
    if (got == 0 && !y4m) break;
    if (got < geometry.frameBytes) {
      return fail("standard input: frame " + std::to_string(frames) + " is short: " +
                  std::to_string(got) + " of " + std::to_string(geometry.frameBytes) + " bytes" +
                  (y4m ? " (the stream is cut)" : " (is --frame-size or --pix-fmt wrong?)"));
    }
    // Counted only after the frame is complete, and only if it had rows to paint; a frame between
    // two cues adds to frames but not to painted.
    if (!band.empty()) ++painted;
    progress.Update(frames + 1, false);
  }
  progress.Update(frames, true);
  if (progress.shown) std::fputc('\n', stderr);
  const double seconds = progress.Seconds();
  std::fprintf(stderr, "textburn: %lld frames, %lld painted, %.2f s (%.1f fps)\n",
               static_cast<long long>(frames), static_cast<long long>(painted), seconds,
               seconds > 0 ? static_cast<double>(frames) / seconds : 0.0);
  return kExitSuccess;
}

}  // namespace textburn::host
