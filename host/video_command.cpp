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

#include "host/bmp.h"
#include "host/caption_engine.h"
#if defined(TEXTBURN_HOST_CAPTION)
#include "host/caption_painters.h"
#endif
#include "host/commands.h"
#include "host/frame_pipe.h"
#include "host/frame_pump.h"
#include "host/frame_rate.h"
#include "host/motion_options.h"
#include "host/overlay_setup.h"
#include "host/pixel_formats.h"
#include "host/progress.h"
#include "host/raw_stream.h"
#include "host/report.h"
#include "host/y4m.h"

namespace textburn::host {

namespace {

// Frame numbers are carried in 64 bits but held to the 32-bit range. As the default of `to`, this
// stands for the end of the stream.
constexpr std::int64_t kMaxFrameNumber = std::numeric_limits<std::int32_t>::max();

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

// The plug-in object paints one fixed line, so its band is found once, from the rows that
// painting changes in two frames of opposite fills.
class PluginPainter : public FramePainter {
 public:
  // `format.height` must be negative (top row first), which makes `rows_` positive. The library
  // and the frame's bytes are only borrowed and must outlive the painter.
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

  // Must succeed once before Prepare or Paint is called, since it sets the band and the padded
  // copy both use. Two fills are needed because a byte painted with the fill's own value shows no
  // change: black on 0x00 is found only on 0xFF.
  bool Probe(std::string* error) {
    std::vector<std::uint8_t> probe(stride_ * static_cast<std::size_t>(rows_));
    // An empty band turned inside out, so that the first changed row sets both ends. If no row
    // changes, it stays so and CopyRows copies nothing.
    band_ = Band{rows_, 0};
    for (const std::uint8_t fill : {0x00, 0xFF}) {
      std::fill(probe.begin(), probe.end(), fill);
      if (!overlay_->Process(probe.data())) {
        *error = ProcessRefusal(library_, format_, options_);
        return false;
      }
      for (std::int32_t row = 0; row < rows_; ++row) {
        const std::uint8_t* bytes = probe.data() + static_cast<std::size_t>(row) * stride_;
        // Only the bytes of pixels are compared; padding at the row's end is not looked at.
        if (std::any_of(bytes, bytes + rowBytes_, [&](std::uint8_t b) { return b != fill; })) {
          band_.top = std::min(band_.top, row);
          band_.bottom = std::max(band_.bottom, row + 1);
        }
      }
    }
    // Three 24-bit pixels take 9 bytes, but the padded row takes 12. When the two lengths agree,
    // `padded_` stays empty, and Paint takes that as the sign to paint the frame directly.
    if (stride_ != rowBytes_) padded_.assign(stride_ * static_cast<std::size_t>(rows_), 0);
    return true;
  }

  // The text is fixed, so each frame gets the band Probe found, whatever its number.
  bool Prepare(std::int64_t, Band* band, std::string*) override {
    *band = band_;
    return true;
  }

  bool Paint(int, std::string* error) override {
    // The plug-in paints packed formats only: one plane. The library expects rows padded to whole
    // 32-bit words; ffmpeg's are not. Only then do the band's rows go through a padded copy.
    std::uint8_t* target = padded_.empty() ? frame_ : padded_.data();
    // The band's rows must come in before painting, since the plug-in draws over the picture
    // already there.
    if (!padded_.empty()) CopyRows(frame_, rowBytes_, padded_.data(), stride_);
    if (!overlay_->Process(target)) {
      *error = ProcessRefusal(library_, format_, options_);
      return false;
    }
    // Only after painting has succeeded do the rows go back; on a failure above, the frame keeps
    // its old bytes.
    if (!padded_.empty()) CopyRows(padded_.data(), stride_, frame_, rowBytes_);
    return true;
  }

