// A caption painted into frames that differ only in their transfer: the colours packed for one
// kind of frame must not be reused for another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "caption_fixture.h"
#include "textburn/caption.h"

namespace textburn::test {
namespace {

struct Frame10 {
  static constexpr int kWidth = 64, kHeight = 32;
  // Samples start as 10-bit limited-range black, luma 64 and neutral chroma 512, so anything
  // brighter was painted.
  std::vector<std::uint16_t> y = std::vector<std::uint16_t>(kWidth * kHeight, 64);
  std::vector<std::uint16_t> u = std::vector<std::uint16_t>(kWidth * kHeight / 4, 512);
  std::vector<std::uint16_t> v = std::vector<std::uint16_t>(kWidth * kHeight / 4, 512);
  textburn_frame frame{};
  explicit Frame10(textburn_transfer transfer, float white = 0) {
    textburn_frame_init(&frame);
    frame.format = TEXTBURN_FORMAT_I420_10LE;
    frame.width = kWidth;
    frame.height = kHeight;
    // The planes point into this object's own vectors, so a copied Frame10 would still paint into
    // the original's samples.
    frame.plane[0] = reinterpret_cast<std::uint8_t*>(y.data());
    frame.plane[1] = reinterpret_cast<std::uint8_t*>(u.data());
    frame.plane[2] = reinterpret_cast<std::uint8_t*>(v.data());
    // Strides are in bytes: 64 luma samples of 2 bytes make 128, and 32 chroma samples make 64,
    // which equals kWidth.
    frame.stride[0] = kWidth * 2;
    frame.stride[1] = frame.stride[2] = kWidth;
    frame.matrix = TEXTBURN_MATRIX_BT2020;
    frame.transfer = transfer;
    frame.white_nits = white;
  }
  int Top() const { return *std::max_element(y.begin(), y.end()); }
};

TEST(HdrPaint, EachTransferGetsItsOwnColours) {
  CaptionHandle caption = MakeCaption("H", 16);
  ASSERT_EQ(textburn_caption_set_box(caption.get(), 4, 0xFFFFFFFF, 0), TEXTBURN_OK);
  // One caption paints all the rows in turn. PQ comes twice with different whites, and SDR returns
  // last, so colours kept from an earlier frame would show.
  struct Case {
    textburn_transfer transfer;
    float white;
    // The brightest luma expected. Limited range spans 64 to 940, so HLG's reference white at 75%
    // signal is 64 + 876 * 0.75 = 721.
    int top;
  } cases[] = {
      {TEXTBURN_TRANSFER_SDR, 0, 940}, {TEXTBURN_TRANSFER_PQ, 0, 573},
      {TEXTBURN_TRANSFER_HLG, 0, 721}, {TEXTBURN_TRANSFER_PQ, 100, 509},
      {TEXTBURN_TRANSFER_SDR, 0, 940},
  };
  for (const Case& c : cases) {
    Frame10 frame(c.transfer, c.white);
    ASSERT_EQ(textburn_caption_paint(caption.get(), &frame.frame), TEXTBURN_OK)
        << textburn_caption_last_error(caption.get());
    EXPECT_NEAR(frame.Top(), c.top, 1) << "transfer " << c.transfer << " white " << c.white;
  }
}

TEST(HdrPaint, FrameInitGivesSdr) {
  // Left uninitialised so that the values checked must come from textburn_frame_init.
  textburn_frame frame;
  textburn_frame_init(&frame);
  EXPECT_EQ(frame.transfer, TEXTBURN_TRANSFER_SDR);
  EXPECT_EQ(frame.primaries, TEXTBURN_PRIMARIES_AUTO);
  EXPECT_EQ(frame.white_nits, TEXTBURN_DEFAULT_WHITE_NITS);
}

}  // namespace
}  // namespace textburn::test
