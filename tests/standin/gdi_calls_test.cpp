// The GDI services one call at a time: the state of a fresh memory context, selection rules,
// handle checks, and the read-back layout.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "platform/gdi.h"
#include "platform/standin/standin.h"
#include "standin/standin_fixture.h"

namespace textburn::test {
namespace {

const GdiApi& gdi = PlatformGdi();

struct MonoInfo {
  BITMAPINFO info;
  RGBQUAD white;
};

MonoInfo Describe(LONG width, LONG height) {
  MonoInfo described;
  std::memset(&described, 0, sizeof described);
  BITMAPINFOHEADER& header = described.info.bmiHeader;
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 1;
  described.white = RGBQUAD{255, 255, 255, 0};
  return described;
}

// The rows of a bitmap as pixels, top row first, read back top-down; '#' black, '.' white.
Picture ReadBack(HDC dc, HBITMAP bitmap, LONG width, LONG height) {
  MonoInfo info = Describe(width, -height);
  const std::size_t stride = std::size_t((width + 31) / 32 * 4);
  std::vector<std::uint8_t> bits(stride * std::size_t(height), 0xA5);
  EXPECT_EQ(gdi.GetDIBits(dc, bitmap, 0, UINT(height), bits.data(), &info.info, DIB_RGB_COLORS),
            height);
  Picture picture;
  for (LONG y = 0; y < height; ++y) {
    std::string line;
    for (LONG x = 0; x < width; ++x)
      line += bits[stride * std::size_t(y) + std::size_t(x / 8)] & (0x80 >> (x % 8)) ? '.' : '#';
    picture.push_back(line);
  }
  return picture;
}

class GdiCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    before = standin::CountLiveObjects();
    dc = gdi.CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
  }
  void TearDown() override {
    if (dc) {
      EXPECT_TRUE(gdi.DeleteDC(dc));
    }
    const standin::LiveObjects after = standin::CountLiveObjects();
    EXPECT_EQ(after.dcs, before.dcs);
    EXPECT_EQ(after.fonts, before.fonts);
    EXPECT_EQ(after.bitmaps, before.bitmaps);
  }
  HBITMAP Bitmap(LONG width, LONG height) {
    const MonoInfo info = Describe(width, height);
    return gdi.CreateDIBitmap(dc, &info.info.bmiHeader, 0, nullptr, nullptr, DIB_RGB_COLORS);
  }

  standin::LiveObjects before{};
  HDC dc = nullptr;
};

TEST_F(GdiCalls, FreshContextDrawsBlackOnAnOpaqueWhiteBoxFromItsTopLeft) {
  SIZE box{};
  ASSERT_TRUE(gdi.GetTextExtentPoint32A(dc, "I ", 2, &box));
  // The default font's cell is near 16 pixels.
  EXPECT_GE(box.cy, 14);
  EXPECT_LE(box.cy, 18);
  const LONG width = box.cx + 5, height = box.cy + 3;
  HBITMAP bitmap = Bitmap(width, height);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ old = gdi.SelectObject(dc, bitmap);
  ASSERT_NE(old, nullptr);
  EXPECT_TRUE(gdi.ExtTextOutA(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, nullptr, "I ", 2, nullptr));
  EXPECT_EQ(gdi.SelectObject(dc, old), bitmap);
  const Picture picture = ReadBack(dc, bitmap, width, height);
  int black = 0;
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x) {
      const bool inBox = x < box.cx && y < box.cy;
      // A new bitmap starts black: outside the text's box nothing was painted.
      if (!inBox) {
        EXPECT_EQ(picture[y][x], '#') << "outside the box at " << x << "," << y << Show(picture);
      }
      if (inBox && picture[y][x] == '#') ++black;
    }
  EXPECT_GT(black, 0) << Show(picture);
  // The glyph "I" is black, the space after it white.
  const LONG half = box.cx / 2;
  for (LONG y = 0; y < box.cy; ++y)
    for (LONG x = half; x < box.cx; ++x) EXPECT_EQ(picture[y][x], '.') << Show(picture);
  EXPECT_TRUE(gdi.DeleteObject(bitmap));
}

