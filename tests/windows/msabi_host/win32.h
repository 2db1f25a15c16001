// The little of the Windows API this host needs, declared by hand: the host is built without
// any SDK or MinGW header, as a program of Microsoft's C++ ABI that owes nothing to the
// toolchain the library was built with.
#ifndef TEXTBURN_MSABI_HOST_WIN32_H
#define TEXTBURN_MSABI_HOST_WIN32_H

typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned int u32;
typedef unsigned long long u64;
typedef int i32;
typedef decltype(sizeof 0) usize;  // the size of a pointer as well, on both targets
typedef int BOOL;
typedef void* HANDLE;
typedef void* HMODULE;
typedef void* HDC;
typedef void* HGDIOBJ;

// On 32-bit x86 the callee pops its arguments, so a declaration without this would leave the stack
// pointer wrong after each call; on x64 the keyword has no effect.
#define WINAPI __stdcall

// Passed to GDI by pointer, so order and widths of the fields are fixed. A negative lfHeight asks
// for a character height, a positive one for a cell height.
struct LOGFONTA {
  i32 lfHeight;
  i32 lfWidth;
  i32 lfEscapement;
  i32 lfOrientation;
  i32 lfWeight;
  u8 lfItalic;
  u8 lfUnderline;
  u8 lfStrikeOut;
  u8 lfCharSet;
  u8 lfOutPrecision;
  u8 lfClipPrecision;
  u8 lfQuality;
  u8 lfPitchAndFamily;
  char lfFaceName[32];
};
// Five 4-byte fields, eight single bytes and the 32-byte name: 20 + 8 + 32 = 60, without padding.
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA is 60 bytes");

struct SIZE {
  i32 cx;
  i32 cy;
};

// GDI reads biSize to tell which header version it was given, so it must be set before use. A
// positive biHeight means rows run bottom-up, a negative one top-down.
struct BITMAPINFOHEADER {
  u32 biSize;
  i32 biWidth;
  i32 biHeight;
  u16 biPlanes;
  u16 biBitCount;
  u32 biCompression;
  u32 biSizeImage;
  i32 biXPelsPerMeter;
  i32 biYPelsPerMeter;
  u32 biClrUsed;
  u32 biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");

struct RGBQUAD {
  u8 rgbBlue;
  u8 rgbGreen;
  u8 rgbRed;
  u8 rgbReserved;
};

// A one-bit bitmap's header with its two colour entries.
struct MONOBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // GetDIBits writes the colour table behind the header; at one bit per pixel that is two entries,
  // which need room here.
  RGBQUAD bmiColors[2];
};

struct HEAP_ENTRY_BLOCK {
  HANDLE hMem;
  u32 dwReserved[3];
};

struct HEAP_ENTRY_REGION {
  u32 dwCommittedSize;
  u32 dwUnCommittedSize;
  void* lpFirstBlock;
  void* lpLastBlock;
};

struct PROCESS_HEAP_ENTRY {
  void* lpData;
  u32 cbData;
  u8 cbOverhead;
  u8 iRegionIndex;
  u16 wFlags;
  // The flags in wFlags tell which member is filled in, if either; for a busy block that neither
  // describes, only the fields above count.
  union {
    HEAP_ENTRY_BLOCK Block;
    HEAP_ENTRY_REGION Region;
  };
};
// On 64-bit, 8 + 4 + 1 + 1 + 2 = 16 bytes precede a union of 24; on 32-bit, 12 precede one of 16.
// The totals are 40 and 28.
static_assert(sizeof(PROCESS_HEAP_ENTRY) == (sizeof(void*) == 8 ? 40 : 28),
              "PROCESS_HEAP_ENTRY as the platform lays it out");

struct EXCEPTION_RECORD {
  u32 ExceptionCode;
  u32 ExceptionFlags;
  EXCEPTION_RECORD* ExceptionRecord;
  void* ExceptionAddress;
  u32 NumberParameters;
  // Only the first NumberParameters elements are meaningful. For an access violation, element 0
  // tells the kind of access and element 1 the address.
  usize ExceptionInformation[15];
};

