/*
 * Reads SubRip or WebVTT text into cues ordered by start time, and finds the text to show at a
 * given moment. ParseSubtitles splits the contents into lines and the lines into blocks parted by
 * blank ones, parses each block's timing, checks its text and hands it to the markup readers. It
 * then sorts the cues and checks that those shown together fit one caption. SubtitleCursor depends
 * on that order: it walks the cues forward and keeps the joined text until a cue starts or ends.
 */
#include "host/subtitle_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "host/report.h"
#include "host/subtitle_markup.h"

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
    // Nine digits at most keep the sum in milliseconds far inside 64 bits. A tenth digit is left
    // unread and fails the separator test below.
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 9) {
      value = value * 10 + (line[i++] - '0');
      ++digits;
    }
    // The count is tested before the value is stored, so a fourth field is refused instead of
    // written past the array.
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
  // One to three digits are read and scaled as a fraction, so ".5" is 500 ms. A fourth digit stays
  // in the line and makes ParseTiming fail.
  while (i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 3) {
    millis = millis * 10 + (line[i++] - '0');
    ++digits;
  }
  if (digits == 0) return false;
  while (digits++ < 3) millis *= 10;
  // Fields count from the right: "01:02.5" has two, giving minute 1, second 2 and 62,500 ms. Hours
  // may exceed 23, while minutes and seconds stop at 59.
  const std::int64_t hours = count == 3 ? fields[0] : 0;
  const std::int64_t minutes = fields[count - 2], seconds = fields[count - 1];
  if (minutes > 59 || seconds > 59) return false;
  *ms = ((hours * 60 + minutes) * 60 + seconds) * 1000 + millis;
  *at = i;
  return true;
}

// `settings`: what follows the end time (WebVTT's cue settings; SubRip's coordinates, which
// are not read).
bool ParseTiming(const std::string& line, std::int64_t* start, std::int64_t* end,
                 std::string* settings) {
  std::size_t at = 0;
  if (!ParseTime(line, &at, start)) return false;
  while (at < line.size() && line[at] == ' ') ++at;
  if (line.compare(at, 3, "-->") != 0) return false;
  at += 3;
  // The end time must be followed by a blank or the end of the line, so text run together with it
  // is refused.
  if (!ParseTime(line, &at, end) || !(at == line.size() || line[at] == ' ' || line[at] == '\t'))
    return false;
  *settings = line.substr(at);
  return true;
}

std::vector<std::string> Lines(const std::string& contents) {
  std::vector<std::string> lines;
  std::size_t at = contents.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  // The bound is inclusive, so the result has at least one line even for empty contents, and "a\n"
  // gives "a" and an empty line. No block notices the extra line, since blank lines are skipped.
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

// Checks a line of cue text as the caption engine reads it: UTF-8 without NUL. On failure says
// why, naming the column (a byte count from 1).
bool CheckTextLine(const std::string& line, std::string* why) {
  for (std::size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    std::size_t length = 1;
    char32_t value = lead, least = 0;
    // `least` is the smallest value that needs this many bytes. It catches overlong forms: C0 80
    // decodes to 0, below 0x80, and is refused.
    if (lead >= 0xC0 && lead < 0xE0) length = 2, value = lead & 0x1F, least = 0x80;
    if (lead >= 0xE0 && lead < 0xF0) length = 3, value = lead & 0x0F, least = 0x800;
    if (lead >= 0xF0 && lead < 0xF8) length = 4, value = lead & 0x07, least = 0x10000;
    // A continuation byte or a lead of 0xF8 and above keeps length 1 and fails here, as does a
    // sequence the line's end cuts short.
    bool valid = (lead < 0x80 || length > 1) && i + length <= line.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(line[i + k]);
      valid = (next & 0xC0) == 0x80;
      value = value << 6 | (next & 0x3F);
    }
    // Surrogates, U+D800 to U+DFFF, are not characters in UTF-8.
    valid = valid && value >= least && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
    if (!valid || value == 0) {
      *why = std::string(valid ? "a NUL character" : "not UTF-8") + " at column " +
             std::to_string(i + 1);
      return false;
    }
    i += length;
  }
  return true;
}

// The room valid UTF-8 text takes in a caption: its characters and line breaks (other
// controls take none).
std::size_t CaptionLength(const std::string& text) {
  std::size_t count = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Counting only the bytes that start a character gives characters: "Aé" and a line break are 4
    // bytes and count 3.
    if ((byte & 0xC0) == 0x80) continue;  // inside a character
    if (byte >= 0x20 ? byte != 0x7F : (byte == '\t' || byte == '\n')) ++count;
  }
  return count;
}

std::string Quoted(const std::string& line) { return QuotedBytes(line, 80); }

// The cue as a message names it: its line and its timing as the file writes it.
std::string CueName(const std::vector<std::string>& lines, std::size_t timing) {
  return "line " + std::to_string(timing + 1) + ", the cue " + Quoted(lines[timing]);
}

