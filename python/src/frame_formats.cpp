#include "frame_formats.h"

#include <cctype>
#include <cstddef>

namespace textburn::python {
namespace {

constexpr PlaneGeometry kPacked3{0, 0, 3, 1};
constexpr PlaneGeometry kPacked4{0, 0, 4, 1};
constexpr PlaneGeometry kOne8{0, 0, 1, 1};
constexpr PlaneGeometry kOne16{0, 0, 1, 2};
constexpr PlaneGeometry kQuarter8{1, 1, 1, 1};
constexpr PlaneGeometry kQuarter16{1, 1, 1, 2};

constexpr FrameFormat kFormats[] = {
    {"rgb24", TEXTBURN_FORMAT_RGB24, 1, {kPacked3}, false},
    {"bgr24", TEXTBURN_FORMAT_BGR24, 1, {kPacked3}, false},
    {"rgbx", TEXTBURN_FORMAT_RGBX, 1, {kPacked4}, false},
    {"bgrx", TEXTBURN_FORMAT_BGRX, 1, {kPacked4}, false},
    {"xrgb", TEXTBURN_FORMAT_XRGB, 1, {kPacked4}, false},
    {"xbgr", TEXTBURN_FORMAT_XBGR, 1, {kPacked4}, false},
    {"rgba", TEXTBURN_FORMAT_RGBA, 1, {kPacked4}, false},
    {"bgra", TEXTBURN_FORMAT_BGRA, 1, {kPacked4}, false},
    {"argb", TEXTBURN_FORMAT_ARGB, 1, {kPacked4}, false},
    {"abgr", TEXTBURN_FORMAT_ABGR, 1, {kPacked4}, false},
    {"rgb565", TEXTBURN_FORMAT_RGB565, 1, {kOne16}, false},
    {"rgb555", TEXTBURN_FORMAT_RGB555, 1, {kOne16}, false},
    {"gray8", TEXTBURN_FORMAT_GRAY8, 1, {kOne8}, false},
    {"pal8", TEXTBURN_FORMAT_PAL8, 1, {kOne8}, false},
    {"i420", TEXTBURN_FORMAT_I420, 3, {kOne8, kQuarter8, kQuarter8}, true},
    {"yv12", TEXTBURN_FORMAT_YV12, 3, {kOne8, kQuarter8, kQuarter8}, true},
    {"nv12", TEXTBURN_FORMAT_NV12, 2, {kOne8, {1, 1, 2, 1}}, true},
    {"nv21", TEXTBURN_FORMAT_NV21, 2, {kOne8, {1, 1, 2, 1}}, true},
    {"i422", TEXTBURN_FORMAT_I422, 3, {kOne8, {1, 0, 1, 1}, {1, 0, 1, 1}}, false},
    {"i444", TEXTBURN_FORMAT_I444, 3, {kOne8, kOne8, kOne8}, false},
    {"yuy2", TEXTBURN_FORMAT_YUY2, 1, {{0, 0, 2, 1}}, false},
    {"uyvy", TEXTBURN_FORMAT_UYVY, 1, {{0, 0, 2, 1}}, false},
    {"i420_10le", TEXTBURN_FORMAT_I420_10LE, 3, {kOne16, kQuarter16, kQuarter16}, true},
    {"p010", TEXTBURN_FORMAT_P010, 2, {kOne16, {1, 1, 2, 2}}, true},
};

// Other names of the same layouts: the short ones, ffmpeg's pixel formats and GStreamer's
// video formats (compared without case, so "BGRx" and "bgrx" are one).
struct Alias {
  const char* name;
  textburn_format code;
};
constexpr Alias kAliases[] = {
    {"rgb", TEXTBURN_FORMAT_RGB24},           {"bgr", TEXTBURN_FORMAT_BGR24},
    {"rgb0", TEXTBURN_FORMAT_RGBX},           {"bgr0", TEXTBURN_FORMAT_BGRX},
    {"0rgb", TEXTBURN_FORMAT_XRGB},           {"0bgr", TEXTBURN_FORMAT_XBGR},
    {"rgb565le", TEXTBURN_FORMAT_RGB565},     {"rgb16", TEXTBURN_FORMAT_RGB565},
    {"rgb555le", TEXTBURN_FORMAT_RGB555},     {"rgb15", TEXTBURN_FORMAT_RGB555},
    {"gray", TEXTBURN_FORMAT_GRAY8},          {"grey", TEXTBURN_FORMAT_GRAY8},
    {"yuv420p", TEXTBURN_FORMAT_I420},        {"yuv422p", TEXTBURN_FORMAT_I422},
    {"y42b", TEXTBURN_FORMAT_I422},           {"yuv444p", TEXTBURN_FORMAT_I444},
    {"y444", TEXTBURN_FORMAT_I444},           {"yuyv422", TEXTBURN_FORMAT_YUY2},
    {"uyvy422", TEXTBURN_FORMAT_UYVY},        {"yuv420p10le", TEXTBURN_FORMAT_I420_10LE},
    {"yuv420p10", TEXTBURN_FORMAT_I420_10LE}, {"p010le", TEXTBURN_FORMAT_P010},
    {"p010_10le", TEXTBURN_FORMAT_P010},
};

bool SameName(std::string_view a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return i == a.size() && b[i] == '\0';
}

}  // namespace

const FrameFormat* FindFrameFormat(textburn_format code) {
  for (const FrameFormat& format : kFormats) {
    if (format.code == code) return &format;
  }
  return nullptr;
}

const FrameFormat* FindFrameFormat(std::string_view name) {
  for (const FrameFormat& format : kFormats) {
    if (SameName(name, format.name)) return &format;
  }
  for (const Alias& alias : kAliases) {
    if (SameName(name, alias.name)) return FindFrameFormat(alias.code);
  }
  return nullptr;
}

}  // namespace textburn::python
