// The writer family behind BlendImage: one entry per caption format, each with its layout (the
// only thing the walk over the coverage reads) and a writer that packs the colour once and
// blends samples with its store inlined into the walk.
#ifndef TEXTBURN_COMPOSE_COVERAGE_COVERAGE_WRITER_H
#define TEXTBURN_COMPOSE_COVERAGE_COVERAGE_WRITER_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compose/coverage/coverage_blend.h"
#include "textburn/caption.h"

namespace textburn {

// Where the samples of one kind lie: their plane, the byte offset of a row's first sample,
// the bytes from one sample to the next and the bytes of one sample.
struct SampleSite {
  std::uint8_t plane = 0;
  std::uint8_t offset = 0;
  std::uint8_t step = 1;
  std::uint8_t size = 1;
};

struct FormatLayout {
  std::uint8_t planes = 1;
  bool bottomUp = false;  // negative strides allowed
  std::uint8_t bits = 8;  // bits of a colour sample (YUV and grey)
  // RGB: the whole pixel; YUV and grey: luma, one sample per pixel.
  SampleSite pixel;
  // Chroma: one Cb and one Cr sample per block of 2^xShift by 2^yShift pixels.
  bool chroma = false;
  std::uint8_t xShift = 0;
  std::uint8_t yShift = 0;
  SampleSite cb;
  SampleSite cr;
};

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

  const FormatLayout& layout;

 protected:
  ~CoverageWriter() = default;
};

// The writer of a caption format's value, or null for one it does not know: from the writers
// built for AVX2 where the processor has it, else from the baseline ones.
const CoverageWriter* FindCoverageWriter(int format);
const CoverageWriter* FindBaseCoverageWriter(int format);
#if defined(TEXTBURN_COVERAGE_HAS_AVX2)
const CoverageWriter* FindAvx2CoverageWriter(int format);
#endif

// An enumeration's value as the C caller stored it: hosts and fuzzers may pass any int, and a
// C++ load of an enumeration outside its values is undefined.
template <typename Enum>
int RawValue(const Enum& value) {
  static_assert(sizeof(Enum) == sizeof(int), "C enumerations are ints here");
  int raw;
  std::memcpy(&raw, &value, sizeof raw);
  return raw;
}

}  // namespace textburn

#endif
