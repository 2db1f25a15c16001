// The GDI text services on Linux. Every call checks its handles against the table of live
// objects under a short lock, then measures or draws outside it: a font guards its own glyphs
// and face, a bitmap its own bits, the font cache its list. So threads that draw with their
// own objects run side by side.
//
// The shared state lives from the first call until the library is unloaded or the process
// exits. Then it is freed, so that a host which loads and unloads the library clip after clip
// gets its memory back; but only once no call is inside it any more, and a call that arrives
// afterwards (from a thread still running while the process exits) fails as on a bad handle.
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/gdi.h"
#include "platform/standin/font_cache.h"
#include "platform/standin/object_table.h"
#include "platform/standin/short_lock.h"
#include "platform/standin/standin.h"
#include "platform/standin/text_drawing.h"

namespace textburn {
namespace {

using standin::BitmapObject;
using standin::DeviceContext;
using standin::FontObject;
using standin::Handle;
using standin::RealizedFont;

constexpr DWORD CBM_INIT = 4;
constexpr UINT DIB_PAL_COLORS = 1;

struct State {
  standin::FontCache fonts;  // declared first, so it goes after the objects using its fonts
  std::once_flag stockFaceMade;
  std::shared_ptr<RealizedFont> stockFace;
  standin::ShortLock lock;  // guards the table and the stock handles; never held while drawing
  standin::ObjectTable objects;
  // Shared by every drawing context as its starting selection; never deleted.
  Handle stockFont = 0;
  Handle stockBitmap = 0;
};

// Trivially destructible, so they stay usable however late a call comes.
std::atomic<int> callsInside{0};
std::atomic<bool> closed{false};
std::atomic<State*> created{nullptr};

State& Instance() {
  static State* const state = [] {
    State* made = new State;
    created.store(made);
    return made;
  }();
  return *state;
}

// One call inside the stand-in: counted, so that the state is not freed under it.
class Call {
 public:
  Call() {
    callsInside.fetch_add(1);
    if (closed.load()) {
      callsInside.fetch_sub(1);
      return;
    }
    state = &Instance();
  }
  ~Call() {
    if (state) callsInside.fetch_sub(1);
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  State* state = nullptr;
};

// Frees the state at unload or exit, once the calls inside it have left. Calls take
// microseconds to milliseconds; one that has not left after two seconds is stuck (its thread
// stopped, say), and the state is then left to the process rather than freed under it.
struct Teardown {
  ~Teardown() {
    closed.store(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (callsInside.load() != 0) {
      if (std::chrono::steady_clock::now() > deadline) return;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    delete created.exchange(nullptr);
  }
} teardown;

template <typename Result, typename Body>
Result Guarded(Result failure, Body body) {
  Call call;
  if (!call.state) return failure;
  try {
    return body(*call.state);
  } catch (...) {  // a container that could not grow: the call fails, nothing escapes
    return failure;
  }
}

Handle HandleOf(const void* handle) { return reinterpret_cast<Handle>(handle); }
template <typename Pointer>
Pointer PointerOf(Handle handle) {
  return reinterpret_cast<Pointer>(handle);
}

// A readable sans face with a cell of 16 pixels, the size of the classic system font.
LOGFONTA DefaultFontDescription() {
  LOGFONTA description;
  std::memset(&description, 0, sizeof description);
  description.lfHeight = 16;
  description.lfWeight = FW_NORMAL;
  description.lfCharSet = DEFAULT_CHARSET;
  description.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  std::strcpy(description.lfFaceName, "DejaVu Sans");
  return description;
}

// The stock font's face is found once, outside the table's lock.
void MakeStockFace(State& state) {
  std::call_once(state.stockFaceMade,
                 [&] { state.stockFace = state.fonts.Realize(DefaultFontDescription()); });
}

// Under the table's lock, after MakeStockFace.
bool MakeStockObjects(State& state) {
  if (!state.stockBitmap) {
    BitmapObject bitmap;
    bitmap.bitmap = standin::MonoBitmap::Create(1, 1);
    bitmap.stock = true;
    if (!bitmap.bitmap) return false;
    state.stockBitmap = state.objects.Add(std::move(bitmap));
  }
  if (!state.stockFont) {
    FontObject font;
    font.font = state.stockFace;
    font.stock = true;
    // Without any face the context still exists; measuring and drawing in it then fail.
    state.stockFont = state.objects.Add(std::move(font));
  }
  return state.stockBitmap && state.stockFont;
}

std::shared_ptr<RealizedFont> SelectedFont(State& state, const DeviceContext& context) {
  FontObject* font = state.objects.Find<FontObject>(context.font);
  return font ? font->font : nullptr;
}

HDC WINAPI CreateCompatibleDC(HDC reference) {
  return Guarded<HDC>(nullptr, [&](State& state) -> HDC {
    MakeStockFace(state);
    std::lock_guard<standin::ShortLock> hold(state.lock);
    if (reference && !state.objects.Find<DeviceContext>(HandleOf(reference))) return nullptr;
    if (!MakeStockObjects(state)) return nullptr;
    DeviceContext context;
    context.font = state.stockFont;
    context.bitmap = state.stockBitmap;
    const Handle handle = state.objects.Add(context);
    state.objects.Find<FontObject>(state.stockFont)->selections++;
    state.objects.Find<BitmapObject>(state.stockBitmap)->selections++;
    return PointerOf<HDC>(handle);
  });
}

BOOL WINAPI DeleteDC(HDC dc) {
  return Guarded<BOOL>(0, [&](State& state) -> BOOL {
    std::lock_guard<standin::ShortLock> hold(state.lock);
    DeviceContext* context = state.objects.Find<DeviceContext>(HandleOf(dc));
    if (!context) return 0;
    // What is selected stays alive and becomes free to delete or select elsewhere.
    if (FontObject* font = state.objects.Find<FontObject>(context->font)) font->selections--;
    if (BitmapObject* bitmap = state.objects.Find<BitmapObject>(context->bitmap))
      bitmap->selections--;
    state.objects.Remove(HandleOf(dc));
    return 1;
  });
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* description) {
  if (!description) return nullptr;
  return Guarded<HFONT>(nullptr, [&](State& state) -> HFONT {
    FontObject font;
    font.font = state.fonts.Realize(*description);
    if (!font.font) return nullptr;
    std::lock_guard<standin::ShortLock> hold(state.lock);
    const Handle handle = state.objects.Add(std::move(font));
    state.fonts.CountCreation();
    return PointerOf<HFONT>(handle);
  });
}

template <typename Kind>
HGDIOBJ Swap(State& state, Handle& slot, Handle incoming, Kind& object) {
  const Handle previous = slot;
  if (previous == incoming) return PointerOf<HGDIOBJ>(previous);
  if (Kind* old = state.objects.Find<Kind>(previous)) old->selections--;
  object.selections++;
  slot = incoming;
  return PointerOf<HGDIOBJ>(previous);
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
  return Guarded<HGDIOBJ>(nullptr, [&](State& state) -> HGDIOBJ {
    std::lock_guard<standin::ShortLock> hold(state.lock);
    DeviceContext* context = state.objects.Find<DeviceContext>(HandleOf(dc));
    if (!context) return nullptr;
    const Handle incoming = HandleOf(object);
    if (FontObject* font = state.objects.Find<FontObject>(incoming))
      return Swap(state, context->font, incoming, *font);
    if (BitmapObject* bitmap = state.objects.Find<BitmapObject>(incoming)) {
      // A bitmap belongs to one drawing context at a time; only the stock one is shared.
      if (!bitmap->stock && bitmap->selections > 0 && context->bitmap != incoming) return nullptr;
      return Swap(state, context->bitmap, incoming, *bitmap);
    }
    return nullptr;
  });
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
  return Guarded<BOOL>(0, [&](State& state) -> BOOL {
    standin::Object gone;  // a font's face is closed after the lock is released
    std::lock_guard<standin::ShortLock> hold(state.lock);
    const Handle handle = HandleOf(object);
    int selections = 0;
    bool stock = false;
    if (FontObject* font = state.objects.Find<FontObject>(handle)) {
      selections = font->selections;
      stock = font->stock;
    } else if (BitmapObject* bitmap = state.objects.Find<BitmapObject>(handle)) {
      selections = bitmap->selections;
      stock = bitmap->stock;
    } else {
      return 0;
    }
    if (stock) return 1;           // deleting a stock object is allowed and does nothing
    if (selections > 0) return 0;  // still selected in a drawing context
    gone = state.objects.Take(handle);
    return 1;
  });
}

BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
  if (!size || length < 0 || (!text && length > 0)) return 0;
  return Guarded<BOOL>(0, [&](State& state) -> BOOL {
    std::shared_ptr<RealizedFont> font;
    {
      std::lock_guard<standin::ShortLock> hold(state.lock);
      DeviceContext* context = state.objects.Find<DeviceContext>(HandleOf(dc));
      if (!context) return 0;
      font = SelectedFont(state, *context);
    }
    if (!font) return 0;
    RealizedFont::GlyphAccess glyphs(*font, text, std::size_t(length));
    const std::int64_t width = standin::TextAdvance(glyphs, text, std::size_t(length), nullptr);
    if (width > INT32_MAX || width < INT32_MIN) return 0;
    size->cx = LONG(width);
    size->cy = font->CellHeight();
    return 1;
  });
}

HBITMAP WINAPI CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                              const BITMAPINFO* info, UINT usage) {
  (void)bits;
  (void)info;
  if (!header || header->biSize < sizeof(BITMAPINFOHEADER)) return nullptr;
  if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return nullptr;
  // Filling the new bitmap from a DIB is not part of this stand-in: refuse rather than
  // hand back a bitmap without the content asked for.
  if (init & CBM_INIT) return nullptr;
  const LONG width = header->biWidth;
  const std::int64_t height =
      header->biHeight < 0 ? -std::int64_t{header->biHeight} : header->biHeight;
  if (width < 0 || height > INT32_MAX) return nullptr;
  return Guarded<HBITMAP>(nullptr, [&](State& state) -> HBITMAP {
    MakeStockFace(state);
    std::lock_guard<standin::ShortLock> hold(state.lock);
    // A null context asks for a monochrome bitmap; every memory context here holds one.
    if (dc && !state.objects.Find<DeviceContext>(HandleOf(dc))) return nullptr;
    if (!MakeStockObjects(state)) return nullptr;
    // As GDI's compatible bitmaps: an empty size gives the shared 1x1 monochrome bitmap.
    if (width == 0 || height == 0) return PointerOf<HBITMAP>(state.stockBitmap);
    BitmapObject bitmap;
    bitmap.bitmap = standin::MonoBitmap::Create(width, std::int32_t(height));
    if (!bitmap.bitmap) return nullptr;  // too large, or no memory
    return PointerOf<HBITMAP>(state.objects.Add(std::move(bitmap)));
  });
}

BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                        UINT length, const INT* spacing) {
  if (length > INT32_MAX || (!text && length > 0)) return 0;
  return Guarded<BOOL>(0, [&](State& state) -> BOOL {
    std::shared_ptr<RealizedFont> font;
    std::shared_ptr<standin::MonoBitmap> target;
    DeviceContext context;
    {
      std::lock_guard<standin::ShortLock> hold(state.lock);
      const DeviceContext* found = state.objects.Find<DeviceContext>(HandleOf(dc));
      if (!found) return 0;
      context = *found;
      font = SelectedFont(state, context);
      if (BitmapObject* bitmap = state.objects.Find<BitmapObject>(context.bitmap))
        target = bitmap->bitmap;
    }
    if (!font || !target) return 0;
    std::lock_guard<std::mutex> drawingInto(target->use);
    RealizedFont::GlyphAccess glyphs(*font, text, length);

    standin::TextDrawing drawing;
    drawing.x = x;
    drawing.y = y;
    drawing.text = text;
    drawing.length = length;
    drawing.spacing = spacing;
    drawing.textWhite = standin::IsNearerWhite(context.textColour);
    drawing.backgroundWhite = standin::IsNearerWhite(context.backgroundColour);
    constexpr std::int64_t kEverywhere = std::int64_t{1} << 40;
    drawing.clip = {-kEverywhere, -kEverywhere, kEverywhere, kEverywhere};
    standin::Area given{0, 0, 0, 0};
    if (rect)
      given = {std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
               std::max(rect->left, rect->right), std::max(rect->top, rect->bottom)};
    if (rect && (options & ETO_CLIPPED)) drawing.clip = given;
    // The rectangle's options apply only with a rectangle; an opaque background fills the
    // text's own box either way.
    if (rect && (options & ETO_OPAQUE)) {
      standin::TextDrawing fillOnly = drawing;
      fillOnly.length = 0;
      fillOnly.fill = true;
      fillOnly.filled = given;
      fillOnly.clip = {-kEverywhere, -kEverywhere, kEverywhere, kEverywhere};
      standin::DrawText(*font, glyphs, *target, fillOnly);
    }
    if (context.backgroundMode == standin::BackgroundMode::Opaque) {
      drawing.fill = true;
      const std::int64_t width = standin::TextAdvance(glyphs, text, length, spacing);
      drawing.filled = {x, y, x + width, std::int64_t{y} + font->CellHeight()};
    }
    standin::DrawText(*font, glyphs, *target, drawing);
    return 1;
  });
}

int WINAPI GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
                     UINT usage) {
  if (!bits || !info || usage != DIB_RGB_COLORS) return 0;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  // Only the one-bit, uncompressed read-back the text mask uses is served.
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biBitCount != 1 ||
      header.biCompression != BI_RGB || header.biWidth <= 0 || header.biHeight == 0)
    return 0;
  return Guarded<int>(0, [&](State& state) -> int {
    std::shared_ptr<standin::MonoBitmap> source;
    {
      std::lock_guard<standin::ShortLock> hold(state.lock);
      if (!state.objects.Find<DeviceContext>(HandleOf(dc))) return 0;
      BitmapObject* found = state.objects.Find<BitmapObject>(HandleOf(bitmap));
      // GDI requires the bitmap not to be selected into any drawing context.
      if (!found || !found->bitmap || found->selections > 0) return 0;
      source = found->bitmap;
    }
    std::lock_guard<std::mutex> reading(source->use);
    const standin::MonoBitmap& image = *source;

    const bool topDown = header.biHeight < 0;
    const std::int64_t dibHeight = topDown ? -std::int64_t{header.biHeight} : header.biHeight;
    const std::int64_t dibWidth = header.biWidth;
    const std::size_t stride = std::size_t((dibWidth + 31) / 32 * 4);
    const std::int64_t columns = std::min<std::int64_t>(dibWidth, image.Width());
    const std::int64_t end = std::min<std::int64_t>(std::int64_t{start} + lines, dibHeight);
    auto* out = static_cast<std::uint8_t*>(bits);
    int copied = 0;
    for (std::int64_t scan = start; scan < end; ++scan) {
      // Scan lines count from the bottom of a bottom-up DIB; its top row is the bitmap's row 0.
      const std::int64_t row = topDown ? scan : dibHeight - 1 - scan;
      if (row >= image.Height()) continue;
      std::uint8_t* line = out + stride * std::size_t(scan - start);
      std::memset(line, 0, stride);
      std::memcpy(line, image.Row(std::int32_t(row)), std::size_t((columns + 7) / 8));
      // Bits of the last byte beyond the bitmap's width are not the bitmap's: clear them.
      if (columns % 8) line[columns / 8] &= std::uint8_t(0xFF00u >> (columns % 8));
      ++copied;
    }
    return copied;
  });
}

int WINAPI lstrlenA(LPCSTR text) {
  if (!text) return 0;
  const std::size_t length = std::strlen(text);
  return length > INT_MAX ? INT_MAX : int(length);
}

}  // namespace

const GdiApi& PlatformGdi() {
  static const GdiApi gdi = {
      CreateCompatibleDC,    DeleteDC,       CreateFontIndirectA, SelectObject, DeleteObject,
      GetTextExtentPoint32A, CreateDIBitmap, ExtTextOutA,         GetDIBits,    lstrlenA};
  return gdi;
}

standin::LiveObjects standin::CountLiveObjects() {
  return Guarded<LiveObjects>(LiveObjects{0, 0, 0}, [](State& state) {
    std::lock_guard<standin::ShortLock> hold(state.lock);
    return state.objects.Count();
  });
}

standin::FontStats standin::CountFontWork() {
  return Guarded<FontStats>(FontStats{0, 0, 0, 0},
                            [](State& state) { return state.fonts.Stats(); });
}

}  // namespace textburn
