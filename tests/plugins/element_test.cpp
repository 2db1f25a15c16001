// The textburn element in a harness: every format it negotiates gets the engine's own bytes,
// nothing outside the caption changes, and settings, caps and timed text change as buffers flow.
#include <gst/check/gstharness.h>
#include <gst/controller/gstdirectcontrolbinding.h>
#include <gst/controller/gstinterpolationcontrolsource.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "reference_caption.h"

namespace {

using textburn_test::CaptionSettings;

// One frame at 25 frames per second, 40 ms. It has to agree with the framerate that Caps writes,
// since the tests derive timestamps, frame numbers and timecodes from it.
constexpr GstClockTime kFrame = GST_SECOND / 25;

// Lets HarnessPtr tear the harness down on every way out of a test, including the early return of
// a failed ASSERT.
struct HarnessDeleter {
  void operator()(GstHarness* h) const { gst_harness_teardown(h); }
};
using HarnessPtr = std::unique_ptr<GstHarness, HarnessDeleter>;

// Drops one reference. A push into a harness takes over the reference it is given, so tests pass
// release() when they are done with a buffer, or an extra gst_buffer_ref when they still need it.
struct BufferDeleter {
  void operator()(GstBuffer* b) const { gst_buffer_unref(b); }
};
using BufferPtr = std::unique_ptr<GstBuffer, BufferDeleter>;

// Returns a copy of the contents, so the bytes stay valid after the unmap and keep the old picture
// even when the element later paints into the same buffer.
std::vector<uint8_t> Bytes(GstBuffer* buffer) {
  GstMapInfo map;
  EXPECT_TRUE(gst_buffer_map(buffer, &map, GST_MAP_READ));
  std::vector<uint8_t> bytes(map.data, map.data + map.size);
  gst_buffer_unmap(buffer, &map);
  return bytes;
}

GstVideoInfo InfoFromCaps(const std::string& caps_string) {
  GstCaps* caps = gst_caps_from_string(caps_string.c_str());
  GstVideoInfo info;
  EXPECT_TRUE(caps && gst_video_info_from_caps(&info, caps)) << caps_string;
  gst_caps_unref(caps);
  return info;
}

// A picture with detail everywhere (so a stray write shows), made in AYUV or ARGB and converted
// to the format, so formats of one family start from the same samples.
BufferPtr MakePicture(const GstVideoInfo& info, int seed) {
  // RGB formats start from ARGB and the others from AYUV, so the conversion only has to rearrange,
  // subsample or change depth and does not cross between colour models.
  const bool rgb = GST_VIDEO_INFO_IS_RGB(&info);
  GstVideoInfo source;
  gst_video_info_set_format(&source, rgb ? GST_VIDEO_FORMAT_ARGB : GST_VIDEO_FORMAT_AYUV,
                            GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
  // Giving both sides the same colorimetry keeps the converter from applying a matrix or range
  // change to the samples.
  source.colorimetry = info.colorimetry;
  // gst_video_converter_new refuses two infos whose frame rates differ, so the source takes over
  // the rate of the target.
  GST_VIDEO_INFO_FPS_N(&source) = GST_VIDEO_INFO_FPS_N(&info);
  GST_VIDEO_INFO_FPS_D(&source) = GST_VIDEO_INFO_FPS_D(&info);
  BufferPtr src(gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&source), nullptr));
  GstVideoFrame in;
  EXPECT_TRUE(gst_video_frame_map(&in, &source, src.get(), GST_MAP_WRITE));
  for (int y = 0; y < GST_VIDEO_INFO_HEIGHT(&info); ++y) {
    uint8_t* row = static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&in, 0)) +
                   y * GST_VIDEO_FRAME_PLANE_STRIDE(&in, 0);
    for (int x = 0; x < GST_VIDEO_INFO_WIDTH(&info); ++x) {
      // Both source formats are four bytes per pixel with alpha first. The other bytes stay within
      // 16 to 235 for the first and 16 to 239 for the other two, inside the limited range. With
      // seed 1, the pixel at x 2, y 1 has 16 + (6 + 5 + 11) = 38 in its first sample.
      row[4 * x] = 255;
      row[4 * x + 1] = static_cast<uint8_t>(16 + (x * 3 + y * 5 + seed * 11) % 220);
      row[4 * x + 2] = static_cast<uint8_t>(16 + (x * 7 + seed * 3) % 224);
      row[4 * x + 3] = static_cast<uint8_t>(16 + (y * 9 + x + seed) % 224);
    }
  }
  BufferPtr out(gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr));
  GstVideoFrame dst;
  EXPECT_TRUE(gst_video_frame_map(&dst, &info, out.get(), GST_MAP_WRITE));
  // Dithering is turned off so that it adds no pattern of its own to the samples. The converter
  // takes ownership of the options structure, so it is not freed here.
  GstVideoConverter* converter = gst_video_converter_new(
      &source, const_cast<GstVideoInfo*>(&info),
      gst_structure_new("options", GST_VIDEO_CONVERTER_OPT_DITHER_METHOD,
                        GST_TYPE_VIDEO_DITHER_METHOD, GST_VIDEO_DITHER_NONE, nullptr));
  gst_video_converter_frame(converter, &in, &dst);
  gst_video_converter_free(converter);
  // Both frames are unmapped before the buffer is returned, as callers map it again for reading or
  // push it on.
  gst_video_frame_unmap(&dst);
  gst_video_frame_unmap(&in);
  return out;
}

// The picture in another format, by GStreamer's own pack and unpack.
BufferPtr Converted(GstBuffer* picture, const GstVideoInfo& from, const GstVideoInfo& to) {
  GstVideoFrame in, out;
  BufferPtr converted(gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&to), nullptr));
  EXPECT_TRUE(gst_video_frame_map(&in, &from, picture, GST_MAP_READ));
  EXPECT_TRUE(gst_video_frame_map(&out, &to, converted.get(), GST_MAP_WRITE));
  GstVideoConverter* converter = gst_video_converter_new(
      const_cast<GstVideoInfo*>(&from), const_cast<GstVideoInfo*>(&to),
      gst_structure_new("options", GST_VIDEO_CONVERTER_OPT_DITHER_METHOD,
                        GST_TYPE_VIDEO_DITHER_METHOD, GST_VIDEO_DITHER_NONE, nullptr));
  gst_video_converter_frame(converter, &in, &out);
  gst_video_converter_free(converter);
  gst_video_frame_unmap(&out);
  gst_video_frame_unmap(&in);
  return converted;
}

// Takes the buffer over and hands it back, so it can wrap MakePicture in a single expression. The
// duration defaults to one frame.
BufferPtr Timed(BufferPtr buffer, GstClockTime pts, GstClockTime duration = kFrame) {
  GST_BUFFER_PTS(buffer.get()) = pts;
  GST_BUFFER_DURATION(buffer.get()) = duration;
  return buffer;
}

// Ties a GStreamer format name to the engine's format constant and to the range the engine should
// be told, so the expected painting does not depend on the element's own mapping.
struct FormatCase {
  const char* name;
  textburn_format format;
  textburn_range range;  // with the caps below: bt601 for YUV, GStreamer's default for grey
};

const FormatCase kFormats[] = {
    {"I420", TEXTBURN_FORMAT_I420, TEXTBURN_RANGE_LIMITED},
    {"YV12", TEXTBURN_FORMAT_YV12, TEXTBURN_RANGE_LIMITED},
    {"NV12", TEXTBURN_FORMAT_NV12, TEXTBURN_RANGE_LIMITED},
    {"NV21", TEXTBURN_FORMAT_NV21, TEXTBURN_RANGE_LIMITED},
    {"Y42B", TEXTBURN_FORMAT_I422, TEXTBURN_RANGE_LIMITED},
    {"Y444", TEXTBURN_FORMAT_I444, TEXTBURN_RANGE_LIMITED},
    {"YUY2", TEXTBURN_FORMAT_YUY2, TEXTBURN_RANGE_LIMITED},
    {"UYVY", TEXTBURN_FORMAT_UYVY, TEXTBURN_RANGE_LIMITED},
    {"GRAY8", TEXTBURN_FORMAT_GRAY8, TEXTBURN_RANGE_FULL},
    {"I420_10LE", TEXTBURN_FORMAT_I420_10LE, TEXTBURN_RANGE_LIMITED},
    {"P010_10LE", TEXTBURN_FORMAT_P010, TEXTBURN_RANGE_LIMITED},
    {"I422_10LE", TEXTBURN_FORMAT_I422_10LE, TEXTBURN_RANGE_LIMITED},
    {"Y444_10LE", TEXTBURN_FORMAT_I444_10LE, TEXTBURN_RANGE_LIMITED},
    {"I420_12LE", TEXTBURN_FORMAT_I420_12LE, TEXTBURN_RANGE_LIMITED},
    {"Y210", TEXTBURN_FORMAT_Y210, TEXTBURN_RANGE_LIMITED},
    {"v210", TEXTBURN_FORMAT_V210, TEXTBURN_RANGE_LIMITED},
    {"BGR", TEXTBURN_FORMAT_BGR24, TEXTBURN_RANGE_LIMITED},
    {"RGB", TEXTBURN_FORMAT_RGB24, TEXTBURN_RANGE_LIMITED},
    {"BGRx", TEXTBURN_FORMAT_BGRX, TEXTBURN_RANGE_LIMITED},
    {"BGRA", TEXTBURN_FORMAT_BGRA, TEXTBURN_RANGE_LIMITED},
    {"RGBx", TEXTBURN_FORMAT_RGBX, TEXTBURN_RANGE_LIMITED},
    {"RGBA", TEXTBURN_FORMAT_RGBA, TEXTBURN_RANGE_LIMITED},
    {"xRGB", TEXTBURN_FORMAT_XRGB, TEXTBURN_RANGE_LIMITED},
    {"ARGB", TEXTBURN_FORMAT_ARGB, TEXTBURN_RANGE_LIMITED},
    {"xBGR", TEXTBURN_FORMAT_XBGR, TEXTBURN_RANGE_LIMITED},
    {"ABGR", TEXTBURN_FORMAT_ABGR, TEXTBURN_RANGE_LIMITED},
    {"RGB16", TEXTBURN_FORMAT_RGB565, TEXTBURN_RANGE_LIMITED},
    {"RGB15", TEXTBURN_FORMAT_RGB555, TEXTBURN_RANGE_LIMITED},
    {"BGR10A2_LE", TEXTBURN_FORMAT_X2RGB10, TEXTBURN_RANGE_LIMITED},
    {"RGB10A2_LE", TEXTBURN_FORMAT_X2BGR10, TEXTBURN_RANGE_LIMITED},
};

