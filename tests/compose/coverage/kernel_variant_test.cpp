// Every kernel family runs the one build compose/kernel_variant chose: the plug-in's run
// kernels, the caption writers and their mono fill, with and without TEXTBURN_COVERAGE_BASELINE
// (the suite runs both ways), so that no family follows a probe or a switch of its own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "compose/coverage/coverage_writer.h"
#include "compose/coverage/mono_runs.h"
#include "compose/kernel_variant.h"
#include "compose/run_fill.h"

namespace textburn {
namespace {

TEST(KernelVariantTest, EveryFamilyTakesTheOneChoice) {
  const bool baseline = std::getenv("TEXTBURN_COVERAGE_BASELINE") != nullptr;
  const KernelVariant chosen = ChosenKernelVariant();
  EXPECT_EQ(chosen,
            HasX86_64V3() && !baseline ? KernelVariant::kX86_64V3 : KernelVariant::kBaseline);
  const bool v3 = chosen == KernelVariant::kX86_64V3;
#if TEXTBURN_X86_64_V3_KERNELS
  EXPECT_EQ(ChooseRunFill<3>(),
            v3 ? &run_fill_detail::FillV3<3> : &run_fill_detail::FillBaseline<3>);
  EXPECT_EQ(MonoRunFill(1), v3 ? &run_fill_detail::FillV3<1> : &run_fill_detail::FillBaseline<1>);
  EXPECT_EQ(MonoRunFill(4), ChooseRunFill<4>());
#else
  EXPECT_FALSE(v3);
  EXPECT_EQ(ChooseRunFill<3>(), &run_fill_detail::FillBaseline<3>);
#endif
  for (int format : {TEXTBURN_FORMAT_PAL8, TEXTBURN_FORMAT_BGRA, TEXTBURN_FORMAT_NV12}) {
    const CoverageWriter* writer = FindCoverageWriter(format);
#if defined(TEXTBURN_COVERAGE_HAS_AVX2)
    EXPECT_EQ(writer, v3 ? FindAvx2CoverageWriter(format) : FindBaseCoverageWriter(format));
    EXPECT_NE(FindAvx2CoverageWriter(format), FindBaseCoverageWriter(format));
#else
    EXPECT_EQ(writer, FindBaseCoverageWriter(format));
#endif
  }
}

}  // namespace
}  // namespace textburn
