/*
 * Carries a font through creation, selection and release: Create, then Select, then Free or the
 * destructor. The drawing context must outlive the selection, because Free uses it to restore the
 * previous object.
 */
#include "text/font_holder.h"

#include <cstring>

namespace textburn {

FontHolder::FontHolder(const GdiApi& gdi) : gdi_(gdi) { SetDefaults(); }

FontHolder::~FontHolder() { Free(); }

void FontHolder::SetDefaults() {
  description_ = LOGFONTA{};
  description_.lfHeight = kDefaultHeight;
  description_.lfWeight = kDefaultWeight;
  description_.lfCharSet = kDefaultCharSet;
  description_.lfQuality = kDefaultQuality;
  description_.lfPitchAndFamily = kDefaultPitchAndFamily;
  static_assert(sizeof kDefaultFaceName <= sizeof description_.lfFaceName, "face name too long");
  std::memcpy(description_.lfFaceName, kDefaultFaceName, sizeof kDefaultFaceName);
}

void FontHolder::Create(LOGFONTA from) {
  Free();
  description_ = from;
  fontHandle_ = gdi_.CreateFontIndirectA(&description_);
}

void FontHolder::Select(HDC into) {
  // When creation failed the handle is null, so the context keeps its own font.
  if (!into || !fontHandle_) return;
  dc_ = into;
  previous_ = gdi_.SelectObject(dc_, fontHandle_);
}

void FontHolder::Free() {
  // Deselecting comes first: GDI objects must not be deleted while selected into a context.
  if (previous_ && dc_) {
    gdi_.SelectObject(dc_, previous_);
    previous_ = nullptr;
  }
  if (fontHandle_) {
    gdi_.DeleteObject(fontHandle_);
    fontHandle_ = nullptr;
  }
}

}  // namespace textburn
