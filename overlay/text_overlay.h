// The overlay object a host receives from createI: its settings, its text mask and its
// writer, behind the ten host slots and the eight slots it calls on itself.
#ifndef TEXTBURN_OVERLAY_TEXT_OVERLAY_H
#define TEXTBURN_OVERLAY_TEXT_OVERLAY_H

#include <cstdint>

#include "compose/pixel_writer.h"
#include "platform/gdi.h"
#include "textburn/textburn.h"

namespace textburn {

class TextOverlay : public OverlayInterface {
 public:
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

  // Slots 10 to 17: the object's own operations.
  virtual std::int32_t ResetState();
  virtual std::int32_t OnTextMeasured();
  virtual void ComputeFrameWindow();
  virtual void CreatePixelWriter();
  virtual void NormalizeFont();
  virtual std::int32_t CheckFrameWindow();
  virtual std::int32_t AdvanceFrame();
  virtual std::int32_t DrawMask(std::uint8_t* frame);

  void FreeWriter();
  void FreeText();
  void FreeMask();

  // The text to read: an absent text reads as the empty one.
  const char* TextOrEmpty() const { return text ? text : ""; }

  PixelWriter* writer = nullptr;
  std::int32_t ready = 0;
  std::int32_t paintMode = 1;
  std::int32_t frameCounter = 0;
  double startTime = 0.0;
  double endTime = -1.0;
  std::int32_t startFrame = 0;
  std::int32_t endFrame = -1;
  char* text = nullptr;
  std::uint8_t* maskBits = nullptr;
  std::uint8_t red = 0;
  std::uint8_t green = 128;
  std::uint8_t blue = 0;
  std::int32_t textWidth = 0;
  std::int32_t textHeight = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  LOGFONTA font{};
  std::int32_t fontSet = 0;
  std::int32_t maskStride = 0;
  std::int32_t pixelFormat = 0;
  std::int32_t frameWidth = 0;
  std::int32_t frameHeight = 0;
  std::int32_t frameStride = 0;
  std::uint16_t frameBitCount = 0;
  std::int32_t bottomUp = 1;
  double frameRate = 25.0;
  // 0 when the last SetFrameFormat described a frame whose size cannot be addressed: such a
  // layout is kept as given, but no frame is painted with it.
  std::int32_t layoutAddressable = 1;

  const GdiApi& gdi;

 private:
  std::int32_t RenderMask();
  HBITMAP BuildMask(HDC dc);
};

// Makes an object on the given platform services; null when it cannot be allocated.
TextOverlay* CreateOverlay(const GdiApi& gdi);

}  // namespace textburn

#endif
