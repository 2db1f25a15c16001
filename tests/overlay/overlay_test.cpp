/*
 * Checks the state of a text overlay as a host drives it: setters store the text, font, colour,
 * position and frame layout, a pixel format code builds the writer, and Process paints the mask
 * through that writer. OverlaySeam lets the tests read and change what the object holds, and
 * InstallMask gives it a mask and makes it ready without a call to Prepare. Process paints only
 * when readiness, writer, mask and layout are all in place, so the tests that paint set these up
 * first. Release frees the writer, text and mask but leaves the other settings, which is why later
 * calls depend on what came before it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "overlay/overlay_seam.h"
#include "overlay/text_overlay.h"
#include "support/ascii_mask.h"

namespace textburn {
namespace {

// Pairs CreateOverlay with DestroyOverlay, so a test that stops early at a failed ASSERT still
// hands its object back the right way. unique_ptr does not call the deleter for a null pointer.
struct Destroy {
  void operator()(TextOverlay* overlay) const { DestroyOverlay(overlay); }
};
using Overlay = std::unique_ptr<TextOverlay, Destroy>;

Overlay Make() { return Overlay(CreateOverlay(PlatformGdi())); }

// What a host sees of a fresh object: the empty text, and once it has a writer and a mask, the
// text in green 128 at the picture's top-left corner, on every frame from the first.
TEST(Overlay, FreshObjectPaintsGreenAtTheOriginOnEveryFrame) {
  Overlay o = Make();
  ASSERT_NE(o, nullptr);
  ASSERT_NE(OverlaySeam::Text(*o), nullptr);
  EXPECT_STREQ(OverlaySeam::Text(*o), "");
  EXPECT_EQ(OverlaySeam::PixelFormat(*o), 0);
  // Two 24-bit pixels take 6 bytes, padded to a stride of 8, so two rows fill the 16-byte buffer.
  // The negative height means top-down rows, which puts the top-left pixel at byte 0.
  const std::int32_t w = 2, h = -2;
  const std::uint16_t bits = 24;
  o->SetFrameFormat(&w, &h, &bits);
  o->SetPixelFormat(Rgb24);
  test::InstallMask(*o, {"#"});
  for (int frame = 0; frame < 3; ++frame) {
    std::vector<std::uint8_t> pixels(16, 0x33);
    ASSERT_EQ(o->Process(pixels.data()), 1) << "frame " << frame;
    std::vector<std::uint8_t> expected(16, 0x33);
    // Pixel bytes run blue, green, red, so green 128 is the middle one. The bytes after these
    // three must keep 0x33, row padding included.
    expected[0] = 0;
    expected[1] = 128;
    expected[2] = 0;
    EXPECT_EQ(pixels, expected) << "frame " << frame;
  }
}

// No setter has run here, so Process must turn the frame away before it writes a byte or counts
// the frame.
TEST(Overlay, FreshObjectNeitherPreparesNorPaints) {
  Overlay o = Make();
  EXPECT_EQ(o->Prepare(), 0);
  std::uint8_t frame[64];
  std::memset(frame, 0x33, sizeof frame);
  EXPECT_EQ(o->Process(frame), 0);
  for (std::uint8_t byte : frame) ASSERT_EQ(byte, 0x33);
  EXPECT_EQ(OverlaySeam::FrameCounter(*o), 0);
}

TEST(Overlay, SetTextKeepsACopyOfAtMostLengthCharacters) {
  const char six[] = "abcdef";
  // The length is an upper bound and a terminator ends the copy sooner: "abcdef" with 3 gives
  // "abc", while "ab" with 10 gives "ab". A null source, and a length of zero or less, store an
  // empty string and not a null pointer.
  const struct {
    const char* source;
    std::int32_t length;
    const char* stored;
  } kCases[] = {
      {six, 3, "abc"},
      {"ab", 10, "ab"},
      {six, 6, "abcdef"},
      {nullptr, 5, ""},
      {six, 0, ""},
      {six, -1, ""},
      {six, std::numeric_limits<std::int32_t>::min(), ""},
      // A huge length must not make the copy fail: only what is copied is allocated.
      {"short", std::numeric_limits<std::int32_t>::max(), "short"},
      {"\xE9t\xE9", 3, "\xE9t\xE9"},
  };
  for (const auto& c : kCases) {
    Overlay o = Make();
    o->SetText(c.source, c.length);
    ASSERT_NE(OverlaySeam::Text(*o), nullptr);
    EXPECT_STREQ(OverlaySeam::Text(*o), c.stored) << "length " << c.length;
  }
}

TEST(Overlay, SetTextCopiesSoTheHostMayReuseItsBuffer) {
  Overlay o = Make();
  char source[] = "hello";
  o->SetText(source, 5);
  // The new text has the same five characters, so it fits the array. An overlay that had kept only
  // the pointer would now read "HELLO".
  std::strcpy(source, "HELLO");
  EXPECT_STREQ(OverlaySeam::Text(*o), "hello");
  EXPECT_NE(OverlaySeam::Text(*o), source);
}

TEST(Overlay, SetTextLeavesReadinessAndMaskAlone) {
  Overlay o = Make();
  o->SetPixelFormat(Rgb24);
  test::InstallMask(*o, {"#."});
  // Comparing the address as well as the picture tells an untouched mask from one rebuilt with the
  // same pixels.
  const std::uint8_t* mask = OverlaySeam::Mask(*o).bits.get();
  o->SetText("other", 5);
  EXPECT_EQ(OverlaySeam::Ready(*o), 1);
  EXPECT_EQ(OverlaySeam::Mask(*o).bits.get(), mask);
  EXPECT_EQ(test::MaskPicture(*o), (test::Picture{"#."}));
}

TEST(Overlay, SetFontStoresTheWholeDescriptionButItsAngles) {
  Overlay o = Make();
  // Each field gets a nonzero value, so one that is lost or left at its default shows up in the
  // comparison of the whole structure.
  LOGFONTA given{};
  given.lfHeight = -24;
  given.lfWidth = 7;
  given.lfEscapement = 900;
  given.lfOrientation = 450;
  given.lfWeight = 700;
  given.lfItalic = 1;
  given.lfUnderline = 1;
  given.lfStrikeOut = 1;
  given.lfCharSet = 204;
  given.lfOutPrecision = 3;
  given.lfClipPrecision = 2;
  given.lfQuality = 5;
  given.lfPitchAndFamily = 0x31;
  std::memset(given.lfFaceName, 'Z', sizeof given.lfFaceName);  // unterminated, stored as is
  o->SetFont(given);

  LOGFONTA expected = given;
  expected.lfEscapement = 0;
  expected.lfOrientation = 0;
  // A byte comparison is needed because the face name has no terminator, so string functions would
  // read past its end.
  EXPECT_EQ(std::memcmp(&OverlaySeam::Font(*o), &expected, sizeof expected), 0);
}

TEST(Overlay, ColourSetBeforeTheWriterReachesTheWriter) {
  Overlay o = Make();
  o->SetColor(200, 100, 50);
  // No format is chosen yet, so there is no writer to take the colour. The overlay must remember
  // it and pass it on when SetPixelFormat builds one.
  EXPECT_EQ(OverlaySeam::Writer(*o), nullptr);
  o->SetPixelFormat(Rgb565);
  const PixelWriter* writer = OverlaySeam::Writer(*o);
  ASSERT_NE(writer, nullptr);
  std::uint8_t pixel[2] = {};
  writer->WritePixel(pixel);
  // The 565 value is 200/8 = 25 in the top five bits, 100/4 = 25 in the middle six and 50/8 = 6 in
  // the low five: 51200 + 800 + 6 = 0xCB26. It is stored low byte first, hence the shift of
  // pixel[1].
  EXPECT_EQ(pixel[1] << 8 | pixel[0], 0xCB26);
  o->SetColor(255, 255, 255);  // and later changes follow at once
  writer->WritePixel(pixel);
  EXPECT_EQ(pixel[1] << 8 | pixel[0], 0xFFFF);
}

// A sequence of SetPixelFormat codes and Releases, and what the object holds after it.
TEST(Overlay, PixelFormatSequences) {
  // A code that has no writer, such as 6 or -1, is still stored and drops the writer built before
  // it. The letter 'R' is 82 as an int, so it cannot be taken for one of the codes listed here.
  const struct {
    std::vector<int> steps;  // a code, or 'R' for Release
    int pixelFormat;
    int bytesPerPixel;  // 0: no writer
  } kCases[] = {
      {{0}, 0, 0},
      {{4}, 4, 3},
      {{2, 5}, 5, 4},
      {{3, 6}, 6, 0},
      {{3, -1}, -1, 0},
      {{4, 'R'}, 4, 0},        // Release keeps the code...
      {{4, 'R', 4}, 4, 0},     // ...so the same code builds nothing...
      {{4, 'R', 0, 4}, 4, 3},  // ...until another code came first
      {{4, 'R', 1}, 1, 1},
      {{7, 4}, 4, 3},
  };
  for (const auto& c : kCases) {
    Overlay o = Make();
    // Collects the steps taken, so that a failed check names the sequence and not just the final
    // values.
    std::string trail;
    for (int step : c.steps) {
      if (step == 'R') {
        o->Release();
        trail += " Release";
      } else {
        o->SetPixelFormat(step);
        trail += " " + std::to_string(step);
      }
    }
    EXPECT_EQ(OverlaySeam::PixelFormat(*o), c.pixelFormat) << trail;
    const PixelWriter* writer = OverlaySeam::Writer(*o);
    if (c.bytesPerPixel == 0) {
      EXPECT_EQ(writer, nullptr) << trail;
    } else {
      ASSERT_NE(writer, nullptr) << trail;
      EXPECT_EQ(writer->BytesPerPixel(), c.bytesPerPixel) << trail;
    }
  }
}

TEST(Overlay, SameCodeTwiceKeepsTheSameWriter) {
  Overlay o = Make();
  o->SetPixelFormat(Rgb24);
  const PixelWriter* first = OverlaySeam::Writer(*o);
  // The colour changes between the two calls so that Red() also shows the kept writer is the one
  // still being updated.
  o->SetColor(1, 2, 3);
  o->SetPixelFormat(Rgb24);
  EXPECT_EQ(OverlaySeam::Writer(*o), first);
  EXPECT_EQ(first->Red(), 1);
}

TEST(Overlay, NewWriterHoldsTheCurrentColourAtOnce) {
  Overlay o = Make();
  o->SetPixelFormat(Rgb555);
  o->SetColor(9, 8, 7);
  o->SetPixelFormat(Rgb32);
  // Starts at 1 so that the fourth byte, which Rgb32 must write as 0, cannot pass by being left
  // alone.
  std::uint8_t pixel[4] = {1, 1, 1, 1};
  OverlaySeam::Writer(*o)->WritePixel(pixel);
  EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]}),
            (std::vector<int>{7, 8, 9, 0}));
}

TEST(Overlay, ReleaseFreesWriterTextAndMaskAndKeepsTheRest) {
  Overlay o = Make();
  o->SetPixelFormat(Rgb24);
  o->SetText("abc", 3);
  o->SetPosition(4, 5);
  test::InstallMask(*o, {"##", "#."});
  o->Release();
  EXPECT_EQ(OverlaySeam::Writer(*o), nullptr);
  EXPECT_EQ(OverlaySeam::Text(*o), nullptr);
  EXPECT_EQ(OverlaySeam::Mask(*o).bits, nullptr);
  // Readiness, format code and mask sizes outlive the memory they describe. Code that uses the
  // mask or writer must therefore test those pointers and not rely on the ready flag.
  EXPECT_EQ(OverlaySeam::Ready(*o), 1);
  EXPECT_EQ(OverlaySeam::PixelFormat(*o), Rgb24);
  EXPECT_EQ(OverlaySeam::Mask(*o).width, 2);
  EXPECT_EQ(OverlaySeam::Mask(*o).stride, 4);

  std::uint8_t frame[64] = {};
  // Gives the object a layout that matches its format, so that the refusal below comes from the
  // released parts and not from a missing layout.
  const std::int32_t w = 4, h = 4;
  const std::uint16_t bits = 24;
  o->SetFrameFormat(&w, &h, &bits);
  EXPECT_EQ(o->Process(frame), 0);
  EXPECT_EQ(o->Prepare(), 0);
  // The failed Prepare, not Release, is what cleared the flag.
  EXPECT_EQ(OverlaySeam::Ready(*o), 0);
  o->Release();  // twice, then destruction: nothing is freed twice
}

TEST(Overlay, ResetStateClearsReadinessAndCounter) {
  Overlay o = Make();
  OverlaySeam::Ready(*o) = 1;
  OverlaySeam::FrameCounter(*o) = 17;
  EXPECT_EQ(o->ResetState(), 1);
  EXPECT_EQ(OverlaySeam::Ready(*o), 0);
  EXPECT_EQ(OverlaySeam::FrameCounter(*o), 0);
}

// The object reaches its own operations through its table, so a derived object sees them.
class RecordingOverlay : public TextOverlay {
 public:
  RecordingOverlay() : TextOverlay(PlatformGdi()) {}
  void CreatePixelWriter() override {
    log += "CreatePixelWriter ";
    TextOverlay::CreatePixelWriter();
  }
  // Does not forward to the base, unlike the other overrides. The angle given to SetFont thus
  // stays visible, which proves that the virtual call was made.
  void NormalizeFont() override { log += "NormalizeFont "; }
  std::int32_t CheckFrameWindow() override {
    log += "CheckFrameWindow ";
    return TextOverlay::CheckFrameWindow();
  }
  std::int32_t DrawMask(std::uint8_t* frame) override {
    log += "DrawMask ";
    return TextOverlay::DrawMask(frame);
  }
  std::int32_t AdvanceFrame() override {
    log += "AdvanceFrame ";
    return TextOverlay::AdvanceFrame();
  }
  // Names in call order, each followed by a space, so one string comparison checks both which
  // operations ran and in what order.
  std::string log;
};

TEST(Overlay, OwnOperationsAreCalledThroughTheTable) {
  RecordingOverlay o;
  o.SetPixelFormat(Rgb32);
  LOGFONTA font{};
  font.lfEscapement = 900;
  o.SetFont(font);
  EXPECT_EQ(OverlaySeam::Font(o).lfEscapement, 900);  // the override replaced the normalisation
  // Eight 32-bit pixels make rows of 32 bytes, and two rows fill the 64-byte frame.
  const std::int32_t w = 8, h = 2;
  const std::uint16_t bits = 32;
  o.SetFrameFormat(&w, &h, &bits);
  test::InstallMask(o, {"#"});
  std::vector<std::uint8_t> frame(64);
  EXPECT_EQ(o.Process(frame.data()), 1);
  EXPECT_EQ(o.log, "CreatePixelWriter NormalizeFont CheckFrameWindow DrawMask AdvanceFrame ");
  o.log.clear();
  // The counter stands at 1 after the first frame, so a start of 5 puts the next one outside the
  // window. Neither DrawMask nor AdvanceFrame may be reached then.
  OverlaySeam::Window(o).startFrame = 5;
  EXPECT_EQ(o.Process(frame.data()), 0);
  EXPECT_EQ(o.log, "CheckFrameWindow ");
  o.Release();
}

// A host may change its frame layout in mid-stream without preparing the text again or restarting
// the count.
TEST(Overlay, NewFrameFormatKeepsCounterMaskAndWriter) {
  Overlay o = Make();
  o->SetPixelFormat(Rgb24);
  test::InstallMask(*o, {"#"});
  OverlaySeam::FrameCounter(*o) = 7;
  const PixelWriter* writer = OverlaySeam::Writer(*o);
  const std::int32_t w = 10, h = 10;
  const std::uint16_t bits = 24;
  o->SetFrameFormat(&w, &h, &bits);
  EXPECT_EQ(OverlaySeam::FrameCounter(*o), 7);
  EXPECT_EQ(OverlaySeam::Ready(*o), 1);
  EXPECT_EQ(OverlaySeam::Writer(*o), writer);
  EXPECT_NE(OverlaySeam::Mask(*o).bits, nullptr);
}

// A host that passes a null address must not take its process down: the call changes nothing,
// and frames are painted with the layout given before.
TEST(Overlay, SetFrameFormatWithANullAddressKeepsTheLayout) {
  // The second set differs from the first in width, pixel size and row order, so a call that took
  // over even one value before it met the null address would be caught below.
  const std::int32_t width = 4, height = -2, otherWidth = 2, otherHeight = 2;
  const std::uint16_t bits = 24, otherBits = 32;
  const struct {
    const char* name;
    const std::int32_t* width;
    const std::int32_t* height;
    const std::uint16_t* bitCount;
  } kCases[] = {
      {"all three null", nullptr, nullptr, nullptr},
      {"height null", &otherWidth, nullptr, &otherBits},
      {"width null", nullptr, &otherHeight, &otherBits},
      {"bit count null", &otherWidth, &otherHeight, nullptr},
  };
  for (const auto& c : kCases) {
    Overlay o = Make();
    o->SetFrameFormat(&width, &height, &bits);
    o->SetPixelFormat(Rgb24);
    o->SetPosition(1, 1);
    test::InstallMask(*o, {"#"});
    o->SetFrameFormat(c.width, c.height, c.bitCount);
    const FrameLayout& layout = OverlaySeam::Layout(*o);
    EXPECT_EQ(layout.width, 4) << c.name;
    // The layout holds the height without its sign. The row order is kept apart in bottomUp.
    EXPECT_EQ(layout.height, 2) << c.name;
    EXPECT_EQ(layout.stride, 12) << c.name;
    EXPECT_EQ(layout.bitCount, 24) << c.name;
    EXPECT_FALSE(layout.bottomUp) << c.name;
    // Top-down rows of 12 bytes: picture pixel 1,1 starts at byte 12 + 3.
    std::vector<std::uint8_t> frame(24, 0x33);
    EXPECT_EQ(o->Process(frame.data()), 1) << c.name;
    std::vector<std::uint8_t> expected(24, 0x33);
    expected[15] = 0;
    expected[16] = 128;
    expected[17] = 0;
    EXPECT_EQ(frame, expected) << c.name;
  }
}

}  // namespace
}  // namespace textburn
