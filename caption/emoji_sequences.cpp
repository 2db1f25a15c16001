/*
 * Marks which code points of a text belong together as one emoji, in a single pass from left to
 * right. At each position FindEmojiSequences tries a flag, then a keycap, then a general emoji,
 * and skips past whatever it marked. The order matters, because regional indicators are also in
 * the presentation table and digits must never reach the general case.
 */
#include "caption/emoji_sequences.h"

#include <algorithm>
#include <iterator>

namespace textburn::caption {

namespace {

// Both ends are inclusive.
struct Range {
  char32_t first;
  char32_t last;
};

// Emoji_Presentation=Yes of Unicode 15.0's emoji data (as ICU 72 lists it), in order.
constexpr Range kPresentation[] = {
    {0x231A, 0x231B},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},
    {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},
    {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},
    {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
    {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},
    {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},
    {0x2B55, 0x2B55},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
    {0x1F191, 0x1F19A}, {0x1F1E6, 0x1F1FF}, {0x1F201, 0x1F201}, {0x1F21A, 0x1F21A},
    {0x1F22F, 0x1F22F}, {0x1F232, 0x1F236}, {0x1F238, 0x1F23A}, {0x1F250, 0x1F251},
    {0x1F300, 0x1F320}, {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393},
    {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4},
    {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D},
    {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596},
    {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC},
    {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC},
    {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A},
    {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FA7C}, {0x1FA80, 0x1FA88},
    {0x1FA90, 0x1FABD}, {0x1FABF, 0x1FAC5}, {0x1FACE, 0x1FADB}, {0x1FAE0, 0x1FAE8},
    {0x1FAF0, 0x1FAF8},
};

constexpr char32_t kZwj = 0x200D;
constexpr char32_t kEmojiSelector = 0xFE0F;
constexpr char32_t kTextSelector = 0xFE0E;
constexpr char32_t kKeycap = 0x20E3;

bool IsRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
bool IsModifier(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }
// Includes U+E007F, the tag that ends a tag sequence.
bool IsTag(char32_t c) { return c >= 0xE0020 && c <= 0xE007F; }
bool IsKeycapBase(char32_t c) { return (c >= '0' && c <= '9') || c == '#' || c == '*'; }

// The end of the element that starts at `i` (its base already taken): a selector, a
// modifier, tags.
std::size_t ElementEnd(const char32_t* text, std::size_t count, std::size_t i) {
  // Each part is optional but only taken in this order, so a selector after a modifier is not
  // included.
  if (i < count && text[i] == kEmojiSelector) ++i;
  if (i < count && IsModifier(text[i])) ++i;
  while (i < count && IsTag(text[i])) ++i;
  return i;
}

}  // namespace

// Finds the first range that does not end before `c`, then checks that it has begun: U+231C lands
// on 23E9..23EC and is refused. The table must stay sorted and without overlaps.
bool HasEmojiPresentation(char32_t c) {
  const Range* end = std::end(kPresentation);
  const Range* at = std::lower_bound(std::begin(kPresentation), end, c,
                                     [](const Range& range, char32_t v) { return range.last < v; });
  return at != end && at->first <= c;
}

void FindEmojiSequences(const char32_t* text, std::size_t count, std::vector<std::uint8_t>* marks) {
  marks->assign(count, kNotEmoji);
  const auto mark = [marks](std::size_t from, std::size_t to) {
    (*marks)[from] = kEmojiStart;
    for (std::size_t k = from + 1; k < to; ++k) (*marks)[k] = kEmojiInside;
  };
  std::size_t i = 0;
  while (i < count) {
    const char32_t c = text[i];
    const bool selected = i + 1 < count && text[i + 1] == kEmojiSelector;
    if (IsRegionalIndicator(c)) {
      // Indicators pair up from the left, so three in a row make one flag and a single one, which
      // is still marked as a sequence.
      const std::size_t end = i + 1 < count && IsRegionalIndicator(text[i + 1]) ? i + 2 : i + 1;
      mark(i, end);
      i = end;
      continue;
    }
    if (IsKeycapBase(c)) {
      // The selector is optional: both '1' U+20E3 and '1' U+FE0F U+20E3 are keycaps. Without the
      // U+20E3 the base stays text, even with a selector after it.
      const std::size_t cap = selected ? i + 2 : i + 1;
      if (cap < count && text[cap] == kKeycap) {
        mark(i, cap + 1);
        i = cap + 1;
      } else {
        ++i;
      }
      continue;
    }
    // A text selector right after the base overrides its default emoji look.
    const bool emoji = (HasEmojiPresentation(c) || selected || IsModifier(c)) &&
                       !(i + 1 < count && text[i + 1] == kTextSelector);
    if (!emoji) {
      ++i;
      continue;
    }
    // U+1F469 U+200D U+2695 U+FE0F becomes one start and three insides, since what follows a
    // joiner needs no emoji presentation of its own. A joiner at the end of the text, or before a
    // space or control character, stays outside.
    std::size_t end = ElementEnd(text, count, i + 1);
    // Joined elements: whatever follows a joiner is drawn with the sequence.
    while (end + 1 < count && text[end] == kZwj && text[end + 1] > ' ')
      end = ElementEnd(text, count, end + 2);
    mark(i, end);
    i = end;
  }
}

}  // namespace textburn::caption