TEST_F(GdiCalls, SelectingReturnsThePreviousObjectOfTheSameKind) {
  const LOGFONTA description = Font("Liberation Sans", -20);
  HFONT first = gdi.CreateFontIndirectA(&description);
  HFONT second = gdi.CreateFontIndirectA(&description);
  HBITMAP bitmap = Bitmap(8, 8);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, second);
  ASSERT_NE(bitmap, nullptr);

  HGDIOBJ defaultFont = gdi.SelectObject(dc, first);
  ASSERT_NE(defaultFont, nullptr);
  EXPECT_EQ(gdi.SelectObject(dc, second), first);
  HGDIOBJ defaultBitmap = gdi.SelectObject(dc, bitmap);
  ASSERT_NE(defaultBitmap, nullptr);
  EXPECT_NE(defaultBitmap, defaultFont);
  // Selecting a bitmap leaves the font alone, and the other way round.
  EXPECT_EQ(gdi.SelectObject(dc, defaultFont), second);
  EXPECT_EQ(gdi.SelectObject(dc, defaultBitmap), bitmap);

  EXPECT_TRUE(gdi.DeleteObject(first));
  EXPECT_TRUE(gdi.DeleteObject(second));
  EXPECT_TRUE(gdi.DeleteObject(bitmap));
}

TEST_F(GdiCalls, ABitmapIsSelectedInOneContextAtATime) {
  HBITMAP bitmap = Bitmap(8, 8);
  HDC other = gdi.CreateCompatibleDC(nullptr);
  ASSERT_NE(other, nullptr);
  HGDIOBJ old = gdi.SelectObject(dc, bitmap);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(gdi.SelectObject(other, bitmap), nullptr);
  EXPECT_EQ(gdi.SelectObject(dc, bitmap), bitmap);  // already there: stays
  EXPECT_EQ(gdi.SelectObject(dc, old), bitmap);
  HGDIOBJ otherOld = gdi.SelectObject(other, bitmap);
  EXPECT_NE(otherOld, nullptr);
  // Deleting a context releases what it held.
  EXPECT_TRUE(gdi.DeleteDC(other));
  EXPECT_TRUE(gdi.DeleteObject(bitmap));
}

TEST_F(GdiCalls, ObjectsSelectedInAContextCannotBeDeletedOrRead) {
  const LOGFONTA description = Font("Liberation Serif", -12);
  HFONT font = gdi.CreateFontIndirectA(&description);
  HBITMAP bitmap = Bitmap(8, 8);
  HGDIOBJ oldFont = gdi.SelectObject(dc, font);
  HGDIOBJ oldBitmap = gdi.SelectObject(dc, bitmap);
  EXPECT_FALSE(gdi.DeleteObject(font));
  EXPECT_FALSE(gdi.DeleteObject(bitmap));
  MonoInfo info = Describe(8, 8);
  std::uint8_t bits[32];
  EXPECT_EQ(gdi.GetDIBits(dc, bitmap, 0, 8, bits, &info.info, DIB_RGB_COLORS), 0);
  gdi.SelectObject(dc, oldFont);
  gdi.SelectObject(dc, oldBitmap);
  EXPECT_EQ(gdi.GetDIBits(dc, bitmap, 0, 8, bits, &info.info, DIB_RGB_COLORS), 8);
  EXPECT_TRUE(gdi.DeleteObject(font));
  EXPECT_TRUE(gdi.DeleteObject(bitmap));
  // The context's own objects are stock: deleting them is harmless and they stay usable.
  EXPECT_TRUE(gdi.DeleteObject(oldFont));
  EXPECT_TRUE(gdi.DeleteObject(oldBitmap));
  SIZE box{};
  EXPECT_TRUE(gdi.GetTextExtentPoint32A(dc, "x", 1, &box));
}

