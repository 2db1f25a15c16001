// The markup reader: each tag, attribute and entity of the subset, nesting, and a one-line error
// naming the byte offset for everything outside it.
#include "caption/markup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace textburn::caption {
namespace {

// The marked text as "{style}text" per run, the style listing only what it sets.
std::string Describe(const MarkedText& marked) {
  // Builds the string run by run: a braced list of the properties the run's style sets, then the
  // run's text. Markup without text has no runs and gives an empty string.
  std::string out;
  for (std::size_t r = 0; r < marked.runs.size(); ++r) {
    // A run holds an index into the styles, so separate runs can share one entry.
    const MarkupStyle& s = marked.styles[marked.runs[r].style];
    std::string style;
    char number[32];
    // Puts a space before every part but the first, so a style that sets nothing prints as {}.
    const auto add = [&](const std::string& part) { style += (style.empty() ? "" : " ") + part; };
    // The bit in set tells an explicit value from an absent one: a span of normal weight inside
    // <b> prints "regular", while text that never mentions weight prints nothing.
    if (s.set & MarkupStyle::kBold) add(s.bold ? "bold" : "regular");
    if (s.set & MarkupStyle::kItalic) add(s.italic ? "italic" : "upright");
    // doubleUnderline counts only while underline is on, so "no-u" is decided first.
    if (s.set & MarkupStyle::kUnderline)
      add(!s.underline ? "no-u" : s.doubleUnderline ? "uu" : "u");
    if (s.set & MarkupStyle::kStrikethrough) add(s.strikethrough ? "s" : "no-s");
    // Colour and alpha have separate bits, so #0000FF80 prints as "#0000ff alpha 128" and an
    // opaque colour shows no alpha. The zero padding keeps the leading zeros of such a colour.
    if (s.set & MarkupStyle::kColour) {
      std::snprintf(number, sizeof number, "#%06x", static_cast<unsigned>(s.rgb));
      add(number);
    }
    if (s.set & MarkupStyle::kAlpha) add("alpha " + std::to_string(s.alpha));
    if (s.set & MarkupStyle::kFamily) add("'" + s.family + "'");
    // An absolute size and a scale print differently: "larger" inside a 20px span is already
    // resolved to 24px, while "smaller" inside "small" has no pixel size to work on and stays a
    // factor, 1 / 1.2 / 1.2 = 0.6944.
    if (s.set & MarkupStyle::kSize) {
      std::snprintf(number, sizeof number, "%gpx", s.size);
      add(number);
    }
    if (s.set & MarkupStyle::kScale) {
      std::snprintf(number, sizeof number, "x%.4g", s.scale);
      add(number);
    }
    if (s.set & MarkupStyle::kLetterSpacing) {
      std::snprintf(number, sizeof number, "spacing %g", s.letterSpacing);
      add(number);
    }
    // A run stores only its beginning; it ends where the next one begins, and the last at the end
    // of the text.
    const std::size_t end =
        r + 1 < marked.runs.size() ? marked.runs[r + 1].begin : marked.text.size();
    // For "a <b>bold</b> word" the runs begin at 0, 2 and 6 of the text without tags, giving "a ",
    // "bold" and " word".
    out += "{" + style + "}" + marked.text.substr(marked.runs[r].begin, end - marked.runs[r].begin);
  }
  return out;
}

TEST(Markup, ReadsEveryTagAttributeAndEntity) {
  // Expected values follow from the units: a bare size or letter spacing is in 1024ths (24576 /
  // 1024 = 24px), 50% alpha rounds 127.5 up to 128, and a colour of four digits per channel keeps
  // the high byte of each. Neighbouring stretches of equal style come out as one run, as in the
  // last case.
  const struct {
    const char* markup;
    const char* described;
  } cases[] = {
      {"", ""},
      {"plain", "{}plain"},
      {"a <b>bold</b> word", "{}a {bold}bold{} word"},
      {"<i>i</i><u>u</u><s>s</s>", "{italic}i{u}u{s}s"},
      {"<b>b<i>bi</i>b</b>", "{bold}b{bold italic}bi{bold}b"},
      {"<b></b>x<b/>y", "{}xy"},
      {"&amp;&lt;&gt;&quot;&apos;", "{}&<>\"'"},
      {"&#65;&#x42;&#X43;&#233;&#x1F600;", "{}ABC\xC3\xA9\xF0\x9F\x98\x80"},
      {"a > b", "{}a > b"},
      {"<span foreground=\"#f00\">r</span>", "{#ff0000}r"},
      {"<span fgcolor='#00ff00'>g</span>", "{#00ff00}g"},
      {"<span color=\"#0000FF80\">b</span>", "{#0000ff alpha 128}b"},
      {"<span color=\"#ffff00008000\">o</span>", "{#ff0080}o"},
      {"<span color=\"green\">x</span>", "{#00ff00}x"},
      {"<span alpha=\"50%\">h</span>", "{alpha 128}h"},
      {"<span fgalpha=\"65535\">o</span>", "{alpha 255}o"},
      {"<span font_family=\"DejaVu Serif\">f</span>", "{'DejaVu Serif'}f"},
      {"<span face=\"A &amp; B\">f</span>", "{'A & B'}f"},
      {"<span size=\"24576\">s</span>", "{24px}s"},
      {"<span size=\"12.5pt\">s</span>", "{12.5px}s"},
      {"<span font_size=\"30px\">s</span>", "{30px}s"},
      {"<span size=\"x-large\">s</span>", "{x1.44}s"},
      {"<span size=\"20px\"><span size=\"larger\">s</span></span>", "{24px}s"},
      {"<span size=\"small\"><span size=\"smaller\">s</span></span>", "{x0.6944}s"},
      {"<span weight=\"bold\">w</span><span weight=\"300\">l</span>", "{bold}w{regular}l"},
      {"<span weight=\"semibold\">w</span>", "{bold}w"},
      {"<b><span font_weight=\"normal\">n</span></b>", "{regular}n"},
      {"<span style=\"oblique\">o</span><span font_style=\"normal\">n</span>",
       "{italic}o{upright}n"},
      {"<span underline=\"single\">u</span><span underline=\"none\">n</span>", "{u}u{no-u}n"},
      {"<span underline=\"double\">d<u>s</u></span><span underline='low'>l</span>", "{uu}d{u}sl"},
      {"<span strikethrough=\"true\">s</span>", "{s}s"},
      {"<span letter_spacing=\"2048\">l</span>", "{spacing 2}l"},
      {"<span letter_spacing=\"-512\">l</span>", "{spacing -0.5}l"},
      {"<span\n  foreground = '#000'\tweight='bold' >x</span >", "{bold #000000}x"},
      {"<b>a</b><b>b</b>", "{bold}ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    MarkedText marked;
    std::string message;
    // A failed parse ends the whole test here, since the checks below need a filled result.
    ASSERT_EQ(ParseMarkup(c.markup, std::strlen(c.markup), &marked, &message), TEXTBURN_OK)
        << message;
    EXPECT_EQ(Describe(marked), c.described);
    // Must hold before styles[0] is read, even for empty markup, which has no runs.
    ASSERT_FALSE(marked.styles.empty());
    EXPECT_EQ(marked.styles[0].set, 0u) << "style 0 sets nothing";
    // No two styles may be equal, so runs that look alike must share an index: in
    // "<b>b<i>bi</i>b</b>" the first and last run do.
    for (std::size_t i = 1; i < marked.styles.size(); ++i)
      for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(marked.styles[i] == marked.styles[j]);
  }
}

TEST(Markup, RefusesWhatIsOutsideTheSubsetNamingTheByte) {
  // Offsets count bytes from 0. A bad value is reported at its opening quote (byte 12 in "<span
  // color='#12'>"), a wrong closing tag at its <, and something left open at the length of the
  // markup, 7 for "<b>open".
  const struct {
    const char* markup;
    const char* message;
  } cases[] = {
      {"a < b", "at byte 3: expected a tag name after <"},
      {"<b>open", "at byte 7: expected </b> before the end"},
      {"<b><i>x</b></i>", "at byte 7: expected </i>"},
      {"x</b>", "at byte 1: </b> closes no open tag"},
      {"<tt>m</tt>", "at byte 1: unknown tag <tt>; expected b, i, u, s or span"},
      {"<b class='x'>", "at byte 3: <b> takes no attributes"},
      {"<span font='Sans 12'>", "at byte 6: <span> has no attribute 'font'"},
      {"<span color=red>", "at byte 12: expected a quoted value for color"},
      {"<span color='red>x", "at byte 18: expected the closing '"},
      {"<span color='#12'>", "at byte 12: expected a colour"},
      {"<span color='rouge'>",
       "expected a colour (#RGB, #RRGGBB, #RRGGBBAA or a name), got 'rouge'"},
      {"<span alpha='101%'>", "at byte 12: expected an alpha"},
      {"<span size='0'>", "at byte 11: size '0' is not 1 to 1000 pixels"},
      {"<span size='2000px'>", "size '2000px' is not 1 to 1000 pixels"},
      {"<span size='big'>", "at byte 11: expected a size"},
      {"<span weight='heavyish'>", "expected a weight"},
      {"<span style='slanted'>", "expected a style (normal, italic or oblique)"},
      {"<span underline='wavy'>", "expected an underline"},
      {"<span strikethrough='maybe'>", "expected true or false"},
      {"<span letter_spacing='1.5'>", "expected a letter spacing"},
      {"<span weight='bold'", "at byte 19: expected > to end <span>"},
      {"<spanweight='bold'>", "unknown tag <spanweight>"},
      {"<span weight='bold'color='red'>", "at byte 19: expected a space before the attribute"},
      {"<span weight>", "at byte 12: expected = after weight"},
      {"</ b>", "at byte 2: expected a tag name after </"},
      {"<b/ >", "at byte 3: expected > after /"},
      {"AT&T", "at byte 2: expected an entity"},
      {"&nbsp;", "at byte 0: expected an entity"},
      {"&#;", "at byte 0: expected an entity"},
      {"&#x;", "at byte 0: expected an entity"},
      {"&#12a;", "at byte 0: expected digits in &#N;"},
      {"&#xZZ;", "at byte 0: expected hexadecimal digits in &#xN;"},
      {"&#0;", "&#0; names no character"},
      {"&#xD800;", "&#xD800; names no character"},
      {"&#x110000;", "&#x110000; names no character"},
      {"&#99999999999;", "names no character"},
      {"ok \xC3(", "invalid UTF-8: a sequence cut short at byte 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    // Fresh for each case, so a message left by the one before cannot satisfy the search below.
    MarkedText marked;
    std::string message;
    EXPECT_NE(ParseMarkup(c.markup, std::strlen(c.markup), &marked, &message), TEXTBURN_OK);
    // The expected text is only a part of the message, so some cases leave out the offset.
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << "one line";
  }
  // Seventy open tags pass the limit of 64. They are also never closed, which is an error of its
  // own, so the message has to be checked to show that depth was the reason.
  std::string deep;
  for (int i = 0; i < 70; ++i) deep += "<b>";
  MarkedText marked;
  std::string message;
  EXPECT_EQ(ParseMarkup(deep.data(), deep.size(), &marked, &message), TEXTBURN_ERROR_MARKUP);
  EXPECT_NE(message.find("nested more than 64 deep"), std::string::npos) << message;
}

}  // namespace
}  // namespace textburn::caption
