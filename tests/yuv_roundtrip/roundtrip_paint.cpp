// roundtrip_paint FORMAT WIDTH HEIGHT FIRST LAST IN OUT
// Reads raw frames (FORMAT yuv420p or yuv420p10le) from IN, paints a caption into frames FIRST
// to LAST only, through the caption library's C interface, and writes every frame to OUT. For
// each painted frame prints "frame x y width height": the caption's extent in that frame.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "textburn/caption.h"

namespace {

struct CaptionDeleter {
  void operator()(textburn_caption* caption) const { textburn_caption_free(caption); }
};
// unique_ptr skips its deleter for null, so a file that failed to open never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// std::exit does not unwind main, so the caption and file owners there are not destroyed; the C
// library still flushes and closes open streams.
[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "roundtrip_paint: %s\n", why.c_str());
  std::exit(1);
}

// The caption must be non-null and still alive, as the message text is asked of it after the
// failed call.
void Check(textburn_status status, textburn_caption* caption, const char* what) {
  if (status != TEXTBURN_OK) Fail(std::string(what) + ": " + textburn_caption_last_error(caption));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) Fail("usage: FORMAT WIDTH HEIGHT FIRST LAST IN OUT");
  const std::string format = argv[1];
  // atoi gives 0 for text that is no number, which the size check below then rejects.
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  const long first = std::atol(argv[4]);
  const long last = std::atol(argv[5]);
  if (format != "yuv420p" && format != "yuv420p10le") Fail("format must be yuv420p or yuv420p10le");
  if (width <= 0 || height <= 0) Fail("bad size");
  const std::size_t sample = format == "yuv420p" ? 1 : 2;
  const std::size_t lumaStride = static_cast<std::size_t>(width) * sample;
  // Chroma is halved in both directions, rounding up so that odd sizes keep their last column and
  // row. A 5x3 yuv420p frame has 15 luma bytes and two chroma planes of 3 x 2 = 6, 27 in all;
  // yuv420p10le doubles that to 54.
  const std::size_t chromaStride = static_cast<std::size_t>((width + 1) / 2) * sample;
  const std::size_t lumaBytes = lumaStride * static_cast<std::size_t>(height);
  const std::size_t chromaBytes = chromaStride * static_cast<std::size_t>((height + 1) / 2);
  std::vector<std::uint8_t> buffer(lumaBytes + 2 * chromaBytes);

  textburn_frame frame;
  textburn_frame_init(&frame);
  frame.format = sample == 1 ? TEXTBURN_FORMAT_I420 : TEXTBURN_FORMAT_I420_10LE;
  frame.width = width;
  frame.height = height;
  // The planes point into the buffer in file order, Y, U, V. The buffer is never resized, so this
  // one description stays valid for every frame read into it.
  frame.plane[0] = buffer.data();
  frame.plane[1] = buffer.data() + lumaBytes;
  frame.plane[2] = buffer.data() + lumaBytes + chromaBytes;
  frame.stride[0] = static_cast<std::ptrdiff_t>(lumaStride);
  frame.stride[1] = frame.stride[2] = static_cast<std::ptrdiff_t>(chromaStride);

  std::unique_ptr<textburn_caption, CaptionDeleter> owner(textburn_caption_new());
  textburn_caption* caption = owner.get();
  if (!caption) Fail("no caption");
  Check(textburn_caption_set_font(caption, "DejaVu Sans:bold"), caption, "font");
  Check(textburn_caption_set_size(caption, 28), caption, "size");
  Check(textburn_caption_set_fill(caption, 0xFFE020FF), caption, "fill");
  Check(textburn_caption_set_outline(caption, 2, 0x000000FF), caption, "outline");
  Check(textburn_caption_set_shadow(caption, 2, 2, 0x00000080), caption, "shadow");
  Check(textburn_caption_set_box(caption, 4, 0x20206080, 0), caption, "box");
  Check(textburn_caption_set_anchor(caption, TEXTBURN_ANCHOR_BOTTOM), caption, "anchor");
  Check(textburn_caption_set_margins(caption, 8, 8, 8, 12), caption, "margins");

  // Binary mode matters on Windows, where text mode would translate bytes of the frames.
  std::unique_ptr<std::FILE, FileCloser> in(std::fopen(argv[6], "rb"));
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(argv[7], "wb"));
  if (!in || !out) Fail("cannot open the frame files");
  long number = 0;
  for (;; ++number) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
    // Reading nothing at a frame boundary ends the loop normally, even before LAST was reached;
    // any other short count means the size or format does not match the input.
    if (got == 0) break;
    if (got != buffer.size()) Fail("a partial frame at the end of the input");
    // Both bounds are inclusive and count from 0: FIRST 2 and LAST 4 paint the third, fourth and
    // fifth frames.
    if (number >= first && number <= last) {
      // The number makes the text differ per frame, so text and extent are set and asked anew each
      // time. The length passed is in bytes, more than the characters shown, since the Cyrillic
      // and Greek letters take several bytes each in UTF-8.
      const std::string text = "Frame " + std::to_string(number) + " | Привет, Ελλάδα";
      Check(textburn_caption_set_text(caption, text.data(), text.size()), caption, "text");
      textburn_rect extent;
      Check(textburn_caption_get_extent(caption, width, height, &extent), caption, "extent");
      Check(textburn_caption_paint(caption, &frame), caption, "paint");
      std::printf("%ld %d %d %d %d\n", number, extent.x, extent.y, extent.width, extent.height);
    }
    // Frames outside the range are written back exactly as they were read.
    if (std::fwrite(buffer.data(), 1, buffer.size(), out.get()) != buffer.size())
      Fail("cannot write a frame");
  }
  if (number == 0) Fail("no frames");
  return 0;
}
