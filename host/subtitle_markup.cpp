/*
 * Walks a cue's text byte by byte with the style in force and writes it out as markup and as plain
 * text. SubRipReader and WebVttMarkup do the reading; both pass text with its style to a
 * StyledText, which joins stretches of one style and adds the escapes and spans at the end. The
 * SubRip reader also writes to the caller's placement and problems. Its style, font stack and
 * first-one-wins flags belong to one cue, so each cue needs a fresh reader.
 */
#include "host/subtitle_markup.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include "host/colour.h"

namespace textburn::host {

namespace {

// ffmpeg's SubRip script is 384 by 288 units.
constexpr double kScriptWidth = 384;
constexpr double kScriptHeight = 288;
// The caption library's span sizes.
constexpr double kSmallestSize = 1;
constexpr double kLargestSize = 1000;

// What a stretch of a cue is drawn with; unset fields are the caption's own.
struct CueStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  std::optional<std::uint32_t> rgb;
  std::optional<double> size;  // pixels
  std::optional<std::string> face;

  // Decides whether two stretches merge, so a field added to the struct has to be compared here
  // too, or text differing only in that field would take the style before it.
  bool operator==(const CueStyle& other) const {
    return bold == other.bold && italic == other.italic && underline == other.underline &&
           strike == other.strike && rgb == other.rgb && size == other.size && face == other.face;
  }
};

// The text as stretches of one style each, written out as markup at the end.
class StyledText {
 public:
  // Extends the last stretch while the style stays the same. The readers pass text mostly one byte
  // at a time, and as tags are ASCII, the bytes of a UTF-8 character stay together in one stretch.
  // Empty bytes return early and start no stretch.
  void Append(const CueStyle& style, const std::string& bytes) {
    if (bytes.empty()) return;
    if (runs_.empty() || !(runs_.back().style == style)) runs_.push_back({style, ""});
    runs_.back().text += bytes;
  }

  // Each stretch carries its complete style, so spans never nest and tags that cross in the file
  // still give well-formed markup: a bold stretch followed by a bold italic one becomes two spans
  // side by side, the second with both attributes.
  CueText Finish() const {
    CueText out;
    for (const Run& run : runs_) {
      out.plain += run.text;
      const std::string attributes = Attributes(run.style);
      if (!attributes.empty()) out.markup += "<span" + attributes + ">";
      out.markup += Escaped(run.text);
      if (!attributes.empty()) out.markup += "</span>";
    }
    return out;
  }

 private:
  struct Run {
    CueStyle style;
    std::string text;
  };

  // Quotes are escaped as well, because a face name from the file lands inside a quoted attribute.
  static std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
      if (c == '&') {
        out += "&amp;";
      } else if (c == '<') {
        out += "&lt;";
      } else if (c == '>') {
        out += "&gt;";
      } else if (c == '"') {
        out += "&quot;";
      } else {
        out += c;
      }
    }
    return out;
  }

  static std::string Attributes(const CueStyle& style) {
    std::string out;
    if (style.bold) out += " weight=\"bold\"";
    if (style.italic) out += " style=\"italic\"";
    if (style.underline) out += " underline=\"single\"";
    if (style.strike) out += " strikethrough=\"true\"";
    if (style.rgb) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%06X", static_cast<unsigned>(*style.rgb & 0xFFFFFF));
      out += std::string(" foreground=\"") + hex + "\"";
    }
    if (style.size) {
      char size[32];
      std::snprintf(size, sizeof size, "%.3fpx", *style.size);
      out += std::string(" size=\"") + size + "\"";
    }
    if (style.face) out += " font_family=\"" + Escaped(*style.face) + "\"";
    return out;
  }

  std::vector<Run> runs_;
};

