// Choosing and building the overlay's pixel writer.
#include "overlay/text_overlay.h"

namespace textburn {

void TEXTBURN_METHOD TextOverlay::SetPixelFormat(std::int32_t code) {
  if (code == pixelFormat) return;
  FreeWriter();
  pixelFormat = code;
  CreatePixelWriter();
}

void TextOverlay::CreatePixelWriter() {
  writer = NewPixelWriter(pixelFormat);
  if (writer) writer->SetColor(red, green, blue);
}

}  // namespace textburn
