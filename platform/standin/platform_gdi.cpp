// The GDI text services on Linux. Every call checks its handles against the tables of live
// objects under short locks, then measures or draws outside them: a font guards its own glyphs
// and face, a bitmap its own bits, the font cache its list. The objects live in one of several
// tables, each with its own lock; a thread puts what it makes in a table of its own, so threads
// that draw with their own objects neither wait for each other nor share a lock.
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
#include "platform/standin/call_count.h"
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

constexpr Handle kFirstHandle = 0x7E10;
constexpr std::size_t kShards = 16;

// One table of objects, with the stock objects of the drawing contexts made in it.
struct Shard {
  standin::ShortLock lock;  // guards the table and the stock handles; never held while drawing
  standin::ObjectTable objects;
  // The starting selection of every drawing context of this table; never deleted.
  Handle stockFont = 0;
  Handle stockBitmap = 0;
};

struct State {
  State() {
    // Table i hands out the handles i, i + kShards, i + 2 kShards... steps of 16 from the base.
    for (std::size_t i = 0; i < kShards; ++i)
      shards[i].objects = standin::ObjectTable(kFirstHandle + 16 * i, 16 * kShards);
  }
  standin::FontCache fonts;  // declared first, so it goes after the objects using its fonts
  std::once_flag stockFaceMade;
  std::shared_ptr<RealizedFont> stockFace;
  Shard shards[kShards];
};

// The table a handle belongs to: the inverse of the numbering above.
Shard& ShardOf(State& state, Handle handle) {
  return state.shards[((handle >> 4) - (kFirstHandle >> 4)) % kShards];
}

// The table this thread puts its new objects in: each thread gets the next, in turn.
std::atomic<std::size_t> nextShard{0};
Shard& OwnShard(State& state) {
  thread_local const std::size_t mine = nextShard.fetch_add(1) % kShards;
  return state.shards[mine];
}