// The lambda takes unsigned char because std::tolower is undefined for the negative values that
// UTF-8 bytes have where char is signed.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// A number at the start of `text` (digits, sign, fraction), as libass reads override arguments.
bool LeadingNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  // Whatever follows the number is ignored, so 20px gives 20. An infinity or NaN is refused, and
  // `value` is then left alone.
  if (end == text.c_str() || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

double ClampedSize(double pixels) { return std::clamp(pixels, kSmallestSize, kLargestSize); }

// <font color=...>: #RRGGBB, 0xRRGGBB or RRGGBB (with two digits of alpha after them, which
// the fill's own alpha stands in for), or a CSS name, as ffmpeg reads it.
bool FontColour(std::string value, std::uint32_t* rgb) {
  // Brings the spellings to one form: 0xFF8000 and FF8000 both become #FF8000. Bare digits count
  // only at a length of six or eight; other words reach ParseColour as they are.
  if (value.compare(0, 2, "0x") == 0 || value.compare(0, 2, "0X") == 0) {
    value = "#" + value.substr(2);
  } else if ((value.size() == 6 || value.size() == 8) &&
             std::all_of(value.begin(), value.end(), IsHex)) {
    value = "#" + value;
  }
  if (value.size() == 9 && value[0] == '#') value.resize(7);
  Rgb colour;
  std::string ignored;
  if (!ParseColour(value, &colour, &ignored) || value.find(',') != std::string::npos) return false;
  *rgb = std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 | colour.blue;
  return true;
}

// An override's colour, &HBBGGRR& (the H and ampersands optional, as libass reads it).
bool OverrideColour(const std::string& value, std::uint32_t* rgb) {
  std::size_t at = 0;
  while (at < value.size() && (value[at] == '&' || value[at] == 'H' || value[at] == 'h')) ++at;
  std::uint32_t bgr = 0;
  std::size_t digits = 0;
  // At most eight digits are read, so the value fits 32 bits; with eight, the first two are left
  // out of the result.
  for (; at < value.size() && IsHex(value[at]) && digits < 8; ++at, ++digits) {
    const char c = value[at];
    const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    bgr = bgr << 4 | static_cast<std::uint32_t>(digit);
  }
  // Without digits `rgb` stays untouched. Otherwise red and blue swap ends: &H0080FF& is read as
  // 0x0080FF and returned as 0xFF8000.
  if (digits == 0) return false;
  *rgb = (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
  return true;
}

class SubRipReader {
 public:
  SubRipReader(double sizeUnit, CuePlacement* placement, std::vector<std::string>* problems,
               const FaceScale& faceScale)
      : sizeUnit_(sizeUnit), placement_(placement), problems_(problems), faceScale_(faceScale) {}

  // Tries a tag, then a block, then an escape, and falls back to text, so a '{' with no '}' after
  // it is shown. Tag and the block leave i on their closing character, which the loop's step
  // passes.
  CueText Read(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '<' && Tag(text, &i)) continue;
      if (c == '{') {
        const std::size_t close = text.find('}', i);
        if (close != std::string::npos) {
          // libass reads a block as overrides; one without a backslash is a comment.
          Overrides(text.substr(i + 1, close - i - 1));
          i = close;
          continue;
        }
      }
      if (c == '\\' && i + 1 < text.size() &&
          (text[i + 1] == 'N' || text[i + 1] == 'n' || text[i + 1] == 'h')) {
        // \N breaks the line; \n only where the script wraps by it, which ffmpeg's does not.
        out_.Append(Drawn(), text[i + 1] == 'N' ? "\n" : text[i + 1] == 'n' ? " " : "\xC2\xA0");
        ++i;
        continue;
      }
      out_.Append(Drawn(), std::string(1, c));
    }
    return out_.Finish();
  }

 private:
  // What a font tag can change, saved when one opens and brought back when it closes; bold and the
  // other switches are not part of it.
  struct Font {
    std::optional<std::uint32_t> rgb;
    std::optional<double> size;
    std::optional<std::string> face;
  };

  // The style as drawn: a stretch in another face at that face's em for the same line height
  // (its own size, or the cue's, 16 units).
  CueStyle Drawn() {
    if (!style_.face || !faceScale_) return style_;
    CueStyle drawn = style_;
    const auto known = scales_.find(*style_.face);
    // The caller's function is asked once per face and cue, since this runs for nearly every byte.
    const double scale =
        known != scales_.end()
            ? known->second
            : scales_.emplace(*style_.face, faceScale_(*style_.face)).first->second;
    // Scales a copy, so style_ keeps the size asked for and a later face starts from that again.
    // With a unit of 2.5 pixels, no size set and a scale of 0.9, this gives 16 * 2.5 * 0.9 = 36
    // pixels.
    drawn.size = ClampedSize(style_.size.value_or(16 * sizeUnit_) * scale);
    return drawn;
  }

  // At '<': a tag is a letter (after an optional '/') up to the next '>'. Moves `at` to its '>'.
  bool Tag(const std::string& text, std::size_t* at) {
    std::size_t name = *at + 1;
    const bool closing = name < text.size() && text[name] == '/';
    if (closing) ++name;
    if (name >= text.size() || !IsLetter(text[name])) return false;
    const std::size_t close = text.find('>', name);
    // Another '<' before the '>' makes the first one text: in "<b <i>" the "<b " is shown and the
    // <i> is read as a tag.
    if (close == std::string::npos || text.find('<', name) < close) return false;
    std::size_t end = name;
    while (end < close &&
           (IsLetter(text[end]) || std::isdigit(static_cast<unsigned char>(text[end]))))
      ++end;
    const std::string tag = Lower(text.substr(name, end - name));
    *at = close;
    if (tag == "b") {
      // A switch without depth: after two opening tags, the first closing one already ends bold.
      style_.bold = !closing;
    } else if (tag == "i") {
      style_.italic = !closing;
    } else if (tag == "u") {
      style_.underline = !closing;
    } else if (tag == "s") {
      style_.strike = !closing;
    } else if (tag == "br") {
      out_.Append(Drawn(), "\n");
    } else if (tag == "font") {
      // Undoes any colour, size or face override made since the matching opening tag as well. With
      // no font tag open it does nothing.
      if (closing) {
        if (!fonts_.empty()) {
          style_.rgb = fonts_.back().rgb;
          style_.size = fonts_.back().size;
          style_.face = fonts_.back().face;
          fonts_.pop_back();
        }
      } else {
        fonts_.push_back({style_.rgb, style_.size, style_.face});
        FontAttributes(text.substr(end, close - end));
      }
    }
    return true;  // other tags are dropped, their text kept
  }

  void FontAttributes(const std::string& attributes) {
    std::size_t at = 0;
    // Each turn reads one name and, where an '=' follows, its value. A name without one is passed
    // over, so "bold color=red" still finds the colour.
    while (at < attributes.size()) {
      while (at < attributes.size() && !IsLetter(attributes[at])) ++at;
      const std::size_t nameStart = at;
      while (at < attributes.size() && IsLetter(attributes[at])) ++at;
      const std::string name = Lower(attributes.substr(nameStart, at - nameStart));
      while (at < attributes.size() && attributes[at] == ' ') ++at;
      if (name.empty() || at >= attributes.size() || attributes[at] != '=') continue;
      ++at;
      while (at < attributes.size() && attributes[at] == ' ') ++at;
      std::string value;
      if (at < attributes.size() && (attributes[at] == '"' || attributes[at] == '\'')) {
        const char quote = attributes[at++];
        const std::size_t end = attributes.find(quote, at);
        value = attributes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? attributes.size() : end + 1;
      } else {
        const std::size_t end = attributes.find_first_of(" \t", at);
        value = attributes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? attributes.size() : end;
      }
      if (name == "color") {
        std::uint32_t rgb = 0;
        if (FontColour(value, &rgb)) {
          style_.rgb = rgb;
        } else {
          problems_->push_back("<font color=\"" + value +
                               "\">: not a colour (#RRGGBB or a CSS name); the text keeps its "
                               "colour");
        }
      } else if (name == "size") {
        double size = 0;
        if (LeadingNumber(value, &size) && size > 0) {
          style_.size = ClampedSize(size * sizeUnit_);
        } else {
          problems_->push_back("<font size=\"" + value +
                               "\">: not a size; the text keeps its size");
        }
      } else if (name == "face" && !value.empty()) {
        style_.face = value;
      }
    }
  }

  // The inside of a {...} block: each \name followed by its argument.
  void Overrides(const std::string& block) {
    // Splits at the backslashes: \an8\fs20 calls Override with an8, then with fs20.
    std::size_t at = block.find('\\');
    while (at != std::string::npos) {
      const std::size_t next = block.find('\\', at + 1);
      Override(block.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
      at = next;
    }
  }

  void Override(const std::string& tag) {
    // Comes before the split below, which would take the face's letters into the name and read
    // fnArial as one unknown override.
    if (tag.compare(0, 2, "fn") == 0) {
      if (tag.size() > 2) {
        style_.face = tag.substr(2);
      } else {
        style_.face.reset();
      }
      return;
    }
    // Leading digits belong to the name, for 1c; the argument starts at the first character after
    // the letters. Names are compared whole, so fscx120 gives fscx and is not taken for fs.
    std::size_t split = 0;
    while (split < tag.size() && std::isdigit(static_cast<unsigned char>(tag[split]))) ++split;
    while (split < tag.size() && IsLetter(tag[split])) ++split;
    const std::string name = tag.substr(0, split);
    const std::string value = tag.substr(split);
    double number = 0;
    const bool hasNumber = LeadingNumber(value, &number);
    const auto flag = [&](bool* field) {
      // No argument, or one that is not a number, is the style's own: off.
      *field = hasNumber && number != 0;
    };
    if (name == "an") {
      // Only a usable argument sets placed_, so after one out of range a later valid one still
      // counts.
      if (!placed_ && hasNumber && number >= 1 && number <= 9) {
        const CuePlacement keypad = KeypadPlacement(static_cast<int>(number));
        placement_->column = keypad.column;
        placement_->row = keypad.row;
        placed_ = true;
      }
    } else if (name == "pos") {
      double x = 0, y = 0;
      if (!positioned_ && std::sscanf(value.c_str(), "(%lf ,%lf )", &x, &y) == 2 &&
          std::isfinite(x) && std::isfinite(y)) {
        // Script units become fractions of the script's size: \pos(192,72) gives 0.5 and 0.25.
        placement_->x = std::clamp(x / kScriptWidth, -16.0, 16.0);
        placement_->y = std::clamp(y / kScriptHeight, -16.0, 16.0);
        // The point replaces a line number that the placement came with.
        placement_->line.reset();
        positioned_ = true;
      }
    } else if (name == "b") {
      // \b1 or a weight: bold from 600 up, as the caption library reads weights.
      style_.bold = hasNumber && (number == 1 || number >= 600);
    } else if (name == "i") {
      flag(&style_.italic);
    } else if (name == "u") {
      flag(&style_.underline);
    } else if (name == "s") {
      flag(&style_.strike);
    } else if (name == "fs") {
      if (hasNumber && number > 0) {
        style_.size = ClampedSize(number * sizeUnit_);
      } else {
        style_.size.reset();
      }
    } else if (name == "c" || name == "1c") {
      std::uint32_t rgb = 0;
      if (OverrideColour(value, &rgb)) {
        style_.rgb = rgb;
      } else {
        style_.rgb.reset();
      }
    } else if (name == "r") {
      // Leaves fonts_ alone, so a closing font tag after the reset still brings back the values
      // saved when its tag opened.
      style_ = CueStyle{};
    }
    // Every other override (outline, blur, clip, karaoke, ...) is not drawn.
  }

  double sizeUnit_;
  CuePlacement* placement_;
  std::vector<std::string>* problems_;
  const FaceScale& faceScale_;
  std::map<std::string, double> scales_;
  CueStyle style_;
  std::vector<Font> fonts_;
  bool placed_ = false;
  bool positioned_ = false;
  StyledText out_;
};

}  // namespace

