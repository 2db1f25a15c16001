// Feeds any bytes to the markup reader. A refusal names a byte within the input. What is read
// is checked two ways: its text against a model that only drops what lies between < and > and
// decodes entities (no styles, no validity), with the bold, italic, underline and strikethrough
// of each byte outside spans against the model's count of open <b>, <i>, <u> and <s>; and the
// result written back as markup (one span per run, every field spelt out) must read back to
// the same text and styles.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "caption/markup.h"

namespace {

using textburn::caption::MarkedText;
using textburn::caption::MarkupStyle;
using textburn::caption::ParseMarkup;

// Aborting, rather than returning an error, is what the fuzzing engine records as a crash and
// saves the input for; the text goes to stderr first.
void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "markup fuzzer check failed: %s\n", what);
  std::abort();
}

// Picks the shortest UTF-8 form by range: 0x20AC falls below 0x10000 and becomes the three bytes
// E2 82 AC. The value is not range-checked here, so callers must pass code points the reader has
// already accepted.
void PutUtf8(std::uint32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | c >> 6);
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | c >> 12);
    *out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | c >> 18);
    *out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    *out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes the entity at in[i] ('&') of markup the reader accepted; returns its length.
std::size_t ModelEntity(const std::string& in, std::size_t i, std::string* out) {
  // Depends on the reader having accepted the entity: without a semicolon neither the name nor the
  // returned length would mean anything.
  const std::size_t end = in.find(';', i);
  const std::string name = in.substr(i + 1, end - i - 1);
  // An unknown name matches none of these and appends nothing, which Model then reports.
  if (name == "amp") *out += '&';
  if (name == "lt") *out += '<';
  if (name == "gt") *out += '>';
  if (name == "quot") *out += '"';
  if (name == "apos") *out += '\'';
  // Skips the # and any x before converting: for "&#x41;" the digits "41" are read in base 16, an
  // A is appended and 6 is returned.
  if (name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    PutUtf8(static_cast<std::uint32_t>(
                std::strtoul(name.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10)),
            out);
  }
  return end - i + 1;
}

// Counts rather than flags, so that in <b><b>x</b>y</b> the y is still inside one open b.
struct ModelByte {
  int b = 0, i = 0, u = 0, s = 0, span = 0;  // open tags of each kind
};

// The text of accepted markup, and for each of its bytes the tags open around it.
void Model(const std::string& in, std::string* text, std::vector<ModelByte>* bytes) {
  std::vector<std::string> open;
  ModelByte now;
  // No increment in the loop header: each branch moves i past what it consumed, a whole tag, a
  // whole entity or one byte.
  for (std::size_t i = 0; i < in.size();) {
    if (in[i] == '<') {
      // A tag: up to the > outside quotes.
      std::size_t j = i + 1;
      // Holds the quote character that opened the current attribute value, or 0 outside one. A >
      // or the other kind of quote inside the value is then plain text, as in face="a>b".
      char quote = 0;
      // There is no bounds test, so this must run only on accepted markup, where each tag is
      // closed.
      while (quote || in[j] != '>') {
        if (quote && in[j] == quote) {
          quote = 0;
        } else if (!quote && (in[j] == '"' || in[j] == '\'')) {
          quote = in[j];
        }
        ++j;
      }
      const bool closing = in[i + 1] == '/';
      // A tag such as <b/> encloses no text, so it must leave the counts alone; counting it as
      // opened would mark all the text after it.
      const bool empty = in[j - 1] == '/';
      std::size_t k = i + (closing ? 2 : 1);
      std::string name;
      while (k < j && in[k] != ' ' && in[k] != '\t' && in[k] != '\n' && in[k] != '\r' &&
             in[k] != '/' && in[k] != '>')
        name += in[k++];
      if (!empty) {
        const int step = closing ? -1 : 1;
        // Names other than these five change nothing, as judging validity is left to the reader.
        if (name == "b") now.b += step;
        if (name == "i") now.i += step;
        if (name == "u") now.u += step;
        if (name == "s") now.s += step;
        if (name == "span") now.span += step;
      }
      i = j + 1;
    } else if (in[i] == '&') {
      const std::size_t before = text->size();
      i += ModelEntity(in, i, text);
      // One entity can add several bytes, and each gets the same tag counts. This keeps bytes
      // exactly as long as text, which the caller needs to index both by one position.
      bytes->resize(text->size(), now);
      Check(text->size() > before, "an entity decoded to nothing");
    } else {
      *text += in[i++];
      bytes->push_back(now);
    }
  }
}

// Both kinds of quote are escaped because the same function serves text and the single-quoted face
// attribute.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (c == '\'') {
      out += "&apos;";
    } else {
      out += c;
    }
  }
  return out;
}

