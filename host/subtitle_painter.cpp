/*
 * Draws timed cues onto frames with a limited set of captions, kept in slots and given new text as
 * cues come and go. For each frame Prepare asks the cursor which cues are shown; where that
 * changed, Arrange deals them out to slots through Take, lists the slots in painted_ and has Stack
 * shift those that stack. Prepare also returns the band of rows the captions touch. Paint draws
 * what painted_ lists, so it needs a successful Prepare before it.
 */
#include "host/subtitle_painter.h"

#include <algorithm>
#include <utility>

#include "host/caption_options.h"

namespace textburn::host {

namespace {

// The rows a rectangle covers, up to but not including bottom: y = -10 with a height of 50 gives 0
// to 40. The 64-bit sum cannot overflow.
Band BandOf(const textburn_rect& rect, std::int32_t height) {
  if (rect.width <= 0 || rect.height <= 0) return Band{};
  const std::int64_t bottom = std::int64_t{rect.y} + rect.height;
  return Band{std::max(rect.y, 0),
              static_cast<std::int32_t>(std::clamp<std::int64_t>(bottom, 0, height))};
}

std::int32_t Held(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -(1 << 30), 1 << 30));
}

}  // namespace

// cursor_ keeps a reference to the cues_ member, not to the parameter, which has been moved from.
// cues_ therefore has to be initialised first and stay unchanged.
SubtitlePainter::SubtitlePainter(std::vector<SubtitleCue> cues, std::string path,
                                 const textburn_frame& frame, const SubtitleLook& look,
                                 CaptionMaker make, CueClock clock)
    : cues_(std::move(cues)),
      path_(std::move(path)),
      frame_(frame),
      look_(look),
      make_(std::move(make)),
      clock_(std::move(clock)),
      cursor_(cues_) {}

// From here on Prepare sends the painted captions each frame's time and measures the band on every
// call.
void SubtitlePainter::Move(double framesPerSecond) {
  moving_ = true;
  framesPerSecond_ = framesPerSecond;
}

void SubtitlePainter::Keep(CaptionPointer caption) {
  slots_.emplace_back();
  slots_.back().caption = std::move(caption);
}

// Arranges again only when the shown cues differ, and measures the band then or while the captions
// move. For other frames the last band is returned as it is.
bool SubtitlePainter::Prepare(std::int64_t number, Band* band, std::string* error) {
  if (moving_) {
    const double seconds =
        framesPerSecond_ > 0 ? static_cast<double>(number) / framesPerSecond_ : 0;
    for (const std::size_t s : painted_)
      textburn_caption_set_time(slots_[s].caption.get(), number, seconds);
  }
  cursor_.At(clock_(number));
  // known_ makes the first call arrange even when no cue is shown, as two empty lists compare
  // equal.
  const bool changed = !known_ || cursor_.Shown() != shown_;
  if (changed) {
    if (!Arrange(error)) return false;
    shown_ = cursor_.Shown();
    known_ = true;
  }
  if (changed || moving_) {
    band_ = Band{};
    for (const std::size_t s : painted_) {
      textburn_rect extent;
      if (textburn_caption_get_extent(slots_[s].caption.get(), frame_.width, frame_.height,
                                      &extent) != TEXTBURN_OK) {
        return Fail(slots_[s], textburn_caption_last_error(slots_[s].caption.get()), error);
      }
      const Band own = BandOf(extent, frame_.height);
      if (own.empty()) continue;
      // One band spans all the captions: rows 10 to 40 and 200 to 240 give 10 to 240.
      band_ = band_.empty()
                  ? own
                  : Band{std::min(band_.top, own.top), std::max(band_.bottom, own.bottom)};
      if (!cutReported_ && !moving_) {
        const CaptionCut cut = DescribeCut(extent.x, extent.y, extent.width, extent.height,
                                           frame_.width, frame_.height, "frame");
        if (!cut.message.empty()) {
          ReportWarnings({"frame " + std::to_string(number) + ": " + CueNames(slots_[s].cues) +
                          ": " + cut.message});
          cutReported_ = true;  // once: every later cue would say it again
        }
      }
    }
  }
  *band = band_;
  return true;
}

bool SubtitlePainter::Paint(int plane, std::string* error) {
  for (const std::size_t s : painted_) {
    if (textburn_caption_paint_planes(slots_[s].caption.get(), &frame_, PlanesOf(plane)) !=
        TEXTBURN_OK)
      return Fail(slots_[s], textburn_caption_last_error(slots_[s].caption.get()), error);
  }
  return true;
}

