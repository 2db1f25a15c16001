/*
 * Expands caption text with fields such as frame numbers, timecodes and clock times, and does the
 * timecode arithmetic behind them. TextTemplate::Parse splits the text once into literal and field
 * pieces and adds up a buffer size that holds their expansion; Expand then walks the pieces for
 * each set of values and writes into the caller's buffer. Timecode fields go through the
 * template's clock, which TimecodeClock::Set must have given a frame rate, or dashes are shown.
 * Both Parse and Set build their result aside and store it only on success, so a refused input
 * leaves the earlier state in place.
 */
#include "caption/text_template.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>

namespace textburn::caption {

namespace {

constexpr std::int64_t kNanoseconds = 1000000000;
// Products of a frame count, a rate term (31 bits) and 10^9 need up to 124 bits: gcc's and
// clang's 128-bit integer where the target has it, else a small unsigned stand-in (32-bit
// Windows) with the four operations used here, the same results bit for bit.
#ifdef __SIZEOF_INT128__
__extension__ typedef __int128 Wide;
#else
class Wide {
 public:
  // The sign is not kept: a negative value would become a huge positive one, so FrameTime and
  // TimeFrames return before making a Wide from a negative argument.
  Wide(std::int64_t value) : low_(static_cast<std::uint64_t>(value)) {}  // NOLINT: as an integer
  friend Wide operator*(Wide a, Wide b) {
    // Both fit in 64 bits wherever this is used; the product's four 32-bit partial products.
    const std::uint64_t a0 = a.low_ & 0xFFFFFFFFu, a1 = a.low_ >> 32;
    const std::uint64_t b0 = b.low_ & 0xFFFFFFFFu, b1 = b.low_ >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    // Three terms below 2^32 each, so the sum cannot overflow 64 bits; its upper half is the carry
    // into high_.
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    Wide out(0);
    out.low_ = (middle << 32) | (p00 & 0xFFFFFFFFu);
    // The last two terms carry an operand already past 64 bits, as frame * denominator may be
    // before it is multiplied by 10^9. Anything beyond 128 bits drops out.
    out.high_ =
        p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32) + (a.high_ * b.low_) + (a.low_ * b.high_);
    return out;
  }
  friend Wide operator+(Wide a, Wide b) {
    Wide out(0);
    out.low_ = a.low_ + b.low_;
    // An unsigned sum smaller than one of its operands has wrapped, which is the carry.
    out.high_ = a.high_ + b.high_ + (out.low_ < a.low_ ? 1 : 0);
    return out;
  }
  // Long division, a bit at a time: a few per frame at most.
  friend Wide operator/(Wide a, Wide b) {
    Wide quotient(0), remainder(0);
    // From the top bit down, the remainder takes in the next bit of the dividend, and the divisor
    // is subtracted wherever it fits, setting that bit of the quotient. What remains at the end is
    // discarded, so the result is rounded down.
    for (int bit = 127; bit >= 0; --bit) {
      remainder.high_ = (remainder.high_ << 1) | (remainder.low_ >> 63);
      remainder.low_ = (remainder.low_ << 1) | (a.Bit(bit) ? 1 : 0);
      if (!(remainder < b)) {
        remainder = remainder.Minus(b);
        if (bit >= 64) {
          quotient.high_ |= std::uint64_t{1} << (bit - 64);
        } else {
          quotient.low_ |= std::uint64_t{1} << bit;
        }
      }
    }
    return quotient;
  }
  friend bool operator<(Wide a, Wide b) {
    return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
  }
  friend bool operator>(Wide a, Wide b) { return b < a; }
  // Drops the upper half, so callers compare with the int64_t maximum before converting.
  explicit operator std::int64_t() const { return static_cast<std::int64_t>(low_); }

