/*
 * Plays GDI calls out on a small model of drawing contexts, fonts and bitmaps. The table's static
 * functions forward to the current fake, and a handle is the address of a modelled object, so
 * checking one means looking it up, never reading through it. A service typically describes its
 * arguments, checks its handles, asks whether a planned failure is due, changes the model and then
 * logs the call with its result. Misuse goes to a fault list of its own and planned failures do
 * not, so a test can provoke a failure and still demand that no fault was seen.
 */
#include "support/recording_gdi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace textburn::test {

namespace {

// Constructing a fake puts it here and destroying it puts back the one it displaced, so nested
// fakes must be destroyed in reverse order of construction.
RecordingGdi* current = nullptr;

// Past this a read-back would write more than any test mask holds: the fake refuses rather
// than scribble over memory the caller cannot have allocated.
constexpr std::int64_t kMaxDibBytes = std::int64_t{1} << 28;

// Turns raw bytes into printable text on a single line: a quote or backslash gets a backslash
// before it, a zero byte becomes \x00. It reads at most 40 bytes and looks for no terminator, so
// `count` must not reach past the caller's text.
std::string Quote(const char* text, std::size_t count) {
  constexpr std::size_t kShown = 40;
  std::string out = "\"";
  for (std::size_t i = 0; i < std::min(count, kShown); ++i) {
    // Where char is signed, a byte from 0x80 up would be negative and %02X would print eight
    // digits for it, more than `hex` has room for.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  // A text of 40 bytes is shown whole; one of 41 shows 40 and then the dots, inside the closing
  // quote.
  if (count > kShown) out += "...";
  return out + "\"";
}

// Null comes out without quotes, which keeps it apart from a text that spells null.
std::string Text(const char* text, std::size_t count) { return text ? Quote(text, count) : "null"; }

// Logs only whether an address was given: its value changes from run to run and would spoil
// comparison with an expected log.
std::string Pointer(const void* pointer, const char* what) { return pointer ? what : "null"; }

std::string Usage(UINT usage) {
  if (usage == 0) return "DIB_RGB_COLORS";
  if (usage == 1) return "DIB_PAL_COLORS";
  return std::to_string(usage);
}

std::string Shape(const BITMAPINFOHEADER& header) {
  return std::to_string(header.biWidth) + "x" + std::to_string(header.biHeight) + " " +
         std::to_string(header.biBitCount) + "-bit";
}

// The index is a Kind cast to int, so these names must stay in the order of that enumeration: dc,
// font, bitmap.
const char* KindName(int kind) {
  static const char* const names[] = {"dc", "font", "bitmap"};
  return names[kind];
}

}  // namespace

// Nested in the class so that these static functions may call its private services, which a plain
// function pointer could not reach.
struct RecordingGdi::Services {
  static RecordingGdi& Fake() {
    // A call made after the last fake has died has no log to land in, so the process stops here
    // with a message instead of following a null pointer.
    if (!current) {
      std::fputs("RecordingGdi: a GDI call arrived with no fake alive\n", stderr);
      std::abort();
    }
    return *current;
  }
  static HDC WINAPI CreateCompatibleDC(HDC reference) {
    return Fake().CreateCompatibleDC(reference);
  }
  static BOOL WINAPI DeleteDC(HDC dc) { return Fake().DeleteDC(dc); }
  static HFONT WINAPI CreateFontIndirectA(const LOGFONTA* description) {
    return Fake().CreateFontIndirectA(description);
  }
  static HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    return Fake().SelectObject(dc, object);
  }
  static BOOL WINAPI DeleteObject(HGDIOBJ object) { return Fake().DeleteObject(object); }
  static BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
    return Fake().GetTextExtentPoint32A(dc, text, length, size);
  }
  static HBITMAP WINAPI CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init,
                                       const void* bits, const BITMAPINFO* info, UINT usage) {
    return Fake().CreateDIBitmap(dc, header, init, bits, info, usage);
  }
  static BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                                 UINT length, const INT* spacing) {
    return Fake().ExtTextOutA(dc, x, y, options, rect, text, length, spacing);
  }
  static int WINAPI GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits,
                              LPBITMAPINFO info, UINT usage) {
    return Fake().GetDIBits(dc, bitmap, start, lines, bits, info, usage);
  }
  static int WINAPI lstrlenA(LPCSTR text) { return Fake().lstrlenA(text); }

  static const GdiApi table;
};

