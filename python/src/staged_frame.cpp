/*
 * Paints a caption onto a frame whose pixels may be spaced apart or whose rows may be scattered.
 * PaintStaged asks the caption for its extent, widens that to even bounds, copies the covered part
 * of each plane into a tightly packed buffer, paints there and copies the same part back. The
 * buffer has the full frame's dimensions, so the caption paints at its usual coordinates.
 */
#include "staged_frame.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace textburn::python {

bool FrameTarget::InPlace() const {
  for (int i = 0; i < format->planeCount; ++i) {
    if (!planes[i].InPlace()) return false;
  }
  return true;
}

// Carries over only base and rowStride, so pixelStride and rows are lost. The result describes the
// pixels correctly only when InPlace() holds, or once the caller replaces planes and strides as
// PaintStaged does.
textburn_frame FrameTarget::Frame() const {
  textburn_frame frame;
  textburn_frame_init(&frame);
  frame.format = format->code;
  frame.width = width;
  frame.height = height;
  for (int i = 0; i < format->planeCount; ++i) {
    frame.plane[i] = planes[i].base;
    frame.stride[i] = planes[i].rowStride;
  }
  frame.matrix = matrix;
  frame.range = range;
  frame.palette_index = paletteIndex;
  frame.transfer = transfer;
  frame.primaries = primaries;
  frame.white_nits = whiteNits;
  return frame;
}

namespace {

struct Span {
  int begin = 0;
  int end = 0;
};

// The caption's columns or rows widened to whole 2x2 blocks (the chroma samples and the pixel
// pairs of 4:2:2 it may blend) and cut to the frame.
Span Covered(std::int32_t start, std::int32_t length, int size) {
  // Widened to 64 bits so that start plus length cannot overflow.
  const std::int64_t first = start;
  const std::int64_t last = first + length;
  // Down and up to even numbers (x & 1 is the parity of negative numbers too).
  const std::int64_t begin = std::max<std::int64_t>(0, first - (first & 1));
  // With start -3, length 8 and size 100, the span -3..5 widens to -4..6 and is cut to 0..6. An
  // odd size can leave the end odd.
  const std::int64_t end = std::min<std::int64_t>(size, last + (last & 1));
  if (end <= begin) return {};
  return {static_cast<int>(begin), static_cast<int>(end)};
}

void CopyPixels(const std::uint8_t* from, std::ptrdiff_t fromStep, std::uint8_t* to,
                std::ptrdiff_t toStep, int count, int pixelBytes) {
  if (fromStep == pixelBytes && toStep == pixelBytes) {
    std::memcpy(to, from, static_cast<std::size_t>(count) * pixelBytes);
    return;
  }
  // Steps are signed, so a negative one walks backwards through memory.
  for (int i = 0; i < count; ++i) {
    std::memcpy(to + i * toStep, from + i * fromStep, static_cast<std::size_t>(pixelBytes));
  }
}

}  // namespace

textburn_status PaintStaged(textburn_caption* caption, const FrameTarget& frame) {
  textburn_rect extent{};
  textburn_status status = textburn_caption_get_extent(caption, frame.width, frame.height, &extent);
  if (status != TEXTBURN_OK) return status;
  const Span columns = Covered(extent.x, extent.width, frame.width);
  const Span rows = Covered(extent.y, extent.height, frame.height);

  textburn_frame packed = frame.Frame();
  std::size_t offsets[3] = {};
  std::size_t total = 0;
  const int planeCount = frame.format->planeCount;
  for (int i = 0; i < planeCount; ++i) {
    const Plane& plane = frame.planes[i];
    offsets[i] = total;
    packed.stride[i] = static_cast<std::ptrdiff_t>(plane.width) * plane.pixelBytes;
    total += static_cast<std::size_t>(packed.stride[i]) * static_cast<std::size_t>(plane.height);
  }
  // Rows outside the rectangle are left as allocated: the caption writes none of them.
  std::unique_ptr<std::uint8_t[]> room(new (std::nothrow) std::uint8_t[total == 0 ? 1 : total]);
  if (!room) return TEXTBURN_ERROR_NO_MEMORY;
  for (int i = 0; i < planeCount; ++i) packed.plane[i] = room.get() + offsets[i];

  // Each plane's share of the rectangle, by its subsampling.
  auto walk = [&](bool in) {
    for (int i = 0; i < planeCount; ++i) {
      const Plane& plane = frame.planes[i];
      const PlaneGeometry& g = frame.format->planes[i];
      const int x0 = columns.begin >> g.xShift;
      // The end rounds up so that a chroma sample shared with a cut-off odd column is kept: end 5
      // with shift 1 gives 3, not 2.
      const int x1 = std::min(plane.width, (columns.end + (1 << g.xShift) - 1) >> g.xShift);
      const int y0 = rows.begin >> g.yShift;
      const int y1 = std::min(plane.height, (rows.end + (1 << g.yShift) - 1) >> g.yShift);
      for (int y = y0; y < y1; ++y) {
        std::uint8_t* theirs = plane.Row(y) + x0 * plane.pixelStride;
        std::uint8_t* ours = packed.plane[i] + y * packed.stride[i] + x0 * plane.pixelBytes;
        if (in) {
          CopyPixels(theirs, plane.pixelStride, ours, plane.pixelBytes, x1 - x0, plane.pixelBytes);
        } else {
          CopyPixels(ours, plane.pixelBytes, theirs, plane.pixelStride, x1 - x0, plane.pixelBytes);
        }
      }
    }
  };
  walk(true);
  status = textburn_caption_paint(caption, &packed);
  // The target is written only here, so a failed paint leaves it unchanged.
  if (status == TEXTBURN_OK) walk(false);
  return status;
}

}  // namespace textburn::python
