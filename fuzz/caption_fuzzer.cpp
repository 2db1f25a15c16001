// Drives one caption through the C interface with whatever calls and values the input decodes
// to: arbitrary bytes as UTF-8 text, fonts by pattern and by file, sizes, styles, placements,
// and paints into frames of every format that end against no-access pages. A call that fails
// must leave a one-line message; a paint that fails must leave the frame as it was; a paint
// that succeeds on a single-plane frame must leave every byte outside the queried extent as it
// was. A caption placed by a position or by expressions of time the fuzzer evaluates itself must
// have its block where its own rounding to the phases set puts it. Any mismatch aborts.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/input_reader.h"
#include "support/guarded_frame.h"
#include "textburn/caption.h"

namespace textburn::fuzz {
namespace {

// Glyphs are rasterised at up to this size: larger ones only slow the search.
constexpr int kMaxFuzzSize = 160;
// Positive sides are drawn as 1 + U16 % 300, so they run from 1 to 300 and a plane stays small
// enough to copy and compare on every paint.
constexpr int kMaxFrameSide = 300;

// Aborting, rather than returning, is what makes the fuzzing engine record the current input as a
// crash.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "caption fuzzer check failed: %s\n", what);
  std::abort();
}

// An ordinary function instead of assert, so the checks stay in builds that define NDEBUG.
void Check(bool condition, const char* what) {
  if (!condition) Fail(what);
}

// The environment is read on the first call and the answer kept, so a run without tracing pays one
// test per call.
bool Tracing() {
  static const bool tracing = std::getenv("TEXTBURN_FUZZ_TRACE") != nullptr;
  return tracing;
}

// Where a caller traces before it enters the library, the line is already out if that call
// crashes, since stderr is not buffered.
void Trace(const char* call, long a = 0, long b = 0) {
  if (Tracing()) std::fprintf(stderr, "%s %ld %ld\n", call, a, b);
}

// Every status has a message, every success an empty one.
void CheckStatus(textburn_caption* caption, textburn_status status) {
  // The message belongs to the caption's latest call, so a status has to be checked before
  // anything else is called on the same caption.
  const char* message = textburn_caption_last_error(caption);
  Check(message != nullptr, "null message");
  if (status == TEXTBURN_OK) {
    // The caption is reused from step to step, so this also catches a message left behind by an
    // earlier failure.
    Check(message[0] == '\0', "a message after success");
  } else {
    Check(message[0] != '\0', "no message after a failure");
    Check(std::strchr(message, '\n') == nullptr, "a message of more than one line");
  }
}

// The first byte picks the size class and the following ones the value, so small offsets that keep
// text in the frame come up as often as extreme ones. The bytes 4 and 0xFB give class 0 and the
// offset -5.
std::int32_t PickOffset(InputReader& in) {
  switch (in.Byte() % 4) {
    case 0:
      return static_cast<std::int8_t>(in.Byte());
    case 1:
      return static_cast<std::int16_t>(in.U16());
    case 2:
      return in.Byte() & 1 ? INT32_MAX : INT32_MIN;
    default:
      return static_cast<std::int32_t>(in.U32());
  }
}

// Picks below 200 take a table colour, which costs the input one byte: 7 gives entry 7 % 5 = 2.
// The other 56 values read a full 32-bit colour.
textburn_rgba PickColour(InputReader& in) {
  static const textburn_rgba kColours[] = {0xFFFFFFFF, 0x000000FF, 0xC8643280, 0x00000000,
                                           0x20E0F0FF};
  const std::uint8_t pick = in.Byte();
  return pick < 200 ? kColours[pick % 5] : in.U32();
}

const textburn_format kFormats[] = {TEXTBURN_FORMAT_PAL8,
                                    TEXTBURN_FORMAT_RGB555,
                                    TEXTBURN_FORMAT_RGB565,
                                    TEXTBURN_FORMAT_BGR24,
                                    TEXTBURN_FORMAT_BGRX,
                                    TEXTBURN_FORMAT_RGB24,
                                    TEXTBURN_FORMAT_RGBX,
                                    TEXTBURN_FORMAT_XRGB,
                                    TEXTBURN_FORMAT_XBGR,
                                    TEXTBURN_FORMAT_BGRA,
                                    TEXTBURN_FORMAT_RGBA,
                                    TEXTBURN_FORMAT_ARGB,
                                    TEXTBURN_FORMAT_ABGR,
                                    TEXTBURN_FORMAT_GRAY8,
                                    TEXTBURN_FORMAT_I420,
                                    TEXTBURN_FORMAT_YV12,
                                    TEXTBURN_FORMAT_NV12,
                                    TEXTBURN_FORMAT_NV21,
                                    TEXTBURN_FORMAT_I422,
                                    TEXTBURN_FORMAT_I444,
                                    TEXTBURN_FORMAT_YUY2,
                                    TEXTBURN_FORMAT_UYVY,
                                    TEXTBURN_FORMAT_I420_10LE,
                                    TEXTBURN_FORMAT_P010,
                                    TEXTBURN_FORMAT_I422_10LE,
                                    TEXTBURN_FORMAT_I444_10LE,
                                    TEXTBURN_FORMAT_I420_12LE,
                                    TEXTBURN_FORMAT_Y210,
                                    TEXTBURN_FORMAT_V210,
                                    TEXTBURN_FORMAT_X2RGB10,
                                    TEXTBURN_FORMAT_X2BGR10,
                                    static_cast<textburn_format>(0),
                                    static_cast<textburn_format>(99)};

// The least row length and row count of each plane, in bytes.
struct PlaneShape {
  std::int64_t rowBytes = 0;
  std::int64_t rows = 0;
};

// The planes of a format the table knows as ffmpeg lays them out, else one of 4-byte pixels.
int Planes(textburn_format format, std::int32_t w, std::int32_t h, PlaneShape shape[3]) {
  textburn_buffer_planes planes;
  if (textburn_format_planes(format, w, h, TEXTBURN_BUFFER_FFMPEG, &planes) != TEXTBURN_OK) {
    shape[0] = {4 * std::int64_t{w}, h};
    return 1;
  }
  const int count = textburn_format_get_info(format)->planes;
  for (int p = 0; p < count; ++p)
    shape[p] = {static_cast<std::int64_t>(planes.stride[p]), planes.rows[p]};
  return count;
}

// A frame of the format on guarded planes: exactly as large as its strides need.
struct FuzzFrame {
  textburn_frame frame{};
  // These own the memory that frame.plane points into, so the FuzzFrame must outlive the paint.
  // Entries the format does not use stay null, and CheckPaint passes over them.
  std::unique_ptr<test::GuardedFrame> planes[3];
  // Each plane's bytes as they were before the paint, row padding included.
  std::vector<std::uint8_t> before[3];
  std::int64_t padding = 0;
  // The result of SinglePlaneBytes: 0 for YUV and unlisted formats, which are then neither laid
  // out bottom-up nor checked against an extent.
  int singleBytes = 0;
};

void MakeFrame(InputReader& in, FuzzFrame* out) {
  textburn_frame_init(&out->frame);
  textburn_frame& f = out->frame;
  f.format = kFormats[in.Byte() % (sizeof kFormats / sizeof kFormats[0])];
  // Sizes the memory cannot hold are not tried: no host could hand them over. Zero and
  // negative ones are.
  f.width =
      in.Byte() % 8 == 0 ? -static_cast<std::int32_t>(in.U16()) : 1 + in.U16() % kMaxFrameSide;
  f.height =
      in.Byte() % 8 == 0 ? -static_cast<std::int32_t>(in.U16()) : 1 + in.U16() % kMaxFrameSide;
  f.matrix = static_cast<textburn_matrix>(in.Byte() % 5);
  f.range = static_cast<textburn_range>(in.Byte() % 3);
  f.palette_index = in.Byte() % 16 == 0 ? static_cast<std::int32_t>(in.U32()) : in.Byte();
  const bool bottomUp = in.Byte() & 1;
  out->padding = in.Byte() % 5;
  const std::int64_t w = f.width > 0 && f.width <= kMaxFrameSide ? f.width : 1;
  const std::int64_t h = f.height > 0 && f.height <= kMaxFrameSide ? f.height : 1;
  PlaneShape shape[3];
  const int planes =
      Planes(f.format, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), shape);
  // Bytes per pixel of a single-plane RGB, grey or palette format; 0 for the others.
  const textburn_format_info* info = textburn_format_get_info(f.format);
  out->singleBytes = info && info->bottom_up ? info->block_bytes[0] : 0;
  for (int p = 0; p < planes; ++p) {
    const std::int64_t stride = shape[p].rowBytes + out->padding;
    const std::size_t bytes = static_cast<std::size_t>(stride * shape[p].rows);
    out->planes[p] =
        std::make_unique<test::GuardedFrame>(bytes, static_cast<std::uint8_t>(0x5A + p));
    std::uint8_t* data = out->planes[p]->data();
    // Only RGB and grey frames may be bottom-up.
    const bool up = bottomUp && out->singleBytes;
    f.plane[p] = up ? data + (shape[p].rows - 1) * stride : data;
    f.stride[p] = up ? -stride : stride;
    out->before[p].assign(data, data + bytes);
  }
  if (in.Byte() % 32 == 0) f.plane[in.Byte() % 3] = nullptr;
}