// Filled by position: the order here must match the order of the members of GdiApi.
const GdiApi RecordingGdi::Services::table = {
    &Services::CreateCompatibleDC, &Services::DeleteDC,     &Services::CreateFontIndirectA,
    &Services::SelectObject,       &Services::DeleteObject, &Services::GetTextExtentPoint32A,
    &Services::CreateDIBitmap,     &Services::ExtTextOutA,  &Services::GetDIBits,
    &Services::lstrlenA,
};

// The stock objects get number 0 and are not counted as live, so a new fake reports no live
// objects and the first font a test makes is font1.
RecordingGdi::RecordingGdi() : outer_(current) {
  stockFont_ = &Make(Kind::Font, true);
  stockBitmap_ = &Make(Kind::Bitmap, true);
  current = this;
}

RecordingGdi::~RecordingGdi() { current = outer_; }

// One table serves all fakes. Calls through an outer fake's table reach the inner fake for as long
// as that one is alive.
const GdiApi& RecordingGdi::Api() const { return Services::table; }

std::size_t RecordingGdi::CallCount(const std::string& name) const {
  return static_cast<std::size_t>(
      std::count_if(log_.begin(), log_.end(), [&](const std::string& line) {
        // The bracket must follow the name directly, so counting "CreateDIB" does not pick up
        // "CreateDIBitmap(...)". Lines added by Note are counted too if they have this form.
        return line.compare(0, name.size(), name) == 0 && line.size() > name.size() &&
               line[name.size()] == '(';
      }));
}

// Adds a rule beside the earlier ones rather than replacing them; its own counter starts at zero,
// which is why occurrences count from this call on.
void RecordingGdi::FailCall(const std::string& name, int occurrence) {
  failures_.push_back(Failure{name, occurrence});
}

void RecordingGdi::SetExtent(LONG width, LONG height) {
  // A separate flag, because an extent of 0 by 0 is a box a test may ask for and cannot also mean
  // "not set".
  fixedExtent_ = true;
  extent_ = SIZE{width, height};
}

std::uint8_t RecordingGdi::PatternByte(std::size_t index) {
  // As 37 is odd, 256 neighbouring indexes give 256 different bytes before the pattern repeats, so
  // a shifted or skipped byte shows. Index 0 gives 0xA5 ^ 0x0B = 0xAE, index 1 gives 0xA5 ^ 0x30 =
  // 0x95.
  return static_cast<std::uint8_t>(0xA5u ^ ((index * 37u + 11u) & 0xFFu));
}

int RecordingGdi::LiveObjects() const {
  return static_cast<int>(std::count_if(objects_.begin(), objects_.end(),
                                        [](const Object& o) { return o.live && !o.stock; }));
}

// Numbers run separately for each kind, from 1. Objects are appended and never removed, so a
// deleted one keeps its address and its number is not given out again.
RecordingGdi::Object& RecordingGdi::Make(Kind kind, bool stock) {
  const int number = stock ? 0 : ++made_[static_cast<int>(kind)];
  objects_.push_back(Object{kind, number, stock});
  return objects_.back();
}

const RecordingGdi::Object* RecordingGdi::Find(const void* handle) const {
  // Compares addresses only, so even a wild handle can be looked up. Deleted objects are found as
  // well; callers that need a live one must check for that.
  for (const Object& o : objects_)
    if (&o == handle) return &o;
  return nullptr;
}

RecordingGdi::Object* RecordingGdi::Find(const void* handle) {
  return const_cast<Object*>(static_cast<const RecordingGdi*>(this)->Find(handle));
}

// A deleted object still gets its own name, so a fault about a stale handle can say which object
// it was.
std::string RecordingGdi::Name(const void* handle) const {
  if (!handle) return "null";
  const Object* o = Find(handle);
  if (!o) return "unknown";
  return KindName(static_cast<int>(o->kind)) + std::to_string(o->number);
}

// The common handle check: returns the object only if it is live and of the wanted kind, otherwise
// notes a fault and returns null. The calling service goes on to log the call, so misuse shows in
// both lists.
RecordingGdi::Object* RecordingGdi::Live(const void* handle, Kind kind, const char* call) {
  Object* o = Find(handle);
  if (o && o->live && o->kind == kind) return o;
  Fault(std::string(call) + ": " + Name(handle) + " is not a live " +
        KindName(static_cast<int>(kind)));
  return nullptr;
}

