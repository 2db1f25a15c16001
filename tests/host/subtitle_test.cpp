// The styling and placing of subtitle cues: SubRip's and WebVTT's tags as the caption library's
// markup, WebVTT's cue settings, a cue's place in pixels, and cues stacked as libass stacks them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/subtitle_markup.h"
#include "host/subtitle_placement.h"
#include "host/subtitle_stack.h"

namespace textburn::host {
namespace {

TEST(SubtitleMarkupTest, SubRipTags) {
  // Each row: a cue's text and the markup it comes to, with one unit of font size 1.25 pixels
  // (a 360-line frame).
  const struct {
    const char* text;
    const char* markup;
  } cases[] = {
      {"<i>it</i> <b>bo</b> <u>un</u> <s>st</s>",
       "<span style=\"italic\">it</span> <span weight=\"bold\">bo</span> "
       "<span underline=\"single\">un</span> <span strikethrough=\"true\">st</span>"},
      {"<I>upper</I>", "<span style=\"italic\">upper</span>"},
      // Tags switch their style on and off each on its own, so crossing tags style what they
      // cover, and one left open styles the rest of the cue, on every line.
      {"<b><i>a</b>b</i>c",
       "<span weight=\"bold\" style=\"italic\">a</span>"
       "<span style=\"italic\">b</span>c"},
      {"<i>open\nnext", "<span style=\"italic\">open\nnext</span>"},
      {"</i>stray", "stray"},
      {"<font color=\"#ff0000\">a</font> <font color=red>b</font> <font color=\"00ff00\">c</font>"
       " <font color=0x0000FF>d</font> <font color=\"Lime\">e</font>",
       "<span foreground=\"#FF0000\">a</span> <span foreground=\"#FF0000\">b</span> "
       "<span foreground=\"#00FF00\">c</span> <span foreground=\"#0000FF\">d</span> "
       "<span foreground=\"#00FF00\">e</span>"},
      // CSS names, as ffmpeg reads them (Pango's green would be #00FF00).
      {"<font color=green>g</font>", "<span foreground=\"#008000\">g</span>"},
      {"<font size=32 face='DejaVu Serif'>s</font>",
       "<span size=\"40.000px\" font_family=\"DejaVu Serif\">s</span>"},
      {"<font color=red>a<font color=blue>b</font>c</font>d",
       "<span foreground=\"#FF0000\">a</span><span foreground=\"#0000FF\">b</span>"
       "<span foreground=\"#FF0000\">c</span>d"},
      {"<font color=\"#00ff00\"><b>mis</font>nest</b>",
       "<span weight=\"bold\" foreground=\"#00FF00\">mis</span><span weight=\"bold\">nest</span>"},
      // Unknown tags are dropped, their text kept; a '<' that starts no tag is text.
      {"<x>unknown</x> <a href=\"x\">link</a> <foo bar>", "unknown link "},
      {"a<<b>>c", "a&lt;<span weight=\"bold\">&gt;c</span>"},
      {"3 < 4 and 5 > 2, <3, 1<2", "3 &lt; 4 and 5 &gt; 2, &lt;3, 1&lt;2"},
      {"a <b", "a &lt;b"},
      {"<br>line<br/>", "\nline\n"},
      // ffmpeg shows SubRip's ampersands as written.
      {"&amp; \"q\"", "&amp;amp; &quot;q&quot;"},
      // Override blocks.
      {"{\\i1}it{\\i0} {\\b1}bo{\\b0} {\\u1}un{\\u} {\\s1}st{\\s0}",
       "<span style=\"italic\">it</span> <span weight=\"bold\">bo</span> "
       "<span underline=\"single\">un</span> <span strikethrough=\"true\">st</span>"},
      {"{\\b700}w7{\\b400}w4", "<span weight=\"bold\">w7</span>w4"},
      {"{\\c&H0000FF&}red{\\c} {\\1c&HFF0000&}blue",
       "<span foreground=\"#FF0000\">red</span> "
       "<span foreground=\"#0000FF\">blue</span>"},
      {"{\\fs32}big{\\fs} {\\fnDejaVu Serif}serif{\\fn}",
       "<span size=\"40.000px\">big</span> <span font_family=\"DejaVu Serif\">serif</span>"},
      {"{\\i1\\b1}x{\\r}y", "<span weight=\"bold\" style=\"italic\">x</span>y"},
      {"{\\bord2\\blur3\\fad(100,100)}plain", "plain"},
      {"{a comment}x{ not closed", "x{ not closed"},
      {"one\\Ntwo\\nthree\\hfour\\x",
       "one\ntwo three\xC2\xA0"
       "four\\x"},
      {"{\\fs0}zero {\\fs99999}huge", "zero <span size=\"1000.000px\">huge</span>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CuePlacement placement;
    std::vector<std::string> problems;
    const CueText out = SubRipMarkup(c.text, 1.25, &placement, &problems);
    EXPECT_EQ(out.markup, c.markup);
    EXPECT_TRUE(problems.empty()) << problems[0];
    EXPECT_TRUE(placement == CuePlacement{});
  }
}

// A stretch in another face is sized as libass sizes it: its lines as tall as the cue's own
// would be, each face measured once. Here one unit is 1.25 pixels, so the cue's own size is 20.
TEST(SubtitleMarkupTest, SubRipFacesTakeTheirEmForTheSameLineHeight) {
  std::vector<std::string> measured;
  const FaceScale scale = [&measured](const std::string& face) {
    measured.push_back(face);
    return face == "Tall" ? 0.5 : face == "Short" ? 1.25 : 1.0;
  };
  const struct {
    const char* text;
    const char* markup;
    std::vector<std::string> measured;
  } cases[] = {
      {"<font face=\"Tall\">a</font>b",
       "<span size=\"10.000px\" font_family=\"Tall\">a</span>b",
       {"Tall"}},
      {"<font face=Short size=32>a</font>",
       "<span size=\"50.000px\" font_family=\"Short\">a</span>",
       {"Short"}},
      {"{\\fnTall}a{\\fs8}b{\\fn}c<font face=Tall>d</font>",
       "<span size=\"10.000px\" font_family=\"Tall\">a</span>"
       "<span size=\"5.000px\" font_family=\"Tall\">b</span><span size=\"10.000px\">c</span>"
       "<span size=\"5.000px\" font_family=\"Tall\">d</span>",
       {"Tall"}},
      {"<font face=Same>a</font>",
       "<span size=\"20.000px\" font_family=\"Same\">a</span>",
       {"Same"}},
      {"plain <b>text</b>", "plain <span weight=\"bold\">text</span>", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    measured.clear();
    CuePlacement placement;
    std::vector<std::string> problems;
    EXPECT_EQ(SubRipMarkup(c.text, 1.25, &placement, &problems, scale).markup, c.markup);
    EXPECT_EQ(measured, c.measured);
  }
}

TEST(SubtitleMarkupTest, SubRipPlacementAndProblems) {
  const struct {
    const char* text;
    int column, row;
    double x, y;
    const char* plain;
  } cases[] = {
      {"{\\an8}top", 1, 0, NAN, NAN, "top"},
      {"{\\an1}x", 0, 2, NAN, NAN, "x"},
      {"{\\an5}x", 1, 1, NAN, NAN, "x"},
      {"{\\an9}x", 2, 0, NAN, NAN, "x"},
      {"{\\an7}first {\\an3}second", 0, 0, NAN, NAN, "first second"},  // the first counts
      {"{\\an0}{\\an10}x", 1, 2, NAN, NAN, "x"},
      {"{\\pos(192,144)}x", 1, 2, 0.5, 0.5, "x"},
      {"{\\an7\\pos(96, 72)}x{\\pos(0,0)}", 0, 0, 0.25, 0.25, "x"},
      {"{\\pos(1,)}x", 1, 2, NAN, NAN, "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CuePlacement placement;
    std::vector<std::string> problems;
    const CueText out = SubRipMarkup(c.text, 1, &placement, &problems);
    EXPECT_EQ(out.plain, c.plain);
    EXPECT_EQ(placement.column, c.column);
    EXPECT_EQ(placement.row, c.row);
    EXPECT_TRUE(std::isnan(c.x) ? std::isnan(placement.x) : placement.x == c.x) << placement.x;
    EXPECT_TRUE(std::isnan(c.y) ? std::isnan(placement.y) : placement.y == c.y) << placement.y;
    EXPECT_EQ(placement.Stacked(), std::isnan(c.y));
  }
  // A colour or size that cannot be read: one line each, and the text keeps the caption's.
  CuePlacement placement;
  std::vector<std::string> problems;
  const CueText out =
      SubRipMarkup("<font color=\"nonsense\" size=big>a</font> <font color=\"1,2,3\">b</font>", 1,
                   &placement, &problems);
  EXPECT_EQ(out.markup, "a b");
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "<font color=\"nonsense\">: not a colour (#RRGGBB or a CSS name); the "
                          "text keeps its colour",
                          "<font size=\"big\">: not a size; the text keeps its size",
                          "<font color=\"1,2,3\">: not a colour (#RRGGBB or a CSS name); the text "
                          "keeps its colour"}));
}

TEST(SubtitleMarkupTest, WebVttTags) {
  const struct {
    const char* text;
    const char* markup;
  } cases[] = {
      {"<b>b</b> <i>i</i> <u>u</u>",
       "<span weight=\"bold\">b</span> <span style=\"italic\">i</span> "
       "<span underline=\"single\">u</span>"},
      // Class, voice, language, ruby and timestamp tags are dropped, their text kept.
      {"<c.yellow.bg_blue>c</c> <v.loud Bob>v</v> <lang en>l</lang> <ruby>r<rt>t</rt></ruby>",
       "c v l rt"},
      {"<00:00:01.000>stamp <x>unknown</x> <B>upper</B>", "stamp unknown upper"},
      {"<b>a<b>b</b>c</b>d", "<span weight=\"bold\">abc</span>d"},
      {"<i>a\nb</i>", "<span style=\"italic\">a\nb</span>"},
      {"&amp; &lt;b&gt; &nbsp;&lrm;&rlm;x &#65; &quot;",
       "&amp; &lt;b&gt; \xC2\xA0x &amp;#65; &amp;quot;"},
      // Braces are text in WebVTT, as ffmpeg shows them.
      {"{\\an8}{\\i1}x", "{\\an8}{\\i1}x"},
      {"a < b", "a &lt; b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WebVttMarkup(c.text).markup, c.markup);
  }
}

TEST(SubtitlePlacementTest, WebVttSettings) {
  // Each row: a cue's settings, and the column, row, box, fixed place and line they come to,
  // with how many lines of problems.
  const struct {
    const char* settings;
    int column, row;
    double boxLeft, boxWidth, y;
    int line;  // 99: none
    std::size_t problems;
  } cases[] = {
      {"", 1, 2, NAN, NAN, NAN, 99, 0},
      {"  align:start\t", 0, 2, NAN, NAN, NAN, 99, 0},
      {"align:left", 0, 2, NAN, NAN, NAN, 99, 0},
      {"align:end", 2, 2, NAN, NAN, NAN, 99, 0},
      {"align:middle", 1, 2, NAN, NAN, NAN, 99, 0},
      {"position:10% align:start", 0, 2, 0.1, 0.9, NAN, 99, 0},
      {"size:40% align:end", 2, 2, 0.6, 0.4, NAN, 99, 0},
      {"position:50% size:80%", 1, 2, 0.1, 0.8, NAN, 99, 0},
      {"position:20%", 1, 2, 0.0, 0.4, NAN, 99, 0},  // no wider than fits round 20%
      {"position:30%,line-right size:20%", 1, 2, 0.1, 0.2, NAN, 99, 0},
      {"position:30%,line-left", 1, 2, 0.3, 0.7, NAN, 99, 0},
      {"line:0", 1, 2, NAN, NAN, NAN, 0, 0},
      {"line:-1", 1, 2, NAN, NAN, NAN, -1, 0},
      {"line:3 line:-2", 1, 2, NAN, NAN, NAN, -2, 0},  // the last one counts
      {"line:50%", 1, 0, NAN, NAN, 0.5, 99, 0},
      {"line:50%,center", 1, 1, NAN, NAN, 0.5, 99, 0},
      {"line:100%,end", 1, 2, NAN, NAN, 1.0, 99, 0},
      {"line:12.5%,start", 1, 0, NAN, NAN, 0.125, 99, 0},
      // Left out, one line each.
      {"line:abc", 1, 2, NAN, NAN, NAN, 99, 1},
      {"line:50%,top", 1, 2, NAN, NAN, NAN, 99, 1},
      {"line:1.5", 1, 2, NAN, NAN, NAN, 99, 1},
      {"size:120% position:-5% position:5", 1, 2, NAN, NAN, NAN, 99, 3},
      {"align:justify", 1, 2, NAN, NAN, NAN, 99, 1},
      {"vertical:rl region:r1", 1, 2, NAN, NAN, NAN, 99, 2},
      {"colour:red align", 1, 2, NAN, NAN, NAN, 99, 2},
      {"line: :0", 1, 2, NAN, NAN, NAN, 99, 2},
  };
  const auto same = [](double a, double b) {
    return std::isnan(a) ? std::isnan(b) : std::fabs(a - b) < 1e-9;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    CuePlacement placement;
    std::vector<std::string> problems;
    ReadWebVttSettings(c.settings, &placement, &problems);
    EXPECT_EQ(placement.column, c.column);
    EXPECT_EQ(placement.row, c.row);
    EXPECT_TRUE(same(placement.boxLeft, c.boxLeft)) << placement.boxLeft;
    EXPECT_TRUE(same(placement.boxWidth, c.boxWidth)) << placement.boxWidth;
    EXPECT_TRUE(same(placement.y, c.y)) << placement.y;
    EXPECT_EQ(placement.line.value_or(99), c.line);
    EXPECT_EQ(problems.size(), c.problems) << (problems.empty() ? "" : problems[0]);
    EXPECT_EQ(placement.Stacked(), std::isnan(c.y));
  }
  std::vector<std::string> problems;
  CuePlacement placement;
  ReadWebVttSettings("colour:red line:x vertical:lr", &placement, &problems);
  EXPECT_EQ(problems,
            (std::vector<std::string>{
                "unknown cue setting 'colour:red' (line, position, size, align); left out",
                "the cue setting 'line:x' has a value that cannot be read; left out",
                "the cue setting 'vertical:lr' is not drawn (no vertical text); left out"}));
}

TEST(SubtitlePlacementTest, CaptionPlaceInPixels) {
  // A 640x360 frame, margins 17 across and 13 down, lines 20 pixels apart.
  const auto at = [](int keypad) { return KeypadPlacement(keypad); };
  const auto with = [](CuePlacement placement, auto change) {
    change(&placement);
    return placement;
  };
  const struct {
    const char* name;
    CuePlacement placement;
    CaptionPlace place;
  } cases[] = {
      {"bottom centre", CuePlacement{}, {7, 1, 17, 13, 17, 13, 0, 0, 606}},
      {"an8", at(8), {1, 1, 17, 13, 17, 13, 0, 0, 606}},
      {"an1", at(1), {6, 0, 17, 13, 17, 13, 0, 0, 606}},
      {"an6", at(6), {5, 2, 17, 13, 17, 13, 0, 0, 606}},
      // \pos: the block's point at the place, the margins out of it.
      {"an5 at the middle",
       with(at(5), [](CuePlacement* p) { p->x = p->y = 0.5; }),
       {4, 1, 0, 0, 0, 0, 0, 0, 606}},
      {"an2 at a quarter",
       with(at(2), [](CuePlacement* p) { p->x = p->y = 0.25; }),
       {7, 1, 0, 0, 0, 0, -160, -270, 606}},
      {"an7 at the origin",
       with(at(7), [](CuePlacement* p) { p->x = p->y = 0; }),
       {0, 0, 0, 0, 0, 0, 0, 0, 606}},
      // WebVTT lines count from the frame's edges, as browsers count them.
      {"line 0",
       with(at(2), [](CuePlacement* p) { p->line = 0; }),
       {1, 1, 17, 0, 17, 0, 0, 0, 606}},
      {"line 2",
       with(at(2), [](CuePlacement* p) { p->line = 2; }),
       {1, 1, 17, 0, 17, 0, 0, 40, 606}},
      {"line -1",
       with(at(8), [](CuePlacement* p) { p->line = -1; }),
       {7, 1, 17, 0, 17, 0, 0, 0, 606}},
      {"line -3",
       with(at(2), [](CuePlacement* p) { p->line = -3; }),
       {7, 1, 17, 0, 17, 0, 0, -40, 606}},
      {"line 50%, its middle",
       with(at(2),
            [](CuePlacement* p) {
              p->row = 1;
              p->y = 0.5;
            }),
       {4, 1, 17, 0, 17, 0, 0, 0, 606}},
      {"line 25%, its top",
       with(at(2),
            [](CuePlacement* p) {
              p->row = 0;
              p->y = 0.25;
            }),
       {1, 1, 17, 0, 17, 0, 0, 90, 606}},
      // A cue box: inside it and inside the margins.
      {"box 60% to 100%, at its end",
       with(at(3),
            [](CuePlacement* p) {
              p->boxLeft = 0.6;
              p->boxWidth = 0.4;
            }),
       {8, 2, 384, 13, 17, 13, 0, 0, 239}},
      {"box 10% to 30%",
       with(at(1),
            [](CuePlacement* p) {
              p->boxLeft = 0.1;
              p->boxWidth = 0.2;
            }),
       {6, 0, 64, 13, 448, 13, 0, 0, 128}},
      {"box of no width",
       with(at(1),
            [](CuePlacement* p) {
              p->boxLeft = 1;
              p->boxWidth = 0;
            }),
       {6, 0, 639, 13, 0, 13, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CaptionPlace place = PlaceCue(c.placement, 640, 360, 17, 13, 20);
    EXPECT_EQ(place.anchor, c.place.anchor);
    EXPECT_EQ(place.align, c.place.align);
    EXPECT_EQ(place.marginLeft, c.place.marginLeft);
    EXPECT_EQ(place.marginTop, c.place.marginTop);
    EXPECT_EQ(place.marginRight, c.place.marginRight);
    EXPECT_EQ(place.marginBottom, c.place.marginBottom);
    EXPECT_EQ(place.dx, c.place.dx);
    EXPECT_EQ(place.dy, c.place.dy);
    EXPECT_EQ(place.wrapWidth, c.place.wrapWidth);
  }
}

// Which cues give way to others, and which way: those at an edge and those on a WebVTT line
// (away from the edge their line counts from), not those given a place.
TEST(SubtitlePlacementTest, WhichCuesStackAndWhichWay) {
  const struct {
    const char* settings;
    bool stacked;
    bool down;
  } cases[] = {
      {"", true, false},
      {"line:0", true, true},
      {"line:3", true, true},
      {"line:-1", true, false},
      {"line:-4", true, false},
      {"line:20%", false, true},
      {"line:90%,end", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    CuePlacement placement;
    std::vector<std::string> problems;
    ReadWebVttSettings(c.settings, &placement, &problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(placement.Stacked(), c.stacked);
    if (c.stacked) {
      EXPECT_EQ(placement.GivesWayDown(), c.down);
    }
  }
  EXPECT_TRUE(KeypadPlacement(8).GivesWayDown());
  EXPECT_FALSE(KeypadPlacement(5).GivesWayDown());
  EXPECT_FALSE(KeypadPlacement(2).GivesWayDown());
}

TEST(SubtitleStackTest, CuesShownKeepTheirPlace) {
  // Frames one after another: the cues shown (a key, their box by their own placement, whether
  // they give way downwards) and the shift each is given. Boxes are 20 rows high unless said.
  struct Shown {
    std::size_t key;
    StackBox box;
    bool down;
    std::int64_t shift;
  };
  const StackBox bottom{100, 300, 500, 320}, tall{100, 280, 500, 320};
  const StackBox top{100, 10, 500, 30}, left{0, 300, 90, 320}, wide{0, 300, 640, 320};
  const std::vector<std::vector<Shown>> frames = {
      {{1, bottom, false, 0}},
      // A second cue goes above the first, which stays.
      {{1, bottom, false, 0}, {2, bottom, false, -20}},
      // A third goes above both.
      {{1, bottom, false, 0}, {2, bottom, false, -20}, {3, bottom, false, -40}},
      // The first ends: the others stay where they are, with a gap under them.
      {{2, bottom, false, -20}, {3, bottom, false, -40}},
      // A new one fills the gap it fits in ...
      {{2, bottom, false, -20}, {3, bottom, false, -40}, {4, bottom, false, 0}},
      {{2, bottom, false, -20}, {3, bottom, false, -40}},
      // ... and one too tall for it goes above them all.
      {{2, bottom, false, -20}, {3, bottom, false, -40}, {5, tall, false, -60}},
      // A cue whose height changed is placed again, past those kept.
      {{2, bottom, false, -20}, {3, tall, false, -100}, {5, tall, false, -60}},
      {{2, bottom, false, -20}},
      // Cues that share no column do not meet; a cue at the top gives way downwards.
      {{2, bottom, false, -20}, {6, left, false, 0}, {7, top, true, 0}, {8, top, true, 20}},
      // A wide cue meets both at the bottom and goes above the higher one.
      {{2, bottom, false, -20}, {6, left, false, 0}, {9, wide, false, -40}},
      // Every cue new at once: in order, each above the one before.
      {{10, bottom, false, 0}, {11, bottom, false, -20}, {12, tall, false, -40}},
      {},
      // A cue that left and came back is new again.
      {{11, bottom, false, 0}},
  };
  CueStack stack;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    std::vector<CueStack::Item> items;
    std::vector<std::int64_t> expected;
    for (const Shown& cue : frames[f]) {
      items.push_back({cue.key, cue.box, cue.down});
      expected.push_back(cue.shift);
    }
    std::vector<std::int64_t> shifts;
    stack.Place(items, &shifts);
    EXPECT_EQ(shifts, expected);
  }
}

}  // namespace
}  // namespace textburn::host
