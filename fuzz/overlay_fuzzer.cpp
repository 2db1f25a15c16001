// Drives overlay objects through their ten host slots in whatever order and with whatever
// values the input decodes to, and checks every frame that Process touches against the
// fuzzer's own model: the frame ends against a no-access page, a refused frame keeps every
// byte, and a painted one differs from its pre-fill exactly in the glyph pixels of the clipped
// text rectangle, each holding the format's encoding of the colour. Any mismatch aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/frame_model.h"
#include "fuzz/hostile_values.h"
#include "fuzz/input_reader.h"
#include "fuzz/pattern_gdi.h"
#include "overlay/overlay_seam.h"
#include "overlay/text_overlay.h"
#include "platform/standin/standin.h"
#include "support/guarded_frame.h"
#include "textburn/textburn.h"

namespace textburn::fuzz {
namespace {

// Frames beyond this are not handed to Process: the host could not have allocated them here.
constexpr std::uint64_t kMaxFrameBytes = 4u << 20;
constexpr int kObjects = 3;
// Counted over the whole input, not per slot: a destroyed slot can be refilled until eight objects
// have been made, and after that a step aimed at an empty slot only uses up its byte.
constexpr int kMaxCreations = 8;

enum class Platform { Pattern, Standin };

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "overlay fuzzer check failed: %s\n", what);
  std::abort();
}

void Check(bool condition, const char* what) {
  if (!condition) Fail(what);
}

// What the fuzzer knows of one object, kept from the calls it made.
struct Model {
  OverlayInterface* overlay = nullptr;
  Platform platform = Platform::Pattern;
  std::int32_t code = 0;
  bool writer = false;
  // The initial values here are what a fresh object is expected to paint with, since a frame can
  // be painted before any SetColor or SetPosition call.
  std::uint8_t red = 0, green = 128, blue = 0;
  std::int32_t x = 0, y = 0;
  std::int32_t width = 0, height = 0;
  std::uint16_t bitCount = 0;
  std::string text;
  bool fontSet = false;
  LOGFONTA font{};
  // Holds the outcome of the last Prepare call and survives Release, which clears writer and mask;
  // Process expects a painted frame only when all three are true.
  bool ready = false;
  bool mask = false;
  ModelMask shape;
  std::int64_t painted = 0;
};

// TEXTBURN_FUZZ_TRACE=1 prints each call as it is decoded, to read a crashing input.
bool Tracing() {
  // Only the variable's presence is tested, once per process, so a value of 0 turns tracing on as
  // well.
  static const bool tracing = std::getenv("TEXTBURN_FUZZ_TRACE") != nullptr;
  return tracing;
}

const TextOverlay& Inside(const Model& model) {
  return *static_cast<const TextOverlay*>(model.overlay);
}

void Create(Model& model, InputReader& in) {
  model = Model{};
  switch (in.Byte() % 3) {
    case 0:
      model.overlay = CreateOverlay(PatternGdi());
      break;
    case 1:
      model.overlay = CreateOverlay(PlatformGdi());
      model.platform = Platform::Standin;
      break;
    default:
      model.overlay = createI();
      model.platform = Platform::Standin;
      break;
  }
  Check(model.overlay != nullptr, "no object made");
}

void Destroy(Model& model) {
  DestroyOverlay(model.overlay);
  model = Model{};
}

void SetPixelFormat(Model& model, std::int32_t code) {
  model.overlay->SetPixelFormat(code);
  // The early return mirrors a rule expected of the library: setting the code it already has
  // changes nothing. After Release, which drops the writer but keeps the code, setting the same
  // code again therefore leaves the object without a writer; it takes a different code with a
  // nonzero pixel size to bring one back.
  if (code == model.code) return;
  model.code = code;
  model.writer = BytesPerPixel(code) != 0;
}

// Both platforms are checked whichever one the object uses, as their counts cover all objects at
// once and none may hold a platform object once a Prepare has returned.
void CheckNoPlatformObjects() {
  Check(PatternLiveObjects() == 0, "pattern GDI objects outlive Prepare");
  const standin::LiveObjects live = standin::CountLiveObjects();
  Check(live.dcs == 0 && live.fonts == 0 && live.bitmaps == 0, "stand-in objects outlive Prepare");
}

// Takes the mask the object now holds as the one to paint, after checking its rows agree with
// its width.
void AdoptLibraryMask(Model& model) {
  const TextMask& inside = OverlaySeam::Mask(Inside(model));
  Check(inside.bits != nullptr, "ready without mask bits");
  Check(inside.width >= 0 && inside.height >= 0, "negative measured size");
  // Rows are padded to 32 bits: a width of 33 gives (33 + 31) / 32 * 4 = 8 bytes, a width of 0
  // gives 0.
  Check(inside.stride == (inside.width + 31) / 32 * 4, "mask rows not whole words");
  model.shape = MaskFromBits(inside.bits.get(), inside.width, inside.height, inside.stride);
}

