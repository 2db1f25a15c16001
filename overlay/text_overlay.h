// The overlay object a host receives from createI: it keeps the settings, the text mask and the
// writer, and its slots hand them to the free functions that render (text/) and paint
// (compose/).
#ifndef TEXTBURN_OVERLAY_TEXT_OVERLAY_H
#define TEXTBURN_OVERLAY_TEXT_OVERLAY_H

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "compose/frame_layout.h"
#include "compose/frame_window.h"
#include "compose/glyph_run_list.h"
#include "compose/pixel_writer.h"
#include "platform/gdi.h"
#include "text/text_mask.h"
#include "textburn/textburn.h"

namespace textburn {

class TextOverlay : public OverlayInterface {
 public:
  static constexpr std::uint8_t kDefaultRed = 0;
  static constexpr std::uint8_t kDefaultGreen = 128;
  static constexpr std::uint8_t kDefaultBlue = 0;

  explicit TextOverlay(const GdiApi& gdi);
  TextOverlay(const TextOverlay&) = delete;
  TextOverlay& operator=(const TextOverlay&) = delete;

  // Host slots 0 to 8.
  void TEXTBURN_METHOD SetFrameFormat(const std::int32_t* width, const std::int32_t* height,
                                      const std::uint16_t* bitCount) override;
  void TEXTBURN_METHOD SetPixelFormat(std::int32_t code) override;
  void TEXTBURN_METHOD SetText(const char* source, std::int32_t length) override;
  void TEXTBURN_METHOD SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) override;
  void TEXTBURN_METHOD SetPosition(std::int32_t newX, std::int32_t newY) override;
  void TEXTBURN_METHOD SetFont(LOGFONTA description) override;
  std::int32_t TEXTBURN_METHOD Prepare() override;
  std::int32_t TEXTBURN_METHOD Process(std::uint8_t* frame) override;
  void TEXTBURN_METHOD Release() override;

  // Slot 9.
#if TEXTBURN_MS_DELETING_DESTRUCTOR
  void* TEXTBURN_METHOD DeletingDestructor(unsigned flags) override;
  ~TextOverlay();
#else
  ~TextOverlay() override;
#endif

  // Slots 10 to 17: the object's own operations. Their order is a fixed layout behind the
  // host's ten, which a host may see; the object calls them through its table.
  virtual std::int32_t ResetState();
  virtual std::int32_t OnTextMeasured();
  virtual void ComputeFrameWindow();
  virtual void CreatePixelWriter();
  virtual void NormalizeFont();
  virtual std::int32_t CheckFrameWindow();
  virtual std::int32_t AdvanceFrame();
  virtual std::int32_t DrawMask(std::uint8_t* frame);

 private:
  friend class OverlaySeam;

  struct FreeText {
    void operator()(char* text) const { std::free(text); }
  };

  void FreeWriter() { writer_.reset(); }
  void FreeTextCopy() { text_.reset(); }
  void FreeMask() {
    mask_.bits.reset();
    runs_.Clear();
  }
  // The text to draw: an absent text reads as the empty one.
  const char* TextOrEmpty() const { return text_ ? text_.get() : ""; }
  static bool Measured(void* self);

  std::unique_ptr<PixelWriter> writer_;  // the writer for pixelFormat_, or none
  std::int32_t ready_ = 0;               // the last Prepare's result; Process paints only while 1
  // Not 0: glyph pixels are painted in the colour; 0: their bytes are inverted.
  std::int32_t paintMode_ = 1;
  std::int32_t frameCounter_ = 0;  // frames counted so far: painted or outside the window
  FrameWindow window_;
  std::unique_ptr<char[], FreeText> text_;  // ends in a zero byte; null reads as empty
  TextMask mask_;
  GlyphRunList runs_;  // mask_'s runs of glyph pixels, found with it in Prepare
  std::uint8_t red_ = kDefaultRed;
  std::uint8_t green_ = kDefaultGreen;
  std::uint8_t blue_ = kDefaultBlue;
  // Where the text's top-left pixel lands, counted from the picture's top-left corner.
  std::int32_t x_ = 0;
  std::int32_t y_ = 0;
  LOGFONTA font_{};
  // 1 once SetFont was called: only then is font_ used, else the platform's default font.
  std::int32_t fontSet_ = 0;
  std::int32_t pixelFormat_ = 0;  // the code last given, valid or not
  FrameLayout layout_;
  const GdiApi& gdi_;
};

// Makes an object on the given platform services; null when it cannot be allocated.
TextOverlay* CreateOverlay(const GdiApi& gdi);

}  // namespace textburn

#endif
