// The runs of glyph pixels of a text mask, found once when the mask is made, so that painting
// a frame only walks a list: the mask changes in Prepare alone, a frame is painted many times.
#ifndef TEXTBURN_COMPOSE_GLYPH_RUN_LIST_H
#define TEXTBURN_COMPOSE_GLYPH_RUN_LIST_H

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "text/text_mask.h"

namespace textburn {

// Columns [start, end) of one picture row of the mask.
struct GlyphRun {
  std::int32_t start;
  std::int32_t end;
};

class GlyphRunList {
 public:
  // Finds the runs of `mask`, replacing those held; false, with the list left empty, when the
  // mask has no bits or size, or the list cannot be allocated.
  bool Find(const TextMask& mask);
  void Clear();

  // Whether the list was found for a mask of this size: painting refuses a list of another.
  bool Fits(const TextMask& mask) const {
    return first_ && width_ == mask.width && height_ == mask.height;
  }
  // The runs of picture row `row` (0 = the text's top row), left to right, are
  // [Runs() + First()[row], Runs() + First()[row + 1]).
  const std::int32_t* First() const { return first_.get(); }
  const GlyphRun* Runs() const { return runs_.get(); }
  std::int64_t Count() const { return first_ ? first_[height_] : 0; }

 private:
  struct Free {
    void operator()(void* block) const { std::free(block); }
  };

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::unique_ptr<std::int32_t[], Free> first_;  // height_ + 1 entries, or null
  std::unique_ptr<GlyphRun[], Free> runs_;
};

}  // namespace textburn

#endif
