// The stretch kernels again, compiled for AVX2 (see CMakeLists.txt): 16-bit lanes of 16
// samples fill one register instead of two.
#define TEXTBURN_COVERAGE_ISA avx2
#define TEXTBURN_COLOUR_STRETCHES Avx2ColourStretches
#include "compose/coverage/colour_stretches.cpp"  // NOLINT(bugprone-suspicious-include): built twice
