// Feeds any bytes to the command-line host's PNG reader. An accepted picture must hold exactly
// width x height pixels of its kind, a palette picture only indices within its palette, and
// written back out and read again it must be the same picture. A refused one needs a message.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

std::uint32_t Crc(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0xFFFFFFFFu) {
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

void Put32(std::vector<std::uint8_t>* out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out->push_back(static_cast<std::uint8_t>(value >> shift));
}

// Inputs that do not start with the signature are read as chunks (4 bytes of type, 2 of length,
// the data) and made into a PNG with correct checksums, so the search reaches past them.
std::vector<std::uint8_t> FromChunks(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> png(
      textburn::host::kPngSignature,
      textburn::host::kPngSignature + sizeof textburn::host::kPngSignature);
  std::size_t at = 0;
  while (at + 6 <= size) {
    const std::uint8_t* type = data + at;
    std::size_t length = std::size_t{data[at + 4]} << 8 | data[at + 5];
    at += 6;
    if (length > size - at) length = size - at;
    Put32(&png, static_cast<std::uint32_t>(length));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data + at, data + at + length);
    Put32(&png, Crc(png.data() + start, png.size() - start) ^ 0xFFFFFFFFu);
    at += length;
  }
  return png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace textburn::host;
  std::vector<std::uint8_t> built;
  if (size < sizeof kPngSignature || std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0) {
    built = FromChunks(data, size);
    data = built.data();
    size = built.size();
  }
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
  Check(reread.hasKey == picture.hasKey && reread.keyGrey == picture.keyGrey &&
            reread.keyRed == picture.keyRed && reread.keyGreen == picture.keyGreen &&
            reread.keyBlue == picture.keyBlue,
        "transparent colour changed");
  Check(reread.hasProfile == picture.hasProfile && reread.profile == picture.profile,
        "colour profile changed");
  Check(reread.hasGamma == picture.hasGamma && reread.gamma == picture.gamma, "gamma changed");
  return 0;
}