// The marked text as markup that spells out every field a run's style sets.
bool Write(const MarkedText& marked, std::string* out) {
  char number[64];
  for (std::size_t r = 0; r < marked.runs.size(); ++r) {
    const MarkupStyle& s = marked.styles[marked.runs[r].style];
    // Earlier runs may already be in out at this point, so the caller must discard it when false
    // is returned.
    if (s.set & MarkupStyle::kScale) return false;  // not written as a number
    std::string attributes;
    // A field that is set but off is still written, as 'normal', 'none' or 'false', which keeps it
    // distinct from a field not set at all.
    if (s.set & MarkupStyle::kBold) attributes += s.bold ? " weight='bold'" : " weight='normal'";
    if (s.set & MarkupStyle::kItalic)
      attributes += s.italic ? " style='italic'" : " style='normal'";
    if (s.set & MarkupStyle::kUnderline)
      attributes += !s.underline        ? " underline='none'"
                    : s.doubleUnderline ? " underline='double'"
                                        : " underline='single'";
    if (s.set & MarkupStyle::kStrikethrough)
      attributes += s.strikethrough ? " strikethrough='true'" : " strikethrough='false'";
    if (s.set & MarkupStyle::kColour) {
      std::snprintf(number, sizeof number, " foreground='#%06X'", static_cast<unsigned>(s.rgb));
      attributes += number;
    }
    if (s.set & MarkupStyle::kAlpha) {
      // Multiplying by 257 widens a byte to 16 bits: 255 becomes 65535 and 128 becomes 32896.
      std::snprintf(number, sizeof number, " alpha='%u'", s.alpha * 257u);
      attributes += number;
    }
    if (s.set & MarkupStyle::kFamily) attributes += " face='" + Escape(s.family) + "'";
    if (s.set & MarkupStyle::kSize) {
      // Seventeen significant digits are enough for a double to read back as the identical value.
      std::snprintf(number, sizeof number, " size='%.17gpx'", s.size);
      attributes += number;
    }
    if (s.set & MarkupStyle::kLetterSpacing) {
      // Written in 1024ths with no fraction, so 1.5 becomes 1536.
      std::snprintf(number, sizeof number, " letter_spacing='%.0f'", s.letterSpacing * 1024);
      attributes += number;
    }
    // Runs store only their start, so each ends where the next begins and the last at the end of
    // the text.
    const std::size_t end =
        r + 1 < marked.runs.size() ? marked.runs[r + 1].begin : marked.text.size();
    *out += "<span" + attributes + ">" +
            Escape(marked.text.substr(marked.runs[r].begin, end - marked.runs[r].begin)) +
            "</span>";
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string markup(reinterpret_cast<const char*>(data), size);
  MarkedText marked;
  std::string message;
  if (ParseMarkup(markup.data(), markup.size(), &marked, &message) != TEXTBURN_OK) {
    Check(message.find('\n') == std::string::npos, "a message of more than one line");
    const std::size_t at = message.find("at byte ");
    Check(at != std::string::npos, "a refusal that names no byte");
    // An offset equal to size is allowed, for an error found at the end of the input.
    Check(std::strtoul(message.c_str() + at + 8, nullptr, 10) <= size, "a byte past the end");
    return 0;
  }
  Check(!marked.styles.empty() && marked.styles[0].set == 0, "style 0 sets something");
  Check(marked.runs.empty() == marked.text.empty(), "runs without text or text without runs");
  // Starting at 0 and strictly increasing, the runs give each byte exactly one style. The style
  // index is checked here because the code below uses it unchecked.
  for (std::size_t r = 0; r < marked.runs.size(); ++r) {
    Check(marked.runs[r].style < marked.styles.size(), "a run of no style");
    Check(r == 0 ? marked.runs[r].begin == 0 : marked.runs[r].begin > marked.runs[r - 1].begin,
          "runs out of order or empty");
    Check(r == 0 || marked.runs[r].style != marked.runs[r - 1].style, "neighbouring runs alike");
  }
  for (const MarkupStyle& s : marked.styles) {
    if (s.set & MarkupStyle::kSize)
      Check(s.size >= TEXTBURN_MIN_SIZE && s.size <= TEXTBURN_MAX_SIZE, "a size out of range");
    if (s.set & MarkupStyle::kLetterSpacing)
      Check(std::fabs(s.letterSpacing) <= TEXTBURN_MAX_LETTER_SPACING, "a spacing out of range");
  }

  std::string text;
  std::vector<ModelByte> bytes;
  Model(markup, &text, &bytes);
  // Must come before the loop below: once the texts are equal, position i means the same byte in
  // the model and in the runs.
  Check(text == marked.text, "the text differs from the model's");
  std::size_t run = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    while (run + 1 < marked.runs.size() && marked.runs[run + 1].begin <= i) ++run;
    // A span's attributes can set these same fields, and the model does not read attributes, so it
    // has no answer here.
    if (bytes[i].span) continue;
    const MarkupStyle& s = marked.styles[marked.runs[run].style];
    // The value counts only when its set bit is there too.
    Check((bytes[i].b > 0) == (s.bold && (s.set & MarkupStyle::kBold)), "bold differs");
    Check((bytes[i].i > 0) == (s.italic && (s.set & MarkupStyle::kItalic)), "italic differs");
    Check((bytes[i].u > 0) == (s.underline && (s.set & MarkupStyle::kUnderline)),
          "underline differs");
    Check((bytes[i].s > 0) == (s.strikethrough && (s.set & MarkupStyle::kStrikethrough)),
          "strikethrough differs");
  }

  std::string written;
  if (!Write(marked, &written)) return 0;
  MarkedText again;
  Check(ParseMarkup(written.data(), written.size(), &again, &message) == TEXTBURN_OK,
        "written markup refused");
  Check(again.text == marked.text, "written markup reads back another text");
  // Compared before the loop, which indexes both lists by the same r.
  Check(again.runs.size() == marked.runs.size(), "written markup reads back other runs");
  for (std::size_t r = 0; r < again.runs.size(); ++r) {
    Check(again.runs[r].begin == marked.runs[r].begin, "a run moved");
    // Styles are compared by content, not index, since the two parses may number them differently.
    Check(again.styles[again.runs[r].style] == marked.styles[marked.runs[r].style],
          "a run's style changed");
  }
  return 0;
}
