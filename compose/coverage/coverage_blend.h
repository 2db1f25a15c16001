// Blending 8-bit coverage images of one colour each into a frame of any caption format, in
// place: the seam between the caption engine (which makes the images) and the writer family
// (which knows the formats). Nothing here knows about text.
#ifndef TEXTBURN_COMPOSE_COVERAGE_COVERAGE_BLEND_H
#define TEXTBURN_COMPOSE_COVERAGE_COVERAGE_BLEND_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "compose/coverage/colour_space.h"
#include "compose/glyph_run_list.h"
#include "textburn/caption.h"

namespace textburn {

// A stretch [start, end) of an image row whose coverage is nowhere zero; `full`: all 255.
struct CoverageSpan {
  std::int32_t start = 0;
  std::int32_t end = 0;
  bool full = false;
};

// One coverage image placed at x, y of the frame (it may reach beyond any edge).
struct CoverageImage {
  const std::uint8_t* coverage = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::ptrdiff_t stride = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  // Every coverage value is 0 or 255 (hinted one-bit glyphs): a chroma sample then takes the
  // colour wherever any of its pixels is covered, instead of the mean of its pixels.
  bool mono = false;
  // Optional, found once when the image is made (FindCoverageSpans): the spans of image row r
  // are spans[spanRows[r]] up to spans[spanRows[r + 1]], in order. With them a paint reads no
  // coverage to find its runs and fills stretches of full coverage; without them it finds the
  // runs itself. Both give the same bytes.
  const CoverageSpan* spans = nullptr;
  const std::uint32_t* spanRows = nullptr;
  // Optional for mono images, found once when the image is made (FindCoverageRuns): the runs
  // of covered pixels of image row r are runs[runRows[r]] up to runs[runRows[r + 1]], the form
  // the plug-in's run kernels walk. With them an opaque colour is filled run by run, as the
  // plug-in paints a mask; the bytes are those of the blend.
  const GlyphRun* runs = nullptr;
  const std::int32_t* runRows = nullptr;
};

// Lists the spans of every row of `image` (rows as its stride gives them) into `spans` and
// `rows` (height + 1 entries) and points the image at them. Stretches of full coverage get
// spans of their own unless they are short ones inside partial coverage, which would only cut
// a mix into pieces. Allocates: for when an image is made, not per frame.
void FindCoverageSpans(CoverageImage* image, std::vector<CoverageSpan>* spans,
                       std::vector<std::uint32_t>* rows);

// For an image whose every coverage is 0 or 255: lists the runs of full coverage of every row
// into `runs` and `rows` (height + 1 entries) and points the image at them. Returns false,
// with the vectors empty and the image pointing at no runs, for any other image. Allocates:
// for when an image is made, not per frame.
bool FindCoverageRuns(CoverageImage* image, std::vector<GlyphRun>* runs,
                      std::vector<std::int32_t>* rows);

class CoverageWriter;  // the writer family: compose/coverage/coverage_writer.h

// Every plane of a frame, bit p for plane p, as BlendTarget::planes takes them.
constexpr unsigned kAllPlanes = TEXTBURN_PLANES_ALL;

// A frame checked and described once per paint: its format's writer, planes and clip.
struct BlendTarget {
  const CoverageWriter* writer = nullptr;
  textburn_frame frame{};
  // The planes painted, of those the format has: a host that reads a frame plane by plane
  // paints each once, as it arrives, while the others hold what they held.
  unsigned planes = kAllPlanes;
  textburn_matrix matrix = TEXTBURN_MATRIX_AUTO;  // resolved: never AUTO once prepared
  ColourEncoding encoding;                        // resolved with the matrix
};

// A colour packed for one target's format, matrix and range; made when the colour or the
// target's kind changes, never per pixel.
struct BlendColour {
  std::uint16_t sample[4] = {};  // per format: B,G,R / Y,Cb,Cr / a palette index
  std::uint8_t alpha = 0;
  std::uint16_t packed = 0;  // the 16-bit formats' word
};

// Checks the frame: a known format, positive size, the planes it needs, each stride at least a
// row long (negative, for bottom-up rows, only in RGB and grey formats), a known matrix and
// range, a palette index of 0 to 255. On failure returns TEXTBURN_ERROR_FORMAT or
// TEXTBURN_ERROR_ARGUMENT and points `message` at a static one-line reason.
textburn_status PrepareBlendTarget(const textburn_frame& frame, BlendTarget* target,
                                   const char** message);
// The same for a paint of some planes (bits of TEXTBURN_PLANES_ALL; those of planes the format
// lacks are ignored): only the planes painted need to be present, and only their strides are
// checked.
textburn_status PrepareBlendTarget(const textburn_frame& frame, unsigned planes,
                                   BlendTarget* target, const char** message);

// 5-5-5 and 5-6-5 channels are truncated as the plug-in packs them; YUV and grey colours are
// the R'G'B' colour's Y'CbCr with the target's matrix and range, rounded to nearest.
BlendColour PackBlendColour(const BlendTarget& target, textburn_rgba colour);

// Blends one image, clipped at every edge of the frame. A pixel's weight is its coverage times
// the colour's opacity over 255, and each sample becomes dst + (src - dst) * weight / 255, both
// rounded to nearest, so full weight gives exactly the packed colour. Pixels (and chroma
// samples) of zero coverage are not written at all. Palette frames take the index only at full
// weight; the unused byte of 32-bit formats is the frame's, never written (the plug-in's writers
// clear it, but a host may keep an alpha of its own there); alpha
// formats composite over the frame's alpha. A chroma sample's weight is the mean coverage of the
// block's pixels inside the frame, rounded (for mono images the greatest), times opacity.
// Allocates nothing.
void BlendImage(const BlendTarget& target, const CoverageImage& image, const BlendColour& colour);

}  // namespace textburn

#endif
