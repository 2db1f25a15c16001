#include "host/overlay_setup.h"

namespace textburn::host {

OverlayPointer PrepareOverlay(const LoadedLibrary& library, const FrameFormat& format,
                              const TextOptions& options, std::string* error) {
  OverlayPointer overlay = library.Create(error);
  if (!overlay) return overlay;
  overlay->SetFrameFormat(&format.width, &format.height, &format.bitCount);
  overlay->SetPixelFormat(format.pixelFormat);
  ApplyTextOptions(*overlay, options);
  if (!overlay->Prepare()) {
    *error = library.path() + ": Prepare returned 0: the library could not render the text";
    overlay.reset();
  }
  return overlay;
}

}  // namespace textburn::host
