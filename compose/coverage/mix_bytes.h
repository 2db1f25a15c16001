// Mixing a span of bytes towards per-byte values by per-byte weights, a vector of bytes at a
// time where the compiler has vector types. Every block is computed from the bytes as they
// were: the last block, which may overlap the one before, is loaded before any is stored.
#ifndef TEXTBURN_COMPOSE_COVERAGE_MIX_BYTES_H
#define TEXTBURN_COMPOSE_COVERAGE_MIX_BYTES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace textburn::coverage {

// The nearest integer to v / 255 for v up to 255 * 255 (the product of two 8-bit values); 255
// is odd, so there is never a tie. Within 16 bits throughout.
constexpr std::uint8_t Div255(unsigned v) {
  const auto w = static_cast<std::uint16_t>(v + 128);
  return static_cast<std::uint8_t>(static_cast<std::uint16_t>(w + (w >> 8)) >> 8);
}

// dst + (src - dst) * a / 255, rounded; a of 255 gives src, a of 0 gives dst. 8-bit samples.
constexpr std::uint8_t Mix(unsigned dst, unsigned src, unsigned a) {
  return Div255(static_cast<std::uint16_t>(src * a + dst * (255 - a)));
}

#if defined(__GNUC__)

namespace mix_detail {

typedef std::uint8_t Bytes16 __attribute__((vector_size(16)));
typedef std::uint16_t Words16 __attribute__((vector_size(32)));
typedef std::uint8_t Bytes8 __attribute__((vector_size(8)));
typedef std::uint16_t Words8 __attribute__((vector_size(16)));

template <typename V>
inline V Load(const std::uint8_t* at) {
  V v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

template <typename Narrow, typename Wide>
inline Narrow MixVector(Narrow d, Narrow v, Narrow w) {
  const Wide dw = __builtin_convertvector(d, Wide);
  const Wide vw = __builtin_convertvector(v, Wide);
  const Wide ww = __builtin_convertvector(w, Wide);
  Wide t = vw * ww + dw * (255 - ww) + 128;
  t = (t + (t >> 8)) >> 8;
  return __builtin_convertvector(t, Narrow);
}

template <typename Narrow, typename Wide>
inline void MixBlocks(std::uint8_t* p, const std::uint8_t* value, const std::uint8_t* weight,
                      std::size_t bytes) {
  constexpr std::size_t n = sizeof(Narrow);
  const std::size_t last = bytes - n;
  const Narrow lastDst = Load<Narrow>(p + last);
  for (std::size_t k = 0; k < last; k += n) {
    const Narrow out = MixVector<Narrow, Wide>(Load<Narrow>(p + k), Load<Narrow>(value + k),
                                               Load<Narrow>(weight + k));
    std::memcpy(p + k, &out, n);
  }
  const Narrow out =
      MixVector<Narrow, Wide>(lastDst, Load<Narrow>(value + last), Load<Narrow>(weight + last));
  std::memcpy(p + last, &out, n);
}

}  // namespace mix_detail

inline void MixBytes(std::uint8_t* p, const std::uint8_t* value, const std::uint8_t* weight,
                     std::size_t bytes) {
  using namespace mix_detail;
  if (bytes >= 16) return MixBlocks<Bytes16, Words16>(p, value, weight, bytes);
  if (bytes >= 8) return MixBlocks<Bytes8, Words8>(p, value, weight, bytes);
  for (std::size_t k = 0; k < bytes; ++k) p[k] = Mix(p[k], value[k], weight[k]);
}

#else

inline void MixBytes(std::uint8_t* p, const std::uint8_t* value, const std::uint8_t* weight,
                     std::size_t bytes) {
  for (std::size_t k = 0; k < bytes; ++k) p[k] = Mix(p[k], value[k], weight[k]);
}

#endif

}  // namespace textburn::coverage

#endif
