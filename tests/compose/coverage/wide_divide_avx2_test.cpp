// The divide's tests again, compiled for AVX2 (see CMakeLists.txt).
#define TEXTBURN_COVERAGE_ISA avx2
#define TEXTBURN_WIDE_DIVIDE_SUITE WideDivideAvx2
#include "wide_divide_test.cpp"  // NOLINT(bugprone-suspicious-include): built twice
