// The frei0r filter loaded as hosts load it: found by file name, its entry points looked up,
// and every frame compared with the engine's own painting of the same caption.
#include <dlfcn.h>
#include <frei0r.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "reference_caption.h"

namespace {

using textburn_test::CaptionSettings;

// The filter library, opened once, with one function pointer per f0r_ entry point. Where the
// library can't be opened, handle and the pointers stay null and neither deinit nor dlclose runs,
// so a test must check handle before it calls through the others.
struct Filter {
  void* handle = nullptr;
  int (*init)() = nullptr;
  void (*deinit)() = nullptr;
  void (*get_plugin_info)(f0r_plugin_info_t*) = nullptr;
  void (*get_param_info)(f0r_param_info_t*, int) = nullptr;
  f0r_instance_t (*construct)(unsigned, unsigned) = nullptr;
  void (*destruct)(f0r_instance_t) = nullptr;
  void (*set_param_value)(f0r_instance_t, f0r_param_t, int) = nullptr;
  void (*get_param_value)(f0r_instance_t, f0r_param_t, int) = nullptr;
  void (*update)(f0r_instance_t, double, const uint32_t*, uint32_t*) = nullptr;

  Filter() {
    handle = dlopen(TEXTBURN_FREI0R_FILTER, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    Find(init, "f0r_init");
    Find(deinit, "f0r_deinit");
    Find(get_plugin_info, "f0r_get_plugin_info");
    Find(get_param_info, "f0r_get_param_info");
    Find(construct, "f0r_construct");
    Find(destruct, "f0r_destruct");
    Find(set_param_value, "f0r_set_param_value");
    Find(get_param_value, "f0r_get_param_value");
    Find(update, "f0r_update");
    // f0r_init comes after the lookups, since its own address is among them, and before anything
    // is constructed.
    init();
  }
  // Takes the steps of the constructor back in reverse order: f0r_deinit is code inside the
  // library, so it has to run before dlclose unmaps it.
  ~Filter() {
    if (!handle) return;
    deinit();
    dlclose(handle);
  }
  // F is deduced from the member passed in, so the cast takes the signature declared there. dlsym
  // knows only names: a wrong declaration above would still be found and would go wrong when
  // called. EXPECT_NE records a missing name and lets the other lookups go on, so one run lists
  // them all.
  template <typename F>
  void Find(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(handle, name));
    EXPECT_NE(f, nullptr) << name;
  }
};

// The static is built at the first call and destroyed when the process exits, so the tests in a
// process share one f0r_init and one f0r_deinit. An Instance keeps a reference to it and is local
// to a test, so it is gone before the library closes.
Filter& TheFilter() {
  static Filter filter;
  return filter;
}

// The values are the filter's parameter indices, passed as they are to the get and set calls, so
// the order is part of the contract: a new parameter goes where the filter lists it, and into the
// expected table of DescribesItselfAsAnRgbaFilter at the same place. kParamCount stays last, as it
// sizes that table.
enum Param {
  kText,
  kFont,
  kSize,
  kColour,
  kOpacity,
  kX,
  kY,
  kAlignment,
  kOutline,
  kOutlineColour,
  kBox,
  kBoxPadding,
  kBoxColour,
  kBoxOpacity,
  kLineSpacing,
  kLetterSpacing,
  kXExpression,
  kYExpression,
  kAlphaExpression,
  kEnableExpression,
  kWrap,
  kTransfer,
  kPrimaries,
  kWhiteNits,
  kPhases,
  kParamCount
};

// One caption instance of a fixed frame size, destructed with the scope. The Set overloads wrap a
// plain value in the type frei0r expects for that kind of parameter and pass its address; they
// don't check that the parameter is of that kind.
class Instance {
 public:
  Instance(unsigned width, unsigned height) : filter_(TheFilter()), width_(width), height_(height) {
    // May be null, as for a side of 0. The destructor allows for that, the setters and Update
    // don't look.
    instance_ = filter_.construct(width, height);
  }
  ~Instance() {
    if (instance_) filter_.destruct(instance_);
  }
  f0r_instance_t get() const { return instance_; }

  // The filter is given the address of the char pointer, not of the characters, as frei0r has it
  // for strings. The cast is there because f0r_param_string is a pointer to non-const char. A
  // nullptr argument picks this overload and sends a null string.
  void Set(Param p, const char* s) {
    f0r_param_string value = const_cast<char*>(s);
    filter_.set_param_value(instance_, &value, p);
  }
  // Serves switches too, since a frei0r bool travels as a double: 1.0 is on. Write 0.0 and not 0
  // in a call, because a literal int 0 converts to a null char pointer as readily as to a double
  // and the call would be ambiguous.
  void Set(Param p, double d) { filter_.set_param_value(instance_, &d, p); }
  void Set(Param p, float r, float g, float b) {
    f0r_param_color_t c = {r, g, b};
    filter_.set_param_value(instance_, &c, p);
  }
  void SetPosition(double x, double y) {
    Set(kX, x);
    Set(kY, y);
  }

