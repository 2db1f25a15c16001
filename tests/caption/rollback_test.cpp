// A setter that refuses leaves the caption as it was: every setter that can refuse, refused for
// each reason it has, against a caption that never had the call. Both must paint the same bytes
// at once and after a new text (which shapes and rasterises with whatever the style then is).
#include <gtest/gtest.h>

#include <ostream>

#include <cstdio>
#include <functional>
#include <string>

#include "caption_fixture.h"

namespace textburn::test {
namespace {

// Runs a table of refused calls, each against a pair of captions set up alike. A row may first
// prepare both captions, then makes its failing call on one of them, and the test checks the
// status and message before comparing the pair. The comparison covers the extent and the frame's
// bytes, and is repeated after both have been given the same new text. A scratch directory is
// shared by the row's two steps, so that one can remove a file the other created.
const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Narrower than kSans, so that a line can fit in this font and be too wide in that one. Both files
// must be installed for the rows that use them.
const char kCondensed[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";

// The cast turns a negative count into a huge size, which the string constructor refuses by
// throwing, so counts must be zero or more.
std::string Ws(int count) { return std::string(static_cast<std::size_t>(count), 'W'); }

// Builds a text that grows in height and stays narrow, for the limit on the other side of the
// picture.
std::string Lines(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "a\n";
  return out;
}

// A row of the table. The preparation may be left null when the common look and text are enough;
// the refused call is always made and needs a function.
struct Refusal {
  const char* name;
  // Applied to both captions, after the common look.
  std::function<void(textburn_caption*, const ScratchDir&)> prepare;
  // Applied to the tested caption only.
  std::function<textburn_status(textburn_caption*, const ScratchDir&)> refuse;
  // The exact reason is compared, so a call refused for another reason than the row intends fails
  // the test.
  textburn_status status;
};

// Cases print as their names.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

// Sets a visible value for each layer and for the placement, so that a setting lost in a refusal
// has something to show. Shadow and box are half transparent, which lets what lies beneath them
// affect the bytes. A failed ASSERT returns from this function alone, so the caller has to check
// for it.
void Look(textburn_caption* caption) {
  ASSERT_EQ(textburn_caption_set_fill(caption, 0xF0E020FF), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_outline(caption, 1, 0x000000FF), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_shadow(caption, 2, 2, 0x00000080), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_box(caption, 3, 0x20202080, 0), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_align(caption, TEXTBURN_ALIGN_CENTER), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_anchor(caption, TEXTBURN_ANCHOR_CENTER), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_offset(caption, 1, 2), TEXTBURN_OK);
}

// SetText returns an empty string on success, so a failure prints the message. As in Look, the
// ASSERT doesn't stop the calling test.
void Text(textburn_caption* caption, const std::string& text) {
  ASSERT_EQ(SetText(caption, text), "");
}

// Extent and bytes of both captions on a frame of their own.
void ExpectSamePaint(textburn_caption* tested, textburn_caption* reference) {
  // One size for extents and frames, since the centre anchor makes the position depend on it.
  constexpr int kWidth = 320, kHeight = 120;
  textburn_rect got{}, want{};
  ASSERT_EQ(textburn_caption_get_extent(tested, kWidth, kHeight, &got), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_get_extent(reference, kWidth, kHeight, &want), TEXTBURN_OK);
  // The extents are compared before the bytes because a difference here tells which way the block
  // moved or grew, which unequal bytes can't.
  EXPECT_EQ(got.x, want.x);
  EXPECT_EQ(got.y, want.y);
  EXPECT_EQ(got.width, want.width);
  EXPECT_EQ(got.height, want.height);
  // Both frames are made with the same arguments: half-transparent layers mix with what is already
  // there, so a different start would give different bytes.
  TestFrame a(TEXTBURN_FORMAT_BGR24, kWidth, kHeight, false, 0x40);
  TestFrame b(TEXTBURN_FORMAT_BGR24, kWidth, kHeight, false, 0x40);
  ASSERT_EQ(textburn_caption_paint(tested, &a.frame()), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_paint(reference, &b.frame()), TEXTBURN_OK);
  // Compared as a truth value, so a failure prints this sentence and not the contents of two
  // frames.
  EXPECT_TRUE(a.Copy() == b.Copy()) << "the refused call changed what is painted";
}

class RefusedSetters : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedSetters, LeaveTheCaptionAsItWas) {
  const Refusal& c = GetParam();
  // Declared ahead of the captions, so it is destroyed after them and outlives both steps of the
  // row.
  ScratchDir scratch;
  auto tested = MakeCaption("Kept text", 24);
  auto reference = MakeCaption("Kept text", 24);
  // The reference gets the same calls in the same order, so the refused call is the sole
  // difference between the two.
  for (textburn_caption* caption : {tested.get(), reference.get()}) {
    Look(caption);
    // A null entry in the table makes an empty function, and calling that would throw.
    if (c.prepare) c.prepare(caption, scratch);
  }
  // Failed ASSERTs in Look, Text or a row's preparation only left those functions. Without this
  // the test would go on with captions that were set up halfway.
  ASSERT_FALSE(HasFatalFailure());
  // A nonfatal check: if the call is wrongly accepted, the comparison below still shows what it
  // changed.
  EXPECT_EQ(c.refuse(tested.get(), scratch), c.status);
  // Copied at once, before the later calls on the same caption.
  const std::string message = textburn_caption_last_error(tested.get());
  EXPECT_NE(message, "");
  // The message must be a single line.
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  ExpectSamePaint(tested.get(), reference.get());
  // A new text is shaped and rasterised with the style as it stands: still the old one.
  for (textburn_caption* caption : {tested.get(), reference.get()})
    Text(caption, "Next Ж 中 text\nline two");
  // Catches what the first comparison can miss. If a refused size were put back in the finished
  // pictures but not in the style, the old text would still paint alike and this new one would
  // not.
  ExpectSamePaint(tested.get(), reference.get());
}

// At 24 px a 'W' of DejaVu Sans is about 23.7 px wide (bold 27, condensed 21.4): 650 of them
// fit in the engine's 16384-pixel side, and any of the refused changes below pushes past it.
INSTANTIATE_TEST_SUITE_P(
    Setters, RefusedSetters,
    ::testing::Values(Refusal{"text_too_wide", nullptr,
                              [](textburn_caption* c, const ScratchDir&) {
                                // 800 * 23.7 is about 18960 px, past the 16384 allowed.
                                const std::string text = Ws(800);
                                return textburn_caption_set_text(c, text.data(), text.size());
                              },
                              TEXTBURN_ERROR_TOO_LARGE},
                      Refusal{"text_too_many_characters", nullptr,
                              [](textburn_caption* c, const ScratchDir&) {
                                // At 5000 letters anything wider than about 3.3 px each passes
                                // 16384, so the width of this line alone is too large as well.
                                const std::string text(5000, 'a');
                                return textburn_caption_set_text(c, text.data(), text.size());
                              },
                              TEXTBURN_ERROR_TOO_LARGE},
                      Refusal{"text_invalid", nullptr,
                              [](textburn_caption* c, const ScratchDir&) {
                                // The byte 0xFF can't occur in UTF-8. The length of 3 counts it
                                // after the two letters.
                                return textburn_caption_set_text(c, "ok\xFF", 3);
                              },
                              TEXTBURN_ERROR_TEXT},
                      Refusal{"text_null", nullptr,
                              [](textburn_caption* c, const ScratchDir&) {
                                // The length is 3 so that the null pointer stands for missing text
                                // and can't be read as an empty one.
                                return textburn_caption_set_text(c, nullptr, 3);
                              },
                              TEXTBURN_ERROR_ARGUMENT},
                      Refusal{"markup_invalid",
                              [](textburn_caption* c, const ScratchDir&) {
                                // Styled runs are set up first, so the refusal has to preserve the
                                // styles inside the text and not just its characters.
                                const std::string markup = "<i>Kept</i> <b>styles</b>";
                                ASSERT_EQ(
                                    textburn_caption_set_markup(c, markup.data(), markup.size()),
                                    TEXTBURN_OK);
                              },
                              [](textburn_caption* c, const ScratchDir&) {
                                // The element is opened and never ended, which makes the markup
                                // and not the encoding the reason.
                                const std::string markup = "<b>never closed";
                                return textburn_caption_set_markup(c, markup.data(), markup.size());
                              },
                              TEXTBURN_ERROR_MARKUP},
                      Refusal{"markup_too_wide", nullptr,
                              [](textburn_caption* c, const ScratchDir&) {
                                // Plain, 650 letters come to about 15400 px and fit. The tag is
                                // what makes them about 27 px each, some 17550 in all.
                                const std::string markup = "<b>" + Ws(650) + "</b>";
                                return textburn_caption_set_markup(c, markup.data(), markup.size());
                              },
                              TEXTBURN_ERROR_TOO_LARGE},
                      Refusal{"markup_invalid_utf8", nullptr,
                              [](textburn_caption* c, const ScratchDir&) {
                                // Ten bytes: three for the opening tag, two letters, the bad byte
                                // and four for the closing tag. The tags are well formed, so the
                                // status must name the text and not the markup.
                                return textburn_caption_set_markup(c, "<i>ok\xFF</i>", 10);
                              },
                              TEXTBURN_ERROR_TEXT},
                      Refusal{"wrap_too_tall",
                              [](textburn_caption* c, const ScratchDir&) {
                                // Fits as a single line, as 'a' is narrower than the 'W' of which
                                // 650 fit.
                                Text(c, std::string(650, 'a'));
                              },
                              [](textburn_caption* c, const ScratchDir&) {
                                // A width of one pixel leaves each letter on a line of its own.
                                // 650 lines of about 28 px are some 18200 px high.
                                return textburn_caption_set_wrap(c, TEXTBURN_WRAP_CHAR, 1);
                              },
                              TEXTBURN_ERROR_TOO_LARGE},
                      Refusal{"wrap_width_out_of_range", nullptr,
                              [](textburn_caption* c, const ScratchDir&) {
                                // The mode is valid here, so the zero width is the reason for the
                                // refusal.
                                return textburn_caption_set_wrap(c, TEXTBURN_WRAP_WORD, 0);
                              },
                              TEXTBURN_ERROR_ARGUMENT},
                      Refusal{"wrap_mode_out_of_range", nullptr,
                              [](textburn_caption* c, const ScratchDir&) {
                                // The reverse of the row before: the width is acceptable and the
                                // mode is not. The cast is needed because C++ doesn't turn an
                                // integer into an enum by itself.
                                return textburn_caption_set_wrap(c, static_cast<textburn_wrap>(4),
                                                                 100);
                              },
                              TEXTBURN_ERROR_ARGUMENT},
                      Refusal{"font_pattern_null", nullptr,
                              [](textburn_caption* c, const ScratchDir&) {
                                return textburn_caption_set_font(c, nullptr);
                              },
                              TEXTBURN_ERROR_ARGUMENT},
                      Refusal{"font_file_missing", nullptr,
                              [](textburn_caption* c, const ScratchDir&) {
                                // A file that can't be found is reported as a font error, unlike
                                // the null pattern, which is an argument error.
                                return textburn_caption_set_font_file(c, "/nonexistent/font.ttf",
                                                                      0);
                              },
                              TEXTBURN_ERROR_FONT},
                      Refusal{"font_too_wide",
                              [](textburn_caption* c, const ScratchDir&) { Text(c, Ws(650)); },
                              [](textburn_caption* c, const ScratchDir&) {
                                // The bold face turns 15400 px into about 17550. The request
                                // itself is valid, so it fails on the text already held.
                                return textburn_caption_set_font(c, "DejaVu Sans:bold");
                              },
                              TEXTBURN_ERROR_TOO_LARGE},
                      // The font in use was read from a file that is gone when the change is
                      // refused: the caption keeps that font all the same.
                      Refusal{"font_file_too_wide_old_file_gone",
                              [](textburn_caption* c, const ScratchDir& scratch) {
                                const std::string copy = scratch / "condensed.ttf";
                                // Runs once for each caption and writes to the same path both
                                // times; the removal comes after both have loaded their font.
                                CopyFile(kCondensed, copy);
                                ASSERT_EQ(textburn_caption_set_font_file(c, copy.c_str(), 0),
                                          TEXTBURN_OK);
                                // 720 letters of 21.4 px make about 15400 and fit, while the 23.7
                                // px of the other font would make about 17060.
                                Text(c, Ws(720));
                              },
                              [](textburn_caption* c, const ScratchDir& scratch) {
                                // Removed before the change is tried, so an undo that went back to
                                // the path would find nothing. The font already loaded has to be
                                // kept until the change has succeeded.
                                std::remove((scratch / "condensed.ttf").c_str());
                                return textburn_caption_set_font_file(c, kSans, 0);
                              },
                              TEXTBURN_ERROR_TOO_LARGE},
                      Refusal{"size_too_large",
                              [](textburn_caption* c, const ScratchDir&) { Text(c, Ws(300)); },
                              [](textburn_caption* c, const ScratchDir&) {
                                // 300 letters take about 7100 px at 24 and over 59000 at 200.
                                return textburn_caption_set_size(c, 200);
                              },
                              TEXTBURN_ERROR_TOO_LARGE},
                      Refusal{"size_out_of_range", nullptr,
                              [](textburn_caption* c, const ScratchDir&) {
                                // Refused whatever the text is, so the row needs no preparation.
                                return textburn_caption_set_size(c, 0);
                              },
                              TEXTBURN_ERROR_ARGUMENT},
                      Refusal{"bold_too_wide",
                              [](textburn_caption* c, const ScratchDir&) { Text(c, Ws(650)); },
                              [](textburn_caption* c, const ScratchDir&) {
                                // Bold is asked for through the style and not through a font
                                // pattern, so the same widening takes another way through the
                                // interface.
                                return textburn_caption_set_style(c, 1, 0);
                              },
                              TEXTBURN_ERROR_TOO_LARGE},
                      // The services' size and mode set before are what the undo brings back.
                      Refusal{"bold_too_wide_when_mono",
                              [](textburn_caption* c, const ScratchDir&) {
                                // Set before the long text, so that the text is laid out in this
                                // mode and an undo has a setting other than the default to return
                                // to.
                                ASSERT_EQ(textburn_caption_set_mono(c, 1), TEXTBURN_OK);
                                Text(c, Ws(650));
                              },
                              [](textburn_caption* c, const ScratchDir&) {
                                return textburn_caption_set_style(c, 1, 0);
                              },
                              TEXTBURN_ERROR_TOO_LARGE},
                      Refusal{"font_too_wide_after_a_new_size",
                              [](textburn_caption* c, const ScratchDir&) {
                                // Differs from the 24 px both captions start with, so an undo to
                                // the starting size would be noticed.
                                ASSERT_EQ(textburn_caption_set_size(c, 23), TEXTBURN_OK);
                                // 680 letters of about 22.7 px make some 15440 and fit; bold they
                                // would be about 25.9 px each, some 17600.
                                Text(c, Ws(680));
                              },
                              [](textburn_caption* c, const ScratchDir&) {
                                return textburn_caption_set_font(c, "DejaVu Sans:bold");
                              },
                              TEXTBURN_ERROR_TOO_LARGE},
                      Refusal{"spacing_too_tall",
                              [](textburn_caption* c, const ScratchDir&) { Text(c, Lines(300)); },
                              [](textburn_caption* c, const ScratchDir&) {
                                // 300 lines of about 28 px are some 8400 high; tripled, about
                                // 25200.
                                return textburn_caption_set_line_spacing(c, 3);
                              },
                              TEXTBURN_ERROR_TOO_LARGE},
                      Refusal{"spacing_out_of_range", nullptr,
                              [](textburn_caption* c, const ScratchDir&) {
                                // The text is short here, so the value itself is refused and not
                                // the height it would lead to.
                                return textburn_caption_set_line_spacing(c, 20);
                              },
                              TEXTBURN_ERROR_ARGUMENT},
                      Refusal{"letter_spacing_too_wide",
                              [](textburn_caption* c, const ScratchDir&) { Text(c, Ws(650)); },
                              [](textburn_caption* c, const ScratchDir&) {
                                // 649 gaps of 10 px add 6490 to about 15400.
                                return textburn_caption_set_letter_spacing(c, 10);
                              },
                              TEXTBURN_ERROR_TOO_LARGE},
                      Refusal{"letter_spacing_out_of_range", nullptr,
                              [](textburn_caption* c, const ScratchDir&) {
                                return textburn_caption_set_letter_spacing(c, -2000);
                              },
                              TEXTBURN_ERROR_ARGUMENT},
                      Refusal{"outline_too_wide",
                              [](textburn_caption* c, const ScratchDir&) { Text(c, Ws(680)); },
                              [](textburn_caption* c, const ScratchDir&) {
                                // The letters take about 16120 px, and 256 on either side adds
                                // 512, for some 16630. The width is in range, so the status is
                                // about size; 300 in the next row is not.
                                return textburn_caption_set_outline(c, 256, 0x00FF00FF);
                              },
                              TEXTBURN_ERROR_TOO_LARGE},
                      Refusal{"outline_out_of_range", nullptr,
                              [](textburn_caption* c, const ScratchDir&) {
                                return textburn_caption_set_outline(c, 300, 0x00FF00FF);
                              },
                              TEXTBURN_ERROR_ARGUMENT},
                      Refusal{"shadow_out_of_range", nullptr,
                              [](textburn_caption* c, const ScratchDir&) {
                                // The horizontal offset is fine, so the vertical one has to be
                                // checked for itself, below zero as well as above.
                                return textburn_caption_set_shadow(c, 0, -5000, 0xFF0000FF);
                              },
                              TEXTBURN_ERROR_ARGUMENT},
                      Refusal{"box_too_wide",
                              [](textburn_caption* c, const ScratchDir&) { Text(c, Ws(680)); },
                              [](textburn_caption* c, const ScratchDir&) {
                                // 4096 is still an accepted padding; on both sides it adds 8192 to
                                // about 16120, which is too wide. The 5000 in the next row is
                                // refused as a value before any size matters.
                                return textburn_caption_set_box(c, 4096, 0x0000FFFF, 1);
                              },
                              TEXTBURN_ERROR_TOO_LARGE},
                      Refusal{"box_out_of_range", nullptr,
                              [](textburn_caption* c, const ScratchDir&) {
                                return textburn_caption_set_box(c, 5000, 0x0000FFFF, 1);
                              },
                              TEXTBURN_ERROR_ARGUMENT},
                      Refusal{"anchor_out_of_range", nullptr,
                              [](textburn_caption* c, const ScratchDir&) {
                                // The anchor decides position and not size, so an invalid one can
                                // only be refused as an argument.
                                return textburn_caption_set_anchor(c,
                                                                   static_cast<textburn_anchor>(9));
                              },
                              TEXTBURN_ERROR_ARGUMENT},
                      Refusal{"align_out_of_range", nullptr,
                              [](textburn_caption* c, const ScratchDir&) {
                                // The common look centres the lines, and the second comparison
                                // uses two lines of unequal length, so a changed alignment would
                                // move one of them.
                                return textburn_caption_set_align(c,
                                                                  static_cast<textburn_align>(3));
                              },
                              TEXTBURN_ERROR_ARGUMENT}),
    [](const auto& tested) { return tested.param.name; });

}  // namespace
}  // namespace textburn::test
