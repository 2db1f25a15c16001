// Caption texts with fields that change from frame to frame (%{frame}, %{timecode}, %{time},
// %{pts}, the wall clock), split into pieces once and expanded per frame into the caller's
// buffer; and the clock that turns frame counts into SMPTE timecodes, drop-frame at 29.97 and
// 59.94. Every front-end's fields are these.
#ifndef TEXTBURN_CAPTION_TEXT_TEMPLATE_H
#define TEXTBURN_CAPTION_TEXT_TEMPLATE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "textburn/caption.h"

namespace textburn::caption {

// A frame rate and a start timecode: frame counts to SMPTE timecodes and times.
class TimecodeClock {
 public:
  // `numerator` 0 clears the clock (no rate known). `start` is "HH:MM:SS:FF", or with ';'
  // before FF for drop-frame; null or empty for 00:00:00:00, drop-frame at 29.97 and 59.94.
  // `dropFrame` asks for drop-frame whatever the separator. On failure the clock is as it was
  // and `message` says what is wrong.
  bool Set(std::int64_t numerator, std::int64_t denominator, const char* start, bool dropFrame,
           std::string* message);
  bool known() const { return numerator_ > 0; }
  bool dropFrame() const { return dropPerMinute_ != 0; }
  // Writes the timecode `frames` frames after the start (frames >= 0) into `out` (at least 20
  // bytes) and returns its length; the day wraps at 24 hours.
  std::size_t Timecode(std::int64_t frames, char* out) const;
  // The frames after the start at which Timecode() shows `timecode` (negative before it); ':'
  // before FF is taken for ';' where the clock drops frames, never the other way. False with
  // `message` for no rate, a timecode that is not one at this rate, or a frame number skipped.
  bool Frames(const char* timecode, std::int64_t* frames, std::string* message) const;
  // Nanoseconds from the start to frame `frame`, rounded down, or TEXTBURN_TIME_NONE when the
  // rate is unknown or the time does not fit.
  std::int64_t FrameTime(std::int64_t frame) const;
  // The frames in `time` nanoseconds, rounded to the nearest, or TEXTBURN_TIME_NONE.
  std::int64_t TimeFrames(std::int64_t time) const;

 private:
  std::int64_t numerator_ = 0;
  std::int64_t denominator_ = 1;
  std::int64_t nominal_ = 1;  // whole frames per timecode second
  std::int64_t dropPerMinute_ = 0;
  std::int64_t framesPerDay_ = 0;
  std::int64_t startFrames_ = 0;  // the start timecode as a frame count
};

class TextTemplate {
 public:
  // Splits the text into pieces. On failure the template is as it was and `message` names the
  // field and its byte offset.
  bool Parse(const char* text, std::size_t length, std::string* message);
  TimecodeClock& clock() { return clock_; }
  const TimecodeClock& clock() const { return clock_; }
  // TEXTBURN_FIELD_* bits of the fields the text holds.
  std::uint32_t fields() const { return fields_; }
  // Bytes any expansion needs, its terminating zero included.
  std::size_t capacity() const { return capacity_; }
  // Writes the text with its fields filled in and a terminating zero, cut short if `capacity`
  // is too small; returns the length written. Allocates nothing.
  std::size_t Expand(const textburn_template_values& values, char* out, std::size_t capacity) const;

 private:
  enum class Kind : std::uint8_t {
    kLiteral,
    kFrame,
    kTimecode,
    kTime,
    kPtsSeconds,
    kPtsClock,
    kLocalTime,
    kUniversalTime,
  };
  struct Piece {
    Kind kind;
    std::size_t at;  // literal: its bytes in text_; wall clock: its format, zero-terminated
    std::size_t length;
  };
  std::string text_;  // the literals and the wall-clock formats
  std::vector<Piece> pieces_;
  std::uint32_t fields_ = 0;
  std::size_t capacity_ = 1;
  TimecodeClock clock_;
};

}  // namespace textburn::caption

#endif
