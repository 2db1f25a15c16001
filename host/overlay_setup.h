// Loading the library and bringing an overlay object to the point where it can paint frames.
#ifndef TEXTBURN_HOST_OVERLAY_SETUP_H
#define TEXTBURN_HOST_OVERLAY_SETUP_H

#include <cstdint>
#include <string>

#include "host/library_loader.h"
#include "host/text_options.h"

namespace textburn::host {

struct FrameFormat {
  std::int32_t width = 0;
  std::int32_t height = 0;  // negative: the first stored row is the top row
  std::uint16_t bitCount = 0;
  std::int32_t pixelFormat = 0;  // a PixelFormatCode
};

// Sets the frame and pixel format, hands over the text options and calls Prepare. The
// object is only returned ready; a Prepare that gives 0 is an error.
OverlayPointer PrepareOverlay(const LoadedLibrary& library, const FrameFormat& format,
                              const TextOptions& options, std::string* error);

// Why Process gave 0 for a frame of this format, in the words a user needs.
std::string ProcessRefusal(const LoadedLibrary& library, const FrameFormat& format,
                           const TextOptions& options);

}  // namespace textburn::host

#endif