// Expects the status of the caption's latest call and a frame unchanged since MakeFrame except by
// that call. The checks on the message, the slack and refused paints hold for every format; the
// last one needs an extent and whole-byte pixels.
void CheckPaint(textburn_caption* caption, textburn_status status, const FuzzFrame& frame,
                bool haveExtent, const textburn_rect& extent) {
  CheckStatus(caption, status);
  for (int p = 0; p < 3; ++p) {
    if (!frame.planes[p]) continue;
    Check(frame.planes[p]->SlackIntact(), "a write before a plane");
    const std::uint8_t* data = frame.planes[p]->data();
    if (status != TEXTBURN_OK) {
      Check(std::memcmp(data, frame.before[p].data(), frame.before[p].size()) == 0,
            "a refused paint wrote to the frame");
    }
  }
  // singleBytes is the divisor below, so 0 must leave here. In the YUV formats a chroma byte may
  // also serve several columns, so a byte has no single column to test.
  if (status != TEXTBURN_OK || !frame.singleBytes || !haveExtent) return;
  // Outside the extent (and in every row's padding) nothing changes.
  const textburn_frame& f = frame.frame;
  const std::int64_t stride = f.stride[0] < 0 ? -f.stride[0] : f.stride[0];
  const std::uint8_t* data = frame.planes[0]->data();
  for (std::int64_t row = 0; row < f.height; ++row) {
    // Rows are counted from the top of the picture, while data starts at the lowest address: in a
    // bottom-up frame of four rows, picture row 0 is stored row 3.
    const std::int64_t stored = f.stride[0] < 0 ? f.height - 1 - row : row;
    // Summed in 64 bits, because y plus height may pass the int32 range.
    const bool rowInside = row >= extent.y && row < std::int64_t{extent.y} + extent.height;
    for (std::int64_t byte = 0; byte < stride; ++byte) {
      // Byte 7 of a three-byte format lies in column 2. At width 5, padding bytes 15 and 16 give
      // column 5, which is never inside, so they must be unchanged too.
      const std::int64_t column = byte / frame.singleBytes;
      const bool inside = rowInside && column < f.width && column >= extent.x &&
                          column < std::int64_t{extent.x} + extent.width;
      if (inside) continue;
      const std::size_t at = static_cast<std::size_t>(stored * stride + byte);
      if (data[at] != frame.before[0][at]) Fail("a byte outside the extent changed");
    }
  }
}

