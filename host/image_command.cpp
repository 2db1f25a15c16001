// textburn image: burns the caption into a BMP or PNG picture and writes a BMP or PNG, chosen
// by the output's extension. A BMP written from a BMP keeps every byte but the painted pixels.
#include <cstdio>
#include <cstring>
#include <limits>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "host/bmp.h"
#include "host/caption_engine.h"
#include "host/commands.h"
#include "host/file_io.h"
#include "host/native_path.h"
#include "host/overlay_setup.h"
#include "host/report.h"
#if defined(TEXTBURN_HOST_CAPTION)
#include "host/png_io.h"
#endif

namespace textburn::host {

namespace {

// The palette entry that the plug-in paints 8-bit pictures with.
constexpr std::uint32_t kTextPaletteIndex = 10;
// A BMP no larger than the biggest pixel array we accept plus generous room for headers.
constexpr std::size_t kMaxImageFileBytes = kMaxBmpPixelBytes + (std::size_t{1} << 20);

const char kImageHelp[] =
    "Usage: textburn image IN OUT --text TEXT [options]\n"
    "Burns the caption into a picture and writes it to OUT, a BMP or a PNG as its extension\n"
    "says (.bmp, .png). IN is a BMP (8-bit paletted, 16-bit 5-5-5 or 5-6-5, 24-bit or 32-bit;\n"
    "bottom-up or top-down) or a PNG (8-bit palette, grey, RGB or RGBA; grey with alpha is\n"
    "written as RGBA; 16-bit PNGs are refused). IN is never changed.\n"
    "  --palette-index N       8-bit pictures: paint with palette entry N (default: the entry\n"
    "                          nearest --color); the glyphs are one-bit (--mono)\n"
    "  --palette-color COLOUR  with --plugin, for 8-bit pictures: the colour of palette entry\n"
    "                          10, on which the plug-in puts the text. Every other pixel\n"
    "                          using entry 10 takes the colour too (a warning says how many);\n"
    "                          with --plugin, --color has no effect on 8-bit pictures, whose\n"
    "                          palette needs at least 11 entries, and text pixels are made\n"
    "                          opaque in pictures whose header declares an alpha channel.\n"
    "When an option is given twice, the last value counts.\n";

// SameAsInput is a placeholder: BurnWithEngine replaces it with Bmp or Png once the input's first
// bytes have shown which it is.
enum class PictureKind { Bmp, Png, SameAsInput };

// Ignores the case of ASCII letters in `text` only, so `tail` must be given in lower case:
// "OUT.PNG" ends with ".png". A text shorter than the tail is refused first, which keeps the index
// below from wrapping.
bool EndsWith(const std::string& text, const char* tail) {
  const std::size_t length = std::strlen(tail);
  if (text.size() < length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    char c = text[text.size() - length + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

// Anything that is no regular file of its own: standard output, a FIFO, a device.
bool IsStream(const std::string& path) {
  if (path == "-") return true;
#if defined(_WIN32)
  return false;
#else
  struct stat info;
  // A path that does not exist fails stat and is no stream, so a new file with an unknown
  // extension is refused by KindOfOutput rather than given the input's kind. Directories are left
  // to IsDirectory.
  return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
#endif
}

bool IsDirectory(const std::string& path) {
#if defined(_WIN32)
  (void)path;
  return false;
#else
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
#endif
}

// The kind of picture to write: by the extension; for a stream (or a path that cannot be
// written, which fails later with its own message) the input's kind. False for a file with
// an unknown extension.
bool KindOfOutput(const std::string& path, PictureKind* kind) {
  // The extension is tried before the file system, so a FIFO named x.png gets a PNG whatever the
  // input was.
  if (EndsWith(path, ".bmp")) {
    *kind = PictureKind::Bmp;
  } else if (EndsWith(path, ".png")) {
    *kind = PictureKind::Png;
  } else if (path.empty() || IsStream(path) || IsDirectory(path)) {
    *kind = PictureKind::SameAsInput;
  } else {
    return false;
  }
  return true;
}

// Gives the plug-in's number for a BMP's pixel layout. The switch names each kind without a
// default; the 0 at the end answers a value outside them.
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

// Exactly what the plug-in's host always did: the BMP's bytes painted in place.
int BurnWithPlugin(const ParsedArguments& parsed, const std::string& input,
                   const std::string& output) {
  // Options are checked first, then the picture, then the library is loaded, so a mistake in the
  // command is reported without loading anything. The output is written as the last step, so a
  // failure before it leaves an existing output file alone.
  std::string error;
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
  if (!ParseBmp(file.data(), file.size(), &image, &error)) {
    return ReportFailure(input + ": " + error);
  }
  if (setPalette && image.kind != BmpPixelKind::Indexed8) {
    return ReportUsage("image", "--palette-color applies to 8-bit pictures only; " + input +
                                    " is " + BmpKindName(image.kind));
  }
  // Entries count from 0, so painting with entry 10 needs 11 of them: a palette of 10 entries
  // stops here, one of 11 passes.
  if (image.kind == BmpPixelKind::Indexed8 && image.paletteEntries <= kTextPaletteIndex) {
    return ReportFailure(input + ": palette has " + std::to_string(image.paletteEntries) +
                         " entries; the text is painted with entry 10, so it needs at least 11");
  }
  if (image.kind == BmpPixelKind::Indexed8 && parsed.Has("color")) {
    std::fputs(
        "textburn: warning: --color has no effect on 8-bit pictures, whose text takes "
        "palette entry 10; set its colour with --palette-color\n",
        stderr);
  }
  if (setPalette) {
    // Counted before the overlay paints, because afterwards the text's own pixels would be counted
    // among those already using entry 10.
    const std::size_t using10 = CountPaletteUse(image, file.data() + image.pixelOffset,
                                                static_cast<std::uint8_t>(kTextPaletteIndex));
    if (using10 > 0)
      std::fputs(("textburn: warning: " + input + ": " + std::to_string(using10) +
                  " pixels already use palette entry 10; --palette-color recolours them too\n")
                     .c_str(),
                 stderr);
  }
  LoadedLibrary library;
  if (!library.Load(parsed.Has("library") ? parsed.Value("library") : "", &error)) {
    return ReportFailure(error);
  }
  // The sign of the height carries the row order: a top-down picture 480 rows high is passed as
  // -480, a bottom-up one as 480.
  const FrameFormat format{image.width, image.topDown ? -image.height : image.height,
                           image.bitCount, PixelFormatFor(image.kind)};
  OverlayPointer overlay = PrepareOverlay(library, format, options, &error);
  if (!overlay) return ReportFailure(error);
  std::vector<std::uint8_t> probe;
  // The same overlay first paints a canvas whose bytes are all 0xFF. There the text stands apart
  // from the picture's own content, and MakeTextOpaque gets this canvas beside the real pixels to
  // tell which ones the text touched.
  if (image.alphaMask) {
    probe.assign(image.pixelBytes, 0xFF);
    if (!overlay->Process(probe.data()))
      return ReportFailure(input + ": " + ProcessRefusal(library, format, options));
  }
  // The file buffer is modified in place, so everything but the pixels stays as it was.
  if (!overlay->Process(file.data() + image.pixelOffset)) {
    return ReportFailure(input + ": " + ProcessRefusal(library, format, options));
  }
  // Runs after the real pixels are painted, since it works on the finished text.
  if (image.alphaMask) MakeTextOpaque(image, probe.data(), file.data() + image.pixelOffset);
  if (setPalette) {
    // Entries are four bytes in the order blue, green, red and a fourth byte that is left as it
    // was, so entry 10 starts 40 bytes into the palette. The pixels need no change: those holding
    // index 10 take the new colour.
    std::uint8_t* entry = file.data() + image.paletteOffset + 4 * kTextPaletteIndex;
    entry[0] = paletteColour.blue;
    entry[1] = paletteColour.green;
    entry[2] = paletteColour.red;
  }
  if (!WriteFileReplacing(output, file, &error)) return ReportFailure(error);
  return kExitSuccess;
}

#if defined(TEXTBURN_HOST_CAPTION)

// The entry nearest the colour, by squared distance; the first of equals.
std::int32_t NearestEntry(const std::vector<std::uint32_t>& palette, Rgba colour) {
  // The two sides pack colours differently: `colour` is 0xRRGGBBAA, a palette entry 0x00RRGGBB,
  // hence the different shifts. Alpha plays no part. For red, 0xFF0000FF, black is at distance
  // 65025 and white at 130050, so black is nearer.
  const int r = static_cast<int>(colour >> 24), g = static_cast<int>(colour >> 16 & 0xFF),
            b = static_cast<int>(colour >> 8 & 0xFF);
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  std::int32_t index = 0;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const int dr = static_cast<int>(palette[i] >> 16 & 0xFF) - r;
    const int dg = static_cast<int>(palette[i] >> 8 & 0xFF) - g;
    const int db = static_cast<int>(palette[i] & 0xFF) - b;
    // At most 3 * 255 * 255 = 195075, so the sum fits an int before it is widened.
    const std::int64_t distance = dr * dr + dg * dg + db * db;
    if (distance < best) {
      best = distance;
      index = static_cast<std::int32_t>(i);
    }
  }
  return index;
}

// A picture in memory as the caption engine paints it, whichever file it came from.
struct Picture {
  // Owns no pixels: plane[0] points into the BMP's file buffer or the PNG's decoded pixels, so
  // that buffer must neither be resized nor freed while the frame is in use.
  textburn_frame frame;
  std::vector<std::uint32_t> palette;  // 8-bit pictures: 0x00RRGGBB
};

// Turns the file's blue, green, red entries into 0x00RRGGBB, the form NearestEntry and the PNG
// palette use. The fourth byte is dropped.
std::vector<std::uint32_t> BmpPalette(const std::vector<std::uint8_t>& file,
                                      const BmpImage& image) {
  std::vector<std::uint32_t> palette;
  for (std::uint32_t i = 0; i < image.paletteEntries; ++i) {
    const std::uint8_t* entry = file.data() + image.paletteOffset + 4 * i;
    palette.push_back(std::uint32_t{entry[2]} << 16 | std::uint32_t{entry[1]} << 8 | entry[0]);
  }
  return palette;
}

// Describes the pixels where they lie in `file` and copies none, so painting the frame changes the
// file's bytes directly. That is why `file` is not const.
textburn_frame BmpFrame(std::vector<std::uint8_t>& file, const BmpImage& image) {
  textburn_frame frame;
  textburn_frame_init(&frame);
  switch (image.kind) {
    case BmpPixelKind::Indexed8:
      frame.format = TEXTBURN_FORMAT_PAL8;
      break;
    case BmpPixelKind::Rgb555:
      frame.format = TEXTBURN_FORMAT_RGB555;
      break;
    case BmpPixelKind::Rgb565:
      frame.format = TEXTBURN_FORMAT_RGB565;
      break;
    case BmpPixelKind::Rgb24:
      frame.format = TEXTBURN_FORMAT_BGR24;
      break;
    case BmpPixelKind::Rgb32:
      frame.format = TEXTBURN_FORMAT_BGRX;
      break;
  }
  frame.width = image.width;
  frame.height = image.height;
  // With 3 rows of 8 bytes stored bottom-up, the top row starts at pixels + 16 and the stride is
  // -8: row 1 is at pixels + 8 and row 2 at pixels. The stride is made signed before it is
  // negated, as negating an unsigned size would wrap.
  std::uint8_t* pixels = file.data() + image.pixelOffset;
  const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(image.stride);
  // Bottom-up: the top row is the last one stored.
  frame.plane[0] =
      image.topDown ? pixels : pixels + static_cast<std::ptrdiff_t>(image.height - 1) * stride;
  frame.stride[0] = image.topDown ? stride : -stride;
  return frame;
}

// Like BmpFrame, a view of the caller's pixels: painting the frame changes `png` itself, which is
// later encoded.
textburn_frame PngFrame(PngPicture& png) {
  textburn_frame frame;
  textburn_frame_init(&frame);
  switch (png.kind) {
    case PngKind::Palette:
      frame.format = TEXTBURN_FORMAT_PAL8;
      break;
    case PngKind::Grey:
      frame.format = TEXTBURN_FORMAT_GRAY8;
      // Grey samples in a PNG run from 0 for black to 255 for white, so the frame is marked full
      // range.
      frame.range = TEXTBURN_RANGE_FULL;
      break;
    case PngKind::Rgb:
      frame.format = TEXTBURN_FORMAT_RGB24;
      break;
    case PngKind::RgbAlpha:
      frame.format = TEXTBURN_FORMAT_RGBA;
      break;
  }
  frame.width = png.width;
  frame.height = png.height;
  frame.plane[0] = png.pixels.data();
  // Decoded rows follow one another without padding: 5 RGB pixels take 15 bytes.
  frame.stride[0] =
      static_cast<std::ptrdiff_t>(static_cast<std::size_t>(png.width) * PngBytesPerPixel(png.kind));
  return frame;
}

// The picture's top row first, as a PNG holds it.
PngPicture PngFromFrame(const textburn_frame& frame, const std::vector<std::uint32_t>& palette) {
  // Used for a picture that came from a BMP, after painting. It reads through the frame, so the
  // text is included and a bottom-up file comes out the right way up.
  PngPicture png;
  png.width = frame.width;
  png.height = frame.height;
  png.palette = palette;
  // The 16-bit, 24-bit and 32-bit BMP formats all end as RGB. For BGRX the fourth byte of each
  // pixel is thus not carried over.
  png.kind = frame.format == TEXTBURN_FORMAT_PAL8    ? PngKind::Palette
             : frame.format == TEXTBURN_FORMAT_GRAY8 ? PngKind::Grey
             : frame.format == TEXTBURN_FORMAT_RGBA  ? PngKind::RgbAlpha
                                                     : PngKind::Rgb;
  const std::size_t size = PngBytesPerPixel(png.kind);
  png.pixels.resize(static_cast<std::size_t>(frame.width) * frame.height * size);
  std::uint8_t* out = png.pixels.data();
  for (std::int32_t y = 0; y < frame.height; ++y) {
    // With a negative stride this steps backwards through the file, which is what puts the top row
    // first.
    const std::uint8_t* row = frame.plane[0] + y * frame.stride[0];
    for (std::int32_t x = 0; x < frame.width; ++x) {
      switch (frame.format) {
        case TEXTBURN_FORMAT_RGB555:
        case TEXTBURN_FORMAT_RGB565: {
          // The two bytes are stored low byte first. 5-6-5 has a sixth green bit, which moves red
          // up one place: pure red is 0x7C00 in 5-5-5 and 0xF800 in 5-6-5.
          const unsigned v = row[2 * x] | row[2 * x + 1] << 8;
          const bool wide = frame.format == TEXTBURN_FORMAT_RGB565;
          // Each channel is widened to 8 bits by repeating its top bits below, so that full stays
          // full: 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132. A plain shift would turn
          // white into 248.
          const unsigned r = wide ? v >> 11 : v >> 10 & 31, b = v & 31;
          const unsigned g = wide ? (v >> 5 & 63) : (v >> 5 & 31);
          *out++ = static_cast<std::uint8_t>(r << 3 | r >> 2);
          *out++ = static_cast<std::uint8_t>(wide ? (g << 2 | g >> 4) : (g << 3 | g >> 2));
          *out++ = static_cast<std::uint8_t>(b << 3 | b >> 2);
          break;
        }
        case TEXTBURN_FORMAT_BGR24:
        case TEXTBURN_FORMAT_BGRX: {
          const std::uint8_t* p = row + x * (frame.format == TEXTBURN_FORMAT_BGR24 ? 3 : 4);
          *out++ = p[2];
          *out++ = p[1];
          *out++ = p[0];
          break;
        }
        // Formats whose bytes already stand in the PNG's order, such as palette indexes, are
        // copied as they are.
        default:
          std::memcpy(out, row + x * size, size);
          out += size;
          break;
      }
    }
  }
  return png;
}

// A bottom-up BMP of the picture: 8-bit for palette and grey pictures, 24-bit for RGB and
// 32-bit for RGBA (alpha in the fourth byte).
std::vector<std::uint8_t> BmpFromPng(const PngPicture& png) {
  // Called with the PNG after painting, whose pixels already hold the caption. Palette indexes and
  // grey samples keep their values; colour pixels change from RGB to BGR order.
  BmpLayout layout;
  layout.width = png.width;
  layout.height = png.height;
  layout.kind = png.kind == PngKind::Rgb        ? BmpPixelKind::Rgb24
                : png.kind == PngKind::RgbAlpha ? BmpPixelKind::Rgb32
                                                : BmpPixelKind::Indexed8;
  if (png.kind == PngKind::Palette) layout.palette = png.palette;
  if (png.kind == PngKind::Grey) {
    // A BMP has no grey kind here, so a palette of 256 greys stands in: entry 128 is 0x808080, and
    // each sample serves unchanged as its own index.
    for (std::uint32_t i = 0; i < 256; ++i) layout.palette.push_back(i << 16 | i << 8 | i);
  }
  const std::size_t size = PngBytesPerPixel(png.kind);
  const std::size_t stride = BmpStride(png.width, BmpBitCount(layout.kind));
  // BMP rows are padded to a multiple of 4 bytes, so 5 RGB pixels take 16 bytes, not 15. The
  // vector starts as zeros, and the loop leaves the padding that way.
  std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(png.height));
  for (std::int32_t y = 0; y < png.height; ++y) {
    const std::uint8_t* in = png.pixels.data() + static_cast<std::size_t>(y) * png.width * size;
    // Rows are stored bottom first: of 3 rows, the PNG's row 0 goes to place 2. `out` is computed
    // afresh for each row, which also steps over the padding.
    std::uint8_t* out = rows.data() + static_cast<std::size_t>(png.height - 1 - y) * stride;
    for (std::int32_t x = 0; x < png.width; ++x, in += size) {
      if (size == 1) {
        *out++ = in[0];
        continue;
      }
      *out++ = in[2];
      *out++ = in[1];
      *out++ = in[0];
      if (size == 4) *out++ = in[3];
    }
  }
  return EncodeBmp(layout, rows.data());
}

// Reads the picture, makes a frame over its bytes, paints the caption into it and then writes
// those bytes out, converting them if the output is of the other kind. `file`, `png` and `picture`
// live to the end, because the frame points into them.
int BurnWithEngine(const ParsedArguments& parsed, const std::string& input,
                   const std::string& output, PictureKind outputKind) {
  std::string error;
  CaptionOptions options;
  if (!ReadCaptionOptions(parsed, true, &options, &error)) return ReportUsage("image", error);

  // The picture, painted in place: a BMP in its file's buffer, a PNG in its decoded pixels.
  std::vector<std::uint8_t> file;
  BmpImage bmp;
  PngPicture png;
  Picture picture;
  // Judged by its first bytes, whatever its name: a PNG, or else a BMP.
  bool pngInput = false;
  if (!ReadPictureFile(input, kMaxImageFileBytes, &file, &pngInput, &error)) {
    return ReportFailure(error);
  }
  if (outputKind == PictureKind::SameAsInput) {
    outputKind = pngInput ? PictureKind::Png : PictureKind::Bmp;
  }
  const std::string name = input == "-" ? "standard input" : input;
  if (pngInput) {
    // A small compressed file can unpack to a huge picture, so the limit on the file's size is not
    // enough and the decoder gets one of its own for the pixels.
    if (!DecodePng(file.data(), file.size(), kMaxBmpPixelBytes, &png, &error)) {
      return ReportFailure(name + ": " + error);
    }
    picture.frame = PngFrame(png);
    picture.palette = png.palette;
  } else {
    if (!ParseBmp(file.data(), file.size(), &bmp, &error)) {
      return ReportFailure(name + ": " + error);
    }
    picture.frame = BmpFrame(file, bmp);
    if (bmp.kind == BmpPixelKind::Indexed8) picture.palette = BmpPalette(file, bmp);
  }
  textburn_frame& frame = picture.frame;
  // True for palette pictures only: a grey PNG also has 8 bits a pixel but no palette, so
  // --palette-index is refused for it.
  const bool indexed = frame.format == TEXTBURN_FORMAT_PAL8;
  if (parsed.Has("palette-index")) {
    std::int64_t index;
    if (!indexed) {
      return ReportUsage(
          "image", "--palette-index applies to 8-bit palette pictures only; " + name + " has none");
    }
    // The upper bound is this picture's own palette, not 255: with 16 entries, 15 is accepted and
    // 16 refused. This is why the option is checked here, after the picture is read.
    if (!ParseInteger(parsed.Value("palette-index"), 0,
                      static_cast<std::int64_t>(picture.palette.size()) - 1, &index)) {
      return ReportUsage("image", "--palette-index: expected an entry 0 to " +
                                      std::to_string(picture.palette.size() - 1) + " of " + input +
                                      "'s palette, got '" + parsed.Value("palette-index") + "'");
    }
    frame.palette_index = static_cast<std::int32_t>(index);
  } else if (indexed) {
    // Without --color the text is taken as white, so the entry nearest white is used.
    frame.palette_index = NearestEntry(picture.palette, options.colour.value_or(0xFFFFFFFF));
  }
  // An index is one colour: the glyphs are one-bit. The outline, shadow and box take the
  // entries nearest their colours.
  if (indexed) {
    // Has to be set before MakeCaption, which builds the caption from these options.
    options.mono = true;
    // The frame borrows the palette, so picture.palette must not change until painting is done.
    frame.palette = picture.palette.data();
    frame.palette_entries = static_cast<std::int32_t>(picture.palette.size());
  }

  std::vector<std::string> warnings = options.warnings;
  options.frameWidth = frame.width;
  CaptionPointer caption = MakeCaption(options, &warnings, &error);
  if (!caption) return ReportFailure(error);
  ReportWarnings(warnings);
  textburn_rect extent;
  // Looks at where the caption falls before any pixel changes. One wholly outside the picture is
  // an error and nothing is written; one partly cut gives a warning and goes on. If the extent
  // cannot be had, the check is skipped and painting reports its own errors.
  if (textburn_caption_get_extent(caption.get(), frame.width, frame.height, &extent) ==
      TEXTBURN_OK) {
    const CaptionCut cut = DescribeCut(extent.x, extent.y, extent.width, extent.height, frame.width,
                                       frame.height, "picture");
    if (cut.outside) return ReportFailure(name + ": " + cut.message);
    if (!cut.message.empty()) ReportWarnings({name + ": " + cut.message});
  }
  if (textburn_caption_paint(caption.get(), &frame) != TEXTBURN_OK) {
    return ReportFailure(name + ": " + textburn_caption_last_error(caption.get()));
  }

  std::vector<std::uint8_t> out;
  // Three ways out: BMP to BMP hands over the painted file buffer, PNG to BMP converts the pixels,
  // and anything else is encoded as a PNG.
  if (outputKind == PictureKind::Bmp && !pngInput) {
    out = std::move(file);  // every byte but the painted pixels as it was
  } else if (outputKind == PictureKind::Bmp) {
    out = BmpFromPng(png);
  } else {
    if (pngInput && !png.dropped.empty()) {
      std::string types;
      for (const std::string& type : png.dropped) types += (types.empty() ? "" : ", ") + type;
      ReportWarnings({name + ": not kept: " + types +
                      " (chunks that describe the picture as it was before the caption)"});
    }
    // A PNG input is moved rather than copied, so neither `png` nor the frame over its pixels may
    // be used after this. A BMP input is still read through its frame, which needs `file` intact.
    PngPicture written = pngInput ? std::move(png) : PngFromFrame(frame, picture.palette);
    if (!EncodePng(written, &out, &error)) return ReportFailure(output + ": " + error);
  }
  // Nothing touches the output before this point, so a picture that cannot be read, painted or
  // encoded leaves an existing file in place.
  if (!WriteFileReplacing(output, out, &error)) return ReportFailure(error);
  return kExitSuccess;
}

#endif

}  // namespace

// Checks all that the command line alone can show, then hands over to the plug-in or the caption
// engine. Those checks come before either reads the picture.
int RunImage(const std::vector<std::string>& arguments) {
  std::vector<OptionKind> kinds = {
      {"help", false}, {"palette-color", true}, {"palette-index", true}};
  AddCaptionOptionKinds(&kinds);
  ParsedArguments parsed;
  std::string error;
  if (!ParseArguments(arguments, kinds, &parsed, &error)) return ReportUsage("image", error);
  if (parsed.Has("help")) {
    std::fputs(kImageHelp, stdout);
    std::fputs(kCaptionOptionsHelp, stdout);
    std::fputs(kTextOptionsHelp, stdout);
    return kExitSuccess;
  }
  if (parsed.operands.size() != 2) return ReportUsage("image", "expected IN and OUT pictures");
  const std::string& input = parsed.operands[0];
  const std::string& output = parsed.operands[1];
  // A build without the caption engine takes the plug-in even when --plugin is not given.
  const bool usePlugin = parsed.Has("plugin") || !kHaveCaptionEngine;
  // Walks the list of options that the chosen painter does not have, up to its closing null, and
  // refuses the first one given rather than ignoring it.
  for (const char* const* name = usePlugin ? kCaptionOnlyOptions : kPluginOnlyOptions; *name;
       ++name) {
    if (!parsed.Has(*name)) continue;
    if (!usePlugin) return ReportUsage("image", std::string("--") + *name + " needs --plugin");
    return ReportUsage(
        "image", std::string("--") + *name +
                     (kHaveCaptionEngine ? " is a caption option; the plug-in has none such"
                                         : " needs the caption engine, which this build lacks"));
  }
  PictureKind outputKind;
  // Refused because IN is promised to stay unchanged, and writing to the same file would replace
  // it.
  if (SameFile(input, output)) {
    return ReportUsage("image", output + " is the input file; choose another output");
  }
  if (!KindOfOutput(output, &outputKind)) {
    return ReportUsage("image",
                       output + ": unknown kind of picture (end the name in .bmp or .png)");
  }
  // The plug-in path writes back the BMP bytes it read, so it cannot make a PNG. An output without
  // a known extension, such as standard output, passes here and receives a BMP.
  if (outputKind == PictureKind::Png && (usePlugin || !kHaveCaptionEngine)) {
    return ReportUsage("image", output + ": PNG pictures need the caption engine" +
                                    std::string(kHaveCaptionEngine ? "; drop --plugin" : ""));
  }
  if (usePlugin) return BurnWithPlugin(parsed, input, output);
#if defined(TEXTBURN_HOST_CAPTION)
  return BurnWithEngine(parsed, input, output, outputKind);
#else
  // With kHaveCaptionEngine false, the plug-in branch above has already returned; this gives the
  // function a value on the remaining path.
  return kExitFailure;
#endif
}

}  // namespace textburn::host
