/*
 * Looks up a raw frame layout by name in a constant table and turns it, with a frame size, into
 * byte offsets and row sizes. FindRawFormat hands out a pointer to a table row, and GeometryOf
 * reads the step bytes and shifts of that row to place each plane behind the one before it. The
 * table is the single source: a format added there is found, listed by RawFormatNames and laid out
 * with no other change here.
 */
#include "host/pixel_formats.h"

#include "textburn/textburn.h"

namespace textburn::host {

namespace {

// name, caption format, plug-in format and bits, yuv, grey, planes, step bytes, shifts x, y.
constexpr RawFormat kFormats[] = {
    {"yuv420p", TEXTBURN_FORMAT_I420, 0, 0, true, false, 3, {1, 1, 1}, {0, 1, 1}, {0, 1, 1}},
    {"yuv422p", TEXTBURN_FORMAT_I422, 0, 0, true, false, 3, {1, 1, 1}, {0, 1, 1}, {0, 0, 0}},
    {"yuv444p", TEXTBURN_FORMAT_I444, 0, 0, true, false, 3, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}},
    {"nv12", TEXTBURN_FORMAT_NV12, 0, 0, true, false, 2, {1, 2, 0}, {0, 1, 0}, {0, 1, 0}},
    {"nv21", TEXTBURN_FORMAT_NV21, 0, 0, true, false, 2, {1, 2, 0}, {0, 1, 0}, {0, 1, 0}},
    {"yuyv422", TEXTBURN_FORMAT_YUY2, 0, 0, true, false, 1, {4, 0, 0}, {1, 0, 0}, {0, 0, 0}},
    {"uyvy422", TEXTBURN_FORMAT_UYVY, 0, 0, true, false, 1, {4, 0, 0}, {1, 0, 0}, {0, 0, 0}},
    {"yuv420p10le",
     TEXTBURN_FORMAT_I420_10LE,
     0,
     0,
     true,
     false,
     3,
     {2, 2, 2},
     {0, 1, 1},
     {0, 1, 1}},
    {"p010le", TEXTBURN_FORMAT_P010, 0, 0, true, false, 2, {2, 4, 0}, {0, 1, 0}, {0, 1, 0}},
    {"gray", TEXTBURN_FORMAT_GRAY8, 0, 0, false, true, 1, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"bgr24", TEXTBURN_FORMAT_BGR24, Rgb24, 24, false, false, 1, {3, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"rgb24", TEXTBURN_FORMAT_RGB24, 0, 0, false, false, 1, {3, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"bgra", TEXTBURN_FORMAT_BGRA, Rgb32, 32, false, false, 1, {4, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"rgba", TEXTBURN_FORMAT_RGBA, 0, 0, false, false, 1, {4, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"argb", TEXTBURN_FORMAT_ARGB, 0, 0, false, false, 1, {4, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"abgr", TEXTBURN_FORMAT_ABGR, 0, 0, false, false, 1, {4, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"bgr0", TEXTBURN_FORMAT_BGRX, Rgb32, 32, false, false, 1, {4, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"rgb0", TEXTBURN_FORMAT_RGBX, 0, 0, false, false, 1, {4, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"0rgb", TEXTBURN_FORMAT_XRGB, 0, 0, false, false, 1, {4, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"0bgr", TEXTBURN_FORMAT_XBGR, 0, 0, false, false, 1, {4, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"rgb565le",
     TEXTBURN_FORMAT_RGB565,
     Rgb565,
     16,
     false,
     false,
     1,
     {2, 0, 0},
     {0, 0, 0},
     {0, 0, 0}},
    {"rgb555le",
     TEXTBURN_FORMAT_RGB555,
     Rgb555,
     16,
     false,
     false,
     1,
     {2, 0, 0},
     {0, 0, 0},
     {0, 0, 0}},
};

}  // namespace

// The match is exact and case-sensitive. The pointer leads into a table with static lifetime, so
// callers may keep it and must not free it.
const RawFormat* FindRawFormat(const std::string& name) {
  for (const RawFormat& format : kFormats) {
    if (name == format.name) return &format;
  }
  return nullptr;
}

std::string RawFormatNames() {
  std::string names;
  for (const RawFormat& format : kFormats) {
    if (!names.empty()) names += ", ";
    names += format.name;
  }
  return names;
}

FrameGeometry GeometryOf(const RawFormat& format, std::int32_t width, std::int32_t height) {
  FrameGeometry geometry;
  geometry.planes = format.planes;
  std::size_t offset = 0;
  for (int i = 0; i < format.planes; ++i) {
    PlaneGeometry& plane = geometry.plane[i];
    // Adding (1 << shift) - 1 before the shift rounds up, so an odd last column still gets a
    // chroma sample: width 5 with shift 1 is (5 + 1) >> 1 = 3 steps. In yuyv422 a step is 4 bytes
    // for two pixels, so that row takes 12 bytes. The sum is done in 64 bits so that it cannot
    // overflow near the largest width.
    const std::int64_t steps =
        (std::int64_t{width} + (1 << format.shiftX[i]) - 1) >> format.shiftX[i];
    plane.offset = offset;
    plane.rowBytes =
        static_cast<std::size_t>(steps) * static_cast<std::size_t>(format.sampleBytes[i]);
    plane.rows = static_cast<std::int32_t>((std::int64_t{height} + (1 << format.shiftY[i]) - 1) >>
                                           format.shiftY[i]);
    plane.shiftY = format.shiftY[i];
    // A 5x3 yuv420p frame has 15 luma bytes, then two planes of 3 x 2 = 6 bytes at offsets 15 and
    // 21, 27 bytes in all.
    offset += plane.rowBytes * static_cast<std::size_t>(plane.rows);
  }
  geometry.frameBytes = offset;
  return geometry;
}

}  // namespace textburn::host