// What the fuzzer knows of the caption's motion, kept apart from the library: the phases (the
// last ones accepted), whether it is mono (mono captions take whole pixels), the time, and each
// axis's place as a function of time where the last call that set it is one the model can
// evaluate. Every value here is a dyadic fraction of few bits, so the products the engine forms
// are exact and the model need not repeat its order of operations.
struct MotionModel {
  struct Axis {
    bool known = false;
    double constant = 0, perSecond = 0, perFrame = 0;  // constant + perSecond*t + perFrame*n
  };
  std::int32_t across = 4, down = 4;
  bool mono = false;
  std::int64_t frame = 0;
  double seconds = 0;
  Axis x, y;
};

// The pixel the block's left (or top) edge lands on: the value rounded to the nearest
// 1/phases (halves up), then floored to a whole pixel.
std::int64_t ModelPixel(const MotionModel::Axis& axis, const MotionModel& model,
                        std::int32_t phases) {
  const double value = axis.constant + axis.perSecond * model.seconds +
                       axis.perFrame * static_cast<double>(model.frame);
  const auto steps = static_cast<std::int64_t>(std::floor(value * phases + 0.5));
  return steps >= 0 ? steps / phases : -((-steps + phases - 1) / phases);
}

void CheckBlock(textburn_caption* caption, const MotionModel& model) {
  textburn_rect block{};
  Check(textburn_caption_get_block(caption, 640, 360, &block) == TEXTBURN_OK, "no block");
  // An empty block is an empty text or a caption hidden by its alpha or enable.
  if (block.width <= 0 || block.height <= 0) return;
  if (model.x.known && block.x != ModelPixel(model.x, model, model.mono ? 1 : model.across))
    Fail("the block's left edge is not at the phase the position rounds to");
  if (model.y.known && block.y != ModelPixel(model.y, model, model.mono ? 1 : model.down))
    Fail("the block's top edge is not at the phase the position rounds to");
}