// Asking counts as an occurrence, so a service must ask at most once per call. Services ask only
// after their required arguments have passed, which means a rejected call uses up no occurrence.
bool RecordingGdi::ShouldFail(const char* call) {
  bool fail = false;
  for (Failure& f : failures_) {
    if (f.name != call) continue;
    ++f.seen;
    // There is no early exit, since other rules for the same name must count this call too. With
    // occurrence 2, the first call makes `seen` 1 and succeeds, the second fails and the third
    // succeeds again.
    if (f.occurrence == 0 || f.seen == f.occurrence) fail = true;
  }
  return fail;
}

HDC RecordingGdi::CreateCompatibleDC(HDC reference) {
  const std::string call = "CreateCompatibleDC(" + Name(reference) + ")";
  // A null reference is allowed and brings no fault. A bad one is noted, but the context is still
  // made.
  if (reference) Live(reference, Kind::Dc, "CreateCompatibleDC");
  HDC result = nullptr;
  if (!ShouldFail("CreateCompatibleDC")) {
    Object& dc = Make(Kind::Dc);
    // A context holds a font and a bitmap from the start, so later code can follow both pointers
    // without a null check, and the first SelectObject has something to return.
    dc.font = stockFont_;
    dc.bitmap = stockBitmap_;
    result = reinterpret_cast<HDC>(&dc);
  }
  Record(call + " -> " + Name(result));
  return result;
}

BOOL RecordingGdi::DeleteDC(HDC handle) {
  const std::string call = "DeleteDC(" + Name(handle) + ")";
  Object* dc = Live(handle, Kind::Dc, "DeleteDC");
  BOOL result = 0;
  if (dc && !ShouldFail("DeleteDC")) {
    // Whatever a test put into the context should have been selected out by now. Each leftover is
    // a fault, but its selection is released so that it can still be deleted afterwards.
    for (Object* held : {dc->font, dc->bitmap}) {
      if (held->stock) continue;
      Fault(call + " with " + Name(held) + " still selected");
      --held->selections;
    }
    dc->live = false;
    result = 1;
  }
  Record(call + " -> " + std::to_string(result));
  return result;
}

HFONT RecordingGdi::CreateFontIndirectA(const LOGFONTA* description) {
  std::string call = "CreateFontIndirectA(";
  if (description) {
    // The face name is read as GDI reads it: at most its 32 bytes.
    const char* face = description->lfFaceName;
    // A face name that fills the field has no terminator, so the search stops at the field's end
    // and the whole field is quoted.
    const char* faceEnd = std::find(face, face + sizeof description->lfFaceName, '\0');
    call += Quote(face, static_cast<std::size_t>(faceEnd - face)) + ", " +
            std::to_string(description->lfHeight) + ")";
    // Kept before the failure check, so a test can inspect the description even of a font that was
    // refused.
    fontDescriptions_.push_back(*description);
  } else {
    call += "null)";
    Fault("CreateFontIndirectA: null description");
  }
  HFONT result = nullptr;
  if (description && !ShouldFail("CreateFontIndirectA")) {
    Object& font = Make(Kind::Font);
    const LONG height = description->lfHeight;
    // The sign of the height is dropped: -20 and 20 both give a cell 20 high, and 0 gives the
    // stock 16.
    font.cellHeight = height == 0 ? kStockCellHeight : height < 0 ? -height : height;
    result = reinterpret_cast<HFONT>(&font);
  }
  Record(call + " -> " + Name(result));
  return result;
}

HGDIOBJ RecordingGdi::SelectObject(HDC handle, HGDIOBJ object) {
  const std::string call = "SelectObject(" + Name(handle) + ", " + Name(object) + ")";
  Object* dc = Live(handle, Kind::Dc, "SelectObject");
  Object* chosen = Find(object);
  if (!chosen || !chosen->live || chosen->kind == Kind::Dc) {
    Fault(call + ": " + Name(object) + " is not a live font or bitmap");
    chosen = nullptr;
  }
  HGDIOBJ result = nullptr;
  if (dc && chosen) {
    // A reference to the context's font or bitmap pointer, chosen by the object's kind, so the
    // exchange below is written once for both.
    Object*& slot = chosen->kind == Kind::Font ? dc->font : dc->bitmap;
    // A made bitmap may sit in one context at a time. Fonts and the stock bitmap may be shared,
    // and selecting a bitmap again into the context that already holds it is allowed.
    if (chosen->kind == Kind::Bitmap && !chosen->stock && chosen->selections > 0 &&
        slot != chosen) {
      Fault(call + ": " + Name(object) + " is selected in another drawing context");
    } else if (!ShouldFail("SelectObject")) {
      Object* before = slot;
      // Stock objects carry no selection count. Selecting the object already held lowers and
      // raises its count, leaving it unchanged, and returns that same object.
      if (!before->stock) --before->selections;
      if (!chosen->stock) ++chosen->selections;
      slot = chosen;
      result = before;
    }
  }
  Record(call + " -> " + Name(result));
  return result;
}

