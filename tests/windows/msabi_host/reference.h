// What the host expects the library to paint, computed on its own: the text drawn with its own
// GDI calls into a one-bit bitmap, and the frame bytes that the glyph pixels should receive.
#ifndef TEXTBURN_MSABI_HOST_REFERENCE_H
#define TEXTBURN_MSABI_HOST_REFERENCE_H

#include "win32.h"

struct ReferenceMask {
  i32 width = 0;
  i32 height = 0;
  i32 stride = 0;
  u8* bits = nullptr;  // bottom row first, 0 bits are glyph pixels
};

// The same GDI calls, in the same order, as the library's Prepare. `font` null: the memory
// drawing context's own font. False when GDI failed somewhere.
bool RenderReference(const char* text, const LOGFONTA* font, ReferenceMask& mask);
void FreeReference(ReferenceMask& mask);

struct FrameSetup {
  i32 width;
  i32 height;  // positive: the bottom row is stored first
  i32 format;  // PixelFormatCode
  i32 x;
  i32 y;
  u8 red;
  u8 green;
  u8 blue;
};

i32 BytesPerPixel(i32 format);
i32 FrameStride(const FrameSetup& setup);
i32 FrameRows(const FrameSetup& setup);

// The bytes one glyph pixel receives; returns how many.
i32 EncodedColour(const FrameSetup& setup, u8* bytes);

// Writes the glyph pixels of `mask` into `frame` as the library should; returns their count.
i32 PaintExpected(const FrameSetup& setup, const ReferenceMask& mask, u8* frame);

#endif