// Phases mostly within the limits, and a few past each of them.
std::int32_t PickPhases(InputReader& in) {
  const std::uint8_t pick = in.Byte();
  if (pick < 224) return 1 + pick % 6;
  if (pick < 248) return static_cast<std::int32_t>(pick % 20) - 2;
  return static_cast<std::int32_t>(in.U32());
}

void Motion(textburn_caption* caption, InputReader& in, MotionModel* model) {
  // Positions and times of few bits, so that the model's arithmetic is exact.
  static const double kPlaces[] = {0, 10.125, -3.5, 7.875, 0.5, 100.375, -0.625, 1e7 + 0.25};
  static const double kTimes[] = {0, 0.5, 1.25, 3.75, 100.125, -2.5, 4.0625, 60.375};
  // Expressions of t and n with the model's coefficients; the last few it does not evaluate.
  struct Source {
    const char* text;
    double constant, perSecond, perFrame;
    bool known;
  };
  static const Source kSources[] = {{"12.375", 12.375, 0, 0, true},
                                    {"t*4.5", 0, 4.5, 0, true},
                                    {"n/4", 0, 0, 0.25, true},
                                    {"-0.125-t*3", -0.125, -3, 0, true},
                                    {"n*0.75+t/8", 0, 0.125, 0.75, true},
                                    {"w-mod(t*100,w+tw)", 0, 0, 0, false},
                                    {"0/0", 0, 0, 0, false},
                                    {"", 0, 0, 0, false}};
  static const char* const kOpacities[] = {"if(lt(t,1),t,1)", "between(t,2,5)", "0", "", "0.5"};
  static const char* const kBad[] = {"t*", "sin(", "nosuch", "1+(2"};
  textburn_status status = TEXTBURN_OK;
  switch (in.Byte() % 6) {
    case 0: {
      const std::int32_t across = PickPhases(in), down = PickPhases(in);
      status = textburn_caption_set_phases(caption, across, down);
      const bool fits = across >= 1 && across <= 16 && down >= 1 && down <= 16 &&
                        std::int64_t{across} * down <= 64;
      Trace("set_phases", across, down);
      if (!fits) Check(status == TEXTBURN_ERROR_ARGUMENT, "phases past the limits taken");
      // Within the limits only the memory or the size limit may refuse them.
      if (fits) {
        Check(status == TEXTBURN_OK || status == TEXTBURN_ERROR_NO_MEMORY ||
                  status == TEXTBURN_ERROR_TOO_LARGE,
              "phases within the limits refused");
      }
      if (status == TEXTBURN_OK) {
        model->across = across;
        model->down = down;
      }
      break;
    }
    case 1: {
      const std::uint8_t pick = in.Byte();
      const double x = pick & 0x80 ? NAN : kPlaces[pick % 8];
      const double y = pick & 0x40 ? (pick & 0x20 ? INFINITY : NAN) : kPlaces[pick / 8 % 8];
      status = textburn_caption_set_position(caption, x, y);
      Trace("set_position", pick, status);
      Check((status == TEXTBURN_ERROR_ARGUMENT) == std::isinf(y), "an infinite position taken");
      if (status == TEXTBURN_OK) {
        model->x = {!std::isnan(x), x, 0, 0};
        model->y = {!std::isnan(y), y, 0, 0};
      }
      break;
    }
    case 2: {
      const std::uint8_t pick = in.Byte();
      const double seconds = pick == 255 ? INFINITY : kTimes[pick % 8];
      const std::int64_t frame = static_cast<std::int16_t>(in.U16());
      status = textburn_caption_set_time(caption, frame, seconds);
      Trace("set_time", static_cast<long>(frame), pick);
      Check((status == TEXTBURN_OK) == std::isfinite(seconds), "a time taken or refused wrongly");
      if (status == TEXTBURN_OK) {
        model->frame = frame;
        model->seconds = seconds;
      }
      break;
    }
    case 3: {
      // The top bit picks the y axis, the next a source that cannot be parsed.
      const std::uint8_t pick = in.Byte();
      const bool down = pick & 0x80;
      const Source& source = kSources[pick % 8];
      const char* text = pick & 0x40 ? kBad[pick % 4] : source.text;
      status = down ? textburn_caption_set_y_expr(caption, text)
                    : textburn_caption_set_x_expr(caption, text);
      Trace("set_xy_expr", pick, status);
      if (pick & 0x40) Check(status == TEXTBURN_ERROR_EXPRESSION, "a bad expression taken");
      if (status == TEXTBURN_OK) {
        const MotionModel::Axis axis{source.known, source.constant, source.perSecond,
                                     source.perFrame};
        (down ? model->y : model->x) = axis;
      }
      break;
    }
    case 4: {
      const std::uint8_t pick = in.Byte();
      const char* text = kOpacities[pick % 5];
      status = pick & 0x80 ? textburn_caption_set_enable_expr(caption, text)
                           : textburn_caption_set_alpha_expr(caption, text);
      break;
    }
    default: {
      static const double kOpacityValues[] = {0, 0.25, 1, -0.5, 1.5, NAN};
      const double opacity = kOpacityValues[in.Byte() % 6];
      status = textburn_caption_set_opacity(caption, opacity);
      Check((status == TEXTBURN_OK) == (opacity >= 0 && opacity <= 1),
            "an opacity taken or refused wrongly");
      break;
    }
  }
  CheckStatus(caption, status);
  CheckBlock(caption, *model);
}

