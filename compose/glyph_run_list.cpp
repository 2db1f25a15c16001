#include "compose/glyph_run_list.h"

#include <cstddef>
#include <limits>

#include "compose/glyph_runs.h"

namespace textburn {

namespace {

const std::uint8_t* MaskRow(const TextMask& mask, std::int32_t row) {
  // Rows are stored bottom row first.
  return mask.bits.get() + static_cast<std::ptrdiff_t>(mask.height - 1 - row) * mask.stride;
}

}  // namespace

void GlyphRunList::Clear() {
  runs_.reset();
  first_.reset();
  width_ = 0;
  height_ = 0;
}

bool GlyphRunList::Find(const TextMask& mask) {
  Clear();
  if (!mask.bits || mask.width <= 0 || mask.height <= 0) return false;
  if (static_cast<std::int64_t>(mask.stride) * 8 < mask.width) return false;

  // Counted first, so that both blocks are allocated once and exactly.
  std::int64_t count = 0;
  for (std::int32_t row = 0; row < mask.height; ++row)
    ForEachGlyphRun(MaskRow(mask, row), 0, mask.width,
                    [&count](std::int32_t, std::int32_t) { ++count; });
  if (count > std::numeric_limits<std::int32_t>::max()) return false;

  const std::size_t rows = static_cast<std::size_t>(mask.height) + 1;
  first_.reset(static_cast<std::int32_t*>(std::malloc(rows * sizeof(std::int32_t))));
  // One run more than needed, so that a mask without glyph pixels still gets a block.
  runs_.reset(static_cast<GlyphRun*>(
      std::malloc((static_cast<std::size_t>(count) + 1) * sizeof(GlyphRun))));
  if (!first_ || !runs_) {
    Clear();
    return false;
  }
  std::int32_t at = 0;
  GlyphRun* const runs = runs_.get();
  for (std::int32_t row = 0; row < mask.height; ++row) {
    first_[static_cast<std::size_t>(row)] = at;
    ForEachGlyphRun(MaskRow(mask, row), 0, mask.width,
                    [runs, &at](std::int32_t start, std::int32_t length) {
                      runs[at++] = {start, start + length};
                    });
  }
  first_[static_cast<std::size_t>(mask.height)] = at;
  width_ = mask.width;
  height_ = mask.height;
  return true;
}

}  // namespace textburn