 private:
  // Copies `rowBytes_` per row whatever the two strides are, so it works in both directions and
  // leaves the padding alone.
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
  // Holds a whole frame, as Process is given the start of one, though only the band's rows are
  // kept up to date.
  std::vector<std::uint8_t> padded_;
};

// What the command line asks for, checked before anything is read.
struct VideoRequest {
  std::string frameSize;  // WxH, for raw frames
  std::string pixFmt;     // for raw frames
  bool usePlugin = false;
  std::string library;  // --library, for the plug-in
  std::int64_t from = 0;
  // The last frame itself is included.
  std::int64_t to = kMaxFrameNumber;
  std::optional<FrameRate> rate;
  std::string startTimecode;
  bool dropFrame = false;
  int matrix = TEXTBURN_MATRIX_AUTO;
  // Unset lets OpenStream choose: the header's range first, then the format's usual one.
  std::optional<int> range;
  int transfer = TEXTBURN_TRANSFER_SDR;
  int primaries = TEXTBURN_PRIMARIES_AUTO;
  float whiteNits = 0;  // the engine's graphics white
  bool progress = false;
  // Filled only when the plug-in paints; otherwise the captions below are.
  TextOptions pluginOptions;
#if defined(TEXTBURN_HOST_CAPTION)
  // Each caption of the engine, in the order painted.
  std::vector<CaptionRequest> captions;
#endif
};

// The stream as its first bytes show it.
struct VideoStream {
  // OpenStream fills this in, except for `geometry`, which RunVideo works out once the format and
  // size are known.
  bool y4m = false;
  std::string header;  // the YUV4MPEG2 stream header, as read
  std::string chroma;  // its C tag
  // Null until OpenStream has found the format; once it lets the command go on, the later steps
  // use it without a test.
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
  // OpenStream splits the size at a lower-case 'x' only.
  std::replace(frameSize.begin(), frameSize.end(), 'X', 'x');
  return frameSize;
}

// Options of the stream and the run rather than of one caption.
bool IsStreamOption(const std::string& name) {
  // An option not named here belongs to its own caption and may come again with each: `subtitles`
  // is left out for that reason.
  for (const char* stream : {"help", "frame-size", "pix-fmt", "from", "to", "progress", "rate",
                             "start-timecode", "colorspace", "range", "transfer", "primaries",
                             "white-nits", "plugin", "library", "drop-frame"}) {
    if (name == stream) return true;
  }
  return false;
}

// Reads the options into `request`. Returns the exit status when the command ends here (its
// help, or a usage error), nothing when it goes on.
std::optional<int> ReadVideoOptions(const std::vector<std::string>& arguments,
                                    VideoRequest* request) {
  // The kinds must be complete before the arguments are split and parsed, as both steps work from
  // them.
  std::vector<OptionKind> kinds = {
      {"help", false},     {"frame-size", true}, {"pix-fmt", true},    {"from", true},
      {"to", true},        {"progress", false},  {"rate", true},       {"start-timecode", true},
      {"subtitles", true}, {"colorspace", true}, {"range", true},      {"transfer", true},
      {"primaries", true}, {"white-nits", true}, {"drop-frame", false}};
  AddCaptionOptionKinds(&kinds);
  AddMotionOptionKinds(&kinds);
  const std::vector<std::vector<std::string>> groups = SplitCaptionGroups(arguments, kinds);
  // One entry per group. The code below takes the first without a test, so SplitCaptionGroups has
  // to give at least one.
  std::vector<ParsedArguments> captions(groups.size());
  std::string error;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (!ParseArguments(groups[i], kinds, &captions[i], &error)) {
      // The caption is numbered, from 1, only when there are several to tell apart.
      return Usage(groups.size() > 1 ? "caption " + std::to_string(i + 1) + ": " + error : error);
    }
    if (!captions[i].operands.empty()) {
      return Usage("unexpected operand '" + captions[i].operands[0] +
                   "'; frames come from standard input");
    }
  }
  // The stream's own options may stand with any caption, once; they are read from `parsed`.
  ParsedArguments parsed = captions[0];
  // Starts at 1 because `parsed` is already a copy of the first caption's options.
  for (std::size_t i = 1; i < captions.size(); ++i) {
    for (const OptionKind& kind : kinds) {
      const std::string name = kind.name;
      if (!IsStreamOption(name) || !captions[i].Has(name)) continue;
      // Refused even when both values agree: `--from 5 --caption --from 5` is an error, so no rule
      // is needed for which one wins.
      if (parsed.Has(name)) return Usage("--" + name + " is given twice: give it once");
      parsed.values[name] = captions[i].values[name];
    }
  }
  // Comes before the checks of values and combinations, so help is shown even beside options that
  // would be refused there. Arguments that cannot be parsed have already ended the command.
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
    // `parsed` is a copy, so what FrameSizeOf took out of it must be taken out of the caption too.
    // Otherwise an old-style WxH would be read again as a font size.
    captions[0].values["size"] = parsed.values["size"];
  } else {
    captions[0].values.erase("size");
  }
  if (parsed.Has("pix-fmt")) request->pixFmt = parsed.Value("pix-fmt");
  if (parsed.Has("library")) request->library = parsed.Value("library");
  request->progress = parsed.Has("progress");
  // Without the caption engine the plug-in is used even if `--plugin` is not given.
  const bool usePlugin = request->usePlugin = parsed.Has("plugin") || !kHaveCaptionEngine;
  // Walks the list of options the chosen painter does not have, up to its null end.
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
  // Later captions' own options are not in `parsed`, so the checks around here do not see them;
  // with the plug-in any second caption is refused as a whole.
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
  // Equal numbers pass and ask for a single frame. With only one of the two given, the other's
  // default keeps this from failing.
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
    // -1 marks an unknown name, which is why the request keeps a plain int and the engine's type
    // is applied only in CaptionTarget.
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
    // Text after the number, as in "203x", is refused. The range is tested as a negation because
    // "nan" fails both comparisons and would slip through a test for too small or too large.
    if (text.empty() || *end != '\0' || !(nits >= 1 && nits <= 10000))
      return Usage("--white-nits: expected cd/m2 from 1 to 10000, got '" + text + "'");
    request->whiteNits = static_cast<float>(nits);
  }
  // An explicit `--transfer sdr` passes, as it asks for nothing the plug-in lacks, while the other
  // two are refused whatever their value.
  if (request->usePlugin && (request->transfer != TEXTBURN_TRANSFER_SDR ||
                             parsed.Has("primaries") || parsed.Has("white-nits")))
    return Usage("--transfer, --primaries and --white-nits need the caption engine, not --plugin");

  if (usePlugin) {
    // The plug-in takes one set of text options, so this ends the reading and `captions` stays
    // empty.
    if (!ReadTextOptions(parsed, &request->pluginOptions, &error)) return Usage(error);
    return std::nullopt;
  }
