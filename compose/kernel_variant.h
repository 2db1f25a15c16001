// Which build of the vector kernels runs: chosen once per process for every kernel family (the
// plug-in's run kernels, the caption engine's coverage writers and its mono fill), so that they
// never mix builds. On x86-64 Linux the kernels are built for the baseline processor and again
// for x86-64-v3 (AVX2, BMI, LZCNT: compose/run_fill.h, compose/coverage/coverage_writers_avx2);
// the second runs where the processor and the operating system run it, unless
// TEXTBURN_COVERAGE_BASELINE is set (to anything), which keeps the baseline everywhere: tests
// run both builds on one machine, and a user can rule out the vector code.
#ifndef TEXTBURN_COMPOSE_KERNEL_VARIANT_H
#define TEXTBURN_COMPOSE_KERNEL_VARIANT_H

#if defined(__x86_64__) && !defined(_WIN32)
#define TEXTBURN_X86_64_V3_KERNELS 1
#else
#define TEXTBURN_X86_64_V3_KERNELS 0
#endif

namespace textburn {

enum class KernelVariant { kBaseline, kX86_64V3 };

// The build every family uses, decided on the first call.
KernelVariant ChosenKernelVariant();

// Whether this processor (and its operating system) runs x86-64-v3 code, whatever the
// environment says; false where no such build is made.
bool HasX86_64V3();

}  // namespace textburn

#endif
