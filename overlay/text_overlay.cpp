#include "overlay/text_overlay.h"

#include <cstring>
#include <new>

#include "compose/mask_painter.h"
#include "text/mask_renderer.h"

namespace textburn {

TextOverlay::TextOverlay(const GdiApi& gdi) : gdi_(gdi) {
  text_.reset(static_cast<char*>(std::malloc(1)));
  if (text_) text_[0] = '\0';
}

TextOverlay::~TextOverlay() {
  FreeWriter();
  FreeTextCopy();
  FreeMask();
}

#if TEXTBURN_MS_DELETING_DESTRUCTOR
void* TEXTBURN_METHOD TextOverlay::DeletingDestructor(unsigned flags) {
  this->~TextOverlay();
  if (flags & 1) ::operator delete(this);
  return this;
}
#endif

TextOverlay* CreateOverlay(const GdiApi& gdi) { return new (std::nothrow) TextOverlay(gdi); }

// Settings.

void TEXTBURN_METHOD TextOverlay::SetFrameFormat(const std::int32_t* width,
                                                 const std::int32_t* height,
                                                 const std::uint16_t* bitCount) {
  // A host's bug, not a reason to take its process down: the layout stays as it was.
  if (!width || !height || !bitCount) return;
  layout_ = DescribeFrame(*width, *height, *bitCount);
}

void TEXTBURN_METHOD TextOverlay::SetPixelFormat(std::int32_t code) {
  if (code == pixelFormat_) return;
  FreeWriter();
  pixelFormat_ = code;
  CreatePixelWriter();
}

void TextOverlay::CreatePixelWriter() {
  writer_.reset(NewPixelWriter(pixelFormat_));
  if (writer_) writer_->SetColor(red_, green_, blue_);
}

void TEXTBURN_METHOD TextOverlay::SetText(const char* source, std::int32_t length) {
  FreeTextCopy();
  // Only the characters actually copied are allocated, so a short text given with a huge
  // length still fits.
  std::size_t count = 0;
  if (source && length > 0) count = strnlen(source, static_cast<std::size_t>(length));
  text_.reset(static_cast<char*>(std::malloc(count + 1)));
  if (!text_) return;
  if (count) std::memcpy(text_.get(), source, count);
  text_[count] = '\0';
}

void TEXTBURN_METHOD TextOverlay::SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  red_ = r;
  green_ = g;
  blue_ = b;
  if (writer_) writer_->SetColor(r, g, b);
}

void TEXTBURN_METHOD TextOverlay::SetPosition(std::int32_t newX, std::int32_t newY) {
  x_ = newX;
  y_ = newY;
}

void TEXTBURN_METHOD TextOverlay::SetFont(LOGFONTA description) {
  fontSet_ = 1;
  font_ = description;
  NormalizeFont();
}

void TextOverlay::NormalizeFont() {
  font_.lfEscapement = 0;
  font_.lfOrientation = 0;
}

void TEXTBURN_METHOD TextOverlay::Release() {
  FreeWriter();
  FreeTextCopy();
  FreeMask();
}

std::int32_t TextOverlay::ResetState() {
  ready_ = 0;
  frameCounter_ = 0;
  return 1;
}

// Prepare: the text mask, built once.

std::int32_t TEXTBURN_METHOD TextOverlay::Prepare() {
  ready_ = writer_ ? 1 : 0;
  if (ready_)
    ready_ = RenderTextMask(gdi_, TextOrEmpty(), fontSet_ ? &font_ : nullptr, mask_,
                            &TextOverlay::Measured, this)
                 ? 1
                 : 0;
  // Runs are found here, once per mask, so that Process only walks them; a list that cannot be
  // allocated fails the Prepare.
  if (ready_ && !runs_.Find(mask_)) ready_ = 0;
  return ready_;
}

bool TextOverlay::Measured(void* self) {
  return static_cast<TextOverlay*>(self)->OnTextMeasured() != 0;
}

std::int32_t TextOverlay::OnTextMeasured() { return 1; }

// Process: the per-frame path, which allocates nothing and calls no platform service.

std::int32_t TEXTBURN_METHOD TextOverlay::Process(std::uint8_t* frame) {
  if (!ready_ || !writer_ || !mask_.bits) return 0;
  if (!CheckFrameWindow()) return 0;
  if (!DrawMask(frame)) return 0;
  return AdvanceFrame();
}

std::int32_t TextOverlay::CheckFrameWindow() {
  if (window_.Contains(frameCounter_)) return 1;
  CountFrame(frameCounter_);
  return 0;
}

std::int32_t TextOverlay::AdvanceFrame() {
  CountFrame(frameCounter_);
  return 1;
}

void TextOverlay::ComputeFrameWindow() { window_.ComputeFrames(); }

std::int32_t TextOverlay::DrawMask(std::uint8_t* frame) {
  if (!writer_) return 0;
  const PaintMode mode = paintMode_ != 0 ? PaintMode::Colour : PaintMode::Invert;
  return PaintMask(mask_, runs_, x_, y_, layout_, frame, *writer_, mode) ? 1 : 0;
}

}  // namespace textburn
