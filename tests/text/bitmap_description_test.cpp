// The one-bit bitmap description: the header alone makes the bitmap, the header with its two
// colours (0 black glyph, 1 white background) reads it back.
#include <gtest/gtest.h>

#include <cstring>

#include "overlay/text_overlay.h"
#include "support/recording_gdi.h"

namespace textburn {
namespace {

using test::RecordingGdi;

TEST(BitmapDescription, HeaderAndColoursAsTheMaskLayoutNeeds) {
  RecordingGdi fake;
  fake.SetExtent(33, 7);
  TextOverlay o(fake.Api());
  o.SetPixelFormat(2);
  o.SetText("x", 1);
  ASSERT_EQ(o.Prepare(), 1);

  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = 33;
  header.biHeight = 7;  // positive: bottom row first
  header.biPlanes = 1;
  header.biBitCount = 1;
  header.biCompression = 0;
  ASSERT_EQ(fake.BitmapHeaders().size(), 1u);
  EXPECT_EQ(std::memcmp(&fake.BitmapHeaders()[0], &header, sizeof header), 0);

  ASSERT_EQ(fake.DibDescriptions().size(), 1u);
  const test::DibDescription& read = fake.DibDescriptions()[0];
  EXPECT_EQ(std::memcmp(&read.header, &header, sizeof header), 0);
  const RGBQUAD black{0, 0, 0, 0};
  const RGBQUAD white{255, 255, 255, 255};
  EXPECT_EQ(std::memcmp(&read.colours[0], &black, sizeof black), 0);
  EXPECT_EQ(std::memcmp(&read.colours[1], &white, sizeof white), 0);
}

}  // namespace
}  // namespace textburn
