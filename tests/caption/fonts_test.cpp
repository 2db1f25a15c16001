// Choosing fonts: by fontconfig pattern (reporting a substitute), by file and face index, and
// with bold and italic synthesised where the face has none.
#include <gtest/gtest.h>

#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "caption/font_bytes.h"
#include "caption_fixture.h"

namespace textburn::test {
namespace {

// The tests need the DejaVu fonts installed at these paths.
const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kSerif[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// A file that cannot be opened gives an empty vector and no error.
std::vector<std::uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Font files store their numbers with the highest byte first, whatever the machine's order.
std::uint32_t ReadU32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
         std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Overwrites four bytes in place, so the vector must already reach at + 4.
void PutU32(std::vector<std::uint8_t>* b, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// A font collection of the given single-face files: each file is copied whole, its table
// directory repeated at the front with offsets moved by where the copy starts.
std::string WriteCollection(const std::vector<const char*>& files, const std::string& path) {
  std::vector<std::vector<std::uint8_t>> fonts;
  // Size of everything ahead of the font copies: a 12-byte header, a 4-byte offset per font, then
  // per font a 12-byte directory header and 16 bytes per table. With two files the first directory
  // starts at byte 20.
  std::size_t directories = 12 + 4 * files.size();
  for (const char* file : files) {
    fonts.push_back(ReadFile(file));
    // The table count is the 16-bit number at byte 4 of a font file.
    const std::size_t tables = std::size_t{fonts.back()[4]} << 8 | fonts.back()[5];
    directories += 12 + 16 * tables;
  }
  // The front is reserved in full before any font is appended, so the copies' start positions are
  // final when the directories are written.
  std::vector<std::uint8_t> out(directories, 0);
  PutU32(&out, 0, 0x74746366);  // "ttcf"
  PutU32(&out, 4, 0x00010000);
  PutU32(&out, 8, static_cast<std::uint32_t>(files.size()));
  std::size_t directory = 12 + 4 * files.size();
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    const auto& font = fonts[i];
    while (out.size() % 4) out.push_back(0);
    // Taken after the padding, so that each copy starts on a 4-byte boundary and its tables keep
    // the alignment they had in their own file.
    const std::size_t base = out.size();
    const std::size_t tables = std::size_t{font[4]} << 8 | font[5];
    // The header's list holds the position of each directory, in the order of the files; that
    // order is the face index.
    PutU32(&out, 12 + 4 * i, static_cast<std::uint32_t>(directory));
    std::copy(font.begin(), font.begin() + 12, out.begin() + directory);
    for (std::size_t t = 0; t < tables; ++t) {
      const std::size_t record = 12 + 16 * t;
      std::copy(font.begin() + record, font.begin() + record + 16,
                out.begin() + directory + record);
      // Table offsets count from the start of the whole file, and sit 8 bytes into a record. A
      // table at 300 in a font copied to 1000 must be listed at 1300; tag, checksum and length
      // stay as copied.
      PutU32(&out, directory + record + 8,
             static_cast<std::uint32_t>(base + ReadU32(font, record + 8)));
    }
    directory += 12 + 16 * tables;
    out.insert(out.end(), font.begin(), font.end());
  }
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the caller opens the path.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return path;
}

// The first line's advance serves as a fingerprint of the font in use: the same text in another
// face generally comes out at another width. The caption needs at least one line, as at(0) throws
// otherwise.
std::int32_t Advance(textburn_caption* caption) { return Engine(caption).lines().at(0).advance; }

TEST(Fonts, UnknownFamilyIsUsedThroughItsSubstitute) {
  auto caption = MakeCaption("Hello");
  ASSERT_EQ(textburn_caption_set_font(caption.get(), "No Such Family Anywhere"), TEXTBURN_OK);
  const char* substitute = textburn_caption_font_substitute(caption.get());
  ASSERT_NE(substitute, nullptr);
  EXPECT_STRNE(substitute, "");
  EXPECT_GT(Advance(caption.get()), 0);
  // Choosing an installed family must clear the substitute reported for the previous choice.
  ASSERT_EQ(textburn_caption_set_font(caption.get(), "DejaVu Serif:bold"), TEXTBURN_OK);
  EXPECT_EQ(textburn_caption_font_substitute(caption.get()), nullptr);
  ASSERT_EQ(textburn_caption_set_font(caption.get(), "dejavu sans"), TEXTBURN_OK);
  EXPECT_EQ(textburn_caption_font_substitute(caption.get()), nullptr) << "names match any case";
}

TEST(Fonts, FileWithFaceIndexPicksThatFace) {
  const std::string path = ::testing::TempDir() + "caption-fonts.ttc";
  // The list order makes DejaVu Sans face 0 and DejaVu Serif face 1.
  WriteCollection({kSans, kSerif}, path);
  auto sans = MakeCaption("Hamburgefonstiv");
  auto serif = MakeCaption("Hamburgefonstiv");
  ASSERT_EQ(textburn_caption_set_font(sans.get(), "DejaVu Sans"), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_font(serif.get(), "DejaVu Serif"), TEXTBURN_OK);

  auto caption = MakeCaption("Hamburgefonstiv");
  // Face 1 is tried first, so an engine that ignored the index and took the first face would fail
  // here.
  ASSERT_EQ(textburn_caption_set_font_file(caption.get(), path.c_str(), 1), TEXTBURN_OK)
      << textburn_caption_last_error(caption.get());
  EXPECT_EQ(Advance(caption.get()), Advance(serif.get()));
  ASSERT_EQ(textburn_caption_set_font_file(caption.get(), path.c_str(), 0), TEXTBURN_OK);
  EXPECT_EQ(Advance(caption.get()), Advance(sans.get()));
  // Without a difference between the two references, the equalities above would prove nothing.
  EXPECT_NE(Advance(sans.get()), Advance(serif.get()));
  // A file names its font exactly, so there is no substitute to report.
  EXPECT_EQ(textburn_caption_font_substitute(caption.get()), nullptr);
  std::remove(path.c_str());
}

// One way for a font file to be refused: the path and face index to try, the status expected, and
// a fragment that the error message must contain.
struct BadFile {
  const char* name;
  std::string path;
  std::int32_t index;
  textburn_status status;
  const char* says;
};

// Cases print as their names.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class FontFileErrors : public ::testing::TestWithParam<BadFile> {};

// A refused file must leave the caption as it was, both the line already shaped and the font for
// later texts.
TEST_P(FontFileErrors, FailWithOneLineAndKeepTheFont) {
  auto caption = MakeCaption("Kept text");
  const std::int32_t before = Advance(caption.get());
  EXPECT_EQ(
      textburn_caption_set_font_file(caption.get(), GetParam().path.c_str(), GetParam().index),
      GetParam().status);
  const std::string message = textburn_caption_last_error(caption.get());
  EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos);
  EXPECT_EQ(Advance(caption.get()), before);
  // The font in use is still the one before: a new text shapes with it.
  ASSERT_EQ(SetText(caption.get(), "Kept text"), "");
  // Setting the same text again forces new shaping, so an equal advance here speaks for the font
  // and not for a result left over.
  EXPECT_EQ(Advance(caption.get()), before);
}

// Unusable files give a font error, unusable arguments an argument error. The bad indices go with
// a real font, so only the index can be at fault. The last argument names the cases; GoogleTest
// allows just letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Files, FontFileErrors,
    ::testing::Values(
        BadFile{"missing", "/nonexistent/font.ttf", 0, TEXTBURN_ERROR_FONT, "cannot open"},
        BadFile{"no_such_face", kSans, 3, TEXTBURN_ERROR_FONT, "has no face 3"},
        BadFile{"not_a_font", "/etc/hostname", 0, TEXTBURN_ERROR_FONT, "cannot be read"},
        BadFile{"negative_index", kSans, -1, TEXTBURN_ERROR_ARGUMENT, "negative"},
        BadFile{"empty_path", "", 0, TEXTBURN_ERROR_ARGUMENT, "empty"}),
    [](const auto& tested) { return tested.param.name; });

// Columns of the leftmost ink in the top and bottom rows of what a caption paints.
struct Slant {
  // For an upright stem the two columns are equal; for a slanted one the top lies further right.
  int top = 0;
  int bottom = 0;
  int pixels = 0;
};

// Paints onto a fresh frame filled with zeros, so only ink brighter than black shows up as
// changed. The caption must paint at least one pixel: the rows are looked up through the bounding
// box, which is empty without ink.
Slant Measure(textburn_caption* caption) {
  TestFrame frame(TEXTBURN_FORMAT_BGR24, 120, 80, false, 0);
  const auto before = frame.Copy();
  EXPECT_EQ(textburn_caption_paint(caption, &frame.frame()), TEXTBURN_OK);
  const Picture picture = Changed(frame, before);
  const textburn_rect box = BoundingBox(picture);
  Slant slant;
  slant.top = static_cast<int>(picture[box.y].find('#'));
  slant.bottom = static_cast<int>(picture[box.y + box.height - 1].find('#'));
  slant.pixels = Count(picture);
  return slant;
}

TEST(Fonts, BoldAndItalicAreSynthesisedOnAFaceWithout) {
  // A lone "l" is a plain vertical stem in this face, so its left edge shows any slant directly;
  // the upright measurement below confirms that.
  auto caption = MakeCaption("l", 48);
  ASSERT_EQ(textburn_caption_set_font_file(caption.get(), kSans, 0), TEXTBURN_OK);
  // Moves the glyph away from the frame's edges, leaving room for slanted or thicker ink that
  // would otherwise be clipped and spoil the measurement.
  ASSERT_EQ(textburn_caption_set_offset(caption.get(), 20, 10), TEXTBURN_OK);
  const Slant upright = Measure(caption.get());
  EXPECT_EQ(upright.top, upright.bottom);
  const std::int32_t advance = Advance(caption.get());

  // The arguments are bold, then italic. Each style is measured alone, so the later call for bold
  // also switches italic off.
  ASSERT_EQ(textburn_caption_set_style(caption.get(), 0, 1), TEXTBURN_OK);
  const Slant italic = Measure(caption.get());
  EXPECT_GE(italic.top - italic.bottom, 5) << "sheared to the right at the top";

  ASSERT_EQ(textburn_caption_set_style(caption.get(), 1, 0), TEXTBURN_OK);
  const Slant bold = Measure(caption.get());
  // Requires over a quarter more ink: if the upright stem has 200 pixels, bold needs at least 251.
  EXPECT_GT(bold.pixels, upright.pixels * 5 / 4);
  EXPECT_GT(Advance(caption.get()), advance) << "a wider glyph advances further";
}

TEST(Fonts, BoldOfAFamilyWithABoldFaceUsesThatFace) {
  // This caption keeps the font it was created with, so the comparison relies on the bold of that
  // default advancing like DejaVu Sans Bold.
  auto regular = MakeCaption("Hamburgefonstiv");
  auto real = MakeCaption("Hamburgefonstiv");
  ASSERT_EQ(textburn_caption_set_font(real.get(), "DejaVu Sans:bold"), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_style(regular.get(), 1, 0), TEXTBURN_OK);
  // The same advances as the bold face chosen by name: nothing was synthesised.
  EXPECT_EQ(Advance(regular.get()), Advance(real.get()));
}

}  // namespace
}  // namespace textburn::test

