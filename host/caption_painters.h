// The caption engine's painters, shared by `video` and `burn`: a caption's options (each
// --caption group's) read into a request, the clock that times the stream's frames, and the
// painter, or stack of painters, that the requests make.
#ifndef TEXTBURN_HOST_CAPTION_PAINTERS_H
#define TEXTBURN_HOST_CAPTION_PAINTERS_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/caption_engine.h"
#include "host/caption_options.h"
#include "host/command_line.h"
#include "host/frame_pump.h"
#include "host/frame_rate.h"
#include "host/motion_options.h"
#include "textburn/caption.h"

namespace textburn::host {

// One caption: its look and place, its motion, and where its text comes from.
struct CaptionRequest {
  CaptionOptions options;
  MotionOptions motion;
  std::string subtitles;         // an .srt, .vtt, .ass or .ssa file; "" for none
  bool assFile = false;          // libass renders it
  TemplatePointer textTemplate;  // the text's fields
  std::string textFile;          // with --reload
};

// Reads one caption group's options into a request added to `captions`; the reason when they
// are refused (a usage error).
std::optional<std::string> ReadCaptionRequest(const ParsedArguments& parsed,
                                              std::vector<CaptionRequest>* captions);

// What the captions know of the stream.
struct CaptionStream {
  std::int32_t width = 0;
  std::int32_t height = 0;
  FrameRate rate;  // 0 when unknown
  std::string startTimecode;
  bool dropFrame = false;
};

// The stream's rate and start timecode as the caption library's templates take them: each
// caption's template is set to it, and `times`, a template of no text, times the frames.
struct StreamClock {
  FrameRate rate;
  std::string start;
  bool dropFrame = false;
  TemplatePointer times{textburn_template_new()};

  // False only for a rate or start that SetClock has already refused.
  bool Apply(textburn_template* text) const;
  // Milliseconds from the stream's start to a frame, for subtitle cues; a time past 64-bit
  // nanoseconds is after every cue.
  std::int64_t CueTime(std::int64_t frame) const;
};

// Sets the clock that times the frames on every caption's template: the fields, the subtitles
// and the expressions of time need the rate. The reason when the stream cannot time what the
// captions ask (a usage error). `clock->times` must have been made.
std::optional<std::string> SetClock(const std::vector<CaptionRequest>& captions,
                                    const CaptionStream& stream, StreamClock* clock);

// The painter of the captions, in the order given. Every painter paints `target`, which the
// command owns and keeps alive as long as the painter: `burn` points its planes at each
// decoded frame before the frame is painted.
std::unique_ptr<FramePainter> MakeCaptionPainter(const std::vector<CaptionRequest>& captions,
                                                 const CaptionStream& stream,
                                                 const StreamClock& clock,
                                                 const textburn_frame& target, std::string* error);

}  // namespace textburn::host

#endif
