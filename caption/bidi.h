// Bidirectional embedding levels of one line with FriBidi, and the visual order of runs of
// equal level. Working buffers are kept between lines.
#ifndef TEXTBURN_CAPTION_BIDI_H
#define TEXTBURN_CAPTION_BIDI_H

#include <fribidi.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace textburn::caption {

class BidiLevels {
 public:
  // Levels of `count` code points of one paragraph whose direction is found from its first
  // strong character (left to right when it has none). False when FriBidi fails.
  bool Compute(const char32_t* text, std::size_t count);
  const std::vector<std::uint8_t>& levels() const { return levels_; }

 private:
  std::vector<FriBidiChar> text_;
  std::vector<FriBidiCharType> types_;
  std::vector<FriBidiBracketType> brackets_;
  std::vector<FriBidiLevel> fribidiLevels_;
  std::vector<std::uint8_t> levels_;
};

// Reorders runs, given in logical order with their levels, into visual order (rule L2: from
// the highest level down to the lowest odd one, every sequence of runs at that level or above
// is reversed). `order` receives run indices, leftmost first.
void VisualOrder(const std::vector<std::uint8_t>& runLevels, std::vector<std::size_t>* order);

}  // namespace textburn::caption

#endif