// Gives each shown cue a slot. With three slots for single cues and five cues shown, cues 0 to 2
// get slots 0 to 2, and cues 3 and 4 share slot 3. When cue 0 ends, cue 3 moves to slot 0 and the
// shared one keeps cue 4.
bool SubtitlePainter::Arrange(std::string* error) {
  const std::vector<std::size_t>& shown = cursor_.Shown();
  const auto isShown = [&](std::size_t cue) {
    return std::binary_search(shown.begin(), shown.end(), cue);
  };
  // Slots [0, kMaxCueCaptions - 1) show one cue each; the last, once made, the rest.
  const std::size_t own = kMaxCueCaptions - 1;
  for (std::size_t s = 0; s < slots_.size() && s < own; ++s) {
    // Only the list of cues is emptied; the caption stays in the slot for the next cue.
    if (!slots_[s].cues.empty() && !isShown(slots_[s].cues[0])) slots_[s].cues.clear();
  }
  std::vector<std::size_t> shared;
  for (const std::size_t cue : shown) {
    const auto holds = [&](const Slot& slot) { return !slot.cues.empty() && slot.cues[0] == cue; };
    const std::size_t ownSlots = std::min(slots_.size(), own);
    if (std::any_of(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(ownSlots), holds))
      continue;
    std::size_t s = 0;
    while (s < ownSlots && !slots_[s].cues.empty()) ++s;
    // A slot is added only when none is free; its index is s, just past the old end.
    if (s == ownSlots && ownSlots < own) slots_.emplace_back();
    if (s < std::min(slots_.size(), own)) {
      if (!Take(&slots_[s], {cue}, error)) return false;
    } else {
      shared.push_back(cue);
    }
  }
  if (!shared.empty() && slots_.size() == own) slots_.emplace_back();
  if (slots_.size() > own && slots_[own].cues != shared) {
    if (shared.empty()) {
      slots_[own].cues.clear();
    } else if (!Take(&slots_[own], shared, error)) {
      return false;
    }
  }
  // Painted back to front in the order the cues start, the shared caption last.
  painted_.clear();
  // Slots are reused as they fall free, so their numbers say nothing about the order of the cues.
  for (const std::size_t cue : shown) {
    for (std::size_t s = 0; s < slots_.size() && s < own; ++s)
      if (!slots_[s].cues.empty() && slots_[s].cues[0] == cue) painted_.push_back(s);
  }
  if (slots_.size() > own && !slots_[own].cues.empty()) painted_.push_back(own);
  return Stack(error);
}

bool SubtitlePainter::Take(Slot* slot, const std::vector<std::size_t>& cues, std::string* error) {
  slot->cues = cues;
  if (!slot->caption) {
    slot->caption = make_(error);
    if (!slot->caption) {
      // Without a caption the slot must not seem to hold a cue, or Arrange would skip that cue.
      slot->cues.clear();
      return false;
    }
    slot->placed = false;
  }
  textburn_caption* caption = slot->caption.get();
  // Cues that share a caption all go where the first of them asks.
  const CuePlacement& placement = cues_[cues[0]].placement;
  // A negative lineHeight_ means not yet measured. MeasureLine writes its own text into the
  // caption, so it has to run before the markup is set.
  if (placement.line && lineHeight_ < 0 && !MeasureLine(caption, error)) return false;
  const CaptionPlace place = PlaceCue(placement, frame_.width, frame_.height, look_.marginX,
                                      look_.marginY, std::max(lineHeight_, 0));
  if (!PlaceSlot(slot, place, 0, error)) return false;
  std::string markup;
  for (const std::size_t cue : cues) {
    if (!markup.empty()) markup += '\n';
    markup += cues_[cue].markup;
  }
  if (textburn_caption_set_markup(caption, markup.data(), markup.size()) != TEXTBURN_OK)
    return Fail(*slot, textburn_caption_last_error(caption), error);
  return true;
}

