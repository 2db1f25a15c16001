// The one description of every caption format (textburn_format_info in caption.h): its names,
// its planes and where each sample lies. The compositor's writers take their layout from it,
// the front-ends their plane geometry and names, so a format's geometry is written only here.
#ifndef TEXTBURN_COMPOSE_FORMAT_TABLE_H
#define TEXTBURN_COMPOSE_FORMAT_TABLE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textburn/caption.h"

namespace textburn {

namespace format_table_detail {

constexpr textburn_sample_site Site(std::uint8_t plane, std::uint8_t offset, std::uint8_t step,
                                    std::uint8_t size) {
  textburn_sample_site site{};
  site.plane = plane;
  site.offset = offset;
  site.step = step;
  site.size = size;
  return site;
}

constexpr textburn_format_info Named(textburn_format format, const char* name, const char* ffmpeg,
                                     const char* gstreamer) {
  textburn_format_info info{};
  info.format = format;
  info.name = name;
  info.ffmpeg_name = ffmpeg;
  info.gstreamer_name = gstreamer;
  info.bits = 8;
  return info;
}

// One plane of pixels of `bytes` bytes each (RGB, palette, grey): bottom-up rows allowed.
constexpr textburn_format_info Packed(textburn_format_info info, std::int32_t bytes,
                                      std::int32_t sampleBytes) {
  info.planes = 1;
  info.block_width[0] = 1;
  info.block_bytes[0] = bytes;
  info.sample_bytes = sampleBytes;
  info.bottom_up = 1;
  info.pixel = Site(0, 0, static_cast<std::uint8_t>(bytes), static_cast<std::uint8_t>(bytes));
  return info;
}

constexpr textburn_format_info Alpha(textburn_format_info info) {
  info.alpha = 1;
  return info;
}

// Plane p holds blocks of blockWidth[p] pixels of blockBytes[p] bytes and every 2^rowShift[p]-th
// row; luma at `luma`, Cb and Cr at their sites, one of each per 2^xs by 2^ys pixels.
struct Planes {
  std::int32_t count;
  std::int32_t blockWidth[3];
  std::int32_t blockBytes[3];
  std::int32_t rowShift[3];
};

constexpr textburn_format_info Yuv(textburn_format_info info, const Planes& planes,
                                   std::int32_t bits, std::int32_t xs, std::int32_t ys,
                                   textburn_sample_site luma, textburn_sample_site cb,
                                   textburn_sample_site cr) {
  info.planes = planes.count;
  for (int p = 0; p < 3; ++p) {
    info.block_width[p] = planes.blockWidth[p];
    info.block_bytes[p] = planes.blockBytes[p];
    info.row_shift[p] = planes.rowShift[p];
  }
  info.sample_bytes = luma.size;
  info.bits = bits;
  info.chroma_x_shift = xs;
  info.chroma_y_shift = ys;
  info.yuv = 1;
  info.pixel = luma;
  info.cb = cb;
  info.cr = cr;
  return info;
}

constexpr Planes kPlanar420{3, {1, 2, 2}, {1, 1, 1}, {0, 1, 1}};
constexpr Planes kPlanar422{3, {1, 2, 2}, {1, 1, 1}, {0, 0, 0}};
constexpr Planes kPlanar444{3, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}};
constexpr Planes kPaired420{2, {1, 2, 0}, {1, 2, 0}, {0, 1, 0}};
constexpr Planes kPacked422{1, {2, 0, 0}, {4, 0, 0}, {0, 0, 0}};
constexpr Planes kPlanar420Wide{3, {1, 2, 2}, {2, 2, 2}, {0, 1, 1}};
constexpr Planes kPaired420Wide{2, {1, 2, 0}, {2, 4, 0}, {0, 1, 0}};
constexpr Planes kPlanar422Wide{3, {1, 2, 2}, {2, 2, 2}, {0, 0, 0}};
constexpr Planes kPlanar444Wide{3, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}};
constexpr Planes kPacked422Wide{1, {2, 0, 0}, {8, 0, 0}, {0, 0, 0}};
constexpr Planes kV210{1, {48, 0, 0}, {128, 0, 0}, {0, 0, 0}};

constexpr textburn_format_info Grey(textburn_format_info info) {
  info = Packed(info, 1, 1);
  info.grey = 1;
  return info;
}

