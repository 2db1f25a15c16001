#include "host/subtitle_file.h"

#include <algorithm>
#include <limits>

namespace textburn::host {

namespace {

// "HH:MM:SS,mmm" (SubRip) or "[HH:]MM:SS.mmm" (WebVTT; SubRip files with '.' are accepted too).
// Advances `at` past the time.
bool ParseTime(const std::string& line, std::size_t* at, std::int64_t* ms) {
  std::int64_t fields[3] = {0, 0, 0};
  int count = 0;
  std::size_t i = *at;
  while (i < line.size() && line[i] == ' ') ++i;
  for (;;) {
    std::int64_t value = 0;
    int digits = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 9) {
      value = value * 10 + (line[i++] - '0');
      ++digits;
    }
    if (digits == 0 || count == 3) return false;
    fields[count++] = value;
    if (i < line.size() && line[i] == ':') {
      ++i;
      continue;
    }
    break;
  }
  if (count < 2 || i >= line.size() || (line[i] != ',' && line[i] != '.')) return false;
  ++i;
  std::int64_t millis = 0;
  int digits = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 3) {
    millis = millis * 10 + (line[i++] - '0');
    ++digits;
  }
  if (digits == 0) return false;
  while (digits++ < 3) millis *= 10;
  const std::int64_t hours = count == 3 ? fields[0] : 0;
  const std::int64_t minutes = fields[count - 2], seconds = fields[count - 1];
  if (minutes > 59 || seconds > 59) return false;
  *ms = ((hours * 60 + minutes) * 60 + seconds) * 1000 + millis;
  *at = i;
  return true;
}

bool ParseTiming(const std::string& line, std::int64_t* start, std::int64_t* end) {
  std::size_t at = 0;
  if (!ParseTime(line, &at, start)) return false;
  while (at < line.size() && line[at] == ' ') ++at;
  if (line.compare(at, 3, "-->") != 0) return false;
  at += 3;
  // Anything after the end time (WebVTT cue settings, SubRip coordinates) is ignored.
  return ParseTime(line, &at, end) && (at == line.size() || line[at] == ' ' || line[at] == '\t');
}

// Drops <...> tags and SubRip's {\...} overrides, and decodes WebVTT's character references.
std::string PlainText(const std::string& text, bool webVtt) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<') {
      const std::size_t close = text.find('>', i);
      if (close != std::string::npos) {
        i = close;
        continue;
      }
    }
    if (c == '{' && i + 1 < text.size() && text[i + 1] == '\\') {
      const std::size_t close = text.find('}', i);
      if (close != std::string::npos) {
        i = close;
        continue;
      }
    }
    if (c == '&' && webVtt) {
      static const struct {
        const char* name;
        const char* text;
      } kReferences[] = {{"&amp;", "&"},         {"&lt;", "<"}, {"&gt;", ">"},
                         {"&nbsp;", "\xC2\xA0"}, {"&lrm;", ""}, {"&rlm;", ""}};
      bool replaced = false;
      for (const auto& reference : kReferences) {
        const std::string name = reference.name;
        if (text.compare(i, name.size(), name) == 0) {
          out += reference.text;
          i += name.size() - 1;
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
    }
    out += c;
  }
  return out;
}

std::vector<std::string> Lines(const std::string& contents) {
  std::vector<std::string> lines;
  std::size_t at = contents.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (at <= contents.size()) {
    std::size_t end = contents.find('\n', at);
    if (end == std::string::npos) end = contents.size();
    std::string line = contents.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

bool Blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

bool ParseSubtitles(const std::string& contents, bool webVtt, std::vector<SubtitleCue>* cues,
                    std::string* error) {
  const std::vector<std::string> lines = Lines(contents);
  std::size_t i = 0;
  if (webVtt) {
    if (lines.empty() || lines[0].compare(0, 6, "WEBVTT") != 0) {
      *error = "line 1: a WebVTT file starts with WEBVTT";
      return false;
    }
    while (i < lines.size() && !Blank(lines[i])) ++i;  // the header block
  }
  cues->clear();
  while (i < lines.size()) {
    while (i < lines.size() && Blank(lines[i])) ++i;
    if (i == lines.size()) break;
    const std::size_t blockStart = i;
    std::size_t blockEnd = i;
    while (blockEnd < lines.size() && !Blank(lines[blockEnd])) ++blockEnd;
    i = blockEnd;
    if (webVtt && (lines[blockStart].compare(0, 4, "NOTE") == 0 ||
                   lines[blockStart].compare(0, 5, "STYLE") == 0 ||
                   lines[blockStart].compare(0, 6, "REGION") == 0)) {
      continue;
    }
    // An identifier (the cue number in SubRip) may stand before the timing line.
    std::size_t timing = blockStart;
    if (lines[timing].find("-->") == std::string::npos && timing + 1 < blockEnd) ++timing;
    SubtitleCue cue;
    if (!ParseTiming(lines[timing], &cue.startMs, &cue.endMs)) {
      *error = "line " + std::to_string(timing + 1) + ": expected a cue timing such as " +
               (webVtt ? "00:00:01.000 --> 00:00:02.500" : "00:00:01,000 --> 00:00:02,500") +
               ", got '" + lines[timing].substr(0, 80) + "'";
      return false;
    }
    for (std::size_t k = timing + 1; k < blockEnd; ++k) {
      if (!cue.text.empty()) cue.text += '\n';
      cue.text += PlainText(lines[k], webVtt);
    }
    if (cue.endMs > cue.startMs && !cue.text.empty()) cues->push_back(std::move(cue));
  }
  std::stable_sort(cues->begin(), cues->end(), [](const SubtitleCue& a, const SubtitleCue& b) {
    return a.startMs < b.startMs;
  });
  return true;
}

SubtitleCursor::SubtitleCursor(const std::vector<SubtitleCue>& cues)
    : cues_(cues),
      from_(std::numeric_limits<std::int64_t>::max()),
      until_(std::numeric_limits<std::int64_t>::min()) {}

const std::string* SubtitleCursor::At(std::int64_t ms) {
  if (ms < from_) {
    next_ = 0;
    shown_.clear();
    until_ = std::numeric_limits<std::int64_t>::min();
  }
  if (ms >= until_) {
    shown_.erase(std::remove_if(shown_.begin(), shown_.end(),
                                [&](std::size_t c) { return cues_[c].endMs <= ms; }),
                 shown_.end());
    for (; next_ < cues_.size() && cues_[next_].startMs <= ms; ++next_) {
      if (cues_[next_].endMs > ms) shown_.push_back(next_);
    }
    from_ = ms;
    until_ = next_ < cues_.size() ? cues_[next_].startMs : std::numeric_limits<std::int64_t>::max();
    text_.clear();
    for (const std::size_t c : shown_) {
      until_ = std::min(until_, cues_[c].endMs);
      if (!text_.empty()) text_ += '\n';
      text_ += cues_[c].text;
    }
  }
  return shown_.empty() ? nullptr : &text_;
}

}  // namespace textburn::host
