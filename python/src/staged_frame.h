// A frame as a Python object lays it out, which may be more than a textburn_frame can say:
// pixels a step apart in a row (a NumPy view such as a[:, ::2]) or rows at no fixed distance
// (a Pillow image stored in blocks). Such frames are painted through a copy of the rectangle
// the caption covers.
#ifndef TEXTBURN_PYTHON_STAGED_FRAME_H
#define TEXTBURN_PYTHON_STAGED_FRAME_H

#include <cstddef>
#include <cstdint>

#include "frame_formats.h"
#include "textburn/caption.h"

namespace textburn::python {

struct Plane {
  std::uint8_t* base = nullptr;  // the top row (unused when rows is set)
  std::ptrdiff_t rowStride = 0;
  std::ptrdiff_t pixelStride = 0;
  std::uint8_t* const* rows = nullptr;  // each row's address, when rows are not evenly spaced
  int width = 0;
  int height = 0;
  int pixelBytes = 0;

  std::uint8_t* Row(int y) const { return rows ? rows[y] : base + y * rowStride; }
  bool InPlace() const { return !rows && pixelStride == pixelBytes; }
};

struct FrameTarget {
  const FrameFormat* format = nullptr;
  int width = 0;
  int height = 0;
  Plane planes[3];
  textburn_matrix matrix = TEXTBURN_MATRIX_AUTO;
  textburn_range range = TEXTBURN_RANGE_LIMITED;
  int paletteIndex = 10;
  textburn_transfer transfer = TEXTBURN_TRANSFER_SDR;
  textburn_primaries primaries = TEXTBURN_PRIMARIES_AUTO;
  float whiteNits = 0;

  bool InPlace() const;
  textburn_frame Frame() const;
};

// Copies the caption's rectangle of every plane into a packed frame, paints that, and copies
// the rectangle back. Allocates the packed frame (its untouched pages cost nothing).
textburn_status PaintStaged(textburn_caption* caption, const FrameTarget& frame);

}  // namespace textburn::python

#endif