// Cues shown together make one caption: finds the first moment their text would be more
// than `limit` characters and line breaks. `counts` are the cues' own, in the cues' order.
bool CheckShownTogether(const std::vector<SubtitleCue>& cues,
                        const std::vector<std::size_t>& counts,
                        const std::vector<std::string>& lines, std::size_t limit,
                        std::string* error) {
  // Expects the cues sorted by start. With a second order by end time, one pass can add cues as
  // they start and take them off as they end.
  std::vector<std::size_t> byEnd(cues.size());
  for (std::size_t c = 0; c < cues.size(); ++c) byEnd[c] = c;
  std::sort(byEnd.begin(), byEnd.end(),
            [&](std::size_t a, std::size_t b) { return cues[a].endMs < cues[b].endMs; });
  std::size_t ended = 0, shown = 0, total = 0;
  for (std::size_t c = 0; c < cues.size(); ++c) {
    // The total grows only when a cue starts, so testing at each start is enough. A cue that ends
    // at that very moment is no longer shown, which matches SubtitleCursor::At.
    for (; ended < byEnd.size() && cues[byEnd[ended]].endMs <= cues[c].startMs; ++ended) {
      // Only cues already added are taken off, so the unsigned totals cannot wrap.
      if (byEnd[ended] < c) {
        --shown;
        total -= counts[byEnd[ended]];
      }
    }
    ++shown;
    total += counts[c];
    // The cursor joins cues with one line break between each two, hence shown - 1. Cues of 60 and
    // 40 characters need 101, too much for a limit of 100.
    if (total + (shown - 1) > limit) {
      *error = CueName(lines, cues[c].line - 1) + ", is shown with " + std::to_string(shown - 1) +
               " other cues: " + std::to_string(total + shown - 1) +
               " characters and line breaks at once, more than the " + std::to_string(limit) +
               " a caption holds";
      return false;
    }
  }
  return true;
}

}  // namespace

