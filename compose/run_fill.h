// The writers' per-frame kernel: every run of the clipped mask filled from the pixel's pattern.
// On x86-64 Linux it is compiled twice, for the baseline processor and for x86-64-v3, and the
// writer takes the build compose/kernel_variant chose once it is made; both write the same
// bytes.
#ifndef TEXTBURN_COMPOSE_RUN_FILL_H
#define TEXTBURN_COMPOSE_RUN_FILL_H

#include <cstddef>

#include "compose/kernel_variant.h"
#include "compose/mask_runs.h"
#include "compose/span_fill.h"

namespace textburn {

using RunFill = void (*)(const MaskRuns& runs, const SpanPattern& pattern);

namespace run_fill_detail {

// The pattern is copied so that it lives in registers: the frame's byte stores could alias it.
template <std::size_t Bytes>
[[gnu::always_inline]] inline void Fill(const MaskRuns& runs, const SpanPattern& pattern) {
  const SpanPattern local = pattern;
  ForEachMaskRun(
      runs,
      Bytes, [&local](std::uint8_t * address, std::int32_t count) __attribute__((always_inline)) {
        FillSpan<Bytes>(address, count, local);
      });
}

template <std::size_t Bytes>
void FillBaseline(const MaskRuns& runs, const SpanPattern& pattern) {
  Fill<Bytes>(runs, pattern);
}

#if TEXTBURN_X86_64_V3_KERNELS
// The same body inlined into a function compiled for x86-64-v3.
template <std::size_t Bytes>
__attribute__((target("arch=x86-64-v3"))) void FillV3(const MaskRuns& runs,
                                                      const SpanPattern& pattern) {
  Fill<Bytes>(runs, pattern);
}
#endif

}  // namespace run_fill_detail

// The kernel for pixels of `Bytes` bytes of the chosen build.
template <std::size_t Bytes>
RunFill ChooseRunFill() {
#if TEXTBURN_X86_64_V3_KERNELS
  if (ChosenKernelVariant() == KernelVariant::kX86_64V3) return &run_fill_detail::FillV3<Bytes>;
#endif
  return &run_fill_detail::FillBaseline<Bytes>;
}

}  // namespace textburn

#endif
