// No drawing context, font or bitmap made by a Prepare outlives it, on the real GDI, on the
// way to success and on every way out of a failure; each is selected out before it is deleted.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "counting_gdi.h"
#include "overlay/text_overlay.h"

namespace textburn {
namespace {

using test::GdiService;

class VetoingOverlay : public TextOverlay {
 public:
  using TextOverlay::TextOverlay;
  std::int32_t OnTextMeasured() override { return 0; }
};

struct Path {
  const char* name;
  GdiService failing;
  int onlyCall;  // 0: every call of that service fails
  bool fontSet;
  bool vetoMeasured;
  const char* text;
  int prepared;     // what Prepare returns; -1 where the platform decides
  int objectsMade;  // drawing objects made per Prepare
};

constexpr int kRounds = 1000;

class GdiLifetime : public testing::TestWithParam<Path> {
 protected:
  void SetUp() override { test::ResetLedger(); }
  void TearDown() override { test::ResetLedger(); }
};

TEST_P(GdiLifetime, EveryObjectIsGoneWhenPrepareReturns) {
  const Path& path = GetParam();
  VetoingOverlay vetoing(test::CountingGdi());
  TextOverlay plain(test::CountingGdi());
  TextOverlay& overlay = path.vetoMeasured ? vetoing : plain;
  overlay.SetPixelFormat(Rgb32);
  overlay.SetText(path.text, 100);
  if (path.fontSet) {
    LOGFONTA font{};
    font.lfHeight = -24;
    font.lfWeight = FW_BOLD;
    std::strcpy(font.lfFaceName, "Arial");
    overlay.SetFont(font);
  }
  test::FailService(path.failing, path.onlyCall);

  for (int round = 0; round < kRounds; ++round) {
    test::RestartCallCount();
    const std::int32_t result = overlay.Prepare();
    if (path.prepared >= 0) {
      ASSERT_EQ(result, path.prepared) << "round " << round;
    }
    ASSERT_TRUE(test::Ledger().live.empty())
        << "round " << round << ": " << test::Ledger().live.size() << " objects alive";
    ASSERT_EQ(test::Ledger().deletedWhileSelected, 0) << "round " << round;
    ASSERT_EQ(test::Ledger().deletesOfUnknownObjects, 0) << "round " << round;
  }
  EXPECT_EQ(test::Ledger().made, path.objectsMade * kRounds);
}

// SelectObject calls of one Prepare with a font set: 1 the font in, 2 the bitmap in, 3 the
// bitmap out, 4 the font out.
INSTANTIATE_TEST_SUITE_P(
    RealGdi, GdiLifetime,
    testing::Values(
        Path{"SucceedsWithoutFont", GdiService::None, 0, false, false, "Hello", 1, 2},
        Path{"SucceedsWithFont", GdiService::None, 0, true, false, "Hello", 1, 3},
        Path{"FontRefused", GdiService::CreateFontIndirectA, 0, true, false, "Hello", 1, 2},
        Path{"FontNotSelected", GdiService::SelectObject, 1, true, false, "Hello", 1, 3},
        Path{"NoDrawingContext", GdiService::CreateCompatibleDC, 0, true, false, "Hello", 0, 0},
        Path{"MeasuringFails", GdiService::GetTextExtentPoint32A, 0, true, false, "Hello", 0, 2},
        Path{"MeasuredTextVetoed", GdiService::None, 0, true, true, "Hello", 0, 2},
        Path{"BitmapRefused", GdiService::CreateDIBitmap, 0, true, false, "Hello", 0, 2},
        Path{"BitmapNotSelected", GdiService::SelectObject, 2, true, false, "Hello", -1, 3},
        Path{"DrawingFails", GdiService::ExtTextOutA, 0, true, false, "Hello", 0, 3},
        Path{"ReadBackFails", GdiService::GetDIBits, 0, true, false, "Hello", 0, 3},
        // A text of no width asks GDI for a bitmap of no width.
        Path{"EmptyText", GdiService::None, 0, true, false, "", -1, 2}),
    [](const testing::TestParamInfo<Path>& tested) { return std::string(tested.param.name); });

// The same on the plain platform table, without the ledger: the process's GDI handles run out
// after about 65,000 live objects under Wine, so a Prepare that left a single object behind
// would begin to fail within this many calls.
TEST(RealGdiHandles, PreparesBeyondTheHandleLimitAllSucceed) {
  constexpr int kBeyondHandleLimit = 70000;
  TextOverlay overlay(PlatformGdi());
  overlay.SetPixelFormat(Rgb24);
  overlay.SetText("Hi", 2);
  LOGFONTA font{};
  font.lfHeight = -12;
  std::strcpy(font.lfFaceName, "Arial");
  overlay.SetFont(font);
  for (int round = 0; round < kBeyondHandleLimit; ++round)
    ASSERT_EQ(overlay.Prepare(), 1) << "round " << round;
}

}  // namespace
}  // namespace textburn
