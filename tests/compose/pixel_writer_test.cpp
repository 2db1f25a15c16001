/*
 * Checks the exact bytes the pixel writers store for a colour in five formats, and how they
 * invert, size and address pixels. Writers come from NewPixelWriter by format code and are owned
 * by a unique_ptr, except one that is built directly. SetColor has to come before WritePixel,
 * which takes no colour itself. Writes go into small arrays with known contents, so a stray byte
 * shows up beside the pixel.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "compose/pixel_writer.h"
#include "textburn/textburn.h"

namespace textburn {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The 16-bit values are stored low byte first: 200, 100, 50 in 5-5-5 is 25 << 10 | 12 << 5 | 6 =
// 0x6586, kept as 0x86, 0x65. The 24-bit and 32-bit forms put blue first.
struct ColourRow {
  std::uint8_t red, green, blue;
  Bytes indexed8, rgb555, rgb565, rgb24, rgb32;
};

// One row per colour, the bytes WritePixel stores in every format, lowest address first.
const ColourRow kColours[] = {
    {0, 128, 0, {0x0A}, {0x00, 0x02}, {0x00, 0x04}, {0x00, 0x80, 0x00}, {0x00, 0x80, 0x00, 0x00}},
    {255,
     255,
     255,
     {0x0A},
     {0xFF, 0x7F},
     {0xFF, 0xFF},
     {0xFF, 0xFF, 0xFF},
     {0xFF, 0xFF, 0xFF, 0x00}},
    {200,
     100,
     50,
     {0x0A},
     {0x86, 0x65},
     {0x26, 0xCB},
     {0x32, 0x64, 0xC8},
     {0x32, 0x64, 0xC8, 0x00}},
    // Channels are truncated, never rounded: below 8 (below 4 for 5-6-5 green) they vanish.
    {7, 3, 7, {0x0A}, {0x00, 0x00}, {0x00, 0x00}, {0x07, 0x03, 0x07}, {0x07, 0x03, 0x07, 0x00}},
    {8, 4, 8, {0x0A}, {0x01, 0x04}, {0x21, 0x08}, {0x08, 0x04, 0x08}, {0x08, 0x04, 0x08, 0x00}},
    {0, 0, 0, {0x0A}, {0x00, 0x00}, {0x00, 0x00}, {0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00}},
    {255, 0, 0, {0x0A}, {0x00, 0x7C}, {0x00, 0xF8}, {0x00, 0x00, 0xFF}, {0x00, 0x00, 0xFF, 0x00}},
    {0, 255, 0, {0x0A}, {0xE0, 0x03}, {0xE0, 0x07}, {0x00, 0xFF, 0x00}, {0x00, 0xFF, 0x00, 0x00}},
    {0, 0, 255, {0x0A}, {0x1F, 0x00}, {0x1F, 0x00}, {0xFF, 0x00, 0x00}, {0xFF, 0x00, 0x00, 0x00}},
};

// Any code without its own case gets the 32-bit bytes, so pass only codes from kCodes. The result
// refers into row and must not outlive it.
const Bytes& Expected(const ColourRow& row, int code) {
  switch (code) {
    case Indexed8:
      return row.indexed8;
    case Rgb555:
      return row.rgb555;
    case Rgb565:
      return row.rgb565;
    case Rgb24:
      return row.rgb24;
    default:
      return row.rgb32;
  }
}

constexpr std::int32_t kCodes[] = {Indexed8, Rgb555, Rgb565, Rgb24, Rgb32};

TEST(PixelWriter, EncodesEachColourInEveryFormat) {
  for (const ColourRow& row : kColours) {
    for (std::int32_t code : kCodes) {
      std::unique_ptr<PixelWriter> writer(NewPixelWriter(code));
      ASSERT_NE(writer, nullptr);
      writer->SetColor(row.red, row.green, row.blue);
      const Bytes& want = Expected(row, code);
      // A wrong size ends the test here, because the checks below take the pixel's extent from
      // want.
      ASSERT_EQ(writer->BytesPerPixel(), want.size()) << "code " << code;

      // The pixel sits between bytes that must survive.
      std::array<std::uint8_t, 8> memory;
      memory.fill(0xA5);
      // The widest pixel, 4 bytes, covers indexes 2 to 5, which still leaves two guard bytes after
      // it.
      writer->WritePixel(memory.data() + 2);
      Bytes stored(memory.begin() + 2, memory.begin() + 2 + want.size());
      // The int conversions make the channels print as numbers; a uint8_t would print as a
      // character.
      EXPECT_EQ(stored, want) << "code " << code << " colour " << int(row.red) << ","
                              << int(row.green) << "," << int(row.blue);
      EXPECT_EQ(memory[0], 0xA5);
      EXPECT_EQ(memory[1], 0xA5);
      for (std::size_t k = 2 + want.size(); k < memory.size(); ++k) EXPECT_EQ(memory[k], 0xA5);
    }
  }
}

TEST(PixelWriter, IndexedWriterIgnoresTheColour) {
  Indexed8Writer writer;
  writer.SetColor(1, 2, 3);
  std::uint8_t pixel = 0;
  writer.WritePixel(&pixel);
  EXPECT_EQ(pixel, 0x0A);
}

TEST(PixelWriter, InvertTouchesExactlyItsBytesAndTwiceRestores) {
  for (std::int32_t code : kCodes) {
    std::unique_ptr<PixelWriter> writer(NewPixelWriter(code));
    // Every byte differs, so a misplaced write cannot go unnoticed. At Rgb24, 23 45 67 must become
    // DC BA 98.
    std::array<std::uint8_t, 8> memory{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    const auto original = memory;
    writer->InvertPixel(memory.data() + 1);
    for (std::size_t k = 0; k < memory.size(); ++k) {
      const bool inside = k >= 1 && k < 1u + writer->BytesPerPixel();
      // The cast drops the high bits that ~ gains by promotion to int: ~0x23 is negative, not
      // 0xDC.
      EXPECT_EQ(memory[k], inside ? static_cast<std::uint8_t>(~original[k]) : original[k])
          << "code " << code << " byte " << k;
    }
    writer->InvertPixel(memory.data() + 1);
    EXPECT_EQ(memory, original) << "code " << code;
  }
}

TEST(PixelWriter, BytesPerPixelFollowsTheCodeAlone) {
  const struct {
    int code;
    int bytes;
  } kCases[] = {{Indexed8, 1}, {Rgb555, 2}, {Rgb565, 2}, {Rgb24, 3}, {Rgb32, 4}};
  for (const auto& c : kCases) {
    std::unique_ptr<PixelWriter> writer(NewPixelWriter(c.code));
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->BytesPerPixel(), c.bytes) << "code " << c.code;
  }
  // A code with no format must give null, not a default writer.
  for (int code : {0, -1, 6, 1 << 30}) EXPECT_EQ(NewPixelWriter(code), nullptr) << code;
}

TEST(PixelWriter, PixelAddressStepsByBytesPerPixel) {
  std::unique_ptr<PixelWriter> writer(NewPixelWriter(Rgb32));
  std::uint8_t row[32];
  EXPECT_EQ(writer->PixelAddress(row, 0), row);
  EXPECT_EQ(writer->PixelAddress(row, 5), row + 20);
}

}  // namespace
}  // namespace textburn