void Paint(textburn_caption* caption, InputReader& in) {
  FuzzFrame frame;
  MakeFrame(in, &frame);
  textburn_rect extent{};
  // The extent is asked for before the paint, so that the message CheckPaint reads is the paint's.
  // If the query is refused, only the extent check is dropped.
  const bool haveExtent = frame.frame.width > 0 && frame.frame.height > 0 &&
                          textburn_caption_get_extent(caption, frame.frame.width,
                                                      frame.frame.height, &extent) == TEXTBURN_OK;
  Trace("paint", frame.frame.format, frame.frame.width);
  CheckPaint(caption, textburn_caption_paint(caption, &frame.frame), frame, haveExtent, extent);
}

// The counterpart of Paint for coverage images supplied by the caller. No extent is queried here;
// the area that may change is worked out from the images themselves.
void BlendImages(textburn_caption* caption, InputReader& in) {
  FuzzFrame frame;
  MakeFrame(in, &frame);
  const std::size_t count = in.Byte() % 4;
  std::vector<std::vector<std::uint8_t>> pixels(count);
  std::vector<textburn_image> images(count);
  // Starts empty: with no image, or none with an area, a successful call may not change a single
  // byte.
  textburn_rect extent{0, 0, 0, 0};
  bool first = true;
  for (std::size_t i = 0; i < count; ++i) {
    textburn_image& image = images[i];
    image.width = in.Byte() % 40;
    image.height = in.Byte() % 40;
    if (in.Byte() % 16 == 0) image.width = -image.width;
    // Taken after the width may have been negated, so it can be negative as well: -10 + 2 gives
    // -8.
    const std::int32_t stride = image.width + in.Byte() % 3;
    image.stride = in.Byte() % 16 == 0 ? 0 : stride;
    // The buffer follows the real stride even when the image reports 0. Sides below 1 count as 1,
    // so it is never empty: stride 12 and height 3 give 36 bytes, stride -8 and height 3 give 3.
    pixels[i].resize(static_cast<std::size_t>(stride > 0 ? stride : 1) *
                     (image.height > 0 ? image.height : 1));
    for (std::uint8_t& v : pixels[i]) v = in.Byte();
    image.coverage = in.Byte() % 32 == 0 ? nullptr : pixels[i].data();
    image.x = PickOffset(in);
    image.y = PickOffset(in);
    image.colour = PickColour(in);
    if (image.width > 0 && image.height > 0) {
      // The images' union, as the extent the check allows changes in.
      const std::int64_t left = first ? image.x : std::min<std::int64_t>(extent.x, image.x);
      const std::int64_t top = first ? image.y : std::min<std::int64_t>(extent.y, image.y);
      // For the first image INT64_MIN loses to any edge, so the empty starting extent does not
      // pull the union towards 0.
      const std::int64_t right =
          std::max<std::int64_t>(first ? INT64_MIN : std::int64_t{extent.x} + extent.width,
                                 std::int64_t{image.x} + image.width);
      const std::int64_t bottom =
          std::max<std::int64_t>(first ? INT64_MIN : std::int64_t{extent.y} + extent.height,
                                 std::int64_t{image.y} + image.height);
      // Cut to the frame before narrowing: a union reaching from INT32_MIN past 0 has a height
      // no int32 holds, and clamping that would shrink the extent the check allows.
      const auto cut = [](std::int64_t v, std::int64_t limit) {
        return static_cast<std::int32_t>(v < 0 ? 0 : v > limit ? limit : v);
      };
      // In a frame 100 wide, an image at x = -20 and 39 wide covers -20 to 19; the cut makes that
      // 0 to 19, a width of 19.
      const std::int32_t x0 = cut(left, frame.frame.width), x1 = cut(right, frame.frame.width);
      const std::int32_t y0 = cut(top, frame.frame.height), y1 = cut(bottom, frame.frame.height);
      extent = {x0, y0, x1 - x0, y1 - y0};
      first = false;
    }
  }
  Trace("blend_images", static_cast<long>(count), frame.frame.format);
  CheckPaint(caption, textburn_caption_blend_images(caption, &frame.frame, images.data(), count),
             frame, true, extent);
}

