// Blocks of 16 pixels of the 8-bit RGB formats (3 or 4 bytes a pixel) mixed towards one colour:
// the 16 weights are made from 16 coverage bytes at once and spread to every byte of their
// pixel, and the bytes are mixed towards the colour's bytes held as constants. Every result is
// the rounded value of the formula in coverage_blend.h; a block is computed whole and the
// caller stores only the pixels it covers.
#ifndef TEXTBURN_COMPOSE_COVERAGE_RGB_BLOCKS_H
#define TEXTBURN_COMPOSE_COVERAGE_RGB_BLOCKS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compose/coverage/mix_bytes.h"
#include "compose/coverage/vectors.h"

namespace textburn::coverage {
inline namespace TEXTBURN_COVERAGE_ISA {

// What the byte beside R, G and B holds: nothing (3-byte pixels), an unused byte (the frame's,
// never written: a host may keep alpha or anything else there) or alpha (composited over the
// frame's).
enum class Fourth { kNone, kUnused, kAlpha };

// Over a translucent pixel: alpha a*255 + da*(255-a) in 255ths, each channel the weighted
// mean of both colours by their share of it. `a` is not 0 (with da 0 there would be no share).
template <int R, int G, int B, int E>
inline void CompositeOver(std::uint8_t* p, unsigned a, unsigned sr, unsigned sg, unsigned sb) {
  const unsigned da = p[E];
  const unsigned total = a * 255 + da * (255 - a);
  const unsigned dw = da * (255 - a);
  auto channel = [&](unsigned s, unsigned d) {
    return static_cast<std::uint8_t>((2 * (s * a * 255 + d * dw) + total) / (2 * total));
  };
  p[R] = channel(sr, p[R]);
  p[G] = channel(sg, p[G]);
  p[B] = channel(sb, p[B]);
  p[E] = Div255(total);
}

#if defined(TEXTBURN_COVERAGE_AVX2)
namespace rgb_blocks_detail {

enum Pick { kChannels = 1, kFourth = 2 };
struct Mask {
  alignas(32) std::uint8_t b[32];
};
// A shuffle whose byte k picks, for byte `from + k` of a block of pixels of `bytes` bytes, the
// weight of its pixel out of a lane holding the 16 weights: for the channels' bytes, the fourth
// byte's (at `fourth`, -1 for none) or both, as `picks` says; 0x80 (a zero) for the others.
constexpr Mask PickWeights(int bytes, int fourth, int from, int picks) {
  Mask m{};
  for (int k = 0; k < 32; ++k) {
    const int byte = from + k;
    const bool isFourth = byte % bytes == fourth;
    const bool wanted = (picks & (isFourth ? kFourth : kChannels)) != 0;
    m.b[k] = static_cast<std::uint8_t>(wanted ? (byte / bytes) % 16 : 0x80);
  }
  return m;
}

// Bits [from, to) of a 64-bit word set, 0 <= from <= to <= 64.
constexpr std::uint64_t BitRange(int from, int to) {
  const std::uint64_t below = to >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
  return below & ~((std::uint64_t{1} << from) - 1);
}

}  // namespace rgb_blocks_detail
#endif

// One colour at one opacity, for pixels of Bytes bytes with R, G, B (and E) at those offsets.
template <int Bytes, int R, int G, int B, int E, Fourth Kind>
class RgbBlocks {
  static_assert((Bytes == 3 && Kind == Fourth::kNone) || (Bytes == 4 && Kind != Fourth::kNone));

 public:
  static constexpr std::int32_t kPixels = 16;
  static constexpr std::size_t kBlockBytes = 16 * Bytes;
  // Whether MixUniform can stand for Mix under full coverage (alpha needs the frame's).
  static constexpr bool kUniform = Kind != Fourth::kAlpha;
  // Whether Mix is a few vector instructions: only then is mixing every block that has
  // coverage cheaper than finding the runs first.
#if defined(TEXTBURN_COVERAGE_AVX2)
  static constexpr bool kVectorMix = true;
#else
  static constexpr bool kVectorMix = false;
#endif

  RgbBlocks(unsigned red, unsigned green, unsigned blue, unsigned opacity)
      : sr_(red), sg_(green), sb_(blue), opacity_(opacity) {
    std::uint8_t pixel[4] = {};
    pixel[R] = static_cast<std::uint8_t>(red);
    pixel[G] = static_cast<std::uint8_t>(green);
    pixel[B] = static_cast<std::uint8_t>(blue);
    // Alpha mixed towards opaque is the composite over an opaque pixel.
    if constexpr (Kind == Fourth::kAlpha) pixel[E] = 255;
    for (std::size_t k = 0; k < sizeof values_; ++k) values_[k] = pixel[k % Bytes];
    // The unused byte is kept.
    for (std::size_t k = 0; k < sizeof uniformWeights_; ++k)
      uniformWeights_[k] =
          static_cast<std::uint8_t>(Kind == Fourth::kUnused && k % Bytes == E ? 0 : opacity);
  }

  // The 16 pixels at `dst`, of coverage cov[0, 16), mixed into out[0, kBlockBytes) (which may
  // be `dst`). With alpha, right for the pixels whose alpha is 255 (see Opaque).
  void Mix(const std::uint8_t* dst, const std::uint8_t* cov, std::uint8_t* out) const;

  // True when pixels [first, first + count) of the 16 at `dst` are opaque: only then does Mix
  // give them their composite. Always true without alpha.
  bool Opaque(const std::uint8_t* dst, std::int32_t first, std::int32_t count) const;

  // `bytes` (a whole number of pixels, at least 32) mixed at the weight of full coverage;
  // not for alpha.
  void MixUniform(std::uint8_t* p, std::size_t bytes) const;

  // Whether MixStore stands for Mix and a store of the covered pixels: 4-byte pixels without
  // alpha, whose stores a dword mask can pick from a register.
#if defined(TEXTBURN_COVERAGE_AVX2)
  static constexpr bool kMaskedStore = Bytes == 4 && Kind != Fourth::kAlpha;
#else
  static constexpr bool kMaskedStore = false;
#endif
  // The pixels of the 16 at `dst` whose bit is set in `mask` (those of non-zero coverage)
  // mixed and stored straight from registers; a half of 8 pixels without any is neither
  // loaded nor mixed, and one whose covered pixels are all of full coverage under an opaque
  // colour takes the colour's bytes without a mix.
  void MixStore(std::uint8_t* dst, const std::uint8_t* cov, unsigned mask) const;

  // Pixel by pixel, in place: any alpha, any count.
  void Pixels(std::uint8_t* p, const std::uint8_t* cov, std::int32_t n) const {
    for (std::int32_t i = 0; i < n; ++i, p += Bytes) {
      const unsigned a = Div255(static_cast<std::uint16_t>(cov[i] * opacity_));
      if constexpr (Kind == Fourth::kAlpha) {
        if (a == 0) continue;
        if (p[E] != 255 && a != 255) {
          CompositeOver<R, G, B, E>(p, a, sr_, sg_, sb_);
          continue;
        }
        p[E] = 255;
      }
      p[R] = coverage::Mix(p[R], sr_, a);
      p[G] = coverage::Mix(p[G], sg_, a);
      p[B] = coverage::Mix(p[B], sb_, a);
    }
  }

 private:
  unsigned sr_, sg_, sb_, opacity_;
  // The colour's bytes over a block and 32 more (a 32-byte vector at any offset of the
  // pattern), and the weight of each under full coverage.
  std::uint8_t values_[kBlockBytes + 32];
  std::uint8_t uniformWeights_[kBlockBytes + 32];

#if defined(TEXTBURN_COVERAGE_AVX2)
  using Mask = rgb_blocks_detail::Mask;
  static constexpr int kChannels = rgb_blocks_detail::kChannels;
  static constexpr int kFourth = rgb_blocks_detail::kFourth;
  static constexpr int kFourthAt = Kind == Fourth::kNone ? -1 : E;
  // The fourth byte takes no weight where it is unused; alpha takes the pixel's weight, mixed
  // towards 255.
  static constexpr int kFirstPicks = Kind == Fourth::kUnused ? kChannels : kChannels | kFourth;
  static constexpr Mask kLow = rgb_blocks_detail::PickWeights(Bytes, kFourthAt, 0, kFirstPicks);
  static constexpr Mask kHigh = rgb_blocks_detail::PickWeights(Bytes, kFourthAt, 32, kFirstPicks);

  static __m256i Load32(const std::uint8_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  }
  static __m128i Load16(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  }
  // Sums of 16-bit lanes, wrapping.
  static __m256i AddWords(__m256i a, __m256i b) {
    return reinterpret_cast<__m256i>(reinterpret_cast<Words16>(a) + reinterpret_cast<Words16>(b));
  }
  static __m128i AddWords(__m128i a, __m128i b) {
    return reinterpret_cast<__m128i>(reinterpret_cast<Words8>(a) + reinterpret_cast<Words8>(b));
  }
  // d + (v - d) w / 255 rounded, per byte, as one multiply-add of byte pairs per word: the
  // weights (255 - w, w) as unsigned bytes by (d - 128, v - 128) as signed ones, which stays
  // within 16 bits (|sum| <= 255 * 128) and is v w + d (255 - w) - 255 * 128.
  static __m256i MixPairs(__m256i d, __m256i valueSigned, __m256i w) {
    const __m256i ds = _mm256_xor_si256(d, _mm256_set1_epi8(-128));
    const __m256i keep = _mm256_xor_si256(w, _mm256_set1_epi8(-1));
    const __m256i bias = _mm256_set1_epi16(255 * 128 + 127);
    const __m256i lo =
        _mm256_maddubs_epi16(_mm256_unpacklo_epi8(keep, w), _mm256_unpacklo_epi8(ds, valueSigned));
    const __m256i hi =
        _mm256_maddubs_epi16(_mm256_unpackhi_epi8(keep, w), _mm256_unpackhi_epi8(ds, valueSigned));
    return _mm256_packus_epi16(Div255Up(AddWords(lo, bias)), Div255Up(AddWords(hi, bias)));
  }
  static __m128i MixPairs(__m128i d, __m128i valueSigned, __m128i w) {
    const __m128i ds = _mm_xor_si128(d, _mm_set1_epi8(-128));
    const __m128i keep = _mm_xor_si128(w, _mm_set1_epi8(-1));
    const __m128i bias = _mm_set1_epi16(255 * 128 + 127);
    const __m128i lo =
        _mm_maddubs_epi16(_mm_unpacklo_epi8(keep, w), _mm_unpacklo_epi8(ds, valueSigned));
    const __m128i hi =
        _mm_maddubs_epi16(_mm_unpackhi_epi8(keep, w), _mm_unpackhi_epi8(ds, valueSigned));
    return _mm_packus_epi16(Div255Up(AddWords(lo, bias)), Div255Up(AddWords(hi, bias)));
  }
  // The bits of a pixel, as loaded from memory, that hold R, G and B.
  static constexpr std::uint32_t ChannelBits() {
    return (0xFFu << (8 * R)) | (0xFFu << (8 * G)) | (0xFFu << (8 * B));
  }
  __m256i SignedValues(std::size_t at) const {
    return _mm256_xor_si256(Load32(values_ + at), _mm256_set1_epi8(-128));
  }
  __m128i Weights(const std::uint8_t* cov) const {
    const __m128i c = Load16(cov);
    if (opacity_ == 255) return c;
    const __m256i t = AddWords(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(c),
                                                  _mm256_set1_epi16(static_cast<short>(opacity_))),
                               _mm256_set1_epi16(127));
    const __m256i w = Div255Up(t);
    return _mm_packus_epi16(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1));
  }
#endif
};

