// Prepare: turns the object's text and font into its one-bit text mask with the platform's
// text services, once, so that painting a frame needs none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "overlay/text_overlay.h"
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

}  // namespace

std::int32_t TEXTBURN_METHOD TextOverlay::Prepare() {
  ready = writer ? 1 : 0;
  if (ready) ready = RenderMask();
  return ready;
}

std::int32_t TextOverlay::OnTextMeasured() { return 1; }

std::int32_t TextOverlay::RenderMask() {
  HDC dc = gdi.CreateCompatibleDC(nullptr);
  if (!dc) return 0;
  HBITMAP bitmap = BuildMask(dc);
  gdi.DeleteDC(dc);
  if (!bitmap) return 0;
  gdi.DeleteObject(bitmap);
  return 1;
}

HBITMAP TextOverlay::BuildMask(HDC dc) {
  MaskBitmapInfo bitmapInfo;
  DescribeMonochrome(bitmapInfo);
  FontHolder holder(gdi);  // declared first, so it is freed last on every way out
  if (fontSet) {
    holder.Create(font);
    holder.Select(dc);
  }

  const char* const drawn = TextOrEmpty();
  SIZE measured{};
  // A failed measurement leaves no box to draw into: stop before anything is replaced.
  if (!gdi.GetTextExtentPoint32A(dc, drawn, gdi.lstrlenA(drawn), &measured)) return nullptr;
  textWidth = measured.cx;
  textHeight = measured.cy;
  if (!OnTextMeasured()) return nullptr;

  BITMAPINFOHEADER& header = bitmapInfo.info.bmiHeader;
  header.biWidth = textWidth;
  header.biHeight = textHeight;
  HBITMAP bitmap = gdi.CreateDIBitmap(dc, &header, 0, nullptr, nullptr, DIB_RGB_COLORS);
  if (!bitmap) return nullptr;

  HGDIOBJ old = gdi.SelectObject(dc, bitmap);
  const BOOL painted = gdi.ExtTextOutA(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, nullptr, drawn,
                                       static_cast<UINT>(gdi.lstrlenA(drawn)), nullptr);
  gdi.SelectObject(dc, old);

  if (painted) {
    FreeMask();
    // Whole 32-bit words per row, in bytes; computed wide so no measured size can overflow.
    const std::int64_t stride = ((std::int64_t{textWidth} + 31) >> 3) & ~std::int64_t{3};
    maskStride = static_cast<std::int32_t>(stride);
    const std::int64_t rows = textHeight;
    const bool sizable = stride >= 0 && rows >= 0 &&
                         (stride == 0 || static_cast<std::uint64_t>(rows) <=
                                             kMaxMaskBytes / static_cast<std::uint64_t>(stride));
    const std::size_t bytes = sizable ? static_cast<std::size_t>(stride * rows) : 0;
    // malloc(0) may give null or a block; ask for at least one byte so that a zero-sized mask
    // is still a mask.
    if (sizable) maskBits = static_cast<std::uint8_t*>(std::malloc(bytes ? bytes : 1));
    if (maskBits) {
      std::memset(maskBits, 0, bytes);
      if (gdi.GetDIBits(dc, bitmap, 0, static_cast<UINT>(textHeight), maskBits, &bitmapInfo.info,
                        DIB_RGB_COLORS))
        return bitmap;
    }
  }
  gdi.DeleteObject(bitmap);
  return nullptr;
}

}  // namespace textburn