// Sends the caption only what differs: a new place sets everything, a new shift just the offset.
// Stack relies on this when it passes the slot's own place back with another shift.
bool SubtitlePainter::PlaceSlot(Slot* slot, const CaptionPlace& place, std::int64_t shift,
                                std::string* error) {
  textburn_caption* caption = slot->caption.get();
  const bool moved = !slot->placed || !(place == slot->place);
  if (moved) {
    const std::int32_t wrap = std::min<std::int32_t>(
        look_.wrapWidth > 0 ? look_.wrapWidth : place.wrapWidth, TEXTBURN_MAX_WRAP_WIDTH);
    const bool ok =
        textburn_caption_set_anchor(caption, static_cast<textburn_anchor>(place.anchor)) ==
            TEXTBURN_OK &&
        textburn_caption_set_margins(caption, place.marginLeft, place.marginTop, place.marginRight,
                                     place.marginBottom) == TEXTBURN_OK &&
        textburn_caption_set_align(caption, static_cast<textburn_align>(place.align)) ==
            TEXTBURN_OK &&
        (!look_.wrapMode ||
         textburn_caption_set_wrap(caption, static_cast<textburn_wrap>(*look_.wrapMode),
                                   std::max(wrap, 1)) == TEXTBURN_OK);
    if (!ok) return Fail(*slot, textburn_caption_last_error(caption), error);
  }
  if (moved || shift != slot->shift) {
    if (textburn_caption_set_offset(caption, Held(std::int64_t{place.dx} + look_.dx),
                                    Held(std::int64_t{place.dy} + look_.dy + shift)) !=
        TEXTBURN_OK) {
      return Fail(*slot, textburn_caption_last_error(caption), error);
    }
  }
  // Recorded only once the calls above have succeeded.
  slot->place = place;
  slot->placed = true;
  slot->shift = shift;
  return true;
}

// Entry i of items_, itemSlots_ and shifts_ concerns the same cue. Slots with an empty block take
// no room and are left out.
bool SubtitlePainter::Stack(std::string* error) {
  items_.clear();
  itemSlots_.clear();
  for (const std::size_t s : painted_) {
    Slot& slot = slots_[s];
    const CuePlacement& placement = cues_[slot.cues[0]].placement;
    if (!placement.Stacked()) {
      if (slot.shift != 0 && !PlaceSlot(&slot, slot.place, 0, error)) return false;
      continue;
    }
    textburn_rect block;
    if (textburn_caption_get_block(slot.caption.get(), frame_.width, frame_.height, &block) !=
        TEXTBURN_OK) {
      return Fail(slot, textburn_caption_last_error(slot.caption.get()), error);
    }
    if (block.width <= 0 || block.height <= 0) continue;
    // Where the cue goes by its own placement, before the stack moved it.
    const std::int64_t top = std::int64_t{block.y} - slot.shift;
    items_.push_back({slot.cues[0],
                      {block.x, top, std::int64_t{block.x} + block.width, top + block.height},
                      placement.GivesWayDown()});
    itemSlots_.push_back(s);
  }
  stack_.Place(items_, &shifts_);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    Slot& slot = slots_[itemSlots_[i]];
    if (!PlaceSlot(&slot, slot.place, shifts_[i], error)) return false;
  }
  return true;
}

// If one line's block is 50 high and two lines' is 90, the pitch is 40, and any space around the
// lines cancels out. The caption is left holding the test text.
bool SubtitlePainter::MeasureLine(textburn_caption* caption, std::string* error) {
  // The pitch of lines, as WebVTT's line numbers count them: two lines' block less one's.
  textburn_rect one, two;
  const bool ok =
      textburn_caption_set_text(caption, "X", 1) == TEXTBURN_OK &&
      textburn_caption_get_block(caption, frame_.width, frame_.height, &one) == TEXTBURN_OK &&
      textburn_caption_set_text(caption, "X\nX", 3) == TEXTBURN_OK &&
      textburn_caption_get_block(caption, frame_.width, frame_.height, &two) == TEXTBURN_OK;
  if (!ok) {
    *error = path_ + ": " + textburn_caption_last_error(caption);
    return false;
  }
  lineHeight_ = std::max(two.height - one.height, 0);
  return true;
}

// Lists at most five timing lines; seven cues end in "and 2 more".
std::string SubtitlePainter::CueNames(const std::vector<std::size_t>& cues) const {
  std::string lines;
  for (std::size_t i = 0; i < cues.size() && i < 5; ++i)
    lines += (i == 0 ? "" : ", ") + std::to_string(cues_[cues[i]].line);
  if (cues.size() > 5) lines += " and " + std::to_string(cues.size() - 5) + " more";
  return path_ + ": the cue" + (cues.size() == 1 ? " of line " : "s of lines ") + lines;
}

// Returns false so that callers can return its result directly.
bool SubtitlePainter::Fail(const Slot& slot, const std::string& what, std::string* error) const {
  *error = CueNames(slot.cues) + ": " + what;
  return false;
}

}  // namespace textburn::host