#if defined(TEXTBURN_COVERAGE_AVX2)

template <int Bytes, int R, int G, int B, int E, Fourth Kind>
[[gnu::always_inline]] inline void RgbBlocks<Bytes, R, G, B, E, Kind>::Mix(
    const std::uint8_t* dst, const std::uint8_t* cov, std::uint8_t* out) const {
  const __m128i w = Weights(cov);
  const __m256i both = _mm256_broadcastsi128_si256(w);
  const __m256i low = _mm256_shuffle_epi8(both, Load32(kLow.b));
  const __m256i first = MixPairs(Load32(dst), SignedValues(0), low);
  if constexpr (Bytes == 3) {
    const __m128i high = _mm_shuffle_epi8(w, Load16(kHigh.b));
    const __m128i last = MixPairs(Load16(dst + 32), _mm256_castsi256_si128(SignedValues(32)), high);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), last);
  } else {
    const __m256i high = _mm256_shuffle_epi8(both, Load32(kHigh.b));
    const __m256i second = MixPairs(Load32(dst + 32), SignedValues(32), high);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), first);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), second);
  }
}

template <int Bytes, int R, int G, int B, int E, Fourth Kind>
[[gnu::always_inline]] inline bool RgbBlocks<Bytes, R, G, B, E, Kind>::Opaque(
    const std::uint8_t* dst, std::int32_t first, std::int32_t count) const {
  if constexpr (Kind != Fourth::kAlpha) {
    return true;
  } else {
    // Bit 4j + E of the two halves' compare masks is pixel j's alpha.
    const auto lo = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(Load32(dst), _mm256_set1_epi8(-1))));
    const auto hi = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(Load32(dst + 32), _mm256_set1_epi8(-1))));
    const std::uint64_t opaque = (std::uint64_t{hi} << 32 | lo) >> E;
    const std::uint64_t wanted =
        0x1111111111111111u & rgb_blocks_detail::BitRange(4 * first, 4 * (first + count));
    return (opaque & wanted) == wanted;
  }
}

