/*
 * Drives the text overlay object through its setters, Prepare, Process and Release, and checks the
 * result mostly by reading its public fields, so a wrong step shows where the state changed and
 * not only in painted pixels. Each test makes its own object, so no state passes from one to the
 * next. Tests that need something to paint install a mask by hand, which leaves the object ready
 * without a font being rendered. A derived class that logs its overrides shows which operations
 * the object reaches through virtual calls, and in what order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "overlay/text_overlay.h"
#include "support/ascii_mask.h"

namespace textburn {
namespace {

// Ends the object through DestroyOverlay, the counterpart of the CreateOverlay call in Make,
// rather than with a plain delete.
struct Destroy {
  void operator()(TextOverlay* overlay) const { DestroyOverlay(overlay); }
};
using Overlay = std::unique_ptr<TextOverlay, Destroy>;

Overlay Make() { return Overlay(CreateOverlay(PlatformGdi())); }

TEST(Overlay, FreshObjectHasItsDefaults) {
  Overlay o = Make();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->writer, nullptr);
  EXPECT_EQ(o->ready, 0);
  EXPECT_EQ(o->paintMode, 1);
  EXPECT_EQ(o->frameCounter, 0);
  EXPECT_EQ(o->startTime, 0.0);
  EXPECT_EQ(o->endTime, -1.0);
  EXPECT_EQ(o->startFrame, 0);
  EXPECT_EQ(o->endFrame, -1);
  // The text starts as an empty string and not as null; null is the state that Release leaves
  // behind.
  ASSERT_NE(o->text, nullptr);
  EXPECT_STREQ(o->text, "");
  EXPECT_EQ(o->maskBits, nullptr);
  EXPECT_EQ((std::vector<int>{o->red, o->green, o->blue}), (std::vector<int>{0, 128, 0}));
  EXPECT_EQ(o->textWidth, 0);
  EXPECT_EQ(o->textHeight, 0);
  EXPECT_EQ(o->x, 0);
  EXPECT_EQ(o->y, 0);
  const LOGFONTA zero{};
  EXPECT_EQ(std::memcmp(&o->font, &zero, sizeof zero), 0);
  EXPECT_EQ(o->fontSet, 0);
  EXPECT_EQ(o->maskStride, 0);
  EXPECT_EQ(o->pixelFormat, 0);
  EXPECT_EQ(o->frameWidth, 0);
  EXPECT_EQ(o->frameHeight, 0);
  EXPECT_EQ(o->frameStride, 0);
  EXPECT_EQ(o->frameBitCount, 0);
  EXPECT_EQ(o->bottomUp, 1);
  EXPECT_EQ(o->frameRate, 25.0);
}

TEST(Overlay, FreshObjectNeitherPreparesNorPaints) {
  Overlay o = Make();
  EXPECT_EQ(o->Prepare(), 0);
  std::uint8_t frame[64];
  // The buffer is filled with a known byte so that a single stray write shows. No frame size has
  // been set either, so Process has to refuse before it touches the pointer.
  std::memset(frame, 0x33, sizeof frame);
  EXPECT_EQ(o->Process(frame), 0);
  for (std::uint8_t byte : frame) ASSERT_EQ(byte, 0x33);
  EXPECT_EQ(o->frameCounter, 0);
}

TEST(Overlay, SetTextKeepsACopyOfAtMostLengthCharacters) {
  const char six[] = "abcdef";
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
  // A fresh object for each case, so a stored text cannot be left over from the case before. The
  // length is an upper limit: "ab" with length 10 stores two characters, and zero, negative or
  // null input stores an empty string.
  for (const auto& c : kCases) {
    Overlay o = Make();
    o->SetText(c.source, c.length);
    ASSERT_NE(o->text, nullptr);
    EXPECT_STREQ(o->text, c.stored) << "length " << c.length;
  }
}

TEST(Overlay, SetTextCopiesSoTheHostMayReuseItsBuffer) {
  Overlay o = Make();
  char source[] = "hello";
  o->SetText(source, 5);
  // Overwriting the source after the call tells a copy from a kept pointer: with a kept pointer,
  // text would now read HELLO.
  std::strcpy(source, "HELLO");
  EXPECT_STREQ(o->text, "hello");
  EXPECT_NE(o->text, source);
}

TEST(Overlay, SetTextLeavesReadinessAndMaskAlone) {
  Overlay o = Make();
  o->SetPixelFormat(Rgb24);
  test::InstallMask(*o, {"#."});
  const std::uint8_t* mask = o->maskBits;
  // A new text does not invalidate the mask that was already built: ready stays 1, and the pointer
  // and the picture are those from before the call.
  o->SetText("other", 5);
  EXPECT_EQ(o->ready, 1);
  EXPECT_EQ(o->maskBits, mask);
  EXPECT_EQ(test::MaskPicture(*o), (test::Picture{"#."}));
}

TEST(Overlay, SetFontStoresTheWholeDescriptionButItsAngles) {
  Overlay o = Make();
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
  // All bytes of the name are filled, with no terminator, so a copy that stopped at a zero byte
  // would not give the same structure as the one compared below.
  std::memset(given.lfFaceName, 'Z', sizeof given.lfFaceName);  // unterminated, stored as is
  o->SetFont(given);

  EXPECT_EQ(o->fontSet, 1);
  LOGFONTA expected = given;
  // The two angles are the only fields that SetFont changes: 900 and 450 go in and 0 is stored for
  // both.
  expected.lfEscapement = 0;
  expected.lfOrientation = 0;
  EXPECT_EQ(std::memcmp(&o->font, &expected, sizeof expected), 0);
}

TEST(Overlay, SetPositionStoresNegativeValues) {
  Overlay o = Make();
  o->SetPosition(-5, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(o->x, -5);
  EXPECT_EQ(o->y, std::numeric_limits<std::int32_t>::min());
}

TEST(Overlay, ColourSetBeforeTheWriterReachesTheWriter) {
  Overlay o = Make();
  o->SetColor(200, 100, 50);
  EXPECT_EQ(o->writer, nullptr);
  o->SetPixelFormat(Rgb565);
  ASSERT_NE(o->writer, nullptr);
  // The cast relies on code Rgb565 having built an Rgb565Writer, since the base pointer alone
  // gives no access to the packed bytes.
  auto* writer = static_cast<Rgb565Writer*>(o->writer);
  // The colour is packed as 5, 6 and 5 bits: 200 >> 3 is 25, 100 >> 2 is 25 and 50 >> 3 is 6, so
  // 25 << 11 | 25 << 5 | 6 gives 0xCB26.
  EXPECT_EQ(writer->packedHigh << 8 | writer->packedLow, 0xCB26);
  o->SetColor(255, 255, 255);  // and later changes follow at once
  EXPECT_EQ(writer->packedHigh << 8 | writer->packedLow, 0xFFFF);
}

// A sequence of SetPixelFormat codes and Releases, and what the object holds after it.
TEST(Overlay, PixelFormatSequences) {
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
    std::string trail;
    for (int step : c.steps) {
      // 'R' is 82 as an int, well away from the format codes in the table, so one list can hold
      // both kinds of step.
      if (step == 'R') {
        o->Release();
        trail += " Release";
      } else {
        o->SetPixelFormat(step);
        trail += " " + std::to_string(step);
      }
    }
    EXPECT_EQ(o->pixelFormat, c.pixelFormat) << trail;
    if (c.bytesPerPixel == 0) {
      EXPECT_EQ(o->writer, nullptr) << trail;
    } else {
      ASSERT_NE(o->writer, nullptr) << trail;
      EXPECT_EQ(o->writer->bytesPerPixel, c.bytesPerPixel) << trail;
    }
  }
}

TEST(Overlay, SameCodeTwiceKeepsTheSameWriter) {
  Overlay o = Make();
  o->SetPixelFormat(Rgb24);
  // The address is kept to show that repeating the code does not rebuild the writer; the colour
  // set in between must still be in it.
  PixelWriter* first = o->writer;
  o->SetColor(1, 2, 3);
  o->SetPixelFormat(Rgb24);
  EXPECT_EQ(o->writer, first);
  EXPECT_EQ(o->writer->red, 1);
}

TEST(Overlay, NewWriterHoldsTheCurrentColourAtOnce) {
  Overlay o = Make();
  o->SetPixelFormat(Rgb555);
  o->SetColor(9, 8, 7);
  o->SetPixelFormat(Rgb32);
  // Starting from ones makes the fourth byte's 0 proof that it was written. The colour 9, 8, 7
  // comes out as blue, green, red.
  std::uint8_t pixel[4] = {1, 1, 1, 1};
  o->writer->WritePixel(pixel);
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
  EXPECT_EQ(o->writer, nullptr);
  EXPECT_EQ(o->text, nullptr);
  EXPECT_EQ(o->maskBits, nullptr);
  // Release clears the three pointers but not ready, the sizes or the format code, so ready alone
  // does not mean that there is something to paint with.
  EXPECT_EQ(o->ready, 1);
  EXPECT_EQ(o->pixelFormat, Rgb24);
  EXPECT_EQ(o->textWidth, 2);
  EXPECT_EQ(o->maskStride, 4);
  EXPECT_EQ(o->x, 4);

  std::uint8_t frame[64] = {};
  const std::int32_t w = 4, h = 4;
  const std::uint16_t bits = 24;
  // A valid frame format is given first, so that the refusals below come from the released members
  // and not from a missing frame size.
  o->SetFrameFormat(&w, &h, &bits);
  EXPECT_EQ(o->Process(frame), 0);
  // A failed Prepare also takes back the readiness that Release had left at 1.
  EXPECT_EQ(o->Prepare(), 0);
  EXPECT_EQ(o->ready, 0);
  o->Release();  // twice, then destruction: nothing is freed twice
}

TEST(Overlay, ResetStateClearsReadinessAndCounter) {
  Overlay o = Make();
  o->ready = 1;
  o->frameCounter = 17;
  EXPECT_EQ(o->ResetState(), 1);
  EXPECT_EQ(o->ready, 0);
  EXPECT_EQ(o->frameCounter, 0);
}

// The object reaches its own operations through its table, so a derived object sees them.
class RecordingOverlay : public TextOverlay {
 public:
  RecordingOverlay() : TextOverlay(PlatformGdi()) {}
  void CreatePixelWriter() override {
    log += "CreatePixelWriter ";
    TextOverlay::CreatePixelWriter();
  }
  // Unlike the other overrides this one does not call the base, so the angles stay as given and
  // the test can see that the override took its place.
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
  std::string log;
};

TEST(Overlay, OwnOperationsAreCalledThroughTheTable) {
  RecordingOverlay o;
  o.SetPixelFormat(Rgb32);
  LOGFONTA font{};
  font.lfEscapement = 900;
  o.SetFont(font);
  EXPECT_EQ(o.font.lfEscapement, 900);  // the override replaced the normalisation
  const std::int32_t w = 8, h = 2;
  const std::uint16_t bits = 32;
  o.SetFrameFormat(&w, &h, &bits);
  test::InstallMask(o, {"#"});
  std::vector<std::uint8_t> frame(64);
  EXPECT_EQ(o.Process(frame.data()), 1);
  // Each override adds its name and a space, hence the trailing space. SetPixelFormat and SetFont
  // account for the first two names, and one Process call for the last three.
  EXPECT_EQ(o.log, "CreatePixelWriter NormalizeFont CheckFrameWindow DrawMask AdvanceFrame ");
  o.log.clear();
  // With the start moved beyond the current frame, the window check refuses and Process returns 0
  // before DrawMask and AdvanceFrame, so a frame outside the window does not reach either of them.
  o.startFrame = 5;
  EXPECT_EQ(o.Process(frame.data()), 0);
  EXPECT_EQ(o.log, "CheckFrameWindow ");
  o.Release();
}

}  // namespace
}  // namespace textburn
