// Placeholder until the FreeType stand-in lands: every service refuses.
#include "platform/gdi.h"
#include "platform/standin/standin.h"

namespace textburn {
namespace {
HDC CreateCompatibleDC(HDC) { return nullptr; }
BOOL DeleteDC(HDC) { return 0; }
HFONT CreateFontIndirectA(const LOGFONTA*) { return nullptr; }
HGDIOBJ SelectObject(HDC, HGDIOBJ) { return nullptr; }
BOOL DeleteObject(HGDIOBJ) { return 0; }
BOOL GetTextExtentPoint32A(HDC, LPCSTR, int, LPSIZE) { return 0; }
HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER*, DWORD, const void*, const BITMAPINFO*, UINT) { return nullptr; }
BOOL ExtTextOutA(HDC, int, int, UINT, const RECT*, LPCSTR, UINT, const INT*) { return 0; }
int GetDIBits(HDC, HBITMAP, UINT, UINT, LPVOID, LPBITMAPINFO, UINT) { return 0; }
int lstrlenA(LPCSTR) { return 0; }
}  // namespace

const GdiApi& PlatformGdi() {
  static const GdiApi gdi = {CreateCompatibleDC, DeleteDC, CreateFontIndirectA, SelectObject,
                             DeleteObject, GetTextExtentPoint32A, CreateDIBitmap, ExtTextOutA,
                             GetDIBits, lstrlenA};
  return gdi;
}

standin::LiveObjects standin::CountLiveObjects() { return {0, 0, 0}; }
}  // namespace textburn
