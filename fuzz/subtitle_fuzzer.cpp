// Feeds any bytes to the SubRip and WebVTT reader (the first byte chooses which). Accepted
// files must give spans in time order that do not overlap, each with a text, and the cursor
// that walks them frame by frame must find exactly the span that covers each time.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
  std::vector<SubtitleSpan> spans;
  std::string error;
  if (!ParseSubtitles(contents, webVtt, &spans, &error)) {
    Check(!error.empty(), "refused without a message");
    return 0;
  }
  for (std::size_t i = 0; i < spans.size(); ++i) {
    Check(spans[i].startMs >= 0 && spans[i].startMs < spans[i].endMs, "empty or negative span");
    Check(!spans[i].text.empty(), "span without text");
    if (i > 0) Check(spans[i - 1].endMs <= spans[i].startMs, "spans overlap or are out of order");
  }
  // Times at every edge, walked in order as frames are.
  SubtitleCursor cursor(spans);
  for (std::size_t i = 0; i < spans.size() && i < 2000; ++i) {
    for (const std::int64_t ms : {spans[i].startMs, spans[i].endMs - 1}) {
      Check(cursor.At(ms) == &spans[i], "the cursor missed a span");
    }
  }
  return 0;
}
