// The format table through the C interface: every format found by its value and by its ffmpeg
// and GStreamer names, the compositor painting with the very same descriptions, and one
// buffer's planes as ffmpeg lays them out (the sizes below are av_image_fill_arrays' with
// alignment 1; GStreamer's layout is checked against GStreamer itself in tests/plugins).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "compose/coverage/coverage_writer.h"
#include "textburn/caption.h"

namespace textburn::test {
namespace {

// Walks indexes up from 0 until the table answers null, so the number of formats is found rather
// than stated. The pointers are kept as returned, which lets the tests compare entries by address.
std::vector<const textburn_format_info*> AllFormats() {
  std::vector<const textburn_format_info*> all;
  for (std::size_t i = 0; const textburn_format_info* info = textburn_format_at(i); ++i)
    all.push_back(info);
  return all;
}

TEST(FormatTableTest, EveryFormatFoundByValueAndNames) {
  const std::vector<const textburn_format_info*> all = AllFormats();
  // Every value of the enumeration, and nothing else, from PAL8 (1) to X2BGR10 (37).
  std::size_t known = 0;
  // The range reaches past both ends of the enumeration, so an entry answering to 0 or to 38 would
  // raise the count and fail the totals below.
  for (int value = -1; value <= 40; ++value) {
    const auto format = static_cast<textburn_format>(value);
    const textburn_format_info* info = textburn_format_get_info(format);
    if (!info) continue;
    ++known;
    SCOPED_TRACE(info->name);
    EXPECT_EQ(info->format, format);
    if (info->ffmpeg_name) {
      // Compared by address: if two formats shared a name, the lookup could return only one of
      // them and the other would fail here.
      EXPECT_EQ(textburn_format_find_ffmpeg(info->ffmpeg_name), info);
    }
    if (info->gstreamer_name) {
      EXPECT_EQ(textburn_format_find_gstreamer(info->gstreamer_name), info);
    }
    // The compositor paints with this description, not a copy of it.
    const CoverageWriter* writer = FindCoverageWriter(value);
    // Stops the test on null, since the next line reads through the pointer.
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(&writer->layout, info);
  }
  // An entry reachable by index but not by its value would make the list longer than the count,
  // and one reachable only by value would make it shorter.
  EXPECT_EQ(known, all.size());
  // Fewer than the 37 values of the range, so the enumeration has gaps that must answer null.
  // Adding a format changes this number.
  EXPECT_EQ(known, 31u);
  EXPECT_EQ(textburn_format_at(all.size()), nullptr);
}

TEST(FormatTableTest, NamesMatchedExactly) {
  struct Case {
    const char* ffmpeg;
    const char* gstreamer;
    textburn_format format;
  };
  // In the last two rows the two naming schemes run in opposite directions: what ffmpeg calls
  // x2rgb10le is BGR10A2_LE to GStreamer, so neither name can be derived from the other by its
  // letters.
  const Case found[] = {
      {"yuv420p", "I420", TEXTBURN_FORMAT_I420},
      {"nv21", "NV21", TEXTBURN_FORMAT_NV21},
      {"yuv422p", "Y42B", TEXTBURN_FORMAT_I422},
      {"yuyv422", "YUY2", TEXTBURN_FORMAT_YUY2},
      {"p010le", "P010_10LE", TEXTBURN_FORMAT_P010},
      {"bgr0", "BGRx", TEXTBURN_FORMAT_BGRX},
      {"0bgr", "xBGR", TEXTBURN_FORMAT_XBGR},
      {"rgb565le", "RGB16", TEXTBURN_FORMAT_RGB565},
      {"gray", "GRAY8", TEXTBURN_FORMAT_GRAY8},
      {"x2rgb10le", "BGR10A2_LE", TEXTBURN_FORMAT_X2RGB10},
      {"x2bgr10le", "RGB10A2_LE", TEXTBURN_FORMAT_X2BGR10},
  };
  for (const Case& c : found) {
    SCOPED_TRACE(c.ffmpeg);
    // A name that is not found ends the test here instead of being dereferenced on the next line.
    ASSERT_NE(textburn_format_find_ffmpeg(c.ffmpeg), nullptr);
    EXPECT_EQ(textburn_format_find_ffmpeg(c.ffmpeg)->format, c.format);
    ASSERT_NE(textburn_format_find_gstreamer(c.gstreamer), nullptr);
    EXPECT_EQ(textburn_format_find_gstreamer(c.gstreamer)->format, c.format);
  }
  // Each name in its own namespace, case and all; YV12 has no ffmpeg name, PAL8 no GStreamer one.
  for (const char* name : {"I420", "NV12", "BGRx", "yuv420P", "", "yv12"})
    EXPECT_EQ(textburn_format_find_ffmpeg(name), nullptr) << name;
  // P010 is refused although P010_10LE is found above, so the start of a name is not enough to
  // match it.
  for (const char* name : {"i420", "yuv420p", "P010", "pal8", "BGRX", ""})
    EXPECT_EQ(textburn_format_find_gstreamer(name), nullptr) << name;
  // Null is an accepted argument to both lookups and finds nothing.
  EXPECT_EQ(textburn_format_find_ffmpeg(nullptr), nullptr);
  EXPECT_EQ(textburn_format_find_gstreamer(nullptr), nullptr);
}

TEST(FormatTableTest, PlanesAsFfmpegLaysThemOut) {
  struct Case {
    textburn_format format;
    std::int32_t width, height;
    std::size_t size;
    // Offsets, strides and rows are given for three planes whatever the format has. Those of an
    // absent plane are 0.
    std::size_t offset[3];
    std::size_t stride[3];
    std::int32_t rows[3];
  };
  // Chroma sizes round up. I420 at 5x3 has 5 * 3 = 15 bytes of luma and two chroma planes of 3 * 2
  // = 6, so they start at 15 and 21 and end at 27. P010 at 5x3 has rows of 5 * 2 = 10 bytes, then
  // 3 pairs of two 2-byte samples, 12 bytes a row: 30 + 24 = 54. YUY2 stores pixels in pairs of 4
  // bytes, so 5 pixels take 3 pairs, a stride of 12.
  const Case cases[] = {
      {TEXTBURN_FORMAT_I420, 5, 3, 27, {0, 15, 21}, {5, 3, 3}, {3, 2, 2}},
      {TEXTBURN_FORMAT_YV12, 1, 1, 3, {0, 1, 2}, {1, 1, 1}, {1, 1, 1}},
      {TEXTBURN_FORMAT_I422, 5, 3, 33, {0, 15, 24}, {5, 3, 3}, {3, 3, 3}},
      {TEXTBURN_FORMAT_I444, 5, 3, 45, {0, 15, 30}, {5, 5, 5}, {3, 3, 3}},
      {TEXTBURN_FORMAT_NV12, 5, 3, 27, {0, 15, 0}, {5, 6, 0}, {3, 2, 0}},
      {TEXTBURN_FORMAT_NV21, 4, 2, 12, {0, 8, 0}, {4, 4, 0}, {2, 1, 0}},
      {TEXTBURN_FORMAT_YUY2, 5, 2, 24, {0, 0, 0}, {12, 0, 0}, {2, 0, 0}},
      {TEXTBURN_FORMAT_UYVY, 4, 1, 8, {0, 0, 0}, {8, 0, 0}, {1, 0, 0}},
      {TEXTBURN_FORMAT_I420_10LE, 3, 5, 54, {0, 30, 42}, {6, 4, 4}, {5, 3, 3}},
      {TEXTBURN_FORMAT_P010, 5, 3, 54, {0, 30, 0}, {10, 12, 0}, {3, 2, 0}},
      {TEXTBURN_FORMAT_GRAY8, 5, 3, 15, {0, 0, 0}, {5, 0, 0}, {3, 0, 0}},
      {TEXTBURN_FORMAT_BGR24, 5, 3, 45, {0, 0, 0}, {15, 0, 0}, {3, 0, 0}},
      {TEXTBURN_FORMAT_RGBX, 5, 3, 60, {0, 0, 0}, {20, 0, 0}, {3, 0, 0}},
      {TEXTBURN_FORMAT_RGB555, 5, 3, 30, {0, 0, 0}, {10, 0, 0}, {3, 0, 0}},
      {TEXTBURN_FORMAT_X2RGB10, 5, 3, 60, {0, 0, 0}, {20, 0, 0}, {3, 0, 0}},
  };
  for (const Case& c : cases) {
    // The description is read directly here, so a row added above must name a format that the
    // table has.
    SCOPED_TRACE(std::string(textburn_format_get_info(c.format)->name) + " " +
                 std::to_string(c.width) + "x" + std::to_string(c.height));
    // Left without initial values: the call has to write the zeros of absent planes as well as the
    // real numbers.
    textburn_buffer_planes planes;
    ASSERT_EQ(textburn_format_planes(c.format, c.width, c.height, TEXTBURN_BUFFER_FFMPEG, &planes),
              TEXTBURN_OK);
    EXPECT_EQ(planes.size, c.size);
    for (int p = 0; p < 3; ++p) {
      EXPECT_EQ(planes.offset[p], c.offset[p]) << "plane " << p;
      EXPECT_EQ(planes.stride[p], c.stride[p]) << "plane " << p;
      EXPECT_EQ(planes.rows[p], c.rows[p]) << "plane " << p;
    }

    std::vector<std::uint8_t> buffer(planes.size);
    // Also uninitialised, so the fields checked below must all come from
    // textburn_frame_from_buffer, with no textburn_frame_init before it.
    textburn_frame frame;
    frame.palette_index = 99;  // set again to the default
    ASSERT_EQ(textburn_frame_from_buffer(&frame, c.format, c.width, c.height,
                                         TEXTBURN_BUFFER_FFMPEG, buffer.data()),
              TEXTBURN_OK);
    EXPECT_EQ(frame.format, c.format);
    EXPECT_EQ(frame.width, c.width);
    EXPECT_EQ(frame.height, c.height);
    EXPECT_EQ(frame.matrix, TEXTBURN_MATRIX_AUTO);
    EXPECT_EQ(frame.range, TEXTBURN_RANGE_LIMITED);
    EXPECT_EQ(frame.palette_index, 10);
    const int count = textburn_format_get_info(c.format)->planes;
    for (int p = 0; p < 3; ++p) {
      // An offset of 0 means either the first plane or an absent one, so the plane count decides.
      // NV12's third plane must be null, not the start of the buffer.
      EXPECT_EQ(frame.plane[p], p < count ? buffer.data() + c.offset[p] : nullptr) << p;
      EXPECT_EQ(frame.stride[p], static_cast<std::ptrdiff_t>(c.stride[p])) << p;
    }
  }
}

TEST(FormatTableTest, LayoutsRefusedUntouched) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    textburn_format format;
    std::int32_t width, height;
    // Held as an int so that 2 and -1, which are not layouts, can be listed and then cast at the
    // call.
    int layout;
    textburn_status status;
  };
  // Sizes that are not positive, unknown formats and unknown layouts share one status. Only a
  // valid request whose sums do not fit gets the other.
  const Case cases[] = {
      {TEXTBURN_FORMAT_I420, 0, 3, TEXTBURN_BUFFER_FFMPEG, TEXTBURN_ERROR_FORMAT},
      {TEXTBURN_FORMAT_I420, 4, -2, TEXTBURN_BUFFER_GSTREAMER, TEXTBURN_ERROR_FORMAT},
      {static_cast<textburn_format>(0), 4, 4, TEXTBURN_BUFFER_FFMPEG, TEXTBURN_ERROR_FORMAT},
      {static_cast<textburn_format>(99), 4, 4, TEXTBURN_BUFFER_FFMPEG, TEXTBURN_ERROR_FORMAT},
      {TEXTBURN_FORMAT_NV12, 4, 4, 2, TEXTBURN_ERROR_FORMAT},
      {TEXTBURN_FORMAT_NV12, 4, 4, -1, TEXTBURN_ERROR_FORMAT},
      // 2^64 bytes and more: no ptrdiff_t holds the last row's offset.
      {TEXTBURN_FORMAT_BGRA, kMax, kMax, TEXTBURN_BUFFER_FFMPEG, TEXTBURN_ERROR_TOO_LARGE},
      {TEXTBURN_FORMAT_P010, kMax, kMax, TEXTBURN_BUFFER_GSTREAMER, TEXTBURN_ERROR_TOO_LARGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.format)) + " " + std::to_string(c.width) + "x" +
                 std::to_string(c.height) + " layout " + std::to_string(c.layout));
    textburn_buffer_planes planes{};
    // A marker that must survive: a refused call may not leave a partial result in the caller's
    // structure.
    planes.size = 77;
    EXPECT_EQ(textburn_format_planes(c.format, c.width, c.height,
                                     static_cast<textburn_buffer_layout>(c.layout), &planes),
              c.status);
    EXPECT_EQ(planes.size, 77u);
    // One byte gives a buffer that is not null, so the refusal comes from the case itself and not
    // from a missing argument.
    std::uint8_t byte = 0;
    textburn_frame frame{};
    frame.width = 123;
    EXPECT_EQ(textburn_frame_from_buffer(&frame, c.format, c.width, c.height,
                                         static_cast<textburn_buffer_layout>(c.layout), &byte),
              c.status);
    EXPECT_EQ(frame.width, 123);
  }
  // The largest frames that fit still lay out, in 64-bit sums; where sizes have 32 bits (32-bit
  // Windows) the same frame's size does not fit one and is refused.
  textburn_buffer_planes planes;
  if (sizeof(std::size_t) < 8) {
    EXPECT_EQ(
        textburn_format_planes(TEXTBURN_FORMAT_I420, kMax, 4, TEXTBURN_BUFFER_FFMPEG, &planes),
        TEXTBURN_ERROR_TOO_LARGE);
  } else {
    ASSERT_EQ(
        textburn_format_planes(TEXTBURN_FORMAT_I420, kMax, 4, TEXTBURN_BUFFER_FFMPEG, &planes),
        TEXTBURN_OK);
    // The width is odd, so each chroma row rounds up to kMax / 2 + 1 = 2^30 bytes. Luma takes 4
    // rows of 2^31 - 1, and two chroma planes of 2 rows add 2^32, in all 12,884,901,884 bytes,
    // which needs more than 32 bits.
    EXPECT_EQ(planes.size, std::uint64_t{kMax} * 4 + 2 * (std::uint64_t{kMax} / 2 + 1) * 2);
  }
  // The format and size are valid here, so the null output alone causes the status, which differs
  // from that of a bad format.
  EXPECT_EQ(textburn_format_planes(TEXTBURN_FORMAT_I420, 4, 4, TEXTBURN_BUFFER_FFMPEG, nullptr),
            TEXTBURN_ERROR_ARGUMENT);
  textburn_frame frame{};
  EXPECT_EQ(textburn_frame_from_buffer(&frame, TEXTBURN_FORMAT_I420, 4, 4, TEXTBURN_BUFFER_FFMPEG,
                                       nullptr),
            TEXTBURN_ERROR_ARGUMENT);
  // The frame was zeroed before the call, and the refusal must not have given it a plane.
  EXPECT_EQ(frame.plane[0], nullptr);
  std::uint8_t byte = 0;
  EXPECT_EQ(textburn_frame_from_buffer(nullptr, TEXTBURN_FORMAT_I420, 4, 4, TEXTBURN_BUFFER_FFMPEG,
                                       &byte),
            TEXTBURN_ERROR_ARGUMENT);
}

}  // namespace
}  // namespace textburn::test
