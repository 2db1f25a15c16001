// The text rasteriser on the real GDI (Wine's, under test): glyphs land in the mask, in the
// mask's row and bit order, in the font that was asked for, and reach the frame.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "overlay/overlay_seam.h"
#include "overlay/text_overlay.h"
#include "support/ascii_mask.h"
#include "support/guarded_frame.h"

namespace textburn {
namespace {

using test::Picture;

LOGFONTA BoldArial24() {
  LOGFONTA font{};
  font.lfHeight = -24;
  font.lfWeight = FW_BOLD;
  font.lfQuality = NONANTIALIASED_QUALITY;
  std::strcpy(font.lfFaceName, "Arial");
  return font;
}

// What GDI itself says about the text's box in a fresh memory drawing context, with the font
// selected when one is given.
struct OwnMeasure {
  SIZE extent{};
  TEXTMETRICA metrics{};
};

OwnMeasure MeasureWithGdi(const char* text, const LOGFONTA* font) {
  OwnMeasure measure;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HFONT made = font ? ::CreateFontIndirectA(font) : nullptr;
  HGDIOBJ previous = made ? ::SelectObject(dc, made) : nullptr;
  ::GetTextExtentPoint32A(dc, text, ::lstrlenA(text), &measure.extent);
  ::GetTextMetricsA(dc, &measure.metrics);
  if (previous) ::SelectObject(dc, previous);
  if (made) ::DeleteObject(made);
  ::DeleteDC(dc);
  return measure;
}

struct Prepared {
  TextOverlay overlay{PlatformGdi()};
  std::int32_t result = 0;