const FormatCase& FormatNamed(const std::string& name) {
  for (const FormatCase& f : kFormats) {
    if (name == f.name) return f;
  }
  // An unknown name fails the test but still has to return a reference, so the first entry stands
  // in for it.
  ADD_FAILURE() << name;
  return kFormats[0];
}

// Odd sizes, so rows carry stride padding and chroma rounds up.
std::string Caps(const std::string& format, int width = 93, int height = 51,
                 const std::string& colorimetry = "") {
  std::string caps = "video/x-raw,format=" + format + ",width=" + std::to_string(width) +
                     ",height=" + std::to_string(height) + ",framerate=25/1";
  // The caps are parsed once without colorimetry just to learn the kind of format. YUV is then
  // pinned to bt601, because GStreamer's default depends on the picture's size. Grey does not
  // count as YUV here, so it keeps its default, which is why its table entry says full range.
  GstVideoInfo plain = InfoFromCaps(caps);
  if (!colorimetry.empty()) {
    caps += ",colorimetry=" + colorimetry;
  } else if (GST_VIDEO_INFO_IS_YUV(&plain)) {
    caps += ",colorimetry=bt601";
  }
  return caps;
}

// The engine's own painting of a copy of the picture, with the matrix and range given here
// rather than taken from the element's reading of the caps.
std::vector<uint8_t> Reference(const CaptionSettings& settings, const GstVideoInfo& info,
                               GstBuffer* picture, textburn_format format, textburn_matrix matrix,
                               textburn_range range,
                               textburn_transfer transfer = TEXTBURN_TRANSFER_SDR,
                               textburn_primaries primaries = TEXTBURN_PRIMARIES_AUTO,
                               float white_nits = 0) {
  BufferPtr copy(gst_buffer_copy_deep(picture));
  GstVideoFrame frame;
  EXPECT_TRUE(gst_video_frame_map(&frame, &info, copy.get(), GST_MAP_READWRITE));
  textburn_frame target;
  textburn_frame_init(&target);
  target.format = format;
  target.width = GST_VIDEO_INFO_WIDTH(&info);
  target.height = GST_VIDEO_INFO_HEIGHT(&info);
  target.matrix = matrix;
  target.range = range;
  target.transfer = transfer;
  target.primaries = primaries;
  target.white_nits = white_nits;
  for (guint i = 0; i < GST_VIDEO_FRAME_N_PLANES(&frame); ++i) {
    target.plane[i] = static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, i));
    target.stride[i] = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, i);
  }
  std::string message;
  EXPECT_TRUE(textburn_test::PaintReference(settings, target, &message)) << message;
  gst_video_frame_unmap(&frame);
  return Bytes(copy.get());
}

// Short form for caps that come from Caps with its default colorimetry: the matrix is bt601 and
// the range is the one in the format table.
std::vector<uint8_t> Reference(const CaptionSettings& settings, const std::string& format_name,
                               const GstVideoInfo& info, GstBuffer* picture) {
  const FormatCase& f = FormatNamed(format_name);
  return Reference(settings, info, picture, f.format, TEXTBURN_MATRIX_BT601, f.range);
}

// Every byte that differs between the two buffers lies in a pixel of the rectangle (grown by one
// pixel for shared chroma) and inside the frame.
void ExpectChangesWithin(const GstVideoInfo& info, const std::vector<uint8_t>& before,
                         const std::vector<uint8_t>& after, textburn_rect rect) {
  ASSERT_EQ(before.size(), after.size());
  const GstVideoFormatInfo* finfo = info.finfo;
  size_t changed = 0;
  for (guint p = 0; p < GST_VIDEO_INFO_N_PLANES(&info); ++p) {
    guint comp = 0;
    while (comp < GST_VIDEO_FORMAT_INFO_N_COMPONENTS(finfo) && finfo->plane[comp] != p) ++comp;
    const int pstride = GST_VIDEO_FORMAT_INFO_PSTRIDE(finfo, comp);
    const int w_sub = GST_VIDEO_FORMAT_INFO_W_SUB(finfo, comp);
    const int h_sub = GST_VIDEO_FORMAT_INFO_H_SUB(finfo, comp);
    const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, p);
    const int rows = GST_VIDEO_INFO_COMP_HEIGHT(&info, comp);
    const size_t offset = GST_VIDEO_INFO_PLANE_OFFSET(&info, p);
    for (int r = 0; r < rows; ++r) {
      for (int b = 0; b < stride; ++b) {
        const size_t i = offset + static_cast<size_t>(r) * stride + b;
        if (before[i] == after[i]) continue;
        ++changed;
        // v210 has no pixel stride: a group of 6 pixels in 16 bytes.
        const int x0 = pstride ? (b / pstride) << w_sub : b / 16 * 6;
        const int x1 = pstride ? ((b / pstride) + 1) << w_sub : x0 + 6;
        const int y0 = r << h_sub;
        const int y1 = (r + 1) << h_sub;
        EXPECT_LT(x0, GST_VIDEO_INFO_WIDTH(&info))
            << "plane " << p << " row " << r << " byte " << b << ": beyond the frame's width";
        EXPECT_TRUE(x1 > rect.x - 1 && x0 < rect.x + rect.width + 1 && y1 > rect.y - 1 &&
                    y0 < rect.y + rect.height + 1)
            << "plane " << p << " row " << r << " byte " << b << " changed outside the caption";
      }
    }
  }
  EXPECT_GT(changed, 0u) << "nothing painted";
}

// Starts GStreamer once before the first test, because the harness and caps functions may not be
// called before gst_init.
class GstEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    gst_init(nullptr, nullptr);
    // A critical from GStreamer or GLib is a fault of the element or of the test.
    g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL));
  }
};
// Registration happens as a side effect of initialising this constant, before the tests run.
// GoogleTest takes ownership of the environment, so it is not deleted here.
const testing::Environment* const kGst = testing::AddGlobalTestEnvironment(new GstEnvironment);

// Empty caps leave the input format unset, for tests that set it later themselves. A missing
// element is reported here and gives a null pointer, so callers assert the result before they use
// it.
HarnessPtr NewHarness(const std::string& caps) {
  HarnessPtr h(gst_harness_new("textburn"));
  EXPECT_TRUE(h) << "no textburn element: is GST_PLUGIN_PATH set?";
  if (h && !caps.empty()) gst_harness_set_src_caps_str(h.get(), caps.c_str());
  return h;
}

// One caption that uses every kind of setting, as properties and as engine settings.
void SetRichCaption(GstElement* element) {
  // The function is variadic, so each literal must already have the property's type: 20.0 and not
  // 20 for a double, the u suffix for unsigned colours, and a closing nullptr. The colours are
  // written as ARGB here and as RGBA for the engine, so 0xC0FF8000 matches 0xFF8000C0 in
  // RichCaption.
  g_object_set(element, "text", "Hg|\xC3\xA9", "size", 20.0, "color", 0xC0FF8000u, "outline", 1.5,
               "outline-color", 0xFF000080u, "box", 3, "box-color", 0x80204060u, "halign", 1,
               "valign", 1, "deltax", 3, "deltay", -2, nullptr);
}

// The same caption as SetRichCaption in the engine's terms; the two must be changed together, or
// the tests that compare them fail. halign 1 appears twice, as the centred anchor and as centred
// lines, because the line alignment is left to follow it.
CaptionSettings RichCaption() {
  CaptionSettings s;
  s.text = "Hg|\xC3\xA9";
  s.size = 20;
  s.fill = 0xFF8000C0;
  s.outline = 1.5;
  s.outline_colour = 0x000080FF;
  s.box = 3;
  s.box_colour = 0x20406080;
  s.anchor = TEXTBURN_ANCHOR_CENTER;
  s.align = TEXTBURN_ALIGN_CENTER;
  s.dx = 3;
  s.dy = -2;
  return s;
}

class EveryFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(EveryFormat, PaintsTheEnginesBytesAndNothingElse) {
  const FormatCase& f = GetParam();
  const std::string caps = Caps(f.name);
  const GstVideoInfo info = InfoFromCaps(caps);
  HarnessPtr h = NewHarness(caps);
  ASSERT_TRUE(h);
  SetRichCaption(h->element);

  BufferPtr picture = Timed(MakePicture(info, 1), 0);
  // Copied before the push, since the element may paint into the very buffer it receives.
  const std::vector<uint8_t> before = Bytes(picture.get());
  const std::vector<uint8_t> expected = Reference(RichCaption(), f.name, info, picture.get());
  // The push consumes one reference, so an extra one is passed and the test keeps its own hold on
  // the picture.
  BufferPtr out(gst_harness_push_and_pull(h.get(), gst_buffer_ref(picture.get())));
  ASSERT_TRUE(out);
  const std::vector<uint8_t> got = Bytes(out.get());
  EXPECT_TRUE(got == expected) << f.name << ": not the engine's bytes";

  // The extent is asked of a separate caption with the same settings and frame size, so the
  // allowed area does not come from the element being tested.
  textburn_test::CaptionPtr caption = textburn_test::MakeCaption(RichCaption());
  textburn_rect extent;
  ASSERT_EQ(textburn_caption_get_extent(caption.get(), GST_VIDEO_INFO_WIDTH(&info),
                                        GST_VIDEO_INFO_HEIGHT(&info), &extent),
            TEXTBURN_OK);
  ExpectChangesWithin(info, before, got, extent);
}

// Names each case after its format, so that a failure or a test filter reads as I420 or BGRx and
// not as an index.
INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<FormatCase>& tested) {
                           return std::string(tested.param.name);
                         });

