// A video host as Microsoft's compiler would build it, for 32-bit or 64-bit Windows: it loads
// textburn.dll by name, obtains objects from createI, drives all ten host slots through its own
// declaration of the table and disposes of the objects with `delete`. It checks that every call
// keeps the convention (on 32-bit Windows the stack pointer is where it was; on 64-bit Windows
// the preserved registers hold what they held, and junk above a narrow argument is ignored),
// that `delete` frees the object, that the frames receive exactly the pixels of its own GDI
// rendering of the text, and that no byte outside the glyph pixels, nor any byte beyond the
// frame, is written.
// Usage: msabi_host <path of textburn.dll>. Prints "N passed, M failed".
#include "overlay_interface.h"
#include "reference.h"
#include "runtime.h"
#if defined(_M_IX86)
#include "stack_check.h"
#else
#include "register_check.h"
#endif

namespace {

struct Tally {
  i32 passed;
  i32 failed;
};
Tally tally;
CreateIFunction createI;

const char kSource[] = "Hello, Wine!xyz";
const i32 kSourceLength = 12;         // SetText keeps only these characters ...
const char kText[] = "Hello, Wine!";  // ... which are the text the host renders itself

void Summary() {
  PrintNumber(tally.passed);
  Print(" passed, ");
  PrintNumber(tally.failed);
  Print(" failed\n");
}

void Check(bool ok, const char* what) {
  if (ok) {
    ++tally.passed;
    return;
  }
  ++tally.failed;
  Print("FAIL: ");
  Print(what);
  Print("\n");
}

// A fault anywhere (a write into a guard page above all) ends the run with a readable report.
i32 WINAPI OnFault(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  if (record->ExceptionCode != 0xC0000005u) return 0;
  Print("FAIL: access violation at ");
  PrintHex(record->NumberParameters > 1 ? record->ExceptionInformation[1] : 0);
  Print(" (code at ");
  PrintHex(reinterpret_cast<usize>(record->ExceptionAddress));
  Print(")\n");
  ++tally.failed;
  Summary();
  ExitProcess(3);
}

// A short text built piece by piece, for the names of the cases.
struct Label {
  char text[160];
  u32 length;
  Label() : length(0) { text[0] = 0; }
  Label& operator<<(const char* piece) {
    for (u32 i = 0; piece[i] && length + 1 < sizeof text; ++i) text[length++] = piece[i];
    text[length] = 0;
    return *this;
  }
  Label& operator<<(i32 value) {
    char digits[12];
    return *this << FormatNumber(value, digits);
  }
};

LOGFONTA BoldArial(i32 angle) {
  LOGFONTA font;
  memset(&font, 0, sizeof font);
  font.lfHeight = -24;
  font.lfWeight = 700;
  font.lfEscapement = angle;
  font.lfOrientation = angle;
  memcpy(font.lfFaceName, "Arial", 6);
  return font;
}

#if defined(_M_IX86)
__declspec(noinline) void __stdcall PopsEightBytes(i32, i32) {}

// The check must notice a callee that pops the wrong number of bytes, in either direction.
void CheckTheStackCheck() {
  typedef void(__stdcall * PushesFour)(i32);
  typedef void(__stdcall * PushesEight)(i32, i32);
  typedef void(__stdcall * PushesTwelve)(i32, i32, i32);
  void* volatile target = reinterpret_cast<void*>(&PopsEightBytes);
  bool matched = true;
  bool popsTooMany = true;
  bool popsTooFew = true;
  STACK_BALANCED(matched, reinterpret_cast<PushesEight>(target)(1, 2));
  STACK_BALANCED(popsTooMany, reinterpret_cast<PushesFour>(target)(1));
  STACK_BALANCED(popsTooFew, reinterpret_cast<PushesTwelve>(target)(1, 2, 3));
  Check(matched, "stack check: a matching call is balanced");
  Check(!popsTooMany, "stack check: a callee popping 4 bytes too many is caught");
  Check(!popsTooFew, "stack check: a callee popping 4 bytes too few is caught");
}

// Every host slot, many times over, each call checked on its own.
void CheckStackBalance() {
  const char* names[10] = {"SetFrameFormat", "SetPixelFormat",
                           "SetText",        "SetColor",
                           "SetPosition",    "SetFont",
                           "Prepare",        "Process",
                           "Release",        "delete (scalar deleting destructor)"};
  bool balanced[10];
  for (bool& b : balanced) b = true;
  bool createBalanced = true;

  Overlay* overlay = nullptr;
  STACK_BALANCED(createBalanced, overlay = createI());
  if (!overlay) {
    Check(false, "createI returns an object");
    return;
  }
  const i32 width = 64;
  const i32 height = -16;
  GuardedBuffer frame = AllocateGuarded(64 * 4 * 16, true);
  const LOGFONTA font = BoldArial(0);
  const i32 rounds = 300;
  i32 prepared = 0;
  i32 painted = 0;
  for (i32 k = 0; k < rounds; ++k) {
    i32 result = 0;
    // A code other than the last, so that every round makes a writer again after Release.
    const i32 format = k % 2 ? 4 : 5;
    const u16 bitCount = k % 2 ? 24 : 32;
    STACK_BALANCED(balanced[0], overlay->SetFrameFormat(&width, &height, &bitCount));
    STACK_BALANCED(balanced[1], overlay->SetPixelFormat(format));
    STACK_BALANCED(balanced[2], overlay->SetText(kSource, kSourceLength));
    STACK_BALANCED(balanced[3], overlay->SetColor(static_cast<u8>(k), 2, 3));
    STACK_BALANCED(balanced[4], overlay->SetPosition(k % 7, k % 5));
    STACK_BALANCED(balanced[5], overlay->SetFont(font));
    STACK_BALANCED(balanced[6], result = overlay->Prepare());
    prepared += result;
    STACK_BALANCED(balanced[7], result = overlay->Process(frame.data));
    painted += result;
    STACK_BALANCED(balanced[8], overlay->Release());
  }
  STACK_BALANCED(balanced[9], delete overlay);
  for (i32 k = 0; k < rounds; ++k) {
    Overlay* fresh = nullptr;
    STACK_BALANCED(createBalanced, fresh = createI());
    if (!fresh) break;
    STACK_BALANCED(balanced[9], delete fresh);
  }
  FreeGuarded(frame);

  Check(createBalanced, "createI leaves the stack pointer where it was");
  for (i32 slot = 0; slot < 10; ++slot) {
    Label label;
    label << "slot " << slot << " " << names[slot] << " leaves the stack pointer where it was";
    Check(balanced[slot], label.text);
  }
  Check(prepared == rounds, "Prepare returns 1 through the table every round");
  Check(painted == rounds, "Process returns 1 through the table every round");
}

#endif

void FillPattern(u8* bytes, u32 size) {
  for (u32 i = 0; i < size; ++i) bytes[i] = static_cast<u8>(i * 13 + 7);
}

#if defined(_M_X64)
const char* const kSlotNames[10] = {
    "SetFrameFormat", "SetPixelFormat", "SetText", "SetColor", "SetPosition",
    "SetFont",        "Prepare",        "Process", "Release",  "scalar deleting destructor"};

// The register check must see a change in either group of preserved registers, and pass a
// narrow argument's register whole.
void CheckTheRegisterCheck() {
  struct Case {
    void (*callee)();
    u32 changes;
    const char* name;
  };
  const Case cases[] = {
      {PreservesAll, 0, "a callee that preserves every register"},
      {ChangesRbx, 1u << 0, "a callee changing RBX"},
      {ChangesRbp, 1u << 1, "a callee changing RBP"},
      {ChangesRdi, 1u << 2, "a callee changing RDI"},
      {ChangesRsi, 1u << 3, "a callee changing RSI"},
      {ChangesR12, 1u << 4, "a callee changing R12"},
      {ChangesR15, 1u << 7, "a callee changing R15"},
      {ChangesXmm6, 1u << 8, "a callee changing XMM6"},
      {ChangesXmm15, 1u << 17, "a callee changing XMM15"},
  };
  for (const Case& c : cases) {
    PreservingCall call;
    memset(&call, 0, sizeof call);
    call.target = reinterpret_cast<const void*>(c.callee);
    CallPreserving(&call);
    Label label;
    label << "register check: " << c.name << " is "
          << (c.changes ? "caught, and nothing else" : "let through");
    Check(ChangedRegisters(call) == c.changes, label.text);
  }
  PreservingCall echo;
  memset(&echo, 0, sizeof echo);
  echo.target = reinterpret_cast<const void*>(&ReturnsRdx);
  echo.arguments[1] = 0x8badf00d00000007ull;
  CallPreserving(&echo);
  Check(echo.result == echo.arguments[1], "register check: argument registers are passed whole");
}

// Junk in the register bits above a narrow argument, which the callee must ignore.
u64 Narrow(u8 value) { return 0xa5c3e1f00d2b4900ull | value; }
u64 Narrow(i32 value) { return 0x5ac3e1f000000000ull | static_cast<u32>(value); }
u64 Address(const void* pointer) { return reinterpret_cast<usize>(pointer); }

struct SlotCaller {
  Overlay* overlay;
  u32 changed[10];

