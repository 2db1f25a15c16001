// The seam between the text rasteriser and the platform's GDI text services. Code above it
// calls the services by their GDI names through a GdiApi table: on Windows the table holds
// the real functions, elsewhere our stand-in, and tests hand in a recording fake.
#ifndef TEXTBURN_PLATFORM_GDI_H
#define TEXTBURN_PLATFORM_GDI_H

#if defined(_WIN32)
#include <windows.h>
#else
#include "gdi_types.h"
#endif

namespace textburn {

struct GdiApi {
  HDC(WINAPI* CreateCompatibleDC)(HDC reference);
  BOOL(WINAPI* DeleteDC)(HDC dc);
  HFONT(WINAPI* CreateFontIndirectA)(const LOGFONTA* description);
  HGDIOBJ(WINAPI* SelectObject)(HDC dc, HGDIOBJ object);
  BOOL(WINAPI* DeleteObject)(HGDIOBJ object);
  BOOL(WINAPI* GetTextExtentPoint32A)(HDC dc, LPCSTR text, int length, LPSIZE size);
  HBITMAP(WINAPI* CreateDIBitmap)
  (HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
   UINT usage);
  BOOL(WINAPI* ExtTextOutA)
  (HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
   const INT* spacing);
  int(WINAPI* GetDIBits)(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits,
                         LPBITMAPINFO info, UINT usage);
  int(WINAPI* lstrlenA)(LPCSTR text);
};

// The platform's own services: real GDI on Windows, the stand-in elsewhere.
const GdiApi& PlatformGdi();

}  // namespace textburn

#endif