// The stand-in draws real glyphs up to 1000 pixels high: a long line in such a font takes
// seconds under the sanitizers. Huge fonts are still prepared, with short texts.
bool TooSlowToDraw(const Model& model) {
  if (model.platform != Platform::Standin || !model.fontSet || model.text.size() <= 16)
    return false;
  // Negative sizes count by magnitude. With 17 characters a height of 128 or -128 is still drawn,
  // while 129 or -129 is skipped.
  const std::int64_t height = model.font.lfHeight, width = model.font.lfWidth;
  return height > 128 || height < -128 || width > 128 || width < -128;
}

void Prepare(Model& model) {
  if (TooSlowToDraw(model)) return;
  const unsigned long callsBefore = PatternCalls();
  const unsigned faults = PatternFaults();
  const std::int32_t result = model.overlay->Prepare();
  if (Tracing()) std::fprintf(stderr, "  Prepare gave %d\n", result);
  Check(result == 0 || result == 1, "Prepare result");
  CheckNoPlatformObjects();
  if (!model.writer) {
    Check(result == 0, "Prepare without a writer succeeded");
    Check(PatternCalls() == callsBefore, "Prepare without a writer called the platform");
    model.ready = false;
    return;
  }
  // A result of 0 is accepted here with or without a fault set, but it also marks the mask as
  // gone, so later frames must be refused.
  model.ready = result == 1;
  model.mask = model.ready;
  if (!model.ready) return;

  if (model.platform == Platform::Standin || (faults & kFailMeasure)) {
    // The stand-in's glyphs are its own business, and a failed measurement leaves the size to
    // the library: paint whatever mask it holds.
    AdoptLibraryMask(model);
    return;
  }
  // kFailFont is not in this list: without its own font the text is drawn in the stock one, so
  // Prepare may still succeed and the model below falls back to the default 4 by 8 cell.
  Check((faults & (kFailDc | kFailBitmap | kFailTextOut | kFailReadBack)) == 0,
        "Prepare succeeded through a refused step");
  PatternFont font = DefaultPatternFont();
  if (model.fontSet && !(faults & kFailFont)) font = PatternFontFor(model.font);
  model.shape = PatternMask(model.text, font);
  Check(model.shape.height > 0, "Prepare succeeded although no row could be read back");
  const TextMask& inside = OverlaySeam::Mask(Inside(model));
  Check(inside.width == model.shape.width && inside.height == model.shape.height,
        "measured size not the one the platform gave");
  Check(inside.bits != nullptr, "ready without mask bits");
  const ModelMask held =
      MaskFromBits(inside.bits.get(), inside.width, inside.height, inside.stride);
  Check(held.glyph == model.shape.glyph, "mask differs from what the platform drew");
}

void Process(Model& model, InputReader& in) {
  const std::uint8_t how = in.Byte();
  const std::uint8_t seed = in.Byte();
  const ModelLayout layout = LayoutFor(model.width, model.height, model.bitCount);
  const std::uint64_t bytes = FrameBytes(layout);
  // Nothing has been called yet, so leaving here keeps object and model in step; the two bytes
  // above are used up either way.
  if (bytes > kMaxFrameBytes) return;

  const TextOverlay& inside = Inside(model);
  const std::int32_t counterBefore = OverlaySeam::FrameCounter(inside);
  // One value in sixteen of this byte tries a null frame, which must return 0 and leave the
  // counter alone even when the object is ready to paint.
  if (how % 16 == 0) {
    Check(model.overlay->Process(nullptr) == 0, "a null frame was painted");
    Check(OverlaySeam::FrameCounter(inside) == counterBefore, "a null frame was counted");
    return;
  }

  test::GuardedFrame frame(static_cast<std::size_t>(bytes), seed);
  std::vector<std::uint8_t> expected(frame.data(), frame.data() + bytes);
  bool paints = model.ready && model.writer && model.mask;
  if (paints) {
    Placement placement{model.code, model.red, model.green, model.blue, model.x, model.y};
    // PaintExpected both draws into the copy and has the final say on whether this layout and
    // placement are painted at all.
    paints = PaintExpected(layout, placement, model.shape, expected.data());
  }
  const std::int32_t result = model.overlay->Process(frame.data());
  if (Tracing())
    std::fprintf(stderr, "  Process of %llu bytes gave %d\n",
                 static_cast<unsigned long long>(bytes), result);
  Check(result == (paints ? 1 : 0), paints ? "frame refused" : "frame painted");
  Check(frame.SlackIntact(), "bytes before the frame written");
  if (bytes != 0 && std::memcmp(expected.data(), frame.data(), bytes) != 0) {
    std::size_t at = 0;
    while (expected[at] == frame.data()[at]) ++at;
    std::fprintf(stderr,
                 "frame %lldx%lld stride %lld bits %u code %d at %d,%d text %dx%d: byte %zu is "
                 "0x%02X, the model has 0x%02X\n",
                 static_cast<long long>(layout.width), static_cast<long long>(layout.rows),
                 static_cast<long long>(layout.stride), unsigned{layout.bitCount}, model.code,
                 model.x, model.y, model.shape.width, model.shape.height, at, frame.data()[at],
                 expected[at]);
    Fail(paints ? "painted bytes differ from the model" : "refused frame changed");
  }
  if (paints) ++model.painted;
  // The counter is expected to stop at its maximum instead of wrapping: after 2147483648 painted
  // frames it must still read 2147483647.
  const std::int64_t counted =
      std::min<std::int64_t>(model.painted, std::numeric_limits<std::int32_t>::max());
  Check(OverlaySeam::FrameCounter(inside) == counted,
        "frame counter is not the number of painted frames");
}

