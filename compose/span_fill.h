// Fills a span of identical pixels with a few wide, possibly overlapping stores taken from a
// repeating pattern of the pixel, instead of a loop over pixels: the runs of a text mask are
// mostly a few pixels long, and a loop whose length changes from run to run costs a
// mispredicted branch on most runs. Only the span's own bytes are written.
#ifndef TEXTBURN_COMPOSE_SPAN_FILL_H
#define TEXTBURN_COMPOSE_SPAN_FILL_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && defined(__i386__)
#include <emmintrin.h>
#endif

namespace textburn {

// The pixel's bytes repeated: a store of up to 16 bytes at a span offset o takes its bytes
// from o % Bytes on, so that every byte lands on its own position within a pixel.
struct SpanPattern {
  static constexpr std::size_t kSize = 16 + 4;

  // From one pixel's `bytesPerPixel` bytes at the start of `bytes`.
  void Repeat(std::size_t bytesPerPixel) {
    for (std::size_t k = bytesPerPixel; k < kSize; ++k) bytes[k] = bytes[k - bytesPerPixel];
  }

  std::uint8_t bytes[kSize] = {};
};

namespace span_fill_detail {

template <std::size_t Width>
[[gnu::always_inline]] inline void Store(std::uint8_t* at, std::size_t offset, const SpanPattern& p,
                                         std::size_t phase) {
#if defined(__SSE2__) && defined(__i386__)
  // A 32-bit target would move 8 bytes through two integer registers, which the walk needs.
  if constexpr (Width == 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at + offset),
                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p.bytes + phase)));
    return;
  }
#endif
  std::memcpy(at + offset, p.bytes + phase, Width);
}

}  // namespace span_fill_detail

// Writes `count` pixels of the pattern from `at` on; nothing for a count of zero or less.
template <std::size_t Bytes>
[[gnu::always_inline]] inline void FillSpan(std::uint8_t* at, std::int32_t count,
                                            const SpanPattern& p) {
  using span_fill_detail::Store;
  if (count <= 0) return;
  const std::size_t n = static_cast<std::size_t>(count) * Bytes;
  // The phase of the store that ends `k` bytes before the span end: n is a whole number of
  // pixels, so it depends on k alone.
  constexpr auto tail = [](std::size_t k) { return (Bytes - k % Bytes) % Bytes; };
  if (n >= 16) {
    std::size_t o = 0;
    if constexpr (16 % Bytes == 0) {
      for (; o + 16 < n; o += 16) Store<16>(at, o, p, 0);
    } else {
      // Three 16-byte stores cover 48 bytes, a whole number of pixels: their phases are
      // constants, no remainder is computed per store.
      static_assert(Bytes == 3, "a pixel size that divides neither 16 nor 48");
      for (; o + 48 < n; o += 48) {
        Store<16>(at, o, p, 0);
        Store<16>(at, o + 16, p, 1);
        Store<16>(at, o + 32, p, 2);
      }
      if (o + 16 < n) {
        Store<16>(at, o, p, 0);
        if (o + 32 < n) Store<16>(at, o + 16, p, 1);
      }
    }
    Store<16>(at, n - 16, p, tail(16));
  } else if (n >= 8) {
    Store<8>(at, 0, p, 0);
    Store<8>(at, n - 8, p, tail(8));
  } else if (n >= 4) {
    Store<4>(at, 0, p, 0);
    Store<4>(at, n - 4, p, tail(4));
  } else if (n >= 2) {
    Store<2>(at, 0, p, 0);
    Store<2>(at, n - 2, p, tail(2));
  } else {
    at[0] = p.bytes[0];
  }
}

}  // namespace textburn

#endif
