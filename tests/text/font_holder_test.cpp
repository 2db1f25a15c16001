/*
 * Checks which GDI calls a FontHolder makes and which handles it keeps while its font is created,
 * selected and freed. A table of cases drives one test body: the case acts on a holder, the fake's
 * log and the three handles are compared, then the holder is destroyed and the calls of its
 * destruction are compared separately. The fake's fault list and live-object count close each
 * case, so a leaked font or one deleted while selected fails it even where the expected log would
 * not tell.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/recording_gdi.h"
#include "text/font_holder.h"

namespace textburn {
namespace {

using Log = std::vector<std::string>;
using test::RecordingGdi;

// The fields set here are all nonzero, so that one dropped on its way to the platform shows in a
// byte comparison.
LOGFONTA Description(const char* face, LONG height) {
  LOGFONTA d{};
  d.lfHeight = height;
  d.lfWeight = 700;
  d.lfItalic = 1;
  d.lfCharSet = 204;
  d.lfQuality = 4;
  d.lfPitchAndFamily = 0x31;
  // Copies at most 31 characters. The structure starts zeroed, so the name stays terminated and
  // its unused tail compares equal.
  std::strncpy(d.lfFaceName, face, sizeof d.lfFaceName - 1);
  return d;
}

// The three handles of a holder, as the fake names them.
struct Handles {
  std::string dc;
  std::string fontHandle;
  std::string previous;
};

// The two logs are kept apart to show what the holder does when asked and what it leaves to its
// destructor.
struct HolderCase {
  const char* name;
  const char* failing;  // a call that fails every time, or null
  std::function<void(FontHolder&, HDC)> act;
  Log actLog;
  Handles after;   // once `act` has run
  Log destroyLog;  // what the holder's destruction calls
};

class FontHolderLog : public testing::TestWithParam<HolderCase> {};

TEST_P(FontHolderLog, CallsAndHandles) {
  const HolderCase& c = GetParam();
  RecordingGdi fake;
  HDC dc = fake.Api().CreateCompatibleDC(nullptr);
  ASSERT_EQ(fake.Name(dc), "dc1");
  // Drops the line for creating the context, so the expected logs hold the holder's own calls
  // only. The planned failure comes after that creation too.
  fake.ClearLog();
  if (c.failing) fake.FailCall(c.failing);
  {
    // The inner block ends the holder before the context is deleted, as its destructor may still
    // have to select the old font back into it.
    FontHolder holder(fake.Api());
    c.act(holder, dc);
    EXPECT_EQ(fake.Log(), c.actLog);
    EXPECT_EQ(fake.Name(holder.Dc()), c.after.dc);
    EXPECT_EQ(fake.Name(holder.FontHandle()), c.after.fontHandle);
    EXPECT_EQ(fake.Name(holder.Previous()), c.after.previous);
    fake.ClearLog();
  }
  EXPECT_EQ(fake.Log(), c.destroyLog);
  // If the holder had left its font selected, the fake would note a fault here.
  fake.Api().DeleteDC(dc);
  EXPECT_EQ(fake.Faults(), Log{});
  EXPECT_EQ(fake.LiveObjects(), 0);
}

const HolderCase kHolderCases[] = {
    {"NeverCreated", nullptr, [](FontHolder&, HDC) {}, {}, {"null", "null", "null"}, {}},
    {"CreatedAndSelected",
     nullptr,
     [](FontHolder& h, HDC dc) {
       h.Create(Description("Courier New", -20));
       h.Select(dc);
     },
     {"CreateFontIndirectA(\"Courier New\", -20) -> font1", "SelectObject(dc1, font1) -> font0"},
     {"dc1", "font1", "font0"},
     {"SelectObject(dc1, font0) -> font1", "DeleteObject(font1) -> 1"}},
    {"CreatedNotSelected",
     nullptr,
     [](FontHolder& h, HDC) { h.Create(Description("Courier New", -20)); },
     {"CreateFontIndirectA(\"Courier New\", -20) -> font1"},
     {"null", "font1", "null"},
     {"DeleteObject(font1) -> 1"}},
    {"SelectIntoNullDc",
     nullptr,
     [](FontHolder& h, HDC) {
       h.Create(Description("Courier New", -20));
       // A null context must be turned away by the holder itself: no SelectObject call is
       // expected, only the font's creation.
       h.Select(nullptr);
     },
     {"CreateFontIndirectA(\"Courier New\", -20) -> font1"},
     {"null", "font1", "null"},
     {"DeleteObject(font1) -> 1"}},
    {"CreateAgainWhileSelected",
     nullptr,
     [](FontHolder& h, HDC dc) {
       h.Create(Description("Courier New", -20));
       h.Select(dc);
       // The first font is selected out and deleted before the second is made. The context is
       // remembered but font2 is not selected into it, so destruction has only a deletion to do.
       h.Create(Description("Times New Roman", 30));
     },
     {"CreateFontIndirectA(\"Courier New\", -20) -> font1", "SelectObject(dc1, font1) -> font0",
      "SelectObject(dc1, font0) -> font1", "DeleteObject(font1) -> 1",
      "CreateFontIndirectA(\"Times New Roman\", 30) -> font2"},
     {"dc1", "font2", "null"},
     {"DeleteObject(font2) -> 1"}},
    {"FreedTwice",
     nullptr,
     [](FontHolder& h, HDC dc) {
       h.Create(Description("Courier New", -20));
       h.Select(dc);
       h.Free();
       // The second Free adds no calls. The context is still remembered, while the font and the
       // previous font are null.
       h.Free();
     },
     {"CreateFontIndirectA(\"Courier New\", -20) -> font1", "SelectObject(dc1, font1) -> font0",
      "SelectObject(dc1, font0) -> font1", "DeleteObject(font1) -> 1"},
     {"dc1", "null", "null"},
     {}},
    {"FontRefused",
     "CreateFontIndirectA",
     [](FontHolder& h, HDC dc) {
       h.Create(Description("Courier New", -20));
       // With no font to select, Select makes no call and does not even remember the context.
       h.Select(dc);
     },
     {"CreateFontIndirectA(\"Courier New\", -20) -> null"},
     {"null", "null", "null"},
     {}},
    {"SelectionRefused",
     "SelectObject",
     [](FontHolder& h, HDC dc) {
       h.Create(Description("Courier New", -20));
       // The context is remembered but there is no previous font, so destruction deletes font1
       // without trying to select anything back.
       h.Select(dc);
     },
     {"CreateFontIndirectA(\"Courier New\", -20) -> font1", "SelectObject(dc1, font1) -> null"},
     {"dc1", "font1", "null"},
     {"DeleteObject(font1) -> 1"}},
};

INSTANTIATE_TEST_SUITE_P(FontHolder, FontHolderLog, testing::ValuesIn(kHolderCases),
                         [](const testing::TestParamInfo<HolderCase>& tested) {
                           // GoogleTest builds the test's name from this, so case names must be
                           // unique and made of letters and digits.
                           return std::string(tested.param.name);
                         });

TEST(FontHolder, CreateKeepsAndPassesTheWholeDescription) {
  RecordingGdi fake;
  const LOGFONTA given = Description("Courier New", -20);
  {
    FontHolder holder(fake.Api());
    holder.Create(given);
    // The holder's own copy is checked here and the copy that reached the platform below, each
    // over the whole structure.
    EXPECT_EQ(std::memcmp(&holder.Description(), &given, sizeof given), 0);
  }
  ASSERT_EQ(fake.FontDescriptions().size(), 1u);
  EXPECT_EQ(std::memcmp(&fake.FontDescriptions()[0], &given, sizeof given), 0);
}

}  // namespace
}  // namespace textburn
