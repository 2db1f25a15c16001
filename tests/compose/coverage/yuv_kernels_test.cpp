// The YUV writer's kernels on their own, where a fault would not show in a frame's bytes: a
// store of a byte the run does not hold writes back the value it had.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "compose/coverage/luma_runs.h"
#include "compose/coverage/uniform_mix.h"

namespace textburn {
namespace {

TEST(YuvKernels, StoreFirstBytesWritesTheRunAndNothingElse) {
  std::uint8_t from[16];
  for (int k = 0; k < 16; ++k) from[k] = static_cast<std::uint8_t>(0x10 + k);
  const std::uint64_t low = coverage::luma_detail::Word(from);
  const std::uint64_t high = coverage::luma_detail::Word(from + 8);
  for (int n = 1; n <= 16; ++n) {
    std::vector<std::uint8_t> memory(48, 0xEE);
    coverage::luma_detail::StoreFirstBytes(memory.data() + 16, low, high, n);
    for (int k = 0; k < 48; ++k) {
      const int want = k >= 16 && k < 16 + n ? from[k - 16] : 0xEE;
      ASSERT_EQ(memory[k], want) << "n " << n << " byte " << k;
    }
  }
}

// Every length up to past two registers of 32, so that the last block overlaps the one before
// by every amount; pairs only in even lengths, as interleaved chroma is.
TEST(YuvKernels, UniformRunsMixEveryByteByTheFormula) {
  for (const unsigned weight : {1u, 77u, 128u, 254u, 255u}) {
    for (std::size_t bytes = 1; bytes <= 70; ++bytes) {
      for (const bool pairs : {false, true}) {
        if (pairs && bytes % 2 == 1) continue;
        std::vector<std::uint8_t> memory(bytes), before(bytes);
        for (std::size_t k = 0; k < bytes; ++k)
          memory[k] = before[k] = static_cast<std::uint8_t>(k * 37 + weight);
        const unsigned first = 200, second = pairs ? 30 : first;
        coverage::MixUniformPairs(memory.data(), first, second, weight, bytes);
        for (std::size_t k = 0; k < bytes; ++k)
          ASSERT_EQ(memory[k], coverage::Mix(before[k], k % 2 == 0 ? first : second, weight))
              << "weight " << weight << " bytes " << bytes << (pairs ? " pairs" : "") << " byte "
              << k;
      }
    }
  }
}

}  // namespace
}  // namespace textburn
