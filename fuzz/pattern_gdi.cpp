/*
 * Plays the part of GDI with heap objects whose addresses serve as handles. Each entry point
 * counts its call, the ones with a fault bit may then refuse, and handles are checked against the
 * set of live objects, aborting on misuse. Text goes from the font selected in a drawing context
 * through PatternMask into the selected bitmap's one-bit rows, and GetDIBits copies those rows out
 * once the bitmap has been deselected. All of it shares one unlocked State and two stock objects,
 * so calls must come from one thread, and ResetPatternGdi invalidates every handle given out
 * before it.
 */
#include "fuzz/pattern_gdi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace textburn::fuzz {

namespace {

enum class Kind { Dc, Font, Bitmap };

struct Object {
  explicit Object(Kind k) : kind(k) {}

  Kind kind;
  PatternFont font{};                              // Font
  std::int32_t width = 0, height = 0, stride = 0;  // Bitmap
  std::vector<std::uint8_t> bits;                  // Bitmap, bottom row first, 1 = white
  int selections = 0;                              // Font, Bitmap: drawing contexts holding it
  Object* selectedFont = nullptr;                  // Dc
  Object* selectedBitmap = nullptr;                // Dc
};

struct State {
  unsigned faults = 0;
  unsigned long calls = 0;
  std::set<Object*> live;
};

State& TheState() {
  static State state;
  return state;
}

// Stock objects are static and stay out of the live set, so they do not count as leaks and are
// never deleted; Live and SelectObject have to admit them separately.
Object& StockFont() {
  static Object font = [] {
    Object f(Kind::Font);
    f.font = DefaultPatternFont();
    return f;
  }();
  return font;
}

Object& StockBitmap() {
  static Object bitmap = [] {
    Object b(Kind::Bitmap);
    b.width = b.height = 1;
    b.stride = 4;
    b.bits.assign(4, 0xFF);
    return b;
  }();
  return bitmap;
}

[[noreturn]] void Misuse(const char* what) {
  std::fprintf(stderr, "pattern GDI misused: %s\n", what);
  std::abort();
}

void Require(bool condition, const char* what) {
  if (!condition) Misuse(what);
}

bool Failing(unsigned fault) {
  ++TheState().calls;
  return (TheState().faults & fault) != 0;
}

Object* Live(const void* handle, Kind kind, const char* what) {
  Object* object = static_cast<Object*>(const_cast<void*>(handle));
  if (object == &StockFont() || object == &StockBitmap()) {
    Require(object->kind == kind, what);
    return object;
  }
  // Membership is tested by address before kind is read, because a dead handle points to freed
  // memory.
  Require(TheState().live.count(object) == 1, what);
  Require(object->kind == kind, what);
  return object;
}

Object* Make(Kind kind) {
  Object* object = new Object(kind);
  TheState().live.insert(object);
  return object;
}

void Destroy(Object* object) {
  TheState().live.erase(object);
  delete object;
}

bool IsStock(const Object* object) { return object == &StockFont() || object == &StockBitmap(); }

HDC WINAPI CreateCompatibleDC(HDC reference) {
  // A set fault returns before the arguments are looked at, here and in the other refusable calls,
  // so misuse shows only while the fault is clear.
  if (Failing(kFailDc)) return nullptr;
  Require(reference == nullptr, "CreateCompatibleDC wants no reference context");
  Object* dc = Make(Kind::Dc);
  // A new context starts with the stock pair, which gives SelectObject a previous object to return
  // and DeleteDC something to insist on being put back. The pair is not counted as selected.
  dc->selectedFont = &StockFont();
  dc->selectedBitmap = &StockBitmap();
  return reinterpret_cast<HDC>(dc);
}

BOOL WINAPI DeleteDC(HDC handle) {
  ++TheState().calls;
  Object* dc = Live(handle, Kind::Dc, "DeleteDC of no drawing context");
  Require(IsStock(dc->selectedFont), "drawing context deleted with a font still selected");
  Require(IsStock(dc->selectedBitmap), "drawing context deleted with a bitmap still selected");
  Destroy(dc);
  return 1;
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* description) {
  if (Failing(kFailFont)) return nullptr;
  Require(description != nullptr, "CreateFontIndirectA without a description");
  Require(description->lfEscapement == 0 && description->lfOrientation == 0,
          "font made with an angle");
  Object* font = Make(Kind::Font);
  font->font = PatternFontFor(*description);
  return reinterpret_cast<HFONT>(font);
}

HGDIOBJ WINAPI SelectObject(HDC handle, HGDIOBJ what) {
  ++TheState().calls;
  Object* dc = Live(handle, Kind::Dc, "SelectObject into no drawing context");
  Require(what != nullptr, "SelectObject of null");
  Object* object = static_cast<Object*>(what);
  Require(IsStock(object) || TheState().live.count(object) == 1, "SelectObject of a dead object");
  Object** slot = nullptr;
  if (object->kind == Kind::Font) slot = &dc->selectedFont;
  if (object->kind == Kind::Bitmap) slot = &dc->selectedBitmap;
  Require(slot != nullptr, "SelectObject of a drawing context");
  // A bitmap already held by another context is refused without changing anything, while selecting
  // it again into the same context goes through and leaves its count as it was: down one, then up
  // one.
  if (object->kind == Kind::Bitmap && !IsStock(object) && object->selections > 0 && *slot != object)
    return nullptr;  // a bitmap lives in one drawing context at a time
  Object* previous = *slot;
  // For a stock object the count can fall to -1, as a new context holds it uncounted; selecting it
  // back restores 0.
  --previous->selections;
  *slot = object;
  ++object->selections;
  return previous;
}

BOOL WINAPI DeleteObject(HGDIOBJ what) {
  ++TheState().calls;
  Object* object = static_cast<Object*>(what);
  Require(!IsStock(object), "DeleteObject of a stock object");
  Require(TheState().live.count(object) == 1, "DeleteObject of a dead object");
  Require(object->kind != Kind::Dc, "DeleteObject of a drawing context");
  Require(object->selections == 0, "object deleted while selected");
  Destroy(object);
  return 1;
}

BOOL WINAPI GetTextExtentPoint32A(HDC handle, LPCSTR text, int length, LPSIZE size) {
  if (Failing(kFailMeasure)) return 0;
  Object* dc = Live(handle, Kind::Dc, "GetTextExtentPoint32A on no drawing context");
  Require(text != nullptr && size != nullptr && length >= 0, "GetTextExtentPoint32A arguments");
  for (int i = 0; i < length; ++i) Require(text[i] != 0, "measured length runs past the text");
  size->cx = length * dc->selectedFont->font.cellWidth;
  size->cy = dc->selectedFont->font.cellHeight;
  return 1;
}

HBITMAP WINAPI CreateDIBitmap(HDC handle, const BITMAPINFOHEADER* header, DWORD init,
                              const void* bits, const BITMAPINFO* info, UINT usage) {
  if (Failing(kFailBitmap)) return nullptr;
  Live(handle, Kind::Dc, "CreateDIBitmap on no drawing context");
  Require(header != nullptr && init == 0 && bits == nullptr && info == nullptr &&
              usage == DIB_RGB_COLORS,
          "CreateDIBitmap arguments");
  Require(header->biSize == sizeof(BITMAPINFOHEADER) && header->biPlanes == 1 &&
              header->biBitCount == 1 && header->biCompression == BI_RGB,
          "CreateDIBitmap header");
  if (header->biWidth < 0 || header->biHeight < 0) return nullptr;
  // Multiplied in 64 bits because a product such as 65536 by 65536 does not fit in 32. A size of 0
  // is allowed and gives a bitmap without bits.
  if (std::int64_t{header->biWidth} * header->biHeight > (std::int64_t{1} << 26)) return nullptr;
  Object* bitmap = Make(Kind::Bitmap);
  bitmap->width = header->biWidth;
  bitmap->height = header->biHeight;
  bitmap->stride = (bitmap->width + 31) / 32 * 4;
  // Uninitialised content: a pattern that drawing must cover completely.
  bitmap->bits.assign(static_cast<std::size_t>(bitmap->stride) * bitmap->height, 0x5A);
  return reinterpret_cast<HBITMAP>(bitmap);
}

BOOL WINAPI ExtTextOutA(HDC handle, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                        UINT length, const INT* spacing) {
  if (Failing(kFailTextOut)) return 0;
  Object* dc = Live(handle, Kind::Dc, "ExtTextOutA on no drawing context");
  Require(x == 0 && y == 0 && options == (ETO_OPAQUE | ETO_CLIPPED) && rect == nullptr &&
              spacing == nullptr && text != nullptr,
          "ExtTextOutA arguments");
  for (UINT i = 0; i < length; ++i) Require(text[i] != 0, "drawn length runs past the text");
  const ModelMask drawn = PatternMask(std::string(text, length), dc->selectedFont->font);
  Object* bitmap = dc->selectedBitmap;
  for (std::int32_t row = 0; row < bitmap->height; ++row) {
    // Rows are stored bottom first while the mask counts from the top: in a bitmap 8 rows high,
    // row 0 goes to stored row 7.
    std::uint8_t* stored =
        bitmap->bits.data() + static_cast<std::size_t>(bitmap->height - 1 - row) * bitmap->stride;
    for (std::int32_t column = 0; column < bitmap->width; ++column) {
      const bool glyph = column < drawn.width && row < drawn.height && drawn.Glyph(column, row);
      // The leftmost pixel is the highest bit: column 10 is bit 0x20 of byte 1. Glyph pixels clear
      // it, since 1 is white.
      const std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (column % 8));
      if (glyph)
        stored[column / 8] = static_cast<std::uint8_t>(stored[column / 8] & ~bit);
      else
        stored[column / 8] = static_cast<std::uint8_t>(stored[column / 8] | bit);
    }
  }
  return 1;
}