// Deletes only a live, made font or bitmap that no context holds. In the other cases the object
// stays as it was and the result is 0, so a leak still shows in LiveObjects.
BOOL RecordingGdi::DeleteObject(HGDIOBJ handle) {
  const std::string call = "DeleteObject(" + Name(handle) + ")";
  Object* o = Find(handle);
  BOOL result = 0;
  if (!o || !o->live || o->kind == Kind::Dc) {
    Fault(call + ": not a live font or bitmap");
  } else if (o->stock) {
    Fault(call + ": a stock object");
  } else if (o->selections > 0) {
    Fault(call + " while it is still selected");
  } else if (!ShouldFail("DeleteObject")) {
    o->live = false;
    result = 1;
  }
  Record(call + " -> " + std::to_string(result));
  return result;
}

BOOL RecordingGdi::GetTextExtentPoint32A(HDC handle, LPCSTR text, int length, SIZE* size) {
  // A negative length would turn into a huge count, so the log quotes no characters for it; the
  // length itself is still logged as given.
  const std::size_t shown = length > 0 ? static_cast<std::size_t>(length) : 0;
  std::string call = "GetTextExtentPoint32A(" + Name(handle) + ", " + Text(text, shown) + ", " +
                     std::to_string(length) + ")";
  Object* dc = Live(handle, Kind::Dc, "GetTextExtentPoint32A");
  if (!text) Fault("GetTextExtentPoint32A: null text");
  if (length < 0) Fault("GetTextExtentPoint32A: negative length");
  if (!size) Fault("GetTextExtentPoint32A: null size");
  BOOL result = 0;
  if (dc && text && length >= 0 && size && !ShouldFail("GetTextExtentPoint32A")) {
    if (fixedExtent_) {
      *size = extent_;
    } else {
      const LONG cell = dc->font->cellHeight;
      // Measured in 64 bits and capped below, as a long text in a tall font can pass what LONG
      // holds. "abc" in the stock font gives 3 * (16 / 2) = 24 by 16; an odd cell height rounds
      // the advance down.
      const std::int64_t width = std::int64_t{length} * (cell / 2);
      size->cx = static_cast<LONG>(std::min<std::int64_t>(width, 0x7FFFFFFF));
      size->cy = cell;
    }
    result = 1;
  }
  if (result)
    call += " -> 1 {" + std::to_string(size->cx) + ", " + std::to_string(size->cy) + "}";
  else
    call += " -> 0";
  Record(call);
  return result;
}

HBITMAP RecordingGdi::CreateDIBitmap(HDC handle, const BITMAPINFOHEADER* header, DWORD init,
                                     const void* bits, const BITMAPINFO* info, UINT usage) {
  const std::string call = "CreateDIBitmap(" + Name(handle) + ", " +
                           (header ? Shape(*header) : std::string("null")) + ", " +
                           std::to_string(init) + ", " + Pointer(bits, "bits") + ", " +
                           Pointer(info, "info") + ", " + Usage(usage) + ")";
  Object* dc = Live(handle, Kind::Dc, "CreateDIBitmap");
  if (header)
    bitmapHeaders_.push_back(*header);
  else
    Fault("CreateDIBitmap: null header");
  HBITMAP result = nullptr;
  if (dc && header && !ShouldFail("CreateDIBitmap")) {
    // No pixels are stored, so any size can be made.
    Object& bitmap = Make(Kind::Bitmap);
    // The size is kept with its sign, for GetDIBits to compare with the description it is given.
    bitmap.width = header->biWidth;
    bitmap.height = header->biHeight;
    result = reinterpret_cast<HBITMAP>(&bitmap);
  }
  Record(call + " -> " + Name(result));
  return result;
}

