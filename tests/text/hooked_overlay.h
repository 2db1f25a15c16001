// A TextOverlay whose measuring hook notes in the fake's log where it ran and with which size,
// and can refuse to go on, as a derived object overriding the hook may.
#ifndef TEXTBURN_TESTS_TEXT_HOOKED_OVERLAY_H
#define TEXTBURN_TESTS_TEXT_HOOKED_OVERLAY_H

#include <cstdint>
#include <string>

#include "overlay/overlay_seam.h"
#include "overlay/text_overlay.h"
#include "support/recording_gdi.h"

namespace textburn::test {

class HookedOverlay : public TextOverlay {
 public:
  explicit HookedOverlay(RecordingGdi& recorder) : TextOverlay(recorder.Api()), fake(recorder) {}

  std::int32_t OnTextMeasured() override {
    const TextMask& mask = OverlaySeam::Mask(*this);
    fake.Note("OnTextMeasured() {" + std::to_string(mask.width) + ", " +
              std::to_string(mask.height) + "}");
    return refuse ? 0 : TextOverlay::OnTextMeasured();
  }

  RecordingGdi& fake;
  bool refuse = false;
};

}  // namespace textburn::test

#endif
