/*
 * Paints "Hello" into a black frame through the library's interface: create, describe the frame
 * and text, prepare, process, destroy. Exit code 0 means it was painted.
 */
#include <textburn/textburn.h>
#include <cstdio>
#include <vector>

int main() {
  std::vector<uint8_t> frame(320 * 240 * 3, 0);  // 24-bit, rows of 960 bytes
  int32_t width = 320, height = -240;            // negative height: top row first
  uint16_t bits = 24;
  textburn::OverlayInterface* overlay = createI();
  overlay->SetFrameFormat(&width, &height, &bits);
  overlay->SetPixelFormat(textburn::Rgb24);
  overlay->SetText("Hello", 5);
  overlay->SetPosition(10, 10);
  // Process is skipped when Prepare returns 0.
  int painted = overlay->Prepare() && overlay->Process(frame.data());
  textburn::DestroyOverlay(overlay);
  std::printf("painted: %d\n", painted);
  return painted ? 0 : 1;
}
