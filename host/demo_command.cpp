// textburn demo: burns two lines into a built-in picture, one with the library's defaults
// and one with an explicit font, and writes a 24-bit BMP.
#include <cstdio>
#include <cstring>

#include "host/bmp.h"
#include "host/commands.h"
#include "host/demo_picture.h"
#include "host/file_io.h"
#include "host/overlay_setup.h"
#include "host/report.h"

namespace textburn::host {

namespace {

constexpr std::int32_t kDemoWidth = 640;
constexpr std::int32_t kDemoHeight = 360;

const char kDemoHelp[] =
    "Usage: textburn demo [OUT.bmp] [--library PATH]\n"
    "Makes a 640x360 test picture, burns a line in the library's default font and colour and\n"
    "a second in bold 28-pixel Arial, and writes it as a 24-bit BMP (default: demo.bmp).\n";

LOGFONTA ExplicitFont() {
  LOGFONTA font;
  std::memset(&font, 0, sizeof font);
  font.lfHeight = -28;
  font.lfWeight = 700;
  std::strcpy(font.lfFaceName, "Arial");
  return font;
}

}  // namespace

int RunDemo(const std::vector<std::string>& arguments) {
  ParsedArguments parsed;
  std::string error;
  if (!ParseArguments(arguments, {{"help", false}, {"library", true}}, &parsed, &error)) {
    return ReportUsage("demo", error);
  }
  if (parsed.Has("help")) {
    std::fputs(kDemoHelp, stdout);
    return kExitSuccess;
  }
  if (parsed.operands.size() > 1) return ReportUsage("demo", "too many operands");
  const std::string output = parsed.operands.empty() ? "demo.bmp" : parsed.operands[0];

  LoadedLibrary library;
  if (!library.Load(parsed.Has("library") ? parsed.Value("library") : "", &error)) {
    return ReportFailure(error);
  }
  std::vector<std::uint8_t> pixels = MakeDemoPicture(kDemoWidth, kDemoHeight);

  // The first line: only the text and its place are set; font and colour are the library's.
  TextOptions first;
  first.text = "textburn demo: the library's default font and colour";
  first.position = std::make_pair(16, 18);
  const FrameFormat format{kDemoWidth, kDemoHeight, 24, Rgb24};
  OverlayPointer overlay = PrepareOverlay(library, format, first, &error);
  if (!overlay) return ReportFailure(error);
  if (!overlay->Process(pixels.data()))
    return ReportFailure(library.path() + ": Process returned 0");

  // The second line through the same object: new text and font take effect at Prepare.
  TextOptions second;
  second.text = "Arial, 28 pixels, bold, gold";
  second.colour = Rgb{255, 215, 0};
  second.position = std::make_pair(16, 314);
  second.font = ExplicitFont();
  ApplyTextOptions(*overlay, second);
  if (!overlay->Prepare()) {
    return ReportFailure(library.path() + ": Prepare returned 0 for the second line");
  }
  if (!overlay->Process(pixels.data()))
    return ReportFailure(library.path() + ": Process returned 0");

  BmpLayout layout;
  layout.width = kDemoWidth;
  layout.height = kDemoHeight;
  if (!WriteFileReplacing(output, EncodeBmp(layout, pixels.data()), &error))
    return ReportFailure(error);
  std::printf("wrote %s\n", output.c_str());
  return kExitSuccess;
}

}  // namespace textburn::host
