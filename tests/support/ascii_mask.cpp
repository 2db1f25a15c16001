#include "support/ascii_mask.h"

#include <cstdlib>
#include <cstring>

namespace textburn::test {

void InstallMask(TextOverlay& overlay, const Picture& picture) {
  const int height = static_cast<int>(picture.size());
  const int width = height ? static_cast<int>(picture[0].size()) : 0;
  const int stride = ((width + 31) >> 3) & ~3;
  overlay.FreeMask();
  const std::size_t bytes = static_cast<std::size_t>(stride) * height;
  overlay.maskBits = static_cast<std::uint8_t*>(std::malloc(bytes > 0 ? bytes : 1));
  std::memset(overlay.maskBits, 0xFF, bytes);
  for (int i = 0; i < height; ++i) {
    std::uint8_t* row = overlay.maskBits + (height - 1 - i) * stride;
    for (int j = 0; j < width; ++j)
      if (picture[i][j] == '#') row[j / 8] &= static_cast<std::uint8_t>(~(0x80u >> (j % 8)));
  }
  overlay.textWidth = width;
  overlay.textHeight = height;
  overlay.maskStride = stride;
  overlay.ready = 1;
}

Picture MaskPicture(const TextOverlay& overlay) {
  Picture picture;
  if (!overlay.maskBits) return picture;
  for (int i = 0; i < overlay.textHeight; ++i) {
    const std::uint8_t* row = overlay.maskBits + (overlay.textHeight - 1 - i) * overlay.maskStride;
    std::string line;
    for (int j = 0; j < overlay.textWidth; ++j)
      line += (row[j / 8] & (0x80u >> (j % 8))) ? '.' : '#';
    picture.push_back(line);
  }
  return picture;
}

Picture ChangedPixels(const std::uint8_t* before, const std::uint8_t* after, int width, int height,
                      int stride, int bytesPerPixel, bool bottomUp) {
  Picture picture;
  for (int r = 0; r < height; ++r) {
    const int stored = bottomUp ? height - 1 - r : r;
    std::string line;
    for (int c = 0; c < width; ++c) {
      const std::size_t at =
          static_cast<std::size_t>(stored) * stride + static_cast<std::size_t>(c) * bytesPerPixel;
      line += std::memcmp(before + at, after + at, bytesPerPixel) ? '#' : '.';
    }
    picture.push_back(line);
  }
  return picture;
}

std::string Show(const Picture& picture) {
  std::string shown = "\n";
  for (const std::string& line : picture) shown += "  " + line + "\n";
  return shown;
}

}  // namespace textburn::test
