// PNG pictures in memory, read and written with libspng: palette, grey, RGB and RGBA written
// with 8 bits a sample (grey with alpha is read as RGBA, 1, 2 and 4-bit samples widened;
// 16-bit pictures are refused). The palette, the transparency (of the palette, or the key
// colour of grey and RGB, widened with the samples), the colour profile, chromaticities,
// gamma, sRGB, pixel-size, significant-bits and background chunks are kept, and so is every
// ancillary chunk that the PNG rules let an editor copy (text, Exif, offsets, private ones).
// Those it may not copy once the pixels change (the time of the last change, the histogram,
// unknown ones not safe to copy) are dropped and named.
#ifndef TEXTBURN_HOST_PNG_IO_H
#define TEXTBURN_HOST_PNG_IO_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace textburn::host {

enum class PngKind { Palette, Grey, Rgb, RgbAlpha };

struct PngPicture {
  PngKind kind = PngKind::Rgb;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;        // top row first, rows of width * BytesPerPixel, unpadded
  std::vector<std::uint32_t> palette;      // 0x00RRGGBB
  std::vector<std::uint8_t> paletteAlpha;  // tRNS for a palette picture; may be shorter
  // Chunks carried through unchanged when present.
  bool hasKey = false;  // tRNS of a grey or RGB picture: the one transparent colour
  std::uint16_t keyGrey = 0, keyRed = 0, keyGreen = 0, keyBlue = 0;
  bool hasProfile = false;
  std::string profileName;
  std::vector<std::uint8_t> profile;  // iCCP, uncompressed
  bool hasChromaticities = false;
  std::uint32_t chromaticities[8] = {};  // cHRM: white x, y, red x, y, green x, y, blue x, y
  bool hasGamma = false;
  std::uint32_t gamma = 0;
  bool hasSrgb = false;
  std::uint8_t srgbIntent = 0;
  bool hasPhys = false;
  std::uint32_t physX = 0, physY = 0;
  std::uint8_t physUnit = 0;
  bool hasSignificantBits = false;
  std::uint8_t significantBits[4] =
      {};  // sBIT of the picture as written: red or grey, green, blue, alpha
  bool hasBackground = false;
  std::uint16_t background[3] = {};  // bKGD: a palette index, a grey, or red, green, blue
  // Chunks copied as they were (length, type, data, CRC), before the image data and after it.
  std::vector<std::uint8_t> copiedBefore, copiedAfter;
  std::vector<std::string> dropped;  // the types of the chunks not kept, once each
};

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::size_t PngBytesPerPixel(PngKind kind);
const char* PngKindName(PngKind kind);

// Sides above kMaxPngSide or more than maxPixelBytes of pixels are refused. On failure sets
// `error` to one line (without the file's name).
constexpr std::int32_t kMaxPngSide = 32768;
bool DecodePng(const std::uint8_t* data, std::size_t size, std::size_t maxPixelBytes,
               PngPicture* picture, std::string* error);

bool EncodePng(const PngPicture& picture, std::vector<std::uint8_t>* file, std::string* error);

}  // namespace textburn::host

#endif