int WINAPI GetDIBits(HDC handle, HBITMAP bitmapHandle, UINT start, UINT lines, LPVOID bits,
                     LPBITMAPINFO info, UINT usage) {
  if (Failing(kFailReadBack)) return 0;
  Live(handle, Kind::Dc, "GetDIBits on no drawing context");
  Object* bitmap = Live(bitmapHandle, Kind::Bitmap, "GetDIBits of no bitmap");
  Require(bitmap->selections == 0, "GetDIBits of a selected bitmap");
  Require(bits != nullptr && info != nullptr && usage == DIB_RGB_COLORS, "GetDIBits arguments");
  const BITMAPINFOHEADER& header = info->bmiHeader;
  Require(header.biSize == sizeof(BITMAPINFOHEADER) && header.biWidth == bitmap->width &&
              header.biHeight == bitmap->height && header.biPlanes == 1 && header.biBitCount == 1 &&
              header.biCompression == BI_RGB,
          "GetDIBits description");
  const RGBQUAD* colours = info->bmiColors;
  // The bmiColors array is declared with a single element, so the second colour is reached by byte
  // offset; the caller must have room for both behind the header.
  const RGBQUAD white = *reinterpret_cast<const RGBQUAD*>(
      reinterpret_cast<const std::uint8_t*>(info) + sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD));
  Require(colours[0].rgbBlue == 0 && colours[0].rgbGreen == 0 && colours[0].rgbRed == 0 &&
              white.rgbBlue == 255 && white.rgbGreen == 255 && white.rgbRed == 255,
          "GetDIBits colours");
  Require(start == 0 && lines <= static_cast<UINT>(bitmap->height), "GetDIBits rows");
  // Rows are copied in stored order, so fewer lines than the height yields the bottom ones. Zero
  // lines returns 0, the same answer as a refusal.
  const std::size_t bytes = static_cast<std::size_t>(lines) * bitmap->stride;
  if (bytes) std::memcpy(bits, bitmap->bits.data(), bytes);
  return static_cast<int>(lines);
}

