/*
 * Sets up captions, scratch folders and frames for the caption tests, and reduces a paint to a
 * picture of '#' marks. A test copies a frame's bytes, paints, and hands the copy to Changed,
 * whose picture BoundingBox and Count then measure. Setup problems are recorded with EXPECT, which
 * does not stop the test, so helpers still return after a failure.
 */
#include "caption_fixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#ifdef _WIN32
#include <direct.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace textburn::test {

CaptionHandle MakeCaption(const std::string& text, double pixels) {
  CaptionHandle caption(textburn_caption_new());
  EXPECT_NE(caption, nullptr);
  // EXPECT_NE goes on after a failure, so a null handle must leave before it is used.
  if (!caption) return caption;
  EXPECT_EQ(textburn_caption_set_size(caption.get(), pixels), TEXTBURN_OK)
      << textburn_caption_last_error(caption.get());
  EXPECT_EQ(SetText(caption.get(), text), "");
  return caption;
}

// Returns the reason as a string, empty on success, so that a comparison with "" prints it. The
// size is passed along, so zero bytes inside the text do not cut it short.
std::string SetText(textburn_caption* caption, const std::string& text) {
  if (textburn_caption_set_text(caption, text.data(), text.size()) != TEXTBURN_OK)
    return textburn_caption_last_error(caption);
  return "";
}

ScratchDir::ScratchDir() {
  std::string pattern = ::testing::TempDir() + "textburn-caption-XXXXXX";
#ifdef _WIN32
  // No mkdtemp: _mktemp_s names a folder that did not exist, which _mkdir then makes or not.
  if (_mktemp_s(pattern.data(), pattern.size() + 1) == 0 && _mkdir(pattern.c_str()) == 0)
    path_ = pattern;
#else
  // mkdtemp writes the final name over the X's in place. On failure path_ stays empty, which the
  // destructor tests.
  if (mkdtemp(pattern.data())) path_ = pattern;
#endif
  EXPECT_FALSE(path_.empty()) << "cannot make a scratch folder in " << ::testing::TempDir();
}

ScratchDir::~ScratchDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

void CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  EXPECT_TRUE(in && out) << "cannot copy " << from << " to " << to;
}

int BytesPerPixel(textburn_format format) {
  switch (format) {
    case TEXTBURN_FORMAT_PAL8:
    case TEXTBURN_FORMAT_GRAY8:
      return 1;
    case TEXTBURN_FORMAT_RGB555:
    case TEXTBURN_FORMAT_RGB565:
      return 2;
    case TEXTBURN_FORMAT_BGR24:
    case TEXTBURN_FORMAT_RGB24:
      return 3;
    default:
      return 4;
  }
}

TestFrame::TestFrame(textburn_format format, int width, int height, bool bottomUp,
                     std::uint8_t fill, int extraStride)
    : memory_(static_cast<std::size_t>(width * BytesPerPixel(format) + extraStride) * height, fill),
      stride_(width * BytesPerPixel(format) + extraStride),
      bytesPerPixel_(BytesPerPixel(format)),
      bottomUp_(bottomUp) {
  textburn_frame_init(&frame_);
  frame_.format = format;
  frame_.width = width;
  frame_.height = height;
  // Bottom-up frames start at the last stored row and step back. With 50 rows of 60 bytes the
  // plane points at byte 2940 and the stride is -60.
  frame_.plane[0] =
      bottomUp ? memory_.data() + static_cast<std::size_t>(height - 1) * stride_ : memory_.data();
  frame_.stride[0] = bottomUp ? -stride_ : stride_;
}

const std::uint8_t* TestFrame::Pixel(int column, int row) const {
  // Picture row 0 of a 50-row bottom-up frame is stored row 49.
  const int stored = bottomUp_ ? height() - 1 - row : row;
  return memory_.data() + static_cast<std::size_t>(stored) * stride_ +
         static_cast<std::size_t>(column) * bytesPerPixel_;
}

Picture Changed(const TestFrame& frame, const std::vector<std::uint8_t>& before) {
  return ChangedPixels(before.data(), frame.data(), frame.width(), frame.height(), frame.stride(),
                       frame.bytesPerPixel(), frame.bottomUp());
}

// Marks in columns 2 to 5 of rows 1 to 3 give {2, 1, 4, 3}: both ends count, hence the + 1.
textburn_rect BoundingBox(const Picture& picture) {
  int top = -1, bottom = -1, left = 1 << 30, right = -1;
  for (int r = 0; r < static_cast<int>(picture.size()); ++r) {
    const auto first = picture[r].find('#');
    if (first == std::string::npos) continue;
    if (top < 0) top = r;
    bottom = r;
    left = std::min(left, static_cast<int>(first));
    right = std::max(right, static_cast<int>(picture[r].rfind('#')));
  }
  // With no mark, left still holds its huge starting value and would give a nonsense width.
  if (top < 0) return textburn_rect{};
  return textburn_rect{left, top, right - left + 1, bottom - top + 1};
}

int Count(const Picture& picture) {
  int count = 0;
  for (const std::string& line : picture)
    count += static_cast<int>(std::count(line.begin(), line.end(), '#'));
  return count;
}

}  // namespace textburn::test
