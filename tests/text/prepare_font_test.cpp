// Which font the text is measured and drawn in, and what text reaches the platform.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "overlay/overlay_seam.h"
#include "overlay/text_overlay.h"
#include "support/recording_gdi.h"

namespace textburn {
namespace {

using Log = std::vector<std::string>;
using test::RecordingGdi;

// Both angles are nonzero and differ from each other, so the test can tell that each is cleared
// before the font is made. The other fields must arrive unchanged.
LOGFONTA Tilted() {
  LOGFONTA font{};
  font.lfHeight = -20;
  font.lfEscapement = 900;
  font.lfOrientation = 450;
  font.lfWeight = 700;
  font.lfUnderline = 1;
  font.lfCharSet = 238;
  font.lfPitchAndFamily = 0x31;
  std::strcpy(font.lfFaceName, "Courier New");
  return font;
}

// Describes one way the font can turn out: never set, set, or set and refused by the platform.
struct FontCase {
  const char* name;
  bool fontSet;
  bool refused;
  Log log;  // the fake's cell: 16 high for its stock font, |lfHeight| for a made one;
            // each character half the cell wide
  SIZE size;
};

// Three characters in the stock font measure 3 * 8 = 24 by 16; with a height of -20 they measure 3
// * 10 = 30 by 20. A refused font falls back to the stock size, and its log differs from the first
// case only by the failed creation. In all three the bitmap is selected out before it is read
// back, and a made font before it is deleted.
const FontCase kFontCases[] = {
    {"NeverSet",
     false,
     false,
     {"CreateCompatibleDC(null) -> dc1", "lstrlenA(\"abc\") -> 3",
      "GetTextExtentPoint32A(dc1, \"abc\", 3) -> 1 {24, 16}",
      "CreateDIBitmap(dc1, 24x16 1-bit, 0, null, null, DIB_RGB_COLORS) -> bitmap1",
      "SelectObject(dc1, bitmap1) -> bitmap0", "lstrlenA(\"abc\") -> 3",
      "ExtTextOutA(dc1, 0, 0, 6, null, \"abc\", 3, null) -> 1",
      "SelectObject(dc1, bitmap0) -> bitmap1",
      "GetDIBits(dc1, bitmap1, 0, 16, bits, 24x16 1-bit, DIB_RGB_COLORS) -> 16",
      "DeleteDC(dc1) -> 1", "DeleteObject(bitmap1) -> 1"},
     {24, 16}},
    {"Set",
     true,
     false,
     {"CreateCompatibleDC(null) -> dc1", "CreateFontIndirectA(\"Courier New\", -20) -> font1",
      "SelectObject(dc1, font1) -> font0", "lstrlenA(\"abc\") -> 3",
      "GetTextExtentPoint32A(dc1, \"abc\", 3) -> 1 {30, 20}",
      "CreateDIBitmap(dc1, 30x20 1-bit, 0, null, null, DIB_RGB_COLORS) -> bitmap1",
      "SelectObject(dc1, bitmap1) -> bitmap0", "lstrlenA(\"abc\") -> 3",
      "ExtTextOutA(dc1, 0, 0, 6, null, \"abc\", 3, null) -> 1",
      "SelectObject(dc1, bitmap0) -> bitmap1",
      "GetDIBits(dc1, bitmap1, 0, 20, bits, 30x20 1-bit, DIB_RGB_COLORS) -> 20",
      "SelectObject(dc1, font0) -> font1", "DeleteObject(font1) -> 1", "DeleteDC(dc1) -> 1",
      "DeleteObject(bitmap1) -> 1"},
     {30, 20}},
    {"SetButRefused",
     true,
     true,
     {"CreateCompatibleDC(null) -> dc1", "CreateFontIndirectA(\"Courier New\", -20) -> null",
      "lstrlenA(\"abc\") -> 3", "GetTextExtentPoint32A(dc1, \"abc\", 3) -> 1 {24, 16}",
      "CreateDIBitmap(dc1, 24x16 1-bit, 0, null, null, DIB_RGB_COLORS) -> bitmap1",
      "SelectObject(dc1, bitmap1) -> bitmap0", "lstrlenA(\"abc\") -> 3",
      "ExtTextOutA(dc1, 0, 0, 6, null, \"abc\", 3, null) -> 1",
      "SelectObject(dc1, bitmap0) -> bitmap1",
      "GetDIBits(dc1, bitmap1, 0, 16, bits, 24x16 1-bit, DIB_RGB_COLORS) -> 16",
      "DeleteDC(dc1) -> 1", "DeleteObject(bitmap1) -> 1"},
     {24, 16}},
};

class PrepareFont : public testing::TestWithParam<FontCase> {};

TEST_P(PrepareFont, MeasuresAndDrawsInTheFontInEffect) {
  const FontCase& c = GetParam();
  // Declared outside the block so that it outlives the overlay, whose destructor may still call
  // it, and can be asked for leaks afterwards.
  RecordingGdi fake;
  {
    TextOverlay o(fake.Api());
    o.SetPixelFormat(4);
    o.SetText("abc", 3);
    if (c.fontSet) o.SetFont(Tilted());
    // Must be planned before Prepare, which is where the font gets created.
    if (c.refused) fake.FailCall("CreateFontIndirectA");
    EXPECT_EQ(o.Prepare(), 1);
    // Compared while the overlay is still alive, so the deletions at the end of each log are shown
    // to be Prepare's own work and not the destructor's.
    EXPECT_EQ(fake.Log(), c.log);
    EXPECT_EQ(OverlaySeam::Mask(o).width, c.size.cx);
    EXPECT_EQ(OverlaySeam::Mask(o).height, c.size.cy);
  }
  if (c.fontSet) {
    // Passed whole, but always upright.
    LOGFONTA expected = Tilted();
    expected.lfEscapement = 0;
    expected.lfOrientation = 0;
    // One description is expected in the refused case as well, because the fake keeps it before it
    // decides to fail. The count is asserted first, as the next line reads element 0.
    ASSERT_EQ(fake.FontDescriptions().size(), 1u);
    EXPECT_EQ(std::memcmp(&fake.FontDescriptions()[0], &expected, sizeof expected), 0);
  } else {
    // With no font set, the platform must not be asked for one at all; the text uses what the
    // context already holds.
    EXPECT_EQ(fake.CallCount("CreateFontIndirectA"), 0u);
  }
  EXPECT_EQ(fake.Faults(), Log{});
  EXPECT_EQ(fake.LiveObjects(), 0);
}

INSTANTIATE_TEST_SUITE_P(Prepare, PrepareFont, testing::ValuesIn(kFontCases),
                         [](const testing::TestParamInfo<FontCase>& tested) {
                           // Used as part of the test's name, so it must be unique and free of
                           // spaces and punctuation.
                           return std::string(tested.param.name);
                         });

// Release frees the text; a later Prepare must hand the platform the empty text, not a null
// address, both to measure and to draw.
TEST(Prepare, AbsentTextReachesThePlatformAsTheEmptyText) {
  RecordingGdi fake;
  {
    TextOverlay o(fake.Api());
    o.SetPixelFormat(5);
    o.SetText("ab", 2);
    o.Release();
    // Makes sure the text is really absent. Otherwise Prepare would measure "ab" and the test
    // would say nothing about the null case.
    ASSERT_EQ(OverlaySeam::Text(o), nullptr);
    o.SetPixelFormat(4);  // the code given before builds no writer after a Release
    ASSERT_NE(OverlaySeam::Writer(o), nullptr);
    // The result is left unchecked, because this test is about the text that is passed and not
    // about whether an empty mask counts as ready.
    o.Prepare();
    // No characters give no width, and so rows of 0 bytes, though the height in the log below is
    // still the stock font's 16.
    EXPECT_EQ(OverlaySeam::Mask(o).width, 0);
    EXPECT_EQ(OverlaySeam::Mask(o).stride, 0);
  }
  // A null address would appear as an unquoted null, and the fake would note a fault for measuring
  // it; the quoted empty text shows that a real address was passed. The read-back reports 16 rows
  // although, at 0 bytes each, nothing is written.
  EXPECT_EQ(fake.Log(),
            (Log{"CreateCompatibleDC(null) -> dc1", "lstrlenA(\"\") -> 0",
                 "GetTextExtentPoint32A(dc1, \"\", 0) -> 1 {0, 16}",
                 "CreateDIBitmap(dc1, 0x16 1-bit, 0, null, null, DIB_RGB_COLORS) -> bitmap1",
                 "SelectObject(dc1, bitmap1) -> bitmap0", "lstrlenA(\"\") -> 0",
                 "ExtTextOutA(dc1, 0, 0, 6, null, \"\", 0, null) -> 1",
                 "SelectObject(dc1, bitmap0) -> bitmap1",
                 "GetDIBits(dc1, bitmap1, 0, 16, bits, 0x16 1-bit, DIB_RGB_COLORS) -> 16",
                 "DeleteDC(dc1) -> 1", "DeleteObject(bitmap1) -> 1"}));
  EXPECT_EQ(fake.Faults(), Log{});
  EXPECT_EQ(fake.LiveObjects(), 0);
}

}  // namespace
}  // namespace textburn