// A picture written through GStreamer's own packing of each format, with chroma the same over
// every 2x2 block, so that formats of one family hold the same samples.
BufferPtr PackedPicture(const GstVideoInfo& info, int seed) {
  const GstVideoFormatInfo* finfo = info.finfo;
  const int width = GST_VIDEO_INFO_WIDTH(&info);
  // The number of rows that the format's pack function takes in one call. The source buffer holds
  // that many rows of four-byte pixels, and the loop below advances by the same step.
  const int lines = finfo->pack_lines;
  BufferPtr buffer(gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr));
  GstVideoFrame frame;
  EXPECT_TRUE(gst_video_frame_map(&frame, &info, buffer.get(), GST_MAP_WRITE));
  std::vector<uint8_t> src(static_cast<size_t>(width) * 4 * lines);
  for (int y0 = 0; y0 < GST_VIDEO_INFO_HEIGHT(&info); y0 += lines) {
    for (int l = 0; l < lines; ++l) {
      const int y = y0 + l;
      for (int x = 0; x < width; ++x) {
        uint8_t* p = &src[(static_cast<size_t>(l) * width + x) * 4];
        p[0] = 255;
        p[1] = static_cast<uint8_t>(16 + (x * 3 + y * 5 + seed) % 220);
        // Halving x and y first gives the four pixels of a 2x2 block one value: at x 2 or 3 and y
        // 4 or 5 it is 16 + (7 + 6) = 29. Subsampling then loses nothing, whichever pixel's chroma
        // a format keeps.
        p[2] = static_cast<uint8_t>(16 + (x / 2 * 7 + y / 2 * 3) % 224);
        p[3] = static_cast<uint8_t>(16 + (y / 2 * 9 + x / 2 + seed) % 224);
      }
    }
    finfo->pack_func(finfo, GST_VIDEO_PACK_FLAG_NONE, src.data(), width * 4, frame.data,
                     frame.info.stride, GST_VIDEO_CHROMA_SITE_UNKNOWN, y0, width);
  }
  gst_video_frame_unmap(&frame);
  return buffer;
}

// Every pixel as GStreamer's own unpacking of the format gives it: AYUV or ARGB, chroma repeated
// over the pixels that share it.
std::vector<uint8_t> Unpacked(const GstVideoInfo& info, GstBuffer* buffer) {
  const GstVideoFormatInfo* finfo = info.finfo;
  const int width = GST_VIDEO_INFO_WIDTH(&info);
  GstVideoFrame frame;
  EXPECT_TRUE(gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ));
  // Always four bytes per pixel with alpha first, so buffers of different formats can be compared
  // byte by byte.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * 4 * GST_VIDEO_INFO_HEIGHT(&info));
  for (int y = 0; y < GST_VIDEO_INFO_HEIGHT(&info); ++y) {
    finfo->unpack_func(finfo, GST_VIDEO_PACK_FLAG_NONE, &pixels[static_cast<size_t>(y) * width * 4],
                       frame.data, frame.info.stride, 0, y, width);
  }
  gst_video_frame_unmap(&frame);
  return pixels;
}

// The element's mapping of formats and planes, checked without the engine's reference: formats
// that differ only in the order of their planes or bytes come out as the same picture.
TEST(Formats, OrderOfPlanesAndBytesIsRespected) {
  // Formats share a group only when they can hold exactly the same samples: 4:2:0, 4:2:2, RGB
  // without alpha and RGB with alpha. The last two are kept apart because the alpha byte is
  // compared only where the format has one.
  const std::vector<std::vector<std::string>> families = {
      {"I420", "YV12", "NV12", "NV21"},
      {"Y42B", "YUY2", "UYVY"},
      {"BGR", "RGB", "BGRx", "RGBx", "xRGB", "xBGR"},
      {"BGRA", "RGBA", "ARGB", "ABGR"},
  };
  for (const std::vector<std::string>& family : families) {
    std::vector<uint8_t> first;
    for (const std::string& name : family) {
      const std::string caps = Caps(name, 64, 32);
      const GstVideoInfo info = InfoFromCaps(caps);
      HarnessPtr h = NewHarness(caps);
      ASSERT_TRUE(h);
      SetRichCaption(h->element);
      BufferPtr picture = Timed(PackedPicture(info, 2), 0);
      // Unpacked before the push, because the picture is given away below and may be painted in
      // place.
      const std::vector<uint8_t> before = Unpacked(info, picture.get());
      BufferPtr out(gst_harness_push_and_pull(h.get(), picture.release()));
      ASSERT_TRUE(out);
      std::vector<uint8_t> pixels = Unpacked(info, out.get());
      EXPECT_TRUE(pixels != before) << name << ": nothing painted";
      if (!GST_VIDEO_INFO_HAS_ALPHA(&info)) {
        for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = 0;  // an unused byte
      }
      // The first format of a family sets the picture that the others must match. A mistake shared
      // by the whole family would not show here, but would in EveryFormat, which compares with the
      // engine's own output.
      if (first.empty()) {
        first = pixels;
      } else {
        EXPECT_TRUE(pixels == first) << name << " differs from " << family[0];
      }
    }
  }
}

// Colorimetry from the caps reaches the engine: each case paints what the engine paints with the
// matrix and range named here.
TEST(Formats, ColorimetryFromTheCaps) {
  struct Case {
    const char* colorimetry;
    textburn_matrix matrix;
    textburn_range range;
    textburn_transfer transfer = TEXTBURN_TRANSFER_SDR;
    textburn_primaries primaries = TEXTBURN_PRIMARIES_AUTO;
  } cases[] = {
      {"bt601", TEXTBURN_MATRIX_BT601, TEXTBURN_RANGE_LIMITED},
      {"bt709", TEXTBURN_MATRIX_BT709, TEXTBURN_RANGE_LIMITED},
      {"bt2020", TEXTBURN_MATRIX_BT2020, TEXTBURN_RANGE_LIMITED},
      {"1:4:0:0", TEXTBURN_MATRIX_BT601, TEXTBURN_RANGE_FULL},
      {"1:3:5:1", TEXTBURN_MATRIX_BT709, TEXTBURN_RANGE_FULL},
      {"bt2100-pq", TEXTBURN_MATRIX_BT2020, TEXTBURN_RANGE_LIMITED, TEXTBURN_TRANSFER_PQ,
       TEXTBURN_PRIMARIES_BT2020},
      {"bt2100-hlg", TEXTBURN_MATRIX_BT2020, TEXTBURN_RANGE_LIMITED, TEXTBURN_TRANSFER_HLG,
       TEXTBURN_PRIMARIES_BT2020},
      // PQ signal with BT.709 primaries: range:matrix:transfer:primaries.
      {"2:3:14:1", TEXTBURN_MATRIX_BT709, TEXTBURN_RANGE_LIMITED, TEXTBURN_TRANSFER_PQ,
       TEXTBURN_PRIMARIES_BT709},
  };
  for (const Case& c : cases) {
    for (const char* format : {"I420", "P010_10LE"}) {
      const std::string caps = Caps(format, 64, 32, c.colorimetry);
      const GstVideoInfo info = InfoFromCaps(caps);
      HarnessPtr h = NewHarness(caps);
      ASSERT_TRUE(h);
      SetRichCaption(h->element);
      BufferPtr picture = Timed(MakePicture(info, 3), 0);
      const std::vector<uint8_t> expected =
          Reference(RichCaption(), info, picture.get(), FormatNamed(format).format, c.matrix,
                    c.range, c.transfer, c.primaries);
      BufferPtr out(gst_harness_push_and_pull(h.get(), picture.release()));
      ASSERT_TRUE(out);
      EXPECT_TRUE(Bytes(out.get()) == expected) << format << " " << c.colorimetry;
    }
  }
}

// v210 as GStreamer packs and unpacks it: a 10-bit 4:2:2 picture packed by GStreamer, painted
// by the element as v210 and unpacked again by GStreamer, holds the samples the engine paints
// into the planar picture. 52 pixels: a whole group of 48 and a last one of 4, which the
// caption reaches.
TEST(Formats, V210AsGStreamerPacksIt) {
  const GstVideoInfo planar = InfoFromCaps(Caps("I422_10LE", 52, 24));
  const GstVideoInfo packed = InfoFromCaps(Caps("v210", 52, 24));
  BufferPtr picture = MakePicture(planar, 9);
  BufferPtr v210 = Converted(picture.get(), planar, packed);
  ASSERT_TRUE(Bytes(Converted(v210.get(), packed, planar).get()) == Bytes(picture.get()))
      << "GStreamer's v210 round trip is not exact";
  HarnessPtr h = NewHarness(Caps("v210", 52, 24));
  ASSERT_TRUE(h);
  SetRichCaption(h->element);
  BufferPtr out(gst_harness_push_and_pull(h.get(), Timed(std::move(v210), 0).release()));
  ASSERT_TRUE(out);
  const std::vector<uint8_t> expected =
      Reference(RichCaption(), planar, picture.get(), TEXTBURN_FORMAT_I422_10LE,
                TEXTBURN_MATRIX_BT601, TEXTBURN_RANGE_LIMITED);
  EXPECT_TRUE(expected != Bytes(picture.get())) << "the caption paints nothing";
  EXPECT_TRUE(Bytes(Converted(out.get(), packed, planar).get()) == expected);
}

// The 10-bit RGB formats as GStreamer reads them: an orange caption and box painted into a
// black frame of half alpha and read back through GStreamer's converter as 16-bit ARGB has red
// near the top, no blue, and the frame's alpha everywhere (the two alpha bits are kept).
TEST(Formats, TenBitRgbAsGStreamerReadsIt) {
  for (const char* format : {"BGR10A2_LE", "RGB10A2_LE"}) {
    SCOPED_TRACE(format);
    const GstVideoInfo info = InfoFromCaps(Caps(format, 64, 32));
    const GstVideoInfo wide = InfoFromCaps(Caps("ARGB64", 64, 32));
    BufferPtr frame(gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr));
    {
      GstMapInfo map;
      ASSERT_TRUE(gst_buffer_map(frame.get(), &map, GST_MAP_WRITE));
      for (gsize k = 0; k + 4 <= map.size; k += 4) {
        const uint8_t word[4] = {0, 0, 0, 0x80};  // alpha 2 (of 0 to 3), black
        std::memcpy(map.data + k, word, 4);
      }
      gst_buffer_unmap(frame.get(), &map);
    }
    HarnessPtr h = NewHarness(Caps(format, 64, 32));
    ASSERT_TRUE(h);
    g_object_set(h->element, "text", "Hg", "size", 20.0, "color", 0xFFFF8000u, "box", 3,
                 "box-color", 0xFFFF8000u, "deltax", 4, "deltay", 4, nullptr);
    BufferPtr out(gst_harness_push_and_pull(h.get(), Timed(std::move(frame), 0).release()));
    ASSERT_TRUE(out);
    const std::vector<uint8_t> argb = Bytes(Converted(out.get(), info, wide).get());
    unsigned alphaLow = 65535, alphaHigh = 0, red = 0, blue = 0;
    for (std::size_t k = 0; k + 8 <= argb.size(); k += 8) {
      auto channel = [&](int c) -> unsigned {
        return argb[k + 2 * c] | (argb[k + 2 * c + 1] << 8u);
      };
      alphaLow = std::min(alphaLow, channel(0));
      alphaHigh = std::max(alphaHigh, channel(0));
      red = std::max(red, channel(1));
      blue = std::max(blue, channel(3));
    }
    EXPECT_GT(red, 65000u);
    EXPECT_LT(blue, 256u);
    EXPECT_EQ(alphaLow, alphaHigh);
    // 2 of 0 to 3, as GStreamer widens it: neither transparent nor opaque.
    EXPECT_GT(alphaLow, 16384u);
    EXPECT_LT(alphaLow, 49152u);
  }
}

