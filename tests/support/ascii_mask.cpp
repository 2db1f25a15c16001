/*
 * Converts between ASCII pictures, top row first, and one-bit masks, bottom row first with glyph
 * bits clear. MaskOf and MaskPicture are inverses for non-empty pictures with equal rows, and
 * ChangedPixels gives a painted frame the same form, so mask and frame can be compared as text.
 */
#include "support/ascii_mask.h"

#include <cstdlib>
#include <cstring>

#include "overlay/overlay_seam.h"

namespace textburn::test {

TextMask MaskOf(const Picture& picture) {
  TextMask mask;
  mask.height = static_cast<int>(picture.size());
  // The first row sets the width, so no later row may be shorter.
  mask.width = mask.height ? static_cast<int>(picture[0].size()) : 0;
  mask.stride = static_cast<std::int32_t>(MaskStride(mask.width));
  const std::size_t bytes = static_cast<std::size_t>(mask.stride) * mask.height;
  // An empty picture still gets one byte, since malloc(0) may return null and MaskPicture takes
  // null bits to mean no mask.
  mask.bits.reset(static_cast<std::uint8_t*>(std::malloc(bytes > 0 ? bytes : 1)));
  std::memset(mask.bits.get(), 0xFF, bytes);
  for (int i = 0; i < mask.height; ++i) {
    std::uint8_t* row = mask.bits.get() + (mask.height - 1 - i) * mask.stride;
    // Pixel 10, for example, clears bit 0x20 of byte 1.
    for (int j = 0; j < mask.width; ++j)
      if (picture[i][j] == '#') row[j / 8] &= static_cast<std::uint8_t>(~(0x80u >> (j % 8)));
  }
  return mask;
}

void InstallMask(TextOverlay& overlay, const Picture& picture) {
  OverlaySeam::Mask(overlay) = MaskOf(picture);
  OverlaySeam::FindRuns(overlay);
  OverlaySeam::Ready(overlay) = 1;
}

Picture MaskPicture(const TextMask& mask) {
  Picture picture;
  if (!mask.bits) return picture;
  for (int i = 0; i < mask.height; ++i) {
    const std::uint8_t* row = mask.bits.get() + (mask.height - 1 - i) * mask.stride;
    std::string line;
    for (int j = 0; j < mask.width; ++j) line += (row[j / 8] & (0x80u >> (j % 8))) ? '.' : '#';
    picture.push_back(line);
  }
  return picture;
}

Picture MaskPicture(const TextOverlay& overlay) { return MaskPicture(OverlaySeam::Mask(overlay)); }
Picture ChangedPixels(const std::uint8_t* before, const std::uint8_t* after, int width, int height,
                      int stride, int bytesPerPixel, bool bottomUp) {
  Picture picture;
  for (int r = 0; r < height; ++r) {
    // In a bottom-up frame 29 rows high, picture row 0 is stored row 28.
    const int stored = bottomUp ? height - 1 - r : r;
    std::string line;
    for (int c = 0; c < width; ++c) {
      const std::size_t at =
          static_cast<std::size_t>(stored) * stride + static_cast<std::size_t>(c) * bytesPerPixel;
      // A pixel painted in the value it already had counts as unchanged, so the fill must differ
      // from the text colour. Row padding is not compared.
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
