#include "compose/kernel_variant.h"

#include <cstdlib>

#if TEXTBURN_X86_64_V3_KERNELS
#include <cpuid.h>
#endif

namespace textburn {

#if TEXTBURN_X86_64_V3_KERNELS
namespace {

bool Bit(unsigned word, unsigned bit) { return (word >> bit) & 1u; }

bool Detect() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  // FMA, MOVBE, OSXSAVE, AVX, F16C.
  if (!(Bit(c, 12) && Bit(c, 22) && Bit(c, 27) && Bit(c, 28) && Bit(c, 29))) return false;
  // The operating system saves the AVX registers (XCR0 bits 1 and 2).
  unsigned lo = 0, hi = 0;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  if ((lo & 6u) != 6u) return false;
  // AVX2, BMI1, BMI2.
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  if (!(Bit(b, 5) && Bit(b, 3) && Bit(b, 8))) return false;
  // LZCNT.
  if (!__get_cpuid(0x80000001u, &a, &b, &c, &d)) return false;
  return Bit(c, 5);
}

}  // namespace

bool HasX86_64V3() {
  static const bool has = Detect();
  return has;
}
#else
bool HasX86_64V3() { return false; }
#endif

// The one place the build is chosen.
KernelVariant ChosenKernelVariant() {
  static const KernelVariant chosen = HasX86_64V3() && !std::getenv("TEXTBURN_COVERAGE_BASELINE")
                                          ? KernelVariant::kX86_64V3
                                          : KernelVariant::kBaseline;
  return chosen;
}

}  // namespace textburn
