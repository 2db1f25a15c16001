/*
 * Splits painting into a search done once and a store loop repeated per frame. ListRuns walks the
 * mask bit by bit and records each run as a byte offset and a pixel count; RunListPaint replays
 * that list without looking at the mask again. The list therefore holds only while the mask,
 * position, stride, pixel size and row order stay the same. BoxMemset uses the same clipping and
 * row addressing but fills whole box rows.
 */
#include "run_list_kernel.h"

#include <algorithm>
#include <cstring>

namespace textburn::bench {

namespace {

std::uint8_t* BoxRow(const PaintTarget& t, std::int32_t i) {
  const std::int32_t picture = t.y + i;
  const std::int32_t stored = t.bottomUp ? t.height - 1 - picture : picture;
  return t.frame + static_cast<std::ptrdiff_t>(stored) * t.stride +
         static_cast<std::ptrdiff_t>(t.x) * t.bytesPerPixel;
}

bool Glyph(const PaintTarget& t, std::int32_t i, std::int32_t column) {
  // The leftmost pixel is the high bit and a clear bit is a glyph pixel: column 10 tests 0x20 in
  // byte 1.
  const std::uint8_t* row =
      t.maskBits + static_cast<std::ptrdiff_t>(t.textHeight - 1 - i) * t.maskStride;
  return !(row[column >> 3] & (0x80u >> (column & 7)));
}

template <int Bytes>
void Paint(const std::vector<ListedRun>& runs, std::uint8_t* frame, const std::uint8_t* colour) {
  for (const ListedRun& run : runs) {
    std::uint8_t* at = frame + run.offset;
    const std::int32_t count = run.count;
    if constexpr (Bytes == 1) {
      std::memset(at, colour[0], static_cast<std::size_t>(count));
    } else if constexpr (Bytes == 3) {
      const std::uint8_t b = colour[0], g = colour[1], r = colour[2];
      for (std::int32_t k = 0; k < count; ++k) {
        at[3 * k] = b;
        at[3 * k + 1] = g;
        at[3 * k + 2] = r;
      }
    } else {
      using Word = std::conditional_t<Bytes == 2, std::uint16_t, std::uint32_t>;
      Word value;
      std::memcpy(&value, colour, Bytes);
      for (std::int32_t k = 0; k < count; ++k) std::memcpy(at + Bytes * k, &value, Bytes);
    }
  }
}

}  // namespace

std::vector<ListedRun> ListRuns(const PaintTarget& t) {
  std::vector<ListedRun> runs;
  const std::int32_t columns = std::min(t.textWidth, t.width - t.x);
  const std::int32_t rows = std::min(t.textHeight, t.height - t.y);
  for (std::int32_t i = 0; i < rows; ++i) {
    // Kept relative to the frame start, so the list can be replayed on another buffer of the same
    // geometry.
    const std::ptrdiff_t line = BoxRow(t, i) - t.frame;
    for (std::int32_t c = 0; c < columns;) {
      if (!Glyph(t, i, c)) {
        ++c;
        continue;
      }
      // Here c stops one past the run, so glyph pixels in columns 3 to 6 give start 3 and count 4.
      // A run ends with its row even when the next row begins with a glyph pixel.
      const std::int32_t start = c;
      while (c < columns && Glyph(t, i, c)) ++c;
      runs.push_back({line + static_cast<std::ptrdiff_t>(start) * t.bytesPerPixel, c - start});
    }
  }
  return runs;
}

void RunListPaint(const std::vector<ListedRun>& runs, std::uint8_t* frame,
                  std::int32_t bytesPerPixel, const std::uint8_t* colour) {
  switch (bytesPerPixel) {
    case 1:
      return Paint<1>(runs, frame, colour);
    case 2:
      return Paint<2>(runs, frame, colour);
    case 3:
      return Paint<3>(runs, frame, colour);
    case 4:
      return Paint<4>(runs, frame, colour);
    default:
      return;
  }
}

void BoxMemset(const PaintTarget& t, std::uint8_t value) {
  const std::int32_t columns = std::min(t.textWidth, t.width - t.x);
  const std::int32_t rows = std::min(t.textHeight, t.height - t.y);
  const std::size_t bytes = static_cast<std::size_t>(columns) * t.bytesPerPixel;
  for (std::int32_t i = 0; i < rows; ++i) std::memset(BoxRow(t, i), value, bytes);
}

}  // namespace textburn::bench
