// The frame loop of `textburn video`: frames pass from input to output, and only the rows a
// painter names are read into memory, painted and written; every other byte is passed on as it
// came (spliced where the pipes allow it).
#ifndef TEXTBURN_HOST_FRAME_PUMP_H
#define TEXTBURN_HOST_FRAME_PUMP_H

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "host/frame_pipe.h"
#include "host/pixel_formats.h"

namespace textburn::host {

// The rows [top, bottom) of the picture that a frame's painting touches.
struct Band {
  std::int32_t top = 0;
  std::int32_t bottom = 0;
  bool empty() const { return bottom <= top; }
};

// Paint's plane for a frame whole in memory: every plane at once.
constexpr int kEveryPlane = -1;

// Paints frames held in the frame buffer, where only the band's rows of each plane hold the
// stream's bytes. The planes lie one after another in the stream and each must be written
// before the next is read, so Paint is called once per plane, just after that plane's band is
// read; it paints that plane only (kEveryPlane: all of them), so each sample is painted once.
class FramePainter {
 public:
  virtual ~FramePainter() = default;
  // The band frame `number` paints; an empty band: the frame passes untouched.
  virtual bool Prepare(std::int64_t number, Band* band, std::string* error) = 0;
  virtual bool Paint(int plane, std::string* error) = 0;
};

// The caption library's planes (TEXTBURN_PLANES_ALL's bits) of Paint's plane.
inline std::uint32_t PlanesOf(int plane) {
  return plane == kEveryPlane ? TEXTBURN_PLANES_ALL : 1u << plane;
}

// Value-initialises nothing: a vector of it is as long as asked but its bytes are left as the
// system maps them, untouched until written.
template <typename T>
struct UntouchedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UntouchedAllocator<U>;
  };
  UntouchedAllocator() = default;
  template <typename U>
  explicit UntouchedAllocator(const UntouchedAllocator<U>&) {}
  template <typename U>
  void construct(U* place) {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Arguments>
  void construct(U* place, Arguments&&... arguments) {
    ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
  }
};

// A frame's bytes. Only the rows of a painter's band are ever read into it, so a frame its
// header announces as 1 GB costs the memory of the caption's rows, not of the frame: pages
// the reads never reach are never mapped.
using FrameBuffer = std::vector<std::uint8_t, UntouchedAllocator<std::uint8_t>>;

struct PumpedStream {
  bool y4m = false;  // each frame follows a FRAME header, which passes as it came
  FrameGeometry geometry;
  std::int64_t from = 0;  // the frames painted, counted from 0
  std::int64_t to = 0;
};

struct PumpCounts {
  std::int64_t frames = 0;
  std::int64_t painted = 0;
};

// Moves every frame of the stream through `frame` (geometry.frameBytes long), painting frames
// `from` to `to`, until the input ends; `onFrame` hears the count after each frame. False, with
// `error` set, when a frame cannot be read, painted or written; `counts` says how far it went.
bool PumpFrames(FramePipe& pipe, const PumpedStream& stream, FramePainter& painter,
                FrameBuffer& frame, const std::function<void(std::int64_t)>& onFrame,
                PumpCounts* counts, std::string* error);

}  // namespace textburn::host

#endif