template <int Bytes, int R, int G, int B, int E, Fourth Kind>
[[gnu::always_inline]] inline void RgbBlocks<Bytes, R, G, B, E, Kind>::MixStore(
    std::uint8_t* dst, const std::uint8_t* cov, unsigned mask) const {
  static_assert(kMaskedStore, "4-byte pixels without alpha");
  const __m128i c = Load16(cov);
  const __m256i both = _mm256_broadcastsi128_si256(Weights(cov));
  // Bit k: pixel k's coverage is 255.
  const auto full = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(c, _mm_set1_epi8(-1))));
  const __m256i lane = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
  // The colour's channels, the fourth byte's bits clear.
  const __m256i channels = _mm256_set1_epi32(static_cast<int>(ChannelBits()));
  auto half = [&](int h, const Mask& pick) __attribute__((always_inline)) {
    const unsigned covered = (mask >> (8 * h)) & 0xFFu;
    if (covered == 0) return;
    std::uint8_t* const at = dst + 32 * h;
    const __m256i lanes = _mm256_cmpeq_epi32(
        _mm256_and_si256(_mm256_set1_epi32(static_cast<int>(covered)), lane), lane);
    const __m256i d = Load32(at);
    __m256i out;
    if (opacity_ == 255 && ((full >> (8 * h)) & covered) == covered)
      out = _mm256_blendv_epi8(d, Load32(values_), channels);
    else
      out = MixPairs(d, SignedValues(0), _mm256_shuffle_epi8(both, Load32(pick.b)));
    _mm256_maskstore_epi32(reinterpret_cast<int*>(at), lanes, out);
  };
  half(0, kLow);
  half(1, kHigh);
}

