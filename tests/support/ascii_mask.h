// Text masks drawn as small ASCII pictures: '#' is a glyph pixel, '.' background. A failing
// test prints the picture it was given and the picture of what the frame received.
#ifndef TEXTBURN_TESTS_SUPPORT_ASCII_MASK_H
#define TEXTBURN_TESTS_SUPPORT_ASCII_MASK_H

#include <cstdint>
#include <string>
#include <vector>

#include "overlay/text_overlay.h"
#include "text/text_mask.h"

namespace textburn::test {

using Picture = std::vector<std::string>;

// The mask of `picture` (top row first) as Prepare would make it: rows bottom first, in whole
// 32-bit words, unused bits set.
TextMask MaskOf(const Picture& picture);

// Gives the object the mask of `picture` as a successful Prepare would leave it, with the
// object ready.
void InstallMask(TextOverlay& overlay, const Picture& picture);

// The picture held in a mask, or in the object's mask, top row first.
Picture MaskPicture(const TextMask& mask);
Picture MaskPicture(const TextOverlay& overlay);

// Which pixels of a frame differ from `before`, as a picture of the whole frame in picture
// order (top row first): '#' changed, '.' unchanged.
Picture ChangedPixels(const std::uint8_t* before, const std::uint8_t* after, int width, int height,
                      int stride, int bytesPerPixel, bool bottomUp);

std::string Show(const Picture& picture);

}  // namespace textburn::test

#endif