bool ParseSubtitles(const std::string& contents, const SubtitleRules& rules,
                    std::vector<SubtitleCue>* cues, std::vector<std::string>* warnings,
                    std::string* error) {
  const bool webVtt = rules.webVtt;
  const std::size_t textLimit = rules.textLimit;
  warnings->clear();
  std::size_t unlisted = 0;
  // ASCII characters in UTF-16 have a zero byte, so the start of the file gives it away even
  // without a byte order mark. A NUL in cue text further on is caught by CheckTextLine.
  const std::size_t probe = std::min<std::size_t>(contents.size(), 4096);
  if (contents.compare(0, 2, "\xFF\xFE") == 0 || contents.compare(0, 2, "\xFE\xFF") == 0 ||
      std::memchr(contents.data(), 0, probe) != nullptr) {
    *error =
        "the file is UTF-16 text (it holds NUL bytes); textburn reads subtitles in UTF-8: "
        "convert it first, e.g. with iconv -f UTF-16 -t UTF-8";
    return false;
  }
  const std::vector<std::string> lines = Lines(contents);
  std::size_t i = 0;
  if (webVtt) {
    if (lines.empty() || lines[0].compare(0, 6, "WEBVTT") != 0) {
      *error = "line 1: a WebVTT file starts with WEBVTT";
      return false;
    }
    while (i < lines.size() && !Blank(lines[i])) ++i;  // the header block
  }
  // A failure above leaves the caller's cues as they were; one further down leaves those read so
  // far.
  cues->clear();
  std::vector<std::size_t> counts;  // each cue's characters and line breaks
  while (i < lines.size()) {
    while (i < lines.size() && Blank(lines[i])) ++i;
    if (i == lines.size()) break;
    const std::size_t blockStart = i;
    std::size_t blockEnd = i;
    while (blockEnd < lines.size() && !Blank(lines[blockEnd])) ++blockEnd;
    // Set before the block is read, so that `continue` goes on with the next one. Because a blank
    // line ends a block, text after a blank line inside a cue must have a timing of its own.
    i = blockEnd;
    if (webVtt && (lines[blockStart].compare(0, 4, "NOTE") == 0 ||
                   lines[blockStart].compare(0, 5, "STYLE") == 0 ||
                   lines[blockStart].compare(0, 6, "REGION") == 0)) {
      continue;
    }
    // An identifier (the cue number in SubRip) may stand before the timing line.
    std::size_t timing = blockStart;
    // Only one line may precede the timing. A block of a single line is taken as the timing
    // itself, so the error names that line.
    if (lines[timing].find("-->") == std::string::npos && timing + 1 < blockEnd) ++timing;
    SubtitleCue cue;
    // The starting value only: the settings and the markup readers get a pointer to it.
    cue.placement = rules.placement;
    std::string settings;
    if (!ParseTiming(lines[timing], &cue.startMs, &cue.endMs, &settings)) {
      *error = "line " + std::to_string(timing + 1) + ": expected a cue timing such as " +
               (webVtt ? "00:00:01.000 --> 00:00:02.500" : "00:00:01,000 --> 00:00:02,500") +
               ", got " + Quoted(lines[timing]);
      return false;
    }
    cue.line = timing + 1;
    std::string written;
    for (std::size_t k = timing + 1; k < blockEnd; ++k) {
      std::string why;
      if (!CheckTextLine(lines[k], &why)) {
        *error = "line " + std::to_string(k + 1) + ": " + why + " in the cue " +
                 Quoted(lines[timing]) + "; subtitles are read as UTF-8";
        return false;
      }
      if (k > timing + 1) written += '\n';
      written += lines[k];
    }
    std::vector<std::string> problems;
    if (webVtt) ReadWebVttSettings(settings, &cue.placement, &problems);
    CueText styled =
        webVtt ? WebVttMarkup(written)
               : SubRipMarkup(written, rules.sizeUnit, &cue.placement, &problems, rules.faceScale);
    cue.text = std::move(styled.plain);
    cue.markup = std::move(styled.markup);
    for (const std::string& problem : problems) {
      if (warnings->size() < kMaxListedProblems) {
        warnings->push_back(CueName(lines, timing) + ": " + problem);
      } else {
        ++unlisted;
      }
    }
    // Measured on the text the markup reader returned, not on the lines as written.
    const std::size_t count = CaptionLength(cue.text);
    if (count > textLimit) {
      *error = CueName(lines, timing) + ", holds " + std::to_string(count) +
               " characters and line breaks, more than the " + std::to_string(textLimit) +
               " a caption holds";
      return false;
    }
    // Cues that last no time or have no text are left out, but only after their checks, so a fault
    // in one still fails the file. Both vectors grow together because counts[c] must belong to cue
    // c.
    if (cue.endMs > cue.startMs && !cue.text.empty()) {
      cues->push_back(std::move(cue));
      counts.push_back(count);
    }
  }
  // Sorting positions instead of cues lets the counts follow the same order. The sort is stable,
  // so cues that start together keep the file's order, which is also the order of their lines on
  // screen.
  std::vector<std::size_t> order(cues->size());
  for (std::size_t c = 0; c < order.size(); ++c) order[c] = c;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return (*cues)[a].startMs < (*cues)[b].startMs;
  });
  std::vector<SubtitleCue> sorted;
  std::vector<std::size_t> sortedCounts;
  sorted.reserve(order.size());
  for (const std::size_t c : order) {
    sorted.push_back(std::move((*cues)[c]));
    sortedCounts.push_back(counts[c]);
  }
  *cues = std::move(sorted);
  if (unlisted > 0) {
    // Added past the cap, so the list can hold one entry more than kMaxListedProblems.
    warnings->push_back("and " + std::to_string(unlisted) + " more problem" +
                        (unlisted == 1 ? "" : "s") + " in the file's cues");
  }
  return CheckShownTogether(*cues, sortedCounts, lines, textLimit, error);
}

// The starting range is empty, from the largest time to the smallest, so the first call of At
// computes the text whatever its time.
SubtitleCursor::SubtitleCursor(const std::vector<SubtitleCue>& cues)
    : cues_(cues),
      from_(std::numeric_limits<std::int64_t>::max()),
      until_(std::numeric_limits<std::int64_t>::min()) {}

const std::string* SubtitleCursor::At(std::int64_t ms) {
  // The walk only goes forward, so a time before the current range starts again at the first cue.
  if (ms < from_) {
    next_ = 0;
    shown_.clear();
    until_ = std::numeric_limits<std::int64_t>::min();
  }
  // Inside the range from_ to until_ the text cannot change and is returned as it is. With cues of
  // 1000-3000 and 2000-4000 ms, a call at 2500 joins both and sets the range to 2500-3000; a call
  // at 3000 drops the first and extends it to 4000.
  if (ms >= until_) {
    shown_.erase(std::remove_if(shown_.begin(), shown_.end(),
                                [&](std::size_t c) { return cues_[c].endMs <= ms; }),
                 shown_.end());
    for (; next_ < cues_.size() && cues_[next_].startMs <= ms; ++next_) {
      // After a jump ahead, cues that have already ended are passed over without being shown.
      if (cues_[next_].endMs > ms) shown_.push_back(next_);
    }
    from_ = ms;
    until_ = next_ < cues_.size() ? cues_[next_].startMs : std::numeric_limits<std::int64_t>::max();
    text_.clear();
    for (const std::size_t c : shown_) {
      // The range ends at the next start or at the earliest end among the cues shown, whichever
      // comes first.
      until_ = std::min(until_, cues_[c].endMs);
      if (!text_.empty()) text_ += '\n';
      text_ += cues_[c].text;
    }
  }
  // The pointer is to the cursor's own buffer, which a later call may rewrite.
  return shown_.empty() ? nullptr : &text_;
}

}  // namespace textburn::host