template <int Bytes, int R, int G, int B, int E, Fourth Kind>
inline void RgbBlocks<Bytes, R, G, B, E, Kind>::MixUniform(std::uint8_t* p,
                                                           std::size_t bytes) const {
  static_assert(Kind != Fourth::kAlpha, "alpha needs the frame's alpha per pixel");
  // Both factors of every byte pair are the same in every vector; only the values' phase
  // within a pixel moves, by 32 % Bytes a vector.
  const __m256i w = Load32(uniformWeights_);
  const __m256i keep = _mm256_xor_si256(w, _mm256_set1_epi8(-1));
  const __m256i pairLo = _mm256_unpacklo_epi8(keep, w);
  const __m256i pairHi = _mm256_unpackhi_epi8(keep, w);
  const __m256i bias = _mm256_set1_epi16(255 * 128 + 127);
  auto mix = [&](__m256i d, __m256i valueSigned) {
    const __m256i ds = _mm256_xor_si256(d, _mm256_set1_epi8(-128));
    const __m256i lo = _mm256_maddubs_epi16(pairLo, _mm256_unpacklo_epi8(ds, valueSigned));
    const __m256i hi = _mm256_maddubs_epi16(pairHi, _mm256_unpackhi_epi8(ds, valueSigned));
    return _mm256_packus_epi16(Div255Up(AddWords(lo, bias)), Div255Up(AddWords(hi, bias)));
  };
  auto store = [](std::uint8_t* at, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v);
  };
  const std::size_t last = bytes - 32;
  // The last vector, which may overlap the one before, from the bytes as they were.
  const __m256i lastOut = mix(Load32(p + last), SignedValues(last % Bytes));
  std::size_t k = 0;
  if constexpr (Bytes == 3) {
    const __m256i v0 = SignedValues(0), v1 = SignedValues(2), v2 = SignedValues(1);
    for (; k + 64 < last; k += 96) {
      store(p + k, mix(Load32(p + k), v0));
      store(p + k + 32, mix(Load32(p + k + 32), v1));
      store(p + k + 64, mix(Load32(p + k + 64), v2));
    }
    if (k < last) {
      store(p + k, mix(Load32(p + k), v0));
      if (k + 32 < last) store(p + k + 32, mix(Load32(p + k + 32), v1));
    }
  } else {
    const __m256i v = SignedValues(0);
    for (; k < last; k += 32) store(p + k, mix(Load32(p + k), v));
  }
  store(p + last, lastOut);
}

