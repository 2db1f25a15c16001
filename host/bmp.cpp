/*
 * Decodes BMP headers into offsets and sizes within a memory buffer, and builds complete BMP files
 * from rows of pixels. ParseBmpHeaders does the checking and fills a BmpImage; ParseBmp adds the
 * test that the pixel bytes are present. MakeTextOpaque and CountPaletteUse then walk pixel rows
 * using the geometry in that BmpImage. EncodeBmp goes the other way, from a BmpLayout to bytes.
 * All multi-byte fields are assembled and written byte by byte in little-endian order, so neither
 * alignment nor the host's byte order matters.
 */
#include "host/bmp.h"

#include <cstdio>
#include <cstring>

namespace textburn::host {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kColorSpaceSrgb = 0x73524742;  // 'sRGB'
constexpr std::uint32_t kIntentImages = 4;

std::uint16_t Read16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Read32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Negative heights arrive this way. For example 0xFFFFFFFE has the complement 1, which gives -1 -
// 1 = -2, and 0x80000000 gives -2147483647 - 1 without overflowing.
std::int32_t ReadSigned32(const std::uint8_t* p) {
  const std::uint32_t u = Read32(p);
  // Two's complement without relying on an implementation-defined conversion.
  return u <= 0x7FFFFFFFu ? static_cast<std::int32_t>(u) : -static_cast<std::int32_t>(~u) - 1;
}

// The casts drop everything above bit 15, so a wider value is cut to its low half.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Names a compression that ParseBmpHeaders refuses. Values 0 and 3 are accepted there and so need
// no case here.
const char* CompressionName(std::uint32_t compression) {
  switch (compression) {
    case 1:
      return "BI_RLE8";
    case 2:
      return "BI_RLE4";
    case 4:
      return "BI_JPEG";
    case 5:
      return "BI_PNG";
    case 6:
      return "BI_ALPHABITFIELDS";
    default:
      return "unknown";
  }
}

// Returns false so that a caller can set the message and leave in one statement.
bool Fail(std::string* error, std::string message) {
  *error = std::move(message);
  return false;
}

struct Masks {
  std::uint32_t red, green, blue;
};

// Which of our kinds a bit count and compression (and masks, for BI_BITFIELDS) name.
bool ChooseKind(std::uint16_t bitCount, std::uint32_t compression, const Masks& masks,
                BmpPixelKind* kind, std::string* error) {
  // From here on the bit count is one of four values, which the default case and the last else
  // below depend on.
  if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
    return Fail(error, "unsupported bit depth " + std::to_string(bitCount) +
                           " (supported: 8, 16, 24 and 32)");
  }
  if (compression == kBiRgb) {
    switch (bitCount) {
      case 8:
        *kind = BmpPixelKind::Indexed8;
        return true;
      case 16:
        *kind = BmpPixelKind::Rgb555;
        return true;
      case 24:
        *kind = BmpPixelKind::Rgb24;
        return true;
      default:
        *kind = BmpPixelKind::Rgb32;
        return true;
    }
  }
  // With BI_BITFIELDS the masks decide the kind, and they must match a known layout exactly. A
  // 16-bit picture may be 5-5-5 or 5-6-5; a 32-bit one has a single accepted order.
  if (bitCount == 16) {
    if (masks.red == 0x7C00 && masks.green == 0x03E0 && masks.blue == 0x001F) {
      *kind = BmpPixelKind::Rgb555;
      return true;
    }
    if (masks.red == 0xF800 && masks.green == 0x07E0 && masks.blue == 0x001F) {
      *kind = BmpPixelKind::Rgb565;
      return true;
    }
  } else if (bitCount == 32) {
    if (masks.red == 0x00FF0000 && masks.green == 0x0000FF00 && masks.blue == 0x000000FF) {
      *kind = BmpPixelKind::Rgb32;
      return true;
    }
  } else {
    // Reached for 8 and 24 bits.
    return Fail(error, "BI_BITFIELDS is not valid at " + std::to_string(bitCount) + " bits");
  }
  // The longest message, with a two-digit depth and three eight-digit masks, stays well under 96
  // characters.
  char text[96];
  std::snprintf(text, sizeof text, "unsupported %u-bit channel masks %08X/%08X/%08X",
                static_cast<unsigned>(bitCount), static_cast<unsigned>(masks.red),
                static_cast<unsigned>(masks.green), static_cast<unsigned>(masks.blue));
  return Fail(error, text);
}

}  // namespace

