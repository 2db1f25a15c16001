// A DLL that breaks both table rules, to show the table check notices: a second export, and
// an import from USER32.
#include <windows.h>

extern "C" __declspec(dllexport) void* __cdecl createI(void) { return nullptr; }
extern "C" __declspec(dllexport) int __cdecl extraExport(void) { return MessageBeep(0); }
