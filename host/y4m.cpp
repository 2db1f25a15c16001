/*
 * Turns a YUV4MPEG2 stream header line into a Y4mHeader and recognises the frame header lines
 * between frames. The parser checks the signature, then walks the space-separated tags, storing
 * each known value as it is met, and last resolves the chroma tag to a raw format. Width, height
 * and a paintable chroma layout are required; rate and colour range are optional. Fields are
 * written along the way, so a failed parse can leave the header partly filled, and fields without
 * a tag keep what the caller passed in.
 */
#include "host/y4m.h"

#include <cstring>

#include "host/command_line.h"

namespace textburn::host {

namespace {

constexpr std::int64_t kMaxRateTerm = 1000000000;

struct ChromaTag {
  const char* tag;
  const char* pixFmt;  // the raw format with the same layout, null when we cannot paint it
};

// ffmpeg's yuv4mpegpipe names; the 4:2:0 siting variants share one layout.
constexpr ChromaTag kChromaTags[] = {
    {"420jpeg", "yuv420p"},    {"420mpeg2", "yuv420p"},   {"420paldv", "yuv420p"},
    {"420", "yuv420p"},        {"422", "yuv422p"},        {"444", "yuv444p"},
    {"mono", "gray"},          {"420p10", "yuv420p10le"}, {"422p10", "yuv422p10le"},
    {"444p10", "yuv444p10le"}, {"420p12", "yuv420p12le"},
};

}  // namespace

bool ParseY4mHeader(const std::string& line, Y4mHeader* header, std::string* error) {
  // compare() clamps to the line's length, so a line shorter than the signature is simply unequal
  // and refused.
  if (line.compare(0, kY4mSignatureBytes, kY4mSignature) != 0) {
    *error = "not a YUV4MPEG2 stream";
    return false;
  }
  bool haveWidth = false, haveHeight = false;
  std::size_t at = kY4mSignatureBytes;
  while (at < line.size()) {
    std::size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    const std::string token = line.substr(at, end - at);
    // Steps past the space: in "YUV4MPEG2 W640 H480" the first token spans 10 to 14 and the next
    // starts at 15. After the last token this exceeds the size and ends the loop.
    at = end + 1;
    if (token.empty()) continue;
    const std::string value = token.substr(1);
    std::int64_t first = 0, second = 0;
    switch (token[0]) {
      case 'W':
      case 'H':
        if (!ParseInteger(value, 1, 32768, &first)) {
          *error = "YUV4MPEG2 header: bad frame " +
                   std::string(token[0] == 'W' ? "width" : "height") + " '" + value + "'";
          return false;
        }
        (token[0] == 'W' ? header->width : header->height) = static_cast<std::int32_t>(first);
        (token[0] == 'W' ? haveWidth : haveHeight) = true;
        break;
      case 'F':
        // Zero terms are refused, so a stored rate can always be divided by.
        if (!ParseIntegerPair(value, ':', 0, kMaxRateTerm, &first, &second) || first == 0 ||
            second == 0) {
          *error = "YUV4MPEG2 header: bad frame rate '" + value + "'";
          return false;
        }
        header->rateNumerator = first;
        header->rateDenominator = second;
        break;
      case 'C':
        header->chroma = value;
        break;
      case 'X':
        // Other X tags fall through without an error.
        if (value.compare(0, 11, "COLORRANGE=") == 0) {
          const std::string range = value.substr(11);
          if (range != "FULL" && range != "LIMITED") {
            *error = "YUV4MPEG2 header: bad colour range '" + range + "'";
            return false;
          }
          header->rangeGiven = true;
          header->fullRange = range == "FULL";
        }
        break;
      default:  // interlacing, aspect and other tags pass through untouched
        break;
    }
  }
  if (!haveWidth || !haveHeight) {
    *error = "YUV4MPEG2 header: no frame width or height";
    return false;
  }
  // Cleared first so that a reused header cannot keep an earlier format when no tag matches.
  header->format = nullptr;
  for (const ChromaTag& tag : kChromaTags) {
    if (header->chroma == tag.tag) header->format = FindRawFormat(tag.pixFmt);
  }
  if (!header->format) {
    *error = "YUV4MPEG2 header: chroma layout '" + header->chroma +
             "' cannot be painted (420jpeg, 420mpeg2, 420paldv, 422, 444, mono, 420p10, 422p10, "
             "444p10 and 420p12 can)";
    return false;
  }
  return true;
}

bool IsY4mFrameHeader(const char* line, std::size_t length) {
  // The length tests come first, keeping both reads in bounds; "FRAMES" is refused, "FRAME Ip"
  // accepted.
  return length >= 5 && std::memcmp(line, "FRAME", 5) == 0 && (length == 5 || line[5] == ' ');
}

}  // namespace textburn::host
