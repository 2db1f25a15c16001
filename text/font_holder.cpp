#include "text/font_holder.h"

#include <cstring>

namespace textburn {

FontHolder::FontHolder(const GdiApi& platform) : gdi(platform) { SetDefaults(); }

FontHolder::~FontHolder() { Free(); }

void FontHolder::SetDefaults() {
  description = LOGFONTA{};
  description.lfHeight = -12;
  description.lfWeight = 400;
  description.lfCharSet = 0;
  description.lfQuality = 2;
  description.lfPitchAndFamily = 0x12;
  std::strcpy(description.lfFaceName, "Arial");
}

void FontHolder::Create(LOGFONTA from) {
  Free();
  description = from;
  fontHandle = gdi.CreateFontIndirectA(&description);
}

void FontHolder::Select(HDC into) {
  if (!into || !fontHandle) return;
  dc = into;
  previous = gdi.SelectObject(dc, fontHandle);
}

void FontHolder::Free() {
  if (previous && dc) {
    gdi.SelectObject(dc, previous);
    previous = nullptr;
  }
  if (fontHandle) {
    gdi.DeleteObject(fontHandle);
    fontHandle = nullptr;
  }
}

}  // namespace textburn