#if defined(TEXTBURN_HOST_CAPTION)
  // What to draw: each caption's own options.
  for (std::size_t i = 0; i < captions.size(); ++i) {
    const std::string prefix =
        captions.size() > 1 ? "caption " + std::to_string(i + 1) + ": " : std::string();
    // Taken in the order given, which is the order of painting. The first refusal ends the
    // command, before any input has been read.
    if (const std::optional<std::string> refused =
            ReadCaptionRequest(captions[i], &request->captions)) {
      return Usage(prefix + *refused);
    }
  }
#endif
  return std::nullopt;
}

// Reads the stream's header (YUV4MPEG2 when it starts with the signature, raw frames
// otherwise) and checks that the request can paint it. Returns the exit status when the
// command ends here.
std::optional<int> OpenStream(FramePipe& pipe, const VideoRequest& request, VideoStream* stream) {
  std::string error;
  std::uint8_t signature[kY4mSignatureBytes];
  // Fewer bytes than asked for are no error, since a short or empty input is dealt with below;
  // only a message in `error` means that reading failed.
  const std::size_t sniffed = pipe.Read(signature, sizeof signature, &error);
  if (!error.empty()) return ReportFailure(error);
  // The length is tested first, so that bytes the read did not fill are never compared.
  stream->y4m =
      sniffed == sizeof signature && std::memcmp(signature, kY4mSignature, kY4mSignatureBytes) == 0;
  // A copy to be filled in by rank: `--range` if given, else the header's range, else the format's
  // at the end.
  std::optional<int> range = request.range;
  if (stream->y4m) {
    std::string rest;
    if (!pipe.ReadLine(&rest, 1, kMaxY4mHeaderBytes, &error)) {
      // No message from a failed read means that the line did not end as it should.
      return ReportFailure(error.empty() ? "standard input: the YUV4MPEG2 header has no end"
                                         : error);
    }
    // The signature was already taken from the pipe, so it is put back in front; RunVideo later
    // writes this text out as it stands.
    stream->header = std::string(kY4mSignature) + rest;
    Y4mHeader header;
    // The last byte, which ends the line, is not part of what is parsed but stays in `header` for
    // the output.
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
    // A header without a rate leaves it at 0, and `--rate` may still set it below.
    if (header.rateNumerator > 0) {
      stream->rate = FrameRate{header.rateNumerator, header.rateDenominator};
    }
    if (!range && header.rangeGiven) {
      range = header.fullRange ? TEXTBURN_RANGE_FULL : TEXTBURN_RANGE_LIMITED;
    }
  } else {
    // These bytes belong to the first raw frame. Without giving them back, each frame would start
    // too late by the signature's length.
    pipe.Unread(signature, sniffed);
    // Tested before the size is asked for, so that an empty pipe is reported as such and not as a
    // forgotten option. With a size given, empty input goes on.
    if (sniffed == 0 && request.frameSize.empty()) {
      return ReportFailure(
          "standard input is empty: no frames came (pipe in ffmpeg's -f yuv4mpegpipe or -f "
          "rawvideo output)");
    }
    if (request.frameSize.empty()) return Usage("--frame-size WxH is required for raw frames");
    std::int64_t width = 0, height = 0;
    // Both sides are checked against their limits before they are narrowed to 32 bits.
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
  // After both branches, so that `--rate` wins over the header's rate.
  if (request.rate) stream->rate = *request.rate;
  // 0 marks a format the plug-in does not paint. This can be checked only here, since a YUV4MPEG2
  // stream names its format in the header.
  if (request.usePlugin && stream->format->pluginFormat == 0) {
    return Usage(std::string("--plugin paints bgr24, bgra, bgr0, rgb565le and rgb555le; the "
                             "frames are ") +
                 (stream->y4m ? "YUV4MPEG2 " + stream->chroma : stream->format->name));
  }
  // With no range from the options or the header, grey frames count as full range and the others
  // as limited.
  stream->range =
      range ? *range : (stream->format->grey ? TEXTBURN_RANGE_FULL : TEXTBURN_RANGE_LIMITED);
  return std::nullopt;
}

// Null means failure, with the reason in `error`. The painter keeps a reference to `library` and a
// pointer into `frame`, so the caller must keep both longer than the painter.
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
  // Probed before it is handed out, so a plug-in that refuses the format or text fails before any
  // frame is read.
  if (!plugin->Probe(error)) return nullptr;
  return plugin;
}

