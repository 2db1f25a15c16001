// Every way a Prepare can end, each with and without a font set: the whole call log, what the
// object keeps, and that nothing made during the Prepare outlives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "hooked_overlay.h"
#include "support/ascii_mask.h"

namespace textburn {
namespace {

using Log = std::vector<std::string>;
using test::HookedOverlay;
using test::RecordingGdi;

constexpr LONG kHuge = std::numeric_limits<std::int32_t>::max();

// What the mask bits are after the Prepare.
enum class Mask {
  Old,       // the block installed before, untouched
  Null,      // freed and not replaced
  Zeroed,    // a new block of maskStride x textHeight zero bytes
  ReadBack,  // a new block holding what GetDIBits wrote
};

struct StopCase {
  const char* name;
  bool writer;
  bool refuseMeasured;
  const char* failing;  // a call that fails every time, or null
  SIZE extent;
  Log log;  // without a font; with one, the font's calls bracket the drawing context's use
  std::int32_t ready;
  SIZE size;
  std::int32_t stride;
  Mask mask;
};

// The old mask: 5 x 3 pixels, stride 4.
const test::Picture kOldPicture = {"#...#", ".#.#.", "..#.."};

const char kMakeDc[] = "CreateCompatibleDC(null) -> dc1";
const char kLength[] = "lstrlenA(\"ab\") -> 2";
const char kMeasure[] = "GetTextExtentPoint32A(dc1, \"ab\", 2) -> 1 {40, 16}";
const char kMeasured[] = "OnTextMeasured() {40, 16}";
const char kBitmap[] = "CreateDIBitmap(dc1, 40x16 1-bit, 0, null, null, DIB_RGB_COLORS) -> bitmap1";
const char kSelectBitmap[] = "SelectObject(dc1, bitmap1) -> bitmap0";
const char kDraw[] = "ExtTextOutA(dc1, 0, 0, 6, null, \"ab\", 2, null) -> 1";
const char kDeselectBitmap[] = "SelectObject(dc1, bitmap0) -> bitmap1";
const char kDeleteBitmap[] = "DeleteObject(bitmap1) -> 1";
const char kDeleteDc[] = "DeleteDC(dc1) -> 1";

const StopCase kStops[] = {
    {"NoWriter", false, false, nullptr, {40, 16}, {}, 0, {5, 3}, 4, Mask::Old},
    {"NoDrawingContext",
     true,
     false,
     "CreateCompatibleDC",
     {40, 16},
     {"CreateCompatibleDC(null) -> null"},
     0,
     {5, 3},
     4,
     Mask::Old},
    {"MeasuringFails",
     true,
     false,
     "GetTextExtentPoint32A",
     {40, 16},
     {kMakeDc, kLength, "GetTextExtentPoint32A(dc1, \"ab\", 2) -> 0", kDeleteDc},
     0,
     {5, 3},
     4,
     Mask::Old},
    {"HookRefuses",
     true,
     true,
     nullptr,
     {40, 16},
     {kMakeDc, kLength, kMeasure, kMeasured, kDeleteDc},
     0,
     {40, 16},
     4,
     Mask::Old},
    {"BitmapNotMade",
     true,
     false,
     "CreateDIBitmap",
     {40, 16},
     {kMakeDc, kLength, kMeasure, kMeasured,
      "CreateDIBitmap(dc1, 40x16 1-bit, 0, null, null, DIB_RGB_COLORS) -> null", kDeleteDc},
     0,
     {40, 16},
     4,
     Mask::Old},
    {"DrawingFails",
     true,
     false,
     "ExtTextOutA",
     {40, 16},
     {kMakeDc, kLength, kMeasure, kMeasured, kBitmap, kSelectBitmap, kLength,
      "ExtTextOutA(dc1, 0, 0, 6, null, \"ab\", 2, null) -> 0", kDeselectBitmap, kDeleteBitmap,
      kDeleteDc},
     0,
     {40, 16},
     4,
     Mask::Old},
    // 2^31 - 1 pixels wide: rows of 2^28 bytes, 16 of them, more than any mask may take.
    {"MaskNotAllocated",
     true,
     false,
     nullptr,
     {kHuge, 16},
     {kMakeDc, kLength, "GetTextExtentPoint32A(dc1, \"ab\", 2) -> 1 {2147483647, 16}",
      "OnTextMeasured() {2147483647, 16}",
      "CreateDIBitmap(dc1, 2147483647x16 1-bit, 0, null, null, DIB_RGB_COLORS) -> bitmap1",
      kSelectBitmap, kLength, kDraw, kDeselectBitmap, kDeleteBitmap, kDeleteDc},
     0,
     {kHuge, 16},
     1 << 28,
     Mask::Null},
    {"ReadBackFails",
     true,
     false,
     "GetDIBits",
     {40, 16},
     {kMakeDc, kLength, kMeasure, kMeasured, kBitmap, kSelectBitmap, kLength, kDraw,
      kDeselectBitmap, "GetDIBits(dc1, bitmap1, 0, 16, bits, 40x16 1-bit, DIB_RGB_COLORS) -> 0",
      kDeleteBitmap, kDeleteDc},
     0,
     {40, 16},
     8,
     Mask::Zeroed},
    {"Success",
     true,
     false,
     nullptr,
     {40, 16},
     {kMakeDc, kLength, kMeasure, kMeasured, kBitmap, kSelectBitmap, kLength, kDraw,
      kDeselectBitmap, "GetDIBits(dc1, bitmap1, 0, 16, bits, 40x16 1-bit, DIB_RGB_COLORS) -> 16",
      kDeleteDc, kDeleteBitmap},
     1,
     {40, 16},
     8,
     Mask::ReadBack},
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// The font's own calls: made and selected right after the drawing context, selected out and
// deleted as the last thing before the drawing context goes.
Log WithFont(Log log) {
  if (log.empty() || log.front() != kMakeDc) return log;
  log.insert(log.begin() + 1, {"CreateFontIndirectA(\"Courier New\", -20) -> font1",
                               "SelectObject(dc1, font1) -> font0"});
  auto last = log.end();
  for (auto it = log.begin(); it != log.end(); ++it)
    if (*it == kDeleteDc) last = it;
  log.insert(last, {"SelectObject(dc1, font0) -> font1", "DeleteObject(font1) -> 1"});
  return log;
}

std::vector<std::uint8_t> Bytes(const std::uint8_t* bits, std::size_t count) {
  return bits ? std::vector<std::uint8_t>(bits, bits + count) : std::vector<std::uint8_t>{};
}

class PrepareStops : public testing::TestWithParam<std::tuple<StopCase, bool>> {};

TEST_P(PrepareStops, CallLogAndStateLeftBehind) {
  const StopCase& c = std::get<0>(GetParam());
  const bool fontSet = std::get<1>(GetParam());
  RecordingGdi fake;
  fake.SetExtent(c.extent.cx, c.extent.cy);
  {
    HookedOverlay o(fake);
    o.refuse = c.refuseMeasured;
    if (c.writer) o.SetPixelFormat(5);
    o.SetText("ab", 2);
    if (fontSet) {
      LOGFONTA font{};
      font.lfHeight = -20;
      std::strcpy(font.lfFaceName, "Courier New");
      o.SetFont(font);
    }
    test::InstallMask(o, kOldPicture);
    const TextMask& mask = OverlaySeam::Mask(o);
    const std::uint8_t* oldBits = mask.bits.get();
    const std::vector<std::uint8_t> oldBytes = Bytes(oldBits, 12);
    if (c.failing) fake.FailCall(c.failing);

    EXPECT_EQ(o.Prepare(), c.ready);

    EXPECT_EQ(fake.Log(), fontSet ? WithFont(c.log) : c.log);
    EXPECT_EQ(OverlaySeam::Ready(o), c.ready);
    EXPECT_EQ(mask.width, c.size.cx);
    EXPECT_EQ(mask.height, c.size.cy);
    EXPECT_EQ(mask.stride, c.stride);
    const std::size_t newBytes = static_cast<std::size_t>(c.stride) * 16;
    switch (c.mask) {
      case Mask::Old:
        EXPECT_EQ(mask.bits.get(), oldBits);
        EXPECT_EQ(Bytes(mask.bits.get(), 12), oldBytes);
        break;
      case Mask::Null:
        EXPECT_EQ(mask.bits.get(), nullptr);
        break;
      case Mask::Zeroed:
        ASSERT_NE(mask.bits.get(), nullptr);
        EXPECT_EQ(Bytes(mask.bits.get(), newBytes), std::vector<std::uint8_t>(newBytes, 0));
        break;
      case Mask::ReadBack: {
        ASSERT_NE(mask.bits.get(), nullptr);
        std::vector<std::uint8_t> expected;
        for (std::size_t i = 0; i < newBytes; ++i) expected.push_back(RecordingGdi::PatternByte(i));
        EXPECT_EQ(Bytes(mask.bits.get(), newBytes), expected);
        break;
      }
    }
  }
  EXPECT_EQ(fake.Faults(), Log{});
  EXPECT_EQ(fake.LiveObjects(), 0);
}

INSTANTIATE_TEST_SUITE_P(Prepare, PrepareStops,
                         testing::Combine(testing::ValuesIn(kStops), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<StopCase, bool>>& tested) {
                           return std::string(std::get<0>(tested.param).name) +
                                  (std::get<1>(tested.param) ? "_FontSet" : "_NoFont");
                         });

// A failed Prepare after a successful one stops painting although a mask is still held; the
// next successful one paints again.
TEST(Prepare, FailureAfterSuccessLeavesNothingToPaint) {
  RecordingGdi fake;
  fake.SetExtent(8, 4);
  TextOverlay o(fake.Api());
  o.SetPixelFormat(1);
  std::int32_t width = 8, height = 4;
  std::uint16_t bits = 8;
  o.SetFrameFormat(&width, &height, &bits);
  o.SetText("ab", 2);
  std::vector<std::uint8_t> frame(32, 0x33);

  fake.SetDibBytes(std::vector<std::uint8_t>(16, 0x00));  // every pixel a glyph pixel
  ASSERT_EQ(o.Prepare(), 1);
  EXPECT_EQ(o.Process(frame.data()), 1);
  EXPECT_EQ(frame, std::vector<std::uint8_t>(32, 10));

  fake.FailCall("ExtTextOutA", 1);
  std::fill(frame.begin(), frame.end(), 0x33);
  EXPECT_EQ(o.Prepare(), 0);
  EXPECT_NE(OverlaySeam::Mask(o).bits, nullptr);
  EXPECT_EQ(o.Process(frame.data()), 0);
  EXPECT_EQ(frame, std::vector<std::uint8_t>(32, 0x33));

  EXPECT_EQ(o.Prepare(), 1);
  EXPECT_EQ(o.Process(frame.data()), 1);
  EXPECT_EQ(frame, std::vector<std::uint8_t>(32, 10));
  EXPECT_EQ(fake.Faults(), Log{});
  EXPECT_EQ(fake.LiveObjects(), 0);
}

}  // namespace
}  // namespace textburn