TEST_F(GdiCalls, WrongStaleAndDeletedHandlesFail) {
  const LOGFONTA description = Font("Liberation Sans", -12);
  HFONT font = gdi.CreateFontIndirectA(&description);
  HBITMAP bitmap = Bitmap(4, 4);
  HDC gone = gdi.CreateCompatibleDC(nullptr);
  ASSERT_TRUE(gdi.DeleteDC(gone));
  HFONT goneFont = gdi.CreateFontIndirectA(&description);
  ASSERT_TRUE(gdi.DeleteObject(goneFont));
  HBITMAP goneBitmap = Bitmap(4, 4);
  ASSERT_TRUE(gdi.DeleteObject(goneBitmap));

  int stackObject = 0;
  const std::vector<HDC> badDcs = {nullptr,
                                   gone,
                                   reinterpret_cast<HDC>(font),
                                   reinterpret_cast<HDC>(bitmap),
                                   reinterpret_cast<HDC>(&stackObject),
                                   reinterpret_cast<HDC>(std::uintptr_t{0x1234}),
                                   reinterpret_cast<HDC>(~std::uintptr_t{0})};
  MonoInfo info = Describe(4, 4);
  std::uint8_t bits[16];
  const MonoInfo header = Describe(4, 4);
  for (HDC bad : badDcs) {
    SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(bad));
    SIZE box{};
    EXPECT_FALSE(gdi.DeleteDC(bad));
    EXPECT_EQ(gdi.SelectObject(bad, font), nullptr);
    EXPECT_FALSE(gdi.GetTextExtentPoint32A(bad, "x", 1, &box));
    EXPECT_FALSE(gdi.ExtTextOutA(bad, 0, 0, ETO_OPAQUE | ETO_CLIPPED, nullptr, "x", 1, nullptr));
    EXPECT_EQ(gdi.GetDIBits(bad, bitmap, 0, 4, bits, &info.info, DIB_RGB_COLORS), 0);
    if (bad) {
      EXPECT_EQ(gdi.CreateCompatibleDC(bad), nullptr);
      EXPECT_EQ(
          gdi.CreateDIBitmap(bad, &header.info.bmiHeader, 0, nullptr, nullptr, DIB_RGB_COLORS),
          nullptr);
    }
  }
  const std::vector<HGDIOBJ> badObjects = {
      nullptr, goneFont,     goneBitmap,
      dc,      &stackObject, reinterpret_cast<HGDIOBJ>(std::uintptr_t{0x1234})};
  for (HGDIOBJ bad : badObjects) {
    SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(bad));
    EXPECT_EQ(gdi.SelectObject(dc, bad), nullptr);
    EXPECT_FALSE(gdi.DeleteObject(bad));
    EXPECT_EQ(gdi.GetDIBits(dc, static_cast<HBITMAP>(bad), 0, 4, bits, &info.info, DIB_RGB_COLORS),
              0);
  }
  // A font is no bitmap to read back.
  EXPECT_EQ(
      gdi.GetDIBits(dc, reinterpret_cast<HBITMAP>(font), 0, 4, bits, &info.info, DIB_RGB_COLORS),
      0);
  EXPECT_TRUE(gdi.DeleteObject(font));
  EXPECT_FALSE(gdi.DeleteObject(font));
  EXPECT_TRUE(gdi.DeleteObject(bitmap));
  EXPECT_FALSE(gdi.DeleteObject(bitmap));
}

TEST_F(GdiCalls, MeasuringChecksItsArgumentsAndAddsAdvances) {
  SIZE box{7, 7};
  EXPECT_FALSE(gdi.GetTextExtentPoint32A(dc, "abc", -1, &box));
  EXPECT_FALSE(gdi.GetTextExtentPoint32A(dc, nullptr, 2, &box));
  EXPECT_FALSE(gdi.GetTextExtentPoint32A(dc, "abc", 3, nullptr));
  ASSERT_TRUE(gdi.GetTextExtentPoint32A(dc, nullptr, 0, &box));
  EXPECT_EQ(box.cx, 0);
  const LONG cell = box.cy;
  EXPECT_GT(cell, 0);
  // Whole-pixel advances add up: the line is as wide as its characters side by side.
  const char* line = "Wavy lines, 0123!";
  LONG sum = 0;
  for (const char* c = line; *c; ++c) {
    ASSERT_TRUE(gdi.GetTextExtentPoint32A(dc, c, 1, &box));
    EXPECT_EQ(box.cy, cell);
    sum += box.cx;
  }
  ASSERT_TRUE(gdi.GetTextExtentPoint32A(dc, line, int(std::strlen(line)), &box));
  EXPECT_EQ(box.cx, sum);
  EXPECT_EQ(gdi.lstrlenA(line), int(std::strlen(line)));
  EXPECT_EQ(gdi.lstrlenA(nullptr), 0);
  EXPECT_EQ(gdi.lstrlenA(""), 0);
}

TEST_F(GdiCalls, BitmapSizes) {
  struct Case {
    LONG width, height;
    bool made;
    bool counted;  // a bitmap of its own, not the shared 1x1 one
  };
  const Case cases[] = {
      {1, 1, true, true},
      {37, 5, true, true},
      {12, -3, true, true},  // top-down header
      {0, 10, true, false},
      {10, 0, true, false},
      {0, 0, true, false},
      {-1, 5, false, false},
      {5, INT_MIN, false, false},
      {100000, 100000, false, false},  // 1.2 GB of bits: refused, not attempted
      {INT_MAX, 1, false, false},      // 256 MB in one row: refused too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const int live = standin::CountLiveObjects().bitmaps;
    HBITMAP bitmap = Bitmap(c.width, c.height);
    EXPECT_EQ(bitmap != nullptr, c.made);
    EXPECT_EQ(standin::CountLiveObjects().bitmaps, live + (c.counted ? 1 : 0));
    if (!bitmap) continue;
    if (!c.counted) {
      // A zero size gives the shared 1x1 monochrome bitmap, as GDI's compatible bitmaps do:
      // the one a fresh context already holds.
      EXPECT_EQ(gdi.SelectObject(dc, bitmap), bitmap);
      EXPECT_TRUE(gdi.DeleteObject(bitmap));
      continue;
    }
    const LONG rows = c.height < 0 ? -c.height : c.height;
    MonoInfo info = Describe(c.width, rows);
    std::vector<std::uint8_t> bits(std::size_t((c.width + 31) / 32 * 4 * rows));
    EXPECT_EQ(gdi.GetDIBits(dc, bitmap, 0, UINT(rows), bits.data(), &info.info, DIB_RGB_COLORS),
              rows);
    EXPECT_TRUE(gdi.DeleteObject(bitmap));
  }
  BITMAPINFOHEADER tooShort = Describe(4, 4).info.bmiHeader;
  tooShort.biSize = 12;
  EXPECT_EQ(gdi.CreateDIBitmap(dc, &tooShort, 0, nullptr, nullptr, DIB_RGB_COLORS), nullptr);
  EXPECT_EQ(gdi.CreateDIBitmap(dc, nullptr, 0, nullptr, nullptr, DIB_RGB_COLORS), nullptr);
}

