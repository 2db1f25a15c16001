// The raw frame layouts the video command reads, by ffmpeg's pix_fmt names: the caption
// library's format table (textburn_format_find_ffmpeg) with what only this program adds, the
// plug-in's code for the five formats the plug-in paints too. Planes lie as ffmpeg's rawvideo
// stores them: top row first, rows unpadded.
#ifndef TEXTBURN_HOST_PIXEL_FORMATS_H
#define TEXTBURN_HOST_PIXEL_FORMATS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "textburn/caption.h"

namespace textburn::host {

struct RawFormat {
  const char* name;               // ffmpeg's pix_fmt
  textburn_format captionFormat;  // what the caption engine paints
  std::int32_t pluginFormat;      // the plug-in's PixelFormatCode, 0 where it cannot paint
  std::uint16_t pluginBits;
  bool yuv;  // has a colour matrix and a range; grey has a range only
  bool grey;
  const textburn_format_info* info;
};

// The format named `name`, or null (palette frames too: their palette changes per frame).
const RawFormat* FindRawFormat(const std::string& name);
// Every name, comma-separated, for messages and help.
std::string RawFormatNames();

struct PlaneGeometry {
  std::size_t offset = 0;    // from the start of the frame
  std::size_t rowBytes = 0;  // also the stride: rows are unpadded
  std::int32_t rows = 0;
  int shiftY = 0;  // luma row r lies in plane row r >> shiftY
};

struct FrameGeometry {
  int planes = 0;
  PlaneGeometry plane[3];
  std::size_t frameBytes = 0;
};

// The layout of one width x height frame, as ffmpeg's rawvideo stores it: subsampled sides
// rounded up. A frame too large for memory has frameBytes SIZE_MAX.
FrameGeometry GeometryOf(const RawFormat& format, std::int32_t width, std::int32_t height);

}  // namespace textburn::host

#endif
