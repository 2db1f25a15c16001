// Frame numbers as times: the frame rate, SMPTE timecodes (drop-frame for 29.97 and 59.94) and
// the per-frame text templates %{frame}, %{timecode}, %{time} and %%.
#ifndef TEXTBURN_HOST_FRAME_CLOCK_H
#define TEXTBURN_HOST_FRAME_CLOCK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace textburn::host {

struct FrameRate {
  std::int64_t numerator = 0;  // frames per `denominator` seconds; 0: unknown
  std::int64_t denominator = 1;
};

// "25", "30000/1001", "29.97" (the decimal NTSC rates mean N*1000/1001 exactly).
bool ParseFrameRate(const std::string& text, FrameRate* rate, std::string* error);

class FrameClock {
 public:
  // `start` is "HH:MM:SS:FF" (or with ';' before FF for drop-frame); empty for 00:00:00:00.
  bool Set(const FrameRate& rate, const std::string& start, std::string* error);
  bool dropFrame() const { return dropPerMinute_ != 0; }
  // The timecode of frame `frame` of the stream (counted from 0), into `out` (at least 16
  // bytes); returns its length.
  std::size_t Timecode(std::int64_t frame, char* out) const;
  // Seconds from the stream's start to the frame, with milliseconds: "12.345".
  std::size_t Time(std::int64_t frame, char* out) const;
  // The milliseconds from the stream's start to the frame, rounded down.
  std::int64_t Milliseconds(std::int64_t frame) const;
  const FrameRate& rate() const { return rate_; }

 private:
  FrameRate rate_;
  std::int64_t nominal_ = 0;  // whole frames per timecode second
  std::int64_t dropPerMinute_ = 0;
  std::int64_t startFrames_ = 0;  // the start timecode as a frame count
};

// A caption text with fields, split once; expanding it per frame allocates nothing once the
// output string has grown to its size.
class TextTemplate {
 public:
  // Recognises %{frame}, %{timecode}, %{time} and %%; another %{...} is an error, a '%' before
  // anything else stays as it is.
  bool Parse(const std::string& text, std::string* error);
  bool usesFields() const { return usesFields_; }
  bool needsRate() const { return needsRate_; }
  void Expand(std::int64_t frame, const FrameClock& clock, std::string* out) const;

 private:
  enum class Field { Literal, Frame, Timecode, Time };
  struct Piece {
    Field field;
    std::string literal;
  };
  std::vector<Piece> pieces_;
  bool usesFields_ = false;
  bool needsRate_ = false;
};

}  // namespace textburn::host

#endif
