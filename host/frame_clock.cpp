/*
 * Turns typed frame rates and start timecodes into integers, and frame numbers back into
 * timecodes, seconds and expanded caption text. ParseFrameRate yields a reduced fraction, which
 * FrameClock::Set stores with the start; Set has to run before Timecode or Time, as both divide by
 * what it stores. TextTemplate splits its text once in Parse, and Expand then walks the pieces for
 * each frame, asking the clock only for the timecode and time fields.
 */
#include "host/frame_clock.h"

#include <cmath>
#include <cstdio>

#include "host/command_line.h"

namespace textburn::host {

namespace {

constexpr std::int64_t kMaxRateTerm = 1000000000;

std::int64_t Gcd(std::int64_t a, std::int64_t b) {
  while (b != 0) {
    const std::int64_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// Writes `value` with at least `digits` digits; returns the count written.
std::size_t PutNumber(std::int64_t value, int digits, char* out) {
  // Digits come out lowest first and are turned round at the end. Once the value is used up, zeros
  // are added until the width is met, so 7 with two digits becomes 07. The value must not be
  // negative, and no terminator is written.
  char reversed[24];
  std::size_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 || count < static_cast<std::size_t>(digits));
  for (std::size_t i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
  return count;
}

}  // namespace

bool ParseFrameRate(const std::string& text, FrameRate* rate, std::string* error) {
  std::int64_t numerator = 0, denominator = 1;
  const std::size_t dot = text.find('.');
  bool ok;
  if (text.find('/') != std::string::npos) {
    ok = ParseIntegerPair(text, '/', 1, kMaxRateTerm, &numerator, &denominator);
  } else if (dot != std::string::npos) {
    const std::string fraction = text.substr(dot + 1);
    std::int64_t whole = 0, part = 0;
    // Six decimals at most keep the denominator within 1000000. A sign after the point is turned
    // away here, so 25.-5 never reaches ParseInteger.
    ok = !fraction.empty() && fraction.size() <= 6 && fraction[0] != '-' && fraction[0] != '+' &&
         ParseInteger(text.substr(0, dot), 0, kMaxRateTerm / 1000000, &whole) &&
         ParseInteger(fraction, 0, 999999, &part);
    if (ok) {
      denominator = 1;
      for (std::size_t i = 0; i < fraction.size(); ++i) denominator *= 10;
      numerator = whole * denominator + part;
      // 29.97, 23.976, 59.94: the rates that are N * 1000 / 1001, written short.
      const double value = static_cast<double>(numerator) / static_cast<double>(denominator);
      // 29.97 gives 29.99997, rounded to 30, and 30000/1001 is within 0.005 of it, so that
      // fraction replaces 2997/100. 25.0 rounds to 25, but 25000/1001 is 0.025 away, so it stays.
      // The last test keeps 1.0 from becoming 1000/1001, which is only 0.001 off.
      const double n = std::round(value * 1.001);
      if (n >= 1 && std::fabs(n * 1000 / 1001 - value) < 0.005 && std::fabs(n - value) > 0.005) {
        numerator = static_cast<std::int64_t>(n) * 1000;
        denominator = 1001;
      }
    }
  } else {
    ok = ParseInteger(text, 1, kMaxRateTerm, &numerator);
  }
  if (!ok || numerator <= 0) {
    *error = "expected a frame rate such as 25, 30000/1001 or 29.97, got '" + text + "'";
    return false;
  }
  // Set compares with 30000/1001 and 60000/1001 term by term, so 60000/2002 has to be reduced
  // before it can count as drop-frame.
  const std::int64_t divisor = Gcd(numerator, denominator);
  rate->numerator = numerator / divisor;
  rate->denominator = denominator / divisor;
  return true;
}

bool FrameClock::Set(const FrameRate& rate, const std::string& start, std::string* error) {
  rate_ = rate;
  // Rounds to the nearest whole rate: 30000/1001 gives 30500 / 1001 = 30. A rate below one half
  // gives 0, by which Timecode would divide, hence the floor of 1.
  nominal_ = (rate.numerator + rate.denominator / 2) / rate.denominator;
  if (nominal_ < 1) nominal_ = 1;
  dropPerMinute_ = 0;
  if (rate.denominator == 1001 && (rate.numerator == 30000 || rate.numerator == 60000)) {
    dropPerMinute_ = nominal_ / 15;  // 2 for 29.97, 4 for 59.94
  }
  startFrames_ = 0;
  if (start.empty()) return true;
  // HH:MM:SS:FF or HH:MM:SS;FF
  std::int64_t parts[4] = {0, 0, 0, 0};
  bool ok = start.size() >= 11;
  bool semicolon = false;
  std::size_t at = 0;
  for (int i = 0; ok && i < 4; ++i) {
    const std::size_t end = i < 3 ? start.find_first_of(":;", at) : start.size();
    if (end == std::string::npos) {
      ok = false;
      break;
    }
    if (i == 2) semicolon = start[end] == ';';
    if (i < 2 && start[end] == ';') ok = false;
    // The last field runs to the end of the text, so trailing characters make it longer than two
    // and fail here.
    ok = ok && end - at == 2 && ParseInteger(start.substr(at, 2), 0, 99, &parts[i]);
    at = end + 1;
  }
  ok = ok && parts[0] < 24 && parts[1] < 60 && parts[2] < 60 && parts[3] < nominal_;
  // The reverse is accepted: at 29.97 a start written with ':' is still counted as drop-frame.
  if (ok && semicolon && !dropFrame()) {
    *error =
        "--start-timecode: ';' marks a drop-frame timecode, which only 29.97 and 59.94 "
        "frames per second use";
    return false;
  }
  // At 29.97 a minute begins at frame number 2 unless it is a multiple of ten, so 00:01:00;00
  // names no frame while 00:10:00;00 does.
  if (ok && dropFrame() && parts[2] == 0 && parts[3] < dropPerMinute_ && parts[1] % 10 != 0) {
    *error = "--start-timecode: " + start + " is a frame number that drop-frame timecode skips";
    return false;
  }
  if (!ok) {
    *error = "--start-timecode: expected HH:MM:SS:FF with frames below " +
             std::to_string(nominal_) + ", got '" + start + "'";
    return false;
  }
  const std::int64_t minutes = parts[0] * 60 + parts[1];
  // Counts as if no number were skipped, then takes off the skipped ones. At 29.97, 00:01:00;02 is
  // 60 * 30 + 2 - 2 * 1 = 1800, the frame right after 00:00:59;29.
  startFrames_ =
      (minutes * 60 + parts[2]) * nominal_ + parts[3] - dropPerMinute_ * (minutes - minutes / 10);
  return true;
}

std::size_t FrameClock::Timecode(std::int64_t frame, char* out) const {
  std::int64_t count = frame + startFrames_;
  if (dropPerMinute_ != 0) {
    const std::int64_t perMinute = nominal_ * 60 - dropPerMinute_;
    const std::int64_t perTenMinutes = nominal_ * 600 - 9 * dropPerMinute_;
    const std::int64_t tens = count / perTenMinutes;
    const std::int64_t rest = count % perTenMinutes;
    // Puts the skipped numbers back so that plain division works below. At 29.97 ten minutes hold
    // 17982 frames, the first minute 1800 and the others 1798. Frame 1800 thus gives (1800 - 2) /
    // 1798 = 1 skip, becomes 1802 and prints as 00:01:00;02.
    count += 9 * dropPerMinute_ * tens;
    if (rest > dropPerMinute_) count += dropPerMinute_ * ((rest - dropPerMinute_) / perMinute);
  }
  const std::int64_t frames = count % nominal_;
  const std::int64_t seconds = count / nominal_;
  std::size_t length = 0;
  length += PutNumber(seconds / 3600 % 24, 2, out + length);
  out[length++] = ':';
  length += PutNumber(seconds / 60 % 60, 2, out + length);
  out[length++] = ':';
  length += PutNumber(seconds % 60, 2, out + length);
  out[length++] = dropPerMinute_ != 0 ? ';' : ':';
  length += PutNumber(frames, 2, out + length);
  return length;
}

std::int64_t FrameClock::Milliseconds(std::int64_t frame) const {
  // frame * 1000 * den / num without overflow for any frame number we count (below 2^31).
  return frame * 1000 * rate_.denominator / rate_.numerator;
}

std::size_t FrameClock::Time(std::int64_t frame, char* out) const {
  const std::int64_t ms = Milliseconds(frame);
  std::size_t length = PutNumber(ms / 1000, 1, out);
  out[length++] = '.';
  length += PutNumber(ms % 1000, 3, out + length);
  return length;
}

bool TextTemplate::Parse(const std::string& text, std::string* error) {
  pieces_.clear();
  usesFields_ = needsRate_ = false;
  std::string literal;
  auto flush = [&] {
    if (!literal.empty()) pieces_.push_back({Field::Literal, literal});
    literal.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%' || i + 1 == text.size()) {
      literal += text[i];
      continue;
    }
    if (text[i + 1] == '%') {
      literal += '%';
      ++i;
      usesFields_ = true;  // the text differs from what was written, though not per frame
      continue;
    }
    if (text[i + 1] != '{') {
      literal += '%';
      continue;
    }
    // Without a closing brace the name keeps its leading '%{', which matches no field, so the
    // lines after the chain run only with a real closing position.
    const std::size_t close = text.find('}', i);
    const std::string name =
        close == std::string::npos ? text.substr(i) : text.substr(i + 2, close - i - 2);
    Field field;
    if (name == "frame")
      field = Field::Frame;
    else if (name == "timecode")
      field = Field::Timecode;
    else if (name == "time")
      field = Field::Time;
    else {
      *error = "unknown field '%{" + name + (close == std::string::npos ? "" : "}") +
               "' (fields: %{frame}, %{timecode}, %{time}; %% for a percent sign)";
      return false;
    }
    flush();
    pieces_.push_back({field, std::string()});
    usesFields_ = true;
    needsRate_ = needsRate_ || field != Field::Frame;
    i = close;
  }
  flush();
  return true;
}

void TextTemplate::Expand(std::int64_t frame, const FrameClock& clock, std::string* out) const {
  out->clear();
  char buffer[32];
  for (const Piece& piece : pieces_) {
    switch (piece.field) {
      case Field::Literal:
        out->append(piece.literal);
        break;
      case Field::Frame:
        out->append(buffer, PutNumber(frame, 1, buffer));
        break;
      case Field::Timecode:
        out->append(buffer, clock.Timecode(frame, buffer));
        break;
      case Field::Time:
        out->append(buffer, clock.Time(frame, buffer));
        break;
    }
  }
}

}  // namespace textburn::host