BOOL RecordingGdi::ExtTextOutA(HDC handle, int x, int y, UINT options, const RECT* rect,
                               LPCSTR text, UINT length, const INT* spacing) {
  const std::string call = "ExtTextOutA(" + Name(handle) + ", " + std::to_string(x) + ", " +
                           std::to_string(y) + ", " + std::to_string(options) + ", " +
                           Pointer(rect, "rect") + ", " + Text(text, length) + ", " +
                           std::to_string(length) + ", " + Pointer(spacing, "spacing") + ")";
  Object* dc = Live(handle, Kind::Dc, "ExtTextOutA");
  // Null text is accepted when the length is 0, since there is then nothing to read.
  if (!text && length > 0) Fault("ExtTextOutA: null text with a length");
  BOOL result = 0;
  if (dc && !ShouldFail("ExtTextOutA")) result = 1;
  Record(call + " -> " + std::to_string(result));
  return result;
}

// Rows come from the bitmap's height and their length from the caller's description, so the write
// has the layout the caller asked for. A size mismatch is noted as a fault but does not stop the
// read-back; a bitmap still selected does, and gives 0.
int RecordingGdi::GetDIBits(HDC handle, HBITMAP bitmapHandle, UINT start, UINT lines, LPVOID bits,
                            BITMAPINFO* info, UINT usage) {
  const std::string call =
      "GetDIBits(" + Name(handle) + ", " + Name(bitmapHandle) + ", " + std::to_string(start) +
      ", " + std::to_string(lines) + ", " + Pointer(bits, "bits") + ", " +
      (info ? Shape(info->bmiHeader) : std::string("null")) + ", " + Usage(usage) + ")";
  Object* dc = Live(handle, Kind::Dc, "GetDIBits");
  Object* bitmap = Live(bitmapHandle, Kind::Bitmap, "GetDIBits");
  if (info) {
    DibDescription seen{};
    seen.header = info->bmiHeader;
    // The caller promises room for the two colours of a one-bit description.
    std::memcpy(seen.colours, info->bmiColors, sizeof seen.colours);
    dibDescriptions_.push_back(seen);
  } else {
    Fault("GetDIBits: null description");
  }
  if (bitmap && bitmap->selections > 0) Fault(call + " while the bitmap is still selected");
  if (bitmap && info &&
      (info->bmiHeader.biWidth != bitmap->width || info->bmiHeader.biHeight != bitmap->height))
    Fault(call + ": description differs from the bitmap's " + std::to_string(bitmap->width) + "x" +
          std::to_string(bitmap->height));

  int result = 0;
  if (dc && bitmap && info && bitmap->selections == 0 && !ShouldFail("GetDIBits")) {
    const std::int64_t height = bitmap->height < 0 ? -std::int64_t{bitmap->height} : bitmap->height;
    // Only rows from `start` on remain: a height of 16 and a start of 10 leave 6 however many are
    // asked for, and a start past the height leaves none.
    const std::int64_t rows =
        std::max<std::int64_t>(0, std::min<std::int64_t>(lines, height - std::int64_t{start}));
    const std::int64_t width = info->bmiHeader.biWidth;
    // Rows are padded to whole 32-bit words: at one bit per pixel, width 32 gives 63 / 32 * 4 = 4
    // bytes and width 33 gives 64 / 32 * 4 = 8.
    const std::int64_t stride = width > 0 ? (width * info->bmiHeader.biBitCount + 31) / 32 * 4 : 0;
    const std::int64_t count = stride * rows;
    if (count > kMaxDibBytes) {
      Fault(call + ": would write " + std::to_string(count) + " bytes");
    } else {
      // Without a buffer nothing is written, yet the row count is still returned.
      if (bits) {
        auto* out = static_cast<std::uint8_t*>(bits);
        for (std::int64_t i = 0; i < count; ++i) {
          const auto index = static_cast<std::size_t>(i);
          // The index starts at 0 for each call, whatever `start` is, so a partial read-back also
          // begins with the first byte of the data.
          out[index] = index < dibBytes_.size() ? dibBytes_[index] : PatternByte(index);
        }
      }
      result = static_cast<int>(rows);
    }
  }
  Record(call + " -> " + std::to_string(result));
  return result;
}

int RecordingGdi::lstrlenA(LPCSTR text) {
  if (!text) Fault("lstrlenA: null text");
  // Null text and a planned failure both give 0; only the null is a fault.
  const int length = text && !ShouldFail("lstrlenA") ? static_cast<int>(std::strlen(text)) : 0;
  Record("lstrlenA(" + Text(text, text ? std::strlen(text) : 0) + ") -> " + std::to_string(length));
  return length;
}

}  // namespace textburn::test
