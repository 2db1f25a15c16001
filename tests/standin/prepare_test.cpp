// Prepare on the stand-in: the mask's layout, which font is used, and that no drawing
// object outlives the call.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "overlay/text_overlay.h"
#include "platform/standin/standin.h"
#include "standin/standin_fixture.h"

namespace textburn::test {
namespace {

const GdiApi& gdi = PlatformGdi();

// A text and font whose measured width is exactly `width`: some copies of one character.
bool TextOfWidth(int width, std::string& text, LOGFONTA& font) {
  for (int size = 1; size <= 40; ++size)
    for (char c : std::string(" .il!|mW")) {
      font = Font("DejaVu Sans", -size);
      const LONG advance = Measure(std::string(1, c), font).cx;
      if (advance > 0 && width % advance == 0 && width / advance <= 200) {
        text.assign(std::size_t(width / advance), c);
        return true;
      }
    }
  return false;
}

TEST(MaskLayout, RowsArePaddedToWholeWords) {
  const struct {
    int width;
    int stride;
  } cases[] = {{1, 4}, {32, 4}, {33, 8}, {100, 16}, {64, 8}, {65, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    std::string text;
    LOGFONTA font;
    ASSERT_TRUE(TextOfWidth(c.width, text, font));
    const Rendered r = Render(text, &font);
    ASSERT_TRUE(r.prepared);
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.stride, c.stride);
    EXPECT_EQ(r.bits.size(), std::size_t(c.stride) * std::size_t(r.height));
  }
  // The empty text measures 0 wide; its rows take no bytes whatever Prepare then reports.
  const Rendered empty = Render("");
  EXPECT_EQ(empty.width, 0);
  EXPECT_GT(empty.height, 0);
  EXPECT_EQ(empty.stride, 0);
}

// The pixels of `text` as drawn in a bitmap of its box, read back top row first: a way to
// the picture that does not pass through the mask's bottom-up layout.
Picture DrawnTopDown(const std::string& text, const LOGFONTA& description) {
  HDC dc = gdi.CreateCompatibleDC(nullptr);
  HFONT font = gdi.CreateFontIndirectA(&description);
  HGDIOBJ oldFont = gdi.SelectObject(dc, font);
  SIZE box{};
  gdi.GetTextExtentPoint32A(dc, text.data(), int(text.size()), &box);
  struct {
    BITMAPINFO info;
    RGBQUAD white;
  } described{};
  described.info.bmiHeader = {
      sizeof(BITMAPINFOHEADER), box.cx, -box.cy, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
  HBITMAP bitmap =
      gdi.CreateDIBitmap(dc, &described.info.bmiHeader, 0, nullptr, nullptr, DIB_RGB_COLORS);
  HGDIOBJ oldBitmap = gdi.SelectObject(dc, bitmap);
  gdi.ExtTextOutA(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, nullptr, text.data(), UINT(text.size()),
                  nullptr);
  gdi.SelectObject(dc, oldBitmap);
  const std::size_t stride = std::size_t((box.cx + 31) / 32 * 4);
  std::vector<std::uint8_t> bits(stride * std::size_t(box.cy));
  gdi.GetDIBits(dc, bitmap, 0, UINT(box.cy), bits.data(), &described.info, DIB_RGB_COLORS);
  Picture picture;
  for (LONG y = 0; y < box.cy; ++y) {
    std::string row;
    for (LONG x = 0; x < box.cx; ++x)
      row += bits[stride * std::size_t(y) + std::size_t(x / 8)] & (0x80 >> (x % 8)) ? '.' : '#';
    picture.push_back(row);
  }
  gdi.DeleteObject(bitmap);
  gdi.SelectObject(dc, oldFont);
  gdi.DeleteObject(font);
  gdi.DeleteDC(dc);
  return picture;
}

TEST(MaskLayout, TheTopLeftPixelIsTheHighBitOfTheLastRow) {
  // The grave of "I grave" reaches the cell's top-left corner in this face and size; "o" leaves
  // the corner blank.
  const LOGFONTA font = Font("Liberation Sans", -20);
  const struct {
    const char* text;
    bool glyphInCorner;
  } cases[] = {{"\xCC", true}, {"\xCCo", true}, {"o", false}, {"o\xCC", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Picture drawn = DrawnTopDown(c.text, font);
    ASSERT_FALSE(drawn.empty());
    ASSERT_EQ(drawn[0][0] == '#', c.glyphInCorner) << Show(drawn);
    const Rendered r = Render(c.text, &font);
    ASSERT_TRUE(r.prepared);
    const std::uint8_t first = r.bits[std::size_t(r.stride) * std::size_t(r.height - 1)];
    EXPECT_EQ((first & 0x80) == 0, c.glyphInCorner);
    EXPECT_EQ(r.picture, drawn);
  }
  // An underscore lies below the baseline: its pixels are in the first rows of the mask.
  const Rendered low = Render("_", &font);
  ASSERT_TRUE(low.prepared);
  EXPECT_NE(low.bits[0] & 0xF0, 0xF0) << Show(low.picture);
  EXPECT_EQ(low.picture.front().find('#'), std::string::npos) << Show(low.picture);
}

TEST(DefaultFont, IsUsedWhenNoFontWasSet) {
  const long created = standin::CountFontWork().fontsCreated;
  const Rendered unset = Render("Default 16");
  ASSERT_TRUE(unset.prepared);
  EXPECT_EQ(standin::CountFontWork().fontsCreated, created);  // no CreateFontIndirectA at all
  // DejaVu Sans with a 16-pixel cell, not the holder's default description (Arial -12).
  EXPECT_EQ(unset.height, 16);
  const LOGFONTA dejaVu = Font("DejaVu Sans", 16);
  EXPECT_EQ(unset.picture, Render("Default 16", &dejaVu).picture);
  const LOGFONTA arial = Font("Arial", -12);
  const Rendered set = Render("Default 16", &arial);
  EXPECT_TRUE(set.width != unset.width || set.height != unset.height);
  EXPECT_EQ(standin::CountFontWork().fontsCreated, created + 2);
}

TEST(SetFont, ChangesTheBoxButNeverRotatesTheText) {
  LOGFONTA small = Font("Liberation Serif", -12), large = Font("Liberation Serif", -30);
  const Rendered s = Render("Tilt", &small), l = Render("Tilt", &large);
  EXPECT_GT(l.height, s.height);
  EXPECT_GT(l.width, s.width);
  for (LONG angle : {450, 900, 2700, -900}) {
    SCOPED_TRACE(angle);
    LOGFONTA turned = large;
    turned.lfEscapement = angle;
    turned.lfOrientation = angle;
    EXPECT_EQ(Render("Tilt", &turned).picture, l.picture);
    // Even given straight to the platform, bypassing SetFont, the box stays horizontal.
    const SIZE box = Measure("Tilt", turned);
    EXPECT_EQ(box.cx, l.width);
    EXPECT_EQ(box.cy, l.height);
  }
}

// Refuses to go on once the text is measured.
class StopAfterMeasuring : public TextOverlay {
 public:
  StopAfterMeasuring() : TextOverlay(PlatformGdi()) {}
  std::int32_t OnTextMeasured() override { return 0; }
};

TEST(Lifetime, NoDrawingObjectOutlivesAPrepare) {
  const standin::LiveObjects before = standin::CountLiveObjects();
  const long created = standin::CountFontWork().fontsCreated;
  long fontPrepares = 0;
  auto check = [&](const char* what) {
    const standin::LiveObjects now = standin::CountLiveObjects();
    EXPECT_EQ(now.dcs, before.dcs) << what;
    EXPECT_EQ(now.fonts, before.fonts) << what;
    EXPECT_EQ(now.bitmaps, before.bitmaps) << what;
  };
  for (int round = 0; round < 30; ++round) {
    const LOGFONTA font = Font(round % 2 ? "Arial" : "Courier New", -8 - round);
    EXPECT_TRUE(Render("Round " + std::to_string(round), round % 3 ? &font : nullptr).prepared);
    if (round % 3) ++fontPrepares;
  }
  check("after successful prepares");

  // A line too large for a bitmap: measured, then refused.
  const LOGFONTA huge = Font("Liberation Sans", -1000);
  const Rendered refused = Render(std::string(1000, 'W'), &huge);
  EXPECT_FALSE(refused.prepared);
  EXPECT_GT(refused.width, 100000);
  ++fontPrepares;
  check("after a refused bitmap");

  StopAfterMeasuring stopping;
  stopping.SetPixelFormat(Rgb32);
  stopping.SetText("stop", 4);
  const LOGFONTA font = Font("Liberation Mono", -14);
  stopping.SetFont(font);
  EXPECT_EQ(stopping.Prepare(), 0);
  ++fontPrepares;
  check("after a stopped prepare");

  const Rendered empty = Render("", &font);
  ++fontPrepares;
  (void)empty;
  check("after the empty text");
  // Every Prepare with a font made one, and deleted it.
  EXPECT_EQ(standin::CountFontWork().fontsCreated, created + fontPrepares);
}

TEST(Concurrency, PreparesOnSeveralThreadsAgree) {
  const LOGFONTA font = Font("Liberation Sans", -18);
  const Rendered reference = Render("Four at once", &font);
  std::vector<std::thread> threads;
  std::vector<int> agreed(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i)
        agreed[std::size_t(t)] += Render("Four at once", &font).picture == reference.picture;
    });
  for (std::thread& thread : threads) thread.join();
  for (int count : agreed) EXPECT_EQ(count, 25);
}

}  // namespace
}  // namespace textburn::test
