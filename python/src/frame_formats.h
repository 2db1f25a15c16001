// The pixel formats the package paints, as the caption library's format table describes them,
// found by the names Python users know them by (the library's own, ffmpeg's and GStreamer's,
// case ignored), with each plane's geometry as NumPy arrays show it.
#ifndef TEXTBURN_PYTHON_FRAME_FORMATS_H
#define TEXTBURN_PYTHON_FRAME_FORMATS_H

#include <string>
#include <string_view>

#include "textburn/caption.h"

namespace textburn::python {

// A plane as an array of (rows, columns, samples): rows are the frame's height >> yShift and
// columns its width >> xShift, both rounded up.
struct PlaneGeometry {
  int xShift = 0;
  int yShift = 0;
  int samples = 1;      // samples per column (3 for RGB, 2 for interleaved UV or packed 4:2:2)
  int sampleBytes = 1;  // 1, or 2 for 16-bit words
};

struct FrameFormat {
  std::string name;  // the library's name in lower case ("i420", "rgb24"), as messages show it
  textburn_format code = TEXTBURN_FORMAT_BGRX;
  int planeCount = 0;
  PlaneGeometry planes[3];
  // Whether one (H*3/2)xW array may hold the frame (the 4:2:0 formats, as OpenCV gives them).
  bool stackedPlanes = false;
};

// The format named `name` (case is ignored), or null.
const FrameFormat* FindFrameFormat(std::string_view name);

}  // namespace textburn::python

#endif
