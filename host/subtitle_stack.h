// Cues at the same edge of the frame give way to each other as libass lays out its events: a
// cue already shown keeps its place (while its height stays and it meets no other cue kept),
// and a cue that starts is moved away from its edge, past the cues kept, into the first room
// it fits. Only boxes that share columns meet.
#ifndef TEXTBURN_HOST_SUBTITLE_STACK_H
#define TEXTBURN_HOST_SUBTITLE_STACK_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace textburn::host {

struct StackBox {
  std::int64_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom not included
};

class CueStack {
 public:
  struct Item {
    std::size_t key;  // names the cue from frame to frame
    StackBox box;     // where it goes by its own placement
    bool down;        // moved down (a cue at the top) or up (at the bottom or the middle)
  };
  // The shift down (negative: up) of each item, in the order given: the cues kept first, then
  // the others in order. Cues not among `items` are forgotten.
  void Place(const std::vector<Item>& items, std::vector<std::int64_t>* shifts);

 private:
  struct Kept {
    std::size_t key;
    StackBox box;  // where it was placed
  };
  std::vector<Kept> kept_;
  std::vector<Kept> next_;  // reused from frame to frame
  std::vector<StackBox> used_;
};

}  // namespace textburn::host

#endif
