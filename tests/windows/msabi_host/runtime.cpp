/*
 * Supplies the memory, heap, output and guarded-page helpers for a program that calls the Windows
 * API directly. Numbers are formatted into stack buffers and pass through Print to standard
 * output, so no output path allocates. Heap usage is summed by walking the process's heaps, and
 * guarded buffers come straight from VirtualAlloc, outside those heaps.
 */
#include "runtime.h"

extern "C" void* memset(void* destination, int value, usize count) {
  u8* d = static_cast<u8*>(destination);
  for (usize i = 0; i < count; ++i) d[i] = static_cast<u8>(value);
  return destination;
}

extern "C" void* memcpy(void* destination, const void* source, usize count) {
  u8* d = static_cast<u8*>(destination);
  const u8* s = static_cast<const u8*>(source);
  for (usize i = 0; i < count; ++i) d[i] = s[i];
  return destination;
}

extern "C" int memcmp(const void* a, const void* b, usize count) {
  const u8* x = static_cast<const u8*>(a);
  const u8* y = static_cast<const u8*>(b);
  // Bytes compare as unsigned, so 0x80 ranks above 0x7F.
  for (usize i = 0; i < count; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

void* operator new(usize size) { return HeapAlloc(GetProcessHeap(), 0, size); }
void operator delete(void* memory) { HeapFree(GetProcessHeap(), 0, memory); }
void operator delete(void* memory, usize) { HeapFree(GetProcessHeap(), 0, memory); }

usize Length(const char* text) {
  usize n = 0;
  while (text[n]) ++n;
  return n;
}

void Print(const char* text) {
  u32 written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<u32>(Length(text)), &written,
            nullptr);
}

// Digits are filled from the end, so the result points inside the caller's array and lives only as
// long as it does: -42 ends up in digits[8] to digits[10] and digits + 8 is returned.
const char* FormatNumber(i32 value, char (&digits)[12]) {
  int at = 11;
  digits[at] = 0;
  // Negating in unsigned arithmetic keeps -2147483648 defined: its magnitude 2147483648 does not
  // fit an i32. With sign and terminator it fills all 12 bytes.
  u32 magnitude = value < 0 ? 0u - static_cast<u32>(value) : static_cast<u32>(value);
  do {
    digits[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (value < 0) digits[--at] = '-';
  return digits + at;
}

void PrintNumber(i32 value) {
  char digits[12];
  Print(FormatNumber(value, digits));
}

void PrintHex(usize value) {
  const int count = 2 * sizeof value;
  char digits[2 + 2 * sizeof value + 1] = "0x";
  for (int i = 0; i < count; ++i)
    digits[2 + i] = "0123456789abcdef"[(value >> (4 * (count - 1 - i))) & 15];
  digits[2 + count] = 0;
  Print(digits);
}

usize HeapBytesInUse() {
  HANDLE heaps[64];
  u32 count = GetProcessHeaps(64, heaps);
  if (count > 64) count = 64;
  usize total = 0;
  for (u32 i = 0; i < count; ++i) {
    PROCESS_HEAP_ENTRY entry;
    // A null lpData makes HeapWalk start at the first entry, so the entry is cleared again for
    // each heap.
    memset(&entry, 0, sizeof entry);
    while (HeapWalk(heaps[i], &entry))
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
  }
  return total;
}

GuardedBuffer AllocateGuarded(u32 size, bool guardAfter) {
  const u32 page = 4096;
  const u32 dataPages = (size + page - 1) / page;
  const u32 total = (dataPages + 1) * page;
  u8* mapping =
      static_cast<u8*>(VirtualAlloc(nullptr, total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (!mapping) {
    Print("VirtualAlloc failed\n");
    ExitProcess(2);
  }
  u32 old = 0;
  GuardedBuffer buffer{nullptr, size, mapping};
  if (guardAfter) {
    VirtualProtect(mapping + dataPages * page, page, PAGE_NOACCESS, &old);
    // The data ends exactly at the guard page: for size 5000, two data pages give mapping + 8192 -
    // 5000 = mapping + 3192. The start is therefore aligned only as far as the size allows.
    buffer.data = mapping + dataPages * page - size;
  } else {
    VirtualProtect(mapping, page, PAGE_NOACCESS, &old);
    buffer.data = mapping + page;
  }
  return buffer;
}

// MEM_RELEASE requires size 0 and the address VirtualAlloc returned, which is why the mapping is
// kept beside data.
void FreeGuarded(const GuardedBuffer& buffer) { VirtualFree(buffer.mapping, 0, MEM_RELEASE); }
