// What the freestanding host has instead of a C runtime: memory helpers, a heap, and output.
#ifndef TEXTBURN_MSABI_HOST_RUNTIME_H
#define TEXTBURN_MSABI_HOST_RUNTIME_H

#include "win32.h"

extern "C" void* memset(void* destination, int value, usize count);
extern "C" void* memcpy(void* destination, const void* source, usize count);
extern "C" int memcmp(const void* a, const void* b, usize count);

usize Length(const char* text);
void Print(const char* text);
// The decimal digits of `value`, written into `digits`.
const char* FormatNumber(i32 value, char (&digits)[12]);
void PrintNumber(i32 value);
void PrintHex(usize value);  // as many digits as a pointer has

// The bytes of all busy blocks in all of the process's heaps: the library's allocations land
// in one of them.
usize HeapBytesInUse();

// Pages with a no-access page right before the first byte or right after the last one, so
// that a write outside faults.
struct GuardedBuffer {
  u8* data;
  u32 size;
  void* mapping;
};
GuardedBuffer AllocateGuarded(u32 size, bool guardAfter);
void FreeGuarded(const GuardedBuffer& buffer);

#endif
