// Feeds any bytes to the SubRip and WebVTT reader (the first byte chooses which). Accepted
// files must give cues sorted by start, each with a text and an end after its start, and the
// cursor that walks them frame by frame must show, at each time, exactly the cues that cover
// it (found here by looking at every cue). Each cue's markup must be read by the caption
// library's own markup reader into the cue's plain text, with no more problems listed than
// the limit and a placement inside the keypad's.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "caption/markup.h"
#include "host/subtitle_file.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "subtitle fuzzer check failed: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace textburn::host;
  if (size == 0) return 0;
  const bool webVtt = data[0] & 1;
  const std::string contents(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<SubtitleCue> cues;
  std::vector<std::string> warnings;
  std::string error;
  SubtitleRules rules;
  rules.webVtt = webVtt;
  rules.textLimit = 64;
  rules.sizeUnit = 1.25;
  if (!ParseSubtitles(contents, rules, &cues, &warnings, &error)) {
    Check(!error.empty(), "refused without a message");
    return 0;
  }
  Check(warnings.size() <= kMaxListedProblems + 1, "more problems listed than the limit");
  std::vector<std::int64_t> times;
  for (std::size_t i = 0; i < cues.size(); ++i) {
    Check(cues[i].startMs >= 0 && cues[i].startMs < cues[i].endMs, "empty or negative cue");
    Check(!cues[i].text.empty(), "cue without text");
    Check(cues[i].line >= 1, "cue without its line");
    textburn::caption::MarkedText marked;
    std::string message;
    Check(textburn::caption::ParseMarkup(cues[i].markup.data(), cues[i].markup.size(), &marked,
                                         &message) == TEXTBURN_OK,
          "markup the caption library refuses");
    Check(marked.text == cues[i].text, "markup of another text");
    const CuePlacement& placed = cues[i].placement;
    Check(placed.column >= 0 && placed.column <= 2 && placed.row >= 0 && placed.row <= 2,
          "a place off the keypad");
    if (i > 0) Check(cues[i - 1].startMs <= cues[i].startMs, "cues out of order");
    if (i < 200) {
      times.push_back(cues[i].startMs);
      times.push_back(cues[i].endMs - 1);
      times.push_back(cues[i].endMs);
    }
  }
  // Every edge, in order as frames come, then once more out of order.
  std::vector<std::int64_t> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  sorted.insert(sorted.end(), times.begin(), times.end());
  SubtitleCursor cursor(cues);
  std::string expected;
  for (const std::int64_t ms : sorted) {
    expected.clear();
    bool any = false;
    for (const SubtitleCue& cue : cues) {
      if (cue.startMs > ms || cue.endMs <= ms) continue;
      if (any) expected += '\n';
      expected += cue.text;
      any = true;
    }
    const std::string* shown = cursor.At(ms);
    Check(any ? shown && *shown == expected : !shown, "the cursor showed other cues");
    // Accepted cues fit one caption at every moment: characters and line breaks together.
    std::size_t room = 0;
    for (const char c : expected) {
      const auto byte = static_cast<unsigned char>(c);
      if ((byte & 0xC0) != 0x80 && (byte >= 0x20 ? byte != 0x7F : byte == '\t' || byte == '\n')) {
        ++room;
      }
    }
    Check(room <= 64, "more shown at once than the limit");
  }
  return 0;
}
