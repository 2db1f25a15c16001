// Feeds any bytes to the command-line host's PNG reader. An accepted picture must hold exactly
// width x height pixels of its kind, a palette picture only indices within its palette, and
// written back out and read again it must be the same picture. A refused one needs a message.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/png_io.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "png fuzzer check failed: %s\n", what);
  std::abort();
}

// Pictures up to this many pixel bytes are decoded; the reader refuses larger ones first.
constexpr std::size_t kMaxPixelBytes = std::size_t{1} << 24;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace textburn::host;
  PngPicture picture;
  std::string error;
  if (!DecodePng(data, size, kMaxPixelBytes, &picture, &error)) {
    Check(!error.empty(), "refused without a message");
    return 0;
  }
  Check(picture.width >= 1 && picture.width <= kMaxPngSide, "width out of range");
  Check(picture.height >= 1 && picture.height <= kMaxPngSide, "height out of range");
  Check(picture.pixels.size() == static_cast<std::size_t>(picture.width) * picture.height *
                                     PngBytesPerPixel(picture.kind),
        "pixels are not width x height of the kind");
  if (picture.kind == PngKind::Palette) {
    Check(!picture.palette.empty() && picture.palette.size() <= 256, "palette size");
    for (const std::uint8_t index : picture.pixels) {
      Check(index < picture.palette.size(), "an index beyond the palette");
    }
    Check(picture.paletteAlpha.size() <= picture.palette.size(), "more alpha than palette");
  }
  std::vector<std::uint8_t> again;
  Check(EncodePng(picture, &again, &error), "an accepted picture cannot be written");
  PngPicture reread;
  Check(DecodePng(again.data(), again.size(), kMaxPixelBytes, &reread, &error),
        "a written picture is refused");
  Check(reread.kind == picture.kind && reread.width == picture.width &&
            reread.height == picture.height,
        "a written picture reads back different");
  Check(reread.pixels == picture.pixels, "pixels changed");
  Check(reread.palette == picture.palette, "palette changed");
  Check(reread.paletteAlpha == picture.paletteAlpha, "palette alpha changed");
  return 0;
}
