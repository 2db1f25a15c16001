// YUV4MPEG2 streams: the stream header's fields, and the frame headers between frames. The
// header is kept as read so that it can be written back unchanged, colour tags and all.
#ifndef TEXTBURN_HOST_Y4M_H
#define TEXTBURN_HOST_Y4M_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/pixel_formats.h"

namespace textburn::host {

constexpr char kY4mSignature[] = "YUV4MPEG2 ";
constexpr std::size_t kY4mSignatureBytes = sizeof kY4mSignature - 1;
// Longer stream or frame headers are refused: real ones are well under a hundred bytes.
constexpr std::size_t kMaxY4mHeaderBytes = 4096;
// The shortest frame header: "FRAME\n".
constexpr std::size_t kY4mFrameHeaderBytes = 6;

struct Y4mHeader {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int64_t rateNumerator = 0;  // 0 when the header gives no rate
  std::int64_t rateDenominator = 0;
  std::string chroma = "420jpeg";  // the C tag, 420jpeg when absent
  const RawFormat* format = nullptr;
  bool rangeGiven = false;  // XCOLORRANGE was present
  bool fullRange = false;
};

// Parses one stream header line without its final '\n', signature included. On failure
// returns false with `error` saying what is wrong.
bool ParseY4mHeader(const std::string& line, Y4mHeader* header, std::string* error);

// Checks a frame header line without its '\n': "FRAME" and optional parameters.
bool IsY4mFrameHeader(const char* line, std::size_t length);

}  // namespace textburn::host

#endif
