// A GdiApi that forwards every call to the real GDI while keeping a ledger of the drawing
// contexts, fonts and bitmaps made through it, and that can make one chosen service fail.
// The platform offers no count of a process's GDI objects under Wine (GetGuiResources
// reports 0 there), so the ledger asks GDI itself, through GetObjectType, whether each object
// it handed out is really gone.
#ifndef TEXTBURN_TESTS_WINDOWS_COUNTING_GDI_H
#define TEXTBURN_TESTS_WINDOWS_COUNTING_GDI_H

#include <windows.h>

#include <set>

#include "platform/gdi.h"

namespace textburn::test {

enum class GdiService {
  None,
  CreateCompatibleDC,
  CreateFontIndirectA,
  SelectObject,
  GetTextExtentPoint32A,
  CreateDIBitmap,
  ExtTextOutA,
  GetDIBits,
};

struct GdiLedger {
  std::set<HGDIOBJ> live;  // made through the table and not yet destroyed
  int made = 0;
  // Deletions that GDI accepted but could not carry out at once, because the object was
  // still selected into a drawing context.
  int deletedWhileSelected = 0;
  int deletesOfUnknownObjects = 0;
};

// The table; every call goes to the real GDI unless it is the one chosen to fail.
const GdiApi& CountingGdi();

GdiLedger& Ledger();

// Clears the ledger and the failure choice.
void ResetLedger();

// From now on calls of `service` fail (return null or 0) without reaching GDI: every call, or
// with `onlyCall` n > 0 only the n-th call counted since the last RestartCallCount.
void FailService(GdiService service, int onlyCall = 0);
void RestartCallCount();

// Drops from the ledger the objects that GDI has destroyed since they were last looked at
// (a deletion deferred while an object was selected completes when it is selected out).
void SweepLedger();

}  // namespace textburn::test

#endif
