/*
 * Converts between PNG bytes and a PngPicture through libspng. DecodePng checks the header against
 * its limits before it takes memory for the pixels, then fills the pixels, the colour and
 * transparency fields, and lastly the raw chunks libspng does not put into fields. EncodePng goes
 * the other way: it sets the fields on an encoder context, encodes, and then splices the raw
 * chunks into the finished bytes. Both return false with a message in `error` at the first
 * failure, and a failed decode may leave the picture partly filled.
 */
#include "host/png_io.h"

#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace textburn::host {

namespace {

struct ContextDeleter {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

// For the encoded file: libspng hands that buffer over to the caller, who must release it with
// free.
struct BufferDeleter {
  void operator()(void* buffer) const { std::free(buffer); }
};

std::string Message(int status) { return spng_strerror(status); }

constexpr std::uint64_t kMaxInflation = 1032;

// Unpacks rows of 1, 2 or 4-bit samples into one byte each.
void Unpack(const std::uint8_t* packed, std::int32_t width, std::int32_t height, int depth,
            std::uint8_t* out) {
  // Each packed row starts on a byte boundary, so its length rounds up: 5 samples of 2 bits are 10
  // bits and take 2 bytes.
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * depth + 7) / 8;
  const int perByte = 8 / depth;
  const unsigned mask = (1u << depth) - 1;
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = packed + static_cast<std::size_t>(y) * rowBytes;
    for (std::int32_t x = 0; x < width; ++x) {
      // The leftmost sample lies in the highest bits. At depth 2 the shifts for x = 0 to 3 are 6,
      // 4, 2 and 0, so the byte 0xB4 unpacks to 2, 3, 1, 0.
      const int shift = 8 - depth * (x % perByte + 1);
      *out++ = static_cast<std::uint8_t>(row[x / perByte] >> shift & mask);
    }
  }
}

std::uint32_t ReadBigEndian(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// The chunks libspng reads into the picture's fields, or that describe the image data.
bool HandledChunk(const std::string& type) {
  // EncodePng writes these from the picture's fields and pixels, so copying them as raw chunks too
  // would put them in the file twice.
  static const char* const kHandled[] = {"IHDR", "PLTE", "IDAT", "IEND", "tRNS", "gAMA",
                                         "cHRM", "iCCP", "sRGB", "pHYs", "sBIT", "bKGD"};
  for (const char* handled : kHandled) {
    if (type == handled) return true;
  }
  return false;
}

// Sorts the file's other chunks (already checked by libspng) into those copied, by where they
// stand, and those dropped: the PNG rules let an editor that changes the pixels copy an
// ancillary chunk whose fourth letter is lower case, and none other.
void SortOtherChunks(const std::uint8_t* data, std::size_t size, PngPicture* picture) {
  bool afterData = false;
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so even an empty one
  // takes 12 bytes. The loop condition also keeps the subtraction below from wrapping.
  for (std::size_t at = sizeof kPngSignature; at + 12 <= size;) {
    const std::uint32_t length = ReadBigEndian(data + at);
    if (length > size - at - 12) break;
    const std::string type(reinterpret_cast<const char*>(data + at + 4), 4);
    const std::size_t whole = std::size_t{length} + 12;
    // IDAT itself is not copied; it only switches the chunks that follow it to copiedAfter.
    if (type == "IDAT") afterData = true;
    if (type == "IEND") break;
    // Bit 0x20 is what makes an ASCII letter lower case. In "tEXt" the first and fourth letters
    // have it, so the chunk is copied; in "tIME" the fourth does not, so the chunk is dropped and
    // named.
    const bool ancillary = (type[0] & 0x20) != 0, safeToCopy = (type[3] & 0x20) != 0;
    if (!HandledChunk(type) && ancillary) {
      if (safeToCopy) {
        std::vector<std::uint8_t>& copied =
            afterData ? picture->copiedAfter : picture->copiedBefore;
        // The whole chunk is taken, CRC included, so EncodePng can insert it without computing
        // anything.
        copied.insert(copied.end(), data + at, data + at + whole);
      } else if (std::find(picture->dropped.begin(), picture->dropped.end(), type) ==
                 picture->dropped.end()) {
        picture->dropped.push_back(type);
      }
    }
    at += whole;
  }
}

// Inserts whole chunks before the chunk of `type` found first at or after `from`; returns
// where that chunk now starts.
std::size_t InsertBefore(std::vector<std::uint8_t>* file, std::size_t from, const char* type,
                         const std::vector<std::uint8_t>& chunks) {
  std::size_t at = from;
  // Steps from chunk to chunk by their lengths, so `from` must be the start of a chunk, and a type
  // name that happens to occur inside chunk data is not mistaken for one. After the 8-byte
  // signature, IHDR takes 13 + 12 bytes, so with no other chunk between them IDAT is found at 33;
  // inserting 40 bytes there returns 73.
  while (at + 12 <= file->size() && std::memcmp(file->data() + at + 4, type, 4) != 0) {
    at += std::size_t{ReadBigEndian(file->data() + at)} + 12;
  }
  file->insert(file->begin() + static_cast<std::ptrdiff_t>(at), chunks.begin(), chunks.end());
  return at + chunks.size();
}

}  // namespace