 private:
  bool Bit(int bit) const { return ((bit >= 64 ? high_ >> (bit - 64) : low_ >> bit) & 1) != 0; }
  Wide Minus(Wide b) const {
    Wide out(0);
    out.low_ = low_ - b.low_;
    out.high_ = high_ - b.high_ - (low_ < b.low_ ? 1 : 0);
    return out;
  }
  std::uint64_t low_;
  std::uint64_t high_ = 0;
};
#endif
// The widest expansion of a field other than the wall clock: a 20-character frame number.
constexpr std::size_t kFieldBytes = 24;
// A wall-clock field may expand to this many bytes per byte of its format (strftime's %c gives
// 24 for 2), and no more: a longer expansion is left out.
constexpr std::size_t kWallBytesPerFormatByte = 16;
// Used when a wall-clock field has no format or an empty one after its colon.
constexpr char kDefaultWallFormat[] = "%Y-%m-%d %H:%M:%S";
constexpr char kFieldList[] =
    " (fields: %{frame}, %{timecode}, %{time}, %{pts}, %{pts:hms}, %{localtime:FORMAT}, "
    "%{gmtime:FORMAT}; %% for a percent sign)";

// The wall clock in local or universal time, by the thread-safe call the platform has.
bool SplitTime(std::time_t now, bool local, std::tm* parts) {
#ifdef _WIN32
  return (local ? localtime_s(parts, &now) : gmtime_s(parts, &now)) == 0;
#else
  return (local ? localtime_r(&now, parts) : gmtime_r(&now, parts)) != nullptr;
#endif
}

// Euclid's algorithm. For a rate of 50/2 it returns 2, which Set uses to reduce the rate to 25/1.
std::int64_t Gcd(std::int64_t a, std::int64_t b) {
  while (b != 0) {
    const std::int64_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// Writes `value` (at least 0) with at least `digits` digits; returns the count written.
std::size_t PutNumber(std::uint64_t value, int digits, char* out) {
  // The digits come out lowest first and are turned round below. A 64-bit value has at most 20 of
  // them, and the loop runs at least once so that 0 gives "0".
  char reversed[24];
  std::size_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 || count < static_cast<std::size_t>(digits));
  for (std::size_t i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
  return count;
}

std::size_t PutSigned(std::int64_t value, char* out) {
  if (value >= 0) return PutNumber(static_cast<std::uint64_t>(value), 1, out);
  out[0] = '-';
  // The magnitude of INT64_MIN does not fit in int64_t; in uint64_t it does.
  return 1 + PutNumber(0 - static_cast<std::uint64_t>(value), 1, out + 1);
}

// The dashes of an unknown value, without a terminating zero (the pieces are joined after).
template <std::size_t N>
std::size_t PutText(const char (&text)[N], char* out) {
  std::copy(text, text + N - 1, out);
  return N - 1;
}

// Seconds and `digits` decimals of a time in nanoseconds: 12.345.
std::size_t PutSeconds(std::int64_t time, int digits, char* out) {
  // Scale is the nanoseconds in one unit of the last decimal and unit the number of those in a
  // second. With 3 digits, 12345678901 ns gives 12345 parts, written as 12.345; further decimals
  // are cut, not rounded.
  std::uint64_t scale = 1;
  for (int i = digits; i < 9; ++i) scale *= 10;
  std::uint64_t unit = 1;
  for (int i = 0; i < digits; ++i) unit *= 10;
  const std::uint64_t parts = static_cast<std::uint64_t>(time) / scale;
  std::size_t length = PutNumber(parts / unit, 1, out);
  out[length++] = '.';
  return length + PutNumber(parts % unit, digits, out + length);
}

// HH:MM:SS.mmm of a time in nanoseconds, the hours not wrapped.
std::size_t PutClock(std::int64_t time, char* out) {
  // Cut to whole milliseconds first, so rounding can never carry into the seconds. The longest
  // time that fits in 64 bits has seven hour digits, 17 characters in all, within the field buffer
  // of Expand.
  const std::uint64_t ms = static_cast<std::uint64_t>(time) / 1000000;
  const std::uint64_t seconds = ms / 1000;
  std::size_t length = PutNumber(seconds / 3600, 2, out);
  out[length++] = ':';
  length += PutNumber(seconds / 60 % 60, 2, out + length);
  out[length++] = ':';
  length += PutNumber(seconds % 60, 2, out + length);
  out[length++] = '.';
  return length + PutNumber(ms % 1000, 3, out + length);
}

// Two decimal digits at `text`, or -1.
int TwoDigits(const char* text) {
  if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return -1;
  return (text[0] - '0') * 10 + (text[1] - '0');
}

// HH:MM:SS:FF or HH:MM:SS;FF, nothing else: its four numbers, and whether ';' marks it.
bool ShapeTimecode(const char* text, std::int64_t parts[4], bool* semicolon, std::string* message) {
  // The length is settled before the loop reads fixed positions: numbers at 0, 3, 6 and 9,
  // separators at 2, 5 and 8. Only the last separator may be ';'.
  bool shaped = std::strlen(text) == 11;
  for (int i = 0; shaped && i < 4; ++i) {
    parts[i] = TwoDigits(text + 3 * i);
    shaped = parts[i] >= 0 && (i == 3 || text[3 * i + 2] == ':' || (i == 2 && text[8] == ';'));
  }
  if (!shaped) {
    *message = std::string("expected HH:MM:SS:FF (HH:MM:SS;FF for drop-frame), got '") + text + "'";
    return false;
  }
  *semicolon = text[8] == ';';
  return true;
}

// Each part within its limit at `nominal` frames a second, and not a frame number that
// dropping `dropPerMinute` frames a minute skips.
bool CheckTimecode(const char* text, const std::int64_t parts[4], std::int64_t nominal,
                   std::int64_t dropPerMinute, std::string* message) {
  static const char* const kParts[] = {"hours", "minutes", "seconds", "frames"};
  const std::int64_t limits[] = {24, 60, 60, nominal};
  for (int k = 0; k < 4; ++k) {
    // The limits are exclusive. At a nominal rate of 100 or more, a two-digit frame part can never
    // reach its limit.
    if (parts[k] < limits[k]) continue;
    char last[24];
    const std::size_t digits = PutNumber(static_cast<std::uint64_t>(limits[k] - 1), 2, last);
    *message = std::string(kParts[k]) + " run from 00 to " + std::string(last, digits) + ", got " +
               std::string(text + 3 * k, 2) + " in '" + text + "'";
    return false;
  }
  // Drop-frame counting skips the first numbers of each minute except every tenth: with 2 dropped,
  // 00:01:00;00 is refused while 00:01:00;02 and 00:10:00;00 pass.
  if (dropPerMinute != 0 && parts[2] == 0 && parts[3] < dropPerMinute && parts[1] % 10 != 0) {
    *message = std::string(text) + " is a frame number that drop-frame timecode skips";
    return false;
  }
  return true;
}

// The frames from 00:00:00:00 to a checked timecode.
std::int64_t Count(const std::int64_t parts[4], std::int64_t nominal, std::int64_t dropPerMinute) {
  // Takes off the skipped numbers of every minute begun so far, except each tenth. At 30 nominal
  // frames with 2 dropped, 00:01:00;02 is 1800 + 2 - 2 = 1800, the frame right after 00:00:59;29
  // (1799).
  const std::int64_t minutes = parts[0] * 60 + parts[1];
  return (minutes * 60 + parts[2]) * nominal + parts[3] - dropPerMinute * (minutes - minutes / 10);
}

}  // namespace

bool TimecodeClock::Set(std::int64_t numerator, std::int64_t denominator, const char* start,
                        bool dropFrame, std::string* message) {
  // A zero numerator means the rate is unknown: the clock is reset, and the denominator is not
  // looked at.
  if (numerator == 0) {
    if (start && *start) {
      *message = "a start timecode needs the frame rate";
      return false;
    }
    *this = TimecodeClock();
    return true;
  }
  constexpr std::int64_t kMaxTerm = std::numeric_limits<std::int32_t>::max();
  if (numerator < 0 || denominator <= 0 || numerator > kMaxTerm || denominator > kMaxTerm) {
    *message = "the frame rate's numerator and denominator must be 1 to 2147483647";
    return false;
  }
  // Filled in aside and assigned at the very end, so that each failure below leaves the current
  // clock untouched.
  TimecodeClock clock;
  // Reduced first so that equal rates compare equal: 60000/2002 becomes 30000/1001 and is
  // recognised as a drop-frame rate below.
  const std::int64_t divisor = Gcd(numerator, denominator);
  clock.numerator_ = numerator / divisor;
  clock.denominator_ = denominator / divisor;
  // Whole frames per second, rounded to the nearest (30 for 29.97), at least one.
  clock.nominal_ = clock.numerator_ / clock.denominator_ +
                   (clock.numerator_ % clock.denominator_ >= (clock.denominator_ + 1) / 2 ? 1 : 0);
  // A rate such as 1/3 rounds to 0, which would make the divisions by nominal_ and framesPerDay_
  // fail.
  if (clock.nominal_ < 1) clock.nominal_ = 1;
  const bool dropRate =
      clock.denominator_ == 1001 && (clock.numerator_ == 30000 || clock.numerator_ == 60000);
  const std::int64_t dropPerMinute =
      dropRate ? clock.nominal_ / 15 : 0;  // 2 for 29.97, 4 for 59.94
  if (dropFrame && !dropRate) {
    *message = "drop-frame timecode is for 29.97 and 59.94 frames per second only";
    return false;
  }

  bool drop = dropRate;  // no start timecode: drop-frame where the rate has it
  std::int64_t parts[4] = {0, 0, 0, 0};
  if (start && *start) {
    bool semicolon = false;
    if (!ShapeTimecode(start, parts, &semicolon, message)) return false;
    if (semicolon && !dropRate) {
      *message =
          "';' marks a drop-frame timecode, which only 29.97 and 59.94 frames per second use";
      return false;
    }
    drop = semicolon || dropFrame;  // as the timecode is written: ':' before FF is non-drop
    // The drop decision has to come first, because it changes what is valid: at 29.97, 00:01:00:00
    // is accepted without drop-frame and refused with it.
    if (!CheckTimecode(start, parts, clock.nominal_, drop ? dropPerMinute : 0, message))
      return false;
  }
  clock.dropPerMinute_ = drop ? dropPerMinute : 0;
  clock.startFrames_ = Count(parts, clock.nominal_, clock.dropPerMinute_);
  // A day is 144 blocks of ten minutes, each with nine minutes that drop numbers. At 29.97
  // drop-frame a block is 18000 - 18 = 17982 frames and the day 2589408.
  clock.framesPerDay_ = (clock.nominal_ * 600 - 9 * clock.dropPerMinute_) * 144;
  *this = clock;
  return true;
}

// The result counts from the start timecode, so an earlier timecode gives a negative number. A
// drop-frame clock also takes ':' before the frames and still reads the timecode as drop-frame.
bool TimecodeClock::Frames(const char* timecode, std::int64_t* frames, std::string* message) const {
  if (!known()) {
    *message = "timecodes need the frame rate";
    return false;
  }
  std::int64_t parts[4];
  bool semicolon = false;
  if (!ShapeTimecode(timecode, parts, &semicolon, message)) return false;
  if (semicolon && dropPerMinute_ == 0) {
    *message = std::string(
                   "';' marks a drop-frame timecode, but these timecodes count every "
                   "frame, got '") +
               timecode + "'";
    return false;
  }
  if (!CheckTimecode(timecode, parts, nominal_, dropPerMinute_, message)) return false;
  *frames = Count(parts, nominal_, dropPerMinute_) - startFrames_;
  return true;
}

// Writes no terminating zero. The clock must be known, since the day's length is a divisor, and a
// negative count is not handled; Expand checks both before calling.
std::size_t TimecodeClock::Timecode(std::int64_t frames, char* out) const {
  // Timecodes repeat each day, so the count is taken within one: no sum can overflow.
  std::int64_t count = (frames % framesPerDay_ + startFrames_) % framesPerDay_;
  // Adds the skipped numbers back, so that plain division below gives the right digits. At 29.97 a
  // minute holds 1798 frames, but the first of each ten holds 1800, hence the subtraction from
  // rest. Frame 1799 gains nothing and reads 00:00:59;29; frame 1800 gains 2 and reads
  // 00:01:00;02; frame 17982 is a full block, gains 18 and reads 00:10:00;00.
  if (dropPerMinute_ != 0) {
    const std::int64_t perMinute = nominal_ * 60 - dropPerMinute_;
    const std::int64_t perTenMinutes = nominal_ * 600 - 9 * dropPerMinute_;
    const std::int64_t tens = count / perTenMinutes;
    const std::int64_t rest = count % perTenMinutes;
    count += 9 * dropPerMinute_ * tens;
    if (rest > dropPerMinute_) count += dropPerMinute_ * ((rest - dropPerMinute_) / perMinute);
  }
  const auto frame = static_cast<std::uint64_t>(count % nominal_);
  const auto seconds = static_cast<std::uint64_t>(count / nominal_);
  std::size_t length = PutNumber(seconds / 3600 % 24, 2, out);
  out[length++] = ':';
  length += PutNumber(seconds / 60 % 60, 2, out + length);
  out[length++] = ':';
  length += PutNumber(seconds % 60, 2, out + length);
  out[length++] = dropPerMinute_ != 0 ? ';' : ':';
  return length + PutNumber(frame, 2, out + length);
}

std::int64_t TimecodeClock::FrameTime(std::int64_t frame) const {
  if (!known() || frame < 0) return TEXTBURN_TIME_NONE;
  // The conversion comes before the first product so that all of it runs in 128 bits. The division
  // rounds down: frame 1 at 30000/1001 starts at 33366666 ns.
  const Wide time = static_cast<Wide>(frame) * denominator_ * kNanoseconds / numerator_;
  if (time > std::numeric_limits<std::int64_t>::max()) return TEXTBURN_TIME_NONE;
  return static_cast<std::int64_t>(time);
}

std::int64_t TimecodeClock::TimeFrames(std::int64_t time) const {
  if (!known() || time < 0) return TEXTBURN_TIME_NONE;
  const Wide unit = static_cast<Wide>(denominator_) * kNanoseconds;
  // Half a unit is added to round to the nearest frame, which makes up for the rounding down in
  // FrameTime: 33366666 ns at 30000/1001 is just short of one frame and still gives 1.
  const Wide frames = (static_cast<Wide>(time) * numerator_ + unit / 2) / unit;
  if (frames > std::numeric_limits<std::int64_t>::max()) return TEXTBURN_TIME_NONE;
  return static_cast<std::int64_t>(frames);
}

bool TextTemplate::Parse(const char* text, std::size_t length, std::string* message) {
  std::string kept;
  std::vector<Piece> pieces;
  std::uint32_t fields = 0;
  // Starts at 1 for the terminating zero that Expand writes.
  std::size_t capacity = 1;
  std::size_t literalStart = 0;
  // Joins text to the previous piece when that is a literal ending where the kept text ends. "50%%
  // off" arrives as "50", "%" and " off" but becomes the single piece "50% off".
  auto literal = [&](const char* bytes, std::size_t count) {
    if (count == 0) return;
    if (!pieces.empty() && pieces.back().kind == Kind::kLiteral &&
        pieces.back().at + pieces.back().length == kept.size()) {
      pieces.back().length += count;
    } else {
      pieces.push_back({Kind::kLiteral, kept.size(), count});
    }
    kept.append(bytes, count);
    capacity += count;
  };
  std::size_t i = 0;
  for (; i < length; ++i) {
    // Any other '%', including one at the very end, is ordinary text. The length test stands
    // before the look at the next byte, which would otherwise read past the end.
    if (text[i] != '%' || i + 1 == length || (text[i + 1] != '%' && text[i + 1] != '{')) continue;
    literal(text + literalStart, i - literalStart);
    if (text[i + 1] == '%') {
      literal("%", 1);
      // Moves to the second '%', which the loop then steps over, so it cannot open a field of its
      // own: "%%{frame}" gives the text "%{frame}".
      literalStart = ++i + 1;
      continue;
    }
    const char* open = text + i;
    // The first '}' ends the field, so a time format cannot contain one.
    const void* found = std::memchr(open, '}', length - i);
    const std::string at = " at byte " + std::to_string(i);
    if (!found) {
      *message =
          "field '" + std::string(open, length - i) + "'" + at + " has no closing '}'" + kFieldList;
      return false;
    }
    const auto close = static_cast<std::size_t>(static_cast<const char*>(found) - text);
    const std::string whole(open, close - i + 1);
    const std::string body = whole.substr(2, whole.size() - 3);
    // Only the first colon separates, so "localtime:%H:%M" keeps "%H:%M" whole as its argument.
    const std::size_t colon = body.find(':');
    const std::string name = body.substr(0, colon);
    const std::string argument = colon == std::string::npos ? "" : body.substr(colon + 1);
    // Tells "%{frame}" from "%{frame:}", which is refused although its argument is empty.
    const bool argued = colon != std::string::npos;
    Piece piece{Kind::kLiteral, 0, 0};
    std::uint32_t bit = 0;
    if (name == "frame" && !argued) {
      piece.kind = Kind::kFrame, bit = TEXTBURN_FIELD_FRAME;
    } else if (name == "timecode" && !argued) {
      piece.kind = Kind::kTimecode, bit = TEXTBURN_FIELD_TIMECODE;
    } else if (name == "time" && !argued) {
      piece.kind = Kind::kTime, bit = TEXTBURN_FIELD_TIME;
    } else if (name == "pts" && (!argued || argument == "flt" || argument == "hms")) {
      piece.kind = argument == "hms" ? Kind::kPtsClock : Kind::kPtsSeconds;
      bit = TEXTBURN_FIELD_TIME;
    } else if (name == "localtime" || name == "gmtime") {
      piece.kind = name == "localtime" ? Kind::kLocalTime : Kind::kUniversalTime;
      bit = TEXTBURN_FIELD_WALL_CLOCK;
      const std::string format = argued && !argument.empty() ? argument : kDefaultWallFormat;
      // An offset rather than a pointer, because the kept text may move as it grows. The length of
      // a wall-clock piece is the room its expansion may take, not the length of its format.
      piece.at = kept.size();
      piece.length = format.size() * kWallBytesPerFormatByte;
      kept.append(format);
      // strftime reads the format up to a zero, and more text may follow it in the same string.
      kept.push_back('\0');
      capacity += piece.length;
    } else {
      const bool known = name == "frame" || name == "timecode" || name == "time" || name == "pts";
      if (!known) {
        *message = "unknown field '" + whole + "'";
        *message += at;
        *message += kFieldList;
      } else {
        *message = "field '" + whole + "'";
        *message += at;
        *message += ": %{" + name + "} takes ";
        *message += name == "pts" ? "flt or hms after its ':'" : "nothing after a ':'";
      }
      return false;
    }
    if (piece.kind != Kind::kLocalTime && piece.kind != Kind::kUniversalTime) {
      capacity += kFieldBytes;
    }
    pieces.push_back(piece);
    fields |= bit;
    i = close;
    literalStart = close + 1;
  }
  literal(text + literalStart, length - literalStart);
  // Local time needs the zone, which is read from the system once, now rather than per frame.
  if (fields & TEXTBURN_FIELD_WALL_CLOCK) tzset();
  // Reached only when the whole text was valid; each error above returns with the earlier template
  // still in place.
  text_ = std::move(kept);
  pieces_ = std::move(pieces);
  fields_ = fields;
  capacity_ = capacity;
  return true;
}

std::size_t TextTemplate::Expand(const textburn_template_values& values, char* out,
                                 std::size_t capacity) const {
  // Without room for even the terminating zero nothing is written. From here on n stays at or
  // below capacity - 1, which keeps that last byte free.
  if (capacity == 0) return 0;
  std::size_t n = 0;
  char field[kFieldBytes];
  std::time_t now = 0;
  // The clock is read at most once per expansion, so that several wall-clock fields in one text
  // show the same moment.
  bool haveNow = false;
  for (const Piece& piece : pieces_) {
    const char* bytes = field;
    std::size_t count = 0;
    const std::int64_t time = values.time;
    const bool timeKnown = time >= 0;
    switch (piece.kind) {
      case Kind::kLiteral:
        bytes = text_.data() + piece.at;
        count = piece.length;
        break;
      case Kind::kFrame:
        count = PutSigned(values.frame, field);
        break;
      case Kind::kTimecode:
        count = clock_.known() && values.timecode_frame >= 0
                    ? clock_.Timecode(values.timecode_frame, field)
                    : PutText("--:--:--:--", field);
        break;
      case Kind::kTime:
        count = timeKnown ? PutSeconds(time, 3, field) : PutText("-.---", field);
        break;
      case Kind::kPtsSeconds:
        count = timeKnown ? PutSeconds(time, 6, field) : PutText("-.------", field);
        break;
      case Kind::kPtsClock:
        count = timeKnown ? PutClock(time, field) : PutText("--:--:--.---", field);
        break;
      case Kind::kLocalTime:
      case Kind::kUniversalTime: {
        if (!haveNow) {
          now = values.wall_clock != TEXTBURN_TIME_NONE
                    ? static_cast<std::time_t>(values.wall_clock)
                    : std::time(nullptr);
          haveNow = true;
        }
        std::tm parts{};
        const bool split = SplitTime(now, piece.kind == Kind::kLocalTime, &parts);
        // Written in place when it fits; strftime gives 0 for what does not, and then nothing
        // is shown.
        const std::size_t room = capacity - 1 - n;
        if (split && room > 0) {
          // The size given to strftime includes its terminating zero, hence the + 1 on both
          // limits. The count it returns does not, so the next piece overwrites that zero.
          n += std::strftime(out + n, room + 1 < piece.length + 1 ? room + 1 : piece.length + 1,
                             text_.data() + piece.at, &parts);
        }
        // The text is already in the buffer, so the copy below is skipped.
        continue;
      }
    }
    // A buffer smaller than Parse worked out cuts the text short instead of failing.
    if (count > capacity - 1 - n) count = capacity - 1 - n;
    std::memcpy(out + n, bytes, count);
    n += count;
  }
  out[n] = '\0';
  return n;
}

}  // namespace textburn::caption
