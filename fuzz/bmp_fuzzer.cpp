// Feeds any bytes to the command-line host's BMP reader. A file it accepts must describe
// ranges inside the buffer that agree with the BMP row rules (worked out here, not taken from
// the reader), every byte of its palette and pixels is read, and writing the picture back out
// and reading it again gives the same picture. A refused file must come with a message. The
// headers alone are judged as the whole file is, and making text opaque touches only alpha.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/bmp.h"

namespace {

using textburn::host::BmpImage;
using textburn::host::BmpPixelKind;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "bmp fuzzer check failed: %s\n", what);
  std::abort();
}

void Check(bool condition, const char* what) {
  if (!condition) Fail(what);
}

int BitsOf(BmpPixelKind kind) {
  switch (kind) {
    case BmpPixelKind::Indexed8:
      return 8;
    case BmpPixelKind::Rgb555:
    case BmpPixelKind::Rgb565:
      return 16;
    case BmpPixelKind::Rgb24:
      return 24;
    case BmpPixelKind::Rgb32:
      return 32;
  }
  return 0;
}

std::uint32_t Read32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

void CheckAccepted(const std::uint8_t* data, std::size_t size, const BmpImage& image) {
  Check(image.width > 0 && image.width <= textburn::host::kMaxBmpSide, "width out of range");
  Check(image.height > 0 && image.height <= textburn::host::kMaxBmpSide, "height out of range");
  Check(image.bitCount == BitsOf(image.kind), "bit count does not match the kind");
  const std::uint64_t rowBits = std::uint64_t(image.width) * image.bitCount;
  Check(image.stride == (rowBits + 31) / 32 * 4, "stride is not the row in whole words");
  Check(image.pixelBytes == std::uint64_t(image.stride) * std::uint64_t(image.height),
        "pixel bytes are not stride x height");
  Check(image.pixelOffset <= size && image.pixelBytes <= size - image.pixelOffset,
        "pixels run past the file");
  Check(image.paletteOffset <= size &&
            std::uint64_t(image.paletteEntries) * 4 <= size - image.paletteOffset,
        "palette runs past the file");
  if (image.kind == BmpPixelKind::Indexed8) {
    Check(image.paletteEntries >= 1 && image.paletteEntries <= 256, "palette size");
    Check(image.paletteOffset + std::uint64_t(image.paletteEntries) * 4 <= image.pixelOffset,
          "palette overlaps the pixels");
  }

  // Touch every byte the image claims, so that a range outside the buffer faults.
  unsigned sum = 0;
  for (std::size_t i = 0; i < image.pixelBytes; ++i) sum += data[image.pixelOffset + i];
  std::vector<std::uint32_t> palette;
  for (std::uint32_t i = 0; i < image.paletteEntries; ++i)
    palette.push_back(Read32(data + image.paletteOffset + 4 * i) & 0x00FFFFFF);
  (void)sum;

  // Written back out and read again, the picture is the same.
  textburn::host::BmpLayout layout;
  layout.kind = image.kind;
  layout.width = image.width;
  layout.height = image.height;
  layout.topDown = image.topDown;
  layout.headerSize = image.headerSize >= 124 ? 124 : image.headerSize >= 108 ? 108 : 40;
  layout.bitfields = image.compression == textburn::host::kBiBitfields;
  if (image.kind == BmpPixelKind::Indexed8) layout.palette = palette;
  const std::vector<std::uint8_t> again =
      textburn::host::EncodeBmp(layout, data + image.pixelOffset);
  BmpImage reread;
  std::string error;
  Check(textburn::host::ParseBmp(again.data(), again.size(), &reread, &error),
        "a written picture is refused");
  Check(reread.width == image.width && reread.height == image.height &&
            reread.topDown == image.topDown && reread.kind == image.kind &&
            reread.stride == image.stride,
        "a written picture reads back different");
  for (std::size_t i = 0; i < image.pixelBytes; ++i)
    Check(again[reread.pixelOffset + i] == data[image.pixelOffset + i], "pixels changed");
  if (image.kind == BmpPixelKind::Indexed8) {
    Check(reread.paletteEntries == image.paletteEntries, "palette size changed");
    for (std::uint32_t i = 0; i < image.paletteEntries; ++i)
      Check((Read32(again.data() + reread.paletteOffset + 4 * i) & 0x00FFFFFF) == palette[i],
            "palette changed");
  }
}

// The program reads a file's headers first and reads on only if they pass: the first
// kMaxBmpHeaderBytes must be judged as the whole file's headers are, and every file the whole
// check accepts must pass the headers' check.
void CheckHeadersAlone(const std::uint8_t* data, std::size_t size, bool accepted,
                       const BmpImage& image) {
  const std::size_t head =
      size < textburn::host::kMaxBmpHeaderBytes ? size : textburn::host::kMaxBmpHeaderBytes;
  BmpImage fromHead, fromWhole;
  std::string error;
  const bool headOk = textburn::host::ParseBmpHeaders(data, head, &fromHead, &error);
  const bool wholeOk = textburn::host::ParseBmpHeaders(data, size, &fromWhole, &error);
  Check(headOk == wholeOk, "the headers read alone are judged differently");
  if (accepted) Check(headOk, "an accepted file fails the headers' check");
  if (headOk)
    Check(fromHead.pixelOffset == fromWhole.pixelOffset &&
              fromHead.pixelBytes == fromWhole.pixelBytes && fromHead.kind == fromWhole.kind,
          "the headers read alone describe another picture");
  if (accepted)
    Check(fromWhole.pixelOffset == image.pixelOffset && fromWhole.alphaMask == image.alphaMask,
          "the headers' check and the whole check disagree");
}

// Text made opaque touches only the alpha bits, and only where the probe's are clear.
void CheckOpaque(const std::uint8_t* data, const BmpImage& image) {
  const std::uint8_t* pixels = data + image.pixelOffset;
  std::vector<std::uint8_t> copy(pixels, pixels + image.pixelBytes);
  textburn::host::MakeTextOpaque(image, pixels, copy.data());
  for (std::size_t i = 0; i < copy.size(); ++i) {
    const std::size_t lane = image.bitCount >= 16 ? i % (image.bitCount / 8) : 0;
    const auto alpha = static_cast<std::uint8_t>(image.alphaMask >> (8 * lane));
    Check((copy[i] & static_cast<std::uint8_t>(~alpha)) == (pixels[i] & ~alpha),
          "a colour bit changed");
  }
  if (image.kind == BmpPixelKind::Indexed8)
    Check(textburn::host::CountPaletteUse(image, pixels, 10) <=
              std::size_t(image.width) * std::size_t(image.height),
          "more pixels than the picture holds");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  BmpImage image;
  std::string error;
  const bool accepted = textburn::host::ParseBmp(data, size, &image, &error);
  if (accepted) {
    CheckAccepted(data, size, image);
    CheckOpaque(data, image);
  } else {
    Check(!error.empty(), "refused without a message");
  }
  CheckHeadersAlone(data, size, accepted, image);
  return 0;
}
