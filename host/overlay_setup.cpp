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
    *error = library.path() + ": Prepare returned 0: the library could not render the text" +
#if defined(_WIN32)
             std::string(" (too large for the text services, or no font could be made)");
#else
             // The stand-in's one-bit drawing surface holds at most 64 MiB.
             std::string(
                 " (too large: the text's box may hold at most 536870912 pixels; "
                 "or no font could be opened)");
#endif
    overlay.reset();
  }
  return overlay;
}

std::string ProcessRefusal(const LoadedLibrary& library, const FrameFormat& format,
                           const TextOptions& options) {
  // With a ready object and a matching format, the library refuses a frame only when no part
  // of the text falls inside it.
  if (options.position) {
    const std::int64_t rows = format.height < 0 ? -std::int64_t{format.height} : format.height;
    return "--pos " + std::to_string(options.position->first) + "," +
           std::to_string(options.position->second) + " puts the text wholly outside the " +
           std::to_string(format.width) + "x" + std::to_string(rows) + " picture";
  }
  return library.path() + ": Process returned 0";
}

}  // namespace textburn::host
