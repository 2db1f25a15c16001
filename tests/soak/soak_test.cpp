// A long run of what hosts do: objects made and destroyed, every setting changed again and
// again, Prepare succeeding on the stand-in and failing at each step through the recording
// fake, and frames processed in between. Nothing may be left behind: the heap holds as much at
// the end as at the start, no drawing context, font or bitmap stays alive, and Process never
// allocates.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "overlay/overlay_seam.h"
#include "overlay/text_overlay.h"
#include "platform/standin/standin.h"
#include "soak/allocation_counter.h"
#include "support/guarded_frame.h"
#include "support/recording_gdi.h"

namespace textburn::test {
namespace {

constexpr int kCycles = 100000;
constexpr int kWarmUpCycles = 300;

struct Layout {
  std::int32_t width, height;
  std::uint16_t bitCount;
  std::int32_t code;
};

// Each layout paired with the writer that fits it; neighbours differ in code, so every
// SetPixelFormat below makes a new writer.
const Layout kLayouts[] = {
    {160, 40, 24, Rgb24},   {160, -40, 32, Rgb32}, {161, 40, 16, Rgb555},
    {161, -40, 16, Rgb565}, {99, 40, 8, Indexed8},
};

const char* const kTexts[] = {"Soak test 0123", "\xe9t\xe9 \xfc\xdf", "W",
                              "a much longer line of text for the soak run, with marks !?", ""};

LOGFONTA Font(std::int32_t height, std::int32_t weight, std::uint8_t italic, const char* face) {
  LOGFONTA font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfItalic = italic;
  font.lfEscapement = 900;
  std::strncpy(font.lfFaceName, face, sizeof font.lfFaceName - 1);
  return font;
}

const LOGFONTA kFonts[] = {Font(-16, 400, 0, "DejaVu Sans"), Font(20, 700, 0, "DejaVu Serif"),
                           Font(-12, 400, 1, "Arial"), Font(-14, 400, 0, "DejaVu Sans Mono")};

// Each way a Prepare can stop on the platform, with what it reports then (-1: either).
struct Refusal {
  const char* call;
  std::int32_t prepared;
};
const Refusal kRefusals[] = {
    {"CreateCompatibleDC", 0}, {"CreateFontIndirectA", 1}, {"GetTextExtentPoint32A", -1},
    {"CreateDIBitmap", 0},     {"ExtTextOutA", 0},         {"GetDIBits", 0},
};

struct Tally {
  long unexpectedPrepare = 0;
  long platformObjectsLeft = 0;
  long fakeObjectsLeft = 0;
  long fakeMisuse = 0;
  long allocationFailureMishandled = 0;
  unsigned long processAllocations = 0;
  long painted = 0;
};

class Frames {
 public:
  Frames() {
    for (const Layout& layout : kLayouts) {
      const std::int32_t rows = layout.height < 0 ? -layout.height : layout.height;
      const std::int32_t stride = (layout.bitCount / 8 * layout.width + 3) & ~3;
      frames_.push_back(std::make_unique<GuardedFrame>(std::size_t(rows) * stride, 0x5C));
    }
  }
  std::uint8_t* For(int layout) const { return frames_[layout]->data(); }