  // Paints one frame and returns it, leaving the input as it was. The input must hold width times
  // height pixels, since the filter is told only the pointers. Each call also moves the instance's
  // count of updates on, which %{frame} and n read, so tests of those depend on the number and
  // order of calls.
  std::vector<uint32_t> Update(const std::vector<uint32_t>& in, double time = 0.0) {
    // A recognisable fill, so that a pixel the filter leaves unwritten differs from the expected
    // frame instead of passing as black.
    std::vector<uint32_t> out(in.size(), 0xDEADBEEF);
    filter_.update(instance_, time, in.data(), out.data());
    return out;
  }

  unsigned width() const { return width_; }
  unsigned height() const { return height_; }

 private:
  Filter& filter_;
  unsigned width_;
  unsigned height_;
  f0r_instance_t instance_ = nullptr;
};

// An opaque test picture whose colours change from pixel to pixel, so that a shifted, swapped or
// uncopied area shows in a comparison. The casts wrap at 256: at x 60, y 0 the red byte is 300 -
// 256 = 44.
std::vector<uint32_t> Picture(unsigned width, unsigned height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const uint8_t bytes[4] = {static_cast<uint8_t>(x * 5 + y), static_cast<uint8_t>(y * 3),
                                static_cast<uint8_t>(x ^ y), 255};
      // Copied as bytes, so that memory holds R, G, B, A in that order whatever the machine's byte
      // order.
      std::memcpy(&pixels[static_cast<size_t>(y) * width + x], bytes, 4);
    }
  }
  return pixels;
}

// How the frame's signal encodes light, as the engine's frame says it.
struct Encoding {
  textburn_transfer transfer = TEXTBURN_TRANSFER_SDR;
  textburn_primaries primaries = TEXTBURN_PRIMARIES_AUTO;
  float white_nits = 0;
};

// What the engine paints into RGBA bytes (R, G, B, A in memory: frei0r's RGBA8888).
std::vector<uint32_t> Reference(const CaptionSettings& s, unsigned width, unsigned height,
                                std::vector<uint32_t> pixels, const Encoding& encoding = {}) {
  // The pixels came by value, so the engine paints into this function's own copy and the caller's
  // picture can serve again as input. The frame only points into that vector, which has to outlive
  // the paint call.
  textburn_frame frame;
  textburn_frame_init(&frame);
  frame.transfer = encoding.transfer;
  frame.primaries = encoding.primaries;
  frame.white_nits = encoding.white_nits;
  frame.format = TEXTBURN_FORMAT_RGBA;
  frame.width = static_cast<int32_t>(width);
  frame.height = static_cast<int32_t>(height);
  frame.plane[0] = reinterpret_cast<uint8_t*>(pixels.data());
  // In bytes, not pixels: the rows are packed, 4 bytes a pixel, as the filter's frames are.
  frame.stride[0] = static_cast<ptrdiff_t>(width) * 4;
  std::string message;
  EXPECT_TRUE(textburn_test::PaintReference(s, frame, &message)) << message;
  return pixels;
}