// Holds the locks of one or two tables, always taken in the same order.
class Held {
 public:
  Held(Shard& a, Shard& b)
      : first_(&a < &b ? &a : &b),
        second_(&a == &b  ? nullptr
                : &a < &b ? &b
                          : &a) {
    first_->lock.lock();
    if (second_) second_->lock.lock();
  }
  explicit Held(Shard& only) : first_(&only), second_(nullptr) { first_->lock.lock(); }
  ~Held() {
    if (second_) second_->lock.unlock();
    first_->lock.unlock();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  Shard* first_;
  Shard* second_;
};

// Trivially destructible, so they stay usable however late a call comes.
standin::CallCount callsInside;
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
    callsInside.Enter();
    if (closed.load()) {
      callsInside.Leave();
      return;
    }
    state = &Instance();
  }
  ~Call() {
    if (state) callsInside.Leave();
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
    while (callsInside.Inside() != 0) {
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

// Under the shard's lock, after MakeStockFace.
bool MakeStockObjects(State& state, Shard& shard) {
  if (!shard.stockBitmap) {
    BitmapObject bitmap;
    bitmap.bitmap = standin::MonoBitmap::Create(1, 1);
    bitmap.stock = true;
    if (!bitmap.bitmap) return false;
    shard.stockBitmap = shard.objects.Add(std::move(bitmap));
  }
  if (!shard.stockFont) {
    FontObject font;
    font.font = state.stockFace;
    font.stock = true;
    // Without any face the context still exists; measuring and drawing in it then fail.
    shard.stockFont = shard.objects.Add(std::move(font));
  }
  return shard.stockBitmap && shard.stockFont;
}

void SelectFont(DeviceContext& context, Handle handle, const FontObject& font) {
  if (context.fontUses) context.fontUses->fetch_sub(1);
  font.selections->fetch_add(1);
  context.font = handle;
  context.face = font.font;
  context.fontUses = font.selections;
}

void SelectBitmap(DeviceContext& context, Handle handle, const BitmapObject& bitmap) {
  if (context.bitmapUses) context.bitmapUses->fetch_sub(1);
  bitmap.selections->fetch_add(1);
  context.bitmap = handle;
  context.bits = bitmap.bitmap;
  context.bitmapUses = bitmap.selections;
}

bool Exists(State& state, HDC dc) {
  Shard& shard = ShardOf(state, HandleOf(dc));
  Held hold(shard);
  return shard.objects.Find<DeviceContext>(HandleOf(dc)) != nullptr;
}

HDC WINAPI CreateCompatibleDC(HDC reference) {
  return Guarded<HDC>(nullptr, [&](State& state) -> HDC {
    if (reference && !Exists(state, reference)) return nullptr;
    MakeStockFace(state);
    Shard& shard = OwnShard(state);
    Held hold(shard);
    if (!MakeStockObjects(state, shard)) return nullptr;
    DeviceContext context;
    SelectFont(context, shard.stockFont, *shard.objects.Find<FontObject>(shard.stockFont));
    SelectBitmap(context, shard.stockBitmap, *shard.objects.Find<BitmapObject>(shard.stockBitmap));
    return PointerOf<HDC>(shard.objects.Add(std::move(context)));
  });
}

BOOL WINAPI DeleteDC(HDC dc) {
  return Guarded<BOOL>(0, [&](State& state) -> BOOL {
    standin::Object gone;  // destroyed after the lock is released
    Shard& shard = ShardOf(state, HandleOf(dc));
    Held hold(shard);
    DeviceContext* context = shard.objects.Find<DeviceContext>(HandleOf(dc));
    if (!context) return 0;
    // What is selected stays alive and becomes free to delete or select elsewhere.
    context->fontUses->fetch_sub(1);
    context->bitmapUses->fetch_sub(1);
    gone = shard.objects.Take(HandleOf(dc));
    return 1;
  });
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* description) {
  if (!description) return nullptr;
  return Guarded<HFONT>(nullptr, [&](State& state) -> HFONT {
    FontObject font;
    font.font = state.fonts.Realize(*description);
    if (!font.font) return nullptr;
    Shard& shard = OwnShard(state);
    Held hold(shard);
    const Handle handle = shard.objects.Add(std::move(font));
    state.fonts.CountCreation();
    return PointerOf<HFONT>(handle);
  });
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
  return Guarded<HGDIOBJ>(nullptr, [&](State& state) -> HGDIOBJ {
    const Handle incoming = HandleOf(object);
    Shard& contexts = ShardOf(state, HandleOf(dc));
    Shard& objects = ShardOf(state, incoming);
    Held hold(contexts, objects);
    DeviceContext* context = contexts.objects.Find<DeviceContext>(HandleOf(dc));
    if (!context) return nullptr;
    if (FontObject* font = objects.objects.Find<FontObject>(incoming)) {
      const Handle previous = context->font;
      if (previous != incoming) SelectFont(*context, incoming, *font);
      return PointerOf<HGDIOBJ>(previous);
    }
    if (BitmapObject* bitmap = objects.objects.Find<BitmapObject>(incoming)) {
      const Handle previous = context->bitmap;
      if (previous == incoming) return PointerOf<HGDIOBJ>(previous);
      // A bitmap belongs to one drawing context at a time; only the stock ones are shared.
      if (!bitmap->stock && bitmap->selections->load() > 0) return nullptr;
      SelectBitmap(*context, incoming, *bitmap);
      return PointerOf<HGDIOBJ>(previous);
    }
    return nullptr;
  });
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
  return Guarded<BOOL>(0, [&](State& state) -> BOOL {
    standin::Object gone;  // a font's face is closed after the lock is released
    const Handle handle = HandleOf(object);
    Shard& shard = ShardOf(state, handle);
    Held hold(shard);
    int selections = 0;
    bool stock = false;
    if (FontObject* font = shard.objects.Find<FontObject>(handle)) {
      selections = font->selections->load();
      stock = font->stock;
    } else if (BitmapObject* bitmap = shard.objects.Find<BitmapObject>(handle)) {
      selections = bitmap->selections->load();
      stock = bitmap->stock;
    } else {
      return 0;
    }
    if (stock) return 1;           // deleting a stock object is allowed and does nothing
    if (selections > 0) return 0;  // still selected in a drawing context
    gone = shard.objects.Take(handle);
    return 1;
  });
}

// What a drawing context holds, copied under its table's lock; false for no context.
bool ContextOf(State& state, HDC dc, DeviceContext* copy) {
  Shard& shard = ShardOf(state, HandleOf(dc));
  Held hold(shard);
  const DeviceContext* context = shard.objects.Find<DeviceContext>(HandleOf(dc));
  if (!context) return false;
  *copy = *context;
  return true;
}

BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
  if (!size || length < 0 || (!text && length > 0)) return 0;
  return Guarded<BOOL>(0, [&](State& state) -> BOOL {
    DeviceContext context;
    if (!ContextOf(state, dc, &context) || !context.face) return 0;
    RealizedFont& font = *context.face;
    RealizedFont::GlyphAccess glyphs(font, text, std::size_t(length));
    const std::int64_t width = standin::TextAdvance(glyphs, text, std::size_t(length), nullptr);
    if (width > INT32_MAX || width < INT32_MIN) return 0;
    size->cx = LONG(width);
    size->cy = font.CellHeight();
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
    // A null context asks for a monochrome bitmap; every memory context here holds one.
    if (dc && !Exists(state, dc)) return nullptr;
    MakeStockFace(state);
    BitmapObject bitmap;
    if (width != 0 && height != 0) {
      bitmap.bitmap = standin::MonoBitmap::Create(width, std::int32_t(height));
      if (!bitmap.bitmap) return nullptr;  // too large, or no memory
    }
    Shard& shard = OwnShard(state);
    Held hold(shard);
    if (!MakeStockObjects(state, shard)) return nullptr;
    // As GDI's compatible bitmaps: an empty size gives the shared 1x1 monochrome bitmap.
    if (!bitmap.bitmap) return PointerOf<HBITMAP>(shard.stockBitmap);
    return PointerOf<HBITMAP>(shard.objects.Add(std::move(bitmap)));
  });
}

BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                        UINT length, const INT* spacing) {
  if (length > INT32_MAX || (!text && length > 0)) return 0;
  return Guarded<BOOL>(0, [&](State& state) -> BOOL {
    DeviceContext context;
    if (!ContextOf(state, dc, &context)) return 0;
    std::shared_ptr<RealizedFont> font = context.face;
    std::shared_ptr<standin::MonoBitmap> target = context.bits;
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
      Shard& contexts = ShardOf(state, HandleOf(dc));
      Shard& bitmaps = ShardOf(state, HandleOf(bitmap));
      Held hold(contexts, bitmaps);
      if (!contexts.objects.Find<DeviceContext>(HandleOf(dc))) return 0;
      BitmapObject* found = bitmaps.objects.Find<BitmapObject>(HandleOf(bitmap));
      // GDI requires the bitmap not to be selected into any drawing context.
      if (!found || !found->bitmap || found->selections->load() > 0) return 0;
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
    LiveObjects total{0, 0, 0};
    for (Shard& shard : state.shards) {
      Held hold(shard);
      const LiveObjects live = shard.objects.Count();
      total.dcs += live.dcs;
      total.fonts += live.fonts;
      total.bitmaps += live.bitmaps;
    }
    return total;
  });
}

standin::FontStats standin::CountFontWork() {
  return Guarded<FontStats>(FontStats{0, 0, 0, 0},
                            [](State& state) { return state.fonts.Stats(); });
}

}  // namespace textburn
