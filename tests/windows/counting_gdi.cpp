/*
 * Wraps the real GDI functions so that creating calls record their handles and deleting calls
 * strike them off once GDI no longer knows them. The ledger and the failure choice are shared by
 * all users of the table, so a test resets them first, then chooses a failure and restarts its
 * count before each round. Deletions and lstrlenA cannot be made to fail.
 */
#include "counting_gdi.h"

namespace textburn::test {

namespace {

GdiLedger ledger;
GdiService failing = GdiService::None;
// 0 means every call of the chosen service fails; otherwise the number of the one call that does,
// counted from 1.
int failingCall = 0;
int callsOfFailing = 0;

// Asking also counts, so a wrapper must ask exactly once per call. With failingCall 2, the first
// call goes through, the second fails and the third goes through again.
bool Fails(GdiService service) {
  if (service != failing) return false;
  ++callsOfFailing;
  return failingCall == 0 || callsOfFailing == failingCall;
}

// A zero-sized bitmap request yields the platform's shared one-pixel bitmap, which is not
// the caller's to destroy: keep it out of the ledger.
HGDIOBJ StockBitmap() {
  // A new memory context starts with the stock bitmap selected, so its handle can be read from
  // one. The direct GDI calls keep this context out of the ledger.
  static HGDIOBJ stock = [] {
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ bitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
    ::DeleteDC(dc);
    return bitmap;
  }();
  return stock;
}

template <typename Handle>
Handle Made(Handle handle) {
  if (handle && handle != StockBitmap()) {
    ledger.live.insert(handle);
    // Counts creations, not distinct handles, so a handle value that GDI reuses is counted again.
    ++ledger.made;
  }
  return handle;
}

// Must run after the real deletion, because it asks GDI whether the handle still exists.
void Destroyed(HGDIOBJ handle) {
  auto it = ledger.live.find(handle);
  if (it == ledger.live.end()) {
    if (handle != StockBitmap()) ++ledger.deletesOfUnknownObjects;
    return;
  }
  // A nonzero type means the object survived its deletion. It stays in the live set until
  // SweepLedger finds it gone.
  if (::GetObjectType(handle) != 0) {
    ++ledger.deletedWhileSelected;
    return;
  }
  ledger.live.erase(it);
}

HDC WINAPI CountingCreateCompatibleDC(HDC reference) {
  if (Fails(GdiService::CreateCompatibleDC)) return nullptr;
  return Made(::CreateCompatibleDC(reference));
}

BOOL WINAPI CountingDeleteDC(HDC dc) {
  const BOOL result = ::DeleteDC(dc);
  Destroyed(dc);
  return result;
}

HFONT WINAPI CountingCreateFontIndirectA(const LOGFONTA* description) {
  if (Fails(GdiService::CreateFontIndirectA)) return nullptr;
  return Made(::CreateFontIndirectA(description));
}

HGDIOBJ WINAPI CountingSelectObject(HDC dc, HGDIOBJ object) {
  if (Fails(GdiService::SelectObject)) return nullptr;
  return ::SelectObject(dc, object);
}

BOOL WINAPI CountingDeleteObject(HGDIOBJ object) {
  const BOOL result = ::DeleteObject(object);
  Destroyed(object);
  return result;
}

BOOL WINAPI CountingGetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
  if (Fails(GdiService::GetTextExtentPoint32A)) return FALSE;
  return ::GetTextExtentPoint32A(dc, text, length, size);
}

HBITMAP WINAPI CountingCreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init,
                                      const void* bits, const BITMAPINFO* info, UINT usage) {
  if (Fails(GdiService::CreateDIBitmap)) return nullptr;
  return Made(::CreateDIBitmap(dc, header, init, bits, info, usage));
}

BOOL WINAPI CountingExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                                UINT length, const INT* spacing) {
  if (Fails(GdiService::ExtTextOutA)) return FALSE;
  return ::ExtTextOutA(dc, x, y, options, rect, text, length, spacing);
}

int WINAPI CountingGetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits,
                             LPBITMAPINFO info, UINT usage) {
  if (Fails(GdiService::GetDIBits)) return 0;
  return ::GetDIBits(dc, bitmap, start, lines, bits, info, usage);
}

int WINAPI CountingLstrlenA(LPCSTR text) { return ::lstrlenA(text); }

}  // namespace

const GdiApi& CountingGdi() {
  // Filled by position, so the order must match the members of GdiApi.
  static const GdiApi gdi = {
      &CountingCreateCompatibleDC, &CountingDeleteDC,     &CountingCreateFontIndirectA,
      &CountingSelectObject,       &CountingDeleteObject, &CountingGetTextExtentPoint32A,
      &CountingCreateDIBitmap,     &CountingExtTextOutA,  &CountingGetDIBits,
      &CountingLstrlenA,
  };
  return gdi;
}

GdiLedger& Ledger() { return ledger; }

void ResetLedger() {
  // Only forgets the handles; objects still alive in GDI are not deleted.
  ledger = GdiLedger{};
  FailService(GdiService::None);
}

void FailService(GdiService service, int onlyCall) {
  failing = service;
  failingCall = onlyCall;
  callsOfFailing = 0;
}

// Keeps the chosen service and call number, so the same call fails again in the next round.
void RestartCallCount() { callsOfFailing = 0; }

void SweepLedger() {
  // Erasing invalidates the iterator, so the loop continues from the one erase returns and
  // advances only past kept handles.
  for (auto it = ledger.live.begin(); it != ledger.live.end();) {
    if (::GetObjectType(*it) == 0)
      it = ledger.live.erase(it);
    else
      ++it;
  }
}

}  // namespace textburn::test