// A width of 5 at 24 bits is 120 bits; (120 + 31) / 32 = 4 words, so a row takes 16 bytes, one of
// them padding. The product is taken in 64 bits, and a width of zero or less gives 0.
std::size_t BmpStride(std::int32_t width, std::uint16_t bitCount) {
  const std::uint64_t bits = static_cast<std::uint64_t>(width > 0 ? width : 0) * bitCount;
  return static_cast<std::size_t>((bits + 31) / 32 * 4);
}

std::uint16_t BmpBitCount(BmpPixelKind kind) {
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

const char* BmpKindName(BmpPixelKind kind) {
  switch (kind) {
    case BmpPixelKind::Indexed8:
      return "8-bit paletted";
    case BmpPixelKind::Rgb555:
      return "16-bit 5-5-5";
    case BmpPixelKind::Rgb565:
      return "16-bit 5-6-5";
    case BmpPixelKind::Rgb24:
      return "24-bit";
    case BmpPixelKind::Rgb32:
      return "32-bit";
  }
  return "unknown";
}

// The order of the checks matters: each read relies on an earlier test of the size, and the
// arithmetic further down relies on the limits on width and height. The image is written only once
// everything has passed.
bool ParseBmpHeaders(const std::uint8_t* data, std::size_t size, BmpImage* image,
                     std::string* error) {
  if (size < 2 || data[0] != 'B' || data[1] != 'M') {
    return Fail(error, "not a BMP file (no BM signature)");
  }
  // The info header's size field occupies bytes 14 to 17, so 18 bytes are needed before it can be
  // read.
  if (size < kFileHeaderSize + 4) {
    return Fail(error, "truncated file header (" + std::to_string(size) + " bytes)");
  }
  const std::uint32_t pixelOffset = Read32(data + 10);
  const std::uint32_t headerSize = Read32(data + 14);
  // This older header stores its dimensions in 16-bit fields, so the offsets used below would not
  // fit it.
  if (headerSize == 12) return Fail(error, "unsupported OS/2 BITMAPCOREHEADER");
  if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124) {
    return Fail(error, "unsupported info header size " + std::to_string(headerSize));
  }
  // The subtraction cannot wrap, because size is at least 18 here. Once this passes, at least 40
  // header bytes are present, which covers the fixed fields read below.
  if (size - kFileHeaderSize < headerSize) {
    return Fail(error, "truncated info header (" + std::to_string(size - kFileHeaderSize) + " of " +
                           std::to_string(headerSize) + " bytes)");
  }
  const std::uint8_t* info = data + kFileHeaderSize;
  const std::int32_t width = ReadSigned32(info + 4);
  const std::int32_t storedHeight = ReadSigned32(info + 8);
  const std::uint16_t planes = Read16(info + 12);
  const std::uint16_t bitCount = Read16(info + 14);
  const std::uint32_t compression = Read32(info + 16);
  const std::uint32_t colorsUsed = Read32(info + 32);

  // Widened before negating, because the magnitude of -2147483648 does not fit in 32 bits.
  const std::int64_t height =
      storedHeight < 0 ? -static_cast<std::int64_t>(storedHeight) : storedHeight;
  if (width <= 0 || height == 0) {
    return Fail(error,
                "invalid size " + std::to_string(width) + "x" + std::to_string(storedHeight));
  }
  // These limits also bound the products below: 32768 pixels at 32 bits make a row of 131072
  // bytes, and 32768 such rows make 2^32 bytes, which needs the 64-bit type used there.
  if (width > kMaxBmpSide || height > kMaxBmpSide) {
    return Fail(error, "size " + std::to_string(width) + "x" + std::to_string(height) +
                           " exceeds the limit of " + std::to_string(kMaxBmpSide) +
                           " pixels per side");
  }
  if (planes != 1) return Fail(error, "invalid plane count " + std::to_string(planes));
  if (compression != kBiRgb && compression != kBiBitfields) {
    return Fail(error, "unsupported compression " + std::to_string(compression) + " (" +
                           CompressionName(compression) + ")");
  }

  // The channel masks follow a 40-byte header; later headers hold them at the same place.
  std::size_t tableOffset = kFileHeaderSize + headerSize;
  Masks masks{0, 0, 0};
  if (compression == kBiBitfields) {
    std::size_t maskOffset = kFileHeaderSize + 40;
    // After a 40-byte header the masks are 12 extra bytes outside the header, so they need their
    // own size check and push the palette from offset 54 to 66. Larger accepted headers already
    // contain bytes 54 to 65.
    if (headerSize == 40) {
      if (size < tableOffset + 12) return Fail(error, "truncated channel masks");
      tableOffset += 12;
    }
    masks = {Read32(data + maskOffset), Read32(data + maskOffset + 4),
             Read32(data + maskOffset + 8)};
  }
  BmpPixelKind kind;
  if (!ChooseKind(bitCount, compression, masks, &kind, error)) return false;

  std::uint32_t paletteEntries = colorsUsed;
  // Only 8-bit pictures need the palette, so a bad count is an error for them alone. A count of 0
  // stands for the full 256 entries.
  if (kind == BmpPixelKind::Indexed8) {
    if (colorsUsed > 256) {
      return Fail(error, "palette of " + std::to_string(colorsUsed) + " entries exceeds 256");
    }
    if (paletteEntries == 0) paletteEntries = 256;
  }
  // Computed in 64 bits, since a count taken from the file can be close to 2^32 when the picture
  // is not 8-bit.
  const std::uint64_t paletteEnd = tableOffset + std::uint64_t{paletteEntries} * 4;
  // An 8-bit picture must have its whole palette before the pixels. At other depths the excess
  // entries are cut off further down instead.
  if (kind == BmpPixelKind::Indexed8 && paletteEnd > pixelOffset) {
    return Fail(error, "palette of " + std::to_string(paletteEntries) +
                           " entries overlaps the pixel data at offset " +
                           std::to_string(pixelOffset));
  }
  // Also keeps the subtraction below from wrapping when the palette is shortened.
  if (pixelOffset < tableOffset) {
    return Fail(error,
                "pixel data offset " + std::to_string(pixelOffset) + " lies inside the headers");
  }
  // Entries the file claims beyond the pixel offset are not part of the palette.
  if (paletteEnd > pixelOffset)
    paletteEntries = static_cast<std::uint32_t>((pixelOffset - tableOffset) / 4);

  const std::uint64_t stride = BmpStride(width, bitCount);
  const std::uint64_t pixelBytes = stride * static_cast<std::uint64_t>(height);
  if (pixelBytes > kMaxBmpPixelBytes) {
    return Fail(error, "pixel data of " + std::to_string(pixelBytes) +
                           " bytes exceeds the limit of " + std::to_string(kMaxBmpPixelBytes));
  }
  // The height is stored as a magnitude, and its sign survives in topDown.
  image->width = width;
  image->height = static_cast<std::int32_t>(height);
  image->topDown = storedHeight < 0;
  image->bitCount = bitCount;
  image->kind = kind;
  image->headerSize = headerSize;
  image->compression = compression;
  image->paletteOffset = tableOffset;
  image->paletteEntries = paletteEntries;
  image->pixelOffset = pixelOffset;
  image->stride = static_cast<std::size_t>(stride);
  image->pixelBytes = static_cast<std::size_t>(pixelBytes);
  // A 56-byte and larger header holds an alpha mask after the colour masks.
  image->alphaMask = headerSize >= 56 && compression == kBiBitfields && bitCount >= 16
                         ? Read32(info + 52) & (bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu)
                         : 0;
  return true;
}