TEST(Frei0r, DescribesItselfAsAnRgbaFilter) {
  Filter& f = TheFilter();
  // Fatal, because without a library the pointers used next are null.
  ASSERT_NE(f.handle, nullptr) << dlerror();
  f0r_plugin_info_t info;
  f.get_plugin_info(&info);
  EXPECT_STREQ(info.name, "textburn");
  EXPECT_EQ(info.plugin_type, F0R_PLUGIN_TYPE_FILTER);
  EXPECT_EQ(info.color_model, F0R_COLOR_MODEL_RGBA8888);
  EXPECT_EQ(info.frei0r_version, FREI0R_MAJOR_VERSION);
  // Fatal too: the loop below asks for each index up to kParamCount, which is sound only if the
  // filter has that many.
  ASSERT_EQ(info.num_params, kParamCount);
  const struct {
    const char* name;
    int type;
  } expected[kParamCount] = {
      {"text", F0R_PARAM_STRING},
      {"font", F0R_PARAM_STRING},
      {"size", F0R_PARAM_DOUBLE},
      {"colour", F0R_PARAM_COLOR},
      {"opacity", F0R_PARAM_DOUBLE},
      {"x", F0R_PARAM_DOUBLE},
      {"y", F0R_PARAM_DOUBLE},
      {"alignment", F0R_PARAM_STRING},
      {"outline", F0R_PARAM_DOUBLE},
      {"outline-colour", F0R_PARAM_COLOR},
      {"box", F0R_PARAM_BOOL},
      {"box-padding", F0R_PARAM_DOUBLE},
      {"box-colour", F0R_PARAM_COLOR},
      {"box-opacity", F0R_PARAM_DOUBLE},
      {"line-spacing", F0R_PARAM_DOUBLE},
      {"letter-spacing", F0R_PARAM_DOUBLE},
      {"x-expression", F0R_PARAM_STRING},
      {"y-expression", F0R_PARAM_STRING},
      {"alpha-expression", F0R_PARAM_STRING},
      {"enable-expression", F0R_PARAM_STRING},
      {"wrap", F0R_PARAM_DOUBLE},
      {"transfer", F0R_PARAM_STRING},
      {"primaries", F0R_PARAM_STRING},
      {"white-nits", F0R_PARAM_DOUBLE},
      {"phases", F0R_PARAM_STRING},
  };
  for (int i = 0; i < kParamCount; ++i) {
    f0r_param_info_t p;
    f.get_param_info(&p, i);
    EXPECT_STREQ(p.name, expected[i].name);
    EXPECT_EQ(p.type, expected[i].type) << p.name;
    EXPECT_TRUE(p.explanation && std::strlen(p.explanation) > 10) << p.name;
  }
}

// Hosts that keep doubles within 0..1 (GStreamer's bridge) read the defaults back: they must
// lie within that range.
TEST(Frei0r, DefaultsReadBackWithinTheUnitRange) {
  Instance inst(320, 240);
  ASSERT_NE(inst.get(), nullptr);
  // The parameters held as doubles, the switch kBox among them. Strings follow below and colours
  // have no place here.
  for (Param p : {kSize, kOpacity, kX, kY, kOutline, kBox, kBoxPadding, kBoxOpacity, kLineSpacing,
                  kLetterSpacing, kWrap, kWhiteNits}) {
    // Starts outside the range, so that a getter that writes nothing fails the first check.
    double d = -1;
    TheFilter().get_param_value(inst.get(), &d, p);
    EXPECT_GE(d, 0.0) << p;
    EXPECT_LE(d, 1.0) << p;
  }
  f0r_param_string s = nullptr;
  TheFilter().get_param_value(inst.get(), &s, kFont);
  EXPECT_STREQ(s, "DejaVu Sans");
  TheFilter().get_param_value(inst.get(), &s, kAlignment);
  EXPECT_STREQ(s, "bottom");
  TheFilter().get_param_value(inst.get(), &s, kTransfer);
  EXPECT_STREQ(s, "sdr");
  TheFilter().get_param_value(inst.get(), &s, kPrimaries);
  EXPECT_STREQ(s, "bt2020");
  TheFilter().get_param_value(inst.get(), &s, kPhases);
  EXPECT_STREQ(s, "4");
}

// Only the frame size is given, so this covers a filter as a host first adds it. Update fills its
// output with another value beforehand, so equality means that the whole frame was copied.
TEST(Frei0r, DefaultTextPaintsNothingAndCopiesTheFrame) {
  Instance inst(64, 32);
  const std::vector<uint32_t> in = Picture(64, 32);
  EXPECT_EQ(inst.Update(in), in);
}

// One position and the engine offset it must become. For "right" at 1.0, 0.25 the anchor is the
// middle of the right edge, 320, 120, and the position is 320, 60, so the offset is 0, -60. For
// "bottom-right" at 300, 0.5 the first number is pixels: 300 - 320 = -20 and 120 - 240 = -120.
struct PlacementCase {
  const char* alignment;
  double x, y;
  textburn_anchor anchor;
  textburn_align align;
  int dx, dy;  // for a 320x240 frame
};

