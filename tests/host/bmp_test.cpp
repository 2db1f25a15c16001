// The BMP reader and writer: every kind survives a round trip, and every malformed file is
// refused with a message that says what is wrong, without reading outside the buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "host/bmp.h"

namespace textburn::host {
namespace {

// One kind of file to encode, and the compression value the reader must report for it. The first
// fields choose the layout; compression is only compared, never passed to the encoder.
struct KindCase {
  const char* name;
  BmpPixelKind kind;
  std::uint32_t headerSize;
  bool bitfields;
  bool topDown;
  std::uint32_t compression;  // what the file must say
};

// Plain 16-bit BMP data means 5-5-5, so rgb555 appears with and without bitfields while rgb565
// always needs its masks. The header sizes 40, 108 and 124 cover masks stored after the header as
// well as inside it.
const KindCase kKinds[] = {
    {"indexed8", BmpPixelKind::Indexed8, 40, false, false, kBiRgb},
    {"indexed8_v5_topdown", BmpPixelKind::Indexed8, 124, false, true, kBiRgb},
    {"rgb555", BmpPixelKind::Rgb555, 40, false, false, kBiRgb},
    {"rgb555_bitfields", BmpPixelKind::Rgb555, 40, true, true, kBiBitfields},
    {"rgb565", BmpPixelKind::Rgb565, 40, true, false, kBiBitfields},
    {"rgb565_v4", BmpPixelKind::Rgb565, 108, true, true, kBiBitfields},
    {"rgb24", BmpPixelKind::Rgb24, 40, false, false, kBiRgb},
    {"rgb24_v5_topdown", BmpPixelKind::Rgb24, 124, false, true, kBiRgb},
    {"rgb32", BmpPixelKind::Rgb32, 40, false, false, kBiRgb},
    {"rgb32_bitfields_v5", BmpPixelKind::Rgb32, 124, true, false, kBiBitfields},
};

// Builds a whole file in memory and leaves the raw rows, padding included, in pixels so the caller
// can compare them. Height is given as a positive number; the row order travels separately in
// topDown.
std::vector<std::uint8_t> Encode(const KindCase& c, std::int32_t width, std::int32_t height,
                                 std::vector<std::uint8_t>* pixels) {
  BmpLayout layout;
  layout.kind = c.kind;
  layout.width = width;
  layout.height = height;
  layout.topDown = c.topDown;
  layout.headerSize = c.headerSize;
  layout.bitfields = c.bitfields;
  if (c.kind == BmpPixelKind::Indexed8) {
    // Grey entries in which each channel equals the index, so entry 10 is 0x0A0A0A and can be
    // recognised by its position in the file.
    for (std::uint32_t i = 0; i < 256; ++i) layout.palette.push_back(i * 0x010101);
  }
  pixels->resize(BmpStride(width, BmpBitCount(c.kind)) * static_cast<std::size_t>(height));
  // The values run 3, 10, 17 and so on, and repeat only after 256 bytes, so rows that are shifted
  // or swapped do not compare equal. Padding bytes get values too.
  for (std::size_t i = 0; i < pixels->size(); ++i)
    (*pixels)[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return EncodeBmp(layout, pixels->data());
}

// Parses a copy that ends exactly where the data ends, so AddressSanitizer sees any overrun.
bool ParseExact(const std::vector<std::uint8_t>& file, std::size_t size, BmpImage* image,
                std::string* error) {
  // The empty prefix still gets one byte of storage, but ParseBmp is told that the size is 0.
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size ? size : 1]);
  // Skipped for an empty prefix, since memcpy requires valid pointers even for zero bytes and an
  // empty vector's data() may be null.
  if (size) std::memcpy(copy.get(), file.data(), size);
  return ParseBmp(copy.get(), size, image, error);
}

TEST(BmpTest, EveryKindRoundTrips) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> pixels;
    // A width of 13 makes the 8, 16 and 24-bit rows need padding: 39 bytes become 40 at 24 bits.
    const std::vector<std::uint8_t> file = Encode(c, 13, 5, &pixels);
    BmpImage image;
    std::string error;
    ASSERT_TRUE(ParseExact(file, file.size(), &image, &error)) << error;
    EXPECT_EQ(image.kind, c.kind);
    EXPECT_EQ(image.width, 13);
    EXPECT_EQ(image.height, 5);
    EXPECT_EQ(image.topDown, c.topDown);
    EXPECT_EQ(image.headerSize, c.headerSize);
    EXPECT_EQ(image.compression, c.compression);
    EXPECT_EQ(image.bitCount, BmpBitCount(c.kind));
    EXPECT_EQ(image.stride % 4, 0u);
    EXPECT_EQ(image.pixelBytes, pixels.size());
    // The pixel data must reach exactly to the end of the file, with nothing after it.
    EXPECT_EQ(image.pixelOffset + image.pixelBytes, file.size());
    // The rows are compared in stored order, so a top-down file must keep them just as they were
    // passed in.
    EXPECT_EQ(0, std::memcmp(file.data() + image.pixelOffset, pixels.data(), pixels.size()));
    if (c.kind == BmpPixelKind::Indexed8) {
      ASSERT_EQ(image.paletteEntries, 256u);
      // Palette entries take 4 bytes each, so entry 10 starts 40 bytes into the palette.
      const std::uint8_t* entry10 = file.data() + image.paletteOffset + 40;
      EXPECT_EQ(entry10[0], 10);
      EXPECT_EQ(entry10[3], 0);
    }
  }
}