  u64 operator()(i32 slot, u64 a = 0, u64 b = 0, u64 c = 0) {
    PreservingCall call;
    memset(&call, 0, sizeof call);
    call.target = (*reinterpret_cast<const void* const* const*>(overlay))[slot];
    call.arguments[0] = Address(overlay);
    call.arguments[1] = a;
    call.arguments[2] = b;
    call.arguments[3] = c;
    CallPreserving(&call);
    changed[slot] |= ChangedRegisters(call);
    return call.result;
  }
};

// Every host slot, many times over, called as the x64 convention allows at its loosest: every
// preserved register must come back unchanged, and the frames painted with junk above the
// narrow arguments must be the frames the host expects.
void CheckRegisterPreservation() {
  ReferenceMask mask;
  const LOGFONTA font = BoldArial(0);
  if (!RenderReference(kText, &font, mask)) {
    Check(false, "the host's own GDI rendering succeeds");
    FreeReference(mask);
    return;
  }
  SlotCaller call{createI(), {}};
  if (!call.overlay) {
    Check(false, "createI returns an object");
    FreeReference(mask);
    return;
  }
  const i32 width = 64;
  GuardedBuffer frames[2] = {AllocateGuarded(64 * 3 * 16, true),
                             AllocateGuarded(64 * 4 * 16, true)};
  u8* expected = static_cast<u8*>(HeapAlloc(GetProcessHeap(), 0, 64 * 4 * 16));
  const i32 rounds = 300;
  i32 prepared = 0;
  i32 painted = 0;
  i32 matching = 0;
  for (i32 k = 0; k < rounds; ++k) {
    // A code other than the last, so that every round makes a writer again after Release.
    const FrameSetup setup{width,
                           k % 4 < 2 ? -16 : 16,
                           k % 2 ? 4 : 5,
                           k % 7,
                           k % 5,
                           static_cast<u8>(k),
                           static_cast<u8>(255 - k),
                           static_cast<u8>(k * 7)};
    const u16 bitCount = static_cast<u16>(BytesPerPixel(setup.format) * 8);
    const u32 size = static_cast<u32>(FrameStride(setup) * FrameRows(setup));
    u8* frame = frames[k % 2 ? 0 : 1].data;
    // The callee owns the copy a LOGFONTA argument is passed in.
    LOGFONTA copy = font;
    call(0, Address(&setup.width), Address(&setup.height), Address(&bitCount));
    call(1, Narrow(setup.format));
    call(2, Address(kSource), Narrow(kSourceLength));
    call(3, Narrow(setup.red), Narrow(setup.green), Narrow(setup.blue));
    call(4, Narrow(setup.x), Narrow(setup.y));
    call(5, Address(&copy));
    prepared += static_cast<i32>(call(6));
    FillPattern(frame, size);
    FillPattern(expected, size);
    PaintExpected(setup, mask, expected);
    painted += static_cast<i32>(call(7, Address(frame)));
    if (memcmp(frame, expected, size) == 0) ++matching;
    call(8);
  }
  const u64 destroyed = call(9, Narrow(1));
  Check(destroyed == Address(call.overlay),
        "the scalar deleting destructor returns the object's address");
  for (i32 k = 0; k < rounds; ++k) {
    Overlay* fresh = createI();
    if (!fresh) break;
    SlotCaller deleter{fresh, {}};
    deleter(9, Narrow(1));
    call.changed[9] |= deleter.changed[9];
  }
  HeapFree(GetProcessHeap(), 0, expected);
  FreeGuarded(frames[0]);
  FreeGuarded(frames[1]);
  FreeReference(mask);

  for (i32 slot = 0; slot < 10; ++slot) {
    Label label;
    label << "slot " << slot << " " << kSlotNames[slot] << " preserves RBX, RBP, RDI, RSI, "
          << "R12 to R15 and XMM6 to XMM15";
    const char* separator = ": changed ";
    for (u32 r = 0; r < kPreservedRegisters; ++r)
      if (call.changed[slot] & (1u << r)) {
        label << separator << RegisterName(r);
        separator = ", ";
      }
    Check(call.changed[slot] == 0, label.text);
  }
  Check(prepared == rounds, "Prepare returns 1 through the table every round");
  Check(painted == rounds, "Process returns 1 through the table every round");
  Label label;
  label << "junk above narrow arguments: " << matching << " of " << rounds << " frames as expected";
  Check(matching == rounds, label.text);
}
#endif

// One frame, painted by the library and by the host's own reckoning, compared whole.
void CheckFrame(Overlay* overlay, const FrameSetup& setup, const ReferenceMask& mask,
                bool guardAfter, const char* name) {
  const u32 size = static_cast<u32>(FrameStride(setup) * FrameRows(setup));
  GuardedBuffer frame = AllocateGuarded(size, guardAfter);
  u8* expected = static_cast<u8*>(HeapAlloc(GetProcessHeap(), 0, size));
  FillPattern(frame.data, size);
  FillPattern(expected, size);
  const i32 glyphPixels = PaintExpected(setup, mask, expected);

  const u16 bitCount = static_cast<u16>(BytesPerPixel(setup.format) * 8);
  overlay->SetFrameFormat(&setup.width, &setup.height, &bitCount);
  overlay->SetPixelFormat(setup.format);
  overlay->SetColor(setup.red, setup.green, setup.blue);
  overlay->SetPosition(setup.x, setup.y);
  const i32 result = overlay->Process(frame.data);

  u32 firstDifference = size;
  for (u32 i = 0; i < size && firstDifference == size; ++i)
    if (frame.data[i] != expected[i]) firstDifference = i;
  Label label;
  label << name;
  if (result != 1) label << ": Process returned " << result;
  if (glyphPixels == 0) label << ": no glyph pixel in the frame";
  if (firstDifference != size)
    label << ": first differing byte at " << static_cast<i32>(firstDifference);
  Check(result == 1 && glyphPixels > 0 && firstDifference == size, label.text);
  HeapFree(GetProcessHeap(), 0, expected);
  FreeGuarded(frame);
}

// All five formats, both row orders, rows with padding (203 pixels), the text inside and
// clipped at the right and bottom edges, the frame against a guard page after its end and
// before its start; without a font and with a bold Arial of -24.
void CheckPixels() {
  struct Font {
    const char* name;
    bool set;
  };
  const Font fonts[] = {{"no font", false}, {"bold Arial -24", true}};
  for (const Font& font : fonts) {
    const LOGFONTA reference = BoldArial(0);
    ReferenceMask mask;
    if (!RenderReference(kText, font.set ? &reference : nullptr, mask)) {
      Check(false, "the host's own GDI rendering succeeds");
      FreeReference(mask);
      continue;
    }
    Overlay* overlay = createI();
    overlay->SetPixelFormat(1);
    overlay->SetText(kSource, kSourceLength);
    // The library must ignore the angles: text is drawn horizontally.
    if (font.set) overlay->SetFont(BoldArial(900));
    Label prepareLabel;
    prepareLabel << font.name << ": Prepare returns 1";
    Check(overlay->Prepare() == 1, prepareLabel.text);

    const i32 width = 203;
    const i32 rows = 40;
    Label fits;
    fits << font.name << ": the " << mask.width << "x" << mask.height << " text fits the frame";
    Check(5 + mask.width <= width && 3 + mask.height <= rows, fits.text);
    for (i32 format = 1; format <= 5; ++format)
      for (i32 bottomUp = 0; bottomUp <= 1; ++bottomUp)
        for (i32 clipped = 0; clipped <= 1; ++clipped)
          for (i32 guardAfter = 0; guardAfter <= 1; ++guardAfter) {
            FrameSetup setup{width,
                             bottomUp ? rows : -rows,
                             format,
                             clipped ? width - 40 : 5,
                             clipped ? rows - 10 : 3,
                             static_cast<u8>(200 - 20 * format),
                             static_cast<u8>(100 + 7 * format),
                             static_cast<u8>(50 + 30 * format)};
            Label name;
            name << "pixels, " << font.name << ", format " << format
                 << (bottomUp ? ", bottom-up" : ", top-down")
                 << (clipped ? ", clipped right and bottom" : ", inside")
                 << (guardAfter ? ", guard after the end" : ", guard before the start");
            CheckFrame(overlay, setup, mask, guardAfter != 0, name.text);
          }
    delete overlay;
    FreeReference(mask);
  }
}

bool Unchanged(const u8* bytes, u32 size) {
  for (u32 i = 0; i < size; ++i)
    if (bytes[i] != static_cast<u8>(i * 13 + 7)) return false;
  return true;
}

// Release leaves the object without writer, text and mask; it comes back with a new code.
void CheckRelease() {
  Overlay* overlay = createI();
  const i32 width = 64;
  const i32 height = 16;
  const u16 bitCount = 24;
  const u32 size = 64 * 3 * 16;
  GuardedBuffer frame = AllocateGuarded(size, true);
  overlay->SetFrameFormat(&width, &height, &bitCount);
  overlay->SetPixelFormat(4);
  overlay->SetText("Hi", 2);
  Check(overlay->Prepare() == 1, "release: Prepare returns 1 before Release");
  overlay->Release();
  FillPattern(frame.data, size);
  Check(overlay->Process(frame.data) == 0 && Unchanged(frame.data, size),
        "release: Process after Release returns 0 and writes nothing");
  Check(overlay->Prepare() == 0, "release: Prepare after Release returns 0");
  overlay->SetPixelFormat(4);
  Check(overlay->Prepare() == 0, "release: the same pixel format code again makes no writer");
  overlay->SetPixelFormat(5);
  overlay->SetText("Hi", 2);
  Check(overlay->Prepare() == 1, "release: a new pixel format code makes the object ready again");
  delete overlay;
  FreeGuarded(frame);
}

// What the platform makes of a text of no width; nothing may be painted with it.
void CheckEmptyText() {
  Overlay* overlay = createI();
  const i32 width = 16;
  const i32 height = 4;
  const u16 bitCount = 32;
  const u32 size = 16 * 4 * 4;
  GuardedBuffer frame = AllocateGuarded(size, true);
  overlay->SetFrameFormat(&width, &height, &bitCount);
  overlay->SetPixelFormat(5);
  overlay->SetText("", 0);
  const i32 prepared = overlay->Prepare();
  Print("note: Prepare of the empty text returned ");
  PrintNumber(prepared);
  Print("\n");
  FillPattern(frame.data, size);
  Check(overlay->Process(frame.data) == 0 && Unchanged(frame.data, size),
        "empty text: Process paints nothing");
  delete overlay;
  FreeGuarded(frame);
}

// Slot 9 frees the object when bit 0 of its flags is set, as `delete` sets it, and leaves the
// memory to the caller when it is clear, as an explicit destructor call leaves it.
void CheckDestruction() {
  const i32 rounds = 200;
  const usize start = HeapBytesInUse();
  for (i32 k = 0; k < rounds; ++k) delete createI();
  const usize deleted = HeapBytesInUse();
  for (i32 k = 0; k < rounds; ++k) {
    Overlay* overlay = createI();
    if (overlay) overlay->~Overlay();  // its memory stays behind, on purpose
  }
  const usize destroyed = HeapBytesInUse();
  Label freed;
  freed << "destruction: " << rounds << " objects deleted leave "
        << static_cast<i32>(deleted - start) << " more heap bytes in use";
  Check(deleted < start + 16 * rounds, freed.text);
  Label kept;
  kept << "destruction: " << rounds << " objects destroyed without freeing keep "
       << static_cast<i32>(destroyed - deleted) << " heap bytes";
  Check(destroyed >= deleted + 64 * rounds, kept.text);
}

// The first argument of the command line, without quotes.
char* FirstArgument() {
  char* line = GetCommandLineA();
  if (*line == '"') {
    ++line;
    while (*line && *line != '"') ++line;
    if (*line) ++line;
  } else {
    while (*line && *line != ' ' && *line != '\t') ++line;
  }
  while (*line == ' ' || *line == '\t') ++line;
  if (*line == '"') {
    char* start = ++line;
    while (*line && *line != '"') ++line;
    *line = 0;
    return start;
  }
  char* start = line;
  while (*line && *line != ' ' && *line != '\t') ++line;
  *line = 0;
  return start;
}

}  // namespace

extern "C" void __cdecl HostMain() {
  AddVectoredExceptionHandler(1, reinterpret_cast<void*>(&OnFault));
  const char* path = FirstArgument();
  HMODULE library = LoadLibraryA(path);
  if (!library) {
    Print("cannot load ");
    Print(path);
    Print("\n");
    ExitProcess(2);
  }
  createI = reinterpret_cast<CreateIFunction>(GetProcAddress(library, "createI"));
  Check(createI != nullptr, "createI is found by that name");
  if (createI) {
#if defined(_M_IX86)
    CheckTheStackCheck();
    CheckStackBalance();
#else
    CheckTheRegisterCheck();
    CheckRegisterPreservation();
#endif
    CheckPixels();
    CheckRelease();
    CheckEmptyText();
    CheckDestruction();
  }
  FreeLibrary(library);
  Summary();
  ExitProcess(tally.failed ? 1 : 0);
}