// The position is where the caption's alignment point goes: offsets from the engine's anchor
// point of the frame (0, half or whole of each side). Up to 1 a fraction, above 1 pixels.
const PlacementCase kPlacements[] = {
    {"top-left", 0.1, 0.2, TEXTBURN_ANCHOR_TOP_LEFT, TEXTBURN_ALIGN_LEFT, 32, 48},
    {"top", 0.5, 0.0, TEXTBURN_ANCHOR_TOP, TEXTBURN_ALIGN_CENTER, 0, 0},
    {"top-right", 0.9, 0.1, TEXTBURN_ANCHOR_TOP_RIGHT, TEXTBURN_ALIGN_RIGHT, -32, 24},
    {"left", 0.25, 0.5, TEXTBURN_ANCHOR_LEFT, TEXTBURN_ALIGN_LEFT, 80, 0},
    {"center", 0.5, 0.5, TEXTBURN_ANCHOR_CENTER, TEXTBURN_ALIGN_CENTER, 0, 0},
    {"right", 1.0, 0.25, TEXTBURN_ANCHOR_RIGHT, TEXTBURN_ALIGN_RIGHT, 0, -60},
    {"bottom-left", 0.0, 1.0, TEXTBURN_ANCHOR_BOTTOM_LEFT, TEXTBURN_ALIGN_LEFT, 0, 0},
    {"bottom", 0.5, 0.95, TEXTBURN_ANCHOR_BOTTOM, TEXTBURN_ALIGN_CENTER, 0, -12},
    {"bottom-right", 0.75, 0.75, TEXTBURN_ANCHOR_BOTTOM_RIGHT, TEXTBURN_ALIGN_RIGHT, -80, -60},
    {"top-left", 10, 1.5, TEXTBURN_ANCHOR_TOP_LEFT, TEXTBURN_ALIGN_LEFT, 10, 2},
    {"bottom-right", 300, 0.5, TEXTBURN_ANCHOR_BOTTOM_RIGHT, TEXTBURN_ALIGN_RIGHT, -20, -120},
    // British spellings and the names of an edge's middle.
    {"centre", 0.5, 0.5, TEXTBURN_ANCHOR_CENTER, TEXTBURN_ALIGN_CENTER, 0, 0},
    {"bottom-centre", 0.5, 0.95, TEXTBURN_ANCHOR_BOTTOM, TEXTBURN_ALIGN_CENTER, 0, -12},
    {"bottom-center", 0.5, 0.95, TEXTBURN_ANCHOR_BOTTOM, TEXTBURN_ALIGN_CENTER, 0, -12},
    {"top-centre", 0.5, 0.0, TEXTBURN_ANCHOR_TOP, TEXTBURN_ALIGN_CENTER, 0, 0},
    {"centre-left", 0.25, 0.5, TEXTBURN_ANCHOR_LEFT, TEXTBURN_ALIGN_LEFT, 80, 0},
    {"center-right", 1.0, 0.25, TEXTBURN_ANCHOR_RIGHT, TEXTBURN_ALIGN_RIGHT, 0, -60},
};

TEST(Frei0r, EveryAlignmentPlacesTheCaptionAtThePosition) {
  const std::vector<uint32_t> in = Picture(320, 240);
  for (const PlacementCase& c : kPlacements) {
    Instance inst(320, 240);
    // Two lines of unlike length, so that the alignment of the lines within the caption shows as
    // well as the place of the whole.
    inst.Set(kText, "Placed\ntwo lines");
    inst.Set(kAlignment, c.alignment);
    inst.SetPosition(c.x, c.y);
    CaptionSettings s;
    s.text = "Placed\ntwo lines";
    // The size isn't set on the filter, so this is its default: 0.05 of the height, 12 pixels
    // here.
    s.size = 0.05 * 240;
    s.anchor = c.anchor;
    s.align = c.align;
    s.dx = c.dx;
    s.dy = c.dy;
    EXPECT_EQ(inst.Update(in), Reference(s, 320, 240, in)) << c.alignment;
  }
}

// Lengths below 1 are fractions of the frame height, from 1 up pixels; colours and opacities
// pack into the engine's 0xRRGGBBAA.
TEST(Frei0r, EveryParameterReachesTheEngine) {
  const std::vector<uint32_t> in = Picture(320, 240);
  CaptionSettings s;
  s.text = "Hello, frei0r";
  s.font = "DejaVu Serif";
  // The alpha 0x80 is 128, from the opacity 128/255 set below.
  s.fill = 0xFFFF0080;
  s.outline = 2;
  // There is no opacity parameter for the outline: it takes the caption's, hence 0x80 again.
  s.outline_colour = 0x00000080;
  s.box = 4;
  // The box has its own opacity, which the caption's doesn't scale: 0.25 * 255 = 63.75 rounds to
  // 64, 0x40.
  s.box_colour = 0x0000FF40;
  s.anchor = TEXTBURN_ANCHOR_TOP_LEFT;
  s.dx = 32;
  s.dy = 48;

  // The same caption with its lengths given twice, first in pixels, then as fractions of the
  // height 240: 0.1 is 24, 2.0/240 is 2 and 4.0/240 is 4. Both rows must therefore give the same
  // frame.
  struct Lengths {
    double size, outline, padding;
    double pixels;
  } lengths[] = {{24, 2, 4, 24}, {0.1, 2.0 / 240, 4.0 / 240, 24}};
  for (const Lengths& l : lengths) {
    Instance inst(320, 240);
    inst.Set(kText, "Hello, frei0r");
    inst.Set(kFont, "DejaVu Serif");
    inst.Set(kSize, l.size);
    inst.Set(kColour, 1.0f, 1.0f, 0.0f);
    inst.Set(kOpacity, 128.0 / 255);
    inst.SetPosition(0.1, 0.2);
    inst.Set(kAlignment, "top-left");
    inst.Set(kOutline, l.outline);
    inst.Set(kOutlineColour, 0.0f, 0.0f, 0.0f);
    inst.Set(kBox, 1.0);
    inst.Set(kBoxPadding, l.padding);
    inst.Set(kBoxColour, 0.0f, 0.0f, 1.0f);
    inst.Set(kBoxOpacity, 0.25);
    s.size = l.pixels;
    EXPECT_EQ(inst.Update(in), Reference(s, 320, 240, in)) << "size " << l.size;
  }
}

