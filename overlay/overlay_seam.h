// The one way past TextOverlay's private state, for the tests, fuzzers and benchmarks that must
// set up or read what no host can reach: an installed mask, the display window, the paint
// mode. The library itself never includes it.
#ifndef TEXTBURN_OVERLAY_OVERLAY_SEAM_H
#define TEXTBURN_OVERLAY_OVERLAY_SEAM_H

#include <cstdint>

#include "overlay/text_overlay.h"

namespace textburn {

class OverlaySeam {
 public:
  static TextMask& Mask(TextOverlay& o) { return o.mask_; }
  static const TextMask& Mask(const TextOverlay& o) { return o.mask_; }
  // After a mask is installed through Mask(), its runs are found again, as Prepare would.
  static bool FindRuns(TextOverlay& o) { return o.runs_.Find(o.mask_); }
  static std::int32_t& Ready(TextOverlay& o) { return o.ready_; }
  static std::int32_t Ready(const TextOverlay& o) { return o.ready_; }
  static std::int32_t& FrameCounter(TextOverlay& o) { return o.frameCounter_; }
  static std::int32_t FrameCounter(const TextOverlay& o) { return o.frameCounter_; }
  static FrameWindow& Window(TextOverlay& o) { return o.window_; }
  static std::int32_t& PaintMode(TextOverlay& o) { return o.paintMode_; }
  static const FrameLayout& Layout(const TextOverlay& o) { return o.layout_; }
  static const PixelWriter* Writer(const TextOverlay& o) { return o.writer_.get(); }
  static std::int32_t PixelFormat(const TextOverlay& o) { return o.pixelFormat_; }
  // The stored copy, or null when there is none.
  static const char* Text(const TextOverlay& o) { return o.text_.get(); }
  static const LOGFONTA& Font(const TextOverlay& o) { return o.font_; }
};

}  // namespace textburn

#endif
