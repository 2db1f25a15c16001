// The writer family again, compiled for AVX2 (see CMakeLists.txt): 16-bit lanes of 16 samples
// fill one register instead of two.
#define TEXTBURN_COVERAGE_ISA avx2
#define TEXTBURN_COVERAGE_WRITERS FindAvx2CoverageWriter
#include "compose/coverage/coverage_writers.cpp"  // NOLINT(bugprone-suspicious-include): built twice
