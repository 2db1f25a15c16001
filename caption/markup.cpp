/*
 * Turns Pango-style markup into plain text, runs that start at byte offsets in that text, and a
 * table of distinct styles the runs refer to by index. ParseMarkup checks the UTF-8 first, then
 * Parser walks the bytes in one forward pass, its methods sharing the position at_. Tag keeps a
 * stack of open tags, each holding the whole style in effect inside it, and text and decoded
 * entities are appended under the style on top. A syntax error or bad value ends in Fail, which
 * writes the message; the false it returns is passed straight up and stops the parse.
 */
#include "caption/markup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "caption/utf8_text.h"

namespace textburn::caption {

// IndexOf relies on this to share table entries, so a field added to MarkupStyle must be compared
// here too, or two different styles would be given the same index.
bool MarkupStyle::operator==(const MarkupStyle& other) const {
  return set == other.set && rgb == other.rgb && alpha == other.alpha && family == other.family &&
         size == other.size && scale == other.scale && bold == other.bold &&
         italic == other.italic && underline == other.underline &&
         doubleUnderline == other.doubleUnderline && strikethrough == other.strikethrough &&
         letterSpacing == other.letterSpacing;
}

namespace {

// Counts nested tags, not the base entry beneath them. The message in Tag spells out the 64 and
// has to change along with this.
constexpr std::size_t kMaxDepth = 64;
constexpr double kMaxSpanSize = TEXTBURN_MAX_SIZE;
constexpr double kMaxSpanSpacing = TEXTBURN_MAX_LETTER_SPACING;
constexpr char kSpanSizes[] =
    TEXTBURN_STRINGIFY(TEXTBURN_MIN_SIZE) " to " TEXTBURN_STRINGIFY(TEXTBURN_MAX_SIZE) " pixels";
constexpr double kSizeStep = 1.2;  // between Pango's size keywords, as CSS has it

struct NamedColour {
  const char* name;
  std::uint32_t rgb;
};

// X11's values, as Pango reads names (its "green" is CSS's lime).
constexpr NamedColour kColours[] = {
    {"black", 0x000000},  {"white", 0xFFFFFF},   {"red", 0xFF0000},    {"green", 0x00FF00},
    {"blue", 0x0000FF},   {"yellow", 0xFFFF00},  {"cyan", 0x00FFFF},   {"magenta", 0xFF00FF},
    {"gray", 0xBEBEBE},   {"grey", 0xBEBEBE},    {"orange", 0xFFA500}, {"purple", 0xA020F0},
    {"pink", 0xFFC0CB},   {"brown", 0xA52A2A},   {"gold", 0xFFD700},   {"silver", 0xC0C0C0},
    {"navy", 0x000080},   {"maroon", 0xB03060},  {"olive", 0x808000},  {"teal", 0x008080},
    {"lime", 0x32CD32},   {"violet", 0xEE82EE},  {"orchid", 0xDA70D6}, {"salmon", 0xFA8072},
    {"khaki", 0xF0E68C},  {"crimson", 0xDC143C}, {"indigo", 0x4B0082}, {"turquoise", 0x40E0D0},
    {"tomato", 0xFF6347}, {"coral", 0xFF7F50},
};

struct NamedNumber {
  const char* name;
  int value;
};

constexpr NamedNumber kWeights[] = {
    {"thin", 100}, {"ultralight", 200}, {"light", 300},  {"semilight", 350},
    {"book", 380}, {"normal", 400},     {"medium", 500}, {"semibold", 600},
    {"bold", 700}, {"ultrabold", 800},  {"heavy", 900},  {"ultraheavy", 1000},
};

// Size keywords as steps from "medium".
constexpr NamedNumber kSizeSteps[] = {
    {"xx-small", -3}, {"x-small", -2}, {"small", -1},   {"medium", 0},
    {"large", 1},     {"x-large", 2},  {"xx-large", 3},
};

template <std::size_t N>
const NamedNumber* FindNumber(const NamedNumber (&table)[N], const std::string& name) {
  for (const NamedNumber& entry : table)
    if (name == entry.name) return &entry;
  return nullptr;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A whole decimal number (optionally signed, with a fraction) and nothing after it but `unit`.
bool ReadNumber(const std::string& text, const char* unit, double* value) {
  const std::size_t unitLength = std::strlen(unit);
  // Text no longer than the unit has no digits, so "px" alone is refused here.
  if (text.size() <= unitLength || text.size() > 32 ||
      text.compare(text.size() - unitLength, unitLength, unit) != 0)
    return false;
  const std::string digits = text.substr(0, text.size() - unitLength);
  // strtod would also take leading spaces, exponents, hexadecimal, "inf" and "nan"; limiting the
  // characters first keeps all of those out.
  if (digits.find_first_not_of("+-.0123456789") != std::string::npos) return false;
  char* end = nullptr;
  const double parsed = std::strtod(digits.c_str(), &end);
  // Signs and points in odd places pass the character test but stop strtod early, as in "1-2" or
  // "1.2.3", so the whole string must have been consumed.
  if (end != digits.c_str() + digits.size() || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

// Refuses a decimal point, which ReadNumber alone would take. The value still comes back as a
// double, and its range is left to the caller.
bool ReadInteger(const std::string& text, double* value) {
  if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos) return false;
  return ReadNumber(text, "", value);
}

bool ReadBoolean(const std::string& text, bool* value) {
  for (const char* yes : {"true", "yes", "t", "y", "1"}) {
    if (text == yes) {
      *value = true;
      return true;
    }
  }
  for (const char* no : {"false", "no", "f", "n", "0"}) {
    if (text == no) {
      *value = false;
      return true;
    }
  }
  return false;
}

// #RGB, #RGBA, #RRGGBB, #RRGGBBAA, #RRRRGGGGBBBB or a name.
bool ReadColour(const std::string& text, MarkupStyle* style) {
  if (text.empty()) return false;
  if (text[0] != '#') {
    for (const NamedColour& colour : kColours) {
      if (text == colour.name) {
        style->rgb = colour.rgb;
        style->set |= MarkupStyle::kColour;
        return true;
      }
    }
    return false;
  }
  const std::size_t digits = text.size() - 1;
  if (digits != 3 && digits != 4 && digits != 6 && digits != 8 && digits != 12) return false;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (Hex(text[i]) < 0) return false;
  // Gives one channel as 8 bits. A single digit is doubled by multiplying by 17, so "#F80" gives
  // 255, 136 and 0. With 12 digits only the upper two of each four are used, so "#FFFF80000000"
  // gives FF, 80 and 00. Hex cannot return -1 here, since every digit was checked above.
  const auto channel = [&](std::size_t index) -> std::uint32_t {
    if (digits <= 4) return static_cast<std::uint32_t>(Hex(text[1 + index]) * 17);
    const std::size_t width = digits == 12 ? 4 : 2;
    const std::size_t at = 1 + index * width;
    return static_cast<std::uint32_t>(Hex(text[at]) * 16 + Hex(text[at + 1]));
  };
  style->rgb = channel(0) << 16 | channel(1) << 8 | channel(2);
  style->set |= MarkupStyle::kColour;
  // Forms without an alpha digit, and names, leave the style's alpha as it was, so a colour set
  // inside a translucent span stays translucent.
  if (digits == 4 || digits == 8) {
    style->alpha = static_cast<std::uint8_t>(channel(3));
    style->set |= MarkupStyle::kAlpha;
  }
  return true;
}

// A value as a message shows it: on one line, control characters as \xNN, cut after 40 bytes.
std::string Quoted(const std::string& value) {
  std::string out = "'";
  for (std::size_t i = 0; i < value.size() && i < 40; ++i) {
    // Made unsigned so that UTF-8 bytes from 0x80 up do not compare as negative and get escaped as
    // control characters. A newline comes out as \x0A.
    const auto c = static_cast<unsigned char>(value[i]);
    if (c < 0x20 || c == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + (value.size() > 40 ? "'..." : "'");
}

class Parser {
 public:
  Parser(const char* markup, std::size_t length, MarkedText* out, std::string* message)
      : in_(markup), length_(length), out_(out), message_(message) {}

  bool Run() {
    out_->text.clear();
    out_->runs.clear();
    // Style 0 is the default style, and the stack starts with a nameless entry that uses it. Text
    // outside any tag therefore needs no special case, and open_.back() is valid throughout the
    // parse.
    out_->styles.assign(1, MarkupStyle{});
    open_.assign(1, Open{"", MarkupStyle{}, 0});
    while (at_ < length_) {
      const char c = in_[at_];
      if (c == '<') {
        if (!Tag()) return false;
      } else if (c == '&') {
        std::string decoded;
        if (!Entity(&decoded)) return false;
        Append(decoded);
      } else {
        const std::size_t start = at_;
        while (at_ < length_ && in_[at_] != '<' && in_[at_] != '&') ++at_;
        Append(std::string(in_ + start, at_ - start));
      }
    }
    // More than the base entry left means a tag was never closed; the innermost one is named.
    if (open_.size() > 1) return Expected(length_, "</" + open_.back().name + "> before the end");
    return true;
  }

 private:
  struct Open {
    std::string name;
    MarkupStyle style;  // in effect inside the tag
    std::size_t index;  // of `style` in the output's styles
  };

  bool Fail(std::size_t at, const std::string& what) {
    *message_ = "invalid markup at byte " + std::to_string(at) + ": " + what;
    return false;
  }
  bool Expected(std::size_t at, const std::string& what) { return Fail(at, "expected " + what); }

  void Append(const std::string& bytes) {
    if (bytes.empty()) return;
    // A run is started only when the style index changes, and it lasts until the next one starts.
    // "a<b>b</b>c" gives the text "abc" with runs at 0 (style 0), 1 (style 1) and 2 (style 0
    // again). Offsets count bytes of the output text, not of the markup.
    const std::size_t style = open_.back().index;
    if (out_->runs.empty() || out_->runs.back().style != style)
      out_->runs.push_back({out_->text.size(), style});
    out_->text += bytes;
  }

  // Finds an equal style or adds this one. Styles are only added during a parse, never moved or
  // removed, so the indices held by runs and open tags stay good.
  std::size_t IndexOf(const MarkupStyle& style) {
    for (std::size_t i = 0; i < out_->styles.size(); ++i)
      if (out_->styles[i] == style) return i;
    out_->styles.push_back(style);
    return out_->styles.size() - 1;
  }

  static bool NameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  }
  static bool NameChar(char c) { return NameStart(c) || (c >= '0' && c <= '9') || c == '-'; }
  static bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  void SkipSpace() {
    while (at_ < length_ && Space(in_[at_])) ++at_;
  }

  bool Name(std::string* name) {
    if (at_ >= length_ || !NameStart(in_[at_])) return false;
    const std::size_t start = at_;
    while (at_ < length_ && NameChar(in_[at_])) ++at_;
    name->assign(in_ + start, at_ - start);
    return true;
  }

  // At '&': reads one entity into `decoded`.
  bool Entity(std::string* decoded) {
    const std::size_t start = at_;
    // The search for the semicolon gives up after 16 bytes of name, so a stray & is reported where
    // it stands instead of being paired with a semicolon far off.
    std::size_t end = start + 1;
    while (end < length_ && end - start <= 16 && in_[end] != ';') ++end;
    if (end >= length_ || in_[end] != ';')
      return Expected(start, "an entity (&amp; &lt; &gt; &quot; &apos; &#N; or &#xN;)");
    const std::string name(in_ + start + 1, end - start - 1);
    // The position moves on before the name is judged, so the errors below are reported at
    // `start`, the ampersand.
    at_ = end + 1;
    static const struct {
      const char* name;
      const char* text;
    } kNamed[] = {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
    for (const auto& named : kNamed) {
      if (name == named.name) {
        *decoded = named.text;
        return true;
      }
    }
    const bool hex = name.size() >= 2 && name[0] == '#' && (name[1] == 'x' || name[1] == 'X');
    const std::size_t first = hex ? 2 : 1;
    if (name.size() <= first || name[0] != '#')
      return Expected(start, "an entity (&amp; &lt; &gt; &quot; &apos; &#N; or &#xN;)");
    std::uint32_t value = 0;
    for (std::size_t i = first; i < name.size(); ++i) {
      const int digit =
          hex ? Hex(name[i]) : (name[i] >= '0' && name[i] <= '9' ? name[i] - '0' : -1);
      if (digit < 0) return Expected(start, hex ? "hexadecimal digits in &#xN;" : "digits in &#N;");
      // Held just past the last code point, so that a long number cannot wrap round.
      value = std::min<std::uint32_t>(value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit),
                                      0x110000);
    }
    // Zero, the surrogates and anything past U+10FFFF are not characters that may stand in the
    // text. Refusing them here matters because the UTF-8 check in ParseMarkup saw only the digits,
    // not the character they name.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
      return Fail(start, "&" + name + "; names no character");
    // Encodes the code point as UTF-8, six bits to each continuation byte. U+20AC takes the
    // three-byte form: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C, which is E2 82 AC.
    char bytes[4];
    std::size_t count;
    if (value < 0x80) {
      bytes[0] = static_cast<char>(value);
      count = 1;
    } else if (value < 0x800) {
      bytes[0] = static_cast<char>(0xC0 | value >> 6);
      bytes[1] = static_cast<char>(0x80 | (value & 0x3F));
      count = 2;
    } else if (value < 0x10000) {
      bytes[0] = static_cast<char>(0xE0 | value >> 12);
      bytes[1] = static_cast<char>(0x80 | (value >> 6 & 0x3F));
      bytes[2] = static_cast<char>(0x80 | (value & 0x3F));
      count = 3;
    } else {
      bytes[0] = static_cast<char>(0xF0 | value >> 18);
      bytes[1] = static_cast<char>(0x80 | (value >> 12 & 0x3F));
      bytes[2] = static_cast<char>(0x80 | (value >> 6 & 0x3F));
      bytes[3] = static_cast<char>(0x80 | (value & 0x3F));
      count = 4;
    }
    decoded->assign(bytes, count);
    return true;
  }

  // At a quote: the value up to the same quote, entities replaced.
  bool Value(std::string* value) {
    // The other kind of quote may stand in the value as it is. A bare < may not, so a forgotten
    // closing quote is usually caught at the next tag and does not swallow the rest of the markup.
    const char quote = in_[at_++];
    value->clear();
    while (at_ < length_ && in_[at_] != quote) {
      if (in_[at_] == '<') return Expected(at_, std::string("the closing ") + quote);
      if (in_[at_] == '&') {
        std::string decoded;
        if (!Entity(&decoded)) return false;
        *value += decoded;
      } else {
        *value += in_[at_++];
      }
    }
    if (at_ >= length_) return Expected(at_, std::string("the closing ") + quote);
    ++at_;
    return true;
  }

  // A style carries either a size in pixels (kSize) or a factor (kScale), never both; each branch
  // here keeps to that. `at` is where the value's quote stands, for messages.
  bool Size(const std::string& value, std::size_t at, MarkupStyle* style) {
    double pixels = 0;
    const NamedNumber* step = FindNumber(kSizeSteps, value);
    if (step || value == "smaller" || value == "larger") {
      // One step is a factor of 1.2, so "x-large" is 1.44 and "small" about 0.83.
      const double factor = std::pow(kSizeStep, step ? step->value : value == "larger" ? 1 : -1);
      if (step) {
        // A keyword is counted from "medium", not from the enclosing tag, so it replaces both an
        // inherited size and an inherited factor.
        style->set &= ~MarkupStyle::kSize;
        style->set |= MarkupStyle::kScale;
        style->scale = factor;
      } else if (style->set & MarkupStyle::kSize) {
        // Relative to a known size the result is known as well, so it is checked at once: "larger"
        // inside 20px gives 24. Nested tags multiply, so the limit can be reached by nesting
        // alone.
        style->size *= factor;
        if (!(style->size >= TEXTBURN_MIN_SIZE && style->size <= kMaxSpanSize))
          return Fail(at, "size " + Quoted(value) + " comes to " + std::to_string(style->size) +
                              " pixels, not " + kSpanSizes);
      } else {
        // With no size set, the steps gather in the factor: "larger" inside "larger" gives 1.44.
        // There is no pixel value yet to hold against the limits.
        style->set |= MarkupStyle::kScale;
        style->scale *= factor;
      }
      return true;
    }
    if (ReadInteger(value, &pixels)) {
      // A bare integer is in 1024ths, while pt and px are taken at the same value: 20480, 20pt and
      // 20px all give 20.
      pixels /= 1024;
    } else if (!ReadNumber(value, "pt", &pixels) && !ReadNumber(value, "px", &pixels)) {
      return Expected(at,
                      "a size (1024ths of a point, Npt, Npx or xx-small to xx-large, "
                      "smaller, larger), got " +
                          Quoted(value));
    }
    if (!(pixels >= TEXTBURN_MIN_SIZE && pixels <= kMaxSpanSize))
      return Fail(at, "size " + Quoted(value) + " is not " + kSpanSizes);
    style->set &= ~MarkupStyle::kScale;
    style->set |= MarkupStyle::kSize;
    style->scale = 1;
    style->size = pixels;
    return true;
  }

  bool Attribute(const std::string& name, std::size_t nameAt, const std::string& value,
                 std::size_t at, MarkupStyle* style) {
    const auto is = [&](std::initializer_list<const char*> names) {
      for (const char* n : names)
        if (name == n) return true;
      return false;
    };
    if (is({"foreground", "fgcolor", "color"})) {
      if (!ReadColour(value, style))
        return Expected(at, "a colour (#RGB, #RRGGBB, #RRGGBBAA or a name), got " + Quoted(value));
    } else if (is({"alpha", "fgalpha"})) {
      double alpha = 0;
      // Both scales come down to 0 to 255 and are rounded below: 50% is 127.5 and becomes 128, and
      // 65535 becomes 255. A percentage out of range fails the integer reading too, because of its
      // % sign, and so ends in the error.
      if (ReadNumber(value, "%", &alpha) && alpha >= 0 && alpha <= 100) {
        alpha = alpha * 255 / 100;
      } else if (ReadInteger(value, &alpha) && alpha >= 0 && alpha <= 65535) {
        alpha = alpha * 255 / 65535;
      } else {
        return Expected(at, "an alpha of 0 to 65535 or 0% to 100%, got " + Quoted(value));
      }
      style->alpha = static_cast<std::uint8_t>(std::lround(alpha));
      style->set |= MarkupStyle::kAlpha;
    } else if (is({"font_family", "face", "font-family"})) {
      if (value.empty()) return Expected(at, "a font family");
      style->family = value;
      style->set |= MarkupStyle::kFamily;
    } else if (is({"size", "font_size"})) {
      return Size(value, at, style);
    } else if (is({"weight", "font_weight"})) {
      double weight = 0;
      const NamedNumber* named = FindNumber(kWeights, value);
      if (named) {
        weight = named->value;
      } else if (!ReadInteger(value, &weight) || weight < 100 || weight > 1000) {
        return Expected(at, "a weight (normal, bold, ... or 100 to 1000), got " + Quoted(value));
      }
      // Weight is reduced to bold or not: "medium" (500) is not, "semibold" (600) is. The kBold
      // bit is set either way, so weight="normal" inside <b> turns bold off.
      style->bold = weight >= 600;
      style->set |= MarkupStyle::kBold;
    } else if (is({"style", "font_style"})) {
      if (value != "normal" && value != "italic" && value != "oblique")
        return Expected(at, "a style (normal, italic or oblique), got " + Quoted(value));
      style->italic = value != "normal";
      style->set |= MarkupStyle::kItalic;
    } else if (name == "underline") {
      bool on = false;
      if (value == "none") {
        on = false;
      } else if (value == "single" || value == "double" || value == "low" || value == "error") {
        on = true;
      } else if (!ReadBoolean(value, &on)) {
        return Expected(at,
                        "an underline (none, single, double, low or error), got " + Quoted(value));
      }
      // "low" and "error" give the same flags as "single". doubleUnderline is written every time,
      // so a double underline from an enclosing tag does not carry over.
      style->underline = on;
      style->doubleUnderline = value == "double";
      style->set |= MarkupStyle::kUnderline;
    } else if (name == "strikethrough") {
      if (!ReadBoolean(value, &style->strikethrough))
        return Expected(at, "true or false, got " + Quoted(value));
      style->set |= MarkupStyle::kStrikethrough;
    } else if (name == "letter_spacing") {
      double spacing = 0;
      // The limit applies to the size of the spacing whatever its sign, after the division by
      // 1024: -2048 is a spacing of -2.
      if (!ReadInteger(value, &spacing) || !(std::fabs(spacing / 1024) <= kMaxSpanSpacing))
        return Expected(at, "a letter spacing in 1024ths of a point, -" +
                                std::to_string(TEXTBURN_MAX_LETTER_SPACING * 1024) + " to " +
                                std::to_string(TEXTBURN_MAX_LETTER_SPACING * 1024) + ", got " +
                                Quoted(value));
      style->letterSpacing = spacing / 1024;
      style->set |= MarkupStyle::kLetterSpacing;
    } else {
      return Fail(nameAt, "<span> has no attribute '" + name +
                              "' (foreground, alpha, font_family, size, weight, style, underline, "
                              "strikethrough, letter_spacing)");
    }
    return true;
  }

  // At '<'.
  bool Tag() {
    const std::size_t start = at_++;
    if (at_ < length_ && in_[at_] == '/') {
      ++at_;
      std::string name;
      if (!Name(&name)) return Expected(at_, "a tag name after </");
      SkipSpace();
      if (at_ >= length_ || in_[at_] != '>') return Expected(at_, "> to end </" + name);
      ++at_;
      // Only the base entry is left, and it must never be popped. Testing this first also keeps
      // its empty name out of the mismatch message below.
      if (open_.size() == 1) return Fail(start, "</" + name + "> closes no open tag");
      // Tags must close in the reverse of the order they were opened, so "<b><i></b>" fails at the
      // </b>.
      if (name != open_.back().name) return Expected(start, "</" + open_.back().name + ">");
      open_.pop_back();
      return true;
    }
    std::string name;
    if (!Name(&name)) return Expected(at_, "a tag name after < (write &lt; for a <)");
    // Starts from a copy of the enclosing style, so whatever this tag does not mention is
    // inherited, and closing the tag needs only a pop to restore the old style.
    MarkupStyle style = open_.back().style;
    if (name == "b") {
      style.bold = true;
      style.set |= MarkupStyle::kBold;
    } else if (name == "i") {
      style.italic = true;
      style.set |= MarkupStyle::kItalic;
    } else if (name == "u") {
      style.underline = true;
      style.doubleUnderline = false;
      style.set |= MarkupStyle::kUnderline;
    } else if (name == "s") {
      style.strikethrough = true;
      style.set |= MarkupStyle::kStrikethrough;
    } else if (name != "span") {
      return Fail(start + 1, "unknown tag <" + name + ">; expected b, i, u, s or span");
    }
    for (;;) {
      // Remembered so that the test further down can tell whether any space was skipped;
      // attributes run together, as in a="1"b="2", are refused.
      const std::size_t before = at_;
      SkipSpace();
      if (at_ >= length_) return Expected(at_, "> to end <" + name + ">");
      if (in_[at_] == '>') {
        ++at_;
        break;
      }
      if (in_[at_] == '/') {
        ++at_;
        if (at_ >= length_ || in_[at_] != '>') return Expected(at_, "> after /");
        ++at_;
        // Returning before the push means no closing tag is expected and no style is added to the
        // table. The attributes have still been checked.
        return true;  // an empty element styles nothing
      }
      if (at_ == before) return Expected(at_, "a space before the attribute");
      const std::size_t attributeAt = at_;
      std::string attribute;
      if (!Name(&attribute)) return Expected(at_, "an attribute name or >");
      // Tested once a name has been read, so <b > and <b /> are accepted and only a real attribute
      // on b, i, u or s is refused.
      if (name != "span") return Fail(attributeAt, "<" + name + "> takes no attributes");
      SkipSpace();
      if (at_ >= length_ || in_[at_] != '=') return Expected(at_, "= after " + attribute);
      ++at_;
      SkipSpace();
      if (at_ >= length_ || (in_[at_] != '"' && in_[at_] != '\''))
        return Expected(at_, "a quoted value for " + attribute);
      const std::size_t valueAt = at_;
      std::string value;
      if (!Value(&value)) return false;
      // Attributes act on the same style in the order written, so a later one can build on an
      // earlier: size="10px" size="larger" gives 12.
      if (!Attribute(attribute, attributeAt, value, valueAt, &style)) return false;
    }
    // The base entry is counted in open_.size(), so the comparison is > and not >=: with 64 tags
    // open the size is 65, and the next tag is refused. An empty element has already returned and
    // does not count.
    if (open_.size() > kMaxDepth) return Fail(start, "tags nested more than 64 deep");
    open_.push_back(Open{name, style, IndexOf(style)});
    return true;
  }

  // Borrowed from the caller, as are the output and the message. Reads stay below length_, so the
  // markup needs no terminating zero.
  const char* in_;
  std::size_t length_;
  MarkedText* out_;
  std::string* message_;
  std::size_t at_ = 0;
  std::vector<Open> open_;
};

}  // namespace

textburn_status ParseMarkup(const char* markup, std::size_t length, MarkedText* out,
                            std::string* message) {
  // Offsets of bad UTF-8 are named in the markup as written.
  DecodedText check;
  // Only the status of this decoding is used. It lets Parser work byte by byte: in valid UTF-8 the
  // bytes of < & > and the quotes never occur inside a longer character, so cutting the text at
  // them cannot split one.
  const textburn_status status = DecodeUtf8(markup, length, SIZE_MAX, &check, message);
  if (status != TEXTBURN_OK) return status;
  // When the parse fails, `out` may hold the text and styles gathered up to the error, so it is
  // meaningful only with TEXTBURN_OK.
  return Parser(markup, length, out, message).Run() ? TEXTBURN_OK : TEXTBURN_ERROR_MARKUP;
}

}  // namespace textburn::caption