// At 24 bits, 13 pixels take 39 bytes and round up to 40, while 12 pixels take 36 and stay as they
// are.
TEST(BmpTest, StrideRoundsRowsToWholeWords) {
  EXPECT_EQ(BmpStride(13, 24), 40u);
  EXPECT_EQ(BmpStride(13, 8), 16u);
  EXPECT_EQ(BmpStride(13, 16), 28u);
  EXPECT_EQ(BmpStride(13, 32), 52u);
  EXPECT_EQ(BmpStride(12, 24), 36u);
}

// Cuts each kind of file at every length short of the whole and checks both the refusal and its
// message. The full length is left out of the loop because that file is valid.
TEST(BmpTest, EveryTruncationIsRefused) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> pixels;
    const std::vector<std::uint8_t> file = Encode(c, 7, 3, &pixels);
    // Where each part of the whole file ends, read from the file rather than the reader.
    const std::size_t headerEnd = 14 + (file[14] | file[15] << 8);
    // Only a 40-byte header, ending at 54, is followed by separate masks: three of 4 bytes, up to
    // 66. Larger headers hold the masks themselves, so a cut there counts as a cut header. Byte 30
    // is the low byte of the compression field.
    const bool masksAfterHeader = headerEnd == 54 && file[30] == 3;
    for (std::size_t size = 0; size < file.size(); ++size) {
      BmpImage image;
      std::string error;
      EXPECT_FALSE(ParseExact(file, size, &image, &error)) << "prefix " << size;
      // Each cut is named for the part it cuts into.
      std::string expected = "truncated pixel data";
      // The limits are tested in file order, so the first match names the earliest part that is
      // cut. The info header's size field ends at 18, so its length is unknown before that; a
      // prefix of 30 with a 40-byte header expects "16 of 40 bytes". A cut inside a palette keeps
      // the pixel data message.
      if (size < 2)
        expected = "not a BMP file";
      else if (size < 18)
        expected = "truncated file header (" + std::to_string(size) + " bytes)";
      else if (size < headerEnd)
        expected = "truncated info header (" + std::to_string(size - 14) + " of " +
                   std::to_string(headerEnd - 14) + " bytes)";
      else if (masksAfterHeader && size < 66)
        expected = "truncated channel masks";
      // rfind from position 0 tests only for a prefix, so the message may go on with further
      // detail.
      EXPECT_EQ(error.rfind(expected, 0), 0u) << "prefix " << size << ": " << error;
    }
  }
}

