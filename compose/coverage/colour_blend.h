// Blending colour images (premultiplied R, G, B, A pixels: colour glyphs) into a frame of any
// caption format, in place. Each pixel's colour is packed once by the format's writer, as a
// coverage image's one colour is; the blend then mixes every sample towards its own colour.
// Most of a colour glyph is opaque: those stretches are stored once as the writer stores them
// (chroma averaged once per block, at each way the blocks can fall on the image), so that a
// paint at full opacity copies them and mixes only the edges. Eight-bit YUV with planar luma
// goes further: each pixel's luma and weight, and each chroma sample's block terms, are laid
// out as the planes are, so that a paint mixes whole stretches of a row a vector at a time.
#ifndef TEXTBURN_COMPOSE_COVERAGE_COLOUR_BLEND_H
#define TEXTBURN_COMPOSE_COVERAGE_COLOUR_BLEND_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "compose/coverage/coverage_blend.h"
#include "compose/coverage/coverage_writer.h"

namespace textburn {

// A colour image placed at x, y of the frame (it may reach beyond any edge).
struct ColourImage {
  const std::uint8_t* rgba = nullptr;  // premultiplied R, G, B, A bytes per pixel
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::ptrdiff_t stride = 0;  // bytes from one row to the next
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// One colour image packed for one kind of target (format, matrix, range, palette index).
class ColourPack {
 public:
  // Finds the image's opaque and translucent stretches and reserves room to pack it for any
  // format. Allocates: for when the image is made (Pack does it for an image of another size;
  // an image of new pixels needs it).
  void Reserve(const ColourImage& image);
  // Packs the image's pixels for the target's kind of frame: each pixel's colour, its alpha
  // undone, as the writer packs a colour, and where the format's samples lie at fixed steps,
  // its opaque stretches' samples as the writer stores them. Allocates nothing for the image
  // Reserve saw (the room is kept from one kind of target to the next).
  void Pack(const BlendTarget& target, const ColourImage& image);
  // Blends the image, clipped at every edge of the frame, its pixels as Pack packed them for
  // this kind of target. A pixel's weight is its alpha times `opacity` over 255, and each
  // sample becomes dst + (src - dst) * weight / 255, rounded to nearest; a chroma sample takes
  // the mean of that mix over its block's pixels inside the frame (a pixel outside the image
  // weighs 0). Pixels of weight 0 are not written, so every sample the image does not cover
  // stays as it was. Allocates nothing.
  void Blend(const BlendTarget& target, const ColourImage& image, std::uint8_t opacity) const;

  // Whether the last Pack stored opaque stretches to copy, or planes to mix stretches from (a
  // paint then does so wherever the image lies wholly inside the frame at full opacity).
  bool copies() const { return copies_; }
  bool mixes() const { return mixes_; }

 private:
  // The spans of one grid of cells (pixels, or chroma blocks at one phase), row by row, and
  // how many cells the spans not copied hold.
  struct Spans {
    std::vector<ColourSpan> spans;
    std::vector<std::uint32_t> rows;
    std::int32_t columns = 0;
    std::size_t mixed = 0;
  };
  // A plane whose samples of opaque stretches are copied: `keep` marks, byte by byte of a
  // sample's step, the bits the writer leaves as the frame has them.
  struct CopyPlane {
    int plane = 0;
    int step = 0;
    bool merges = false;
    std::array<std::uint8_t, 8> keep{};
  };
  static constexpr int kGrids = 7;  // 4:4:4, 4:2:2 at two phases, 4:2:0 at four

  bool PackSamples(const BlendTarget& target);
  void Arrange(const FormatLayout& layout);
  void PackPlanes(const FormatLayout& layout);
  void MixStretches(const textburn_frame& frame, unsigned planes, std::int32_t x,
                    std::int32_t y) const;
  bool Render(const BlendTarget& target, unsigned planes, int phase, std::uint8_t background,
              std::uint8_t* into) const;
  void CopyStretches(const textburn_frame& frame, unsigned planes, std::int32_t x,
                     std::int32_t y) const;

  bool reserved_ = false;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::vector<BlendColour> pixels_;
  std::array<Spans, kGrids> grids_;  // grid 0: the pixels
  // Filled by Pack: the opaque stretches' samples (the pixel plane's, then each phase's chroma
  // planes'), the sums of the blocks mixed at each phase, a row of each copied plane's `keep`.
  std::vector<std::uint8_t> samples_;
  std::vector<std::uint8_t> scratch_;
  std::vector<std::uint8_t> keepRow_;
  std::vector<ColourBlockSums> sums_;
  // Filled by Pack for 8-bit YUV: each pixel's luma and weight, and for each chroma sample at
  // each phase its block's terms, high and low halves, indexed as samples_ would hold it.
  std::vector<std::uint8_t> luma_;
  std::vector<std::uint8_t> weights_;
  std::vector<std::uint16_t> termHigh_;
  std::vector<std::uint16_t> termLow_;
  int termShift_ = 0;
  int format_ = -1;
  bool copies_ = false;
  bool mixes_ = false;
  int chromaGrid_ = 0;  // the grid of the format's phase 0
  int phases_ = 1;
  int phaseColumns_ = 1;
  CopyPlane pixelPlane_;
  std::array<CopyPlane, 2> chromaPlanes_;
  int chromaPlaneCount_ = 0;
  std::array<std::size_t, 4> sumsAt_{};
  std::array<std::array<std::size_t, 2>, 4> chromaAt_{};  // by phase and chroma plane
  std::array<std::array<std::ptrdiff_t, 2>, 4> chromaStride_{};
};

}  // namespace textburn

#endif
