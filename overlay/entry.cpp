// The library's one export, and on Windows its load and unload entry.
#include "overlay/text_overlay.h"

extern "C" TEXTBURN_API textburn::OverlayInterface* TEXTBURN_CALL createI(void) {
  return textburn::CreateOverlay(textburn::PlatformGdi());
}

#if defined(_WIN32)
// Nothing to set up or tear down: every object stands alone.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
