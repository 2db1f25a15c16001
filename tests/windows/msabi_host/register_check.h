// Runs one call as Microsoft's x64 compiler makes it (arguments in RCX, RDX, R8 and R9, a
// 16-byte aligned stack with 32 bytes of home space) with known values in every register the
// callee must preserve, RBX, RBP, RDI, RSI, R12 to R15 and XMM6 to XMM15, and records what the
// callee left in them. The caller chooses the argument registers whole: a narrow argument may
// carry junk in the bits above it, which this convention leaves undefined.
#ifndef TEXTBURN_MSABI_HOST_REGISTER_CHECK_H
#define TEXTBURN_MSABI_HOST_REGISTER_CHECK_H

#include "win32.h"

struct PreservingCall {
  const void* target;
  u64 arguments[4];   // RCX, RDX, R8, R9
  u64 result;         // RAX
  u64 general[8];     // RBX, RBP, RDI, RSI, R12 to R15 after the call
  u8 vector[10][16];  // XMM6 to XMM15 after the call
};

extern "C" void CallPreserving(PreservingCall* call);

// Bit i set: preserved register i (RBX, RBP, RDI, RSI, R12 to R15, then XMM6 to XMM15) no
// longer holds the value it was given.
u32 ChangedRegisters(const PreservingCall& call);
enum : u32 { kPreservedRegisters = 18 };
const char* RegisterName(u32 index);

// Callees that behave or break the rule in one register each, and one that returns its second
// argument register whole, to show that the check sees what it claims to.
extern "C" void PreservesAll();
extern "C" void ChangesRbx();
extern "C" void ChangesRbp();
extern "C" void ChangesRdi();
extern "C" void ChangesRsi();
extern "C" void ChangesR12();
extern "C" void ChangesR15();
extern "C" void ChangesXmm6();
extern "C" void ChangesXmm15();
extern "C" void ReturnsRdx();

#endif
