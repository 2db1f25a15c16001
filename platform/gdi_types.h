// Our own declarations of the small part of the GDI vocabulary the text rasteriser speaks,
// for targets without Windows. Field order and sizes follow the platform's records, so the
// code above this seam compiles unchanged against either.
#ifndef TEXTBURN_PLATFORM_GDI_TYPES_H
#define TEXTBURN_PLATFORM_GDI_TYPES_H

#include <cstdint>

#include "textburn/logfont.h"

#define WINAPI

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using BOOL = std::int32_t;
using LPCSTR = const char*;
using LPVOID = void*;

struct HDC__ {
  int unused;
};
struct HFONT__ {
  int unused;
};
struct HBITMAP__ {
  int unused;
};
using HDC = HDC__*;
using HFONT = HFONT__*;
using HBITMAP = HBITMAP__*;
using HGDIOBJ = void*;

struct SIZE {
  LONG cx;
  LONG cy;
};
using LPSIZE = SIZE*;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // Declares one entry, but a one-bit DIB has two colours, so its storage must extend past this
  // struct.
  RGBQUAD bmiColors[1];
};
using LPBITMAPINFO = BITMAPINFO*;

static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER must keep the platform's size");
static_assert(sizeof(RGBQUAD) == 4, "RGBQUAD must keep the platform's size");

constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD BI_RGB = 0;
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

// CodePageForCharSet switches on the national sets' numbers as literals, so the two places must
// agree.
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE OEM_CHARSET = 255;
constexpr BYTE EASTEUROPE_CHARSET = 238;
constexpr BYTE RUSSIAN_CHARSET = 204;
constexpr BYTE GREEK_CHARSET = 161;
constexpr BYTE TURKISH_CHARSET = 162;
constexpr BYTE HEBREW_CHARSET = 177;
constexpr BYTE ARABIC_CHARSET = 178;
constexpr BYTE BALTIC_CHARSET = 186;
constexpr BYTE VIETNAMESE_CHARSET = 163;
constexpr BYTE THAI_CHARSET = 222;

constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE PROOF_QUALITY = 2;

// Pitch takes the low two bits and family the high four, so one byte holds both: VARIABLE_PITCH |
// FF_SWISS is 0x22, which the matcher splits with 0x03 and 0xF0.
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;

#endif