// Emoji sequences (the colour faces' glyphs, whole or falling back) and words among them.
const char* const kTextPieces[] = {"\U0001F600",
                                   "\U0001F44D\U0001F3FD",
                                   "\U0001F1EF\U0001F1F5",
                                   "1\uFE0F\u20E3",
                                   "\u2764\uFE0F",
                                   "\U0001F469\u200D\U0001F4BB",
                                   "\U0001F44D",
                                   "\u263A",
                                   "A",
                                   "Wg ",
                                   "\n",
                                   "\u0E20\u0E32\u0E29\u0E32",
                                   "\u4E2D\u6587"};

void SetText(textburn_caption* caption, InputReader& in) {
  const std::uint8_t first = in.Byte();
  std::string text;
  if (first >= 0xC0) {
    constexpr std::size_t kCount = sizeof kTextPieces / sizeof kTextPieces[0];
    for (std::size_t i = 0; i < first % 16u; ++i) text += kTextPieces[in.Byte() % kCount];
  } else {
    const std::size_t length = first % 48;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(in.Byte());
  }
  Trace("set_text", static_cast<long>(text.size()));
  CheckStatus(caption, textburn_caption_set_text(caption, text.data(), text.size()));
}

// Markup from pieces, so that styled stretches (and their errors) come often.
void SetMarkup(textburn_caption* caption, InputReader& in) {
  static const char* const kPieces[] = {
      "<b>",
      "</b>",
      "<i>",
      "</i>",
      "<u>",
      "</u>",
      "<s>",
      "</s>",
      "</span>",
      "x",
      "Wg ",
      "\n",
      "&amp;",
      "&#x4E2D;",
      "<span foreground='#F00'>",
      "<span alpha='30%'>",
      "<span size='40px'>",
      "<span size='xx-large'>",
      "<span font_family='DejaVu Serif'>",
      "<span letter_spacing='-4096'>",
      "<span weight='bold' style='italic'>",
      "<span color='#00F8' underline='single' strikethrough='true'>",
      "<span font_family='Noto Color Emoji'>",
      "\U0001F600",
      "\U0001F44D\U0001F3FD",
      "\U0001F1EF\U0001F1F5",
      "<bad>"};
  constexpr std::size_t kCount = sizeof kPieces / sizeof kPieces[0];
  const std::size_t count = in.Byte() % 16;
  std::string markup;
  for (std::size_t i = 0; i < count; ++i) markup += kPieces[in.Byte() % kCount];
  Trace("set_markup", static_cast<long>(count));
  CheckStatus(caption, textburn_caption_set_markup(caption, markup.data(), markup.size()));
}