  Prepared(const char* text, const LOGFONTA* font) {
    overlay.SetPixelFormat(Rgb24);
    overlay.SetText(text, ::lstrlenA(text));
    if (font) overlay.SetFont(*font);
    result = overlay.Prepare();
  }
};

// Mean row and column of the glyph pixels, as fractions of the box (0 top or left, 1 bottom or
// right); -1 when there are none.
struct Centre {
  double row = -1;
  double column = -1;
};

Centre GlyphCentre(const Picture& picture) {
  double rows = 0;
  double columns = 0;
  int count = 0;
  for (std::size_t i = 0; i < picture.size(); ++i)
    for (std::size_t j = 0; j < picture[i].size(); ++j)
      if (picture[i][j] == '#') {
        rows += (i + 0.5) / picture.size();
        columns += (j + 0.5) / picture[i].size();
        ++count;
      }
  if (!count) return {};
  return {rows / count, columns / count};
}

TEST(RealGdi, MaskHasTheBoxGdiMeasuresAndHoldsGlyphs) {
  const LOGFONTA bold = BoldArial24();
  for (const LOGFONTA* font : {static_cast<const LOGFONTA*>(nullptr), &bold}) {
    SCOPED_TRACE(font ? "bold Arial -24" : "no font set");
    Prepared p("Hello, Wine", font);
    ASSERT_EQ(p.result, 1);
    const OwnMeasure own = MeasureWithGdi("Hello, Wine", font);
    EXPECT_EQ(OverlaySeam::Mask(p.overlay).width, own.extent.cx);
    EXPECT_EQ(OverlaySeam::Mask(p.overlay).height, own.extent.cy);
    EXPECT_EQ(OverlaySeam::Mask(p.overlay).height, own.metrics.tmHeight);
    EXPECT_EQ(OverlaySeam::Mask(p.overlay).stride, ((own.extent.cx + 31) / 32) * 4);

    const Picture picture = test::MaskPicture(p.overlay);
    int glyphPixels = 0;
    for (const std::string& line : picture)
      for (char c : line) glyphPixels += c == '#';
    EXPECT_GT(glyphPixels, own.extent.cx) << test::Show(picture);
    EXPECT_LT(glyphPixels, own.extent.cx * own.extent.cy / 2) << test::Show(picture);
  }
}

TEST(RealGdi, FontDescriptionReachesGdi) {
  const LOGFONTA bold = BoldArial24();
  Prepared plain("Hello", nullptr);
  Prepared large("Hello", &bold);
  ASSERT_EQ(plain.result, 1);
  ASSERT_EQ(large.result, 1);
  // A -24 font has a character height of 24 pixels; the fresh context's own font is smaller.
  EXPECT_GE(OverlaySeam::Mask(large.overlay).height, 24);
  EXPECT_LT(OverlaySeam::Mask(plain.overlay).height, OverlaySeam::Mask(large.overlay).height);
}

TEST(RealGdi, EscapementAndOrientationAreIgnored) {
  const LOGFONTA level = BoldArial24();
  LOGFONTA turned = level;
  turned.lfEscapement = 900;
  turned.lfOrientation = 900;
  Prepared straight("Level", &level);
  Prepared rotatedRequest("Level", &turned);
  ASSERT_EQ(straight.result, 1);
  ASSERT_EQ(rotatedRequest.result, 1);
  EXPECT_EQ(test::MaskPicture(rotatedRequest.overlay), test::MaskPicture(straight.overlay))
      << test::Show(test::MaskPicture(rotatedRequest.overlay));
}

// Where a glyph sits in the text's box shows that the mask's rows come bottom row first and
// its bits leftmost pixel first, as GDI delivers them.
TEST(RealGdi, GlyphsSitWhereTheTextPutsThem) {
  struct Case {
    const char* text;
    bool low;   // glyph pixels in the lower half of the box
    bool left;  // glyph pixels in the left half of the box
  };
  const LOGFONTA font = BoldArial24();
  for (const Case& c : {Case{"_    ", true, true}, Case{"    _", true, false},
                        Case{"'    ", false, true}, Case{"    '", false, false}}) {
    SCOPED_TRACE(c.text);
    Prepared p(c.text, &font);
    ASSERT_EQ(p.result, 1);
    const Picture picture = test::MaskPicture(p.overlay);
    const Centre centre = GlyphCentre(picture);
    ASSERT_GE(centre.row, 0) << test::Show(picture);
    EXPECT_EQ(centre.row > 0.5, c.low) << test::Show(picture);
    EXPECT_EQ(centre.column < 0.5, c.left) << test::Show(picture);
  }
}

TEST(RealGdi, PreparedTextIsPaintedIntoTheFrame) {
  const int width = 120;
  const int height = 40;
  const int stride = width * 3;
  Prepared p("Wine", nullptr);
  ASSERT_EQ(p.result, 1);
  p.overlay.SetColor(200, 100, 50);
  p.overlay.SetPosition(7, 5);
  const std::int32_t w = width;
  const std::int32_t h = -height;
  const std::uint16_t bits = 24;
  p.overlay.SetFrameFormat(&w, &h, &bits);

  test::GuardedFrame frame(static_cast<std::size_t>(stride) * height, 0x5A);
  const auto before = frame.Copy();
  ASSERT_EQ(p.overlay.Process(frame.data()), 1);

  // Exactly the glyph pixels of the mask, moved to the position, change, each to the colour.
  const Picture changed =
      test::ChangedPixels(before.data(), frame.data(), width, height, stride, 3, false);
  const Picture mask = test::MaskPicture(p.overlay);
  Picture expected(height, std::string(width, '.'));
  for (std::size_t i = 0; i < mask.size(); ++i)
    for (std::size_t j = 0; j < mask[i].size(); ++j)
      if (mask[i][j] == '#') expected[5 + i][7 + j] = '#';
  EXPECT_EQ(changed, expected) << test::Show(changed);
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c)
      if (changed[r][c] == '#') {
        const std::uint8_t* pixel = frame.data() + r * stride + c * 3;
        ASSERT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2]}),
                  (std::vector<int>{50, 100, 200}));
      }
}

TEST(RealGdi, EmptyTextPaintsNothing) {
  Prepared p("", nullptr);
  // The platform decides whether a text of no width prepares (see the report of this test).
  RecordProperty("PrepareResult", p.result);
  RecordProperty("MeasuredBox", std::to_string(OverlaySeam::Mask(p.overlay).width) + "x" +
                                    std::to_string(OverlaySeam::Mask(p.overlay).height));
  const std::int32_t w = 16;
  const std::int32_t h = 4;
  const std::uint16_t bits = 24;
  p.overlay.SetFrameFormat(&w, &h, &bits);
  test::GuardedFrame frame(16 * 3 * 4, 0x5A);
  const auto before = frame.Copy();
  EXPECT_EQ(p.overlay.Process(frame.data()), 0);
  EXPECT_EQ(frame.Copy(), before);
}

}  // namespace
}  // namespace textburn