std::size_t PngBytesPerPixel(PngKind kind) {
  switch (kind) {
    case PngKind::Palette:
    case PngKind::Grey:
      return 1;
    case PngKind::Rgb:
      return 3;
    case PngKind::RgbAlpha:
      return 4;
  }
  // Reached only by a value outside the enum.
  return 1;
}

const char* PngKindName(PngKind kind) {
  switch (kind) {
    case PngKind::Palette:
      return "8-bit palette";
    case PngKind::Grey:
      return "grey";
    case PngKind::Rgb:
      return "RGB";
    case PngKind::RgbAlpha:
      return "RGBA";
  }
  return "";
}

bool DecodePng(const std::uint8_t* data, std::size_t size, std::size_t maxPixelBytes,
               PngPicture* picture, std::string* error) {
  // The size is tested first, so the comparison cannot read past the end of a short input.
  if (size < sizeof kPngSignature || std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0) {
    *error = "not a PNG file";
    return false;
  }
  Context context(spng_ctx_new(0));
  if (!context) {
    *error = "out of memory";
    return false;
  }
  spng_ctx* c = context.get();
  // Chunk limits keep a hostile file from asking for much memory before the pixels.
  spng_set_chunk_limits(c, 1 << 24, 1 << 26);
  // A wrong checksum in a critical or an ancillary chunk is an error, not a reason to skip the
  // chunk. SortOtherChunks relies on this, since it copies chunks with the CRC they came with.
  spng_set_crc_action(c, SPNG_CRC_ERROR, SPNG_CRC_ERROR);
  int status = spng_set_png_buffer(c, data, size);
  spng_ihdr header;
  if (status == 0) status = spng_get_ihdr(c, &header);
  if (status != 0) {
    *error = "bad PNG header: " + Message(status);
    return false;
  }
  // Comes before the casts to int32 below, which lose nothing for sides up to the limit.
  if (header.width < 1 || header.height < 1 || header.width > kMaxPngSide ||
      header.height > kMaxPngSide) {
    *error = "size " + std::to_string(header.width) + "x" + std::to_string(header.height) +
             " exceeds the limit of " + std::to_string(kMaxPngSide) + " pixels a side";
    return false;
  }
  if (header.bit_depth == 16) {
    *error = "16-bit PNG pictures are not supported (convert to 8 bits per sample)";
    return false;
  }
  picture->width = static_cast<std::int32_t>(header.width);
  picture->height = static_cast<std::int32_t>(header.height);
  int format = SPNG_FMT_RGB8;
  switch (header.color_type) {
    case SPNG_COLOR_TYPE_INDEXED:
      picture->kind = PngKind::Palette;
      // SPNG_FMT_PNG keeps the file's own samples: the pixels stay palette indices instead of
      // becoming colours, and indices below 8 bits stay packed until Unpack spreads them.
      format = SPNG_FMT_PNG;
      break;
    case SPNG_COLOR_TYPE_GRAYSCALE:
      picture->kind = PngKind::Grey;
      // Grey of 8 bits is taken as it is; SPNG_FMT_G8 makes the decoder widen 1, 2 and 4-bit
      // samples to the full range, so 1-bit white becomes 255.
      format = header.bit_depth == 8 ? SPNG_FMT_PNG : SPNG_FMT_G8;
      break;
    case SPNG_COLOR_TYPE_TRUECOLOR:
      picture->kind = PngKind::Rgb;
      format = SPNG_FMT_RGB8;
      break;
    default:  // RGBA, and grey with alpha, which is read as RGBA
      picture->kind = PngKind::RgbAlpha;
      format = SPNG_FMT_RGBA8;
      break;
  }
  // The size in memory, one byte or more per pixel, which differs from the packed size in the
  // file: 1000x500 in RGB is 1,500,000 bytes, while a 1-bit palette picture of that size counts
  // 500,000 here.
  const std::size_t pixelBytes = static_cast<std::size_t>(picture->width) *
                                 static_cast<std::size_t>(picture->height) *
                                 PngBytesPerPixel(picture->kind);
  if (pixelBytes > maxPixelBytes) {
    *error = "pixel data of " + std::to_string(pixelBytes) + " bytes exceeds the limit of " +
             std::to_string(maxPixelBytes);
    return false;
  }
  // Deflate makes at most 1032 bytes of one (two one-bit codes for a 258-byte match), so the
  // file's size bounds the rows it can hold: a header claiming more is refused before the
  // memory for them is taken.
  const std::uint64_t channels = header.color_type == SPNG_COLOR_TYPE_TRUECOLOR         ? 3
                                 : header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ? 4
                                 : header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ? 2
                                                                                        : 1;
  // The pixels' bits alone, without the filter bytes, interlaced or not.
  const std::uint64_t scanlineBytes =
      std::uint64_t{header.width} * header.height * channels * header.bit_depth / 8;
  // A file of 1,000 bytes can unpack to 1,032,000 at most, so a header claiming 2000x2000 in 8-bit
  // RGB, 12,000,000 bytes, is refused. The product is formed in 64 bits, where the largest sides
  // allowed still fit.
  if (scanlineBytes > std::uint64_t{kMaxInflation} * size) {
    *error = "the header claims " + std::to_string(header.width) + "x" +
             std::to_string(header.height) + " pixels, more than a file of " +
             std::to_string(size) + " bytes can hold (is it cut short?)";
    return false;
  }
  std::size_t decodedBytes = 0;
  status = spng_decoded_image_size(c, format, &decodedBytes);
  if (status != 0) {
    *error = "cannot decode: " + Message(status);
    return false;
  }
  // For packed palette indices this is smaller than pixelBytes: 10x4 pixels of 4 bits decode to 20
  // bytes and unpack to 40.
  std::vector<std::uint8_t> decoded(decodedBytes);
  status = spng_decode_image(c, decoded.data(), decoded.size(), format, 0);
  if (status != 0) {
    *error = "cannot decode: " + Message(status);
    return false;
  }
  // Only palette pictures can still be packed here, because the decoder has already widened
  // low-depth grey.
  if (picture->kind == PngKind::Palette && header.bit_depth < 8) {
    picture->pixels.resize(pixelBytes);
    Unpack(decoded.data(), picture->width, picture->height, header.bit_depth,
           picture->pixels.data());
  } else {
    picture->pixels = std::move(decoded);
  }

  picture->palette.clear();
  picture->paletteAlpha.clear();
  if (picture->kind == PngKind::Palette) {
    spng_plte plte;
    if (spng_get_plte(c, &plte) != 0 || plte.n_entries == 0) {
      *error = "a palette picture without a palette";
      return false;
    }
    for (std::uint32_t i = 0; i < plte.n_entries; ++i) {
      picture->palette.push_back(std::uint32_t{plte.entries[i].red} << 16 |
                                 std::uint32_t{plte.entries[i].green} << 8 | plte.entries[i].blue);
    }
    // Runs after unpacking, when each index has its own byte. From here on every pixel is a valid
    // position in `palette`; with 4 entries, an index of 4 fails the decode.
    for (const std::uint8_t index : picture->pixels) {
      if (index >= plte.n_entries) {
        *error = "a pixel uses palette entry " + std::to_string(index) + " of " +
                 std::to_string(plte.n_entries);
        return false;
      }
    }
    spng_trns trns;
    // No tRNS chunk is no error: paletteAlpha stays empty. When it is shorter than the palette,
    // the PNG rules make the remaining entries opaque.
    if (spng_get_trns(c, &trns) == 0) {
      picture->paletteAlpha.assign(trns.type3_alpha, trns.type3_alpha + trns.n_type3_entries);
    }
  }
  spng_trns key;
  // A palette picture's tRNS is a table of alphas, read above, not a key. Leaving hasKey false for
  // it also keeps EncodePng from setting the chunk a second time.
  picture->hasKey = (picture->kind == PngKind::Grey || picture->kind == PngKind::Rgb) &&
                    spng_get_trns(c, &key) == 0;
  // Samples of 1, 2 and 4 bits are widened to 8 as value * 255 / (2^depth - 1), one to one,
  // so the widened key marks the same pixels.
  const unsigned greyScale = header.bit_depth < 8 ? 255 / ((1u << header.bit_depth) - 1) : 1;
  if (picture->hasKey) {
    // At 2 bits greyScale is 255 / 3 = 85, so a key of 2 becomes 170, the value the decoder gave
    // the pixels that held 2. At 8 bits the scale is 1.
    picture->keyGrey = static_cast<std::uint16_t>(key.gray * greyScale);
    picture->keyRed = key.red;
    picture->keyGreen = key.green;
    picture->keyBlue = key.blue;
  }
  spng_iccp iccp;
  picture->hasProfile = spng_get_iccp(c, &iccp) == 0;
  if (picture->hasProfile) {
    // The name and the profile belong to the context, which is freed on return, so both are
    // copied. The name is at most 79 bytes, and the bounded length keeps the read inside its
    // array.
    picture->profileName.assign(iccp.profile_name, strnlen(iccp.profile_name, 79));
    const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(iccp.profile);
    picture->profile.assign(bytes, bytes + iccp.profile_len);
  }
  spng_chrm_int chrm;
  picture->hasChromaticities = spng_get_chrm_int(c, &chrm) == 0;
  if (picture->hasChromaticities) {
    // EncodePng reads these by position, so the order must stay the same in both places. The
    // integer form is the one the chunk stores, so the values pass through without rounding.
    const std::uint32_t values[8] = {chrm.white_point_x, chrm.white_point_y, chrm.red_x,
                                     chrm.red_y,         chrm.green_x,       chrm.green_y,
                                     chrm.blue_x,        chrm.blue_y};
    std::memcpy(picture->chromaticities, values, sizeof values);
  }
  std::uint32_t gamma = 0;
  picture->hasGamma = spng_get_gama_int(c, &gamma) == 0;
  picture->gamma = picture->hasGamma ? gamma : 0;
  std::uint8_t intent = 0;
  picture->hasSrgb = spng_get_srgb(c, &intent) == 0;
  picture->srgbIntent = intent;
  spng_phys phys;
  picture->hasPhys = spng_get_phys(c, &phys) == 0;
  if (picture->hasPhys) {
    picture->physX = phys.ppu_x;
    picture->physY = phys.ppu_y;
    picture->physUnit = phys.unit_specifier;
  }
  // Significant bits and the background as the picture is written: grey with alpha becomes
  // RGBA, and a grey background widens with the samples.
  const bool greyAlpha = header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
  spng_sbit sbit;
  picture->hasSignificantBits = spng_get_sbit(c, &sbit) == 0;
  if (picture->hasSignificantBits) {
    const bool grey = header.color_type == SPNG_COLOR_TYPE_GRAYSCALE || greyAlpha;
    // Grey is repeated in the three colour slots because a grey picture with alpha is written as
    // RGBA: 5 grey bits and 8 alpha bits become 5, 5, 5, 8.
    const std::uint8_t red = grey ? sbit.grayscale_bits : sbit.red_bits;
    const std::uint8_t bits[4] = {red, grey ? red : sbit.green_bits, grey ? red : sbit.blue_bits,
                                  sbit.alpha_bits};
    std::memcpy(picture->significantBits, bits, sizeof bits);
  }
  spng_bkgd bkgd;
  picture->hasBackground = spng_get_bkgd(c, &bkgd) == 0;
  if (picture->hasBackground) {
    const bool grey = header.color_type == SPNG_COLOR_TYPE_GRAYSCALE || greyAlpha;
    // The first slot holds whichever value suits the picture: the palette index, the widened grey
    // or the red. A background of 1 in a 1-bit grey picture becomes 255, in line with its pixels.
    const std::uint16_t red = picture->kind == PngKind::Palette ? bkgd.plte_index
                              : grey ? static_cast<std::uint16_t>(bkgd.gray * greyScale)
                                     : bkgd.red;
    const std::uint16_t values[3] = {red, grey ? red : bkgd.green, grey ? red : bkgd.blue};
    std::memcpy(picture->background, values, sizeof values);
  }
  // SortOtherChunks only appends, so whatever an earlier decode left in the picture has to go
  // first.
  picture->copiedBefore.clear();
  picture->copiedAfter.clear();
  picture->dropped.clear();
  SortOtherChunks(data, size, picture);
  return true;
}