#if defined(TEXTBURN_HOST_CAPTION)

// The frame buffer as the caption engine sees it: each plane where the geometry puts it.
textburn_frame CaptionTarget(const VideoStream& stream, FrameBuffer& frame,
                             const VideoRequest& request) {
  // Holds pointers into `frame`, not a copy of its pixels, so it is of use only as long as that
  // buffer stays.
  textburn_frame target;
  // First, so that the values set below stand over the ones it fills in.
  textburn_frame_init(&target);
  target.format = stream.format->captionFormat;
  target.width = stream.width;
  target.height = stream.height;
  for (int i = 0; i < stream.geometry.planes; ++i) {
    target.plane[i] = frame.data() + stream.geometry.plane[i].offset;
    // The planes' rows follow each other without padding, so the stride is just the row's bytes.
    target.stride[i] = static_cast<std::ptrdiff_t>(stream.geometry.plane[i].rowBytes);
  }
  target.matrix = static_cast<textburn_matrix>(request.matrix);
  target.range = static_cast<textburn_range>(stream.range);
  target.transfer = static_cast<textburn_transfer>(request.transfer);
  target.primaries = static_cast<textburn_primaries>(request.primaries);
  target.white_nits = request.whiteNits;
  return target;
}

#endif

}  // namespace

// Goes from the options to the stream's header, then the painter, then the frames. Nothing is
// written to the output until the painter is made, so a refused request leaves it empty.
int RunVideo(const std::vector<std::string>& arguments) {
  VideoRequest request;
  if (const std::optional<int> status = ReadVideoOptions(arguments, &request)) return *status;

  // After ReadVideoOptions, which may print the help as text, and before the pipe moves its first
  // byte.
  PrepareBinaryStdio();
  FramePipe pipe(0, 1);
  VideoStream stream;
  if (const std::optional<int> status = OpenStream(pipe, request, &stream)) return *status;
#if defined(TEXTBURN_HOST_CAPTION)
  // Made after OpenStream, so the size is the stream's own and the rate already has `--rate`
  // applied.
  const CaptionStream captionStream{stream.width, stream.height, stream.rate, request.startTimecode,
                                    request.dropFrame};
  StreamClock clock;
  if (!request.usePlugin) {
    // The clock's table comes with its constructor; a null one is taken as failed allocation
    // before SetClock can use it.
    if (!clock.times) return ReportFailure("out of memory");
    if (const std::optional<std::string> refused =
            SetClock(request.captions, captionStream, &clock)) {
      return Usage(*refused);
    }
  }
#endif
  stream.geometry = GeometryOf(*stream.format, stream.width, stream.height);
  // Checked before the buffer is allocated. Width and height can each be within their limits while
  // the whole frame is not.
  if (stream.geometry.frameBytes > kMaxBmpPixelBytes) {
    return Usage("a frame of " + std::to_string(stream.geometry.frameBytes) +
                 " bytes exceeds the limit of " + std::to_string(kMaxBmpPixelBytes));
  }
  // The one buffer for the whole run: the painter is given its address once and the pump works on
  // the same bytes.
  FrameBuffer frame(stream.geometry.frameBytes);

  std::string error;
  // Declared before the painter and so destroyed after it, because a PluginPainter uses the
  // library as long as it lives.
  LoadedLibrary library;
#if defined(TEXTBURN_HOST_CAPTION)
  // A named object declared ahead of the painter, so that it outlives it: SubtitlePainter, for
  // one, keeps its frame by reference.
  const textburn_frame target = CaptionTarget(stream, frame, request);
  const std::unique_ptr<FramePainter> painter =
      request.usePlugin
          ? MakePluginPainter(request, stream, library, frame, &error)
          : MakeCaptionPainter(request.captions, captionStream, clock, target, &error);
#else
  const std::unique_ptr<FramePainter> painter =
      MakePluginPainter(request, stream, library, frame, &error);
#endif
  if (!painter) return ReportFailure(error);

  pipe.Enlarge(stream.geometry.frameBytes);
  // Goes out before the first frame, and only now that the painter is known to work. Raw streams
  // have no header to write.
  if (stream.y4m && !pipe.Write(reinterpret_cast<const std::uint8_t*>(stream.header.data()),
                                stream.header.size(), &error)) {
    return ReportFailure(error);
  }
  // Shown unasked on a terminal; the option is needed only when standard error goes elsewhere.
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
  // The closing update, marked by `true`, gives the final count before the line is ended.
  progress.Update(counts.frames, true);
  if (progress.shown) std::fputc('\n', stderr);
  const double seconds = progress.Seconds();
  // Goes to standard error because standard output carries the frames. A run too short to measure
  // shows 0.0 fps instead of dividing by zero.
  std::fprintf(stderr, "textburn: %lld frames, %lld painted, %.2f s (%.1f fps)\n",
               static_cast<long long>(counts.frames), static_cast<long long>(counts.painted),
               seconds, seconds > 0 ? static_cast<double>(counts.frames) / seconds : 0.0);
  return kExitSuccess;
}

}  // namespace textburn::host