#else

template <int Bytes, int R, int G, int B, int E, Fourth Kind>
[[gnu::always_inline]] inline void RgbBlocks<Bytes, R, G, B, E, Kind>::Mix(
    const std::uint8_t* dst, const std::uint8_t* cov, std::uint8_t* out) const {
  std::uint8_t w[16];
  for (int j = 0; j < 16; ++j) w[j] = Div255(static_cast<std::uint16_t>(cov[j] * opacity_));
  std::uint8_t weights[kBlockBytes];
  for (int j = 0; j < 16; ++j)
    for (int c = 0; c < Bytes; ++c)
      weights[j * Bytes + c] = Kind == Fourth::kUnused && c == E ? 0 : w[j];
  if (out != dst) std::memcpy(out, dst, kBlockBytes);
  MixBytes(out, values_, weights, kBlockBytes);
}

template <int Bytes, int R, int G, int B, int E, Fourth Kind>
[[gnu::always_inline]] inline bool RgbBlocks<Bytes, R, G, B, E, Kind>::Opaque(
    const std::uint8_t* dst, std::int32_t first, std::int32_t count) const {
  if constexpr (Kind == Fourth::kAlpha) {
    unsigned all = 255;
    for (std::int32_t j = first; j < first + count; ++j) all &= dst[j * Bytes + E];
    return all == 255;
  }
  return true;
}

template <int Bytes, int R, int G, int B, int E, Fourth Kind>
inline void RgbBlocks<Bytes, R, G, B, E, Kind>::MixUniform(std::uint8_t* p,
                                                           std::size_t bytes) const {
  static_assert(Kind != Fourth::kAlpha, "alpha needs the frame's alpha per pixel");
  MixRepeating<Bytes == 3 ? 3 : 1>(p, values_, uniformWeights_, bytes);
}

#endif

// Little-endian 16-bit words of 5-bit blue, 5- or 6-bit green and 5-bit red (5-5-5's top bit
// unused: cleared at full weight, kept below it), each field mixed towards the colour's in its
// own bits, 16 words at a time where the compiler has vector types.
template <bool Green6>
class Packed16Blocks {
 public:
  static constexpr std::int32_t kPixels = 16;
  static constexpr std::size_t kBlockBytes = 32;
  static constexpr bool kUniform = true;
  static constexpr unsigned kGreenBits = Green6 ? 6 : 5;
  static constexpr unsigned kGreenMask = (1u << kGreenBits) - 1;

  // The colour's fields, already cut to their bits.
  Packed16Blocks(unsigned red, unsigned green, unsigned blue, unsigned opacity)
      : sr_(red), sg_(green), sb_(blue), opacity_(opacity) {}

  void Mix(const std::uint8_t* dst, const std::uint8_t* cov, std::uint8_t* out) const;
  bool Opaque(const std::uint8_t*, std::int32_t, std::int32_t) const { return true; }
  void MixUniform(std::uint8_t* p, std::size_t bytes) const;

  void Pixels(std::uint8_t* p, const std::uint8_t* cov, std::int32_t n) const {
    for (std::int32_t i = 0; i < n; ++i, p += 2)
      MixPixel(p, Div255(static_cast<std::uint16_t>(cov[i] * opacity_)));
  }