 private:
  std::vector<std::unique_ptr<GuardedFrame>> frames_;
};

void SetLayout(TextOverlay& overlay, const Layout& layout) {
  overlay.SetFrameFormat(&layout.width, &layout.height, &layout.bitCount);
}

std::int32_t CountedProcess(TextOverlay& overlay, std::uint8_t* frame, Tally& tally) {
  const unsigned long before = AllocationCalls();
  const std::int32_t painted = overlay.Process(frame);
  tally.processAllocations += AllocationCalls() - before;
  tally.painted += painted;
  return painted;
}

// One cycle on an object of the stand-in: new settings, a Prepare, two frames.
void StandinCycle(TextOverlay& overlay, int i, const Frames& frames, Tally& tally) {
  const int which = i % 5;
  const Layout& layout = kLayouts[which];
  SetLayout(overlay, layout);
  if (i % 7 == 0) {
    // Without a writer Prepare must refuse.
    overlay.SetPixelFormat(9);
    if (overlay.Prepare() != 0) ++tally.unexpectedPrepare;
  }
  overlay.SetPixelFormat(layout.code);
  const char* text = kTexts[(i / 5) % 5];
  overlay.SetText(text, static_cast<std::int32_t>(std::strlen(text)) - (i % 3 == 0 ? 1 : 0));
  overlay.SetColor(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 200);
  overlay.SetPosition(i % 40 - 10, i % 30 - 8);
  if (i % 3 == 0) overlay.SetFont(kFonts[(i / 3) % 4]);
  const std::int32_t prepared = overlay.Prepare();
  if (text[0] != '\0' && text[1] != '\0' && prepared != 1) ++tally.unexpectedPrepare;
  CountedProcess(overlay, frames.For(which), tally);
  overlay.SetPosition(i % 17, i % 13);
  CountedProcess(overlay, frames.For(which), tally);
  if (i % 11 == 0) {
    overlay.Release();
    if (CountedProcess(overlay, frames.For(which), tally) != 0) ++tally.unexpectedPrepare;
    overlay.SetPixelFormat(0);
  }
  const standin::LiveObjects live = standin::CountLiveObjects();
  if (live.dcs || live.fonts || live.bitmaps) ++tally.platformObjectsLeft;
}

// One Prepare on the recording fake, refused at one of its steps.
void RefusalCycle(int i, const Frames& frames, Tally& tally) {
  const Refusal& refusal = kRefusals[i % 6];
  RecordingGdi fake;
  std::unique_ptr<TextOverlay> overlay(CreateOverlay(fake.Api()));
  SetLayout(*overlay, kLayouts[0]);
  overlay->SetPixelFormat(kLayouts[0].code);
  overlay->SetText("refused", 7);
  overlay->SetFont(kFonts[i % 4]);
  fake.FailCall(refusal.call);
  const std::int32_t prepared = overlay->Prepare();
  if (refusal.prepared != -1 && prepared != refusal.prepared) ++tally.unexpectedPrepare;
  CountedProcess(*overlay, frames.For(0), tally);
  if (fake.LiveObjects() != 0) ++tally.fakeObjectsLeft;
  if (!fake.Faults().empty()) ++tally.fakeMisuse;
}

// Allocations that fail: the mask block of a Prepare, then the copy of a text.
void OutOfMemoryCycle(const Frames& frames, Tally& tally) {
  // 999 pixels give 128-byte rows; seven rows make a block no helper of the test asks for.
  constexpr LONG kWidth = 999, kHeight = 7;
  constexpr std::size_t kMaskBytes = 128 * kHeight;
  static const std::string kLongText(301, 'q');
  RecordingGdi fake;
  fake.SetExtent(kWidth, kHeight);
  std::unique_ptr<TextOverlay> overlay(CreateOverlay(fake.Api()));
  SetLayout(*overlay, kLayouts[0]);
  overlay->SetPixelFormat(kLayouts[0].code);
  overlay->SetText("x", 1);
  bool handled = overlay->Prepare() == 1 && OverlaySeam::Mask(*overlay).bits != nullptr;

  FailAllocationsOfSize(kMaskBytes);
  handled = handled && overlay->Prepare() == 0 && OverlaySeam::Mask(*overlay).bits == nullptr;
  FailAllocationsOfSize(0);
  handled = handled && CountedProcess(*overlay, frames.For(0), tally) == 0;

  FailAllocationsOfSize(kLongText.size() + 1);
  overlay->SetText(kLongText.c_str(), static_cast<std::int32_t>(kLongText.size()));
  FailAllocationsOfSize(0);
  // The text is gone and reads as empty; the object goes on working.
  handled = handled && OverlaySeam::Text(*overlay) == nullptr && overlay->Prepare() == 1;
  if (!handled) ++tally.allocationFailureMishandled;
  if (fake.LiveObjects() != 0) ++tally.fakeObjectsLeft;
  if (!fake.Faults().empty()) ++tally.fakeMisuse;
}

void RunCycles(int first, int count, const Frames& frames, Tally& tally) {
  std::unique_ptr<TextOverlay> overlay;
  for (int i = first; i < first + count; ++i) {
    if (i % 1000 == 0 || !overlay) overlay.reset(CreateOverlay(PlatformGdi()));
    StandinCycle(*overlay, i, frames, tally);
    RefusalCycle(i, frames, tally);
    if (i % 4 == 0) OutOfMemoryCycle(frames, tally);
  }
}

// The stand-in keeps each font it opened and each glyph it rendered: let it meet every font,
// the drawing context's own included, and every character before the heap is measured.
void MeetEveryGlyph() {
  for (int font = -1; font < 4; ++font) {
    for (const char* text : kTexts) {
      std::unique_ptr<TextOverlay> overlay(CreateOverlay(PlatformGdi()));
      overlay->SetPixelFormat(Rgb24);
      if (font >= 0) overlay->SetFont(kFonts[font]);
      overlay->SetText(text, static_cast<std::int32_t>(std::strlen(text)));
      overlay->Prepare();
    }
  }
}

// The counter must see the library's own allocations, or "Process never allocated" says nothing.
TEST(Soak, CounterSeesTheLibrarysAllocations) {
  std::unique_ptr<TextOverlay> overlay(CreateOverlay(PlatformGdi()));
  const unsigned long before = AllocationCalls();
  overlay->SetText("counted", 7);
  EXPECT_GT(AllocationCalls(), before);
}

TEST(Soak, HundredThousandCyclesLeaveNothingBehind) {
  const Frames frames;
  MeetEveryGlyph();
  Tally warmUp;
  RunCycles(0, kWarmUpCycles, frames, warmUp);
  const std::size_t heapBefore = HeapInUse();

  Tally tally;
  RunCycles(kWarmUpCycles, kCycles, frames, tally);
  const std::size_t heapAfter = HeapInUse();

  EXPECT_EQ(heapAfter, heapBefore) << "heap bytes in use changed over the run";
  EXPECT_EQ(tally.processAllocations, 0u);
  EXPECT_EQ(tally.allocationFailureMishandled, 0);
  EXPECT_EQ(tally.platformObjectsLeft, 0);
  EXPECT_EQ(tally.fakeObjectsLeft, 0);
  EXPECT_EQ(tally.fakeMisuse, 0);
  EXPECT_EQ(tally.unexpectedPrepare + warmUp.unexpectedPrepare, 0);
  // The run is only worth something if it painted.
  EXPECT_GT(tally.painted, kCycles);
  const standin::LiveObjects live = standin::CountLiveObjects();
  EXPECT_EQ(live.dcs + live.fonts + live.bitmaps, 0);
}

}  // namespace
}  // namespace textburn::test
