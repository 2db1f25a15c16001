// Mask rows in whole 32-bit words, and boxes too large for any mask refused without an attempt
// to allocate them.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "overlay/overlay_seam.h"
#include "overlay/text_overlay.h"
#include "support/recording_gdi.h"

namespace textburn {
namespace {

using test::RecordingGdi;

// The largest width or height a 32-bit LONG can hold, 2^31 - 1.
constexpr LONG kMax = std::numeric_limits<std::int32_t>::max();

struct StrideCase {
  LONG width;
  std::int32_t stride;
};

class MaskStride : public testing::TestWithParam<StrideCase> {};

TEST_P(MaskStride, RowsPaddedToWholeWordsAndFilledByTheReadBack) {
  const StrideCase c = GetParam();
  RecordingGdi fake;
  // A fixed extent gives the box the width under test without any text having to be set.
  fake.SetExtent(c.width, 3);
  TextOverlay o(fake.Api());
  o.SetPixelFormat(5);
  const std::int32_t ready = o.Prepare();
  const TextMask& mask = OverlaySeam::Mask(o);
  EXPECT_EQ(mask.stride, c.stride);
  // Whether a zero-wide box counts as prepared rests on the platform; any other must.
  if (c.width > 0) {
    EXPECT_EQ(ready, 1);
    ASSERT_NE(mask.bits, nullptr);
    // Three rows of `stride` bytes, padding included: for width 33 that is 24 bytes. The expected
    // values are the fake's default pattern, since the test supplies no bytes of its own.
    for (std::size_t i = 0; i < static_cast<std::size_t>(c.stride) * 3; ++i)
      ASSERT_EQ(mask.bits[i], RecordingGdi::PatternByte(i)) << "byte " << i;
  }
  EXPECT_EQ(fake.Faults(), std::vector<std::string>{});
}

// The widths stand on both sides of a word's edge: 32 pixels fit in 4 bytes and 33 need 8, while
// 100 pixels take four words, 16 bytes.
INSTANTIATE_TEST_SUITE_P(Prepare, MaskStride,
                         testing::Values(StrideCase{0, 0}, StrideCase{1, 4}, StrideCase{32, 4},
                                         StrideCase{33, 8}, StrideCase{100, 16}),
                         [](const testing::TestParamInfo<StrideCase>& tested) {
                           return "Width" + std::to_string(tested.param.width);
                         });

struct HugeCase {
  const char* name;
  SIZE extent;
  std::int32_t stride;
};

class HugeBox : public testing::TestWithParam<HugeCase> {};

TEST_P(HugeBox, FailsThePrepareCleanly) {
  const HugeCase& c = GetParam();
  RecordingGdi fake;
  fake.SetExtent(c.extent.cx, c.extent.cy);
  {
    TextOverlay o(fake.Api());
    o.SetPixelFormat(5);
    o.SetText("ab", 2);
    EXPECT_EQ(o.Prepare(), 0);
    const TextMask& mask = OverlaySeam::Mask(o);
    EXPECT_EQ(OverlaySeam::Ready(o), 0);
    // A refused mask still reports the measured box and its row length; only the bits are absent.
    EXPECT_EQ(mask.width, c.extent.cx);
    EXPECT_EQ(mask.height, c.extent.cy);
    EXPECT_EQ(mask.stride, c.stride);
    EXPECT_EQ(mask.bits, nullptr);
  }
  // The refusal falls between drawing and reading back: the text is drawn once and the bitmap is
  // never read.
  EXPECT_EQ(fake.CallCount("ExtTextOutA"), 1u);
  EXPECT_EQ(fake.CallCount("GetDIBits"), 0u);
  EXPECT_EQ(fake.Faults(), std::vector<std::string>{});
  EXPECT_EQ(fake.LiveObjects(), 0);
}

// A row of 2^31 - 1 pixels takes 2^26 words, or 2^28 bytes. Sixteen such rows, like 2^17 bytes
// times 2^15 rows, make 2^32 bytes, which would wrap to 0 in 32-bit arithmetic and look like a
// tiny mask.
INSTANTIATE_TEST_SUITE_P(
    Prepare, HugeBox,
    testing::Values(HugeCase{"WidestAndTallest", {kMax, kMax}, 1 << 28},
                    HugeCase{"WidestRows", {kMax, 16}, 1 << 28},
                    // 2^28 bytes a row, 8 rows: one byte past what a mask may take
                    HugeCase{"JustTooLarge", {kMax, 8}, 1 << 28},
                    HugeCase{"NarrowButTallest", {1, kMax}, 4},
                    HugeCase{"FourGibibytes", {1 << 20, 1 << 15}, 1 << 17}),
    [](const testing::TestParamInfo<HugeCase>& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace textburn