// Three 10-bit channels in a 32-bit little-endian word.
constexpr textburn_format_info Rgb10(textburn_format_info info) {
  info = Packed(info, 4, 4);
  info.bits = 10;
  return info;
}

constexpr textburn_format_info Palette(textburn_format_info info) {
  info = Packed(info, 1, 1);
  info.palette = 1;
  return info;
}

// GStreamer's RGB16 and RGB15 are words in the machine's order: the engine's only on
// little-endian machines.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr const char* kGstRgb16 = nullptr;
constexpr const char* kGstRgb15 = nullptr;
#else
constexpr const char* kGstRgb16 = "RGB16";
constexpr const char* kGstRgb15 = "RGB15";
#endif

// In the order the GStreamer element offers the formats (its caps are made from this order).
inline constexpr textburn_format_info kFormatTable[] = {
    Yuv(Named(TEXTBURN_FORMAT_I420, "I420", "yuv420p", "I420"), kPlanar420, 8, 1, 1,
        Site(0, 0, 1, 1), Site(1, 0, 1, 1), Site(2, 0, 1, 1)),
    Yuv(Named(TEXTBURN_FORMAT_YV12, "YV12", nullptr, "YV12"), kPlanar420, 8, 1, 1, Site(0, 0, 1, 1),
        Site(2, 0, 1, 1), Site(1, 0, 1, 1)),
    Yuv(Named(TEXTBURN_FORMAT_NV12, "NV12", "nv12", "NV12"), kPaired420, 8, 1, 1, Site(0, 0, 1, 1),
        Site(1, 0, 2, 1), Site(1, 1, 2, 1)),
    Yuv(Named(TEXTBURN_FORMAT_NV21, "NV21", "nv21", "NV21"), kPaired420, 8, 1, 1, Site(0, 0, 1, 1),
        Site(1, 1, 2, 1), Site(1, 0, 2, 1)),
    Yuv(Named(TEXTBURN_FORMAT_I422, "I422", "yuv422p", "Y42B"), kPlanar422, 8, 1, 0,
        Site(0, 0, 1, 1), Site(1, 0, 1, 1), Site(2, 0, 1, 1)),
    Yuv(Named(TEXTBURN_FORMAT_I444, "I444", "yuv444p", "Y444"), kPlanar444, 8, 0, 0,
        Site(0, 0, 1, 1), Site(1, 0, 1, 1), Site(2, 0, 1, 1)),
    Yuv(Named(TEXTBURN_FORMAT_YUY2, "YUY2", "yuyv422", "YUY2"), kPacked422, 8, 1, 0,
        Site(0, 0, 2, 1), Site(0, 1, 4, 1), Site(0, 3, 4, 1)),
    Yuv(Named(TEXTBURN_FORMAT_UYVY, "UYVY", "uyvy422", "UYVY"), kPacked422, 8, 1, 0,
        Site(0, 1, 2, 1), Site(0, 0, 4, 1), Site(0, 2, 4, 1)),
    Grey(Named(TEXTBURN_FORMAT_GRAY8, "GRAY8", "gray", "GRAY8")),
    Yuv(Named(TEXTBURN_FORMAT_I420_10LE, "I420_10LE", "yuv420p10le", "I420_10LE"), kPlanar420Wide,
        10, 1, 1, Site(0, 0, 2, 2), Site(1, 0, 2, 2), Site(2, 0, 2, 2)),
    Yuv(Named(TEXTBURN_FORMAT_P010, "P010", "p010le", "P010_10LE"), kPaired420Wide, 10, 1, 1,
        Site(0, 0, 2, 2), Site(1, 0, 4, 2), Site(1, 2, 4, 2)),
    Yuv(Named(TEXTBURN_FORMAT_I422_10LE, "I422_10LE", "yuv422p10le", "I422_10LE"), kPlanar422Wide,
        10, 1, 0, Site(0, 0, 2, 2), Site(1, 0, 2, 2), Site(2, 0, 2, 2)),
    Yuv(Named(TEXTBURN_FORMAT_I444_10LE, "I444_10LE", "yuv444p10le", "Y444_10LE"), kPlanar444Wide,
        10, 0, 0, Site(0, 0, 2, 2), Site(1, 0, 2, 2), Site(2, 0, 2, 2)),
    Yuv(Named(TEXTBURN_FORMAT_I420_12LE, "I420_12LE", "yuv420p12le", "I420_12LE"), kPlanar420Wide,
        12, 1, 1, Site(0, 0, 2, 2), Site(1, 0, 2, 2), Site(2, 0, 2, 2)),
    Yuv(Named(TEXTBURN_FORMAT_Y210, "Y210", "y210le", "Y210"), kPacked422Wide, 10, 1, 0,
        Site(0, 0, 4, 2), Site(0, 2, 8, 2), Site(0, 6, 8, 2)),
    Yuv(Named(TEXTBURN_FORMAT_V210, "V210", nullptr, "v210"), kV210, 10, 1, 0, Site(0, 0, 0, 4),
        Site(0, 0, 0, 4), Site(0, 0, 0, 4)),
    Packed(Named(TEXTBURN_FORMAT_BGR24, "BGR24", "bgr24", "BGR"), 3, 1),
    Packed(Named(TEXTBURN_FORMAT_RGB24, "RGB24", "rgb24", "RGB"), 3, 1),
    Packed(Named(TEXTBURN_FORMAT_BGRX, "BGRX", "bgr0", "BGRx"), 4, 1),
    Alpha(Packed(Named(TEXTBURN_FORMAT_BGRA, "BGRA", "bgra", "BGRA"), 4, 1)),
    Packed(Named(TEXTBURN_FORMAT_RGBX, "RGBX", "rgb0", "RGBx"), 4, 1),
    Alpha(Packed(Named(TEXTBURN_FORMAT_RGBA, "RGBA", "rgba", "RGBA"), 4, 1)),
    Packed(Named(TEXTBURN_FORMAT_XRGB, "XRGB", "0rgb", "xRGB"), 4, 1),
    Alpha(Packed(Named(TEXTBURN_FORMAT_ARGB, "ARGB", "argb", "ARGB"), 4, 1)),
    Packed(Named(TEXTBURN_FORMAT_XBGR, "XBGR", "0bgr", "xBGR"), 4, 1),
    Alpha(Packed(Named(TEXTBURN_FORMAT_ABGR, "ABGR", "abgr", "ABGR"), 4, 1)),
    Rgb10(Named(TEXTBURN_FORMAT_X2RGB10, "X2RGB10", "x2rgb10le", "BGR10A2_LE")),
    Rgb10(Named(TEXTBURN_FORMAT_X2BGR10, "X2BGR10", "x2bgr10le", "RGB10A2_LE")),
    Packed(Named(TEXTBURN_FORMAT_RGB565, "RGB565", "rgb565le", kGstRgb16), 2, 2),
    Packed(Named(TEXTBURN_FORMAT_RGB555, "RGB555", "rgb555le", kGstRgb15), 2, 2),
    Palette(Named(TEXTBURN_FORMAT_PAL8, "PAL8", "pal8", nullptr)),
};

