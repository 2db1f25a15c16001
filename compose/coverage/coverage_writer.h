// The writer family behind BlendImage: one entry per caption format, each with its layout (the
// only thing the walk over the coverage reads) and a writer that packs the colour once and
// blends samples with its store inlined into the walk.
#ifndef TEXTBURN_COMPOSE_COVERAGE_COVERAGE_WRITER_H
#define TEXTBURN_COMPOSE_COVERAGE_COVERAGE_WRITER_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compose/coverage/coverage_blend.h"
#include "compose/format_table.h"
#include "textburn/caption.h"

namespace textburn {

// A format's layout is its entry in the format table (compose/format_table.h): the planes, and
// the site of the pixel (RGB) or luma and of Cb and Cr (one of each per block of
// 2^chroma_x_shift by 2^chroma_y_shift pixels, where `yuv` is set).
using SampleSite = textburn_sample_site;
using FormatLayout = textburn_format_info;

// The part of an image inside the frame: never empty. `coverage` addresses the sample of frame
// pixel x, y.
struct ClippedImage {
  const std::uint8_t* coverage = nullptr;
  std::ptrdiff_t stride = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool mono = false;
  // The image's spans, if it has them; spanX, spanY: the image column and row of the clipped
  // part's first pixel.
  const CoverageSpan* spans = nullptr;
  const std::uint32_t* spanRows = nullptr;
  std::int32_t spanX = 0;
  std::int32_t spanY = 0;
  // A mono image's runs, if it has them (then spanX and spanY place the clipped part in them
  // too).
  const GlyphRun* runs = nullptr;
  const std::int32_t* runRows = nullptr;
  // Whether the clip cuts columns off the image: if not, no span or run needs cutting.
  bool clipsColumns = false;
  // The frame's planes to write, bit p for plane p (BlendTarget::planes, never none of the
  // format's): the samples of the others are neither read nor written.
  unsigned planes = kAllPlanes;
};

// A stretch [start, end) of a colour image's row of pixels or of chroma blocks holding no
// transparent end: `copy` if a paint copies its samples (every pixel opaque), else mixed.
struct ColourSpan {
  std::int32_t start = 0;
  std::int32_t end = 0;
  bool copy = false;
};

// What the pixels of one chroma block give: the sum of their weights, the sums of their Cb
// and Cr times their weight, and how many of the block's pixels lie inside the frame.
struct ColourBlockSums {
  std::uint32_t weight = 0;
  std::uint32_t cb = 0;
  std::uint32_t cr = 0;
  std::uint32_t pixels = 0;
};

// The part of a colour image inside the frame, each pixel's colour packed by the writer
// (ColourPack): never empty. `pixels` is frame pixel x, y's; `stride` counts pixels.
struct ClippedColours {
  const BlendColour* pixels = nullptr;
  std::ptrdiff_t stride = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  unsigned planes = kAllPlanes;  // as ClippedImage::planes
  // Set only for a whole image at full opacity, its opaque stretches copied by the caller: the
  // spans of image row r are spans[spanRows[r]] up to spans[spanRows[r + 1]], and the walks
  // visit only the pixels of those not copied. Likewise the blocks of chroma row j (counted
  // from the image's first) in blockSpans and blockRows, each block of a span not copied
  // summed beforehand in blockSums, in order; every such block lies wholly inside the frame.
  const ColourSpan* spans = nullptr;
  const std::uint32_t* spanRows = nullptr;
  const ColourSpan* blockSpans = nullptr;
  const std::uint32_t* blockRows = nullptr;
  std::int32_t blockRowCount = 0;
  const ColourBlockSums* blockSums = nullptr;
};

class CoverageWriter {
 public:
  explicit constexpr CoverageWriter(const FormatLayout& formatLayout) : layout(formatLayout) {}
  CoverageWriter(const CoverageWriter&) = delete;
  CoverageWriter& operator=(const CoverageWriter&) = delete;

  virtual BlendColour Pack(const BlendTarget& target, textburn_rgba colour) const = 0;
  // `colour.alpha` is not zero.
  virtual void Blend(const textburn_frame& frame, const ClippedImage& image,
                     const BlendColour& colour) const = 0;
  // Paints every pixel of the image's runs (`image.runs` is set) in exactly the packed colour,
  // and a chroma sample wherever a pixel of its block is in a run: what Blend gives a mono
  // image of an opaque colour. `colour.alpha` is 255.
  virtual void FillRuns(const textburn_frame& frame, const ClippedImage& image,
                        const BlendColour& colour) const = 0;
  // Blends a colour image: each pixel at its own colour's weight, its alpha times `opacity`
  // (not zero) over 255; a chroma sample takes the weighted mean of its block's colours at the
  // mean weight of the block's pixels inside the frame.
  virtual void BlendColours(const textburn_frame& frame, const ClippedColours& image,
                            unsigned opacity) const = 0;

  const FormatLayout& layout;

 protected:
  ~CoverageWriter() = default;
};

// The writer of a caption format's value, or null for one it does not know: from the writers
// built for AVX2 where compose/kernel_variant chose the x86-64-v3 build, else from the
// baseline ones.
const CoverageWriter* FindCoverageWriter(int format);
const CoverageWriter* FindBaseCoverageWriter(int format);
#if defined(TEXTBURN_COVERAGE_HAS_AVX2)
const CoverageWriter* FindAvx2CoverageWriter(int format);
#endif

}  // namespace textburn

#endif
