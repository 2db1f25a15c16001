// textburn image: burns the text into a BMP picture and writes a BMP of the same kind.
#include <cstdio>

#include "host/bmp.h"
#include "host/commands.h"
#include "host/file_io.h"
#include "host/overlay_setup.h"
#include "host/report.h"

namespace textburn::host {

namespace {

// The palette entry that the library paints 8-bit pictures with.
constexpr std::uint32_t kTextPaletteIndex = 10;
// A BMP no larger than the biggest pixel array we accept plus generous room for headers.
constexpr std::size_t kMaxImageFileBytes = kMaxBmpPixelBytes + (std::size_t{1} << 20);

const char kImageHelp[] =
    "Usage: textburn image IN.bmp OUT.bmp --text TEXT [options]\n"
    "Burns the text into a BMP picture (8-bit paletted, 16-bit 5-5-5 or 5-6-5, 24-bit or\n"
    "32-bit; bottom-up or top-down) and writes a BMP of the same kind. IN is never changed.\n"
    "  --palette-color COLOUR  for 8-bit pictures: the colour of palette entry 10, on which\n"
    "                          the library puts the text (otherwise the entry is kept)\n";

std::int32_t PixelFormatFor(BmpPixelKind kind) {
  switch (kind) {
    case BmpPixelKind::Indexed8:
      return Indexed8;
    case BmpPixelKind::Rgb555:
      return Rgb555;
    case BmpPixelKind::Rgb565:
      return Rgb565;
    case BmpPixelKind::Rgb24:
      return Rgb24;
    case BmpPixelKind::Rgb32:
      return Rgb32;
  }
  return 0;
}

}  // namespace

int RunImage(const std::vector<std::string>& arguments) {
  std::vector<OptionKind> kinds = {{"help", false}, {"palette-color", true}};
  AddTextOptionKinds(&kinds);
  ParsedArguments parsed;
  std::string error;
  if (!ParseArguments(arguments, kinds, &parsed, &error)) return ReportUsage("image", error);
  if (parsed.Has("help")) {
    std::fputs(kImageHelp, stdout);
    std::fputs(kTextOptionsHelp, stdout);
    return kExitSuccess;
  }
  if (parsed.operands.size() != 2) return ReportUsage("image", "expected IN.bmp and OUT.bmp");
  const std::string& input = parsed.operands[0];
  const std::string& output = parsed.operands[1];
  TextOptions options;
  if (!ReadTextOptions(parsed, &options, &error)) return ReportUsage("image", error);
  Rgb paletteColour;
  const bool setPalette = parsed.Has("palette-color");
  if (setPalette && !ParseColour(parsed.Value("palette-color"), &paletteColour, &error)) {
    return ReportUsage("image", "--palette-color: " + error);
  }

  std::vector<std::uint8_t> file;
  if (!ReadBmpFile(input, kMaxImageFileBytes, &file, &error)) return ReportFailure(error);
  BmpImage image;
  if (!ParseBmp(file.data(), file.size(), &image, &error))
    return ReportFailure(input + ": " + error);
  if (setPalette && image.kind != BmpPixelKind::Indexed8) {
    return ReportUsage("image", "--palette-color applies to 8-bit pictures only; " + input +
                                    " is " + BmpKindName(image.kind));
  }
  if (setPalette && image.paletteEntries <= kTextPaletteIndex) {
    return ReportFailure(input + ": palette has " + std::to_string(image.paletteEntries) +
                         " entries, too few for --palette-color to set entry 10");
  }
  if (SameFile(input, output)) {
    return ReportUsage("image", output + " is the input file; choose another output");
  }

  LoadedLibrary library;
  if (!library.Load(parsed.Has("library") ? parsed.Value("library") : "", &error)) {
    return ReportFailure(error);
  }
  const FrameFormat format{image.width, image.topDown ? -image.height : image.height,
                           image.bitCount, PixelFormatFor(image.kind)};
  OverlayPointer overlay = PrepareOverlay(library, format, options, &error);
  if (!overlay) return ReportFailure(error);
  // The file buffer is modified in place, so everything but the pixels stays as it was.
  if (!overlay->Process(file.data() + image.pixelOffset)) {
    return ReportFailure(ProcessRefusal(library, format, options));
  }
  if (setPalette) {
    std::uint8_t* entry = file.data() + image.paletteOffset + 4 * kTextPaletteIndex;
    entry[0] = paletteColour.blue;
    entry[1] = paletteColour.green;
    entry[2] = paletteColour.red;
  }
  if (!WriteFileReplacing(output, file, &error)) return ReportFailure(error);
  return kExitSuccess;
}

}  // namespace textburn::host