// An HDR frame's transfer, primaries and white reach the engine's frame: fractions up to 1 are
// of 10000 cd/m2, above 1 cd/m2; SDR keeps the colours' code values whatever the white.
TEST(Frei0r, TransferPrimariesAndWhiteReachTheFrame) {
  const std::vector<uint32_t> in = Picture(200, 60);
  CaptionSettings s;
  s.text = "HDR white";
  s.size = 24;
  s.fill = 0xFFD700FF;  // gold: the primaries change it
  s.box = 2;
  s.box_colour = 0x808080C0;
  const struct {
    const char* transfer;
    const char* primaries;  // null: the default
    double whiteNits;       // 0: the default
    // What the filter should hand to the engine. In the first row the defaults must come out as
    // BT.2020 and 203 cd/m2, and in the third 0.1 of 10000 is 1000.
    Encoding engine;
  } cases[] = {
      {"pq", nullptr, 0, {TEXTBURN_TRANSFER_PQ, TEXTBURN_PRIMARIES_BT2020, 203}},
      {"hlg", "bt709", 100, {TEXTBURN_TRANSFER_HLG, TEXTBURN_PRIMARIES_BT709, 100}},
      {"pq", "bt2020", 0.1, {TEXTBURN_TRANSFER_PQ, TEXTBURN_PRIMARIES_BT2020, 1000}},
      {"sdr", "bt709", 1000, {TEXTBURN_TRANSFER_SDR, TEXTBURN_PRIMARIES_BT709, 1000}},
  };
  // The same caption painted with the default Encoding, as the yardstick for what the transfer
  // changes.
  const std::vector<uint32_t> sdr = Reference(s, 200, 60, in);
  for (const auto& c : cases) {
    Instance inst(200, 60);
    inst.Set(kText, "HDR white");
    inst.Set(kSize, 24.0);
    // 215 is 0xD7, the green of the gold above; likewise 128 is 0x80 and 192 is 0xC0 for the box.
    inst.Set(kColour, 1.0f, 215.0f / 255, 0.0f);
    // Placement is set explicitly because the filter's default alignment is the bottom one.
    inst.Set(kAlignment, "top-left");
    inst.SetPosition(0, 0);
    inst.Set(kBox, 1.0);
    inst.Set(kBoxPadding, 2.0);
    inst.Set(kBoxColour, 128.0f / 255, 128.0f / 255, 128.0f / 255);
    inst.Set(kBoxOpacity, 192.0 / 255);
    inst.Set(kTransfer, c.transfer);
    if (c.primaries) inst.Set(kPrimaries, c.primaries);
    if (c.whiteNits > 0) inst.Set(kWhiteNits, c.whiteNits);
    const std::string name = std::string(c.transfer) + " " + (c.primaries ? c.primaries : "") +
                             " " + std::to_string(c.whiteNits);
    const std::vector<uint32_t> out = inst.Update(in);
    EXPECT_EQ(out, Reference(s, 200, 60, in, c.engine)) << name;
    if (c.engine.transfer == TEXTBURN_TRANSFER_SDR) {
      EXPECT_EQ(out, sdr) << name;
    } else {
      // Equality with the reference alone would also hold if the encoding had no effect on either
      // side, so an HDR frame must differ from the SDR one as well.
      EXPECT_NE(out, sdr) << name;
    }
  }
}

