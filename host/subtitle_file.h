// SubRip (.srt) and WebVTT (.vtt) cue files, read into a timeline of non-overlapping spans,
// each with the text shown during it (cues that overlap are shown together, one above the
// other in the order they start). Styling tags are dropped; the text is plain UTF-8.
#ifndef TEXTBURN_HOST_SUBTITLE_FILE_H
#define TEXTBURN_HOST_SUBTITLE_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace textburn::host {

struct SubtitleSpan {
  std::int64_t startMs = 0;  // shown from here
  std::int64_t endMs = 0;    // up to, not including, here
  std::string text;
};

// Parses the file's contents. A cue whose timing cannot be read is an error naming its line.
bool ParseSubtitles(const std::string& contents, bool webVtt, std::vector<SubtitleSpan>* spans,
                    std::string* error);

// Walks the spans in time order: frames come in order, so the span of a frame is found from
// the previous one's. Returns the span shown at `ms`, or null.
class SubtitleCursor {
 public:
  explicit SubtitleCursor(const std::vector<SubtitleSpan>& spans) : spans_(spans) {}
  const SubtitleSpan* At(std::int64_t ms);

 private:
  const std::vector<SubtitleSpan>& spans_;
  std::size_t next_ = 0;
};

}  // namespace textburn::host

#endif