struct EXCEPTION_POINTERS {
  EXCEPTION_RECORD* ExceptionRecord;
  void* ContextRecord;
};

enum : u32 {
  // GetStdHandle takes its selector unsigned, so -11 is passed as 4294967285. The fixed u32 type
  // of the enum holds that value, which an int could not.
  STD_OUTPUT_HANDLE = static_cast<u32>(-11),
  MEM_COMMIT = 0x1000,
  MEM_RESERVE = 0x2000,
  MEM_RELEASE = 0x8000,
  PAGE_NOACCESS = 0x01,
  PAGE_READWRITE = 0x04,
  DIB_RGB_COLORS = 0,
  ETO_OPAQUE = 2,
  ETO_CLIPPED = 4,
  HEAP_ZERO_MEMORY = 8,
  PROCESS_HEAP_ENTRY_BUSY = 4,
};

extern "C" {
// KERNEL32
__declspec(dllimport) HMODULE WINAPI LoadLibraryA(const char* name);
// The result is an untyped address; a caller must cast it to the exact signature and calling
// convention of the export.
__declspec(dllimport) void* WINAPI GetProcAddress(HMODULE module, const char* name);
__declspec(dllimport) BOOL WINAPI FreeLibrary(HMODULE module);
__declspec(dllimport) HANDLE WINAPI GetStdHandle(u32 which);
__declspec(dllimport) BOOL WINAPI
    WriteFile(HANDLE file, const void* data, u32 size, u32* written, void* overlapped);
// Being noreturn lets AllocateGuarded end its failure branch here, with no return value to make
// up.
__declspec(dllimport) __declspec(noreturn) void WINAPI ExitProcess(u32 code);
__declspec(dllimport) char* WINAPI GetCommandLineA();
__declspec(dllimport) void* WINAPI VirtualAlloc(void* address, usize size, u32 type, u32 protect);
__declspec(dllimport) BOOL WINAPI VirtualProtect(void* address, usize size, u32 protect, u32* old);
__declspec(dllimport) BOOL WINAPI VirtualFree(void* address, usize size, u32 type);
__declspec(dllimport) HANDLE WINAPI GetProcessHeap();
__declspec(dllimport) void* WINAPI HeapAlloc(HANDLE heap, u32 flags, usize size);
__declspec(dllimport) BOOL WINAPI HeapFree(HANDLE heap, u32 flags, void* memory);
__declspec(dllimport) u32 WINAPI GetProcessHeaps(u32 count, HANDLE* heaps);
__declspec(dllimport) BOOL WINAPI HeapWalk(HANDLE heap, PROCESS_HEAP_ENTRY* entry);
// The handler is declared as a plain pointer, so the compiler does not check its signature: it
// must be a WINAPI function taking EXCEPTION_POINTERS* and returning a 32-bit integer.
__declspec(dllimport) void* WINAPI AddVectoredExceptionHandler(u32 first, void* handler);

// GDI32
__declspec(dllimport) HDC WINAPI CreateCompatibleDC(HDC reference);
__declspec(dllimport) BOOL WINAPI DeleteDC(HDC dc);
__declspec(dllimport) HGDIOBJ WINAPI CreateFontIndirectA(const LOGFONTA* font);
__declspec(dllimport) HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
__declspec(dllimport) BOOL WINAPI DeleteObject(HGDIOBJ object);
__declspec(dllimport) BOOL WINAPI
    GetTextExtentPoint32A(HDC dc, const char* text, i32 length, SIZE* size);
// With init 0 the bitmap is created without initial pixels, and bits and info are not used.
__declspec(dllimport) HGDIOBJ WINAPI
    CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, u32 init, const void* bits,
                   const void* info, u32 usage);
__declspec(dllimport) BOOL WINAPI ExtTextOutA(HDC dc, i32 x, i32 y, u32 options, const void* rect,
                                              const char* text, u32 length, const i32* spacing);
// Returns 0 on failure. The info structure is both input and output: it states the wanted format
// and receives the colour table.
__declspec(dllimport) i32 WINAPI GetDIBits(HDC dc, HGDIOBJ bitmap, u32 start, u32 lines, void* bits,
                                           MONOBITMAPINFO* info, u32 usage);
}

#endif
