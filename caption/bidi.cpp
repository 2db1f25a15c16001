/*
 * Finds the embedding level of each character of a line and turns the levels of its runs into
 * left-to-right drawing order. Compute skips FriBidi for text it can prove is left to right, and
 * otherwise copies the line into member buffers that are reused by the next call. VisualOrder is
 * independent of that state and works on runs, not characters.
 */
#include "caption/bidi.h"

#include <algorithm>

namespace textburn::caption {

namespace {

// Below U+0590 (Hebrew) no character is right to left or an explicit embedding, override or
// isolate: a line of them is one run of level 0 whatever its digits, marks and punctuation.
bool LeftToRightOnly(const char32_t* text, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (text[i] >= 0x0590) return false;
  return true;
}

}  // namespace

bool BidiLevels::Compute(const char32_t* text, std::size_t count) {
  if (LeftToRightOnly(text, count)) {
    levels_.assign(count, 0);
    return true;
  }
  text_.assign(text, text + count);
  types_.resize(count);
  brackets_.resize(count);
  fribidiLevels_.resize(count);
  levels_.resize(count);
  if (count == 0) return true;
  const auto length = static_cast<FriBidiStrIndex>(count);
  fribidi_get_bidi_types(text_.data(), length, types_.data());
  fribidi_get_bracket_types(text_.data(), length, types_.data(), brackets_.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;
  // Zero is FriBidi's failure result; levels_ has already been resized by then, so its contents
  // mean nothing after a false return.
  if (fribidi_get_par_embedding_levels_ex(types_.data(), brackets_.data(), length, &direction,
                                          fribidiLevels_.data()) == 0)
    return false;
  for (std::size_t i = 0; i < count; ++i) levels_[i] = static_cast<std::uint8_t>(fribidiLevels_[i]);
  return true;
}

void VisualOrder(const std::vector<std::uint8_t>& runLevels, std::vector<std::size_t>* order) {
  const std::size_t count = runLevels.size();
  order->resize(count);
  for (std::size_t i = 0; i < count; ++i) (*order)[i] = i;
  if (count == 0) return;
  std::uint8_t highest = 0;
  // With no odd level this stays 255 and the loop below does not run, leaving logical order.
  std::uint8_t lowestOdd = 255;
  for (std::uint8_t level : runLevels) {
    highest = std::max(highest, level);
    if (level & 1) lowestOdd = std::min(lowestOdd, level);
  }
  // Levels 0, 1, 2, 1 show the passes: level 2 reverses a single run, then level 1 reverses the
  // last three, giving the order 0, 3, 2, 1.
  for (int level = highest; level >= lowestOdd && level > 0; --level) {
    std::size_t i = 0;
    while (i < count) {
      if (runLevels[(*order)[i]] < level) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < count && runLevels[(*order)[j]] >= level) ++j;
      std::reverse(order->begin() + static_cast<std::ptrdiff_t>(i),
                   order->begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
}

}  // namespace textburn::caption
