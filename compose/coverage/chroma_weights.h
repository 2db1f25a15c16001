// Weights of chroma samples whose blocks lie across whole image columns, 16 samples a vector
// where the compiler has vector types: the block's coverage summed (or, for mono images, its
// greatest taken), the mean rounded halves up, then times opacity and rounded, all in 16-bit
// lanes (255 * 255 + 255 fits).
#ifndef TEXTBURN_COMPOSE_COVERAGE_CHROMA_WEIGHTS_H
#define TEXTBURN_COMPOSE_COVERAGE_CHROMA_WEIGHTS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compose/coverage/mix_bytes.h"
#include "compose/coverage/vectors.h"

namespace textburn::coverage {
inline namespace TEXTBURN_COVERAGE_ISA {

// How the pixels of a row of chroma blocks give their weight: the block's columns (1 or 2),
// whether a second image row takes part, the pixels of the block inside the frame (the
// divisor of the mean) and whether the greatest coverage stands for the mean.
enum class ChromaBlocks {
  kSingle,      // 4:4:4: one pixel
  kPairOfTwo,   // two pixels of one row, both in the frame (4:2:2, or 4:2:0's last odd row)
  kPairOfFour,  // two pixels of one row, the block's other row in the frame but not the image
  kQuad,        // two pixels of each of two rows
  kMonoPair,    // mono: the greater of two pixels of one row
  kMonoQuad,    // mono: the greatest of two pixels of each of two rows
};

namespace chroma_detail {

constexpr unsigned Mean(ChromaBlocks kind, unsigned sum) {
  return kind == ChromaBlocks::kPairOfTwo                                   ? (sum + 1) >> 1
         : kind == ChromaBlocks::kPairOfFour || kind == ChromaBlocks::kQuad ? (sum + 2) >> 2
                                                                            : sum;
}

template <ChromaBlocks Kind>
inline std::uint8_t BlockWeight(const std::uint8_t* a, const std::uint8_t* b, std::int32_t i,
                                unsigned opacity) {
  if constexpr (Kind == ChromaBlocks::kSingle) {
    return Div255(a[i] * opacity);
  } else if constexpr (Kind == ChromaBlocks::kMonoPair) {
    return Div255(Max<unsigned>(a[2 * i], a[2 * i + 1]) * opacity);
  } else if constexpr (Kind == ChromaBlocks::kMonoQuad) {
    const unsigned most =
        Max(Max<unsigned>(a[2 * i], a[2 * i + 1]), Max<unsigned>(b[2 * i], b[2 * i + 1]));
    return Div255(most * opacity);
  } else if constexpr (Kind == ChromaBlocks::kQuad) {
    return Div255(Mean(Kind, a[2 * i] + a[2 * i + 1] + b[2 * i] + b[2 * i + 1]) * opacity);
  } else {
    return Div255(Mean(Kind, a[2 * i] + a[2 * i + 1]) * opacity);
  }
}

#if defined(TEXTBURN_COVERAGE_VECTORS)

// Sixteen weights into w[0, 16).
template <ChromaBlocks Kind>
inline void Weights16(const std::uint8_t* a, const std::uint8_t* b, unsigned opacity,
                      std::uint8_t* w) {
  Words16 value;
  if constexpr (Kind == ChromaBlocks::kSingle) {
    Bytes16 bytes;
    std::memcpy(&bytes, a, sizeof bytes);
    value = __builtin_convertvector(bytes, Words16);
  } else {
    // A block's two pixels of a row are one little-endian word's bytes.
    Words16 top;
    std::memcpy(&top, a, sizeof top);
    const Words16 left = top & 0xFF;
    const Words16 right = top >> 8;
    if constexpr (Kind == ChromaBlocks::kMonoPair || Kind == ChromaBlocks::kMonoQuad) {
      value = left > right ? left : right;
      if constexpr (Kind == ChromaBlocks::kMonoQuad) {
        Words16 bottom;
        std::memcpy(&bottom, b, sizeof bottom);
        const Words16 bottomLeft = bottom & 0xFF;
        const Words16 bottomRight = bottom >> 8;
        const Words16 lower = bottomLeft > bottomRight ? bottomLeft : bottomRight;
        value = value > lower ? value : lower;
      }
    } else {
      Words16 sum = left + right;
      if constexpr (Kind == ChromaBlocks::kQuad) {
        Words16 bottom;
        std::memcpy(&bottom, b, sizeof bottom);
        sum += (bottom & 0xFF) + (bottom >> 8);
      }
      value = Kind == ChromaBlocks::kPairOfTwo ? (sum + 1) >> 1 : (sum + 2) >> 2;
    }
  }
  Words16 t = value * static_cast<std::uint16_t>(opacity) + 128;
  Div255Biased(t);
  const Bytes16 out = __builtin_convertvector(t, Bytes16);
  std::memcpy(w, &out, sizeof out);
}

template <ChromaBlocks Kind>
inline void BlockWeights(const std::uint8_t* a, const std::uint8_t* b, std::int32_t count,
                         unsigned opacity, std::uint8_t* w) {
  constexpr std::int32_t across = Kind == ChromaBlocks::kSingle ? 1 : 2;
  if (count < 16) {
    for (std::int32_t i = 0; i < count; ++i) w[i] = BlockWeight<Kind>(a, b, i, opacity);
    return;
  }
  std::int32_t i = 0;
  for (; i + 16 <= count; i += 16)
    Weights16<Kind>(a + across * i, b ? b + across * i : nullptr, opacity, w + i);
  // The last few again as the 16 that end the run: the same weights, rewritten.
  if (i < count) {
    i = count - 16;
    Weights16<Kind>(a + across * i, b ? b + across * i : nullptr, opacity, w + i);
  }
}

#else

template <ChromaBlocks Kind>
inline void BlockWeights(const std::uint8_t* a, const std::uint8_t* b, std::int32_t count,
                         unsigned opacity, std::uint8_t* w) {
  for (std::int32_t i = 0; i < count; ++i) w[i] = BlockWeight<Kind>(a, b, i, opacity);
}

#endif

}  // namespace chroma_detail

// Weights w[0, count) of `count` neighbouring blocks of `kind`, whose pixels start at a (and,
// for two rows, b): 2 * count coverage values of each row (count of them for kSingle).
inline void ChromaBlockWeights(ChromaBlocks kind, const std::uint8_t* a, const std::uint8_t* b,
                               std::int32_t count, unsigned opacity, std::uint8_t* w) {
  using chroma_detail::BlockWeights;
  switch (kind) {
    case ChromaBlocks::kSingle:
      return BlockWeights<ChromaBlocks::kSingle>(a, b, count, opacity, w);
    case ChromaBlocks::kPairOfTwo:
      return BlockWeights<ChromaBlocks::kPairOfTwo>(a, b, count, opacity, w);
    case ChromaBlocks::kPairOfFour:
      return BlockWeights<ChromaBlocks::kPairOfFour>(a, b, count, opacity, w);
    case ChromaBlocks::kQuad:
      return BlockWeights<ChromaBlocks::kQuad>(a, b, count, opacity, w);
    case ChromaBlocks::kMonoPair:
      return BlockWeights<ChromaBlocks::kMonoPair>(a, b, count, opacity, w);
    case ChromaBlocks::kMonoQuad:
      return BlockWeights<ChromaBlocks::kMonoQuad>(a, b, count, opacity, w);
  }
}

}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace textburn::coverage

#endif