constexpr std::size_t kFormatCount = sizeof kFormatTable / sizeof kFormatTable[0];

// The index of a format in the table; kFormatCount for a value it lacks.
constexpr std::size_t FormatIndex(int format) {
  std::size_t i = 0;
  while (i < kFormatCount && kFormatTable[i].format != format) ++i;
  return i;
}

}  // namespace format_table_detail

using format_table_detail::kFormatCount;
using format_table_detail::kFormatTable;

// The description of a format, for tables built before main (the writers): a value the table
// lacks does not compile.
constexpr const textburn_format_info& FormatOf(textburn_format format) {
  return kFormatTable[format_table_detail::FormatIndex(format)];
}

// The description of a format's raw value as a C caller stored it, or null.
inline const textburn_format_info* FindFormat(int format) {
  const std::size_t i = format_table_detail::FormatIndex(format);
  return i < kFormatCount ? &kFormatTable[i] : nullptr;
}

// An enumeration's value as the C caller stored it: hosts and fuzzers may pass any int, and a
// C++ load of an enumeration outside its values is undefined.
template <typename Enum>
int RawValue(const Enum& value) {
  static_assert(sizeof(Enum) == sizeof(int), "C enumerations are ints here");
  int raw;
  std::memcpy(&raw, &value, sizeof raw);
  return raw;
}

}  // namespace textburn

#endif