// The expressions read the host's time and the count of updates: each frame is the engine's
// caption with the same expressions at that time; a bad expression is refused and the old one
// kept.
TEST(Frei0r, ExpressionsMoveFadeAndShowByTheHostsTime) {
  const std::vector<uint32_t> in = Picture(240, 80);
  Instance inst(240, 80);
  inst.Set(kText, "Ticker");
  inst.Set(kSize, 20.0);
  inst.Set(kXExpression, "w-mod(t*100,w+150)");
  inst.Set(kYExpression, "10+n/4");
  inst.Set(kAlphaExpression, "if(lt(t,1),t,1)");
  inst.Set(kEnableExpression, "lt(n,10)");
  inst.Set(kXExpression, "w-mod(t*100");  // refused: the old one stays
  f0r_param_string kept = nullptr;
  TheFilter().get_param_value(inst.get(), &kept, kXExpression);
  EXPECT_STREQ(kept, "w-mod(t*100,w+150)");
  CaptionSettings s;
  s.text = "Ticker";
  s.size = 20;
  // No alignment was set on the filter, so its default "bottom" applies, which is this anchor with
  // centred lines.
  s.anchor = TEXTBURN_ANCHOR_BOTTOM;
  s.align = TEXTBURN_ALIGN_CENTER;
  for (int n = 0; n < 12; ++n) {
    // Runs from 0.3 to 1.4, so the fade is seen both rising and, from n = 7 on, held at 1.
    const double t = 0.3 + n * 0.1;
    std::vector<uint32_t> expected = in;
    // The enable expression lt(n,10) holds for updates 0 to 9; the last two must return the input
    // untouched.
    if (n < 10) {
      // The expressions worked out in C++: at n = 2, t is 0.5, so x is 240 - 50 = 190, y is 10.5
      // and the opacity 0.5.
      s.x = 240 - std::fmod(t * 100, 240 + 150);
      s.y = 10 + n / 4.0;
      s.opacity = t < 1 ? t : 1;
      expected = Reference(s, 240, 80, in);
    }
    // Exactly one update per turn, painted or not, keeps the filter's n in step with the loop's.
    EXPECT_EQ(inst.Update(in, t), expected) << "update " << n;
  }
}

// melt passes the text as written: the two characters \n start a line, as on the command line.
TEST(Frei0r, BackslashNStartsALineAndSpacingReachesTheEngine) {
  const std::vector<uint32_t> in = Picture(200, 120);
  Instance inst(200, 120);
  // The doubled backslash puts a backslash and an n into the string, not a line feed.
  inst.Set(kText, "two\\nlines");
  inst.Set(kSize, 20.0);
  inst.Set(kAlignment, "top-left");
  // Above 1, so pixels: the same 4 as dx and dy below.
  inst.SetPosition(4.0, 4.0);
  inst.Set(kLineSpacing, 1.5);
  inst.Set(kLetterSpacing, 2.0);
  CaptionSettings s;
  s.text = "two\nlines";
  s.size = 20;
  s.dx = s.dy = 4;
  s.line_spacing = 1.5;
  s.letter_spacing = 2;
  EXPECT_EQ(inst.Update(in), Reference(s, 200, 120, in));

  // Wrapped at a fraction of the frame's width, then in pixels, then not.
  inst.Set(kText, "a caption long enough to wrap");
  s.text = "a caption long enough to wrap";
  s.wrap = TEXTBURN_WRAP_WORD_CHAR;
  for (double wrap : {0.5, 150.0}) {
    inst.Set(kWrap, wrap);
    // 0.5 of the width 200 is 100 pixels; 150 is taken as it stands.
    s.wrap_width = wrap < 1 ? 100 : 150;
    EXPECT_EQ(inst.Update(in), Reference(s, 200, 120, in)) << "wrap " << wrap;
  }
  // The same instance goes from wrapped to unwrapped, so a width kept from the call before would
  // show here.
  inst.Set(kWrap, 0.0);
  s.wrap = TEXTBURN_WRAP_NONE;
  EXPECT_EQ(inst.Update(in), Reference(s, 200, 120, in)) << "no wrap";
}

// The library's fields, from the count of updates and the host's time; "%%" is a percent sign.
TEST(Frei0r, FieldsChangePerFrame) {
  const std::vector<uint32_t> in = Picture(200, 40);
  Instance inst(200, 40);
  inst.Set(kText, "f%{frame} t%{time} %{timecode} 5%%");
  inst.Set(kSize, 16.0);
  inst.Set(kAlignment, "top-left");
  inst.SetPosition(0, 0);
  const struct {
    double time;
    const char* text;
  } frames[] = {
      {0.0, "f0 t0.000 --:--:--:-- 5%"},
      {0.04, "f1 t0.040 --:--:--:-- 5%"},
      {61.5, "f2 t61.500 --:--:--:-- 5%"},
  };
  for (const auto& frame : frames) {
    CaptionSettings s;
    s.text = frame.text;
    s.size = 16;
    EXPECT_EQ(inst.Update(in, frame.time), Reference(s, 200, 40, in)) << frame.text;
  }
}