// white-nits puts the caption's white in PQ and HLG frames, read each frame (so a change shows on
// the next one); SDR frames keep the colours' code values whatever it is.
TEST(Formats, WhiteNitsReachesEachFrame) {
  const struct {
    const char* colorimetry;
    textburn_transfer transfer;
  } signals[] = {
      {"bt2100-pq", TEXTBURN_TRANSFER_PQ},
      {"bt2100-hlg", TEXTBURN_TRANSFER_HLG},
      {"bt2020", TEXTBURN_TRANSFER_SDR},
  };
  for (const auto& signal : signals) {
    const std::string caps = Caps("P010_10LE", 64, 32, signal.colorimetry);
    const GstVideoInfo info = InfoFromCaps(caps);
    HarnessPtr h = NewHarness(caps);
    ASSERT_TRUE(h);
    SetRichCaption(h->element);
    double initial = 0;
    g_object_get(h->element, "white-nits", &initial, nullptr);
    EXPECT_EQ(initial, TEXTBURN_DEFAULT_WHITE_NITS);
    std::vector<uint8_t> previous;
    int frame = 0;
    for (const double nits : {0.0, 100.0, 1000.0}) {
      if (nits > 0) g_object_set(h->element, "white-nits", nits, nullptr);
      BufferPtr picture = Timed(MakePicture(info, 5), frame++ * kFrame);
      const std::vector<uint8_t> expected =
          Reference(RichCaption(), info, picture.get(), TEXTBURN_FORMAT_P010,
                    TEXTBURN_MATRIX_BT2020, TEXTBURN_RANGE_LIMITED, signal.transfer,
                    TEXTBURN_PRIMARIES_BT2020, static_cast<float>(nits));
      BufferPtr out(gst_harness_push_and_pull(h.get(), picture.release()));
      ASSERT_TRUE(out);
      const std::vector<uint8_t> got = Bytes(out.get());
      EXPECT_TRUE(got == expected) << signal.colorimetry << " at " << nits;
      // The same picture each frame: only the white moves it, and only in HDR.
      if (!previous.empty()) {
        EXPECT_EQ(got != previous, signal.transfer != TEXTBURN_TRANSFER_SDR)
            << signal.colorimetry << " at " << nits;
      }
      previous = got;
    }
  }
}

// The frame is painted where it lies: the buffer that goes out is the one that came in.
TEST(Element, PaintsInPlaceWithoutCopying) {
  const std::string caps = Caps("I420", 320, 240);
  HarnessPtr h = NewHarness(caps);
  ASSERT_TRUE(h);
  SetRichCaption(h->element);
  // release() hands over the only reference. GStreamer treats a buffer with several holders as not
  // writable, so keeping a second one here would rule out painting in place.
  GstBuffer* in = Timed(MakePicture(InfoFromCaps(caps), 4), 0).release();
  GstMapInfo map;
  ASSERT_TRUE(gst_buffer_map(in, &map, GST_MAP_READ));
  // Only the address is kept past the unmap, to be compared later; it is not read through again.
  const guint8* data = map.data;
  gst_buffer_unmap(in, &map);
  BufferPtr out(gst_harness_push_and_pull(h.get(), in));
  ASSERT_TRUE(out);
  EXPECT_EQ(out.get(), in);
  ASSERT_TRUE(gst_buffer_map(out.get(), &map, GST_MAP_READ));
  // The same buffer object could still have been given other memory, so the data address is
  // compared as well.
  EXPECT_EQ(map.data, data);
  gst_buffer_unmap(out.get(), &map);
}

TEST(Element, EmptyTextPaintsNothing) {
  const std::string caps = Caps("BGRx");
  HarnessPtr h = NewHarness(caps);
  ASSERT_TRUE(h);
  // No text property is set on this element, so its default has to leave every byte alone, padding
  // included.
  BufferPtr picture = Timed(MakePicture(InfoFromCaps(caps), 5), 0);
  const std::vector<uint8_t> before = Bytes(picture.get());
  BufferPtr out(gst_harness_push_and_pull(h.get(), picture.release()));
  EXPECT_TRUE(Bytes(out.get()) == before);
}

TEST(Element, OpacityScalesEveryColour) {
  const std::string caps = Caps("BGRA");
  const GstVideoInfo info = InfoFromCaps(caps);
  HarnessPtr h = NewHarness(caps);
  ASSERT_TRUE(h);
  SetRichCaption(h->element);
  // The reference has no opacity setting of its own, so the expected colours below carry it in
  // their alpha bytes while red, green and blue stay the same.
  g_object_set(h->element, "opacity", 0.5, nullptr);
  CaptionSettings s = RichCaption();
  s.fill = 0xFF800060;            // 0xC0 * 0.5
  s.outline_colour = 0x00008080;  // 0xFF * 0.5, rounded
  s.box_colour = 0x20406040;      // 0x80 * 0.5
  BufferPtr picture = Timed(MakePicture(info, 6), 0);
  const std::vector<uint8_t> expected = Reference(s, "BGRA", info, picture.get());
  BufferPtr out(gst_harness_push_and_pull(h.get(), picture.release()));
  EXPECT_TRUE(Bytes(out.get()) == expected);
}

// Settings of the command line that the rich caption leaves out: font by file, style, mono,
// shadow, per-line box, margins, line alignment apart from halign.
TEST(Element, EverySettingReachesTheEngine) {
  const std::string caps = Caps("RGBx", 160, 90);
  const GstVideoInfo info = InfoFromCaps(caps);
  HarnessPtr h = NewHarness(caps);
  ASSERT_TRUE(h);
  g_object_set(h->element, "text", "one\nlonger two", "font-file",
               "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", "size", 14.0, "bold", TRUE,
               "italic", TRUE, "shadow-x", 2, "shadow-y", 3, "shadow-color", 0xFF00FF00u, "box", 1,
               "box-per-line", TRUE, "halign", 2, "valign", 2, "line-alignment", 1, "margin-left",
               1, "margin-top", 2, "margin-right", 7, "margin-bottom", 5, nullptr);
  CaptionSettings s;
  s.text = "one\nlonger two";
  s.font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
  s.size = 14;
  s.bold = s.italic = true;
  s.shadow_x = 2;
  s.shadow_y = 3;
  s.shadow_colour = 0x00FF00FF;
  s.box = 1;
  s.box_per_line = true;
  s.anchor = TEXTBURN_ANCHOR_BOTTOM_RIGHT;
  s.align = TEXTBURN_ALIGN_LEFT;
  s.margin_left = 1;
  s.margin_top = 2;
  s.margin_right = 7;
  s.margin_bottom = 5;
  BufferPtr picture = Timed(MakePicture(info, 7), 0);
  std::vector<uint8_t> expected = Reference(s, "RGBx", info, picture.get());
  BufferPtr out(gst_harness_push_and_pull(h.get(), picture.release()));
  EXPECT_TRUE(Bytes(out.get()) == expected) << "font file, style, shadow, box, margins";

  g_object_set(h->element, "mono", TRUE, "font-file", nullptr, "font", "DejaVu Sans Mono", nullptr);
  s.mono = true;
  s.font_file.clear();
  s.font = "DejaVu Sans Mono";
  picture = Timed(MakePicture(info, 8), kFrame);
  expected = Reference(s, "RGBx", info, picture.get());
  out.reset(gst_harness_push_and_pull(h.get(), picture.release()));
  EXPECT_TRUE(Bytes(out.get()) == expected) << "mono, font by name";

  // gst-launch cannot pass a newline: the two characters \n start a line, as on the command line.
  g_object_set(h->element, "text", "one\\nlonger two", "line-spacing", 1.5, "letter-spacing", -1.5,
               nullptr);
  s.line_spacing = 1.5;
  s.letter_spacing = -1.5;
  picture = Timed(MakePicture(info, 9), 2 * kFrame);
  expected = Reference(s, "RGBx", info, picture.get());
  out.reset(gst_harness_push_and_pull(h.get(), picture.release()));
  EXPECT_TRUE(Bytes(out.get()) == expected) << "\\n, line and letter spacing";

  // The markup property styles the text; text again drops the styles.
  g_object_set(h->element, "markup", "<b>one</b>\\n<span size='20px'>longer</span> two", nullptr);
  s.markup = true;
  s.text = "<b>one</b>\n<span size='20px'>longer</span> two";
  picture = Timed(MakePicture(info, 10), 3 * kFrame);
  expected = Reference(s, "RGBx", info, picture.get());
  out.reset(gst_harness_push_and_pull(h.get(), picture.release()));
  EXPECT_TRUE(Bytes(out.get()) == expected) << "markup";
  gchar* markup = nullptr;
  g_object_get(h->element, "markup", &markup, nullptr);
  EXPECT_STREQ(markup, "<b>one</b>\n<span size='20px'>longer</span> two");
  g_free(markup);
  g_object_set(h->element, "text", "<b>one</b>", nullptr);
  s.markup = false;
  s.text = "<b>one</b>";
  picture = Timed(MakePicture(info, 11), 4 * kFrame);
  expected = Reference(s, "RGBx", info, picture.get());
  out.reset(gst_harness_push_and_pull(h.get(), picture.release()));
  EXPECT_TRUE(Bytes(out.get()) == expected) << "text after markup";

  // Wrapped at the frame's width inside the margins (160 - 1 - 7), then at 60 pixels.
  g_object_set(h->element, "text", "a text long enough to wrap twice in this frame", "wrap-mode",
               2 /* wordchar */, nullptr);
  s.text = "a text long enough to wrap twice in this frame";
  s.wrap = TEXTBURN_WRAP_WORD_CHAR;
  s.wrap_width = 152;
  picture = Timed(MakePicture(info, 12), 5 * kFrame);
  expected = Reference(s, "RGBx", info, picture.get());
  out.reset(gst_harness_push_and_pull(h.get(), picture.release()));
  EXPECT_TRUE(Bytes(out.get()) == expected) << "wrap-width auto";
  g_object_set(h->element, "wrap-width", 60, "wrap-mode", 0 /* word */, nullptr);
  s.wrap = TEXTBURN_WRAP_WORD;
  s.wrap_width = 60;
  picture = Timed(MakePicture(info, 13), 6 * kFrame);
  expected = Reference(s, "RGBx", info, picture.get());
  out.reset(gst_harness_push_and_pull(h.get(), picture.release()));
  EXPECT_TRUE(Bytes(out.get()) == expected) << "wrap-width 60";
}

