// The v210 writer's walk: a row's covered stretch a group at a time (6 pixels in four
// little-endian 32-bit words of three 10-bit samples, bits 0-9, 10-19, 20-29), every group
// loaded once, its twelve samples mixed side by side in the 32-bit lanes of its words, and
// stored back with the words' top two bits as they were. A sample of weight 0 mixes to itself,
// so the samples of a group the caption does not cover, and the pixels past a row's end in its
// last group, keep their bits.
#ifndef TEXTBURN_COMPOSE_COVERAGE_WIDE_V210_H
#define TEXTBURN_COMPOSE_COVERAGE_WIDE_V210_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compose/coverage/chroma_walk.h"
#include "compose/coverage/chroma_weights.h"
#include "compose/coverage/coverage_walk.h"
#include "compose/coverage/coverage_writer.h"
#include "compose/coverage/vectors.h"
#include "compose/coverage/wide_mix.h"

namespace textburn::coverage {
inline namespace TEXTBURN_COVERAGE_ISA {

namespace v210 {

constexpr std::int32_t kGroupPixels = 6;
constexpr std::int32_t kGroupSamples = 12;
constexpr std::ptrdiff_t kGroupBytes = 16;

// Which of the colour's values each sample of a group takes (0 Y, 1 Cb, 2 Cr), word by word
// from the low bits: Cb0 Y0 Cr0 | Y1 Cb1 Y2 | Cr1 Y3 Cb2 | Y4 Cr2 Y5.
constexpr int kValueOf[kGroupSamples] = {1, 0, 2, 0, 1, 0, 2, 0, 1, 0, 2, 0};

// The weights of up to kGroups neighbouring groups of one row, in the groups' sample order:
// a block's chroma weight for its Cb and Cr, each pixel's for its luma. Every array has room
// past its last group for whole-register loads.
struct GroupWeights {
  static constexpr std::int32_t kGroups = 64;
  alignas(32) std::uint8_t coverage[kGroups * kGroupPixels + 16];
  alignas(32) std::uint8_t luma[kGroups * kGroupPixels + 16];
  alignas(32) std::uint8_t chroma[kGroups * kGroupPixels / 2 + 16];
  alignas(32) std::uint8_t samples[kGroups * kGroupSamples + 32];
};

// Weighs the `pixels` (even, at most the arrays' room) from frame pixel `first` (a block's
// first) of a row whose frame pixels [from, to) have coverage cov[0, to - from), all others
// none: as the chroma walk weighs 4:2:2 blocks, a pixel outside the image counting as 0 and
// one outside the frame not at all. The samples' weights go in v210's order (Cb, Y, Cr, Y a
// block) or, with LumaFirst, in Y210's (Y, Cb, Y, Cr).
template <bool LumaFirst = false>
inline void Weigh(GroupWeights& w, const std::uint8_t* cov, std::int32_t from, std::int32_t to,
                  std::int32_t first, std::int32_t pixels, std::int32_t frameWidth, bool mono,
                  unsigned opacity) {
  const std::int32_t lo = Max(from, first);
  const std::int32_t hi = Min(to, first + pixels);
  std::memset(w.coverage, 0, static_cast<std::size_t>(lo - first));
  std::memcpy(w.coverage + (lo - first), cov + (lo - from), static_cast<std::size_t>(hi - lo));
  std::memset(w.coverage + (hi - first), 0, static_cast<std::size_t>(first + pixels - hi));
  // Opaque, a pixel's weight is its coverage.
  const std::uint8_t* luma = w.coverage;
  if (opacity != 255) {
    ChromaBlockWeights(ChromaBlocks::kSingle, w.coverage, nullptr, pixels, opacity, w.luma);
    luma = w.luma;
  }
  ChromaBlockWeights(mono ? ChromaBlocks::kMonoPair : ChromaBlocks::kPairOfTwo, w.coverage, nullptr,
                     pixels / 2, opacity, w.chroma);
  // A block the frame's right edge cuts in two has one pixel, whose coverage is the mean.
  if (frameWidth % 2 == 1 && frameWidth > first && frameWidth <= first + pixels) {
    const std::int32_t c = (frameWidth - 1 - first) / 2;
    w.chroma[c] = Weight(w.coverage[2 * c], opacity);
  }
  // Two pixels' weights to one block's.
#if defined(TEXTBURN_COVERAGE_SSE2)
  for (std::int32_t i = 0; i < pixels; i += 8) {
    const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma + i));
    std::int32_t four;
    std::memcpy(&four, w.chroma + i / 2, sizeof four);
    const __m128i chroma = _mm_cvtsi32_si128(four);
    const __m128i twice = _mm_unpacklo_epi8(chroma, chroma);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w.samples + 2 * i),
                     LumaFirst ? _mm_unpacklo_epi8(eight, twice) : _mm_unpacklo_epi8(twice, eight));
  }
