// textburn video: burns the text into raw frames read from standard input and writes them to
// standard output, one frame at a time, in ffmpeg's rawvideo layouts (top-down, unpadded).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>

#include "host/bmp.h"
#include "host/commands.h"
#include "host/overlay_setup.h"
#include "host/raw_stream.h"
#include "host/report.h"

namespace textburn::host {

namespace {

struct RawFormat {
  const char* name;  // ffmpeg's pix_fmt
  std::int32_t pixelFormat;
  std::uint16_t bitCount;
};

constexpr RawFormat kRawFormats[] = {
    {"bgr24", Rgb24, 24},     {"bgra", Rgb32, 32},      {"bgr0", Rgb32, 32},
    {"rgb565le", Rgb565, 16}, {"rgb555le", Rgb555, 16},
};

constexpr std::int64_t kMaxFrameNumber = std::numeric_limits<std::int32_t>::max();

const char kVideoHelp[] =
    "Usage: textburn video --size WxH --pix-fmt FMT --text TEXT [options] < IN > OUT\n"
    "Reads raw frames (ffmpeg -f rawvideo) from standard input, burns the text in and writes\n"
    "them to standard output.\n"
    "  --size WxH       frame size in pixels (a plain --size PX is the character height)\n"
    "  --pix-fmt FMT    bgr24, bgra, bgr0, rgb565le or rgb555le\n"
    "  --from N         first frame to paint, counted from 0 (default 0)\n"
    "  --to N           last frame to paint (default: to the end)\n"
    "  --progress       show progress on standard error even when it is not a terminal\n";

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

}  // namespace

int RunVideo(const std::vector<std::string>& arguments) {
  std::vector<OptionKind> kinds = {{"help", false}, {"size", true}, {"pix-fmt", true},
                                   {"from", true},  {"to", true},   {"progress", false}};
  AddTextOptionKinds(&kinds);
  ParsedArguments parsed;
  std::string error;
  if (!ParseArguments(arguments, kinds, &parsed, &error)) return ReportUsage("video", error);
  if (parsed.Has("help")) {
    std::fputs(kVideoHelp, stdout);
    std::fputs(kTextOptionsHelp, stdout);
    return kExitSuccess;
  }
  if (!parsed.operands.empty()) {
    return ReportUsage("video", "unexpected operand '" + parsed.operands[0] +
                                    "'; frames come from standard input");
  }
  // --size is the frame size here, and also the character height as in the other commands:
  // a value of the form WxH is the frame size, a plain number the character height.
  std::string frameSize;
  if (parsed.Has("size")) {
    std::vector<std::string> heights;
    for (const std::string& value : parsed.values["size"]) {
      if (value.find_first_of("xX") != std::string::npos) {
        frameSize = value;
        std::replace(frameSize.begin(), frameSize.end(), 'X', 'x');
      } else
        heights.push_back(value);
    }
    if (heights.empty())
      parsed.values.erase("size");
    else
      parsed.values["size"] = heights;
  }
  std::int64_t width, height;
  if (frameSize.empty()) return ReportUsage("video", "--size WxH is required");
  if (!ParseIntegerPair(frameSize, 'x', 1, kMaxBmpSide, &width, &height)) {
    return ReportUsage("video", "--size: expected WxH with sides 1 to " +
                                    std::to_string(kMaxBmpSide) + ", got '" + frameSize + "'");
  }
  if (!parsed.Has("pix-fmt")) return ReportUsage("video", "--pix-fmt is required");
  const RawFormat* raw = nullptr;
  for (const RawFormat& candidate : kRawFormats) {
    if (parsed.Value("pix-fmt") == candidate.name) raw = &candidate;
  }
  if (!raw) {
    const std::string why =
        parsed.Value("pix-fmt") == "pal8" ? " (a raw stream carries no palette)" : "";
    return ReportUsage("video", "unsupported --pix-fmt '" + parsed.Value("pix-fmt") + "'" + why +
                                    "; use bgr24, bgra, bgr0, rgb565le or rgb555le");
  }
  std::int64_t from = 0, to = kMaxFrameNumber;
  if (parsed.Has("from") && !ParseInteger(parsed.Value("from"), 0, kMaxFrameNumber, &from)) {
    return ReportUsage("video",
                       "--from: expected a frame number, got '" + parsed.Value("from") + "'");
  }
  if (parsed.Has("to") && !ParseInteger(parsed.Value("to"), 0, kMaxFrameNumber, &to)) {
    return ReportUsage("video", "--to: expected a frame number, got '" + parsed.Value("to") + "'");
  }
  if (from > to) return ReportUsage("video", "--from is after --to");
  TextOptions options;
  if (!ReadTextOptions(parsed, &options, &error)) return ReportUsage("video", error);

  const std::size_t rowBytes = static_cast<std::size_t>(width) * (raw->bitCount / 8);
  const std::size_t frameBytes = rowBytes * static_cast<std::size_t>(height);
  if (frameBytes > kMaxBmpPixelBytes) {
    return ReportUsage("video", "--size: a frame of " + std::to_string(frameBytes) +
                                    " bytes exceeds the limit of " +
                                    std::to_string(kMaxBmpPixelBytes));
  }

  LoadedLibrary library;
  if (!library.Load(parsed.Has("library") ? parsed.Value("library") : "", &error)) {
    return ReportFailure(error);
  }
  // Negative height: ffmpeg stores the top row first.
  const FrameFormat format{static_cast<std::int32_t>(width), -static_cast<std::int32_t>(height),
                           raw->bitCount, raw->pixelFormat};
  OverlayPointer overlay = PrepareOverlay(library, format, options, &error);
  if (!overlay) return ReportFailure(error);

  // The library expects rows padded to whole 32-bit words; ffmpeg's are not. Only when the
  // two differ do frames go through a padded copy.
  const std::size_t stride = BmpStride(static_cast<std::int32_t>(width), raw->bitCount);
  std::vector<std::uint8_t> frame(frameBytes);
  std::vector<std::uint8_t> padded(stride != rowBytes ? stride * static_cast<std::size_t>(height)
                                                      : 0);

  PrepareBinaryStdio();
  Progress progress{parsed.Has("progress") || IsTerminal(stderr)};
  std::int64_t frames = 0, painted = 0;
  // Ends the progress line first, so the error stands on a line of its own.
  auto fail = [&](const std::string& message) {
    if (progress.shown) std::fputc('\n', stderr);
    return ReportFailure(message);
  };
  for (;; ++frames) {
    const std::size_t got = ReadFrame(stdin, frame.data(), frameBytes, &error);
    if (!error.empty()) return fail("standard input: read failed: " + error);
    if (got == 0) break;
    if (got < frameBytes) {
      return fail("standard input: frame " + std::to_string(frames) +
                  " is short: " + std::to_string(got) + " of " + std::to_string(frameBytes) +
                  " bytes (is --size or --pix-fmt wrong?)");
    }
    if (frames >= from && frames <= to) {
      std::uint8_t* target = padded.empty() ? frame.data() : padded.data();
      if (!padded.empty()) {
        for (std::int64_t row = 0; row < height; ++row) {
          std::memcpy(padded.data() + static_cast<std::size_t>(row) * stride,
                      frame.data() + static_cast<std::size_t>(row) * rowBytes, rowBytes);
        }
      }
      if (!overlay->Process(target)) return fail(ProcessRefusal(library, format, options));
      if (!padded.empty()) {
        for (std::int64_t row = 0; row < height; ++row) {
          std::memcpy(frame.data() + static_cast<std::size_t>(row) * rowBytes,
                      padded.data() + static_cast<std::size_t>(row) * stride, rowBytes);
        }
      }
      ++painted;
    }
    if (!WriteFrame(stdout, frame.data(), frameBytes, &error)) {
      return fail("standard output: write failed: " + error);
    }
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
