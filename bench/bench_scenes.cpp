/*
 * Supplies the benchmarks' shared scene tables, sample texts and fonts, and makes the text masks
 * they paint. MaskFor looks in a map first; on a miss it tries Render, which runs a real overlay's
 * Prepare, and falls back to Synthesize when that fails. The character-height switch is
 * process-wide and not part of the map's key, so it has to be set before the first mask is
 * requested.
 */
#include "bench_scenes.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <utility>

#include "overlay/overlay_seam.h"
#include "overlay/text_overlay.h"
#include "platform/gdi.h"

namespace textburn::bench {

const FormatCase kFormats[5] = {
    {1, 8, "idx8"}, {2, 16, "rgb555"}, {3, 16, "rgb565"}, {4, 24, "rgb24"}, {5, 32, "rgb32"},
};
const FrameSize kFrameSizes[3] = {{640, 480}, {1920, 1080}, {3840, 2160}};
const int kTextLengths[3] = {8, 40, 120};
const int kTextPixels[3] = {16, 48, 96};

// Lengths round up to the next sample: 9 already yields the 40-character line, anything above 40
// the longest one.
std::string SampleText(int chars) {
  if (chars <= 8) return "10:24:56";
  if (chars <= 40) return "CAM 2 | 2024-05-17 10:24:56.120 | Hall B";
  return "Live from the main hall: the keynote starts at 10:30, followed by questions from the "
         "audience and a short break at 11:15";
}

namespace {
bool characterHeight = false;
}  // namespace

void UseCharacterHeight() { characterHeight = true; }

LOGFONTA BenchFont(int pixels) {
  LOGFONTA font{};
  font.lfHeight = characterHeight ? -pixels : pixels;
  font.lfWeight = 400;
  std::strcpy(font.lfFaceName, "DejaVu Sans");
  return font;
}

double Mask::GlyphShare() const {
  long glyph = 0;
  // The leftmost pixel sits in the top bit: column 10 is byte 1, mask 0x20.
  for (std::int32_t r = 0; r < height; ++r)
    for (std::int32_t c = 0; c < width; ++c)
      if (!(bits[static_cast<std::size_t>(r) * stride + c / 8] & (0x80u >> (c % 8)))) ++glyph;
  return width && height ? static_cast<double>(glyph) / (double{1} * width * height) : 0.0;
}

namespace {

bool Render(int chars, int pixels, Mask& mask) {
  TextOverlay overlay(PlatformGdi());
  overlay.SetPixelFormat(4);
  const std::string text = SampleText(chars);
  overlay.SetText(text.c_str(), static_cast<std::int32_t>(text.size()));
  overlay.SetFont(BenchFont(pixels));
  const TextMask& made = OverlaySeam::Mask(overlay);
  // Prepare has to run before bits is tested. On failure mask is still untouched, so Synthesize
  // can start from it.
  if (!overlay.Prepare() || !made.bits) return false;
  mask.width = made.width;
  mask.height = made.height;
  mask.stride = made.stride;
  // Copied because the overlay that made the mask is destroyed on return.
  mask.bits.assign(made.bits.get(),
                   made.bits.get() + static_cast<std::size_t>(mask.stride) * mask.height);
  mask.rendered = true;
  return true;
}

// Glyph-like strokes: per character cell a stem or two and a bar or two, a stroke about a
// ninth of the height thick, which gives about a quarter glyph pixels in runs of real length.
void Synthesize(int chars, int pixels, Mask& mask) {
  const int cell = pixels * 6 / 10 > 0 ? pixels * 6 / 10 : 1;
  const int stroke = pixels / 9 > 0 ? pixels / 9 : 1;
  mask.width = chars * cell;
  mask.height = pixels;
  // Rows are padded to whole 32-bit words: 8 characters at 16 pixels give 72 columns, 9 bytes,
  // stored as 12.
  mask.stride = ((mask.width + 31) >> 3) & ~3;
  mask.bits.assign(static_cast<std::size_t>(mask.stride) * mask.height, 0xFF);
  // Seeded from the size alone, so every run draws the same strokes.
  std::mt19937 random(static_cast<unsigned>(chars * 131 + pixels));
  auto clear = [&](int column, int row) {
    if (column < 0 || column >= mask.width || row < 0 || row >= mask.height) return;
    // row counts down from the top but the buffer starts at the bottom: in a 48-pixel mask, row 0
    // goes to buffer row 47.
    mask.bits[static_cast<std::size_t>(mask.height - 1 - row) * mask.stride + column / 8] &=
        static_cast<std::uint8_t>(~(0x80u >> (column % 8)));
  };
  const int top = pixels / 5, bottom = pixels - pixels / 5;
  for (int k = 0; k < chars; ++k) {
    const int left = k * cell + cell / 8, right = k * cell + cell - cell / 6;
    const int stems = 1 + static_cast<int>(random() % 2);
    for (int s = 0; s < stems; ++s) {
      // At 48 pixels the first cell has left 3, right 24 and stroke 5, so a stem can cover columns
      // 24 to 28 and enter the next cell; clear drops what passes the mask's edge.
      const int at = left + static_cast<int>(random() % static_cast<unsigned>(right - left + 1));
      for (int row = top; row < bottom; ++row)
        for (int t = 0; t < stroke; ++t) clear(at + t, row);
    }
    const int bars = 1 + static_cast<int>(random() % 2);
    for (int b = 0; b < bars; ++b) {
      const int at = top + static_cast<int>(random() % static_cast<unsigned>(bottom - top));
      for (int t = 0; t < stroke; ++t)
        for (int column = left; column < right; ++column) clear(column, at + t);
    }
  }
}

}  // namespace

const Mask& MaskFor(int chars, int pixels) {
  static std::map<std::pair<int, int>, Mask> made;
  const auto key = std::make_pair(chars, pixels);
  auto found = made.find(key);
  if (found != made.end()) return found->second;
  Mask mask;
  if (!Render(chars, pixels, mask)) Synthesize(chars, pixels, mask);
  std::fprintf(stderr, "mask %3d chars %2d px: %dx%d, %.0f%% glyph pixels, %s\n", chars, pixels,
               mask.width, mask.height, 100 * mask.GlyphShare(),
               mask.rendered ? "rendered by Prepare" : "synthetic (Prepare failed)");
  // Map nodes stay put as masks are added, so references returned earlier remain valid.
  return made.emplace(key, std::move(mask)).first->second;
}

}  // namespace textburn::bench
