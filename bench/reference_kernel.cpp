#include "reference_kernel.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace textburn::bench {

namespace {

template <int Bytes>
inline void Fill(std::uint8_t* at, std::int32_t count, const std::uint8_t* colour) {
  if constexpr (Bytes == 1) {
    std::memset(at, colour[0], static_cast<std::size_t>(count));
  } else if constexpr (Bytes == 2) {
    std::uint16_t value;
    std::memcpy(&value, colour, 2);
    for (std::int32_t k = 0; k < count; ++k) std::memcpy(at + 2 * k, &value, 2);
  } else if constexpr (Bytes == 3) {
    const std::uint8_t b = colour[0], g = colour[1], r = colour[2];
    for (std::int32_t k = 0; k < count; ++k) {
      at[3 * k] = b;
      at[3 * k + 1] = g;
      at[3 * k + 2] = r;
    }
  } else {
    std::uint32_t value;
    std::memcpy(&value, colour, 4);
    for (std::int32_t k = 0; k < count; ++k) std::memcpy(at + 4 * k, &value, 4);
  }
}

// Glyph bits (set = glyph) of the 64 columns from byte `first` of the row, most significant
// bit leftmost; columns at or past `columns` read as background.
inline std::uint64_t GlyphWord(const std::uint8_t* row, std::int32_t first, std::int32_t columns) {
  const std::int32_t bytes = (columns + 7) >> 3;
  std::uint8_t b[8];
  if (first + 8 <= bytes) {
    std::memcpy(b, row + first, 8);
  } else {
    std::memset(b, 0xFF, 8);
    std::memcpy(b, row + first, static_cast<std::size_t>(bytes - first));
  }
  std::uint64_t word = 0;
  for (int k = 0; k < 8; ++k) word = (word << 8) | b[k];
  word = ~word;
  const std::int32_t valid = columns - first * 8;
  if (valid < 64) word &= ~(~std::uint64_t{0} >> valid);
  return word;
}

inline std::uint64_t From(int position) { return position >= 64 ? 0 : ~std::uint64_t{0} >> position; }

template <int Bytes>
void Paint(const PaintTarget& t, const std::uint8_t* colour) {
  const std::int32_t columns = std::min(t.textWidth, t.width - t.x);
  const std::int32_t rows = std::min(t.textHeight, t.height - t.y);
  for (std::int32_t i = 0; i < rows; ++i) {
    const std::int32_t picture = t.y + i;
    const std::int32_t stored = t.bottomUp ? t.height - 1 - picture : picture;
    std::uint8_t* line = t.frame + static_cast<std::ptrdiff_t>(stored) * t.stride +
                         static_cast<std::ptrdiff_t>(t.x) * Bytes;
    const std::uint8_t* mask =
        t.maskBits + static_cast<std::ptrdiff_t>(t.textHeight - 1 - i) * t.maskStride;
    bool inRun = false;
    std::int32_t runStart = 0;
    for (std::int32_t base = 0; base < columns; base += 64) {
      const std::uint64_t glyph = GlyphWord(mask, base >> 3, columns);
      int at = 0;
      for (;;) {
        if (!inRun) {
          const std::uint64_t starts = glyph & From(at);
          if (!starts) break;
          at = __builtin_clzll(starts);
          runStart = base + at;
          inRun = true;
        }
        const std::uint64_t ends = ~glyph & From(at);
        if (!ends) break;
        at = __builtin_clzll(ends);
        Fill<Bytes>(line + static_cast<std::ptrdiff_t>(runStart) * Bytes, base + at - runStart,
                    colour);
        inRun = false;
      }
    }
    if (inRun)
      Fill<Bytes>(line + static_cast<std::ptrdiff_t>(runStart) * Bytes, columns - runStart, colour);
  }
}

}  // namespace

void ReferencePaint(const PaintTarget& target, const std::uint8_t* colour) {
  switch (target.bytesPerPixel) {
    case 1: return Paint<1>(target, colour);
    case 2: return Paint<2>(target, colour);
    case 3: return Paint<3>(target, colour);
    case 4: return Paint<4>(target, colour);
    default: return;
  }
}

}  // namespace textburn::bench