// Here input and output are one buffer, so the filter is called directly: Instance::Update always
// paints into a new vector.
TEST(Frei0r, PaintsInPlaceWhenTheFramesAreOne) {
  Instance inst(96, 64);
  inst.Set(kText, "same");
  inst.Set(kAlignment, "center");
  inst.SetPosition(0.5, 0.5);
  std::vector<uint32_t> frame = Picture(96, 64);
  CaptionSettings s;
  s.text = "same";
  s.size = 0.05 * 64;
  s.anchor = TEXTBURN_ANCHOR_CENTER;
  s.align = TEXTBURN_ALIGN_CENTER;
  // Has to be made before the update, which overwrites the picture it starts from.
  const std::vector<uint32_t> expected = Reference(s, 96, 64, frame);
  TheFilter().update(inst.get(), 0.0, frame.data(), frame.data());
  EXPECT_EQ(frame, expected);
}

// A font value that is a path must act as the engine's font_file, not as a family name. The test
// needs this file installed at this place.
TEST(Frei0r, AFontFileByPath) {
  Instance inst(200, 60);
  inst.Set(kText, "file");
  inst.Set(kFont, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
  inst.Set(kSize, 20.0);
  inst.Set(kAlignment, "top-left");
  inst.SetPosition(0, 0);
  CaptionSettings s;
  s.text = "file";
  s.font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  s.size = 20;
  const std::vector<uint32_t> in = Picture(200, 60);
  EXPECT_EQ(inst.Update(in), Reference(s, 200, 60, in));
}

// Values a host may send that mean nothing: ignored, the caption painted as before, no crash.
TEST(Frei0r, BadValuesChangeNothing) {
  Instance inst(160, 90);
  inst.Set(kText, "steady");
  inst.Set(kSize, 18.0);
  inst.Set(kAlignment, "top-left");
  inst.SetPosition(0, 0);
  CaptionSettings s;
  s.text = "steady";
  s.size = 18;
  const std::vector<uint32_t> in = Picture(160, 90);
  // The caption with only the good values. The bad ones are all sent before a single update, so a
  // mismatch says that one of them took effect, not which.
  const std::vector<uint32_t> expected = Reference(s, 160, 90, in);
  inst.Set(kAlignment, "middle");
  inst.Set(kAlignment, nullptr);
  // The byte 0xFF can't occur in valid UTF-8. The next two texts fail as fields instead: one has
  // an unknown name, the other no closing brace.
  inst.Set(kText, "bad \xFF");
  inst.Set(kText, "%{frames}");
  inst.Set(kText, "%{frame");
  inst.Set(kSize, std::nan(""));
  inst.Set(kFont, "/nonexistent/font.ttf");
  // Here the pointer to the value is null, where the alignment above was a valid pointer to a null
  // string.
  TheFilter().set_param_value(inst.get(), nullptr, kText);
  double unused = 1;
  // Indices on either side of the valid range, 0 to kParamCount - 1.
  TheFilter().set_param_value(inst.get(), &unused, 99);
  TheFilter().set_param_value(inst.get(), &unused, -1);
  EXPECT_EQ(inst.Update(in), expected);
  EXPECT_EQ(TheFilter().construct(0, 10), nullptr);
}

// What the filter writes to standard error while it lives (the filter reports there).
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()) {
    // Sends text already buffered to its old destination, so that it doesn't land in the capture.
    std::fflush(stderr);
    saved_ = dup(2);
    dup2(fileno(file_), 2);
  }
  ~StderrCapture() {
    Restore();
    std::fclose(file_);
  }
  // Ends the capture before reading, so that what is still buffered reaches the file and later
  // messages go to the real standard error again.
  std::string Text() {
    Restore();
    std::string text;
    std::rewind(file_);
    // c is an int so that a byte 0xFF in a message isn't mistaken for EOF.
    for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  void Restore() {
    // Makes a second call harmless: Text and the destructor both come through here, and the saved
    // descriptor must be put back and closed once.
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  std::FILE* file_;
  int saved_ = -1;
};

// Hosts such as melt set every parameter before every frame: a refused value is reported once,
// and again only after another value was set in between.
TEST(Frei0r, ARefusedValueIsReportedOnceNotPerFrame) {
  Instance inst(64, 32);
  inst.Set(kText, "steady");
  StderrCapture capture;
  for (int frame = 0; frame < 5; ++frame) {
    // Frames 0 to 2 repeat one bad text, which counts as one report; frames 3 and 4 set a good
    // one, which clears the way for the report after the loop.
    inst.Set(kText, frame < 3 ? "bad \xFF" : "fine");
    inst.Set(kFont, "/nonexistent/font.ttf");
    inst.Set(kAlignment, "middle");
    inst.Set(kXExpression, "w+");
    inst.Set(kTransfer, "hdr10");
    inst.Set(kWhiteNits, 0.0);
    inst.Update(Picture(64, 32), frame / 25.0);
  }
  inst.Set(kText, "bad \xFF");  // after "fine": a change, so reported again
  const std::string text = capture.Text();
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(0, end).substr(at));
  }
  // Six refused parameters in the first frame, nothing in the next four, and the text once more at
  // the end make 7. Fatal, since the lines are indexed below.
  ASSERT_EQ(lines.size(), 7u) << text;
  // rfind from position 0 can match only at the start, so this tests for a prefix and leaves the
  // rest of the message free.
  EXPECT_EQ(lines[0].rfind("textburn: text: invalid UTF-8", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("textburn: font: ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("textburn: alignment \"middle\" is not one of", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3].rfind("textburn: x-expression: ", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4], "textburn: transfer \"hdr10\" is not one of sdr, pq, hlg");
  // The value kept is the default as a fraction: 0.0203 of 10000 is 203 cd/m2.
  EXPECT_EQ(lines[5],
            "textburn: white-nits 0 is neither a fraction above 0 nor 1 to 10000 cd/m2; it stays "
            "0.0203");
  EXPECT_EQ(lines[6].rfind("textburn: text: invalid UTF-8", 0), 0u) << lines[6];
}

