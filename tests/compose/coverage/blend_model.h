// An independent, plain model of blending coverage into frames: every format described here
// from its own definition (not from the library's tables), every sample computed from the
// coverage of the pixels it covers, one sample at a time.
#ifndef TEXTBURN_TESTS_COMPOSE_COVERAGE_BLEND_MODEL_H
#define TEXTBURN_TESTS_COMPOSE_COVERAGE_BLEND_MODEL_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/guarded_frame.h"
#include "textburn/caption.h"

namespace textburn::test {

// One kind of sample: Y, U or V (or the whole pixel, 'P', for RGB), where it lies and how many
// pixels across and down one sample covers.
struct ModelComponent {
  char name;
  int plane;
  int offset;
  int step;
  int across;
  int down;
};

enum class ModelKind { kIndexed, kRgb555, kRgb565, kRgbBytes, kRgb10, kYuv };

struct ModelFormat {
  textburn_format format = TEXTBURN_FORMAT_PAL8;
  const char* name = "";
  ModelKind kind = ModelKind::kIndexed;
  // RGB bytes: one letter per byte of the pixel, R, G, B, A (alpha) or X (unused).
  std::string order;
  int planes = 1;
  int sampleBytes = 1;  // YUV: 1, or 2 for 16-bit words
  bool high = false;    // 10 bits at the top of the word
  int wideBits = 10;    // bits of a 16-bit word's sample
  bool bottomUp = true;
  std::vector<ModelComponent> components;

  int Bits() const { return sampleBytes == 2 ? wideBits : 8; }
  bool IsYuv() const { return kind == ModelKind::kYuv; }
};

const std::vector<ModelFormat>& ModelFormats();
const ModelFormat& ModelFormatOf(textburn_format format);

// Y'CbCr of an 8-bit R'G'B' colour from the published luma coefficients.
struct ModelYcc {
  int y, cb, cr;
};
ModelYcc ModelConvert(int r, int g, int b, textburn_matrix matrix, textburn_range range, int bits);

// A coverage image in frame coordinates, as the library's CoverageImage describes it.
struct ModelImage {
  std::vector<std::uint8_t> storage;
  std::ptrdiff_t firstRow = 0;  // offset of the top row in storage
  std::ptrdiff_t stride = 0;
  int x = 0, y = 0, width = 0, height = 0;
  bool mono = false;
  textburn_rgba colour = 0;

  int At(int px, int py) const;  // 0 outside the image
  const std::uint8_t* Top() const { return storage.data() + firstRow; }
};

// A frame of one format on guard-page planes pre-filled with seeded bytes. Each plane's last
// row ends against the guard page.
class ModelFrame {
 public:
  ModelFrame(const ModelFormat& format, int width, int height, int padding, bool bottomUp,
             std::uint32_t seed);

  textburn_frame frame{};
  const ModelFormat& format;
  int width, height;
  bool bottomUp;

  // The bytes of every plane as stored.
  std::vector<std::vector<std::uint8_t>> Snapshot() const;
  int Rows(int plane) const;
  std::ptrdiff_t Stride(int plane) const { return strides_[plane]; }
  std::size_t RowBytes(int plane) const { return rowBytes_[plane]; }
  // Offset in the plane's storage of frame row `row` (0 the top).
  std::ptrdiff_t RowOffset(int plane, int row) const;

 private:
  std::ptrdiff_t RowOffsetIn(int rows, std::ptrdiff_t stride, int row) const;

  std::vector<std::unique_ptr<GuardedFrame>> planes_;
  std::vector<std::ptrdiff_t> strides_;
  std::vector<std::size_t> rowBytes_;
};

// Blends the images, in order, into a snapshot of `frame`'s planes, as the library should.
void ModelBlend(const ModelFrame& frame, textburn_matrix matrix, textburn_range range,
                int paletteIndex, const std::vector<ModelImage>& images,
                std::vector<std::vector<std::uint8_t>>& planes);

// A colour image in frame coordinates: premultiplied R, G, B, A bytes per pixel, rows top
// first, painted at `opacity`.
struct ModelColourImage {
  std::vector<std::uint8_t> rgba;
  int x = 0, y = 0, width = 0, height = 0;
  int opacity = 255;

  const std::uint8_t* At(int px, int py) const;  // null outside the image
};

// Blends a colour image into a snapshot of `frame`'s planes, as the library should: each
// pixel's weight its alpha times the opacity, its colour the premultiplied one divided by its
// alpha; a sample of several pixels the mean of each pixel's own mix, those outside the frame
// left out.
void ModelBlendColours(const ModelFrame& frame, textburn_matrix matrix, textburn_range range,
                       int paletteIndex, const ModelColourImage& image,
                       std::vector<std::vector<std::uint8_t>>& planes);

// The first byte where two snapshots differ, said in words, or "" when they are equal.
std::string FirstDifference(const ModelFrame& frame,
                            const std::vector<std::vector<std::uint8_t>>& got,
                            const std::vector<std::vector<std::uint8_t>>& want);

}  // namespace textburn::test

#endif
