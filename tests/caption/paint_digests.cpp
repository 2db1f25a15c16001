// Paints a fixed table of captions into every format of the format table and prints a digest of
// each frame's bytes, one line per caption and format. Built for Linux and for Windows through
// caption.h alone, so that the Linux run's lines and a Wine run's can be compared: the same
// font files give the same bytes. Fails (status 1) where a caption is refused or paints
// nothing, so that two engines that both draw nothing do not agree by accident.
//   textburn_paint_digests FONT_FOLDER
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "textburn/caption.h"

namespace {

struct Case {
  const char* name;
  const char* font;  // a file in the folder given
  const char* text;
  double size;
  bool (*setup)(textburn_caption* caption);
};

constexpr textburn_status kOk = TEXTBURN_OK;

bool Plain(textburn_caption*) { return true; }
bool Outline(textburn_caption* caption) {
  return textburn_caption_set_outline(caption, 2.5, 0x102030FFu) == kOk;
}
bool Box(textburn_caption* caption) {
  return textburn_caption_set_box(caption, 4, 0x00000080u, 0) == kOk;
}
bool Shadow(textburn_caption* caption) {
  return textburn_caption_set_outline(caption, 1, 0x000000FFu) == kOk &&
         textburn_caption_set_shadow(caption, 2, 3, 0x404040C0u) == kOk;
}
bool BoldItalic(textburn_caption* caption) {
  return textburn_caption_set_style(caption, 1, 1) == kOk &&
         textburn_caption_set_fill(caption, 0xFFD040FFu) == kOk;
}
bool Mono(textburn_caption* caption) { return textburn_caption_set_mono(caption, 1) == kOk; }
bool Wrapped(textburn_caption* caption) {
  return textburn_caption_set_wrap(caption, TEXTBURN_WRAP_WORD, 70) == kOk &&
         textburn_caption_set_box(caption, 2, 0x20202060u, 1) == kOk;
}
bool BetweenPixels(textburn_caption* caption) {
  return textburn_caption_set_position(caption, 6.25, 4.5) == kOk &&
         textburn_caption_set_opacity(caption, 0.6) == kOk &&
         textburn_caption_set_outline(caption, 1.5, 0x000000FFu) == kOk;
}

const Case kCases[] = {
    {"latin", "DejaVuSans.ttf", "Hamburgefonstiv 0123", 18, Plain},
    {"outline", "DejaVuSans.ttf", "Outline Qg", 22, Outline},
    {"box", "DejaVuSans.ttf", "Boxed (text)", 16, Box},
    {"shadow", "DejaVuSans-Bold.ttf", "Shadow", 20, Shadow},
    {"hebrew", "DejaVuSans.ttf", "שלום עולם", 20, Outline},
    {"arabic", "DejaVuSans.ttf", "مرحبا بالعالم", 20, Box},
    {"bidi", "DejaVuSans.ttf", "abc שלום 123", 18, Plain},
    {"greek-cyrillic", "DejaVuSerif.ttf", "Καλημέρα Привет", 16, Shadow},
    {"cjk", "DroidSansFallbackFull.ttf", "中文字幕测试", 20, Outline},
    {"synthesised", "DejaVuSerif.ttf", "Bold italic", 18, BoldItalic},
    {"mono", "DejaVuSans.ttf", "Mono 1-bit", 18, Mono},
    {"wrapped", "DejaVuSans.ttf", "one two three four five", 14, Wrapped},
    // No spaces: the lines break between the words libthai's dictionary finds.
    {"thai-wrapped", "Garuda.ttf", "ภาษาไทยง่ายมาก", 16, Wrapped},
    {"between-pixels", "DejaVuSans.ttf", "Quarter", 18, BetweenPixels},
    // Colour bitmaps (PNG strikes), scaled from the strike to the size.
    {"emoji", "NotoColorEmoji.ttf", "\U0001F44D\U0001F3FD\U0001F600", 24, Box},
};

constexpr int kWidth = 128;
constexpr int kHeight = 56;

std::uint64_t Digest(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001B3u;
  return hash;
}

const std::uint32_t kPalette[4] = {0x000000, 0xFFFFFF, 0x808080, 0x102030};

// Paints `c` into a frame of `format`; prints its line, or a reason on stderr.
bool PaintOne(const std::string& folder, const Case& c, const textburn_format_info& info) {
  textburn_caption* caption = textburn_caption_new();
  if (!caption) return false;
  bool ok = false;
  const char* reason = nullptr;
  const std::string font = folder + "/" + c.font;
  textburn_buffer_planes planes{};
  textburn_frame frame;
  textburn_frame_init(&frame);
  std::vector<std::uint8_t> buffer;
  do {
    if (textburn_caption_set_font_file(caption, font.c_str(), 0) != TEXTBURN_OK ||
        textburn_caption_set_size(caption, c.size) != TEXTBURN_OK ||
        textburn_caption_set_offset(caption, 3, 2) != TEXTBURN_OK || !c.setup(caption))
      break;
    // Palette frames take mono captions only.
    if (info.format == TEXTBURN_FORMAT_PAL8 && textburn_caption_set_mono(caption, 1) != kOk) break;
    if (textburn_caption_set_text(caption, c.text, std::string(c.text).size()) != TEXTBURN_OK)
      break;
    if (textburn_format_planes(info.format, kWidth, kHeight, TEXTBURN_BUFFER_FFMPEG, &planes) !=
        TEXTBURN_OK)
      break;
    buffer.resize(planes.size);
    for (std::size_t i = 0; i < buffer.size(); ++i)
      buffer[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const std::vector<std::uint8_t> before = buffer;
    if (textburn_frame_from_buffer(&frame, info.format, kWidth, kHeight, TEXTBURN_BUFFER_FFMPEG,
                                   buffer.data()) != TEXTBURN_OK)
      break;
    frame.palette = kPalette;
    frame.palette_entries = 4;
    frame.palette_index = 1;
    if (textburn_caption_paint(caption, &frame) != TEXTBURN_OK) break;
    if (buffer == before) {
      reason = "nothing painted";
      break;
    }
    std::printf("%s %s %016llx\n", c.name, info.name,
                static_cast<unsigned long long>(Digest(buffer)));
    ok = true;
  } while (false);
  if (!ok) {
    if (!reason) reason = textburn_caption_last_error(caption);
    std::fprintf(stderr, "%s in %s: %s\n", c.name, info.name, reason);
  }
  textburn_caption_free(caption);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: textburn_paint_digests FONT_FOLDER\n");
    return 2;
  }
  bool ok = true;
  int lines = 0;
  for (const Case& c : kCases) {
    for (std::size_t i = 0;; ++i) {
      const textburn_format_info* info = textburn_format_at(i);
      if (!info) break;
      if (PaintOne(argv[1], c, *info)) {
        ++lines;
      } else {
        ok = false;
      }
    }
  }
  std::fprintf(stderr, "%d captions painted\n", lines);
  return ok ? 0 : 1;
}
