// Paints the cues of an .srt or .vtt file into the command's frame (kept by reference, since
// `burn` points its planes at each decoded frame). Each cue shown is a caption of its own,
// styled by its markup and placed by its own placement, and cues at an edge stack as libass
// stacks them (host/subtitle_stack.h). Captions are made as the most cues shown at once need
// them and reused; past kMaxCueCaptions cues at once, the later ones share the last caption,
// one line after another. A cue's caption is set up only when the cues shown change.
#ifndef TEXTBURN_HOST_SUBTITLE_PAINTER_H
#define TEXTBURN_HOST_SUBTITLE_PAINTER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/caption_engine.h"
#include "host/frame_pump.h"
#include "host/subtitle_file.h"
#include "host/subtitle_stack.h"

namespace textburn::host {

constexpr std::size_t kMaxCueCaptions = 8;

struct SubtitleLook {
  std::int32_t marginX = 0;     // the captions' own, left and right
  std::int32_t marginY = 0;     // and top and bottom
  std::int32_t dx = 0, dy = 0;  // --pos, added to every cue's place
  std::optional<int> wrapMode;  // a textburn_wrap; none: lines end where the cue ends them
  std::int32_t wrapWidth = 0;   // pixels; 0 the room the cue's placement gives
};

class SubtitlePainter final : public FramePainter {
 public:
  // A caption with the caption options applied (font, size, colours, motion); `error` on
  // failure.
  using CaptionMaker = std::function<CaptionPointer(std::string* error)>;
  // Milliseconds from the stream's start to a frame.
  using CueClock = std::function<std::int64_t(std::int64_t frame)>;

  SubtitlePainter(std::vector<SubtitleCue> cues, std::string path, const textburn_frame& frame,
                  const SubtitleLook& look, CaptionMaker make, CueClock clock);
  // The captions move or fade by expressions: each frame's number and time is handed to them.
  // `framesPerSecond` 0: the stream has no rate.
  void Move(double framesPerSecond);
  // A caption made already (to find the options it refuses before any frame), used first.
  void Keep(CaptionPointer caption);

  bool Prepare(std::int64_t number, Band* band, std::string* error) override;
  bool Paint(int plane, std::string* error) override;

 private:
  struct Slot {
    CaptionPointer caption;
    std::vector<std::size_t> cues;  // shown by it, in order; none: free
    CaptionPlace place;             // as set, before the stack's shift
    bool placed = false;
    std::int64_t shift = 0;
  };

  // The cues shown changed: slots freed and taken, texts and places set, the stack laid out.
  bool Arrange(std::string* error);
  bool Take(Slot* slot, const std::vector<std::size_t>& cues, std::string* error);
  bool PlaceSlot(Slot* slot, const CaptionPlace& place, std::int64_t shift, std::string* error);
  bool Stack(std::string* error);
  bool MeasureLine(textburn_caption* caption, std::string* error);
  // Names the cues (their file and timing lines) for a message.
  std::string CueNames(const std::vector<std::size_t>& cues) const;
  bool Fail(const Slot& slot, const std::string& what, std::string* error) const;

  std::vector<SubtitleCue> cues_;
  std::string path_;
  const textburn_frame& frame_;  // the command's, whose planes may change from frame to frame
  SubtitleLook look_;
  CaptionMaker make_;
  CueClock clock_;
  SubtitleCursor cursor_;
  std::vector<std::size_t> shown_;    // as arranged last
  std::vector<Slot> slots_;           // the last one the shared caption once there are as many
  std::vector<std::size_t> painted_;  // slots with cues, in order of painting
  CueStack stack_;
  std::vector<CueStack::Item> items_;
  std::vector<std::size_t> itemSlots_;
  std::vector<std::int64_t> shifts_;
  std::int32_t lineHeight_ = -1;  // of one line, measured once
  bool moving_ = false;
  double framesPerSecond_ = 0;
  bool known_ = false;
  bool cutReported_ = false;
  Band band_;
};

}  // namespace textburn::host

#endif
