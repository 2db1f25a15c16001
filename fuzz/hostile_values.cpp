/*
 * Decodes a byte stream into arguments for the calls under test. Each picker reads a selector byte
 * that weighs ordinary values against edge cases, then draws further bytes from the same
 * InputReader, so the order of reads decides what an input means, and adding or moving one changes
 * how existing inputs decode. TextArgument also carries its own expected result, which Expected
 * derives from the block and the length.
 */
#include "fuzz/hostile_values.h"

#include <cstring>
#include <limits>

namespace textburn::fuzz {

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The remainder maps a byte onto the table, so entries beyond the 256th could not be reached.
template <typename T, std::size_t N>
T Choose(InputReader& in, const T (&table)[N]) {
  return table[in.Byte() % N];
}

}  // namespace

std::int32_t PickInt32(InputReader& in) {
  static const std::int32_t edges[] = {
      0,       1,        -1,           2,        3,     7,     8,      31,      32,         33,
      kMin,    kMin + 1, kMax,         kMax - 1, 65535, 65536, -65536, 1 << 30, -(1 << 30), 100000,
      -100000, kMax / 3, kMax / 4 + 1, 1 << 29};
  // Half of the selector values fall to the default and give 0 to 255. An exhausted reader selects
  // case 0 and yields 0.
  switch (in.Byte() % 8) {
    case 0:
      return static_cast<std::int8_t>(in.Byte());
    case 1:
      return in.U16();
    case 2:
      return Choose(in, edges);
    case 3:
      return static_cast<std::int32_t>(in.U32());
    default:
      return in.Byte();
  }
}

std::uint16_t PickBitCount(InputReader& in, std::int32_t code) {
  static const std::uint16_t edges[] = {0,  1,  4,  7,  8,  15,  16,  17,    24,
                                        31, 32, 33, 48, 64, 255, 256, 65528, 65535};
  switch (in.Byte() % 4) {
    case 0:
      return Choose(in, edges);
    case 1:
      return in.U16();
    default: {
      // Indexed by code, with entry 0 unused because `valid` is 1 to 5; code 4 gives 24 bits, the
      // three bytes of BytesPerPixel. An invalid code costs one more input byte to choose a
      // substitute.
      static const std::uint16_t matching[] = {8, 8, 16, 16, 24, 32};
      const std::int32_t valid = code >= 1 && code <= 5 ? code : 1 + in.Byte() % 5;
      return matching[valid];
    }
  }
}

std::int32_t PickCode(InputReader& in) {
  // The last two look like codes 3 and 4 if cut to 8 or 16 bits, so they show up a reader that
  // narrows before checking.
  static const std::int32_t odd[] = {0, -1, 6, 7, kMin, kMax, 256 + 3, 65536 + 4};
  switch (in.Byte() % 4) {
    case 0:
      return Choose(in, odd);
    case 1:
      return static_cast<std::int32_t>(in.U32());
    default:
      return 1 + in.Byte() % 5;
  }
}

std::string TextArgument::Expected() const {
  // The size bound is tested before the block is read, which matters when there is no zero byte. A
  // block of "ab" plus its zero with length 5 gives "ab".
  if (!block || length <= 0) return {};
  std::size_t count = 0;
  while (count < size && count < static_cast<std::size_t>(length) && block[count] != 0) ++count;
  return std::string(block.get(), count);
}

