/*
 * Shifts cues up or down so that those sharing columns do not cover each other, in two passes over
 * the items. The first puts cues kept from the last call back where they were; the second moves
 * the others past the boxes taken. What was placed is remembered for the next call, so calls must
 * follow the order of the frames.
 */
#include "host/subtitle_stack.h"

#include <algorithm>

namespace textburn::host {

namespace {

// Right and bottom are outside the box, so boxes that only touch do not overlap.
bool Overlap(const StackBox& a, const StackBox& b) {
  return a.top < b.bottom && b.top < a.bottom && a.left < b.right && b.left < a.right;
}

bool Across(const StackBox& a, const StackBox& b) { return a.left < b.right && b.left < a.right; }

}  // namespace

void CueStack::Place(const std::vector<Item>& items, std::vector<std::int64_t>* shifts) {
  shifts->assign(items.size(), 0);
  std::vector<char> placed(items.size(), 0);
  used_.clear();
  next_.clear();
  // The cues kept from the last frame, where they were, unless their height changed or they
  // meet one kept before them.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto kept = std::find_if(kept_.begin(), kept_.end(),
                                   [&](const Kept& k) { return k.key == items[i].key; });
    if (kept == kept_.end()) continue;
    const StackBox& box = items[i].box;
    // A cue of another height is placed afresh in the second pass.
    if (kept->box.bottom - kept->box.top != box.bottom - box.top) continue;
    if (std::any_of(used_.begin(), used_.end(),
                    [&](const StackBox& other) { return Overlap(kept->box, other); }))
      continue;
    used_.push_back(kept->box);
    next_.push_back(*kept);
    (*shifts)[i] = kept->box.top - box.top;
    placed[i] = 1;
  }
  // The second pass walks the boxes in one direction and needs them ordered by top.
  std::sort(used_.begin(), used_.end(),
            [](const StackBox& a, const StackBox& b) { return a.top < b.top; });
  // The others, in order, each past the boxes in its way.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (placed[i]) continue;
    StackBox box = items[i].box;
    std::int64_t shift = 0;
    // Tests the box at its present shift, so one move can lead into the next box: 10 to 50 against
    // 10 to 50 and 50 to 90 shifts by 40, then 80.
    const auto meets = [&](const StackBox& other) {
      return box.bottom + shift > other.top && box.top + shift < other.bottom && Across(box, other);
    };
    if (items[i].down) {
      for (const StackBox& other : used_)
        if (meets(other)) shift = other.bottom - box.top;
    } else {
      for (auto other = used_.rbegin(); other != used_.rend(); ++other)
        if (meets(*other)) shift = other->top - box.bottom;
    }
    box.top += shift;
    box.bottom += shift;
    // Inserted in order, so later items give way to this one too.
    used_.insert(
        std::upper_bound(used_.begin(), used_.end(), box,
                         [](const StackBox& a, const StackBox& b) { return a.top < b.top; }),
        box);
    next_.push_back({items[i].key, box});
    (*shifts)[i] = shift;
  }
  // Cues not among `items` were never copied to `next_`, so the swap forgets them.
  std::swap(kept_, next_);
}

}  // namespace textburn::host