const char* const kPatterns[] = {"DejaVu Sans",
                                 "DejaVu Serif:bold",
                                 "No Such Family",
                                 "Droid Sans Fallback",
                                 ":italic",
                                 "",
                                 "Loma",
                                 "Liberation Mono:weight=bold:slant=italic",
                                 "Noto Color Emoji"};
// Colour faces of every kind among them: CBDT strikes, COLR layers and sbix strikes.
const char* const kFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                              "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
                              TEXTBURN_TEST_FONTS "/layers.ttf",
                              TEXTBURN_TEST_FONTS "/strikes.ttf",
                              "/nonexistent.ttf",
                              "/etc/hostname",
                              "/"};
constexpr std::size_t kPatternCount = sizeof kPatterns / sizeof kPatterns[0];
constexpr std::size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

void SetFont(textburn_caption* caption, InputReader& in) {
  const std::uint8_t pick = in.Byte();
  textburn_status status;
  if (pick % 2) {
    status = textburn_caption_set_font(caption, kPatterns[pick / 2 % kPatternCount]);
  } else {
    const std::int32_t index = in.Byte() % 8 == 0 ? static_cast<std::int32_t>(in.U32()) : 0;
    status = textburn_caption_set_font_file(caption, kFiles[pick / 2 % kFileCount], index);
  }
  Trace("set_font", pick, status);
  CheckStatus(caption, status);
  if (status == TEXTBURN_OK) {
    const char* substitute = textburn_caption_font_substitute(caption);
    Check(substitute == nullptr || substitute[0] != '\0', "an empty substitute");
  }
}

// Captions made once that hold every font the inputs can reach (each pattern in each style,
// each file, and the fallbacks of a text of every script and emoji kind): an input's faces then
// share the files' bytes (caption/font_bytes.h) instead of reading them again, which took most of
// an input's time under the sanitizers. They are never painted, and an input sees the same
// fonts with them as without (TEXTBURN_FUZZ_NO_HOLD set leaves them out, to measure what they
// save). Never freed, so still reachable at exit.
void HoldFonts() {
  static std::vector<textburn_caption*>* held = [] {
    auto* captions = new std::vector<textburn_caption*>;
    std::string everything;
    for (const char* piece : kTextPieces) everything += piece;
    const auto hold = [&](auto&& choose) {
      textburn_caption* caption = textburn_caption_new();
      if (!caption) return;
      choose(caption);
      textburn_caption_set_text(caption, everything.data(), everything.size());
      captions->push_back(caption);
    };
    for (const char* pattern : kPatterns)
      for (int style = 0; style < 4; ++style)
        hold([&](textburn_caption* caption) {
          textburn_caption_set_font(caption, pattern);
          textburn_caption_set_style(caption, style & 1, style >> 1);
        });
    for (const char* file : kFiles)
      hold([&](textburn_caption* caption) { textburn_caption_set_font_file(caption, file, 0); });
    return captions;
  }();
  static_cast<void>(held);
}