#else
  for (std::int32_t c = 0; c < pixels / 2; ++c) {
    const int y = LumaFirst ? 0 : 1, chroma = 1 - y;
    w.samples[4 * c + chroma] = w.samples[4 * c + chroma + 2] = w.chroma[c];
    w.samples[4 * c + y] = luma[2 * c];
    w.samples[4 * c + y + 2] = luma[2 * c + 1];
  }
#endif
}

inline std::uint32_t LoadWord(const std::uint8_t* p) {
  return p[0] | (p[1] << 8u) | (p[2] << 16u) | (std::uint32_t{p[3]} << 24u);
}

// One group at p mixed by its samples' weights w[0, 12): only words that change are stored.
inline void MixGroupScalar(std::uint8_t* p, const std::uint8_t* w, const unsigned value[3]) {
  for (int k = 0; k < 4; ++k) {
    const std::uint32_t word = LoadWord(p + 4 * k);
    std::uint32_t out = word;
    for (int j = 0; j < 3; ++j) {
      const unsigned a = w[3 * k + j];
      if (a == 0) continue;
      const unsigned shift = 10u * static_cast<unsigned>(j);
      const unsigned mixed = MixWide((word >> shift) & 1023u, value[kValueOf[3 * k + j]], a);
      out = (out & ~(1023u << shift)) | (mixed << shift);
    }
    if (out == word) continue;
    p[4 * k] = static_cast<std::uint8_t>(out);
    p[4 * k + 1] = static_cast<std::uint8_t>(out >> 8);
    p[4 * k + 2] = static_cast<std::uint8_t>(out >> 16);
    p[4 * k + 3] = static_cast<std::uint8_t>(out >> 24);
  }
}

#if defined(TEXTBURN_COVERAGE_SSE2)