void Step(Model (&models)[kObjects], int& creations, InputReader& in) {
  static const char* const names[] = {"destroy",  "SetFrameFormat", "SetPixelFormat", "SetText",
                                      "SetColor", "SetPosition",    "SetFont",        "Prepare",
                                      "Process",  "Process",        "Release",        "faults"};
  // One byte gives both choices: 0x27 is 39, so 39 >> 4 = 2 picks object 2 and 39 % 12 = 3 picks
  // SetText. Each high nibble spans sixteen consecutive values, enough to reach all twelve
  // operations on its object.
  const std::uint8_t op = in.Byte();
  Model& model = models[(op >> 4) % kObjects];
  if (Tracing())
    std::fprintf(stderr, "object %d: %s\n", (op >> 4) % kObjects,
                 model.overlay ? names[op % 12] : "create");
  if (!model.overlay) {
    if (creations >= kMaxCreations) return;
    ++creations;
    Create(model, in);
    return;
  }
  switch (op % 12) {
    case 0:
      Destroy(model);
      break;
    case 1: {
      const std::int32_t width = PickInt32(in), height = PickInt32(in);
      const std::uint16_t bitCount = PickBitCount(in, model.code);
      model.overlay->SetFrameFormat(&width, &height, &bitCount);
      model.width = width;
      model.height = height;
      model.bitCount = bitCount;
      break;
    }
    case 2:
      SetPixelFormat(model, PickCode(in));
      break;
    case 3: {
      const TextArgument text = PickText(in);
      model.overlay->SetText(text.source(), text.length);
      model.text = text.Expected();
      if (Tracing()) std::fprintf(stderr, "  %zu characters kept\n", model.text.size());
      const char* const kept = OverlaySeam::Text(Inside(model));
      Check(std::strcmp(kept ? kept : "", model.text.c_str()) == 0,
            "stored text is not the source cut to its length");
      break;
    }
    case 4:
      // Read in separate statements because the order in which call arguments are evaluated is not
      // fixed, and the same input must decode alike everywhere.
      model.red = in.Byte();
      model.green = in.Byte();
      model.blue = in.Byte();
      model.overlay->SetColor(model.red, model.green, model.blue);
      break;
    case 5:
      model.x = PickInt32(in);
      model.y = PickInt32(in);
      model.overlay->SetPosition(model.x, model.y);
      break;
    case 6:
      model.font = PickFont(in);
      model.fontSet = true;
      model.overlay->SetFont(model.font);
      if (Tracing())
        std::fprintf(stderr, "  height %d width %d weight %d charset %u face %.32s\n",
                     model.font.lfHeight, model.font.lfWidth, model.font.lfWeight,
                     unsigned{model.font.lfCharSet}, model.font.lfFaceName);
      break;
    case 7:
      Prepare(model);
      break;
    case 8:
    case 9:
      Process(model, in);
      break;
    case 10:
      model.overlay->Release();
      // Only writer, mask and text are cleared. Code, colour, position, font, frame format and the
      // painted count are expected to outlive Release.
      model.writer = false;
      model.mask = false;
      model.text.clear();
      break;
    default:
      // Faults belong to the one pattern table that its objects share and stay set until the next
      // change. The mask drops the upper two bits, so 0xC1 sets just kFailDc.
      SetPatternFaults(in.Byte() & kAllFaults);
      break;
  }
}

}  // namespace
}  // namespace textburn::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace textburn::fuzz;
  // Each input starts with no faults, calls or leftover pattern objects, so a crashing input can
  // be replayed alone.
  ResetPatternGdi(0);
  InputReader in(data, size);
  Model models[kObjects];
  int creations = 0;
  while (!in.Empty()) Step(models, creations, in);
  for (Model& model : models)
    if (model.overlay) Destroy(model);
  CheckNoPlatformObjects();
  return 0;
}