// Overwrites four bytes, lowest first, as BMP fields are stored: 64 becomes 40 00 00 00 in hex.
// There is no bounds check, so at + 3 must lie inside the file.
void Put32(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void Put16(std::vector<std::uint8_t>& file, std::size_t at, std::uint16_t value) {
  file[at] = static_cast<std::uint8_t>(value);
  file[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A single edit to a valid file and the refusal it must cause. kind and bitfields choose the
// starting file; corrupt is a plain function pointer, so the lambdas in the table cannot capture
// anything.
struct CorruptCase {
  const char* name;
  BmpPixelKind kind;
  bool bitfields;
  void (*corrupt)(std::vector<std::uint8_t>&);
  const char* message;  // a part of the expected message
};

// Offsets of a BMP: 10 pixel offset, 14 header size, 18 width, 22 height, 26 planes,
// 28 bit count, 30 compression, 46 colours used, 54 first mask or palette entry.
const CorruptCase kCorruptions[] = {
    {"no signature", BmpPixelKind::Rgb24, false, [](auto& f) { f[1] = 'A'; }, "no BM signature"},
    {"core header", BmpPixelKind::Rgb24, false, [](auto& f) { Put32(f, 14, 12); },
     "BITMAPCOREHEADER"},
    {"odd header size", BmpPixelKind::Rgb24, false, [](auto& f) { Put32(f, 14, 64); },
     "info header size 64"},
    {"huge header size", BmpPixelKind::Rgb24, false, [](auto& f) { Put32(f, 14, 0xFFFFFFF0); },
     "info header size"},
    {"zero width", BmpPixelKind::Rgb24, false, [](auto& f) { Put32(f, 18, 0); }, "invalid size 0x"},
    {"negative width", BmpPixelKind::Rgb24, false, [](auto& f) { Put32(f, 18, 0xFFFFFFFF); },
     "invalid size -1x"},
    {"zero height", BmpPixelKind::Rgb24, false, [](auto& f) { Put32(f, 22, 0); }, "invalid size"},
    {"most negative height", BmpPixelKind::Rgb24, false, [](auto& f) { Put32(f, 22, 0x80000000); },
     "exceeds the limit"},
    {"huge width", BmpPixelKind::Rgb24, false, [](auto& f) { Put32(f, 18, 0x7FFFFFFF); },
     "exceeds the limit"},
    {"absurd pixel bytes", BmpPixelKind::Rgb32, false,
     [](auto& f) {
       // A row takes 32768 * 4 = 131072 bytes, and 32768 rows make 4294967296, one more than 32
       // bits can hold. A total computed in 32 bits would wrap to 0 and look harmless.
       Put32(f, 18, 32768);
       Put32(f, 22, 32768);
     },
     "pixel data of 4294967296 bytes exceeds"},
    {"two planes", BmpPixelKind::Rgb24, false, [](auto& f) { Put16(f, 26, 2); }, "plane count 2"},
    {"four bits", BmpPixelKind::Rgb24, false, [](auto& f) { Put16(f, 28, 4); }, "bit depth 4"},
    {"rle8", BmpPixelKind::Indexed8, false, [](auto& f) { Put32(f, 30, 1); },
     "compression 1 (BI_RLE8)"},
    {"png", BmpPixelKind::Rgb24, false, [](auto& f) { Put32(f, 30, 5); }, "compression 5 (BI_PNG)"},
    {"bitfields at 24 bits", BmpPixelKind::Rgb24, false,
     [](auto& f) { Put32(f, 30, kBiBitfields); }, "BI_BITFIELDS is not valid at 24 bits"},
    {"odd 16-bit masks", BmpPixelKind::Rgb565, true, [](auto& f) { Put32(f, 54, 0xF000); },
     "channel masks 0000F000/000007E0/0000001F"},
    {"swapped 32-bit masks", BmpPixelKind::Rgb32, true,
     [](auto& f) {
       // Exchanges the red mask at 54 with the blue one at 62 and leaves green at 58, so each mask
       // is valid alone and only their order is wrong.
       Put32(f, 54, 0xFF);
       Put32(f, 62, 0xFF0000);
     },
     "channel masks"},
    {"palette too long", BmpPixelKind::Indexed8, false, [](auto& f) { Put32(f, 46, 257); },
     "257 entries exceeds 256"},
    {"palette over pixels", BmpPixelKind::Indexed8, false, [](auto& f) { Put32(f, 10, 54 + 100); },
     "overlaps the pixel data"},
    {"pixels inside header", BmpPixelKind::Rgb24, false, [](auto& f) { Put32(f, 10, 20); },
     "lies inside the headers"},
    {"pixels past the end", BmpPixelKind::Rgb24, false, [](auto& f) { Put32(f, 10, 0xFFFFFFFF); },
     "truncated pixel data (0 of"},
    {"taller than the data", BmpPixelKind::Rgb24, false, [](auto& f) { Put32(f, 22, 4); },
     "truncated pixel data"},
};

TEST(BmpTest, CorruptFilesAreRefusedWithAReason) {
  for (const CorruptCase& c : kCorruptions) {
    SCOPED_TRACE(c.name);
    BmpLayout layout;
    layout.kind = c.kind;
    layout.width = 5;
    layout.height = 3;
    layout.bitfields = c.bitfields;
    // A full palette runs from 54 to 1078, which is why the case that moves the pixel offset to
    // 154 lands inside it.
    if (c.kind == BmpPixelKind::Indexed8) layout.palette.assign(256, 0);
    // At 24 bits this is three rows of 16 bytes, 48 in all; the case that raises the height to 4
    // asks for 64 and runs out of data.
    std::vector<std::uint8_t> pixels(BmpStride(5, BmpBitCount(c.kind)) * 3, 0x55);
    std::vector<std::uint8_t> file = EncodeBmp(layout, pixels.data());
    BmpImage image;
    std::string error;
    // The untouched file must parse first, otherwise a refusal after the edit would prove nothing
    // about the edit.
    ASSERT_TRUE(ParseExact(file, file.size(), &image, &error)) << "the fixture itself: " << error;
    c.corrupt(file);
    EXPECT_FALSE(ParseExact(file, file.size(), &image, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << "message: " << error;
  }
}

// A palette of two colours must not be filled up to 256 entries: it takes 8 bytes, so the pixels
// start at 14 + 40 + 8 = 62.
TEST(BmpTest, ShortPaletteIsKeptAsGiven) {
  BmpLayout layout;
  layout.kind = BmpPixelKind::Indexed8;
  layout.width = 4;
  layout.height = 2;
  layout.palette = {0x000000, 0xFFFFFF};
  // Eight bytes of value 1, two rows of 4 with no padding, each pixel naming the second palette
  // entry.
  const std::vector<std::uint8_t> pixels(8, 1);
  const std::vector<std::uint8_t> file = EncodeBmp(layout, pixels.data());
  BmpImage image;
  std::string error;
  ASSERT_TRUE(ParseExact(file, file.size(), &image, &error)) << error;
  EXPECT_EQ(image.paletteEntries, 2u);
  EXPECT_EQ(image.pixelOffset, 14u + 40u + 8u);
}

}  // namespace
}  // namespace textburn::host