[[gnu::always_inline]] inline __m128i And(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
#if defined(TEXTBURN_COVERAGE_AVX2)
[[gnu::always_inline]] inline __m256i And(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
#endif

// The groups' words in a register mixed: lane k's sample j (bits 10j to 10j + 9) towards the
// high word of value[j]'s lane k by the weights of weights[j]'s lane k, 255 - a in the low
// word and a in the high one; each lane's top two bits kept.
template <typename V>
[[gnu::always_inline]] inline V MixGroups(V words, const V weights[3], const V value[3]) {
  using namespace wide;
  const V sample = Dwords(1023, V{});
  // One multiply-add of the sample and the value, in a lane's two words, by the weights.
  auto mixed = [&](V s, int j) {
    return Quotient10(MulAdd(Or(And(s, sample), value[j]), weights[j]));
  };
  const V q0 = mixed(words, 0);
  const V q1 = mixed(Right32<10>(words), 1);
  const V q2 = mixed(Right32<20>(words), 2);
  return Or(And(words, Dwords(0xC0000000u, V{})), Or(q0, Or(Left32<10>(q1), Left32<20>(q2))));
}

// The colour's values as MixGroups takes them, for the register of either build: lane k of
// value[j] holds sample 3k + j's value in its high word, the pattern repeating every group.
template <typename V>
inline void GroupValues(const unsigned yCbCr[3], V (&value)[3]) {
  alignas(32) std::uint32_t lanes[3][sizeof(V) / 4];
  for (std::size_t j = 0; j < 3; ++j)
    for (std::size_t k = 0; k < sizeof(V) / 4; ++k)
      lanes[j][k] = yCbCr[kValueOf[3 * (k % 4) + j]] << 16;
  for (std::size_t j = 0; j < 3; ++j) std::memcpy(&value[j], lanes[j], sizeof(V));
}

#if defined(TEXTBURN_COVERAGE_AVX2)
// The byte shuffle that spreads a group's sample weights (bytes 0-11 of a 128-bit lane) to
// sample j of each word: a in both words of lane k, from byte 3k + j.
inline __m128i SpreadOf(int j) {
  auto b = [j](int k) { return static_cast<char>(3 * k + j); };
  constexpr char z = static_cast<char>(0x80);  // a zero byte
  return _mm_setr_epi8(b(0), z, b(0), z, b(1), z, b(1), z, b(2), z, b(2), z, b(3), z, b(3), z);
}
#endif

// Groups [0, count) at p mixed by the sample weights w[0, 12 * count); groups of no weight are
// neither loaded nor stored.
inline void MixRowGroups(std::uint8_t* p, const std::uint8_t* w, std::int32_t count,
                         const unsigned yCbCr[3]) {
  using namespace wide;
  const __m128i flip = _mm_set1_epi32(0xFF);  // a to 255 - a in the low words
  __m128i values[3];
  GroupValues(yCbCr, values);
  std::int32_t g = 0;
#if defined(TEXTBURN_COVERAGE_AVX2)
  const __m128i spread[3] = {SpreadOf(0), SpreadOf(1), SpreadOf(2)};
  __m256i values2[3];
  GroupValues(yCbCr, values2);
  const __m256i flip2 = _mm256_set1_epi32(0xFF);
  __m256i spread2[3];
  for (int j = 0; j < 3; ++j) spread2[j] = _mm256_broadcastsi128_si256(spread[j]);
  for (; g + 2 <= count; g += 2) {
    const std::uint8_t* at = w + g * kGroupSamples;
    // Two groups' weights, one in each 128-bit lane.
    const __m256i bytes = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + kGroupSamples)), 1);
    // (The bytes past the second group's twelve may be the next one's: then the two are mixed
    // although their weights are 0.)
    if (_mm256_testz_si256(bytes, bytes)) continue;
    __m256i weights[3];
    for (int j = 0; j < 3; ++j)
      weights[j] = _mm256_xor_si256(_mm256_shuffle_epi8(bytes, spread2[j]), flip2);
    std::uint8_t* q = p + g * kGroupBytes;
    Store(q, MixGroups(Load(q, __m256i{}), weights, values2));
  }
#endif
  for (; g < count; ++g) {
    const std::uint8_t* at = w + g * kGroupSamples;
    __m128i weights[3];
#if defined(TEXTBURN_COVERAGE_AVX2)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    if (_mm_testz_si128(bytes, bytes)) continue;
    for (int j = 0; j < 3; ++j)
      weights[j] = _mm_xor_si128(_mm_shuffle_epi8(bytes, spread[j]), flip);
#else
    std::uint64_t first8;
    std::uint32_t last4;
    std::memcpy(&first8, at, sizeof first8);
    std::memcpy(&last4, at + 8, sizeof last4);
    if ((first8 | last4) == 0) continue;
    auto lane = [at](int n) {
      const std::uint32_t a = at[n];
      return static_cast<int>(a | a << 16);
    };
    for (int j = 0; j < 3; ++j)
      weights[j] =
          _mm_xor_si128(_mm_setr_epi32(lane(j), lane(3 + j), lane(6 + j), lane(9 + j)), flip);
#endif
    std::uint8_t* q = p + g * kGroupBytes;
    Store(q, MixGroups(Load(q, __m128i{}), weights, values));
  }
}

