// How font descriptions come out: face matching, sizes, weight, style, character sets, odd
// values, and the cache of opened fonts.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "platform/gdi.h"
#include "platform/standin/code_page.h"
#include "platform/standin/standin.h"
#include "standin/standin_fixture.h"
#include "support/guarded_frame.h"

namespace textburn::test {
namespace {

const GdiApi& gdi = PlatformGdi();

TEST(Faces, WindowsFaceNamesComeOutAsTheirMetricCompatibleFaces) {
  const struct {
    const char* asked;
    const char* installed;
  } cases[] = {
      {"Arial", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    const LOGFONTA asked = Font(c.asked, -23);
    const LOGFONTA installed = Font(c.installed, -23);
    const Rendered a = Render("Quartz 0.9 fjord", &asked);
    const Rendered b = Render("Quartz 0.9 fjord", &installed);
    ASSERT_TRUE(a.prepared);
    EXPECT_EQ(a.picture, b.picture) << Show(a.picture) << Show(b.picture);
  }
  // The three differ from each other, so the comparison above has something to tell.
  const LOGFONTA sans = Font("Arial", -23), serif = Font("Times New Roman", -23);
  EXPECT_NE(Render("Quartz", &sans).picture, Render("Quartz", &serif).picture);
}

TEST(Faces, AnUnknownFaceFallsBackOnThePitchAndFamilyHint) {
  const struct {
    std::uint8_t pitchAndFamily;
    const char* generic;
  } cases[] = {
      {VARIABLE_PITCH | FF_ROMAN, "serif"},
      {VARIABLE_PITCH | FF_SWISS, "sans-serif"},
      {FF_MODERN, "monospace"},
      {FIXED_PITCH | FF_DONTCARE, "monospace"},
      {FF_DONTCARE, "sans-serif"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.generic);
    LOGFONTA unknown = Font("No Such Face Anywhere", -20);
    unknown.lfPitchAndFamily = c.pitchAndFamily;
    const LOGFONTA generic = Font(c.generic, -20);
    const Rendered a = Render("Illuminate", &unknown);
    ASSERT_TRUE(a.prepared);
    EXPECT_EQ(a.picture, Render("Illuminate", &generic).picture);
  }
  LOGFONTA fixed = Font("No Such Face Anywhere", -20);
  fixed.lfPitchAndFamily = FIXED_PITCH;
  EXPECT_EQ(Measure("iiii", fixed).cx, Measure("MMMM", fixed).cx);
}

TEST(Faces, OddDescriptionsGiveAFontOfBoundedSize) {
  struct Case {
    const char* name;
    LOGFONTA font;
  };
  auto with = [](auto change) {
    LOGFONTA font = Font("Liberation Sans", -12);
    change(font);
    return font;
  };
  const Case cases[] = {
      {"height INT_MIN", with([](LOGFONTA& f) { f.lfHeight = INT_MIN; })},
      {"height INT_MAX", with([](LOGFONTA& f) { f.lfHeight = INT_MAX; })},
      {"height -100000", with([](LOGFONTA& f) { f.lfHeight = -100000; })},
      {"height 1", with([](LOGFONTA& f) { f.lfHeight = 1; })},
      {"width INT_MIN", with([](LOGFONTA& f) { f.lfWidth = INT_MIN; })},
      {"width -7", with([](LOGFONTA& f) { f.lfWidth = -7; })},
      {"width INT_MAX", with([](LOGFONTA& f) { f.lfWidth = INT_MAX; })},
      {"weight -5", with([](LOGFONTA& f) { f.lfWeight = -5; })},
      {"weight 5000", with([](LOGFONTA& f) { f.lfWeight = 5000; })},
      {"escapement", with([](LOGFONTA& f) { f.lfEscapement = f.lfOrientation = INT_MIN; })},
      {"charset 255", with([](LOGFONTA& f) { f.lfCharSet = 255; })},
      {"garbage face", with([](LOGFONTA& f) {
         for (std::size_t i = 0; i < sizeof f.lfFaceName; ++i) f.lfFaceName[i] = char(0x80 + i * 3);
       })},
      {"control bytes",
       with([](LOGFONTA& f) { std::memcpy(f.lfFaceName, "\x01\x1f\x7f\x81", 5); })},
      {"empty face", with([](LOGFONTA& f) { f.lfFaceName[0] = 0; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SIZE box = Measure("Hello", c.font);
    ASSERT_GT(box.cy, 0);
    // Sizes are clamped to an em of 1000 pixels.
    EXPECT_LE(box.cy, 1300);
    EXPECT_LE(box.cx, 5 * 2000);
  }
  EXPECT_GT(Measure("Hello", cases[0].font).cy, 900);  // huge asks give the largest size
}

TEST(Faces, AnUnterminatedFaceNameIsReadNoFurtherThanItsThirtyTwoBytes) {
  // The description ends against a no-access page right after its face name.
  GuardedFrame memory(sizeof(LOGFONTA), 'Z');
  LOGFONTA& font = *reinterpret_cast<LOGFONTA*>(memory.data());
  const LOGFONTA base = Font("", -14);
  std::memcpy(&font, &base, offsetof(LOGFONTA, lfFaceName));
  HFONT made = gdi.CreateFontIndirectA(&font);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(gdi.DeleteObject(made));
}

TEST(Sizes, HeightsFollowGdisMeaning) {
  // Negative: the em; positive: the whole cell; zero: a default cell.
  const SIZE em20 = Measure("Hxg", Font("Liberation Sans", -20));
  const SIZE em40 = Measure("Hxg", Font("Liberation Sans", -40));
  EXPECT_GT(em40.cy, em20.cy);
  EXPECT_GT(em40.cx, em20.cx);
  for (LONG cell : {12, 16, 23, 40, 97}) {
    SCOPED_TRACE(cell);
    EXPECT_NEAR(Measure("Hxg", Font("Liberation Sans", cell)).cy, cell, 1);
    EXPECT_NEAR(Measure("Hxg", Font("DejaVu Serif", cell)).cy, cell, 1);
  }
  // Liberation Sans has a cell of about 1.15 em.
  EXPECT_NEAR(em20.cy, 23, 1);
  EXPECT_NEAR(Measure("Hxg", Font("Liberation Sans", 0)).cy, 16, 1);
}

TEST(Sizes, AWidthScalesTheCharactersHorizontally) {
  LOGFONTA natural = Font("Liberation Sans", -20);
  LOGFONTA wide = natural, narrow = natural, negative = natural;
  wide.lfWidth = 20;
  narrow.lfWidth = 4;
  negative.lfWidth = -20;
  const SIZE n = Measure("abcdefgh", natural);
  EXPECT_GT(Measure("abcdefgh", wide).cx, n.cx * 3 / 2);
  EXPECT_LT(Measure("abcdefgh", narrow).cx, n.cx * 2 / 3);
  EXPECT_EQ(Measure("abcdefgh", wide).cy, n.cy);
  EXPECT_EQ(Measure("abcdefgh", negative).cx, Measure("abcdefgh", wide).cx);
}

TEST(Style, BoldIsAtLeastAsWideAndHasMoreInk) {
  auto ink = [](const Rendered& r) {
    int count = 0;
    for (const std::string& row : r.picture) count += int(std::count(row.begin(), row.end(), '#'));
    return count;
  };
  // Liberation Sans has its own bold face; the math face has none and is emboldened.
  for (const char* face : {"Liberation Sans", "DejaVu Math TeX Gyre"}) {
    SCOPED_TRACE(face);
    const LOGFONTA regular = Font(face, -18), bold = Font(face, -18, FW_BOLD);
    const Rendered r = Render("Bold move", &regular), b = Render("Bold move", &bold);
    ASSERT_TRUE(r.prepared && b.prepared);
    EXPECT_GE(b.width, r.width);
    EXPECT_EQ(b.height, r.height);
    EXPECT_GT(ink(b), ink(r) * 11 / 10) << Show(r.picture) << Show(b.picture);
    // 599 is still regular.
    const LOGFONTA almost = Font(face, -18, 599);
    EXPECT_EQ(Render("Bold move", &almost).picture, r.picture);
  }
}

TEST(Style, ItalicSlantsWithoutChangingTheBox) {
  for (const char* face : {"Liberation Serif", "DejaVu Math TeX Gyre"}) {
    SCOPED_TRACE(face);
    LOGFONTA upright = Font(face, -18), italic = Font(face, -18);
    italic.lfItalic = 1;
    const Rendered u = Render("Illl", &upright), i = Render("Illl", &italic);
    ASSERT_TRUE(u.prepared && i.prepared);
    EXPECT_EQ(i.height, u.height);
    EXPECT_NE(i.picture, u.picture);
    // The tops of the stems lean right of their feet.
    auto firstInk = [](const std::string& row) { return row.find('#'); };
    std::size_t top = std::string::npos, bottom = std::string::npos;
    for (const std::string& row : i.picture)
      if (firstInk(row) != std::string::npos) {
        if (top == std::string::npos) top = firstInk(row);
        bottom = firstInk(row);
      }
    EXPECT_GT(top, bottom) << Show(i.picture);
  }
}

TEST(Style, UnderlineAndStrikeoutDrawBandsAcrossTheWholeText) {
  // Rows that are glyph from edge to edge appear only with a line, below the baseline for an
  // underline and above it for a strike-out.
  auto fullRows = [](const Rendered& r) {
    std::vector<int> rows;
    for (std::size_t y = 0; y < r.picture.size(); ++y)
      if (r.picture[y].find('.') == std::string::npos) rows.push_back(int(y));
    return rows;
  };
  LOGFONTA plain = Font("Liberation Sans", -24), under = plain, struck = plain;
  under.lfUnderline = 1;
  struck.lfStrikeOut = 1;
  const char* text = "o o";
  const Rendered p = Render(text, &plain), u = Render(text, &under), s = Render(text, &struck);
  EXPECT_TRUE(fullRows(p).empty()) << Show(p.picture);
  ASSERT_FALSE(fullRows(u).empty()) << Show(u.picture);
  ASSERT_FALSE(fullRows(s).empty()) << Show(s.picture);
  EXPECT_EQ(u.width, p.width);
  // Liberation Sans at a 24-pixel em has its baseline 22 rows down from the cell's top.
  EXPECT_GE(fullRows(u).front(), 22);
  EXPECT_LT(fullRows(s).back(), 22);
  EXPECT_GT(fullRows(s).front(), 8);
}

TEST(CharacterSets, CodePagesOfEveryCharacterSet) {
  struct Case {
    std::uint8_t charSet;
    unsigned char byte;
    char32_t expected;
  };
  const Case cases[] = {
      {ANSI_CHARSET, 0xE9, 0x00E9},
      {ANSI_CHARSET, 0x80, 0x20AC},
      {ANSI_CHARSET, 0x81, standin::kUnmapped},
      {DEFAULT_CHARSET, 0x9F, 0x0178},
      {EASTEUROPE_CHARSET, 0xC8, 0x010C},
      {RUSSIAN_CHARSET, 0xC0, 0x0410},
      {GREEK_CHARSET, 0xC1, 0x0391},
      {TURKISH_CHARSET, 0xD0, 0x011E},
      {HEBREW_CHARSET, 0xE0, 0x05D0},
      {ARABIC_CHARSET, 0xC7, 0x0627},
      {BALTIC_CHARSET, 0xC0, 0x0104},
      {VIETNAMESE_CHARSET, 0xC3, 0x0102},
      {VIETNAMESE_CHARSET, 0x41, 0x0041},
      {THAI_CHARSET, 0xA1, 0x0E01},
      {OEM_CHARSET, 0xE9, 0x00E9},
      {SYMBOL_CHARSET, 0x80, 0x20AC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.charSet) + " byte " + std::to_string(c.byte));
    EXPECT_EQ(standin::CodePage(standin::CodePageForCharSet(c.charSet))[c.byte], c.expected);
  }
}

TEST(CharacterSets, HighBitCharactersAreTheirOwnGlyphs) {
  const LOGFONTA latin = Font("DejaVu Sans", -20);
  const Rendered e = Render("e", &latin), eAcute = Render("\xE9", &latin);
  const Rendered undefined = Render("\x81", &latin), alsoUndefined = Render("\x8D", &latin);
  ASSERT_TRUE(eAcute.prepared && undefined.prepared);
  // 0x81 has no character in 1252: the face's missing-glyph box, the same for every such byte.
  EXPECT_EQ(undefined.picture, alsoUndefined.picture);
  EXPECT_NE(eAcute.picture, undefined.picture) << Show(eAcute.picture) << Show(undefined.picture);
  EXPECT_NE(eAcute.picture, e.picture);

  // The character set picks the page: 0xC0 is Cyrillic A in 1251, A with grave in 1252.
  const LOGFONTA cyrillic = Font("DejaVu Sans", -20, FW_NORMAL, RUSSIAN_CHARSET);
  EXPECT_EQ(Render("\xC0", &cyrillic).picture, Render("A", &cyrillic).picture);
  EXPECT_NE(Render("\xC0", &cyrillic).picture, Render("\xC0", &latin).picture);
  EXPECT_NE(Render("\xC1", &cyrillic).picture, Render("\xC1", &latin).picture);  // Be, A acute
  EXPECT_NE(Render("\xC1", &cyrillic).picture, undefined.picture);
  const LOGFONTA hebrew = Font("DejaVu Sans", -20, FW_NORMAL, HEBREW_CHARSET);
  EXPECT_NE(Render("\xE0", &hebrew).picture, Render("\xE0", &latin).picture);
  EXPECT_NE(Render("\xE0", &hebrew).picture, undefined.picture);
}

TEST(Cache, TheSameDescriptionAgainNeedsNoLookup) {
  LOGFONTA font = Font("Liberation Mono", -31);
  HFONT first = gdi.CreateFontIndirectA(&font);
  const standin::FontStats before = standin::CountFontWork();
  // Bytes after the face name's terminator are not part of the description.
  font.lfFaceName[20] = 'x';
  HFONT second = gdi.CreateFontIndirectA(&font);
  const standin::FontStats after = standin::CountFontWork();
  EXPECT_EQ(after.faceMatches, before.faceMatches);
  EXPECT_EQ(after.faceLoads, before.faceLoads);
  EXPECT_EQ(after.cacheHits, before.cacheHits + 1);
  EXPECT_EQ(after.fontsCreated, before.fontsCreated + 1);
  // Any other field makes another font.
  font.lfUnderline = 1;
  HFONT third = gdi.CreateFontIndirectA(&font);
  EXPECT_EQ(standin::CountFontWork().faceMatches, after.faceMatches + 1);
  for (HFONT made : {first, second, third}) EXPECT_TRUE(gdi.DeleteObject(made));
}

// The cache keeps exactly kCapacity descriptions, the least recently used going first.
TEST(Cache, KeepsExactlyItsCapacity) {
  ASSERT_EQ(standin::kFontCacheCapacity, 32u);
  HDC warm = gdi.CreateCompatibleDC(nullptr);  // the stock font, before counting starts
  gdi.DeleteDC(warm);
  auto make = [](const LOGFONTA& font) {
    HFONT made = gdi.CreateFontIndirectA(&font);
    EXPECT_NE(made, nullptr);
    gdi.DeleteObject(made);
  };
  // Sizes no other test asks for, so each is a new description.
  int next = 101;
  auto others = [&](int count) {
    for (int i = 0; i < count; ++i) make(Font("DejaVu Serif", -(next++)));
  };
  const LOGFONTA watched = Font("DejaVu Serif", -100);
  make(watched);
  others(31);  // the watched font and 31 others: 32 in all
  long matches = standin::CountFontWork().faceMatches;
  make(watched);
  EXPECT_EQ(standin::CountFontWork().faceMatches, matches) << "evicted with 32 kept";
  others(32);  // the 33rd description since it was last used pushes it out
  matches = standin::CountFontWork().faceMatches;
  make(watched);
  EXPECT_EQ(standin::CountFontWork().faceMatches, matches + 1) << "kept beyond 32";
}

TEST(Cache, IsBoundedAndAFontOutlivesItsEviction) {
  const LOGFONTA kept = Font("Liberation Serif", -29);
  HFONT held = gdi.CreateFontIndirectA(&kept);
  const SIZE box = Measure("Kept", kept);
  // Forty other sizes push it out of the cache.
  for (int size = 50; size < 90; ++size) {
    const LOGFONTA other = Font("Liberation Serif", -size);
    HFONT made = gdi.CreateFontIndirectA(&other);
    ASSERT_NE(made, nullptr);
    gdi.DeleteObject(made);
  }
  HDC dc = gdi.CreateCompatibleDC(nullptr);
  HGDIOBJ old = gdi.SelectObject(dc, held);
  SIZE again{};
  EXPECT_TRUE(gdi.GetTextExtentPoint32A(dc, "Kept", 4, &again));
  EXPECT_EQ(again.cx, box.cx);
  EXPECT_EQ(again.cy, box.cy);
  gdi.SelectObject(dc, old);
  gdi.DeleteDC(dc);
  const long matches = standin::CountFontWork().faceMatches;
  HFONT reopened = gdi.CreateFontIndirectA(&kept);
  EXPECT_EQ(standin::CountFontWork().faceMatches, matches + 1);
  gdi.DeleteObject(reopened);
  gdi.DeleteObject(held);
}

}  // namespace
}  // namespace textburn::test
