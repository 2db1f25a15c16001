#include "overlay/text_overlay.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace textburn {

TextOverlay::TextOverlay(const GdiApi& platform) : gdi(platform) {
  text = static_cast<char*>(std::malloc(1));
  if (text) text[0] = '\0';
}

TextOverlay::~TextOverlay() {
  FreeWriter();
  FreeText();
  FreeMask();
}

#if TEXTBURN_MS_DELETING_DESTRUCTOR
void* TEXTBURN_METHOD TextOverlay::DeletingDestructor(unsigned flags) {
  this->~TextOverlay();
  if (flags & 1) ::operator delete(this);
  return this;
}
#endif

TextOverlay* CreateOverlay(const GdiApi& gdi) { return new (std::nothrow) TextOverlay(gdi); }

void TEXTBURN_METHOD TextOverlay::SetText(const char* source, std::int32_t length) {
  FreeText();
  // Only the characters actually copied are allocated, so a short text given with a huge
  // length still fits.
  std::size_t count = 0;
  if (source && length > 0) count = strnlen(source, static_cast<std::size_t>(length));
  text = static_cast<char*>(std::malloc(count + 1));
  if (!text) return;
  if (count) std::memcpy(text, source, count);
  text[count] = '\0';
}

void TEXTBURN_METHOD TextOverlay::SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  red = r;
  green = g;
  blue = b;
  if (writer) writer->SetColor(r, g, b);
}

void TEXTBURN_METHOD TextOverlay::SetPosition(std::int32_t newX, std::int32_t newY) {
  x = newX;
  y = newY;
}

void TEXTBURN_METHOD TextOverlay::SetFont(LOGFONTA description) {
  fontSet = 1;
  font = description;
  NormalizeFont();
}

void TextOverlay::NormalizeFont() {
  font.lfEscapement = 0;
  font.lfOrientation = 0;
}

void TEXTBURN_METHOD TextOverlay::Release() {
  FreeWriter();
  FreeText();
  FreeMask();
}

std::int32_t TextOverlay::ResetState() {
  ready = 0;
  frameCounter = 0;
  return 1;
}

void TextOverlay::FreeWriter() {
  delete writer;
  writer = nullptr;
}

void TextOverlay::FreeText() {
  std::free(text);
  text = nullptr;
}

void TextOverlay::FreeMask() {
  std::free(maskBits);
  maskBits = nullptr;
}

}  // namespace textburn