TEST(Element, PropertyChangesReachTheNextFrame) {
  const std::string caps = Caps("NV12");
  const GstVideoInfo info = InfoFromCaps(caps);
  HarnessPtr h = NewHarness(caps);
  ASSERT_TRUE(h);
  g_object_set(h->element, "text", "first", nullptr);
  CaptionSettings s;
  s.text = "first";
  // Frame 0 shows the first settings, frame 1 a change, frame 2 that the change lasts without
  // being set again, and frame 3 a second change on top of it.
  for (int i = 0; i < 4; ++i) {
    if (i == 1) {
      g_object_set(h->element, "text", "second", "color", 0xFF00FF00u, "size", 24.0, nullptr);
      s.text = "second";
      s.fill = 0x00FF00FF;
      s.size = 24;
    } else if (i == 3) {
      g_object_set(h->element, "halign", 2, "deltay", 9, nullptr);
      s.anchor = TEXTBURN_ANCHOR_TOP_RIGHT;
      // With line-alignment left alone, halign moves the anchor and the alignment of the lines
      // together.
      s.align = TEXTBURN_ALIGN_RIGHT;
      s.dy = 9;
    }
    BufferPtr picture = Timed(MakePicture(info, i), i * kFrame);
    const std::vector<uint8_t> expected = Reference(s, "NV12", info, picture.get());
    BufferPtr out(gst_harness_push_and_pull(h.get(), picture.release()));
    EXPECT_TRUE(Bytes(out.get()) == expected) << "frame " << i;
  }
}

// A property written from another thread while frames flow: every frame shows one whole value,
// never a mixture and never a crash.
TEST(Element, PropertyWrittenFromAnotherThreadWhileFramesFlow) {
  const std::string caps = Caps("I420", 128, 64);
  const GstVideoInfo info = InfoFromCaps(caps);
  HarnessPtr h = NewHarness(caps);
  ASSERT_TRUE(h);
  BufferPtr picture = Timed(MakePicture(info, 9), 0);
  CaptionSettings a;
  a.text = "AAAA";
  CaptionSettings b = a;
  b.text = "%{frame}";
  b.size = 40;
  g_object_set(h->element, "text", "AAAA", nullptr);
  // Painted once for all frames: the picture is the same each time, and AAAA has no field that
  // would change with the frame number.
  const std::vector<uint8_t> expect_a = Reference(a, "I420", info, picture.get());

  std::atomic<bool> stop{false};
  std::thread writer([&] {
    // Switches between the two settings as fast as it can until told to stop. The second write
    // goes back to size 32, which has to be the size that expect_a was painted with, as a leaves
    // its size at the default.
    while (!stop) {
      g_object_set(h->element, "text", "%{frame}", "size", 40.0, nullptr);
      g_object_set(h->element, "text", "AAAA", "size", 32.0, nullptr);
    }
  });
  int seen_a = 0, seen_b = 0;
  for (int i = 0; i < 200; ++i) {
    // Each frame is a fresh deep copy, because the element paints in place and the shared picture
    // must stay unpainted for the references.
    BufferPtr in(gst_buffer_copy_deep(picture.get()));
    GST_BUFFER_PTS(in.get()) = i * kFrame;
    BufferPtr out(gst_harness_push_and_pull(h.get(), in.release()));
    const std::vector<uint8_t> got = Bytes(out.get());
    if (got == expect_a) {
      ++seen_a;
      continue;
    }
    // %{frame} expands to the frame's number, so the expected text of the second setting has to be
    // renewed for every frame.
    b.text = std::to_string(i);
    if (got == Reference(b, "I420", info, picture.get())) {
      ++seen_b;
      continue;
    }
    // Size and text are written together but read at a frame boundary each, so the only other
    // legal frames are one setting ahead of the other.
    CaptionSettings mixed = a;
    // The new text at the old size; mixed2 is the old text at the new size.
    mixed.text = std::to_string(i);
    CaptionSettings mixed2 = b;
    mixed2.text = "AAAA";
    EXPECT_TRUE(got == Reference(mixed, "I420", info, picture.get()) ||
                got == Reference(mixed2, "I420", info, picture.get()))
        << "frame " << i << " matches no setting";
  }
  // The flag has to be set before the join, or the writer would loop on for good. The loop above
  // uses EXPECT and not ASSERT, since an early return would destroy a thread that is still
  // joinable and end the process.
  stop = true;
  writer.join();
  // Which settings turn up depends on timing, so neither count is required by itself; at least one
  // frame must have shown a setting whole.
  EXPECT_GT(seen_a + seen_b, 0);
}

TEST(Element, CapsChangeMidStream) {
  HarnessPtr h = NewHarness("");
  ASSERT_TRUE(h);
  SetRichCaption(h->element);
  struct Step {
    const char* format;
    int width, height;
  } steps[] = {{"I420", 96, 48}, {"BGRx", 320, 180}, {"I420", 40, 30}, {"UYVY", 200, 100}};
  GstClockTime pts = 0;
  for (const Step& step : steps) {
    const std::string caps = Caps(step.format, step.width, step.height);
    gst_harness_set_src_caps_str(h.get(), caps.c_str());
    const GstVideoInfo info = InfoFromCaps(caps);
    // Two frames per step, the first right after the change and one in the settled state. The
    // timestamps run on across the steps, so the caps change within one continuous stream.
    for (int i = 0; i < 2; ++i, pts += kFrame) {
      BufferPtr picture = Timed(MakePicture(info, i), pts);
      const std::vector<uint8_t> expected =
          Reference(RichCaption(), step.format, info, picture.get());
      BufferPtr out(gst_harness_push_and_pull(h.get(), picture.release()));
      ASSERT_TRUE(out);
      EXPECT_TRUE(Bytes(out.get()) == expected)
          << step.format << " " << step.width << "x" << step.height << " frame " << i;
    }
  }
}

// The engine is made on a thread of its own when the element is made and when it starts: an
// element stopped and started again (or stopped before its first frame, or never started) takes
// a new engine and paints as a fresh one does.
TEST(Element, StoppedAndStartedAgainPaintsTheSameBytes) {
  { HarnessPtr unused(gst_harness_new("textburn")); }
  const std::string caps = Caps("BGRx", 160, 90);
  const GstVideoInfo info = InfoFromCaps(caps);
  HarnessPtr h = NewHarness(caps);
  ASSERT_TRUE(h);
  SetRichCaption(h->element);
  // Stopped before any frame, then again after each frame.
  ASSERT_EQ(gst_element_set_state(h->element, GST_STATE_NULL), GST_STATE_CHANGE_SUCCESS);
  for (int run = 0; run < 3; ++run) {
    gst_harness_play(h.get());
    // The caps have to be sent again in every run, because pads drop their stored events when the
    // element is stopped. The properties belong to the element and are not set again.
    gst_harness_set_src_caps_str(h.get(), caps.c_str());
    BufferPtr picture = Timed(MakePicture(info, run), 0);
    const std::vector<uint8_t> expected = Reference(RichCaption(), "BGRx", info, picture.get());
    BufferPtr out(gst_harness_push_and_pull(h.get(), picture.release()));
    ASSERT_TRUE(out) << "run " << run;
    EXPECT_TRUE(Bytes(out.get()) == expected) << "run " << run;
    // Stopping at the end of each run makes the next one begin with a restart after a painted
    // frame, whereas the first run began after a stop with no frame at all.
    ASSERT_EQ(gst_element_set_state(h->element, GST_STATE_NULL), GST_STATE_CHANGE_SUCCESS);
  }
}

// Segment with a position apart from the running time: running time 0 at position 100 s.
void PushSegment(GstHarness* h) {
  GstSegment segment;
  gst_segment_init(&segment, GST_FORMAT_TIME);
  // Running time is the timestamp minus start, and position is that plus time. A buffer stamped
  // 10.04 s therefore has running time 0.04 s and position 100.04 s, far enough apart that a
  // mix-up is plain.
  segment.start = 10 * GST_SECOND;
  segment.time = 100 * GST_SECOND;
  gst_harness_push_event(h, gst_event_new_segment(&segment));
}

TEST(Element, FieldsFollowFrameRunningTimeAndPosition) {
  const std::string caps = Caps("Y444");
  const GstVideoInfo info = InfoFromCaps(caps);
  HarnessPtr h = NewHarness(caps);
  ASSERT_TRUE(h);
  PushSegment(h.get());
  g_object_set(h->element, "text", "%{frame}|%{timecode}\n%{time}", "size", 12.0, nullptr);
  const char* expected_text[] = {
      "0|00:00:00:00\n100.000", "1|00:00:00:01\n100.040", "2|00:00:00:02\n100.080",
      "3|00:00:00:03\n100.120", "4|00:00:00:04\n100.160",
  };
  for (int i = 0; i < 5; ++i) {
    CaptionSettings s;
    s.text = expected_text[i];
    s.size = 12;
    BufferPtr picture = Timed(MakePicture(info, i), 10 * GST_SECOND + i * kFrame);
    const std::vector<uint8_t> expected = Reference(s, "Y444", info, picture.get());
    BufferPtr out(gst_harness_push_and_pull(h.get(), picture.release()));
    EXPECT_TRUE(Bytes(out.get()) == expected) << expected_text[i];
  }
}