// Both buffers must have the row layout that image describes, starting at the first stored row.
// Without an alpha mask there is nothing to repair and the pixels stay as they are.
void MakeTextOpaque(const BmpImage& image, const std::uint8_t* probe, std::uint8_t* pixels) {
  if (image.alphaMask == 0 || (image.bitCount != 16 && image.bitCount != 32)) return;
  const std::size_t bytes = image.bitCount / 8;
  for (std::size_t row = 0; row < static_cast<std::size_t>(image.height); ++row) {
    for (std::size_t x = 0; x < static_cast<std::size_t>(image.width); ++x) {
      const std::size_t at = row * image.stride + x * bytes;
      const std::uint32_t probed = bytes == 2 ? Read16(probe + at) : Read32(probe + at);
      // The probe began with all bits set, so a remaining alpha bit means that no text was drawn
      // here.
      if (probed & image.alphaMask) continue;
      // Sets the mask's bits one byte at a time, low byte first. With mask 0xFF000000 the three
      // colour bytes are ORed with 0 and the fourth becomes 0xFF.
      for (std::size_t b = 0; b < bytes; ++b)
        pixels[at + b] |= static_cast<std::uint8_t>(image.alphaMask >> (8 * b));
    }
  }
}

// Walks width bytes of each row rather than stride, so padding bytes are not counted as pixels.
std::size_t CountPaletteUse(const BmpImage& image, const std::uint8_t* pixels, std::uint8_t index) {
  std::size_t count = 0;
  for (std::size_t row = 0; row < static_cast<std::size_t>(image.height); ++row) {
    const std::uint8_t* line = pixels + row * image.stride;
    for (std::size_t x = 0; x < static_cast<std::size_t>(image.width); ++x)
      count += line[x] == index;
  }
  return count;
}

