// PaintMask on its own: every refusal leaves the frame and the writer alone, and a null frame
// is refused before any writer is called.
#include "compose/mask_painter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/ascii_mask.h"
#include "support/guarded_frame.h"
#include "textburn/textburn.h"

namespace textburn {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::GuardedFrame;

constexpr std::uint8_t kFill = 0xEE;

// A 24-bit writer that counts the calls the painter makes on it.
class CountingWriter final : public PixelWriter {
 public:
  CountingWriter() : PixelWriter(3) {}
  void WritePixel(std::uint8_t*) const override { ++calls; }
  void WriteSpan(std::uint8_t*, std::int32_t) const override { ++calls; }
  void WriteRuns(const MaskRuns&) const override { ++calls; }
  mutable int calls = 0;

 private:
  void PackColor() override {}
};

TEST(PaintMask, NullAddressWritesNothing) {
  const TextMask mask = test::MaskOf({"##", "#."});
  GlyphRunList runs;
  ASSERT_TRUE(runs.Find(mask));
  const FrameLayout layout = DescribeFrame(4, 4, 24);
  CountingWriter writer;
  EXPECT_FALSE(PaintMask(mask, runs, 0, 0, layout, nullptr, writer, PaintMode::Colour));
  EXPECT_EQ(writer.calls, 0);
  // The same call on a frame paints, so the refusal above was the null frame's.
  GuardedFrame frame(static_cast<std::size_t>(layout.stride) * 4, kFill);
  EXPECT_TRUE(PaintMask(mask, runs, 0, 0, layout, frame.data(), writer, PaintMode::Colour));
  EXPECT_EQ(writer.calls, 1);
  // Inverting a null frame writes no byte either: the frame would fault.
  for (PaintMode mode : {PaintMode::Colour, PaintMode::Invert}) {
    std::unique_ptr<PixelWriter> rgb24(NewPixelWriter(Rgb24));
    EXPECT_FALSE(PaintMask(mask, runs, 0, 0, layout, nullptr, *rgb24, mode));
  }
}

// Each way PaintMask refuses a frame, against a call that paints: nothing written.
TEST(PaintMask, RefusalsWriteNothing) {
  const struct {
    const char* name;
    test::Picture picture;
    std::int32_t width, height;
    std::uint16_t bits;
    std::int32_t code;
    void (*spoil)(TextMask&);
  } kCases[] = {
      {"paints", {"#."}, 4, 4, 24, Rgb24, nullptr},
      {"no bits", {"#."}, 4, 4, 24, Rgb24, [](TextMask& m) { m.bits.reset(); }},
      {"no width", {"#."}, 4, 4, 24, Rgb24, [](TextMask& m) { m.width = 0; }},
      {"negative height", {"#."}, 4, 4, 24, Rgb24, [](TextMask& m) { m.height = -1; }},
      {"rows narrower than the width", {"#."}, 4, 4, 24, Rgb24, [](TextMask& m) { m.width = 33; }},
      {"writer wider than the frame's pixels", {"#."}, 4, 4, 24, Rgb32, nullptr},
      {"writer narrower than the frame's pixels", {"#."}, 4, 4, 24, Rgb565, nullptr},
      {"bit count without whole bytes", {"#."}, 4, 4, 4, Indexed8, nullptr},
      {"no rows", {"#."}, 4, 0, 24, Rgb24, nullptr},
  };
  for (const auto& c : kCases) {
    TextMask mask = test::MaskOf(c.picture);
    GlyphRunList runs;
    ASSERT_TRUE(runs.Find(mask)) << c.name;
    if (c.spoil) c.spoil(mask);
    const FrameLayout layout = DescribeFrame(c.width, c.height, c.bits);
    std::unique_ptr<PixelWriter> writer(NewPixelWriter(c.code));
    writer->SetColor(200, 100, 50);
    // Room for the frame, or one row where the layout has none.
    GuardedFrame frame(static_cast<std::size_t>(layout.stride) * 4, kFill);
    const bool paints = c.spoil == nullptr && c.code == Rgb24 && c.height != 0;
    EXPECT_EQ(PaintMask(mask, runs, 0, 0, layout, frame.data(), *writer, PaintMode::Colour), paints)
        << c.name;
    EXPECT_EQ(frame.Copy() != Bytes(frame.size(), kFill), paints) << c.name;
  }
}

// Runs found for a mask of another size, or none at all, are refused: walking them could index
// rows or columns the mask does not have.
TEST(PaintMask, RefusesRunsNotFoundForTheMask) {
  const TextMask mask = test::MaskOf({"#.", ".#"});
  const FrameLayout layout = DescribeFrame(4, 4, 24);
  std::unique_ptr<PixelWriter> writer(NewPixelWriter(Rgb24));
  writer->SetColor(200, 100, 50);
  GlyphRunList none, wider, taller, own;
  ASSERT_TRUE(wider.Find(test::MaskOf({"#..", ".#."})));
  ASSERT_TRUE(taller.Find(test::MaskOf({"#.", ".#", "##"})));
  ASSERT_TRUE(own.Find(mask));
  const struct {
    const char* name;
    const GlyphRunList& runs;
    bool paints;
  } kCases[] = {{"none", none, false},
                {"wider mask", wider, false},
                {"taller mask", taller, false},
                {"its own", own, true}};
  for (const auto& c : kCases) {
    GuardedFrame frame(static_cast<std::size_t>(layout.stride) * 4, kFill);
    EXPECT_EQ(PaintMask(mask, c.runs, 0, 0, layout, frame.data(), *writer, PaintMode::Colour),
              c.paints)
        << c.name;
    EXPECT_EQ(frame.Copy() != Bytes(frame.size(), kFill), c.paints) << c.name;
  }
  // A list cleared, or one whose Find failed, holds nothing to paint with.
  own.Clear();
  EXPECT_FALSE(own.Fits(mask));
  TextMask empty;
  EXPECT_FALSE(own.Find(empty));
  EXPECT_FALSE(own.Fits(mask));
}

}  // namespace
}  // namespace textburn
