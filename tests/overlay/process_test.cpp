/*
 * Runs Process on small masks and compares the resulting frames with images worked out separately
 * in the test. Scene builds an overlay and a matching frame filled with one known byte; Expect
 * turns a picture into the bytes the frame must hold, and Changed turns the frame back into a
 * picture. Later tests follow the frame counter and the window of frames in which text is shown.
 * Two kinds of unpainted frame must be kept apart: one refused for its setup or position is not
 * counted, while one outside the window is.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "overlay/overlay_seam.h"
#include "overlay/text_overlay.h"
#include "support/ascii_mask.h"
#include "support/guarded_frame.h"

namespace textburn {
namespace {

using test::GuardedFrame;
using test::Picture;
using Bytes = std::vector<std::uint8_t>;

// Must differ from each byte of the encoded colours below, or a painted byte could not be told
// from an untouched one.
constexpr std::uint8_t kFill = 0xEE;

// The length of colour doubles as the number of bytes per pixel in the address calculations below.
struct Format {
  std::int32_t code;
  std::uint16_t bits;
  Bytes colour;  // the encoding of 200, 100, 50
};
// Tests pick entries by index, with 3 for Rgb24 and 4 for Rgb32, so the order matters. The 16-bit
// entries are stored low byte first: in 555, 200, 100 and 50 become 25, 12 and 6, which gives
// 0x6586.
const Format kFormats[] = {
    {Indexed8, 8, {0x0A}},
    {Rgb555, 16, {0x86, 0x65}},
    {Rgb565, 16, {0x26, 0xCB}},
    {Rgb24, 24, {0x32, 0x64, 0xC8}},
    {Rgb32, 32, {0x32, 0x64, 0xC8, 0x00}},
};

// Rows are padded to a multiple of four bytes: five pixels take 15 bytes and a stride of 16 at 24
// bits, 10 and 12 at 16 bits. It is worked out here and not read from the overlay, so that a wrong
// stride there cannot hide itself.
std::int32_t StrideOf(std::int32_t width, const Format& format) {
  return (width * format.bits / 8 + 3) & ~3;
}

// A frame and an object set up to paint into it.
struct Scene {
  // The sign of the height gives the row order, positive for bottom-up, and its size gives the row
  // count. The frame is sized from stride and rows, and members are initialised in the order of
  // their declaration, so those two must stay declared before frame.
  Scene(const Format& sceneFormat, std::int32_t frameWidth, std::int32_t height,
        const Picture& mask, std::int32_t atX, std::int32_t atY)
      : format(sceneFormat),
        width(frameWidth),
        rows(height < 0 ? -height : height),
        bottomUp(height > 0),
        stride(StrideOf(frameWidth, sceneFormat)),
        x(atX),
        y(atY),
        frame(static_cast<std::size_t>(stride) * rows, kFill),
        overlay(PlatformGdi()) {
    overlay.SetFrameFormat(&frameWidth, &height, &sceneFormat.bits);
    overlay.SetPixelFormat(sceneFormat.code);
    overlay.SetColor(200, 100, 50);
    overlay.SetPosition(atX, atY);
    // Supplies the mask directly and leaves the overlay ready, so painting is tested without
    // drawing any real text.
    test::InstallMask(overlay, mask);
  }

  // What the frame must hold when exactly the pixels marked in `picture` (picture order,
  // top row first) are painted, by the frame's own addressing rules.
  Bytes Expect(const Picture& picture) const {
    // Starts from the fill byte, so row padding and unmarked pixels are expected to stay
    // untouched. The picture must have at least as many rows and columns as the frame, because the
    // loops index it without a check.
    Bytes bytes(frame.size(), kFill);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < width; ++c)
        if (picture[r][c] == '#') {
          // A bottom-up frame stores its top row last: with four rows, picture row 1 is stored row
          // 2. At 24 bits and a stride of 16, column 1 of that row starts at byte 2 * 16 + 3 = 35.
          const int stored = bottomUp ? rows - 1 - r : r;
          std::memcpy(&bytes[stored * stride + c * format.colour.size()], format.colour.data(),
                      format.colour.size());
        }
    return bytes;
  }

  // Returns the pixels that no longer hold the fill byte, top row first in both row orders. It
  // makes a failure easy to read, but it does not check the colour as Expect does.
  Picture Changed() const {
    const Bytes before(frame.size(), kFill);
    return test::ChangedPixels(before.data(), frame.data(), width, rows, stride,
                               static_cast<int>(format.colour.size()), bottomUp);
  }

  std::string Where() const {
    return "format " + std::to_string(format.code) + ", " + std::to_string(width) + "x" +
           std::to_string(rows) + (bottomUp ? " bottom-up" : " top-down") + ", at " +
           std::to_string(x) + "," + std::to_string(y);
  }

  // Held by reference, so the format passed in must outlive the scene. The entries of kFormats do.
  const Format& format;
  std::int32_t width;
  int rows;
  bool bottomUp;
  std::int32_t stride;
  std::int32_t x, y;
  GuardedFrame frame;
  TextOverlay overlay;
};

// Looks different when mirrored either way, so swapped rows or columns cannot pass unnoticed.
const Picture kMask = {
    "#.#",
    ".#.",
    "##.",
};

// Placement of kMask in a 5x4 frame (padded rows in every format but 32-bit) and the frame
// picture that must result; an empty picture means the frame is refused.
TEST(Compositor, PaintsClippedAtEveryEdgeInEveryFormatAndRowOrder) {
  // At x = -1 the first mask column is lost and the second lands in frame column 0, so "#.#"
  // paints ".#...". The extreme positions guard the clipping sums: the largest 32-bit x plus the
  // mask width of 3 does not fit in 32 bits and must not wrap round into the frame.
  const struct {
    const char* name;
    std::int32_t x, y;
    Picture painted;
  } kCases[] = {
      {"inside", 1, 1, {".....", ".#.#.", "..#..", ".##.."}},
      {"top-left corner", 0, 0, {"#.#..", ".#...", "##...", "....."}},
      {"cut at the right", 3, 0, {"...#.", "....#", "...##", "....."}},
      {"last column only", 4, 2, {".....", ".....", "....#", "....."}},
      {"cut at the bottom", 1, 2, {".....", ".....", ".#.#.", "..#.."}},
      {"top row only", 0, 3, {".....", ".....", ".....", "#.#.."}},
      {"cut at the left", -1, 0, {".#...", "#....", "#....", "....."}},
      {"cut at the top", 0, -2, {"##...", ".....", ".....", "....."}},
      {"cut at top and left", -1, -1, {"#....", "#....", ".....", "....."}},
      {"right edge", 5, 0, {}},
      {"bottom edge", 0, 4, {}},
      {"wholly left", -3, 0, {}},
      {"wholly above", 0, -3, {}},
      {"far away", std::numeric_limits<std::int32_t>::max(), 0, {}},
      {"far left",
       std::numeric_limits<std::int32_t>::min(),
       std::numeric_limits<std::int32_t>::min(),
       {}},
  };
  for (const auto& c : kCases) {
    for (const Format& format : kFormats) {
      for (std::int32_t height : {4, -4}) {
        Scene scene(format, 5, height, kMask, c.x, c.y);
        const std::int32_t result = scene.overlay.Process(scene.frame.data());
        // A refused placement expects a frame of untouched rows. The conditional yields a
        // temporary, which the reference keeps alive to the end of the loop body.
        const Picture& want = c.painted.empty() ? Picture(4, ".....") : c.painted;
        SCOPED_TRACE(std::string(c.name) + ", " + scene.Where());
        EXPECT_EQ(result, c.painted.empty() ? 0 : 1);
        EXPECT_EQ(OverlaySeam::FrameCounter(scene.overlay), c.painted.empty() ? 0 : 1);
        EXPECT_EQ(scene.Changed(), want) << test::Show(scene.Changed());
        // Goes further than the picture above: it also checks the colour bytes and that the row
        // padding still holds the fill.
        EXPECT_EQ(scene.frame.Copy(), scene.Expect(want));
      }
    }
  }
}

TEST(Compositor, TextLargerThanTheFrameFillsItAndNoMore) {
  // Nine by seven pixels against a frame of six by three, so the mask runs over on the right and
  // at the bottom. At 24 bits a row has 18 pixel bytes and 2 of padding, and the padding must
  // survive.
  const Picture solid(7, std::string(9, '#'));
  for (const Format& format : kFormats) {
    for (std::int32_t height : {3, -3}) {
      Scene scene(format, 6, height, solid, 0, 0);
      EXPECT_EQ(scene.overlay.Process(scene.frame.data()), 1) << scene.Where();
      EXPECT_EQ(scene.frame.Copy(), scene.Expect(Picture(3, "######"))) << scene.Where();
    }
  }
}

TEST(Compositor, WorkedExampleLandsAtTheGivenOffsets) {
  // The one marked pixel lands at picture column 10 + 5 = 15 and row 20 + 2 = 22. Top-down it
  // starts at 22 * 960 + 45 = 21165; bottom-up its stored row is 239 - 22 = 217, which gives 217 *
  // 960 + 45 = 208365.
  Picture mask(3, std::string(6, '.'));
  mask[2][5] = '#';  // text column 5, row 2
  const struct {
    std::int32_t height;
    std::size_t offset;
  } kCases[] = {{240, 208365}, {-240, 21165}};
  for (const auto& c : kCases) {
    Scene scene(kFormats[3], 320, c.height, mask, 10, 20);
    ASSERT_EQ(scene.stride, 960);
    ASSERT_EQ(scene.overlay.Process(scene.frame.data()), 1);
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < scene.frame.size(); ++i)
      if (scene.frame.data()[i] != kFill) changed.push_back(i);
    EXPECT_EQ(changed, (std::vector<std::size_t>{c.offset, c.offset + 1, c.offset + 2}))
        << "height " << c.height;
  }
}

TEST(Compositor, InvertModeComplementsGlyphPixelsOnly) {
  for (const Format& format : kFormats) {
    Scene scene(format, 5, -4, kMask, 1, 1);
    // Paint mode 0 ignores the colour and flips the bits already in the frame, so 0xEE becomes
    // 0x11.
    OverlaySeam::PaintMode(scene.overlay) = 0;
    ASSERT_EQ(scene.overlay.Process(scene.frame.data()), 1);
    const Picture painted = {".....", ".#.#.", "..#..", ".##.."};
    Bytes want(scene.frame.size(), kFill);
    const std::size_t bytes = format.colour.size();
    // The frame is top-down, so picture row and stored row are the same. All bytes of a pixel are
    // flipped, the fourth one of a 32-bit pixel included.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 5; ++c)
        if (painted[r][c] == '#')
          for (std::size_t k = 0; k < bytes; ++k)
            want[r * scene.stride + c * bytes + k] = static_cast<std::uint8_t>(~kFill);
    EXPECT_EQ(scene.frame.Copy(), want) << "format " << format.code;
  }
}

TEST(Compositor, MaskWithoutGlyphPixelsPaintsNothingButCounts) {
  // Success means that the mask overlaps the frame, not that a pixel changed, so an all-blank mask
  // still returns 1 and moves the counter.
  Scene scene(kFormats[4], 5, 4, {"...", "..."}, 0, 0);
  EXPECT_EQ(scene.overlay.Process(scene.frame.data()), 1);
  EXPECT_EQ(OverlaySeam::FrameCounter(scene.overlay), 1);
  EXPECT_EQ(scene.frame.Copy(), Bytes(scene.frame.size(), kFill));
}

// Each way a frame is refused: nothing written, nothing counted.
TEST(Compositor, RefusedFramesAreNeitherPaintedNorCounted) {
  // Each spoil function runs on a scene that would otherwise paint, so the refusal can only come
  // from what it changed. The two writer mismatches matter because a 4-byte writer on 3-byte
  // pixels would run past the row ends, and a 2-byte one would put pixels in the wrong place.
  const struct {
    const char* name;
    void (*spoil)(Scene&);
    bool nullFrame;
  } kCases[] = {
      {"not ready", [](Scene& s) { OverlaySeam::Ready(s.overlay) = 0; }, false},
      {"no writer", [](Scene& s) { s.overlay.SetPixelFormat(0); }, false},
      {"no mask", [](Scene& s) { OverlaySeam::Mask(s.overlay).bits.reset(); }, false},
      {"released", [](Scene& s) { s.overlay.Release(); }, false},
      {"no text width", [](Scene& s) { OverlaySeam::Mask(s.overlay).width = 0; }, false},
      {"no text height", [](Scene& s) { OverlaySeam::Mask(s.overlay).height = 0; }, false},
      {"negative text size", [](Scene& s) { OverlaySeam::Mask(s.overlay).width = -3; }, false},
      {"writer wider than the frame's pixels", [](Scene& s) { s.overlay.SetPixelFormat(Rgb32); },
       false},
      {"writer narrower than the frame's pixels",
       [](Scene& s) { s.overlay.SetPixelFormat(Rgb565); }, false},
      {"no frame layout",
       [](Scene& s) {
         const std::int32_t zero = 0;
         const std::uint16_t bits = 24;
         s.overlay.SetFrameFormat(&zero, &zero, &bits);
       },
       false},
      {"null frame", [](Scene&) {}, true},
  };
  for (const auto& c : kCases) {
    Scene scene(kFormats[3], 5, 4, kMask, 0, 0);
    c.spoil(scene);
    EXPECT_EQ(scene.overlay.Process(c.nullFrame ? nullptr : scene.frame.data()), 0) << c.name;
    EXPECT_EQ(OverlaySeam::FrameCounter(scene.overlay), 0) << c.name;
    EXPECT_EQ(scene.frame.Copy(), Bytes(scene.frame.size(), kFill)) << c.name;
  }
}

// A null frame is refused before anything reaches the writer, in every format and row order,
// and is not counted; the next real frame is painted as the first.
TEST(Compositor, NullAddressWritesNothing) {
  for (const Format& format : kFormats) {
    for (std::int32_t height : {4, -4}) {
      Scene scene(format, 5, height, kMask, 1, 1);
      EXPECT_EQ(scene.overlay.Process(nullptr), 0) << scene.Where();
      EXPECT_EQ(OverlaySeam::FrameCounter(scene.overlay), 0) << scene.Where();
      EXPECT_EQ(scene.overlay.Process(scene.frame.data()), 1) << scene.Where();
      EXPECT_EQ(OverlaySeam::FrameCounter(scene.overlay), 1) << scene.Where();
      EXPECT_EQ(scene.frame.Copy(), scene.Expect({".....", ".#.#.", "..#..", ".##.."}))
          << scene.Where();
    }
  }
}

TEST(Compositor, ReplacingTheWriterPaintsTheOldMaskInTheNewFormat) {
  Scene scene(kFormats[3], 5, 4, kMask, 0, 0);
  // Code 0 removes the writer, and because it comes in between, the second Rgb24 builds a new one
  // instead of being ignored as a repeat. The mask, readiness and colour must carry over for the
  // last check to hold.
  scene.overlay.SetPixelFormat(0);
  EXPECT_EQ(scene.overlay.Process(scene.frame.data()), 0);
  scene.overlay.SetPixelFormat(Rgb24);
  EXPECT_EQ(scene.overlay.Process(scene.frame.data()), 1);
  EXPECT_EQ(scene.frame.Copy(), scene.Expect({"#.#..", ".#...", "##...", "....."}));
}

TEST(Compositor, NewLayoutAppliesAtTheNextFrameAndKeepsTheCounter) {
  Scene scene(kFormats[4], 5, 4, kMask, 0, 0);
  ASSERT_EQ(scene.overlay.Process(scene.frame.data()), 1);
  const std::int32_t width = 5, height = -4;  // same size, other row order
  scene.overlay.SetFrameFormat(&width, &height, &scene.format.bits);
  // A second, untouched buffer is needed because the first already holds the bottom-up painting.
  GuardedFrame topDown(scene.frame.size(), kFill);
  ASSERT_EQ(scene.overlay.Process(topDown.data()), 1);
  EXPECT_EQ(OverlaySeam::FrameCounter(scene.overlay), 2);
  // The scene's own bottomUp still describes the old layout, so its helpers cannot be used here.
  // The row order is passed as false instead, and the picture must come out upright as before.
  EXPECT_EQ(test::ChangedPixels(Bytes(topDown.size(), kFill).data(), topDown.data(), 5, 4,
                                scene.stride, 4, false),
            (Picture{"#.#..", ".#...", "##...", "....."}));
}

TEST(FrameCounter, CountsPaintedFramesOnly) {
  Scene scene(kFormats[3], 5, 4, kMask, 0, 0);
  std::vector<int> results;
  for (int i = 0; i < 3; ++i) results.push_back(scene.overlay.Process(scene.frame.data()));
  // The frame is 5 pixels wide, so x = 5 lies just past its right edge. Those two calls return 0
  // and leave the counter at 3.
  scene.overlay.SetPosition(5, 0);
  for (int i = 0; i < 2; ++i) results.push_back(scene.overlay.Process(scene.frame.data()));
  EXPECT_EQ(results, (std::vector<int>{1, 1, 1, 0, 0}));
  EXPECT_EQ(OverlaySeam::FrameCounter(scene.overlay), 3);
}

TEST(FrameCounter, StopsAtTheLargestValue) {
  Scene scene(kFormats[3], 5, 4, kMask, 0, 0);
  // The first call brings the counter to its limit and the second must leave it there, yet both
  // still paint.
  OverlaySeam::FrameCounter(scene.overlay) = std::numeric_limits<std::int32_t>::max() - 1;
  EXPECT_EQ(scene.overlay.Process(scene.frame.data()), 1);
  EXPECT_EQ(scene.overlay.Process(scene.frame.data()), 1);
  EXPECT_EQ(OverlaySeam::FrameCounter(scene.overlay), std::numeric_limits<std::int32_t>::max());
  // The counter is now past the end of this window. Frames outside a window are counted on a path
  // of their own, which has to stop at the limit as well.
  OverlaySeam::Window(scene.overlay).startFrame = std::numeric_limits<std::int32_t>::max() - 5;
  OverlaySeam::Window(scene.overlay).endFrame = std::numeric_limits<std::int32_t>::max() - 2;
  EXPECT_EQ(scene.overlay.Process(scene.frame.data()), 0);  // outside, and still no wrap
  EXPECT_EQ(OverlaySeam::FrameCounter(scene.overlay), std::numeric_limits<std::int32_t>::max());
}

TEST(FrameWindow, ComputedFromTimesAndRate) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Frame numbers are time multiplied by rate: 1.5 s at 30 gives 45. Products too large for 32
  // bits are held at the nearest limit, since C++ leaves such a conversion undefined. A NaN start
  // counts as 0 and a NaN end as no end, written as -1.
  const struct {
    double startTime, endTime, frameRate;
    std::int32_t startFrame, endFrame;
  } kCases[] = {
      {0.0, -1.0, 25.0, 0, -1},  // the object's own values
      {0.0, 0.0, 25.0, 0, -1},   // an end of exactly 0 means no end
      {0.0, kNaN, 25.0, 0, -1},
      {0.08, 0.16, 25.0, 2, 4},
      {1.5, 3.0, 30.0, 45, 90},
      {0.999, 2.0, 1.0, 0, 2},  // truncated, not rounded
      {1e300, 1e300, 25.0, std::numeric_limits<std::int32_t>::max(),
       std::numeric_limits<std::int32_t>::max()},
      {-1e300, 1.0, 25.0, std::numeric_limits<std::int32_t>::min(), 25},
      {kNaN, -1.0, 25.0, 0, -1},
  };
  for (const auto& c : kCases) {
    TextOverlay o(PlatformGdi());
    FrameWindow& window = OverlaySeam::Window(o);
    window.startTime = c.startTime;
    window.endTime = c.endTime;
    window.frameRate = c.frameRate;
    // Neither 99 is an expected result, so a bound that is not written shows up.
    window.startFrame = 99;
    window.endFrame = 99;
    o.ComputeFrameWindow();
    EXPECT_EQ(window.startFrame, c.startFrame) << c.startTime << " .. " << c.endTime;
    EXPECT_EQ(window.endFrame, c.endFrame) << c.startTime << " .. " << c.endTime;
  }
}

TEST(FrameWindow, FramesOutsideAreCountedButNotPainted) {
  Scene scene(kFormats[3], 5, 4, kMask, 0, 0);
  // At 25 frames per second these times give frames 2 to 4, counted from 0.
  OverlaySeam::Window(scene.overlay).startTime = 0.08;
  OverlaySeam::Window(scene.overlay).endTime = 0.16;
  scene.overlay.ComputeFrameWindow();
  ASSERT_EQ(OverlaySeam::Window(scene.overlay).startFrame, 2);
  ASSERT_EQ(OverlaySeam::Window(scene.overlay).endFrame, 4);
  std::vector<int> results, counters, painted;
  for (int i = 0; i < 6; ++i) {
    // A new frame for each pass, so that paint left by an earlier one is not taken for this one's.
    GuardedFrame frame(scene.frame.size(), kFill);
    results.push_back(scene.overlay.Process(frame.data()));
    counters.push_back(OverlaySeam::FrameCounter(scene.overlay));
    painted.push_back(frame.Copy() != Bytes(frame.size(), kFill));
  }
  // Both ends of the window belong to it, so frames 2, 3 and 4 are painted. The counter also moves
  // on the frames before the window; otherwise it would never reach the start.
  EXPECT_EQ(results, (std::vector<int>{0, 0, 1, 1, 1, 0}));
  EXPECT_EQ(painted, results);
  EXPECT_EQ(counters, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace textburn
