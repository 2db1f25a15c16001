#include "host/frame_pump.h"

#include <algorithm>

#include "host/report.h"
#include "host/y4m.h"

namespace textburn::host {

namespace {

// Reads the FRAME header of frame `number`; false at the end of the stream (with `error`
// empty) or on a failure.
bool ReadFrameHeader(FramePipe& pipe, std::int64_t number, std::string* header,
                     std::string* error) {
  if (!pipe.ReadLine(header, kY4mFrameHeaderBytes, kMaxY4mHeaderBytes, error)) {
    if (error->empty() && !header->empty()) {
      *error = "standard input: frame " + std::to_string(number) +
               ": the stream ends inside its frame header";
    }
    return false;
  }
  if (!IsY4mFrameHeader(header->data(), header->size() - 1)) {
    *error = "standard input: frame " + std::to_string(number) + ": expected a FRAME header, got " +
             QuotedBytes(header->substr(0, header->size() - 1), 40) +
             " (is the stream cut or its frame size wrong?)";
    return false;
  }
  return true;
}

}  // namespace

bool PumpFrames(FramePipe& pipe, const PumpedStream& stream, FramePainter& painter,
                FrameBuffer& frame, const std::function<void(std::int64_t)>& onFrame,
                PumpCounts* counts, std::string* error) {
  const FrameGeometry& geometry = stream.geometry;
  std::string frameHeader;
  for (std::int64_t& frames = counts->frames;; ++frames) {
    if (stream.y4m && !ReadFrameHeader(pipe, frames, &frameHeader, error)) return error->empty();
    // The frame is prepared before any of it is written, so a refusal leaves whole frames.
    Band band;
    if (frames >= stream.from && frames <= stream.to && !painter.Prepare(frames, &band, error)) {
      return false;
    }
    if (stream.y4m && !pipe.Write(reinterpret_cast<const std::uint8_t*>(frameHeader.data()),
                                  frameHeader.size(), error)) {
      return false;
    }
    // The planes one after another: the rows before the band pass, the band is read, painted
    // and written, and so on; what follows the last band passes.
    std::size_t at = 0, got = 0;
    bool whole = true;
    for (int i = 0; i < geometry.planes && !band.empty() && whole; ++i) {
      const PlaneGeometry& plane = geometry.plane[i];
      const std::int32_t first = band.top >> plane.shiftY;
      const std::int32_t last =
          std::min(plane.rows, (band.bottom + (1 << plane.shiftY) - 1) >> plane.shiftY);
      const std::size_t start = plane.offset + static_cast<std::size_t>(first) * plane.rowBytes;
      const std::size_t bytes = static_cast<std::size_t>(last - first) * plane.rowBytes;
      const std::size_t passed = pipe.Pass(start - at, error);
      got += passed;
      if (passed < start - at) {
        whole = false;
        break;
      }
      const std::size_t read = pipe.Read(frame.data() + start, bytes, error);
      got += read;
      if (read < bytes) {
        // A short frame passes unpainted, as far as it goes.
        if (error->empty() && !pipe.Write(frame.data() + start, read, error)) return false;
        whole = false;
        break;
      }
      if (!painter.Paint(i, error)) {
        *error = "frame " + std::to_string(frames) + ": " + *error;
        return false;
      }
      if (!pipe.Write(frame.data() + start, bytes, error)) return false;
      at = start + bytes;
    }
    if (whole) got += pipe.Pass(geometry.frameBytes - at, error);
    if (!error->empty()) return false;
    if (got == 0 && !stream.y4m) return true;
    if (got < geometry.frameBytes) {
      *error = "standard input: frame " + std::to_string(frames) +
               " is short: " + std::to_string(got) + " of " + std::to_string(geometry.frameBytes) +
               " bytes" +
               (stream.y4m ? " (the stream is cut)" : " (is --frame-size or --pix-fmt wrong?)");
      return false;
    }
    if (!band.empty()) ++counts->painted;
    onFrame(frames + 1);
  }
}

}  // namespace textburn::host