TEST(Element, PaintsOnlyFromStartTimeToEndTime) {
  const std::string caps = Caps("GRAY8");
  const GstVideoInfo info = InfoFromCaps(caps);
  HarnessPtr h = NewHarness(caps);
  ASSERT_TRUE(h);
  PushSegment(h.get());
  // The limits are positions, not buffer timestamps: 100.04 s to 100.12 s, for buffers stamped
  // from 10 s on. The sums are 64-bit clock times, as a variadic call needs for these properties.
  g_object_set(h->element, "text", "range", "start-time", 100 * GST_SECOND + kFrame, "end-time",
               100 * GST_SECOND + 3 * kFrame, nullptr);
  CaptionSettings s;
  s.text = "range";
  // The start is included and the end is not: frame 1 lies exactly on 100.04 s and is painted,
  // frame 3 lies exactly on 100.12 s and is left alone.
  const bool painted[] = {false, true, true, false, false};
  for (int i = 0; i < 5; ++i) {
    BufferPtr picture = Timed(MakePicture(info, i), 10 * GST_SECOND + i * kFrame);
    const std::vector<uint8_t> expected =
        painted[i] ? Reference(s, "GRAY8", info, picture.get()) : Bytes(picture.get());
    BufferPtr out(gst_harness_push_and_pull(h.get(), picture.release()));
    EXPECT_TRUE(Bytes(out.get()) == expected) << "frame " << i;
  }
}

// Timed text through the text pad, as subparse sends it.
class TextPad : public testing::Test {
 protected:
  void SetUp() override {
    caps_ = Caps("I420", 128, 48);
    info_ = InfoFromCaps(caps_);
    video_ = NewHarness(caps_);
    ASSERT_TRUE(video_);
    // A second harness around the same element, attached to its text pad. It has no source pad of
    // its own, as frames are pulled through video_.
    text_.reset(gst_harness_new_with_element(video_->element, "text_sink", nullptr));
    ASSERT_TRUE(text_);
    // A property text that differs from all the timed texts, so a frame that wrongly falls back to
    // it does not match.
    g_object_set(video_->element, "text", "from the property", nullptr);
  }

  void PushText(const char* text, GstClockTime pts, GstClockTime duration) {
    // Copies the characters without their terminator, so the element has to go by the size of the
    // buffer, as with real subtitle buffers.
    BufferPtr buffer(gst_buffer_new_memdup(text, std::strlen(text)));
    EXPECT_EQ(gst_harness_push(text_.get(), Timed(std::move(buffer), pts, duration).release()),
              GST_FLOW_OK);
  }

  // Pushes a frame at pts and checks it shows the text (or nothing for null).
  void ExpectFrame(GstClockTime pts, const char* text, double size = 32, bool markup = false) {
    BufferPtr picture = Timed(MakePicture(info_, static_cast<int>(pts / kFrame)), pts);
    std::vector<uint8_t> expected = Bytes(picture.get());
    if (text) {
      CaptionSettings s;
      s.text = text;
      s.size = size;
      s.markup = markup;
      expected = Reference(s, "I420", info_, picture.get());
    }
    BufferPtr out(gst_harness_push_and_pull(video_.get(), picture.release()));
    ASSERT_TRUE(out);
    EXPECT_TRUE(Bytes(out.get()) == expected)
        << "at " << GST_TIME_AS_MSECONDS(pts) << " ms, expected " << (text ? text : "nothing");
  }

  std::string caps_;
  GstVideoInfo info_;
  HarnessPtr video_;
  // Declared after video_ and so destroyed before it: the text side is torn down while the video
  // harness still exists.
  HarnessPtr text_;
};

TEST_F(TextPad, ShowsEachTextForItsDuration) {
  // Without this, the frame at 0 would wait for text that covers it, and the single thread of this
  // test would never get to push any.
  g_object_set(video_->element, "wait-text", FALSE, nullptr);
  gst_harness_set_src_caps_str(text_.get(), "text/x-raw,format=utf8");
  // The line end that closes a subtitle is not part of the caption, so the frames below expect
  // "first" alone.
  PushText("first\n", GST_SECOND, GST_SECOND);
  ExpectFrame(0, nullptr);
  ExpectFrame(GST_SECOND, "first");
  ExpectFrame(GST_SECOND + 20 * kFrame, "first");
  // A text holds from its start up to but not including its end: pushed at 1 s for 1 s, it is
  // already gone at 2 s.
  ExpectFrame(2 * GST_SECOND, nullptr);
  PushText("second", 3 * GST_SECOND, GST_SECOND);
  // The text is already queued but begins one frame later, so it must not show early.
  ExpectFrame(3 * GST_SECOND - kFrame, nullptr);
  ExpectFrame(3 * GST_SECOND, "second");
  ExpectFrame(4 * GST_SECOND, nullptr);
  PushText("late", GST_SECOND, GST_SECOND);  // ended before the video's time: dropped
  ExpectFrame(4 * GST_SECOND + kFrame, nullptr);
}

// subparse's pango-markup is styled; markup outside what the engine reads shows as its text.
TEST_F(TextPad, MarkupIsStyledAndUnreadableMarkupShownAsItsText) {
  g_object_set(video_->element, "wait-text", FALSE, nullptr);
  gst_harness_set_src_caps_str(text_.get(), "text/x-raw,format=pango-markup");
  PushText("<i>Hello</i> &amp; <span foreground='#FF0000'>bye</span>", 0, GST_SECOND);
  ExpectFrame(0, "<i>Hello</i> &amp; <span foreground='#FF0000'>bye</span>", 32, true);
  ExpectFrame(GST_SECOND, nullptr);  // lets the first text go
  PushText("<blink>Hello</blink> &amp; bye", 2 * GST_SECOND, GST_SECOND);
  ExpectFrame(2 * GST_SECOND, "Hello & bye");
}

