// Reading and writing Windows BMP files held in memory. ParseBmp is safe on any input: it
// reads only within the buffer it is given and turns every inconsistency into a message.
#ifndef TEXTBURN_HOST_BMP_H
#define TEXTBURN_HOST_BMP_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace textburn::host {

enum class BmpPixelKind { Indexed8, Rgb555, Rgb565, Rgb24, Rgb32 };

// Pictures larger than this on either side, or with more pixel bytes, are refused as absurd.
constexpr std::int32_t kMaxBmpSide = 32768;
constexpr std::uint64_t kMaxBmpPixelBytes = std::uint64_t{1} << 30;

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

// Where the parts of a checked BMP lie in its buffer. Every range lies within the buffer.
struct BmpImage {
  std::int32_t width = 0;   // pixels, above 0
  std::int32_t height = 0;  // rows, above 0: the magnitude of the stored height
  bool topDown = false;     // the stored height was negative: first stored row is the top
  std::uint16_t bitCount = 0;
  BmpPixelKind kind = BmpPixelKind::Rgb24;
  std::uint32_t headerSize = 0;   // size of the info header: 40, 52, 56, 108 or 124
  std::uint32_t compression = 0;  // kBiRgb or kBiBitfields
  std::size_t paletteOffset = 0;  // first colour entry (4 bytes each: blue, green, red, 0)
  std::uint32_t paletteEntries = 0;
  std::size_t pixelOffset = 0;
  std::size_t stride = 0;       // bytes per stored row, a multiple of 4
  std::size_t pixelBytes = 0;   // stride * height
  std::uint32_t alphaMask = 0;  // the alpha channel a 16- or 32-bit header declares, or 0
};

// The headers that tell what the rest of a BMP must hold, and the most bytes they take.
constexpr std::size_t kMaxBmpHeaderBytes = 14 + 124 + 12;

// Checks the headers in data[0, size) as ParseBmp does, without asking for the palette or the
// pixels to be present: enough to know how many bytes the file must have before reading them.
bool ParseBmpHeaders(const std::uint8_t* data, std::size_t size, BmpImage* image,
                     std::string* error);

// Checks the whole file in data[0, size). On failure returns false and sets `error` to one
// line saying what is wrong (without the file's name).
bool ParseBmp(const std::uint8_t* data, std::size_t size, BmpImage* image, std::string* error);

// What EncodeBmp writes. The pixel rows are given as stored, `stride` bytes each.
struct BmpLayout {
  BmpPixelKind kind = BmpPixelKind::Rgb24;
  std::int32_t width = 0;
  std::int32_t height = 0;  // above 0
  bool topDown = false;
  std::uint32_t headerSize = 40;       // 40, 108 or 124
  bool bitfields = false;              // BI_BITFIELDS; implied for Rgb565
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB entries, for Indexed8
};

// Where `painted` (the picture after the library drew on it) holds a text pixel, sets the alpha
// bits of `pixels`: the library stores text pixels with alpha 0, which would make the text
// invisible in a picture whose header declares an alpha channel. Text pixels are those whose
// alpha bits are clear in `probe`, a copy of the picture filled with all bits set before the
// library drew the same text on it.
void MakeTextOpaque(const BmpImage& image, const std::uint8_t* probe, std::uint8_t* pixels);

// Pixels of an 8-bit picture that use palette entry `index`.
std::size_t CountPaletteUse(const BmpImage& image, const std::uint8_t* pixels, std::uint8_t index);

// Bytes per stored row of a BMP: the row's bits rounded up to whole 32-bit words.
std::size_t BmpStride(std::int32_t width, std::uint16_t bitCount);
std::uint16_t BmpBitCount(BmpPixelKind kind);
const char* BmpKindName(BmpPixelKind kind);

// A whole BMP file. `pixels` holds BmpStride(width, bit count) * height bytes.
std::vector<std::uint8_t> EncodeBmp(const BmpLayout& layout, const std::uint8_t* pixels);

}  // namespace textburn::host

#endif
