// Turns a text and a font description into a TextMask through the platform's text services,
// once, so that painting a frame needs none.
#ifndef TEXTBURN_TEXT_MASK_RENDERER_H
#define TEXTBURN_TEXT_MASK_RENDERER_H

#include "platform/gdi.h"
#include "text/text_mask.h"

namespace textburn {

// Asked once, right after the text was measured (the mask already holds the new size);
// returning false abandons the mask.
using MeasuredHook = bool (*)(void* context);

// Measures `text` (never null) in `font`, or in the drawing context's own font when `font` is
// null, draws it black on white into a one-bit bitmap of exactly that size and reads the bits
// back into `mask`. True when the mask was built. On the way it leaves in `mask` what each
// step got to: the new size once measured, the old bits until the text is drawn, then the new
// stride and the new block (null when it could not be allocated, zero bytes when the read-back
// failed). Every drawing context, font and bitmap it makes is gone when it returns.
bool RenderTextMask(const GdiApi& gdi, const char* text, const LOGFONTA* font, TextMask& mask,
                    MeasuredHook onMeasured = nullptr, void* context = nullptr);

}  // namespace textburn

#endif