TextArgument PickText(InputReader& in) {
  TextArgument text;
  const std::uint8_t kind = in.Byte();
  // Bit 4 is independent of the low three bits that choose the form, so both short and long texts
  // occur with and without a terminator.
  const bool terminated = (kind & 0x10) == 0;
  std::size_t characters = 0;
  switch (kind % 8) {
    case 0:  // no source at all
      text.length = PickInt32(in);
      return text;
    case 6:
    case 7: {  // a long text, made from a few bytes
      characters = in.U16() % 4096;
      // The sum is cut to one byte, so zero bytes can appear inside the text: seed 250 and step 3
      // give 250, 253, 0.
      const std::uint8_t seed = in.Byte(), step = in.Byte();
      text.size = characters + (terminated ? 1 : 0);
      // An unterminated empty text has size 0 but still allocates one byte, so its source is
      // non-null, unlike kind 0.
      text.block.reset(new char[text.size ? text.size : 1]);
      for (std::size_t i = 0; i < characters; ++i)
        text.block[i] = static_cast<char>(seed + i * step);
      break;
    }
    default: {  // a short text given byte by byte, high bits and zero bytes included
      characters = in.Byte() % 64;
      text.size = characters + (terminated ? 1 : 0);
      text.block.reset(new char[text.size ? text.size : 1]);
      for (std::size_t i = 0; i < characters; ++i) text.block[i] = static_cast<char>(in.Byte());
      break;
    }
  }
  if (terminated) text.block[characters] = 0;

  const std::int32_t count = static_cast<std::int32_t>(characters);
  // For 10 characters the cases give 10, 5, any value, the maximum, 0 or -1, and 11 to 266.
  // Lengths beyond the text are kept just when a zero byte ends it.
  switch (in.Byte() % 6) {
    case 0:
      text.length = count;
      break;
    case 1:
      text.length = count / 2;
      break;
    case 2:
      text.length = PickInt32(in);
      break;
    case 3:
      text.length = kMax;
      break;
    case 4:
      text.length = -static_cast<std::int32_t>(in.Byte() & 1);
      break;
    default:
      text.length = count + 1 + in.Byte();
      break;
  }
  // Without a zero byte the block's end is all that stops a reader: keep the length within it.
  if (!terminated && text.length > count) text.length = count;
  return text;
}

LOGFONTA PickFont(InputReader& in) {
  static const std::int32_t heights[] = {0,   1,  -1,  12,   -12,  20,    -20,  48,
                                         -48, 64, -64, kMin, kMax, -1000, 1000, -kMax};
  static const char* const faces[] = {"",
                                      "DejaVu Sans",
                                      "DejaVu Sans Mono",
                                      "DejaVu Serif",
                                      "Liberation Serif",
                                      "Liberation Mono",
                                      "Arial",
                                      "Courier New",
                                      "Symbol",
                                      "Times New Roman",
                                      "NoSuchFace"};
  LOGFONTA font{};
  // The remainder keeps the sign of the dividend, so the usual branch gives -64 to 64; the width
  // below likewise gives -32 to 32.
  font.lfHeight =
      in.Byte() % 4 == 0 ? Choose(in, heights) : static_cast<std::int8_t>(in.Byte()) % 65;
  font.lfWidth = in.Byte() % 4 == 0 ? PickInt32(in) : static_cast<std::int8_t>(in.Byte()) % 33;
  font.lfEscapement = PickInt32(in);
  font.lfOrientation = PickInt32(in);
  font.lfWeight = PickInt32(in);
  font.lfItalic = in.Byte();
  font.lfUnderline = in.Byte();
  font.lfStrikeOut = in.Byte();
  font.lfCharSet = in.Byte();
  font.lfOutPrecision = in.Byte();
  font.lfClipPrecision = in.Byte();
  font.lfQuality = in.Byte();
  font.lfPitchAndFamily = in.Byte();
  switch (in.Byte() % 4) {
    case 0:  // 32 bytes with no zero among them
      // Setting the low bit rules out zero, so a reader must stop at the array's end by itself.
      for (char& c : font.lfFaceName) c = static_cast<char>(in.Byte() | 1);
      break;
    case 1:  // a known name with junk after its zero byte
      std::memset(font.lfFaceName, 'Z', sizeof font.lfFaceName);
      [[fallthrough]];
    default: {
      const char* name = Choose(in, faces);
      // Copies the terminator too. After case 1, "Arial" takes 6 bytes and leaves 26 of 'Z' behind
      // it; otherwise the rest stays zero from the initialiser.
      std::memcpy(font.lfFaceName, name, std::strlen(name) + 1);
      break;
    }
  }
  return font;
}

}  // namespace textburn::fuzz
