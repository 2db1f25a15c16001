// The 10-bit mixes divide by 255 in single precision: against the integer divide over every
// sum a mix of 10-bit samples can make, and the mix itself over every sample and weight.
// Built once for the baseline and once for AVX2 (wide_divide_avx2_test.cpp), as the writers
// are.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "compose/coverage/coverage_walk.h"
#include "compose/coverage/wide_mix.h"

#ifndef TEXTBURN_WIDE_DIVIDE_SUITE
#define TEXTBURN_WIDE_DIVIDE_SUITE WideDivide
#endif

namespace textburn {
namespace {

#if defined(TEXTBURN_COVERAGE_SSE2)

using coverage::wide::Vector;

bool HasTheInstructions() {
#if defined(TEXTBURN_COVERAGE_AVX2)
  return __builtin_cpu_supports("avx2");
#else
  return true;
#endif
}

// Every x below 2^18 (the largest a mix makes is 1023 * 255), a register of them at a time.
TEST(TEXTBURN_WIDE_DIVIDE_SUITE, Quotient10IsTheNearestIntegerBelow2To18) {
  if (!HasTheInstructions()) GTEST_SKIP() << "the processor lacks AVX2";
  constexpr std::uint32_t kLanes = sizeof(Vector) / 4;
  for (std::uint32_t x = 0; x < (1u << 18); x += kLanes) {
    std::uint32_t lanes[kLanes];
    for (std::uint32_t k = 0; k < kLanes; ++k) lanes[k] = x + k;
    Vector v;
    std::memcpy(&v, lanes, sizeof v);
    const Vector q = coverage::wide::Quotient10(v);
    std::memcpy(lanes, &q, sizeof lanes);
    for (std::uint32_t k = 0; k < kLanes; ++k)
      ASSERT_EQ(lanes[k], (x + k + 127) / 255) << "x " << x + k;
  }
}

// Every 10-bit sample mixed by every weight towards values at the ends and the middle of the
// range, against the scalar mix.
TEST(TEXTBURN_WIDE_DIVIDE_SUITE, MixWords10IsTheScalarMix) {
  if (!HasTheInstructions()) GTEST_SKIP() << "the processor lacks AVX2";
  using namespace coverage::wide;
  constexpr unsigned kLanes = sizeof(Vector) / 2;
  for (const unsigned value : {0u, 1u, 64u, 511u, 512u, 940u, 1022u, 1023u}) {
    for (unsigned weight = 0; weight <= 255; ++weight) {
      for (unsigned dst = 0; dst < 1024; dst += kLanes) {
        std::uint16_t words[kLanes];
        for (unsigned k = 0; k < kLanes; ++k) words[k] = static_cast<std::uint16_t>(dst + k);
        Vector v;
        std::memcpy(&v, words, sizeof v);
        const Vector mixed = MixWords10(v, Words(weight, Vector{}), Words(value, Vector{}));
        std::memcpy(words, &mixed, sizeof words);
        for (unsigned k = 0; k < kLanes; ++k)
          ASSERT_EQ(words[k], coverage::MixWide(dst + k, value, weight))
              << "dst " << dst + k << " value " << value << " weight " << weight;
      }
    }
  }
}

#endif

}  // namespace
}  // namespace textburn
