// Breaking a paragraph into lines no wider than a width: greedily, each line ending at the last
// opportunity that fits; a word wider than the width alone broken between its clusters (or,
// breaking by clusters only, every line filled). Spaces at a line's end hang past the width and
// are dropped from it.
#ifndef TEXTBURN_CAPTION_WRAP_H
#define TEXTBURN_CAPTION_WRAP_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "caption/utf8_text.h"

namespace textburn::caption {

enum class WrapMode {
  kWords,         // at line-break opportunities only; a longer word passes the width
  kClusters,      // between any two clusters
  kWordsClusters  // at opportunities, a longer word between its clusters
};

// One paragraph of `count` characters, starting at character `begin` of the text, as the shaper
// measured it: per character, the advance of the cluster it starts (0 for the others of its
// cluster), whether it starts a cluster, whether a line may start at it, and whether it is a
// space that may hang.
struct Paragraph {
  std::size_t begin = 0;
  const std::int32_t* advance = nullptr;
  const std::uint8_t* clusterStart = nullptr;
  const std::uint8_t* breakBefore = nullptr;
  const std::uint8_t* space = nullptr;
  std::size_t count = 0;
};

// Appends the paragraph's lines to `lines` (at least one), `width` in 1/64 pixel.
void WrapParagraph(const Paragraph& paragraph, std::int64_t width, WrapMode mode,
                   std::vector<LineRange>* lines);

}  // namespace textburn::caption

#endif
