/*
 * Turns the caption library's format list into a table of raw frame layouts, built on first use.
 * FindRawFormat and RawFormatNames walk that table. GeometryOf takes one of its entries and a
 * frame size, and copies the library's plane offsets, strides and row counts into a FrameGeometry.
 */
#include "host/pixel_formats.h"

#include <limits>
#include <vector>

#include "textburn/textburn.h"

namespace textburn::host {

namespace {

struct PluginCode {
  textburn_format format;
  std::int32_t code;
  std::uint16_t bits;
};

// The formats the plug-in paints as well, with its code and bit count for them.
constexpr PluginCode kPluginCodes[] = {
    {TEXTBURN_FORMAT_BGR24, Rgb24, 24},   {TEXTBURN_FORMAT_BGRA, Rgb32, 32},
    {TEXTBURN_FORMAT_BGRX, Rgb32, 32},    {TEXTBURN_FORMAT_RGB565, Rgb565, 16},
    {TEXTBURN_FORMAT_RGB555, Rgb555, 16},
};

const std::vector<RawFormat>& RawFormats() {
  // Built on the first call and unchanged afterwards, so the pointers FindRawFormat returns stay
  // valid while the program runs.
  static const std::vector<RawFormat> formats = [] {
    std::vector<RawFormat> list;
    for (std::size_t i = 0; const textburn_format_info* info = textburn_format_at(i); ++i) {
      // An entry without a name could not be looked up, and FindRawFormat would compare a string
      // with null.
      if (!info->ffmpeg_name || info->palette) continue;
      RawFormat format{info->ffmpeg_name, info->format,    0,   0,
                       info->yuv != 0,    info->grey != 0, info};
      for (const PluginCode& plugin : kPluginCodes) {
        if (plugin.format == info->format) {
          format.pluginFormat = plugin.code;
          format.pluginBits = plugin.bits;
        }
      }
      list.push_back(format);
    }
    return list;
  }();
  return formats;
}

}  // namespace

const RawFormat* FindRawFormat(const std::string& name) {
  for (const RawFormat& format : RawFormats()) {
    if (name == format.name) return &format;
  }
  return nullptr;
}

std::string RawFormatNames() {
  std::string names;
  for (const RawFormat& format : RawFormats()) {
    if (!names.empty()) names += ", ";
    names += format.name;
  }
  return names;
}

FrameGeometry GeometryOf(const RawFormat& format, std::int32_t width, std::int32_t height) {
  FrameGeometry geometry;
  textburn_buffer_planes planes;
  if (textburn_format_planes(format.captionFormat, width, height, TEXTBURN_BUFFER_FFMPEG,
                             &planes) != TEXTBURN_OK) {
    // Any refusal by the library ends here: the largest size marks it, and planes stays 0, so a
    // loop over the planes does nothing.
    geometry.frameBytes = std::numeric_limits<std::size_t>::max();
    return geometry;
  }
  geometry.planes = format.info->planes;
  for (int i = 0; i < geometry.planes; ++i) {
    PlaneGeometry& plane = geometry.plane[i];
    plane.offset = planes.offset[i];
    plane.rowBytes = planes.stride[i];
    plane.rows = planes.rows[i];
    // With a shift of 1, luma rows 4 and 5 both use plane row 2.
    plane.shiftY = format.info->row_shift[i];
  }
  geometry.frameBytes = planes.size;
  return geometry;
}

}  // namespace textburn::host