TEST_F(GdiCalls, ReadBackOrderAndBounds) {
  // A line of text over a white box in a black bitmap: the bitmap's top rows hold the
  // glyphs, and its last rows are black.
  SIZE box{};
  ASSERT_TRUE(gdi.GetTextExtentPoint32A(dc, "T", 1, &box));
  const LONG width = 40, height = box.cy + 4;
  HBITMAP bitmap = Bitmap(width, height);
  HGDIOBJ old = gdi.SelectObject(dc, bitmap);
  ASSERT_TRUE(gdi.ExtTextOutA(dc, 0, 0, 0, nullptr, "T", 1, nullptr));
  gdi.SelectObject(dc, old);
  const Picture topDown = ReadBack(dc, bitmap, width, height);
  ASSERT_EQ(topDown.back(), std::string(width, '#'));
  ASSERT_NE(topDown.front(), std::string(width, '#'));

  // Bottom-up scan lines 1 and 2 land in the buffer's first two rows and nothing follows.
  MonoInfo info = Describe(width, height);
  const std::size_t stride = 8;
  std::vector<std::uint8_t> bits(stride * 3, 0xA5);
  EXPECT_EQ(gdi.GetDIBits(dc, bitmap, 1, 2, bits.data(), &info.info, DIB_RGB_COLORS), 2);
  for (std::size_t i = 0; i < 2 * stride; ++i) {
    const std::size_t row = i / stride;
    const std::string& expected = topDown[std::size_t(height) - 2 - row];
    const std::size_t x0 = (i % stride) * 8;
    for (std::size_t bit = 0; bit < 8; ++bit) {
      const std::size_t x = x0 + bit;
      // Bits past the bitmap's width are padding and read 0.
      const char want = x < std::size_t(width) ? expected[x] : '#';
      EXPECT_EQ(bits[i] & (0x80 >> bit) ? '.' : '#', want) << "row " << row << " x " << x;
    }
  }
  for (std::size_t i = 2 * stride; i < bits.size(); ++i) EXPECT_EQ(bits[i], 0xA5) << i;
  // Asking beyond the last scan line copies nothing.
  EXPECT_EQ(gdi.GetDIBits(dc, bitmap, UINT(height), 2, bits.data(), &info.info, DIB_RGB_COLORS), 0);
  // Only the one-bit uncompressed read-back is served.
  info.info.bmiHeader.biBitCount = 24;
  EXPECT_EQ(gdi.GetDIBits(dc, bitmap, 0, 1, bits.data(), &info.info, DIB_RGB_COLORS), 0);
  EXPECT_TRUE(gdi.DeleteObject(bitmap));
}

TEST_F(GdiCalls, DrawingIsClippedToTheRectangleAndTheBitmap) {
  HBITMAP bitmap = Bitmap(8, 6);
  HGDIOBJ old = gdi.SelectObject(dc, bitmap);
  const RECT clip{5, 4, 2, 1};  // corners in either order
  EXPECT_TRUE(gdi.ExtTextOutA(dc, 0, 0, ETO_CLIPPED, &clip, "  ", 2, nullptr));
  gdi.SelectObject(dc, old);
  const Picture picture = ReadBack(dc, bitmap, 8, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(picture[y][x], x >= 2 && x < 5 && y >= 1 && y < 4 ? '.' : '#') << Show(picture);

  // Text drawn across every edge of a small bitmap touches only the bitmap's own pixels.
  gdi.SelectObject(dc, bitmap);
  for (int x : {-30, -3, 0, 4, 50})
    for (int y : {-20, -5, 0, 3, 40})
      EXPECT_TRUE(gdi.ExtTextOutA(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, nullptr, "WMW", 3, nullptr));
  gdi.SelectObject(dc, old);
  EXPECT_TRUE(gdi.DeleteObject(bitmap));
}

}  // namespace
}  // namespace textburn::test
