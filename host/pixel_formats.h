// The raw frame layouts the video command reads, by ffmpeg's pix_fmt names: how the planes of
// one frame lie in the stream (ffmpeg's rawvideo layout: top row first, rows unpadded), which
// caption-engine format paints them and whether the plug-in can paint them too.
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
  // Plane layout: count, and per plane the bytes per pixel step and the chroma shifts.
  int planes;
  int sampleBytes[3];  // bytes per horizontal step of the plane (a step is 1 << shiftX pixels)
  int shiftX[3];
  int shiftY[3];
};

// The format named `name`, or null.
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
// rounded up.
FrameGeometry GeometryOf(const RawFormat& format, std::int32_t width, std::int32_t height);

}  // namespace textburn::host

#endif
