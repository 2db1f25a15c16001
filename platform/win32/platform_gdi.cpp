/*
 * Gathers the system's GDI entry points in one table, built on first use and shared by later
 * callers.
 */
#include "platform/gdi.h"

namespace textburn {

const GdiApi& PlatformGdi() {
  static const GdiApi gdi = {
      &::CreateCompatibleDC, &::DeleteDC,     &::CreateFontIndirectA,
      &::SelectObject,       &::DeleteObject, &::GetTextExtentPoint32A,
      &::CreateDIBitmap,     &::ExtTextOutA,  &::GetDIBits,
      &::lstrlenA,
  };
  return gdi;
}

}  // namespace textburn