TEST_F(TextPad, FramesWaitForTheTextStream) {
  gst_harness_set_src_caps_str(text_.get(), "text/x-raw,format=utf8");
  // Atomic because this thread reads it while the video thread may be writing it.
  std::atomic<bool> done{false};
  std::thread video([&] {
    ExpectFrame(kFrame, "waited for");
    done = true;
  });
  // Gives the video thread time to reach its wait. If the frame came through without its text,
  // done would be set by the time of the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done) << "the frame did not wait for its text";
  // Covers 0 to 80 ms, and so the frame at 40 ms that the other thread is holding.
  PushText("waited for", 0, 2 * kFrame);
  video.join();
  EXPECT_TRUE(done);
  // Past the text's end the next frame waits again, until the stream says more: a gap, then EOS.
  std::thread next([&] { ExpectFrame(3 * kFrame, nullptr); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The gap runs from 80 ms to 280 ms and says that no text falls there, which lets the frame at
  // 120 ms go on unpainted.
  gst_harness_push_event(text_.get(), gst_event_new_gap(2 * kFrame, 5 * kFrame));
  next.join();
  gst_harness_push_event(text_.get(), gst_event_new_eos());
  // This frame, at 400 ms, lies beyond the gap, so only the end of the text stream keeps it from
  // waiting. It is pushed from the main thread, where a wait would have nothing left to end it.
  ExpectFrame(10 * kFrame, nullptr);
}

// Once the video has ended, the text stream is told so instead of being held.
TEST_F(TextPad, TextAfterTheVideosEndIsRefusedNotHeld) {
  gst_harness_set_src_caps_str(text_.get(), "text/x-raw,format=utf8");
  // Lasts ten seconds, so it is still the current text when the video ends and the next text
  // arrives behind it.
  PushText("held", 0, 10 * GST_SECOND);
  ExpectFrame(0, "held");
  EXPECT_TRUE(gst_harness_push_event(video_.get(), gst_event_new_eos()));
  BufferPtr late(gst_buffer_new_memdup("after", 5));
  EXPECT_EQ(gst_harness_push(text_.get(), Timed(std::move(late), GST_SECOND).release()),
            GST_FLOW_EOS);
}

TEST_F(TextPad, UnlinkedPadGivesBackThePropertyText) {
  g_object_set(video_->element, "wait-text", FALSE, nullptr);
  gst_harness_set_src_caps_str(text_.get(), "text/x-raw,format=utf8");
  PushText("timed", 0, 10 * GST_SECOND);
  ExpectFrame(0, "timed");
  // The timed text would have lasted until 10 s, so its disappearance in the next frame is due to
  // the unlinking and not to its end.
  text_.reset();  // unlinks the text pad
  ExpectFrame(kFrame, "from the property");
}

// The text pad's texts and a size the engine refused with one of them: the refused one is handed
// over again with the next change of the other.
TEST_F(TextPad, RefusedTextOrSizeIsShownOnceTheOtherFits) {
  g_object_set(video_->element, "wait-text", FALSE, nullptr);
  gst_harness_set_src_caps_str(text_.get(), "text/x-raw,format=utf8");
  const std::string wide(300, 'W');
  PushText(wide.c_str(), 0, 3 * kFrame);
  g_object_set(video_->element, "size", 1000.0, nullptr);
  ExpectFrame(0, nullptr);  // too large at 1000 pixels
  g_object_set(video_->element, "size", 12.0, nullptr);
  ExpectFrame(kFrame, wide.c_str(), 12);
  g_object_set(video_->element, "size", 1000.0, nullptr);
  ExpectFrame(2 * kFrame, wide.c_str(), 12);  // the size is refused, the text stays
  ExpectFrame(3 * kFrame, nullptr);           // the text has ended
  PushText("W", 4 * kFrame, GST_SECOND);
  ExpectFrame(4 * kFrame, "W", 1000);
}

// Captures GLib's warnings, such as the ones for values out of a property's range.
class WarningCapture {
 public:
  // Takes GLib's default log handler for the lifetime of the object and remembers the old one, so
  // captures have to end in the reverse order of their creation. Only criticals were made fatal at
  // start-up, so plain warnings can be counted.
  WarningCapture() { previous_ = g_log_set_default_handler(&WarningCapture::Handle, this); }
  ~WarningCapture() { g_log_set_default_handler(previous_, nullptr); }
  int count() const { return count_; }

 private:
  // Static because GLib calls a plain C function; the object comes back through the user data
  // pointer given at registration.
  static void Handle(const gchar*, GLogLevelFlags level, const gchar*, gpointer self) {
    if (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL)) {
      ++static_cast<WarningCapture*>(self)->count_;
    }
  }
  GLogFunc previous_;
  int count_ = 0;
};

TEST(BadValues, AreRefusedWithAWarningAndChangeNothing) {
  HarnessPtr h = NewHarness(Caps("BGRA"));
  ASSERT_TRUE(h);
  GstElement* e = h->element;
  g_object_set(e, "text", "kept", "size", 20.0, nullptr);
  struct Case {
    const char* name;
    void (*set)(GstElement*);
  } cases[] = {
      {"size 0", [](GstElement* element) { g_object_set(element, "size", 0.0, nullptr); }},
      {"size 5000", [](GstElement* element) { g_object_set(element, "size", 5000.0, nullptr); }},
      {"opacity 2", [](GstElement* element) { g_object_set(element, "opacity", 2.0, nullptr); }},
      {"opacity -1", [](GstElement* element) { g_object_set(element, "opacity", -1.0, nullptr); }},
      {"box -7", [](GstElement* element) { g_object_set(element, "box", -7, nullptr); }},
      {"outline -1", [](GstElement* element) { g_object_set(element, "outline", -1.0, nullptr); }},
      {"halign 7", [](GstElement* element) { g_object_set(element, "halign", 7, nullptr); }},
      {"text not UTF-8",
       [](GstElement* element) { g_object_set(element, "text", "bad \xFF\xFE", nullptr); }},
      {"empty font", [](GstElement* element) { g_object_set(element, "font", "", nullptr); }},
      {"unknown field",
       [](GstElement* element) { g_object_set(element, "text", "at %{frames}", nullptr); }},
      {"unclosed field",
       [](GstElement* element) { g_object_set(element, "text", "at %{frame", nullptr); }},
  };
  for (const Case& c : cases) {
    WarningCapture capture;
    c.set(e);
    EXPECT_EQ(capture.count(), 1) << c.name;
  }
  gchar* text = nullptr;
  gchar* font = nullptr;
  gdouble size = 0, opacity = 0, outline = 0;
  gint box = 0, halign = 0;
  g_object_get(e, "text", &text, "font", &font, "size", &size, "opacity", &opacity, "outline",
               &outline, "box", &box, "halign", &halign, nullptr);
  EXPECT_STREQ(text, "kept");
  EXPECT_STREQ(font, "DejaVu Sans");
  EXPECT_EQ(size, 20.0);
  EXPECT_EQ(opacity, 1.0);
  EXPECT_EQ(outline, 0.0);
  EXPECT_EQ(box, -1);
  EXPECT_EQ(halign, 0);
  g_free(text);
  g_free(font);

  const GstVideoInfo info = InfoFromCaps(Caps("BGRA"));
  CaptionSettings s;
  s.text = "kept";
  s.size = 20;
  BufferPtr picture = Timed(MakePicture(info, 1), 0);
  const std::vector<uint8_t> expected = Reference(s, "BGRA", info, picture.get());
  BufferPtr out(gst_harness_push_and_pull(h.get(), picture.release()));
  EXPECT_TRUE(Bytes(out.get()) == expected);
}

// A font file that cannot be loaded is found only when the engine gets it, at the next frame:
// a warning on the bus, and the caption goes on in the font it had.
TEST(BadValues, MissingFontFileWarnsOnTheBusAndKeepsTheFont) {
  const std::string caps = Caps("BGRA");
  const GstVideoInfo info = InfoFromCaps(caps);
  HarnessPtr h = NewHarness(caps);
  ASSERT_TRUE(h);
  GstBus* bus = gst_bus_new();
  // The element is not in a pipeline here, so it is given a bus of its own to post its messages
  // on.
  gst_element_set_bus(h->element, bus);
  CaptionSettings s;
  s.text = "font";
  g_object_set(h->element, "text", "font", nullptr);
  // The first frame settles the element with a working font, so the next one shows what is kept
  // after the failure.
  BufferPtr out(gst_harness_push_and_pull(h.get(), Timed(MakePicture(info, 1), 0).release()));
  g_object_set(h->element, "font-file", "/nonexistent/font.ttf", nullptr);
  BufferPtr picture = Timed(MakePicture(info, 2), kFrame);
  // s is left as it was, without a font file, because the caption is expected to go on in its
  // earlier font.
  const std::vector<uint8_t> expected = Reference(s, "BGRA", info, picture.get());
  out.reset(gst_harness_push_and_pull(h.get(), picture.release()));
  EXPECT_TRUE(Bytes(out.get()) == expected);
  // Does not wait: it returns null if no warning is queued, so the warning must have been posted
  // by the time the frame came out.
  GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_WARNING);
  ASSERT_NE(message, nullptr);
  GError* error = nullptr;
  gst_message_parse_warning(message, &error, nullptr);
  EXPECT_NE(std::string(error->message).find("font-file"), std::string::npos) << error->message;
  g_error_free(error);
  gst_message_unref(message);
  // Takes the bus away from the element first, so that the unref below drops the last hold this
  // test has on it.
  gst_element_set_bus(h->element, nullptr);
  gst_object_unref(bus);
}

// What the engine refused is handed over again when a later change makes it fit, so that the
// caption ends as the properties say: a size too large for the text, given a shorter text; a
// text too large for the size, given a smaller size. Each step: what is set, the caption the
// frame must show (or none) and the warning it must post (or none).
TEST(BadValues, RefusedSettingsAreHandedOverAgainWhenTheyFit) {
  const std::string caps = Caps("BGRA", 160, 90);
  const GstVideoInfo info = InfoFromCaps(caps);
  const std::string wide(300, 'W');  // over 16384 pixels wide at 1000 pixels, not at 20
  struct Step {
    const char* name;
    std::string text;  // set with the size when not empty
    double size;
    const char* shown;  // the text painted, null for nothing
    double shown_size;
    const char* warning;  // null for none
  };
  const std::vector<std::vector<Step>> sequences = {
      {{"a long text", wide, 20, wide.c_str(), 20, nullptr},
       {"a size too large for it", "", 1000, wide.c_str(), 20, "size"},
       {"a short text: the size fits it", "W", 0, "W", 1000, nullptr}},
      {{"a short text, large", "W", 1000, "W", 1000, nullptr},
       {"a text too large for the size", wide, 0, nullptr, 0, "text"},
       {"a smaller size: the text fits it", "", 20, wide.c_str(), 20, nullptr},
       {"an unrelated change leaves it so", "", 20, wide.c_str(), 20, nullptr}},
  };
  for (const std::vector<Step>& steps : sequences) {
    HarnessPtr h = NewHarness(caps);
    ASSERT_TRUE(h);
    GstBus* bus = gst_bus_new();
    gst_element_set_bus(h->element, bus);
    int frame = 0;
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      if (!step.text.empty()) g_object_set(h->element, "text", step.text.c_str(), nullptr);
      if (step.size > 0) g_object_set(h->element, "size", step.size, nullptr);
      BufferPtr picture = Timed(MakePicture(info, frame), frame * kFrame);
      ++frame;
      std::vector<uint8_t> expected = Bytes(picture.get());
      if (step.shown) {
        CaptionSettings s;
        s.text = step.shown;
        s.size = step.shown_size;
        expected = Reference(s, "BGRA", info, picture.get());
      }
      BufferPtr out(gst_harness_push_and_pull(h.get(), picture.release()));
      ASSERT_TRUE(out);
      EXPECT_TRUE(Bytes(out.get()) == expected);
      std::vector<std::string> warnings;
      while (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_WARNING)) {
        GError* error = nullptr;
        gst_message_parse_warning(message, &error, nullptr);
        warnings.emplace_back(error->message);
        g_error_free(error);
        gst_message_unref(message);
      }
      if (step.warning) {
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind(std::string(step.warning) + ": ", 0), 0u) << warnings[0];
      } else {
        EXPECT_EQ(warnings, std::vector<std::string>{});
      }
    }
    gst_element_set_bus(h->element, nullptr);
    gst_object_unref(bus);
  }
}

// An interpolation control source moves xpos linearly from 10 to 30 pixels over a second: each
// frame is the caption placed, between pixels, where the line is at that frame's time.
TEST(Element, ControlSourceAnimatesXposBetweenPixels) {
  const std::string caps = Caps("BGRx", 120, 40);
  const GstVideoInfo info = InfoFromCaps(caps);
  HarnessPtr h = NewHarness(caps);
  ASSERT_TRUE(h);
  g_object_set(h->element, "text", "Glide", "size", 18.0, "halign", 3, "valign", 3, "ypos", 6.5,
               "outline", 1.0, nullptr);
  GstControlSource* source = gst_interpolation_control_source_new();
  g_object_set(source, "mode", GST_INTERPOLATION_MODE_LINEAR, nullptr);
  GstTimedValueControlSource* timed = GST_TIMED_VALUE_CONTROL_SOURCE(source);
  ASSERT_TRUE(gst_timed_value_control_source_set(timed, 0, 10.0));
  ASSERT_TRUE(gst_timed_value_control_source_set(timed, GST_SECOND, 30.0));
  ASSERT_TRUE(gst_object_add_control_binding(
      GST_OBJECT(h->element),
      gst_direct_control_binding_new_absolute(GST_OBJECT(h->element), "xpos", source)));
  gst_object_unref(source);

  std::vector<uint8_t> previous;
  for (int n = 0; n <= 25; n += 1) {
    const GstClockTime pts = n * kFrame;
    CaptionSettings s;
    s.text = "Glide";
    s.size = 18;
    s.outline = 1;
    s.x = 10 + 20 * (static_cast<double>(pts) / GST_SECOND);
    s.y = 6.5;
    BufferPtr picture = Timed(MakePicture(info, 2), pts);
    const std::vector<uint8_t> expected = Reference(s, "BGRx", info, picture.get());
    BufferPtr out(gst_harness_push_and_pull(h.get(), picture.release()));
    ASSERT_TRUE(out);
    const std::vector<uint8_t> got = Bytes(out.get());
    EXPECT_TRUE(got == expected) << "frame " << n << " at xpos " << s.x;
    EXPECT_TRUE(got != previous) << "frame " << n << " did not move";
    previous = got;
  }
}