// phases sets the grid the expressions' places are rounded to: fifths across hold steps of 0.4
// pixels where quarters show 0.5, one phase down puts 10.5 on row 11. A value that is not N or
// NxM within the limits is told once and keeps the grid.
TEST(Frei0r, PhasesSetTheGridTheExpressionsAreRoundedTo) {
  const std::vector<uint32_t> in = Picture(160, 60);
  Instance inst(160, 60);
  inst.Set(kText, "Glide");
  inst.Set(kSize, 18.0);
  inst.Set(kXExpression, "20+n*0.4");
  inst.Set(kYExpression, "10.5");
  inst.Set(kPhases, "5x1");
  StderrCapture capture;
  // Each value is sent once and differs from the one before, so each earns its own line, in this
  // order. "8x9" is within 16 on both sides but makes 72 phases, over the limit of 64, and so gets
  // the other message.
  for (const char* bad : {"0", "17", "4x", "x4", "5x1x1", "+5", "", "8x9"}) inst.Set(kPhases, bad);
  const std::string errors = capture.Text();
  f0r_param_string kept = nullptr;
  TheFilter().get_param_value(inst.get(), &kept, kPhases);
  EXPECT_STREQ(kept, "5x1");
  CaptionSettings s;
  s.text = "Glide";
  s.size = 18;
  s.anchor = TEXTBURN_ANCHOR_BOTTOM;
  s.align = TEXTBURN_ALIGN_CENTER;
  s.y = 10.5;
  s.phases_across = 5;
  s.phases_down = 1;
  // Quarters across put 20.4, 20.8, 21.2 and 21.6 elsewhere; 20 and 22 alike.
  int unlikeQuarters = 0;
  for (int n = 0; n < 6; ++n) {
    s.x = 20 + n * 0.4;
    const std::vector<uint32_t> expected = Reference(s, 160, 60, in);
    // The same caption on a grid of quarters, painted only to show that the grid matters: if the
    // phases were ignored throughout, the comparison with the filter would still hold.
    CaptionSettings quarters = s;
    quarters.phases_across = 4;
    // Adds 1 where the two grids give different pixels. At n = 1 fifths keep 20.4, while quarters
    // round it to 20.5.
    unlikeQuarters += expected != Reference(quarters, 160, 60, in);
    EXPECT_EQ(inst.Update(in, n / 25.0), expected) << "update " << n;
  }
  EXPECT_EQ(unlikeQuarters, 4);
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = errors.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(errors.substr(at, end - at));
  ASSERT_EQ(lines.size(), 8u) << errors;
  EXPECT_EQ(lines[0],
            "textburn: phases \"0\" is not N or NxM phases of a pixel, 1 to 16 each and at most 64 "
            "together");
  EXPECT_EQ(lines[7], "textburn: phases: phases across times phases down must be at most 64");
}

}  // namespace
