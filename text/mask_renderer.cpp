#include "text/mask_renderer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "text/font_holder.h"

namespace textburn {

namespace {

// A BITMAPINFOHEADER followed by room for the two colour entries of a one-bit bitmap.
struct MaskBitmapInfo {
  BITMAPINFO info;
  RGBQUAD white;
};
static_assert(offsetof(MaskBitmapInfo, white) == sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD),
              "the second colour entry must follow the first");

// Entry 0 black, the text colour, so a clear bit is a glyph pixel; entry 1 white, background.
void DescribeMonochrome(MaskBitmapInfo& bitmap) {
  std::memset(&bitmap, 0, sizeof bitmap);
  BITMAPINFOHEADER& header = bitmap.info.bmiHeader;
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biPlanes = 1;
  header.biBitCount = 1;
  header.biCompression = BI_RGB;
  bitmap.info.bmiColors[0] = RGBQUAD{0, 0, 0, 0};
  bitmap.white = RGBQUAD{255, 255, 255, 255};
}

// The largest mask made. A larger box is refused as a failed allocation would be: no 32-bit
// host could hold it, the bitmap calls count its rows and bytes in 32 bits, and asking the
// allocator for such a block may abort the process instead of failing.
constexpr std::uint64_t kMaxMaskBytes = std::numeric_limits<std::int32_t>::max();

// Replaces the mask's bits with a zeroed block for its measured size; false (and no bits) when
// the size is beyond kMaxMaskBytes or the block cannot be allocated.
bool AllocateBits(TextMask& mask) {
  mask.bits.reset();
  // Computed wide so no measured size can overflow.
  const std::int64_t stride = MaskStride(mask.width);
  mask.stride = static_cast<std::int32_t>(stride);
  const std::int64_t rows = mask.height;
  const bool sizable = stride >= 0 && rows >= 0 &&
                       (stride == 0 || static_cast<std::uint64_t>(rows) <=
                                           kMaxMaskBytes / static_cast<std::uint64_t>(stride));
  if (!sizable) return false;
  const std::size_t bytes = static_cast<std::size_t>(stride * rows);
  // malloc(0) may give null or a block; ask for at least one byte so that a zero-sized mask
  // is still a mask.
  mask.bits.reset(static_cast<std::uint8_t*>(std::malloc(bytes ? bytes : 1)));
  if (!mask.bits) return false;
  std::memset(mask.bits.get(), 0, bytes);
  return true;
}

// Draws into a bitmap selected into `dc` and reads it back into the mask; returns the bitmap,
// which the caller deletes after the drawing context, or null.
HBITMAP BuildMask(const GdiApi& gdi, HDC dc, const char* text, const LOGFONTA* font, TextMask& mask,
                  MeasuredHook onMeasured, void* context) {
  MaskBitmapInfo bitmapInfo;
  DescribeMonochrome(bitmapInfo);
  FontHolder holder(gdi);  // declared first, so it is freed last on every way out
  if (font) {
    holder.Create(*font);
    holder.Select(dc);
  }

  SIZE measured{};
  // A failed measurement leaves no box to draw into: stop before anything is replaced.
  if (!gdi.GetTextExtentPoint32A(dc, text, gdi.lstrlenA(text), &measured)) return nullptr;
  mask.width = measured.cx;
  mask.height = measured.cy;
  if (onMeasured && !onMeasured(context)) return nullptr;

  BITMAPINFOHEADER& header = bitmapInfo.info.bmiHeader;
  header.biWidth = mask.width;
  header.biHeight = mask.height;
  HBITMAP bitmap = gdi.CreateDIBitmap(dc, &header, 0, nullptr, nullptr, DIB_RGB_COLORS);
  if (!bitmap) return nullptr;

  HGDIOBJ old = gdi.SelectObject(dc, bitmap);
  const BOOL painted = gdi.ExtTextOutA(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, nullptr, text,
                                       static_cast<UINT>(gdi.lstrlenA(text)), nullptr);
  gdi.SelectObject(dc, old);

  // Up to here every failure leaves the old bits in place.
  if (painted && AllocateBits(mask) &&
      gdi.GetDIBits(dc, bitmap, 0, static_cast<UINT>(mask.height), mask.bits.get(),
                    &bitmapInfo.info, DIB_RGB_COLORS))
    return bitmap;
  gdi.DeleteObject(bitmap);
  return nullptr;
}

}  // namespace

bool RenderTextMask(const GdiApi& gdi, const char* text, const LOGFONTA* font, TextMask& mask,
                    MeasuredHook onMeasured, void* context) {
  HDC dc = gdi.CreateCompatibleDC(nullptr);
  if (!dc) return false;
  HBITMAP bitmap = BuildMask(gdi, dc, text, font, mask, onMeasured, context);
  gdi.DeleteDC(dc);
  if (!bitmap) return false;
  gdi.DeleteObject(bitmap);
  return true;
}

}  // namespace textburn
