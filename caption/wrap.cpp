#include "caption/wrap.h"

namespace textburn::caption {

void WrapParagraph(const Paragraph& p, std::int64_t width, WrapMode mode,
                   std::vector<LineRange>* lines) {
  const auto may = [&](std::size_t i) {
    return mode == WrapMode::kClusters ? p.clusterStart[i] != 0 : p.breakBefore[i] != 0;
  };
  std::size_t start = 0;
  do {
    std::int64_t used = 0;
    std::size_t lastBreak = 0;  // 0: none yet on this line
    std::size_t end = p.count;
    for (std::size_t i = start; i < p.count; ++i) {
      if (i > start && may(i)) lastBreak = i;
      used += p.advance[i];
      // A space hangs; anything else past the width ends the line before it.
      if (used <= width || p.space[i] || i == start) continue;
      if (lastBreak > start) {
        end = lastBreak;
      } else if (mode == WrapMode::kWords) {
        // The word passes the width: the line ends at the next opportunity.
        end = i + 1;
        while (end < p.count && !p.breakBefore[end]) ++end;
      } else {
        // Between clusters: before this one, or after the first when it alone is too wide.
        end = i;
        while (end > start && !p.clusterStart[end]) --end;
        if (end == start) {
          end = i + 1;
          while (end < p.count && !p.clusterStart[end]) ++end;
        }
      }
      break;
    }
    // The spaces at the break hang and are dropped, but not the line's own characters.
    std::size_t last = end;
    while (last > start && end < p.count && p.space[last - 1]) --last;
    lines->push_back({p.begin + start, p.begin + last});
    start = end;
  } while (start < p.count);
}

}  // namespace textburn::caption