namespace textburn::test {
namespace {

// A font file cut short on disk while a caption holds it (as `cp` over it does): a font of
// ordinary size was read whole when it was loaded and goes on drawing new glyphs; one too large
// to hold (here the same font padded past 16 MiB) is read piece by piece, and its glyphs not yet
// drawn then fail to load, cleanly, instead of the process faulting on a mapping's lost pages.
TEST(Fonts, AFileCutShortWhileLoadedFailsCleanly) {
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large ? "large" : "ordinary");
    ScratchDir scratch;
    const std::string copy = scratch / "cut.ttf";
    CopyFile(kSans, copy);
    if (large) {
      ASSERT_EQ(truncate(copy.c_str(), 17 << 20), 0);
    }
    auto caption = MakeCaption("Hello", 30);
    ASSERT_EQ(textburn_caption_set_font_file(caption.get(), copy.c_str(), 0), TEXTBURN_OK);
    ASSERT_EQ(SetText(caption.get(), "Hello"), "");
    ASSERT_EQ(truncate(copy.c_str(), 4096), 0);
    // Every Greek and Cyrillic capital and small letter: outlines that lay past the cut.
    std::string text;
    for (char32_t c = 0x391; c < 0x450; ++c) {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
    EXPECT_EQ(textburn_caption_set_text(caption.get(), text.data(), text.size()),
              large ? TEXTBURN_ERROR_FONT : TEXTBURN_OK)
        << textburn_caption_last_error(caption.get());
    // The caption shows what it showed, or the new text.
    TestFrame frame(TEXTBURN_FORMAT_BGRX, 160, 50, false);
    const auto before = frame.Copy();
    ASSERT_EQ(textburn_caption_paint(caption.get(), &frame.frame()), TEXTBURN_OK);
    EXPECT_GT(Count(Changed(frame, before)), 100);
  }
}

// Faces of one file share its bytes while any holds them; a file rewritten is another file,
// read again, and the bytes held of it before stay as they were.
TEST(Fonts, FacesOfOneFileShareItsBytesUntilItIsRewritten) {
  ScratchDir scratch;
  const std::string path = scratch / "shared.ttf";
  CopyFile(kSans, path);
  const std::vector<std::uint8_t> sans = ReadFile(kSans), serif = ReadFile(kSerif);
  std::string message;
  caption::FontFile first, second;
  ASSERT_TRUE(first.Open(path, &message)) << message;
  ASSERT_TRUE(second.Open(path, &message)) << message;
  const caption::FontBytes one = caption::ReadFontBytes(first);
  const caption::FontBytes two = caption::ReadFontBytes(second);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one.get(), two.get());
  EXPECT_TRUE(std::equal(one->begin(), one->end(), sans.begin(), sans.end()));
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(serif.data()),
              static_cast<std::streamsize>(serif.size()));
  }
  caption::FontFile rewritten;
  ASSERT_TRUE(rewritten.Open(path, &message)) << message;
  const caption::FontBytes three = caption::ReadFontBytes(rewritten);
  ASSERT_TRUE(three);
  EXPECT_NE(three.get(), one.get());
  EXPECT_TRUE(std::equal(three->begin(), three->end(), serif.begin(), serif.end()));
  EXPECT_TRUE(std::equal(one->begin(), one->end(), sans.begin(), sans.end()));
  // Two captions of the file draw alike from the one copy.
  auto a = MakeCaption("Shared", 30), b = MakeCaption("Shared", 30);
  ASSERT_EQ(textburn_caption_set_font_file(a.get(), path.c_str(), 0), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_font_file(b.get(), path.c_str(), 0), TEXTBURN_OK);
  TestFrame fa(TEXTBURN_FORMAT_BGRX, 160, 50, false), fb(TEXTBURN_FORMAT_BGRX, 160, 50, false);
  ASSERT_EQ(textburn_caption_paint(a.get(), &fa.frame()), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_paint(b.get(), &fb.frame()), TEXTBURN_OK);
  EXPECT_EQ(fa.Copy(), fb.Copy());
}

TEST(Fonts, ANodeThatIsNotAFileIsRefusedWithoutReadingIt) {
  ScratchDir scratch;
#ifdef _WIN32
  // The null device stands for a node that would never end.
  const std::string fifo = "NUL";
#else
  const std::string fifo = scratch / "pipe.ttf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
#endif
  auto caption = MakeCaption("Kept");
  for (const std::string& path : {fifo, scratch.path()}) {
    EXPECT_EQ(textburn_caption_set_font_file(caption.get(), path.c_str(), 0), TEXTBURN_ERROR_FONT);
    EXPECT_EQ(std::string(textburn_caption_last_error(caption.get())),
              "font file " + path + " is not a regular file");
  }
}

}  // namespace
}  // namespace textburn::test
