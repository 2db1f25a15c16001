// The writers' per-frame kernel: every run of the clipped mask filled from the pixel's pattern.
// On x86-64 Linux it is compiled twice, for the baseline processor and for x86-64-v3 (AVX2,
// BMI, LZCNT), and the writer picks one once, when it is made; both write the same bytes.
#ifndef TEXTBURN_COMPOSE_RUN_FILL_H
#define TEXTBURN_COMPOSE_RUN_FILL_H

#include <cstddef>

#include "compose/mask_runs.h"
#include "compose/span_fill.h"

#if defined(__x86_64__) && !defined(_WIN32)
#define TEXTBURN_X86_64_V3_KERNELS 1
#else
#define TEXTBURN_X86_64_V3_KERNELS 0
#endif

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

// Whether this processor (and its operating system) runs x86-64-v3 code; false elsewhere.
bool HasX86_64V3();

// The kernel for pixels of `Bytes` bytes on this processor.
template <std::size_t Bytes>
RunFill ChooseRunFill() {
#if TEXTBURN_X86_64_V3_KERNELS
  if (HasX86_64V3()) return &run_fill_detail::FillV3<Bytes>;
#endif
  return &run_fill_detail::FillBaseline<Bytes>;
}

}  // namespace textburn

#endif
