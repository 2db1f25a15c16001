// What the benchmarks paint: sample lines of text, their masks, and frames laid out as a host
// would hand them over.
#ifndef TEXTBURN_BENCH_BENCH_SCENES_H
#define TEXTBURN_BENCH_BENCH_SCENES_H

#include <cstdint>
#include <string>
#include <vector>

#include "textburn/logfont.h"

namespace textburn::bench {

struct FormatCase {
  std::int32_t code;
  std::uint16_t bits;
  const char* name;
};
extern const FormatCase kFormats[5];

struct FrameSize {
  std::int32_t width;
  std::int32_t height;
};
extern const FrameSize kFrameSizes[3];
extern const int kTextLengths[3];
extern const int kTextPixels[3];

// A line of about `chars` characters of the kind a host burns in (timecodes, captions).
std::string SampleText(int chars);
// A regular DejaVu Sans whose cell is `pixels` high; with UseCharacterHeight, whose
// characters are (a negative lfHeight, as the command-line host and drawtext's fontsize mean
// a size).
LOGFONTA BenchFont(int pixels);
void UseCharacterHeight();

// A text mask in the layout Prepare leaves: rows bottom first, clear bits are glyph pixels.
struct Mask {
  std::vector<std::uint8_t> bits;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t stride = 0;
  bool rendered = false;  // made by Prepare; false: drawn synthetically
  double GlyphShare() const;
};

// The mask Prepare makes for SampleText(chars) at `pixels`; made once per pair. When the
// platform cannot render text, a synthetic mask of about the same size and glyph share.
const Mask& MaskFor(int chars, int pixels);

// Where the benchmarks put the text: a little in from the left, a third down.
inline std::int32_t TextX() { return 16; }
inline std::int32_t TextY(std::int32_t frameHeight) { return frameHeight / 3; }

}  // namespace textburn::bench

#endif
