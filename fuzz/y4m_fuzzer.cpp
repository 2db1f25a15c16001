// Feeds any bytes to the video command's YUV4MPEG2 header reader as one header line. An
// accepted header must give a frame the program can lay out: sides in range, a format it
// paints, a rate with both terms above 0 or none, planes that add up to the frame size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/pixel_formats.h"
#include "host/y4m.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "y4m fuzzer check failed: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace textburn::host;
  const std::string line(reinterpret_cast<const char*>(data), size);
  Y4mHeader header;
  std::string error;
  if (!ParseY4mHeader(line, &header, &error)) {
    Check(!error.empty(), "refused without a message");
    return 0;
  }
  Check(line.compare(0, kY4mSignatureBytes, kY4mSignature) == 0, "accepted without signature");
  Check(header.width >= 1 && header.width <= 32768, "width out of range");
  Check(header.height >= 1 && header.height <= 32768, "height out of range");
  Check(header.format != nullptr, "no format");
  Check((header.rateNumerator > 0) == (header.rateDenominator > 0), "half a rate");
  const FrameGeometry geometry = GeometryOf(*header.format, header.width, header.height);
  std::size_t total = 0;
  for (int i = 0; i < geometry.planes; ++i) {
    Check(geometry.plane[i].offset == total, "planes not one after another");
    Check(geometry.plane[i].rows >= 1 && geometry.plane[i].rowBytes >= 1, "empty plane");
    total += geometry.plane[i].rowBytes * static_cast<std::size_t>(geometry.plane[i].rows);
  }
  Check(total == geometry.frameBytes, "planes do not add up to the frame");
  Check(IsY4mFrameHeader("FRAME", 5), "FRAME refused");
  IsY4mFrameHeader(line.data(), line.size());
  return 0;
}
