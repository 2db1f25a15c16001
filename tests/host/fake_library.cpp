// Stand-ins for a broken textburn library, for the host's error paths: one without the
// createI export, one whose createI gives no object, and one whose objects never get ready.
#include "textburn/textburn.h"

#if defined(FAKE_NO_CREATE)
extern "C" TEXTBURN_API int notCreateI(void) { return 0; }
#elif defined(FAKE_NULL_CREATE)
extern "C" TEXTBURN_API textburn::OverlayInterface* TEXTBURN_CALL createI(void) { return nullptr; }
#else
namespace {
class RefusingOverlay final : public textburn::OverlayInterface {
 public:
  void SetFrameFormat(const int32_t*, const int32_t*, const uint16_t*) override {}
  void SetPixelFormat(int32_t) override {}
  void SetText(const char*, int32_t) override {}
  void SetColor(uint8_t, uint8_t, uint8_t) override {}
  void SetPosition(int32_t, int32_t) override {}
  void SetFont(LOGFONTA) override {}
  int32_t Prepare() override { return 0; }
  int32_t Process(uint8_t*) override { return 0; }
  void Release() override {}
};
}  // namespace
extern "C" TEXTBURN_API textburn::OverlayInterface* TEXTBURN_CALL createI(void) {
  return new RefusingOverlay;
}
#endif