// x-phases and y-phases set the grid a fractional position is rounded to: fifths across hold
// steps of 0.4 pixels, where quarters show 0.5, and one phase down puts 6.5 on row 7. A grid
// past the engine's limit in all warns and keeps the one before.
TEST(Element, PhasesSetTheGridAPositionIsRoundedTo) {
  const std::string caps = Caps("BGRx", 120, 40);
  const GstVideoInfo info = InfoFromCaps(caps);
  HarnessPtr h = NewHarness(caps);
  ASSERT_TRUE(h);
  GstBus* bus = gst_bus_new();
  gst_element_set_bus(h->element, bus);
  const auto warnings = [bus] {
    std::vector<std::string> found;
    while (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_WARNING)) {
      GError* error = nullptr;
      gst_message_parse_warning(message, &error, nullptr);
      found.emplace_back(error->message);
      g_error_free(error);
      gst_message_unref(message);
    }
    return found;
  };
  g_object_set(h->element, "text", "Glide", "size", 18.0, "halign", 3, "valign", 3, "ypos", 6.5,
               "x-phases", 5, "y-phases", 1, nullptr);
  CaptionSettings s;
  s.text = "Glide";
  s.size = 18;
  s.y = 6.5;
  s.phases_across = 5;
  s.phases_down = 1;
  // Quarters across put 10.4, 10.8, 11.2 and 11.6 elsewhere; 10 and 12 alike.
  int unlikeQuarters = 0;
  for (int n = 0; n < 6; ++n) {
    s.x = 10 + 0.4 * n;
    g_object_set(h->element, "xpos", s.x, nullptr);
    BufferPtr picture = Timed(MakePicture(info, 2), n * kFrame);
    CaptionSettings quarters = s;
    quarters.phases_across = 4;
    const std::vector<uint8_t> expected = Reference(s, "BGRx", info, picture.get());
    unlikeQuarters += expected != Reference(quarters, "BGRx", info, picture.get());
    BufferPtr out(gst_harness_push_and_pull(h.get(), picture.release()));
    ASSERT_TRUE(out);
    EXPECT_TRUE(Bytes(out.get()) == expected) << "frame " << n << " at xpos " << s.x;
  }
  EXPECT_EQ(unlikeQuarters, 4);
  EXPECT_EQ(warnings(), std::vector<std::string>{});

  g_object_set(h->element, "x-phases", 16, "y-phases", 16, nullptr);
  BufferPtr picture = Timed(MakePicture(info, 2), 6 * kFrame);
  const std::vector<uint8_t> expected = Reference(s, "BGRx", info, picture.get());
  BufferPtr out(gst_harness_push_and_pull(h.get(), picture.release()));
  ASSERT_TRUE(out);
  EXPECT_TRUE(Bytes(out.get()) == expected);
  const std::vector<std::string> found = warnings();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].rfind("phases: ", 0), 0u) << found[0];
  gst_element_set_bus(h->element, nullptr);
  gst_object_unref(bus);
}

// fade-in and fade-out ramp the opacity over their spans of stream time inside start-time and
// end-time; the opacity property multiplies the ramp.
TEST(Element, FadesByStreamTime) {
  const std::string caps = Caps("BGRA", 100, 40);
  const GstVideoInfo info = InfoFromCaps(caps);
  HarnessPtr h = NewHarness(caps);
  ASSERT_TRUE(h);
  const GstClockTime start = 4 * kFrame, end = 20 * kFrame;
  g_object_set(h->element, "text", "Fade", "size", 18.0, "box", 2, "opacity", 0.8, "start-time",
               static_cast<guint64>(start), "end-time", static_cast<guint64>(end), "fade-in",
               static_cast<guint64>(5 * kFrame), "fade-out", static_cast<guint64>(8 * kFrame),
               nullptr);
  for (int n = 0; n < 24; ++n) {
    const GstClockTime pts = n * kFrame;
    BufferPtr picture = Timed(MakePicture(info, 3), pts);
    std::vector<uint8_t> expected = Bytes(picture.get());
    if (pts >= start && pts < end) {
      const double in = static_cast<double>(pts - start) / static_cast<double>(5 * kFrame);
      const double out = static_cast<double>(end - pts) / static_cast<double>(8 * kFrame);
      CaptionSettings s;
      s.text = "Fade";
      s.size = 18;
      s.box = 2;
      s.opacity = 0.8 * std::min(1.0, std::min(in, out));
      if (s.opacity > 0) expected = Reference(s, "BGRA", info, picture.get());
    }
    BufferPtr got(gst_harness_push_and_pull(h.get(), picture.release()));
    ASSERT_TRUE(got);
    EXPECT_TRUE(Bytes(got.get()) == expected) << "frame " << n;
  }
}

// Written as a pipeline description writes them: the docs' "centre" is "center".
TEST(Element, CentreAndCenterAreTheSameAlignment) {
  GstElement* e = gst_element_factory_make("textburn", nullptr);
  ASSERT_NE(e, nullptr);
  const struct {
    const char* property;
    const char* other;  // set before each, so that a name refused shows as that value
  } cases[] = {{"halign", "left"}, {"valign", "top"}, {"line-alignment", "left"}};
  for (const auto& c : cases) {
    gint other = -1, centre = -1, center = -1;
    gst_util_set_object_arg(G_OBJECT(e), c.property, c.other);
    g_object_get(e, c.property, &other, nullptr);
    gst_util_set_object_arg(G_OBJECT(e), c.property, "centre");
    g_object_get(e, c.property, &centre, nullptr);
    gst_util_set_object_arg(G_OBJECT(e), c.property, c.other);
    gst_util_set_object_arg(G_OBJECT(e), c.property, "center");
    g_object_get(e, c.property, &center, nullptr);
    EXPECT_EQ(centre, center) << c.property;
    EXPECT_NE(centre, other) << c.property;
  }
  gst_object_unref(e);
}

// The properties' ranges are the engine's: the engine takes each end of a property's range,
// and refuses the value just past it, so the element neither refuses what the engine paints nor
// accepts what it would refuse. (Ends that mean "off" or "auto", box and wrap-width -1, are the
// element's own.) The font and size a new element has are a new caption's.
TEST(Element, PropertyRangesAndDefaultsAreTheEngines) {
  GObjectClass* klass = G_OBJECT_CLASS(g_type_class_ref(g_type_from_name("GstTextburn")));
  ASSERT_NE(klass, nullptr) << "element type not registered";
  textburn_caption* caption = textburn_caption_new();
  ASSERT_NE(caption, nullptr);
  using Setter = textburn_status (*)(textburn_caption*, double);
  const struct {
    const char* property;
    Setter set;
    double step;
    bool lowerEnd;  // the lower end is the engine's too
  } cases[] = {
      {"size", [](textburn_caption* c, double v) { return textburn_caption_set_size(c, v); }, 0.5,
       true},
      {"outline",
       [](textburn_caption* c, double v) { return textburn_caption_set_outline(c, v, 0xFF); }, 0.5,
       true},
      {"shadow-x",
       [](textburn_caption* c, double v) {
         return textburn_caption_set_shadow(c, static_cast<int32_t>(v), 0, 0xFF);
       },
       1, true},
      {"shadow-y",
       [](textburn_caption* c, double v) {
         return textburn_caption_set_shadow(c, 0, static_cast<int32_t>(v), 0xFF);
       },
       1, true},
      {"box",
       [](textburn_caption* c, double v) {
         return textburn_caption_set_box(c, static_cast<int32_t>(v), 0xFF, 0);
       },
       1, false},
      {"line-spacing",
       [](textburn_caption* c, double v) { return textburn_caption_set_line_spacing(c, v); }, 0.01,
       true},
      {"letter-spacing",
       [](textburn_caption* c, double v) { return textburn_caption_set_letter_spacing(c, v); }, 0.5,
       true},
      {"wrap-width",
       [](textburn_caption* c, double v) {
         return textburn_caption_set_wrap(c, TEXTBURN_WRAP_WORD, static_cast<int32_t>(v));
       },
       1, false},
      {"x-phases",
       [](textburn_caption* c, double v) {
         return textburn_caption_set_phases(c, static_cast<int32_t>(v), 1);
       },
       1, true},
      {"y-phases",
       [](textburn_caption* c, double v) {
         return textburn_caption_set_phases(c, 1, static_cast<int32_t>(v));
       },
       1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.property);
    GParamSpec* property = g_object_class_find_property(klass, c.property);
    ASSERT_NE(property, nullptr);
    double low = 0, high = 0;
    if (G_IS_PARAM_SPEC_DOUBLE(property)) {
      low = G_PARAM_SPEC_DOUBLE(property)->minimum;
      high = G_PARAM_SPEC_DOUBLE(property)->maximum;
    } else {
      ASSERT_TRUE(G_IS_PARAM_SPEC_INT(property));
      low = G_PARAM_SPEC_INT(property)->minimum;
      high = G_PARAM_SPEC_INT(property)->maximum;
    }
    EXPECT_EQ(c.set(caption, high), TEXTBURN_OK)
        << high << ": " << textburn_caption_last_error(caption);
    EXPECT_NE(c.set(caption, high + c.step), TEXTBURN_OK) << high + c.step;
    if (c.lowerEnd) {
      EXPECT_EQ(c.set(caption, low), TEXTBURN_OK)
          << low << ": " << textburn_caption_last_error(caption);
      EXPECT_NE(c.set(caption, low - c.step), TEXTBURN_OK) << low - c.step;
    }
  }
  textburn_caption_free(caption);

  GstElement* e = gst_element_factory_make("textburn", nullptr);
  ASSERT_NE(e, nullptr);
  gchar* font = nullptr;
  double size = 0;
  g_object_get(e, "font", &font, "size", &size, nullptr);
  EXPECT_STREQ(font, TEXTBURN_DEFAULT_FONT);
  EXPECT_EQ(size, TEXTBURN_DEFAULT_SIZE);
  g_free(font);
  gst_object_unref(e);
  g_type_class_unref(klass);
}

TEST(Element, EveryPropertyHasABlurb) {
  GObjectClass* klass = G_OBJECT_CLASS(g_type_class_ref(g_type_from_name("GstTextburn")));
  ASSERT_NE(klass, nullptr) << "element type not registered";
  guint count = 0;
  GParamSpec** properties = g_object_class_list_properties(klass, &count);
  int own = 0;
  for (guint i = 0; i < count; ++i) {
    if (properties[i]->owner_type != G_OBJECT_CLASS_TYPE(klass)) continue;
    ++own;
    const char* blurb = g_param_spec_get_blurb(properties[i]);
    EXPECT_TRUE(blurb && std::strlen(blurb) > 20) << g_param_spec_get_name(properties[i]);
  }
  EXPECT_EQ(own, 41);
  g_free(properties);
  g_type_class_unref(klass);
}

}  // namespace
