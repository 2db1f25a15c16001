// The fake itself: the rest of this suite trusts an empty fault list and a live count of 0, so
// the fake must see each kind of misuse those stand for.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/recording_gdi.h"

namespace textburn {
namespace {

using Log = std::vector<std::string>;
using test::RecordingGdi;

// One sequence of calls on a fresh fake, with the full log, the full fault list and the live count
// it must leave. A misused call is normally logged with its result as well as reported as a fault,
// so the two lists are compared separately.
struct Script {
  const char* name;
  std::function<void(RecordingGdi&, const GdiApi&)> run;
  Log log;
  Log faults;
  // Contexts, fonts and bitmaps created and not successfully deleted. The font0 and bitmap0 that a
  // context starts with are not counted.
  int live;
};

// Names the case in failure messages, instead of a dump of the struct's bytes.
void PrintTo(const Script& script, std::ostream* out) { *out << script.name; }

// Makes a one-bit bitmap with no initial contents, which is why the logs show 0, null, null. The
// final 0 is logged as DIB_RGB_COLORS.
HBITMAP Bitmap(const GdiApi& gdi, HDC dc, LONG width, LONG height) {
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 1;
  return gdi.CreateDIBitmap(dc, &header, 0, nullptr, nullptr, 0);
}

// Numbers in the expected logs run from 1 for each kind of object, so dc1, font1 and bitmap1 can
// exist together.
const Script kScripts[] = {
    {"SelectionSwapsObjectsOfOneKind",
     [](RecordingGdi&, const GdiApi& gdi) {
       HDC dc = gdi.CreateCompatibleDC(nullptr);
       LOGFONTA d{};
       HFONT font = gdi.CreateFontIndirectA(&d);
       HBITMAP bitmap = Bitmap(gdi, dc, 2, 2);
       // Each selection hands back the previous object of the same kind. Both must be put back
       // before the deletions below, or the fake refuses to delete the font and bitmap.
       HGDIOBJ oldFont = gdi.SelectObject(dc, font);
       HGDIOBJ oldBitmap = gdi.SelectObject(dc, bitmap);
       gdi.SelectObject(dc, oldFont);
       gdi.SelectObject(dc, oldBitmap);
       gdi.DeleteObject(font);
       gdi.DeleteObject(bitmap);
       gdi.DeleteDC(dc);
     },
     {"CreateCompatibleDC(null) -> dc1", "CreateFontIndirectA(\"\", 0) -> font1",
      "CreateDIBitmap(dc1, 2x2 1-bit, 0, null, null, DIB_RGB_COLORS) -> bitmap1",
      "SelectObject(dc1, font1) -> font0", "SelectObject(dc1, bitmap1) -> bitmap0",
      "SelectObject(dc1, font0) -> font1", "SelectObject(dc1, bitmap0) -> bitmap1",
      "DeleteObject(font1) -> 1", "DeleteObject(bitmap1) -> 1", "DeleteDC(dc1) -> 1"},
     {},
     0},
    {"DeleteWhileSelected",
     [](RecordingGdi&, const GdiApi& gdi) {
       HDC dc = gdi.CreateCompatibleDC(nullptr);
       LOGFONTA d{};
       HFONT font = gdi.CreateFontIndirectA(&d);
       gdi.SelectObject(dc, font);
       // The refused deletion returns 0 and leaves font1 alive. Deleting the context then succeeds
       // but adds a second fault, so the live count ends at 1, for the font.
       gdi.DeleteObject(font);
       gdi.DeleteDC(dc);
     },
     {"CreateCompatibleDC(null) -> dc1", "CreateFontIndirectA(\"\", 0) -> font1",
      "SelectObject(dc1, font1) -> font0", "DeleteObject(font1) -> 0", "DeleteDC(dc1) -> 1"},
     {"DeleteObject(font1) while it is still selected", "DeleteDC(dc1) with font1 still selected"},
     1},
    {"ReadBackWhileSelected",
     [](RecordingGdi&, const GdiApi& gdi) {
       HDC dc = gdi.CreateCompatibleDC(nullptr);
       HBITMAP bitmap = Bitmap(gdi, dc, 8, 1);
       gdi.SelectObject(dc, bitmap);
       // BITMAPINFO has room for one colour, while a one-bit image has a table of two. The extra
       // member provides the space for the second entry.
       struct {
         BITMAPINFO info;
         RGBQUAD white;
       } description{};
       description.info.bmiHeader.biWidth = 8;
       description.info.bmiHeader.biHeight = 1;
       description.info.bmiHeader.biBitCount = 1;
       std::uint8_t row[4] = {};
       // Nothing is cleaned up after the refused read, so the context and the bitmap make the live
       // count 2.
       gdi.GetDIBits(dc, bitmap, 0, 1, row, &description.info, 0);
     },
     {"CreateCompatibleDC(null) -> dc1",
      "CreateDIBitmap(dc1, 8x1 1-bit, 0, null, null, DIB_RGB_COLORS) -> bitmap1",
      "SelectObject(dc1, bitmap1) -> bitmap0",
      "GetDIBits(dc1, bitmap1, 0, 1, bits, 8x1 1-bit, DIB_RGB_COLORS) -> 0"},
     {"GetDIBits(dc1, bitmap1, 0, 1, bits, 8x1 1-bit, DIB_RGB_COLORS) while the bitmap is "
      "still selected"},
     2},
    {"StaleHandlesAndNullText",
     [](RecordingGdi&, const GdiApi& gdi) {
       HDC dc = gdi.CreateCompatibleDC(nullptr);
       gdi.DeleteDC(dc);
       SIZE size{};
       // The fake still recognises the deleted handle as dc1, so the fault can name it. The call
       // fails with 0.
       gdi.GetTextExtentPoint32A(dc, "a", 1, &size);
       gdi.lstrlenA(nullptr);
     },
     {"CreateCompatibleDC(null) -> dc1", "DeleteDC(dc1) -> 1",
      "GetTextExtentPoint32A(dc1, \"a\", 1) -> 0", "lstrlenA(null) -> 0"},
     {"GetTextExtentPoint32A: dc1 is not a live dc", "lstrlenA: null text"},
     0},
    {"OnlyTheChosenOccurrenceFails",
     [](RecordingGdi& fake, const GdiApi& gdi) {
       fake.FailCall("CreateCompatibleDC", 2);
       // The second creation returns null, and passing that to DeleteDC is itself a fault. The
       // failed creation uses up no number, so the third context is dc2.
       for (int i = 0; i < 3; ++i) gdi.DeleteDC(gdi.CreateCompatibleDC(nullptr));
     },
     {"CreateCompatibleDC(null) -> dc1", "DeleteDC(dc1) -> 1", "CreateCompatibleDC(null) -> null",
      "DeleteDC(null) -> 0", "CreateCompatibleDC(null) -> dc2", "DeleteDC(dc2) -> 1"},
     {"DeleteDC: null is not a live dc"},
     0},
};

class RecordingGdiScript : public testing::TestWithParam<Script> {};

// The fake is built anew for each script, so numbering restarts at 1 and a failure chosen by one
// script cannot reach the next.
TEST_P(RecordingGdiScript, LogsFaultsAndLiveObjects) {
  const Script& s = GetParam();
  RecordingGdi fake;
  s.run(fake, fake.Api());
  EXPECT_EQ(fake.Log(), s.log);
  EXPECT_EQ(fake.Faults(), s.faults);
  EXPECT_EQ(fake.LiveObjects(), s.live);
}

INSTANTIATE_TEST_SUITE_P(RecordingGdi, RecordingGdiScript, testing::ValuesIn(kScripts),
                         [](const testing::TestParamInfo<Script>& tested) {
                           return std::string(tested.param.name);
                         });

// Checks three limits of a read: scripted bytes come first, the pattern fills the rest, and
// writing stops at the bitmap's last row.
TEST(RecordingGdi, ReadBackWritesScriptedBytesThenThePattern) {
  RecordingGdi fake;
  const GdiApi& gdi = fake.Api();
  HDC dc = gdi.CreateCompatibleDC(nullptr);
  // 40 one-bit pixels take 5 bytes, which padding to a multiple of 4 raises to 8, so two rows take
  // 16 bytes.
  HBITMAP bitmap = Bitmap(gdi, dc, 40, 2);  // rows of 8 bytes
  fake.SetDibBytes({1, 2, 3});
  struct {
    BITMAPINFO info;
    RGBQUAD white;
  } description{};
  description.info.bmiHeader.biWidth = 40;
  description.info.bmiHeader.biHeight = 2;
  description.info.bmiHeader.biBitCount = 1;
  std::vector<std::uint8_t> bits(17, 0xEE);  // one byte more than two rows
  // Five lines are requested but the bitmap has two, so the result is 2 and the 17th byte must
  // keep its 0xEE.
  EXPECT_EQ(gdi.GetDIBits(dc, bitmap, 0, 5, bits.data(), &description.info, 0), 2);
  std::vector<std::uint8_t> expected = {1, 2, 3};
  // The pattern is indexed by position in the whole buffer, so it resumes at PatternByte(3) after
  // the three scripted bytes instead of starting over.
  for (std::size_t i = 3; i < 16; ++i) expected.push_back(RecordingGdi::PatternByte(i));
  expected.push_back(0xEE);
  EXPECT_EQ(bits, expected);
  gdi.DeleteObject(bitmap);
  gdi.DeleteDC(dc);
  EXPECT_EQ(fake.Faults(), Log{});
  EXPECT_EQ(fake.LiveObjects(), 0);
}

}  // namespace
}  // namespace textburn
