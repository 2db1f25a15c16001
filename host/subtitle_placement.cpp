/*
 * Turns the place a cue's file asks for into a caption's anchor, margins, offset and wrap width in
 * pixels. KeypadPlacement and ReadWebVttSettings describe the place in fractions of the frame or
 * as a line number, and PlaceCue later joins that with the frame's size, the margins and the line
 * height. NaN stands for a value not given and is tested for before the arithmetic. No state is
 * kept between calls.
 */
#include "host/subtitle_placement.h"

#include <algorithm>
#include <cstdlib>

namespace textburn::host {

namespace {

// NaN never equals itself, so two values both left unset need the second test to compare as equal.
bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// A WebVTT percentage: digits, an optional fraction, '%', 0 to 100.
bool ReadPercent(const std::string& text, double* value) {
  // At least two characters, so that `number` below is not empty when its first and last are
  // looked at; "%" alone is refused.
  if (text.size() < 2 || text.back() != '%') return false;
  const std::string number = text.substr(0, text.size() - 1);
  // Refuses ".5%", "5.%" and "1.2.3%". Signs and exponents fall to the character test, so strtod
  // sees plain decimals only.
  if (number.find_first_not_of("0123456789.") != std::string::npos || number[0] == '.' ||
      number.back() == '.' || std::count(number.begin(), number.end(), '.') > 1)
    return false;
  *value = std::strtod(number.c_str(), nullptr);
  // `value` is written even when it is over 100 and the answer is false, so callers read into a
  // local first.
  return *value <= 100;
}

// A WebVTT line number: an optional minus and digits, held to a range no frame reaches past.
bool ReadLineNumber(const std::string& text, std::int32_t* value) {
  // Digits must follow the minus: for "-" alone `first` is 1, the whole length, and the text is
  // refused, as an empty one is.
  const std::size_t first = text.compare(0, 1, "-") == 0 ? 1 : 0;
  if (text.size() == first || text.find_first_not_of("0123456789", first) != std::string::npos)
    return false;
  // strtoll stops at the ends of its range when there are too many digits, and the clamp then
  // brings that to 100000 or -100000.
  const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
  *value = static_cast<std::int32_t>(std::clamp<long long>(parsed, -100000, 100000));
  return true;
}

// `value` split at its first comma into the value and the alignment after it.
void SplitAlignment(const std::string& value, std::string* main, std::string* alignment) {
  // Only the first comma splits: "50%,start,x" leaves the alignment "start,x", which matches no
  // known name and so is refused by the caller.
  const std::size_t comma = value.find(',');
  *main = value.substr(0, comma);
  *alignment = comma == std::string::npos ? "" : value.substr(comma + 1);
}

// Rounds towards minus infinity where plain division rounds towards zero: -3 gives -2, not -1.
std::int64_t FloorHalf(std::int64_t value) { return value >= 0 ? value / 2 : -((1 - value) / 2); }

// Rounds to the nearest pixel and holds the result within 2^30 either way, so that it fits 32
// bits.
std::int32_t Pixels(double fraction, std::int32_t size) {
  return static_cast<std::int32_t>(std::clamp(std::lround(fraction * size), -(1L << 30), 1L << 30));
}

}  // namespace

bool CuePlacement::operator==(const CuePlacement& other) const {
  return column == other.column && row == other.row && Same(boxLeft, other.boxLeft) &&
         Same(boxWidth, other.boxWidth) && Same(x, other.x) && Same(y, other.y) &&
         line == other.line;
}

bool CaptionPlace::operator==(const CaptionPlace& other) const {
  return anchor == other.anchor && align == other.align && marginLeft == other.marginLeft &&
         marginTop == other.marginTop && marginRight == other.marginRight &&
         marginBottom == other.marginBottom && dx == other.dx && dy == other.dy &&
         wrapWidth == other.wrapWidth;
}

// `keypad` must be 1 to 9, which is not checked here. 1 gives column 0, row 2 (bottom left); 9
// gives 8 % 3 = 2 and 2 - 8 / 3 = 0 (top right).
CuePlacement KeypadPlacement(int keypad) {
  CuePlacement placement;
  placement.column = (keypad - 1) % 3;
  placement.row = 2 - (keypad - 1) / 3;
  return placement;
}

// Settings may come in any order and a later one replaces an earlier one of its name. The
// position, size and alignment are therefore gathered first and made into a box only after the
// loop.
void ReadWebVttSettings(const std::string& settings, CuePlacement* placement,
                        std::vector<std::string>* problems) {
  int align = 1;           // start or left 0, center 1, end or right 2
  double position = NAN;   // percent; NaN: as the alignment has it
  int positionAlign = -1;  // line-left 0, center 1, line-right 2; -1: as the alignment
  double size = NAN;       // percent
  // Tells an alignment that was given from the default, so that the column already in `placement`
  // stays when there is none.
  bool aligned = false;
  std::size_t at = 0;
  while (at < settings.size()) {
    while (at < settings.size() && (settings[at] == ' ' || settings[at] == '\t')) ++at;
    std::size_t end = at;
    while (end < settings.size() && settings[end] != ' ' && settings[end] != '\t') ++end;
    // Nothing but blanks was left at the end of the text.
    if (end == at) break;
    const std::string setting = settings.substr(at, end - at);
    at = end;
    const std::size_t colon = setting.find(':');
    const std::string name = setting.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : setting.substr(colon + 1);
    std::string main, alignment;
    SplitAlignment(value, &main, &alignment);
    bool read = true;
    if (colon == std::string::npos || colon == 0 || value.empty()) {
      problems->push_back("the cue setting '" + setting + "' is not NAME:VALUE; left out");
      continue;
    } else if (name == "line") {
      // -1 stands both for no alignment and for an unknown one; `read` below tells them apart by
      // whether the text is empty.
      const int row = alignment == "start"    ? 0
                      : alignment == "center" ? 1
                      : alignment == "end"    ? 2
                                              : -1;
      double percent = 0;
      std::int32_t number = 0;
      // An empty `main`, as in "line:,start", must be caught here, before its last character is
      // looked at.
      read = (alignment.empty() || row >= 0) && !main.empty();
      if (read && main.back() == '%' && ReadPercent(main, &percent)) {
        placement->y = percent / 100;
        placement->row = row < 0 ? 0 : row;
        // A percentage and a line number exclude each other, so each branch clears what the other
        // sets and the last setting read wins.
        placement->line.reset();
      } else if (read && ReadLineNumber(main, &number)) {
        // A known alignment after a line number is accepted but not stored: PlaceCue takes the row
        // from the number's sign.
        placement->line = number;
        placement->y = NAN;
      } else {
        read = false;
      }
    } else if (name == "position") {
      const int side = alignment == "line-left" || alignment == "start"  ? 0
                       : alignment == "center" || alignment == "middle"  ? 1
                       : alignment == "line-right" || alignment == "end" ? 2
                                                                         : -1;
      double percent = 0;
      read = (alignment.empty() || side >= 0) && ReadPercent(main, &percent);
      if (read) {
        position = percent;
        positionAlign = side;
      }
    } else if (name == "size") {
      double percent = 0;
      read = alignment.empty() && ReadPercent(main, &percent);
      if (read) size = percent;
    } else if (name == "align") {
      const int column = value == "start" || value == "left"      ? 0
                         : value == "center" || value == "middle" ? 1
                         : value == "end" || value == "right"     ? 2
                                                                  : -1;
      read = column >= 0;
      if (read) {
        align = column;
        aligned = true;
      }
    } else if (name == "vertical" || name == "region") {
      problems->push_back("the cue setting '" + setting + "' is not drawn (" +
                          (name == "region" ? "regions are not laid out" : "no vertical text") +
                          "); left out");
      continue;
    } else {
      problems->push_back("unknown cue setting '" + setting +
                          "' (line, position, size, align); left out");
      continue;
    }
    if (!read) {
      problems->push_back("the cue setting '" + setting + "' has a value that cannot be read; " +
                          "left out");
    }
  }
  if (aligned) placement->column = align;
  // With neither given, the box stays NaN and the cue has the whole room inside the margins.
  if (std::isnan(position) && std::isnan(size)) return;
  // The cue box as WebVTT lays it out: where the position puts it, no wider than fits there.
  if (std::isnan(position)) position = align == 0 ? 0 : align == 2 ? 100 : 50;
  if (positionAlign < 0) positionAlign = align;
  // The widest box that stays in the frame from this position. Centred at 30, it is 2 * 30 = 60
  // percent: a size of 80 is cut to 60 and the left edge falls at 30 - 30 = 0.
  const double most = positionAlign == 0   ? 100 - position
                      : positionAlign == 2 ? position
                                           : 2 * std::min(position, 100 - position);
  const double width = std::min(std::isnan(size) ? 100 : size, most);
  const double left = positionAlign == 0   ? position
                      : positionAlign == 2 ? position - width
                                           : position - width / 2;
  // Both are set together, which PlaceCue relies on when it tests `boxLeft` alone.
  placement->boxLeft = left / 100;
  placement->boxWidth = width / 100;
}

// Each axis is placed either by margins or by an offset from the anchor, with that axis's margins
// left at 0. In a frame 1920 wide with margins of 40, a box from 0.25, 0.5 wide, gives left 480,
// right 1440 and a wrap width of 960.
CaptionPlace PlaceCue(const CuePlacement& placement, std::int32_t width, std::int32_t height,
                      std::int32_t marginX, std::int32_t marginY, std::int32_t lineHeight) {
  CaptionPlace place;
  std::int32_t left = marginX, right = width - marginX;
  if (!std::isnan(placement.boxLeft)) {
    left = std::max(left, Pixels(placement.boxLeft, width));
    right = std::min(right, Pixels(placement.boxLeft + placement.boxWidth, width));
  }
  // A box off the room keeps one column, inside the frame.
  left = std::clamp(left, 0, std::max(width - 1, 0));
  // The upper bound is never below the lower one, as std::clamp demands. With width 100 and
  // margins of 60, left is 60 and right goes from 40 to 61, a wrap width of 1.
  right = std::clamp(right, left + 1, std::max(width, left + 1));
  place.wrapWidth = right - left;
  if (!std::isnan(placement.x)) {
    // The offset runs from the anchor's own point, at 0, half or the full width. For x 0.25,
    // column 1 and width 1920 it is 480 - 960 = -480.
    place.dx = static_cast<std::int32_t>(Pixels(placement.x, width) -
                                         FloorHalf(std::int64_t{placement.column} * width));
  } else {
    place.marginLeft = left;
    place.marginRight = width - right;
  }
  int row = placement.row;
  // A line number goes before both `y` and the row given, and picks the top or bottom edge by its
  // sign.
  if (placement.line) {
    const std::int64_t lines = *placement.line;
    row = lines >= 0 ? 0 : 2;
    place.dy = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        (lines >= 0 ? lines : lines + 1) * lineHeight, -(1 << 30), 1 << 30));
  } else if (!std::isnan(placement.y)) {
    // As across: y 0.5 in the bottom row of a frame 1080 high gives 540 - 1080 = -540.
    place.dy = static_cast<std::int32_t>(Pixels(placement.y, height) -
                                         FloorHalf(std::int64_t{row} * height));
  } else {
    place.marginTop = place.marginBottom = marginY;
  }
  // Anchors count row by row from 0 at the top left to 8 at the bottom right, so 7 is the bottom
  // centre.
  place.anchor = row * 3 + placement.column;
  place.align = placement.column;
  return place;
}

}  // namespace textburn::host
