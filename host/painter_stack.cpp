/*
 * Runs several painters as one: Prepare asks them in turn for their rows and joins these into one
 * band, and Paint calls, in the order of Add, those whose band was not empty, so it must follow
 * the Prepare of the same frame.
 */
#include "host/painter_stack.h"

#include <algorithm>
#include <utility>

namespace textburn::host {

void PainterStack::Add(std::unique_ptr<FramePainter> painter) {
  painters_.push_back(std::move(painter));
  // Kept as long as painters_, so one index serves both.
  active_.push_back(0);
}

bool PainterStack::Prepare(std::int64_t number, Band* band, std::string* error) {
  Band all;
  for (std::size_t i = 0; i < painters_.size(); ++i) {
    Band own;
    if (!painters_[i]->Prepare(number, &own, error)) return false;
    active_[i] = own.empty() ? 0 : 1;
    if (own.empty()) continue;
    if (all.empty()) {
      all = own;
    } else {
      all.top = std::min(all.top, own.top);
      all.bottom = std::max(all.bottom, own.bottom);
    }
  }
  *band = all;
  return true;
}

bool PainterStack::Paint(int plane, std::string* error) {
  for (std::size_t i = 0; i < painters_.size(); ++i)
    if (active_[i] && !painters_[i]->Paint(plane, error)) return false;
  return true;
}

}  // namespace textburn::host
