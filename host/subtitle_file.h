// SubRip (.srt) and WebVTT (.vtt) cue files, read into their cues in the order they start: each
// cue's text as the caption library's markup (host/subtitle_markup.h says which tags count) and
// where it goes (its {\an} and {\pos}, or its WebVTT cue settings).
#ifndef TEXTBURN_HOST_SUBTITLE_FILE_H
#define TEXTBURN_HOST_SUBTITLE_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/subtitle_markup.h"
#include "host/subtitle_placement.h"

namespace textburn::host {

struct SubtitleCue {
  std::int64_t startMs = 0;  // shown from here
  std::int64_t endMs = 0;    // up to, not including, here
  std::string text;          // without its styles
  std::string markup;        // with them, for textburn_caption_set_markup
  CuePlacement placement;
  std::size_t line = 0;  // of its timing, counted from 1
};

struct SubtitleRules {
  bool webVtt = false;
  std::size_t textLimit = 0;  // characters and line breaks a caption holds
  double sizeUnit = 1;        // pixels of one unit of a SubRip font size
  FaceScale faceScale;        // how SubRip's other faces are sized; none: at the caption's em
  CuePlacement placement;     // of a cue that says nothing of its own
};

// At most this many of a file's problems are listed; the rest are counted.
constexpr std::size_t kMaxListedProblems = 5;

// Parses the file's contents into the cues that show something (an end after the start, some
// text), sorted by their start; cues that start together keep the file's order. Everything a
// caption would refuse is found here, before any frame, as an error naming the line and the
// cue: a timing that cannot be read, text that is not UTF-8 (or a file in UTF-16), and a cue,
// or cues shown at once, of more than `textLimit` characters and line breaks. What is shown
// otherwise than the file asks (a colour that cannot be read, an unknown cue setting) is a line
// each in `warnings`, naming the cue.
bool ParseSubtitles(const std::string& contents, const SubtitleRules& rules,
                    std::vector<SubtitleCue>* cues, std::vector<std::string>* warnings,
                    std::string* error);

// The text shown at a time: the cues that cover it, joined by line breaks. Frames come in
// order, so the cues shown are kept from one call to the next and the text is built again
// only where a cue starts or ends; memory stays in proportion to the cues shown at once, not
// to the square of those that overlap. An earlier time than the last walks again from the
// first cue.
class SubtitleCursor {
 public:
  explicit SubtitleCursor(const std::vector<SubtitleCue>& cues);
  // The text shown at `ms`, or null when no cue covers it; valid until the next call.
  const std::string* At(std::int64_t ms);
  // The cues of the text At returned last, as indices in their order.
  const std::vector<std::size_t>& Shown() const { return shown_; }

 private:
  const std::vector<SubtitleCue>& cues_;
  std::size_t next_ = 0;            // the first cue not yet begun
  std::vector<std::size_t> shown_;  // begun and not ended, in the cues' order
  std::int64_t from_, until_;       // text_ holds from from_ up to until_
  std::string text_;
};

}  // namespace textburn::host

#endif
