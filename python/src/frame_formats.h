// The pixel formats the package paints, by the names Python users know them by (ffmpeg's,
// GStreamer's and the C interface's), with the geometry of their planes: the one place a
// format's layout is written for the binding.
#ifndef TEXTBURN_PYTHON_FRAME_FORMATS_H
#define TEXTBURN_PYTHON_FRAME_FORMATS_H

#include <string_view>

#include "textburn/caption.h"

namespace textburn::python {

struct PlaneGeometry {
  int xShift = 0;  // chroma subsampling: the plane is width >> xShift (rounded up) wide
  int yShift = 0;
  int samples = 1;      // samples per pixel of the plane (3 for RGB, 2 for interleaved UV)
  int sampleBytes = 1;  // 1, or 2 for 16-bit words
};

struct FrameFormat {
  const char* name;  // the C interface's own name, lower case, as messages show it
  textburn_format code;
  int planeCount;
  PlaneGeometry planes[3];
  // Whether one (H*3/2)xW array may hold the frame (the 4:2:0 formats, as OpenCV gives them).
  bool stackedPlanes;
};

// The format named `name` (case is ignored), or null.
const FrameFormat* FindFrameFormat(std::string_view name);
const FrameFormat* FindFrameFormat(textburn_format code);

}  // namespace textburn::python

#endif