bool EncodePng(const PngPicture& picture, std::vector<std::uint8_t>* file, std::string* error) {
  Context context(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!context) {
    *error = "out of memory";
    return false;
  }
  spng_ctx* c = context.get();
  // From here each step runs only while status is 0, so the first failure skips the rest and is
  // the one reported after the encode.
  int status = spng_set_option(c, SPNG_ENCODE_TO_BUFFER, 1);
  // The fields not set below stay zero, which among other things means the picture is written
  // without interlacing, whatever its source used.
  spng_ihdr header{};
  header.width = static_cast<std::uint32_t>(picture.width);
  header.height = static_cast<std::uint32_t>(picture.height);
  header.bit_depth = 8;
  switch (picture.kind) {
    case PngKind::Palette:
      header.color_type = SPNG_COLOR_TYPE_INDEXED;
      break;
    case PngKind::Grey:
      header.color_type = SPNG_COLOR_TYPE_GRAYSCALE;
      break;
    case PngKind::Rgb:
      header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
      break;
    case PngKind::RgbAlpha:
      header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
      break;
  }
  if (status == 0) status = spng_set_ihdr(c, &header);
  if (status == 0 && picture.kind == PngKind::Palette) {
    spng_plte plte{};
    plte.n_entries = static_cast<std::uint32_t>(picture.palette.size());
    for (std::size_t i = 0; i < picture.palette.size() && i < 256; ++i) {
      // The casts keep the low byte: 0x00FF8040 shifted right by 8 is 0xFF80, which leaves 0x80
      // for green.
      plte.entries[i].red = static_cast<std::uint8_t>(picture.palette[i] >> 16);
      plte.entries[i].green = static_cast<std::uint8_t>(picture.palette[i] >> 8);
      plte.entries[i].blue = static_cast<std::uint8_t>(picture.palette[i]);
    }
    status = spng_set_plte(c, &plte);
    if (status == 0 && !picture.paletteAlpha.empty()) {
      spng_trns trns{};
      trns.n_type3_entries = static_cast<std::uint32_t>(picture.paletteAlpha.size());
      std::memcpy(trns.type3_alpha, picture.paletteAlpha.data(), picture.paletteAlpha.size());
      status = spng_set_trns(c, &trns);
    }
  }
  if (status == 0 && picture.hasKey) {
    spng_trns key{};
    // All the members are filled without asking for the kind; libspng writes those that belong to
    // the colour type, the grey or the three colours.
    key.gray = picture.keyGrey;
    key.red = picture.keyRed;
    key.green = picture.keyGreen;
    key.blue = picture.keyBlue;
    status = spng_set_trns(c, &key);
  }
  // A copy because libspng takes a pointer to non-const char. It is declared outside the block
  // below because the context keeps that pointer and reads the bytes during the encode.
  std::vector<char> profile(picture.profile.begin(), picture.profile.end());
  if (status == 0 && picture.hasProfile) {
    spng_iccp iccp{};
    // The struct is zeroed and at most 79 bytes are copied, so the name stays terminated; a longer
    // one is cut.
    std::memcpy(iccp.profile_name, picture.profileName.data(),
                std::min<std::size_t>(picture.profileName.size(), 79));
    iccp.profile_len = profile.size();
    iccp.profile = profile.data();
    status = spng_set_iccp(c, &iccp);
  }
  if (status == 0 && picture.hasChromaticities) {
    const std::uint32_t* v = picture.chromaticities;
    spng_chrm_int chrm{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
    status = spng_set_chrm_int(c, &chrm);
  }
  if (status == 0 && picture.hasGamma) status = spng_set_gama_int(c, picture.gamma);
  if (status == 0 && picture.hasSrgb) status = spng_set_srgb(c, picture.srgbIntent);
  if (status == 0 && picture.hasPhys) {
    spng_phys phys{picture.physX, picture.physY, picture.physUnit};
    status = spng_set_phys(c, &phys);
  }
  if (status == 0 && picture.hasSignificantBits) {
    const std::uint8_t* bits = picture.significantBits;
    // The struct's order is grey, red, green, blue, alpha. The first stored value is grey or red
    // depending on the picture, so it fills both.
    spng_sbit sbit{bits[0], bits[0], bits[1], bits[2], bits[3]};
    status = spng_set_sbit(c, &sbit);
  }
  if (status == 0 && picture.hasBackground) {
    const std::uint16_t* v = picture.background;
    // The order here is grey, red, green, blue, palette index; the first stored value fills the
    // three places it can stand for.
    spng_bkgd bkgd{v[0], v[0], v[1], v[2], v[0]};
    status = spng_set_bkgd(c, &bkgd);
  }
  if (status == 0) {
    // The pixels are taken in the layout the header describes, so they must be width * height *
    // PngBytesPerPixel bytes. Finalizing writes IEND, which the second insertion below looks for.
    status = spng_encode_image(c, picture.pixels.data(), picture.pixels.size(), SPNG_FMT_PNG,
                               SPNG_ENCODE_FINALIZE);
  }
  if (status != 0) {
    *error = "cannot encode the PNG: " + Message(status);
    return false;
  }
  std::size_t length = 0;
  std::unique_ptr<void, BufferDeleter> buffer(spng_get_png_buffer(c, &length, &status));
  if (!buffer) {
    *error = "cannot encode the PNG: " + Message(status);
    return false;
  }
  const std::uint8_t* bytes = static_cast<const std::uint8_t*>(buffer.get());
  file->assign(bytes, bytes + length);
  // The first group goes right before the image data and so after any palette. The position
  // returned is that of the moved IDAT, from which the second search walks over the image data to
  // IEND.
  const std::size_t data = InsertBefore(file, sizeof kPngSignature, "IDAT", picture.copiedBefore);
  InsertBefore(file, data, "IEND", picture.copiedAfter);
  return true;
}

}  // namespace textburn::host
