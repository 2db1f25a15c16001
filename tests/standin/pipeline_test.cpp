// Text prepared on the stand-in and painted into frames of every format and row order: the
// pixels that change are exactly the mask's glyph pixels, at the same places in all of them.
#include <gtest/gtest.h>

#include <memory>

#include "overlay/text_overlay.h"
#include "standin/standin_fixture.h"
#include "support/guarded_frame.h"

namespace textburn::test {
namespace {

struct Format {
  PixelFormatCode code;
  std::uint16_t bits;
};
const Format kFormats[] = {{Indexed8, 8}, {Rgb555, 16}, {Rgb565, 16}, {Rgb24, 24}, {Rgb32, 32}};

// The frame as it should change: the mask's '#' pixels placed at (x, y), cut at the edges.
Picture Expected(const Picture& mask, int x, int y, int width, int height) {
  Picture frame(std::size_t(height), std::string(std::size_t(width), '.'));
  for (std::size_t row = 0; row < mask.size(); ++row)
    for (std::size_t column = 0; column < mask[row].size(); ++column) {
      const std::size_t fx = std::size_t(x) + column, fy = std::size_t(y) + row;
      if (mask[row][column] == '#' && fx < std::size_t(width) && fy < std::size_t(height))
        frame[fy][fx] = '#';
    }
  return frame;
}

TEST(Pipeline, EveryFormatAndRowOrderShowsTheSameGlyphPixels) {
  const int width = 61, height = 29;
  const LOGFONTA font = Font("Liberation Sans", -20);
  const struct {
    int x, y;
  } positions[] = {{0, 0}, {7, 4}, {40, 15}};  // the last one is cut at the right and bottom
  for (const auto& at : positions) {
    Picture first;
    for (const Format& format : kFormats)
      for (bool bottomUp : {true, false}) {
        SCOPED_TRACE(std::to_string(format.code) + (bottomUp ? " bottom-up" : " top-down") +
                     " at " + std::to_string(at.x) + "," + std::to_string(at.y));
        std::unique_ptr<TextOverlay> overlay(CreateOverlay(PlatformGdi()));
        const std::int32_t w = width, h = bottomUp ? height : -height;
        overlay->SetFrameFormat(&w, &h, &format.bits);
        overlay->SetPixelFormat(format.code);
        overlay->SetColor(255, 0, 255);
        overlay->SetText("\xCCgy|_W", 6);
        overlay->SetFont(font);
        overlay->SetPosition(at.x, at.y);
        ASSERT_EQ(overlay->Prepare(), 1);
        const Picture mask = MaskPicture(*overlay);

        const int bytesPerPixel = format.bits / 8;
        const int stride = (width * bytesPerPixel + 3) & ~3;
        GuardedFrame frame(std::size_t(stride) * height, 0x5A);
        const std::vector<std::uint8_t> before = frame.Copy();
        ASSERT_EQ(overlay->Process(frame.data()), 1);
        const Picture changed = ChangedPixels(before.data(), frame.data(), width, height, stride,
                                              bytesPerPixel, bottomUp);
        EXPECT_EQ(changed, Expected(mask, at.x, at.y, width, height))
            << Show(mask) << Show(changed);
        if (first.empty()) first = changed;
        EXPECT_EQ(changed, first);
      }
    int painted = 0;
    for (const std::string& row : first) painted += int(std::count(row.begin(), row.end(), '#'));
    EXPECT_GT(painted, 20);
  }
}

}  // namespace
}  // namespace textburn::test
