/*
 * Builds font descriptions and turns a text into either a finished mask or a measured box. Render
 * goes through a fresh overlay's whole Prepare, while Measure calls the platform's drawing
 * functions directly, so tests can hold one result against the other.
 */
#include "standin/standin_fixture.h"

#include <cstring>
#include <memory>

#include "overlay/overlay_seam.h"
#include "overlay/text_overlay.h"

namespace textburn::test {

LOGFONTA Font(const char* face, std::int32_t height, std::int32_t weight, std::uint8_t charSet) {
  LOGFONTA font;
  std::memset(&font, 0, sizeof font);
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = charSet;
  font.lfQuality = PROOF_QUALITY;
  // At most size - 1 characters are copied into the zeroed struct, so a longer face name is cut
  // and still ends in a zero.
  std::strncpy(font.lfFaceName, face, sizeof font.lfFaceName - 1);
  return font;
}

Rendered Render(const std::string& text, const LOGFONTA* font) {
  std::unique_ptr<TextOverlay> overlay(CreateOverlay(PlatformGdi()));
  overlay->SetPixelFormat(Rgb24);
  overlay->SetText(text.data(), static_cast<std::int32_t>(text.size()));
  if (font) overlay->SetFont(*font);
  Rendered rendered;
  rendered.prepared = overlay->Prepare();
  // This refers to the overlay's own mask, so everything is copied out before the overlay is
  // destroyed on return. The sizes are copied even after a failed Prepare, the pixels only after a
  // successful one.
  const TextMask& mask = OverlaySeam::Mask(*overlay);
  rendered.width = mask.width;
  rendered.height = mask.height;
  rendered.stride = mask.stride;
  if (rendered.prepared) {
    rendered.picture = MaskPicture(mask);
    rendered.bits.assign(mask.bits.get(),
                         mask.bits.get() + std::size_t(mask.stride) * std::size_t(mask.height));
  }
  return rendered;
}

SIZE Measure(const std::string& text, const LOGFONTA& font) {
  const GdiApi& gdi = PlatformGdi();
  // Starts at -1 so that a box left unwritten cannot pass for an empty text's zero width.
  SIZE size{-1, -1};
  HDC dc = gdi.CreateCompatibleDC(nullptr);
  HFONT made = gdi.CreateFontIndirectA(&font);
  HGDIOBJ old = gdi.SelectObject(dc, made);
  gdi.GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
  // The old font goes back in first, because a GDI object must not be deleted while selected into
  // a context.
  gdi.SelectObject(dc, old);
  gdi.DeleteObject(made);
  gdi.DeleteDC(dc);
  return size;
}

}  // namespace textburn::test
