#include "compose/frame_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "compose/mask_painter.h"
#include "compose/pixel_writer.h"
#include "support/ascii_mask.h"
#include "textburn/textburn.h"

namespace textburn {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(FrameLayout, DerivesRowsStrideAndOrder) {
  const struct {
    std::int32_t width, height;
    std::uint16_t bits;
    std::int32_t frameHeight, frameStride;
    bool bottomUp;
  } kCases[] = {
      {320, 240, 24, 240, 960, true},
      {321, -240, 24, 240, 964, false},
      {101, 100, 8, 100, 104, true},
      {101, 100, 16, 100, 204, true},
      {101, 100, 32, 100, 404, true},
      {101, 100, 4, 100, 101, true},  // not whole bytes: the width is taken as bytes
      {101, 100, 0, 100, 101, true},
      {101, 100, 12, 100, 101, true},
      {101, 0, 24, 0, 304, false},  // no rows, and not bottom-up
      {1, 1, 24, 1, 4, true},       // rows padded to whole 32-bit words
      {2, 1, 24, 1, 8, true},
      {3, 1, 24, 1, 12, true},
      {5, -3, 16, 3, 12, false},
      {7, 2, 8, 2, 8, true},
      {4, 2, 8, 2, 4, true},
      {1, 1, 32, 1, 4, true},
      {0, 10, 24, 10, 0, true},
  };
  for (const auto& c : kCases) {
    const FrameLayout layout = DescribeFrame(c.width, c.height, c.bits);
    const auto where = ::testing::Message() << c.width << "x" << c.height << "x" << c.bits;
    EXPECT_EQ(layout.width, c.width) << where;
    EXPECT_EQ(layout.height, c.frameHeight) << where;
    EXPECT_EQ(layout.stride, c.frameStride) << where;
    EXPECT_EQ(layout.bitCount, c.bits) << where;
    EXPECT_EQ(layout.bottomUp, c.bottomUp) << where;
  }
}

// The walk only adds the step: the top row's offset and the step say where each row lies.
TEST(FrameLayout, TopRowAndStepFollowTheRowOrder) {
  const FrameLayout bottomUp = DescribeFrame(320, 240, 24);
  EXPECT_TRUE(bottomUp.addressable);
  EXPECT_EQ(bottomUp.topRow, 239 * 960);
  EXPECT_EQ(bottomUp.rowStep, -960);
  const FrameLayout topDown = DescribeFrame(320, -240, 24);
  EXPECT_TRUE(topDown.addressable);
  EXPECT_EQ(topDown.topRow, 0);
  EXPECT_EQ(topDown.rowStep, 960);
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
  const TextMask mask = test::MaskOf({"##", "##"});
  GlyphRunList runs;
  ASSERT_TRUE(runs.Find(mask));
  for (const auto& c : kCases) {
    const FrameLayout layout = DescribeFrame(c.width, c.height, c.bits);
    std::unique_ptr<PixelWriter> writer(NewPixelWriter(c.bits == 16   ? Rgb565
                                                       : c.bits == 24 ? Rgb24
                                                                      : Rgb32));
    writer->SetColor(1, 2, 3);
    std::uint8_t dummy[16] = {};
    const auto where = ::testing::Message() << c.width << "x" << c.height << "x" << c.bits;
    EXPECT_FALSE(layout.addressable) << where;
    EXPECT_EQ(layout.width, c.width) << where;
    // At -1, -1 even a zero-sized frame would get a visible pixel if mis-clipped.
    EXPECT_FALSE(PaintMask(mask, runs, -1, -1, layout, dummy, *writer, PaintMode::Colour)) << where;
    EXPECT_EQ(std::vector<std::uint8_t>(dummy, dummy + 16), std::vector<std::uint8_t>(16, 0))
        << where;
  }
}

}  // namespace
}  // namespace textburn