// Works on a local BmpImage, so the caller's copy is unchanged on failure.
bool ParseBmp(const std::uint8_t* data, std::size_t size, BmpImage* image, std::string* error) {
  BmpImage found;
  if (!ParseBmpHeaders(data, size, &found, error)) return false;
  // The offset is compared first because the subtraction would wrap if it lay past the end. The
  // headers check placed the palette before the pixel offset, so passing here also proves that the
  // palette is present.
  if (found.pixelOffset > size || size - found.pixelOffset < found.pixelBytes) {
    const std::uint64_t present = found.pixelOffset > size ? 0 : size - found.pixelOffset;
    return Fail(error, "truncated pixel data (" + std::to_string(present) + " of " +
                           std::to_string(found.pixelBytes) + " bytes)");
  }
  *image = found;
  return true;
}

// The layout is taken as given, without checks. The fields must be written in exactly this order,
// because their positions follow from what was appended before.
std::vector<std::uint8_t> EncodeBmp(const BmpLayout& layout, const std::uint8_t* pixels) {
  const std::uint16_t bitCount = BmpBitCount(layout.kind);
  // 5-6-5 cannot be expressed as BI_RGB, where 16 bits mean 5-5-5, so it forces the masks.
  const bool bitfields = layout.bitfields || layout.kind == BmpPixelKind::Rgb565;
  Masks masks{0, 0, 0};
  if (bitfields) {
    switch (layout.kind) {
      case BmpPixelKind::Rgb555:
        masks = {0x7C00, 0x03E0, 0x001F};
        break;
      case BmpPixelKind::Rgb565:
        masks = {0xF800, 0x07E0, 0x001F};
        break;
      default:
        masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
        break;
    }
  }
  const std::size_t stride = BmpStride(layout.width, bitCount);
  const std::size_t pixelBytes = stride * static_cast<std::size_t>(layout.height);
  // Only the 40-byte header needs masks appended; the 108- and 124-byte headers have room for them
  // inside.
  const std::size_t maskBytes = bitfields && layout.headerSize == 40 ? 12 : 0;
  const std::size_t pixelOffset =
      kFileHeaderSize + layout.headerSize + maskBytes + layout.palette.size() * 4;

  std::vector<std::uint8_t> out;
  out.reserve(pixelOffset + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  Put32(out, static_cast<std::uint32_t>(pixelOffset + pixelBytes));
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(pixelOffset));

  Put32(out, layout.headerSize);
  Put32(out, static_cast<std::uint32_t>(layout.width));
  // Negates in unsigned arithmetic to get the two's complement bits: a height of 2 becomes
  // 0xFFFFFFFE, which ReadSigned32 reads back as -2.
  Put32(out, layout.topDown ? 0u - static_cast<std::uint32_t>(layout.height)
                            : static_cast<std::uint32_t>(layout.height));
  Put16(out, 1);
  Put16(out, bitCount);
  Put32(out, bitfields ? kBiBitfields : kBiRgb);
  Put32(out, static_cast<std::uint32_t>(pixelBytes));
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, static_cast<std::uint32_t>(layout.palette.size()));
  Put32(out, 0);
  // Large headers have these fields even without BI_BITFIELDS, in which case the masks are zero.
  // After a 40-byte header they are present only when maskBytes has reserved space for them.
  if (layout.headerSize >= 108 || maskBytes) {
    Put32(out, masks.red);
    Put32(out, masks.green);
    Put32(out, masks.blue);
  }
  if (layout.headerSize >= 108) {
    Put32(out, 0);  // alpha mask
    Put32(out, kColorSpaceSrgb);
    // These 48 bytes complete the 108-byte header: 40 for the basic fields, 12 for masks, 4 for
    // alpha, 4 for the colour space, 48 here.
    for (int i = 0; i < 12; ++i) Put32(out, 0);  // endpoints and gammas, unused with sRGB
  }
  // Four more fields of 4 bytes bring 108 to 124.
  if (layout.headerSize >= 124) {
    Put32(out, kIntentImages);
    Put32(out, 0);  // no profile
    Put32(out, 0);
    Put32(out, 0);
  }
  // Low byte first, 0x00RRGGBB is stored as blue, green, red and a zero, and the mask guarantees
  // that zero.
  for (std::uint32_t entry : layout.palette) Put32(out, entry & 0x00FFFFFF);
  // Reads pixelBytes bytes, so the caller's rows must already include their padding.
  out.insert(out.end(), pixels, pixels + pixelBytes);
  return out;
}

}  // namespace textburn::host
