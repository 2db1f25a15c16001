// The run kernels built for the baseline processor and for x86-64-v3 write the same bytes: on
// seeded random masks, clips, row orders and pixel sizes, each kernel is handed the rows
// PaintMask clipped and fills its own copy of one frame. The writers use only one of them on a
// given machine, so this is where the other is checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "compose/frame_layout.h"
#include "compose/glyph_run_list.h"
#include "compose/mask_painter.h"
#include "compose/run_fill.h"
#include "support/guarded_frame.h"

namespace textburn {
namespace {

using test::GuardedFrame;

// A writer of `bytes`-byte pixels that keeps the clipped rows PaintMask hands it.
class CapturingWriter final : public PixelWriter {
 public:
  explicit CapturingWriter(std::uint8_t bytes) : PixelWriter(bytes) {}
  void WritePixel(std::uint8_t*) const override {}
  void WriteSpan(std::uint8_t*, std::int32_t) const override {}
  void WriteRuns(const MaskRuns& runs) const override { captured = runs; }
  mutable MaskRuns captured;

 private:
  void PackColor() override {}
};

template <std::size_t Bytes>
void Fill(bool v3, const MaskRuns& runs, const SpanPattern& pattern) {
#if TEXTBURN_X86_64_V3_KERNELS
  if (v3) return run_fill_detail::FillV3<Bytes>(runs, pattern);
#endif
  static_cast<void>(v3);
  run_fill_detail::FillBaseline<Bytes>(runs, pattern);
}

void FillWith(bool v3, std::uint8_t bytes, const MaskRuns& runs, const SpanPattern& pattern) {
  switch (bytes) {
    case 1:
      return Fill<1>(v3, runs, pattern);
    case 2:
      return Fill<2>(v3, runs, pattern);
    case 3:
      return Fill<3>(v3, runs, pattern);
    default:
      return Fill<4>(v3, runs, pattern);
  }
}

TEST(RunFill, BaselineAndX86_64V3KernelsWriteTheSameBytes) {
  if (!HasX86_64V3()) GTEST_SKIP() << "this processor cannot run the x86-64-v3 kernel";
  std::mt19937 random(4242);
  auto below = [&](std::int32_t n) { return static_cast<std::int32_t>(random() % n); };
  int painted = 0;
  for (int round = 0; round < 2000; ++round) {
    const std::uint8_t bytes = static_cast<std::uint8_t>(1 + below(4));
    const std::int32_t width = 1 + below(120);
    const std::int32_t rows = 1 + below(24);
    const FrameLayout layout =
        DescribeFrame(width, below(2) ? rows : -rows, static_cast<std::uint16_t>(bytes * 8));

    TextMask mask;
    mask.width = 1 + below(160);
    mask.height = 1 + below(20);
    mask.stride = static_cast<std::int32_t>(MaskStride(mask.width));
    const std::size_t maskSize = static_cast<std::size_t>(mask.stride) * mask.height;
    mask.bits.reset(static_cast<std::uint8_t*>(std::malloc(maskSize)));
    ASSERT_NE(mask.bits, nullptr);
    // Stretches of glyph, of background and of noise, so runs of every length occur.
    for (std::size_t k = 0; k < maskSize;) {
      const int kind = below(3);
      for (std::size_t end = k + 1 + below(8); k < end && k < maskSize; ++k)
        mask.bits[k] = kind == 0 ? 0x00 : kind == 1 ? 0xFF : static_cast<std::uint8_t>(random());
    }
    GlyphRunList runs;
    ASSERT_TRUE(runs.Find(mask));

    SpanPattern pattern;
    for (std::uint8_t k = 0; k < bytes; ++k) pattern.bytes[k] = static_cast<std::uint8_t>(random());
    pattern.Repeat(bytes);

    const std::size_t frameSize = static_cast<std::size_t>(layout.stride) * rows;
    GuardedFrame baseline(frameSize, 0), v3(frameSize, 0);
    for (std::size_t k = 0; k < frameSize; ++k)
      baseline.data()[k] = v3.data()[k] = static_cast<std::uint8_t>(random());
    const std::int32_t x = below(mask.width + width + 4) - mask.width - 2;
    const std::int32_t y = below(mask.height + rows + 4) - mask.height - 2;
    CapturingWriter writer(bytes);
    if (!PaintMask(mask, runs, x, y, layout, baseline.data(), writer, PaintMode::Colour)) continue;
    MaskRuns clipped = writer.captured;
    FillWith(false, bytes, clipped, pattern);
    clipped.frame = v3.data();
    FillWith(true, bytes, clipped, pattern);
    ASSERT_EQ(baseline.Copy(), v3.Copy())
        << "round " << round << ": " << int{bytes} << "-byte pixels, " << width << "x" << rows
        << ", text " << mask.width << "x" << mask.height << " at " << x << "," << y;
    ++painted;
  }
  EXPECT_GT(painted, 1000);
}

}  // namespace
}  // namespace textburn