 private:
  void MixPixel(std::uint8_t* p, unsigned a) const {
    const unsigned old = p[0] | (p[1] << 8);
    const unsigned b = coverage::Mix(old & 31, sb_, a);
    const unsigned g = coverage::Mix((old >> 5) & kGreenMask, sg_, a);
    const unsigned r = coverage::Mix((old >> (5 + kGreenBits)) & 31, sr_, a);
    const unsigned top = Green6 || a == 255 ? 0 : old & 0x8000;
    const unsigned word = (r << (5 + kGreenBits)) | (g << 5) | b | top;
    p[0] = static_cast<std::uint8_t>(word);
    p[1] = static_cast<std::uint8_t>(word >> 8);
  }

  unsigned sr_, sg_, sb_, opacity_;

#if defined(TEXTBURN_COVERAGE_VECTORS) && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define TEXTBURN_PACKED16_BLOCKS_VECTOR 1

  // Sixteen words at `dst` mixed by their weights (each at most 255) into `out` (which may be
  // `dst`): every field's mix stays within 16 bits (31 or 63 times 255, plus the rounding).
  // Vectors of 32 bytes are passed by reference: the baseline has no registers for them.
  void MixWords(const std::uint8_t* dst, const Words16& w, std::uint8_t* out) const {
    Words16 d;
    std::memcpy(&d, dst, sizeof d);
    const Words16 keep = 255 - w;
    const auto greenMask = static_cast<std::uint16_t>(kGreenMask);
    Words16 b = (d & 31) * keep + static_cast<std::uint16_t>(sb_) * w + 128;
    Words16 g = ((d >> 5) & greenMask) * keep + static_cast<std::uint16_t>(sg_) * w + 128;
    Words16 r = ((d >> (5 + kGreenBits)) & 31) * keep + static_cast<std::uint16_t>(sr_) * w + 128;
    Div255Biased(b);
    Div255Biased(g);
    Div255Biased(r);
    Words16 word = (r << (5 + kGreenBits)) | (g << 5) | b;
    if constexpr (!Green6) word |= d & 0x8000 & __builtin_convertvector(w != 255, Words16);
    std::memcpy(out, &word, sizeof word);
  }
#endif
};

#if defined(TEXTBURN_PACKED16_BLOCKS_VECTOR)

template <bool Green6>
inline void Packed16Blocks<Green6>::Mix(const std::uint8_t* dst, const std::uint8_t* cov,
                                        std::uint8_t* out) const {
  Bytes16 c;
  std::memcpy(&c, cov, sizeof c);
  Words16 w = __builtin_convertvector(c, Words16);
  if (opacity_ != 255) {
    w = w * static_cast<std::uint16_t>(opacity_) + 128;
    Div255Biased(w);
  }
  MixWords(dst, w, out);
}

template <bool Green6>
inline void Packed16Blocks<Green6>::MixUniform(std::uint8_t* p, std::size_t bytes) const {
  const Words16 w = Words16{} + static_cast<std::uint16_t>(opacity_);
  // The last block, which may overlap the one before, from the words as they were.
  const std::size_t last = bytes - kBlockBytes;
  alignas(32) std::uint8_t lastOut[kBlockBytes];
  MixWords(p + last, w, lastOut);
  for (std::size_t k = 0; k < last; k += kBlockBytes) MixWords(p + k, w, p + k);
  std::memcpy(p + last, lastOut, sizeof lastOut);
}

#undef TEXTBURN_PACKED16_BLOCKS_VECTOR
#else

template <bool Green6>
inline void Packed16Blocks<Green6>::Mix(const std::uint8_t* dst, const std::uint8_t* cov,
                                        std::uint8_t* out) const {
  if (out != dst) std::memcpy(out, dst, kBlockBytes);
  Pixels(out, cov, kPixels);
}

template <bool Green6>
inline void Packed16Blocks<Green6>::MixUniform(std::uint8_t* p, std::size_t bytes) const {
  for (std::size_t k = 0; k < bytes; k += 2) MixPixel(p + k, opacity_);
}

#endif

}  // namespace TEXTBURN_COVERAGE_ISA
}  // namespace textburn::coverage

#endif
