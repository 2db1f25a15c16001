// What the caption suites share: handles that free themselves, frames on guard pages in either
// row order, and the pixels a paint changed.
#ifndef TEXTBURN_TESTS_CAPTION_CAPTION_FIXTURE_H
#define TEXTBURN_TESTS_CAPTION_CAPTION_FIXTURE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "caption/caption_handle.h"
#include "support/ascii_mask.h"
#include "support/guarded_frame.h"
#include "textburn/caption.h"

namespace textburn::test {

struct CaptionDeleter {
  void operator()(textburn_caption* caption) const { textburn_caption_free(caption); }
};
using CaptionHandle = std::unique_ptr<textburn_caption, CaptionDeleter>;

// A new caption at `pixels` with `text`; fails the test when either cannot be had.
CaptionHandle MakeCaption(const std::string& text, double pixels = 24);

inline caption::CaptionEngine& Engine(textburn_caption* caption) { return *caption->engine; }

std::string SetText(textburn_caption* caption, const std::string& text);

// A folder of the test's own under the test temporary folder, removed with what it holds.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  // `name` inside the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Copies a file byte for byte; fails the test when it cannot.
void CopyFile(const std::string& from, const std::string& to);

// Bytes per pixel of the single-plane formats.
int BytesPerPixel(textburn_format format);

// A single-plane frame on a guard page, pre-filled, top-down or bottom-up.
class TestFrame {
 public:
  TestFrame(textburn_format format, int width, int height, bool bottomUp, std::uint8_t fill = 0x5A,
            int extraStride = 0);
  const textburn_frame& frame() const { return frame_; }
  textburn_frame& frame() { return frame_; }
  int width() const { return frame_.width; }
  int height() const { return frame_.height; }
  int stride() const { return stride_; }
  int bytesPerPixel() const { return bytesPerPixel_; }
  bool bottomUp() const { return bottomUp_; }
  std::uint8_t* data() const { return memory_.data(); }
  std::vector<std::uint8_t> Copy() const { return memory_.Copy(); }
  // The pixel at picture row `row` (top first), column `column`.
  const std::uint8_t* Pixel(int column, int row) const;

 private:
  GuardedFrame memory_;
  textburn_frame frame_{};
  int stride_ = 0;
  int bytesPerPixel_ = 0;
  bool bottomUp_ = false;
};

// Which pixels differ from `before`, top row first.
Picture Changed(const TestFrame& frame, const std::vector<std::uint8_t>& before);

// The bounding box of the '#' of a picture; empty when there is none.
textburn_rect BoundingBox(const Picture& picture);
int Count(const Picture& picture);

}  // namespace textburn::test

#endif
