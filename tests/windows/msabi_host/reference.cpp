/*
 * Draws a text with GDI into a one-bit bitmap and works out which frame bytes its glyph pixels
 * should change. RenderReference fills a mask, PaintExpected paints that mask into a frame, and
 * FreeReference gives the mask's memory back. Pixel size, row length and colour bytes are all
 * derived from one FrameSetup, so the frame needs at least FrameStride times FrameRows bytes.
 */
#include "reference.h"

#include "runtime.h"

bool RenderReference(const char* text, const LOGFONTA* font, ReferenceMask& mask) {
  const i32 length = static_cast<i32>(Length(text));
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return false;
  HGDIOBJ madeFont = font ? CreateFontIndirectA(font) : nullptr;
  HGDIOBJ previousFont = madeFont ? SelectObject(dc, madeFont) : nullptr;

  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, text, length, &size);
  MONOBITMAPINFO info;
  memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size.cx;
  info.bmiHeader.biHeight = size.cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 1;
  info.bmiColors[1] = RGBQUAD{255, 255, 255, 255};

  bool ok = false;
  HGDIOBJ bitmap = CreateDIBitmap(dc, &info.bmiHeader, 0, nullptr, nullptr, DIB_RGB_COLORS);
  if (bitmap) {
    HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
    const BOOL drawn = ExtTextOutA(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, nullptr, text,
                                   static_cast<u32>(length), nullptr);
    // GetDIBits requires a bitmap that is not selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, previousBitmap);
    mask.width = size.cx;
    mask.height = size.cy;
    // Rows are padded to four bytes: 33 pixels give 64 >> 3 = 8, 32 pixels give 63 >> 3 = 7, cut
    // to 4.
    mask.stride = ((size.cx + 31) >> 3) & ~3;
    const u32 bytes = static_cast<u32>(mask.stride * mask.height);
    // An empty mask still asks for one byte. A failed GetDIBits leaves this block allocated, so
    // FreeReference is due even after false.
    mask.bits = static_cast<u8*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes ? bytes : 1));
    ok = drawn && mask.bits &&
         GetDIBits(dc, bitmap, 0, static_cast<u32>(size.cy), mask.bits, &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
  }
  if (previousFont) SelectObject(dc, previousFont);
  if (madeFont) DeleteObject(madeFont);
  DeleteDC(dc);
  return ok;
}

void FreeReference(ReferenceMask& mask) {
  if (mask.bits) HeapFree(GetProcessHeap(), 0, mask.bits);
  mask.bits = nullptr;
}

i32 BytesPerPixel(i32 format) {
  static const i32 sizes[] = {0, 1, 2, 2, 3, 4};
  return format >= 1 && format <= 5 ? sizes[format] : 0;
}

i32 FrameStride(const FrameSetup& setup) {
  return (BytesPerPixel(setup.format) * setup.width + 3) & ~3;
}

i32 FrameRows(const FrameSetup& setup) { return setup.height < 0 ? -setup.height : setup.height; }

// The buffer needs four bytes even for format 4, which writes a fourth and returns 3.
i32 EncodedColour(const FrameSetup& setup, u8* bytes) {
  const u32 r = setup.red;
  const u32 g = setup.green;
  const u32 b = setup.blue;
  u32 packed = 0;
  switch (setup.format) {
    case 1:
      bytes[0] = 10;
      return 1;
    case 2:
      // Red 255, green 0, blue 8 pack to 31 << 10 | 1 = 0x7C01, stored low byte first as 01 7C.
      packed = (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
      break;
    case 3:
      packed = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
      break;
    case 4:
    case 5:
      bytes[0] = setup.blue;
      bytes[1] = setup.green;
      bytes[2] = setup.red;
      bytes[3] = 0;
      return setup.format == 4 ? 3 : 4;
    default:
      return 0;
  }
  bytes[0] = static_cast<u8>(packed);
  bytes[1] = static_cast<u8>(packed >> 8);
  return 2;
}

i32 PaintExpected(const FrameSetup& setup, const ReferenceMask& mask, u8* frame) {
  u8 colour[4];
  const i32 size = EncodedColour(setup, colour);
  const i32 rows = FrameRows(setup);
  const i32 stride = FrameStride(setup);
  i32 painted = 0;
  for (i32 i = 0; i < mask.height && setup.y + i < rows; ++i) {
    const u8* maskRow = mask.bits + (mask.height - 1 - i) * mask.stride;
    const i32 pictureRow = setup.y + i;
    // With height 10, picture row 2 is stored row 7; with height -10 it stays row 2.
    const i32 storedRow = setup.height > 0 ? rows - 1 - pictureRow : pictureRow;
    for (i32 j = 0; j < mask.width && setup.x + j < setup.width; ++j) {
      // The highest bit is the leftmost pixel: j = 10 tests 0x20 in byte 1.
      if (maskRow[j / 8] & (0x80 >> (j % 8))) continue;
      memcpy(frame + storedRow * stride + (setup.x + j) * size, colour, static_cast<usize>(size));
      ++painted;
    }
  }
  return painted;
}