int WINAPI lstrlenA(LPCSTR text) {
  ++TheState().calls;
  return text ? static_cast<int>(std::strlen(text)) : 0;
}

bool CellGlyph(const PatternFont& font, unsigned char c, int column, int row) {
  if (c == ' ') return false;
  if (c == '#') return true;
  // In each row one column in every four is set. For 'A' (65) in row 0, 455 + 3 * 3 = 464 divides
  // by 4, so column 3 is set; bold adds 1 and moves it to column 0.
  return (c * 7u + static_cast<unsigned>(column) * 3u + static_cast<unsigned>(row) * 5u +
          (font.bold ? 1u : 0u)) %
             4u ==
         0;
}

}  // namespace

PatternFont DefaultPatternFont() { return {4, 8, false}; }

PatternFont PatternFontFor(const LOGFONTA& description) {
  PatternFont font = DefaultPatternFont();
  // Unsigned arithmetic keeps the remainder from going negative for negative sizes: a height of
  // -12 becomes 4294967284, which leaves 4 and gives 5 rows. Widths come out as 1 to 8 and heights
  // as 1 to 48, and 0 keeps the default.
  const std::uint32_t width = static_cast<std::uint32_t>(description.lfWidth);
  const std::uint32_t height = static_cast<std::uint32_t>(description.lfHeight);
  if (width != 0) font.cellWidth = 1 + static_cast<int>(width % 8);
  if (height != 0) font.cellHeight = 1 + static_cast<int>(height % 48);
  font.bold = description.lfWeight > 550;
  return font;
}

// Rows run from the top. Column 5 of "AB" in the default font falls in the second character at
// cell column 1. The fuzzer's model calls this too, so what it expects and what ExtTextOutA draws
// follow one rule.
ModelMask PatternMask(const std::string& text, const PatternFont& font) {
  ModelMask mask;
  mask.width = static_cast<std::int32_t>(text.size()) * font.cellWidth;
  mask.height = font.cellHeight;
  mask.glyph.resize(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height));
  for (std::int32_t row = 0; row < mask.height; ++row)
    for (std::int32_t column = 0; column < mask.width; ++column)
      mask.glyph[static_cast<std::size_t>(row) * mask.width + column] =
          CellGlyph(font, static_cast<unsigned char>(text[column / font.cellWidth]),
                    column % font.cellWidth, row);
  return mask;
}

const GdiApi& PatternGdi() {
  // The entries are positional and must stay in the order of GdiApi's fields.
  static const GdiApi gdi = {
      CreateCompatibleDC,    DeleteDC,       CreateFontIndirectA, SelectObject, DeleteObject,
      GetTextExtentPoint32A, CreateDIBitmap, ExtTextOutA,         GetDIBits,    lstrlenA};
  return gdi;
}

void ResetPatternGdi(unsigned faults) {
  State& state = TheState();
  for (Object* object : state.live) delete object;
  state.live.clear();
  state.faults = faults;
  state.calls = 0;
  // Contexts deleted above may not have given their stock objects back, so the counts are set
  // straight here.
  StockFont().selections = 0;
  StockBitmap().selections = 0;
}

void SetPatternFaults(unsigned faults) { TheState().faults = faults; }
unsigned PatternFaults() { return TheState().faults; }
unsigned long PatternCalls() { return TheState().calls; }
int PatternLiveObjects() { return static_cast<int>(TheState().live.size()); }

}  // namespace textburn::fuzz
