// Finds the runs of glyph pixels (clear bits) in one row of a text mask, 64 columns at a
// time: a stretch of background or of glyph costs one word test, a run two bit scans.
#ifndef TEXTBURN_COMPOSE_GLYPH_RUNS_H
#define TEXTBURN_COMPOSE_GLYPH_RUNS_H

#include <cstdint>
#include <cstring>

namespace textburn {

namespace glyph_runs_detail {

// The bits from `position` (0 = most significant) to the least significant one.
inline std::uint64_t From(int position) {
  return position >= 64 ? 0 : ~std::uint64_t{0} >> position;
}

// Columns [base, base + 64) of the row as glyph bits (set = glyph pixel), leftmost column in
// the most significant bit; only the row's first `bytes` bytes are read, columns at or past
// `end` and before `first` read as background.
inline std::uint64_t GlyphWord(const std::uint8_t* row, std::int32_t base, std::int32_t bytes,
                               std::int32_t first, std::int32_t end) {
  const std::int32_t at = base >> 3;
  std::uint8_t b[8];
  if (at + 8 <= bytes) {
    std::memcpy(b, row + at, 8);
  } else {
    std::memset(b, 0xFF, 8);
    std::memcpy(b, row + at, static_cast<std::size_t>(bytes - at));
  }
  std::uint64_t word = 0;
  for (int k = 0; k < 8; ++k) word = (word << 8) | b[k];
  word = ~word;
  if (first > base) word &= From(first - base);
  if (end - base < 64) word &= ~From(end - base);
  return word;
}

}  // namespace glyph_runs_detail

// Calls run(start, count) for each maximal run of clear bits among the mask row's columns
// [first, end), left to right; start is a column of the row. Reads only the row's bytes that
// hold those columns. Requires 0 <= first < end.
template <typename Run>
void ForEachGlyphRun(const std::uint8_t* row, std::int32_t first, std::int32_t end, Run&& run) {
  using glyph_runs_detail::From;
  const std::int32_t bytes = (end + 7) >> 3;
  bool inRun = false;
  std::int32_t runStart = 0;
  for (std::int32_t base = first & ~63; base < end; base += 64) {
    const std::uint64_t glyph = glyph_runs_detail::GlyphWord(row, base, bytes, first, end);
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
      run(runStart, base + at - runStart);
      inRun = false;
    }
  }
  if (inRun) run(runStart, end - runStart);
}

}  // namespace textburn

#endif