// Groups [0, count) at p mixed by weight a (not zero) for every sample.
inline void MixUniformGroups(std::uint8_t* p, std::int32_t count, unsigned a,
                             const unsigned yCbCr[3]) {
  using namespace wide;
  const auto lane = static_cast<int>((255 - a) | a << 16);
  __m128i values[3];
  GroupValues(yCbCr, values);
  const __m128i weights[3] = {_mm_set1_epi32(lane), _mm_set1_epi32(lane), _mm_set1_epi32(lane)};
  std::int32_t g = 0;
#if defined(TEXTBURN_COVERAGE_AVX2)
  __m256i values2[3];
  GroupValues(yCbCr, values2);
  const __m256i weights2[3] = {_mm256_set1_epi32(lane), _mm256_set1_epi32(lane),
                               _mm256_set1_epi32(lane)};
  for (; g + 2 <= count; g += 2) {
    std::uint8_t* q = p + g * kGroupBytes;
    Store(q, MixGroups(Load(q, __m256i{}), weights2, values2));
  }
#endif
  for (; g < count; ++g) {
    std::uint8_t* q = p + g * kGroupBytes;
    Store(q, MixGroups(Load(q, __m128i{}), weights, values));
  }
}

#else

inline void MixUniformGroups(std::uint8_t* p, std::int32_t count, unsigned a,
                             const unsigned yCbCr[3]) {
  std::uint8_t w[kGroupSamples];
  std::memset(w, static_cast<int>(a), sizeof w);
  for (std::int32_t g = 0; g < count; ++g) MixGroupScalar(p + g * kGroupBytes, w, yCbCr);
}

inline void MixRowGroups(std::uint8_t* p, const std::uint8_t* w, std::int32_t count,
                         const unsigned yCbCr[3]) {
  for (std::int32_t g = 0; g < count; ++g)
    MixGroupScalar(p + g * kGroupBytes, w + g * kGroupSamples, yCbCr);
}

#endif

}  // namespace v210

// The samples of a v210 frame blended towards yCbCr (Y, Cb, Cr) at `opacity` over the pixels
// `image` covers, chroma weighed as the walk over 4:2:2 blocks weighs it.
inline void BlendV210(const textburn_frame& frame, const ClippedImage& image, unsigned opacity,
                      const unsigned yCbCr[3]) {
  using namespace v210;
  GroupWeights weights{};
  constexpr std::int32_t kGroups = GroupWeights::kGroups;
  const unsigned fullWeight = Weight(255, opacity);
  for (std::int32_t r = 0; r < image.height; ++r) {
    // The columns the row reaches, and those of a span of full coverage where it has one (a
    // row of the box).
    const chroma_detail::RowReach reach = chroma_detail::RowReachOf(image, r);
    if (reach.start >= reach.end) continue;
    const std::uint8_t* cov =
        image.coverage + static_cast<std::ptrdiff_t>(r) * image.stride + reach.start;
    const std::int32_t from = image.x + reach.start;
    const std::int32_t to = image.x + reach.end;
    std::uint8_t* row = frame.plane[0] + static_cast<std::ptrdiff_t>(image.y + r) * frame.stride[0];
    // Groups [first, last) weighed from the coverage, a chunk at a time.
    auto weighed = [&](std::int32_t first, std::int32_t last) {
      for (std::int32_t g = first; g < last; g += kGroups) {
        const std::int32_t count = Min(kGroups, last - g);
        Weigh(weights, cov, from, to, g * kGroupPixels, count * kGroupPixels, frame.width,
              image.mono, opacity);
        MixRowGroups(row + g * kGroupBytes, weights.samples, count, yCbCr);
      }
    };
    const std::int32_t groupStart = from / kGroupPixels;
    const std::int32_t groupEnd = (to - 1) / kGroupPixels + 1;
    // Groups wholly inside the full span: every pixel, so every block, of full coverage.
    const std::int32_t uniformStart =
        Max((image.x + reach.fullStart + kGroupPixels - 1) / kGroupPixels, groupStart);
    const std::int32_t uniformEnd = Min((image.x + reach.fullEnd) / kGroupPixels, groupEnd);
    if (uniformStart >= uniformEnd) {
      weighed(groupStart, groupEnd);
      continue;
    }
    weighed(groupStart, uniformStart);
    MixUniformGroups(row + uniformStart * kGroupBytes, uniformEnd - uniformStart, fullWeight,
                     yCbCr);
    weighed(uniformEnd, groupEnd);
  }
}

}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace textburn::coverage

#endif
