#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "overlay/text_overlay.h"
#include "support/ascii_mask.h"

namespace textburn {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(FrameLayout, DerivesRowsStrideAndOrder) {
  const struct {
    std::int32_t width, height;
    std::uint16_t bits;
    std::int32_t frameHeight, frameStride, bottomUp;
  } kCases[] = {
      {320, 240, 24, 240, 960, 1},
      {321, -240, 24, 240, 964, 0},
      {101, 100, 8, 100, 104, 1},
      {101, 100, 16, 100, 204, 1},
      {101, 100, 32, 100, 404, 1},
      {101, 100, 4, 100, 101, 1},  // not whole bytes: the width is taken as bytes
      {101, 100, 0, 100, 101, 1},
      {101, 100, 12, 100, 101, 1},
      {101, 0, 24, 0, 304, 0},  // no rows, and not bottom-up
      {1, 1, 24, 1, 4, 1},      // rows padded to whole 32-bit words
      {2, 1, 24, 1, 8, 1},
      {3, 1, 24, 1, 12, 1},
      {5, -3, 16, 3, 12, 0},
      {7, 2, 8, 2, 8, 1},
      {4, 2, 8, 2, 4, 1},
      {1, 1, 32, 1, 4, 1},
      {0, 10, 24, 10, 0, 1},
  };
  for (const auto& c : kCases) {
    TextOverlay o(PlatformGdi());
    o.SetFrameFormat(&c.width, &c.height, &c.bits);
    const auto where = ::testing::Message() << c.width << "x" << c.height << "x" << c.bits;
    EXPECT_EQ(o.frameWidth, c.width) << where;
    EXPECT_EQ(o.frameHeight, c.frameHeight) << where;
    EXPECT_EQ(o.frameStride, c.frameStride) << where;
    EXPECT_EQ(o.frameBitCount, c.bits) << where;
    EXPECT_EQ(o.bottomUp, c.bottomUp) << where;
  }
}

TEST(FrameLayout, ChangingItKeepsCounterMaskAndWriter) {
  TextOverlay o(PlatformGdi());
  o.SetPixelFormat(Rgb24);
  test::InstallMask(o, {"#"});
  o.frameCounter = 7;
  PixelWriter* writer = o.writer;
  const std::int32_t w = 10, h = 10;
  const std::uint16_t bits = 24;
  o.SetFrameFormat(&w, &h, &bits);
  EXPECT_EQ(o.frameCounter, 7);
  EXPECT_EQ(o.ready, 1);
  EXPECT_EQ(o.writer, writer);
  EXPECT_NE(o.maskBits, nullptr);
}

// Layouts whose arithmetic does not fit are kept, but no frame is ever painted with them.
TEST(FrameLayout, UnaddressableLayoutsAreKeptButNeverPainted) {
  const struct {
    std::int32_t width, height;
    std::uint16_t bits;
  } kCases[] = {
    {16, kMin, 32},  // the magnitude of the height does not fit 32 bits
    {kMax, 10, 32},  // the row does not fit 32 bits
    {kMax / 3, 10, 24},
    {kMax, 1, 16},
    {-1, 10, 24},  // negative width
    {kMin, 10, 24},
    {100, 0, 24},  // no rows
    {0, 10, 24},
#if UINTPTR_MAX <= 0xFFFFFFFFu
    {100000, 100000, 32},  // the whole frame is larger than the address space
#endif
  };
  for (const auto& c : kCases) {
    TextOverlay o(PlatformGdi());
    o.SetFrameFormat(&c.width, &c.height, &c.bits);
    o.SetPixelFormat(c.bits == 16 ? Rgb565 : c.bits == 24 ? Rgb24 : Rgb32);
    test::InstallMask(o, {"##", "##"});
    o.SetPosition(-1, -1);  // so even a zero-sized frame would get a visible pixel if mis-clipped
    std::uint8_t dummy[16] = {};
    EXPECT_EQ(o.Process(dummy), 0) << c.width << "x" << c.height << "x" << c.bits;
    EXPECT_EQ(o.frameCounter, 0);
    EXPECT_EQ(o.frameWidth, c.width);
  }
}

}  // namespace
}  // namespace textburn