void Step(textburn_caption* caption, InputReader& in, MotionModel* model) {
  textburn_status status = TEXTBURN_OK;
  switch (in.Byte() % 16) {
    case 0:
      return SetText(caption, in);
    case 1:
      return SetMarkup(caption, in);
    case 2:
      return SetFont(caption, in);
    case 3: {
      const std::uint16_t raw = in.U16();
      const double size = raw % 64 == 0 ? (raw & 64 ? -1.0 : 5000.0) : 1 + raw % kMaxFuzzSize;
      status = textburn_caption_set_size(caption, size);
      break;
    }
    case 4:
      status = textburn_caption_set_style(caption, in.Byte() & 1, in.Byte() & 1);
      break;
    case 5: {
      // The top bit picks letter spacing (some past the limit) over line spacing.
      const std::uint8_t b = in.Byte();
      // Bit 6 of it then wraps instead (widths past the limit and modes past the last too).
      if ((b & 0xC0) == 0xC0) {
        status = textburn_caption_set_wrap(caption, static_cast<textburn_wrap>(b % 5),
                                           static_cast<std::int32_t>(in.U16()) - 8);
        break;
      }
      status = b & 0x80 ? textburn_caption_set_letter_spacing(caption, ((b & 0x7F) - 64) * 16.5)
                        : textburn_caption_set_line_spacing(caption, (b - 8) / 16.0);
      break;
    }
    case 6: {
      const bool mono = in.Byte() & 1;
      status = textburn_caption_set_mono(caption, mono);
      if (status == TEXTBURN_OK) model->mono = mono;
      CheckStatus(caption, status);
      return CheckBlock(caption, *model);
    }
    case 7:
      status = textburn_caption_set_fill(caption, PickColour(in));
      break;
    case 8:
      status = textburn_caption_set_outline(caption, (in.Byte() - 4) / 8.0, PickColour(in));
      break;
    case 9: {
      const std::int32_t dx = static_cast<std::int8_t>(in.Byte());
      status = textburn_caption_set_shadow(caption, dx, PickOffset(in), PickColour(in));
      break;
    }
    case 10: {
      const std::int32_t padding = static_cast<std::int8_t>(in.Byte());
      status = textburn_caption_set_box(caption, padding, PickColour(in), in.Byte() & 1);
      break;
    }
    case 11: {
      // The top bit moves the caption instead.
      const std::uint8_t b = in.Byte();
      if (b & 0x80) return Motion(caption, in, model);
      status = textburn_caption_set_anchor(caption, static_cast<textburn_anchor>(b % 11));
      break;
    }
    case 12: {
      const std::int32_t dx = PickOffset(in);
      status = textburn_caption_set_offset(caption, dx, PickOffset(in));
      break;
    }
    case 13: {
      const std::int32_t left = PickOffset(in), top = PickOffset(in), right = PickOffset(in);
      status = textburn_caption_set_margins(caption, left, top, right, PickOffset(in));
      break;
    }
    case 14:
      if (in.Byte() & 1) return BlendImages(caption, in);
      status = textburn_caption_set_align(caption, static_cast<textburn_align>(in.Byte() % 4));
      break;
    default:
      return Paint(caption, in);
  }
  CheckStatus(caption, status);
}

}  // namespace
}  // namespace textburn::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace textburn::fuzz;
  if (std::getenv("TEXTBURN_FUZZ_NO_HOLD") == nullptr) HoldFonts();
  InputReader in(data, size);
  textburn_caption* handle = textburn_caption_new();
  Check(handle != nullptr, "no caption");
  MotionModel model;
  int steps = 0;
  while (!in.Empty() && steps++ < 64) Step(handle, in, &model);
  textburn_caption_free(handle);
  return 0;
}