CueText SubRipMarkup(const std::string& text, double sizeUnit, CuePlacement* placement,
                     std::vector<std::string>* problems, const FaceScale& faceScale) {
  return SubRipReader(sizeUnit, placement, problems, faceScale).Read(text);
}

CueText WebVttMarkup(const std::string& text) {
  static const struct {
    const char* name;
    const char* text;
  } kReferences[] = {{"&amp;", "&"},         {"&lt;", "<"}, {"&gt;", ">"},
                     {"&nbsp;", "\xC2\xA0"}, {"&lrm;", ""}, {"&rlm;", ""}};
  StyledText out;
  CueStyle style;
  int bold = 0, italic = 0, underline = 0;  // WebVTT's tags nest
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<') {
      const std::size_t close = text.find('>', i);
      if (close != std::string::npos) {
        const bool closing = i + 1 < close && text[i + 1] == '/';
        const std::size_t name = i + 1 + (closing ? 1 : 0);
        // The name ends at a class, a blank or the '>', so <b.loud> counts as b.
        const std::size_t end = text.find_first_of(". \t>", name);
        const std::string tag = text.substr(name, end - name);
        int* depth = tag == "b" ? &bold : tag == "i" ? &italic : tag == "u" ? &underline : nullptr;
        // Two opening tags and one closing go 1, 2, 1, so the text after them is still bold. A
        // closing tag too many stops at 0 and cannot cancel a later opening one.
        if (depth) *depth = std::max(0, *depth + (closing ? -1 : 1));
        style.bold = bold > 0;
        style.italic = italic > 0;
        style.underline = underline > 0;
        i = close;
        continue;
      }
    }
    if (c == '&') {
      bool replaced = false;
      // Replaced text is not read again: "&amp;lt;" gives an ampersand and then "lt;" as text.
      for (const auto& reference : kReferences) {
        const std::string name = reference.name;
        if (text.compare(i, name.size(), name) == 0) {
          out.Append(style, reference.text);
          i += name.size() - 1;
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
    }
    // Also takes an ampersand that starts no known reference; Finish escapes it.
    out.Append(style, std::string(1, c));
  }
  return out.Finish();
}

}  // namespace textburn::host
