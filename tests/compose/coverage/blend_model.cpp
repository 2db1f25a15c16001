/*
 * Works out, in plain per-sample arithmetic, what a frame should hold after captions are blended
 * into it, to be set beside real output byte by byte. A table of formats says where each
 * component's samples lie, and the frame builder and both blenders read it. ModelFrame fills
 * padded planes from a seed and Snapshot() copies them. ModelBlend() (one colour with coverage)
 * and ModelBlendColours() (a colour image) change such copies in place and never the frame's own
 * planes, so the copy must be taken before anything draws on the frame. FirstDifference() then
 * names the first byte where two sets of planes part.
 */
#include "blend_model.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <stdexcept>

namespace textburn::test {

namespace {

// The nearest integer to num / den, halves up.
long Nearest(long num, long den) { return (2 * num + den) / (2 * den); }

// The single component 'P' stands for the whole pixel, so the blenders' component loop visits a
// pixel once and BlendPixel() writes all its channels. The length of the order string is also the
// pixel's size: "BGR" steps 3 bytes, "BGRX" 4.
ModelFormat Rgb(textburn_format format, const char* name, const char* order) {
  ModelFormat f;
  f.format = format, f.name = name, f.kind = ModelKind::kRgbBytes, f.order = order;
  f.components = {{'P', 0, 0, static_cast<int>(f.order.size()), 1, 1}};
  return f;
}

// For pixels that are not a byte per channel: the caller gives the size, and the kind picks the
// unpacking in BlendPixel().
ModelFormat Other(textburn_format format, const char* name, ModelKind kind, int bytes) {
  ModelFormat f;
  f.format = format, f.name = name, f.kind = kind;
  f.components = {{'P', 0, 0, bytes, 1, 1}};
  return f;
}

// Each component reads as name, plane, byte offset of its first sample, bytes from one sample to
// the next, then the pixels it spans across and down. Offsets and steps are in bytes even where a
// sample takes two.
ModelFormat Yuv(textburn_format format, const char* name, int planes, int sampleBytes, bool high,
                std::vector<ModelComponent> components) {
  ModelFormat f;
  f.format = format, f.name = name, f.kind = ModelKind::kYuv;
  f.planes = planes;
  f.sampleBytes = sampleBytes;
  f.high = high;
  f.bottomUp = false;
  f.components = std::move(components);
  return f;
}

std::vector<ModelFormat> MakeFormats() {
  std::vector<ModelFormat> formats = {
      Other(TEXTBURN_FORMAT_PAL8, "PAL8", ModelKind::kIndexed, 1),
      Other(TEXTBURN_FORMAT_RGB555, "RGB555", ModelKind::kRgb555, 2),
      Other(TEXTBURN_FORMAT_RGB565, "RGB565", ModelKind::kRgb565, 2),
      Rgb(TEXTBURN_FORMAT_BGR24, "BGR24", "BGR"),
      Rgb(TEXTBURN_FORMAT_RGB24, "RGB24", "RGB"),
      Rgb(TEXTBURN_FORMAT_BGRX, "BGRX", "BGRX"),
      Rgb(TEXTBURN_FORMAT_RGBX, "RGBX", "RGBX"),
      Rgb(TEXTBURN_FORMAT_XRGB, "XRGB", "XRGB"),
      Rgb(TEXTBURN_FORMAT_XBGR, "XBGR", "XBGR"),
      Rgb(TEXTBURN_FORMAT_BGRA, "BGRA", "BGRA"),
      Rgb(TEXTBURN_FORMAT_RGBA, "RGBA", "RGBA"),
      Rgb(TEXTBURN_FORMAT_ARGB, "ARGB", "ARGB"),
      Rgb(TEXTBURN_FORMAT_ABGR, "ABGR", "ABGR"),
  };
  // Channels from the word's top down: red first in X2RGB10.
  ModelFormat x2rgb10 = Other(TEXTBURN_FORMAT_X2RGB10, "X2RGB10", ModelKind::kRgb10, 4);
  x2rgb10.order = "RGB";
  formats.push_back(x2rgb10);
  ModelFormat x2bgr10 = Other(TEXTBURN_FORMAT_X2BGR10, "X2BGR10", ModelKind::kRgb10, 4);
  x2bgr10.order = "BGR";
  formats.push_back(x2bgr10);
  // Grey goes through the YUV path with a Y component alone, but unlike the others Yuv() builds it
  // is marked bottom-up.
  ModelFormat grey = Yuv(TEXTBURN_FORMAT_GRAY8, "GRAY8", 1, 1, false, {{'Y', 0, 0, 1, 1, 1}});
  grey.bottomUp = true;
  formats.push_back(grey);
  formats.push_back(Yuv(TEXTBURN_FORMAT_I420, "I420", 3, 1, false,
                        {{'Y', 0, 0, 1, 1, 1}, {'U', 1, 0, 1, 2, 2}, {'V', 2, 0, 1, 2, 2}}));
  formats.push_back(Yuv(TEXTBURN_FORMAT_YV12, "YV12", 3, 1, false,
                        {{'Y', 0, 0, 1, 1, 1}, {'V', 1, 0, 1, 2, 2}, {'U', 2, 0, 1, 2, 2}}));
  formats.push_back(Yuv(TEXTBURN_FORMAT_NV12, "NV12", 2, 1, false,
                        {{'Y', 0, 0, 1, 1, 1}, {'U', 1, 0, 2, 2, 2}, {'V', 1, 1, 2, 2, 2}}));
  formats.push_back(Yuv(TEXTBURN_FORMAT_NV21, "NV21", 2, 1, false,
                        {{'Y', 0, 0, 1, 1, 1}, {'V', 1, 0, 2, 2, 2}, {'U', 1, 1, 2, 2, 2}}));
  formats.push_back(Yuv(TEXTBURN_FORMAT_I422, "I422", 3, 1, false,
                        {{'Y', 0, 0, 1, 1, 1}, {'U', 1, 0, 1, 2, 1}, {'V', 2, 0, 1, 2, 1}}));
  formats.push_back(Yuv(TEXTBURN_FORMAT_I444, "I444", 3, 1, false,
                        {{'Y', 0, 0, 1, 1, 1}, {'U', 1, 0, 1, 1, 1}, {'V', 2, 0, 1, 1, 1}}));
  // Packed as Y U Y V: luma at bytes 0, 2, 4 and so on, U at 1, 5 and V at 3, 7, all three in
  // plane 0.
  formats.push_back(Yuv(TEXTBURN_FORMAT_YUY2, "YUY2", 1, 1, false,
                        {{'Y', 0, 0, 2, 1, 1}, {'U', 0, 1, 4, 2, 1}, {'V', 0, 3, 4, 2, 1}}));
  formats.push_back(Yuv(TEXTBURN_FORMAT_UYVY, "UYVY", 1, 1, false,
                        {{'Y', 0, 1, 2, 1, 1}, {'U', 0, 0, 4, 2, 1}, {'V', 0, 2, 4, 2, 1}}));
  formats.push_back(Yuv(TEXTBURN_FORMAT_I420_10LE, "I420_10LE", 3, 2, false,
                        {{'Y', 0, 0, 2, 1, 1}, {'U', 1, 0, 2, 2, 2}, {'V', 2, 0, 2, 2, 2}}));
  formats.push_back(Yuv(TEXTBURN_FORMAT_P010, "P010", 2, 2, true,
                        {{'Y', 0, 0, 2, 1, 1}, {'U', 1, 0, 4, 2, 2}, {'V', 1, 2, 4, 2, 2}}));
  formats.push_back(Yuv(TEXTBURN_FORMAT_I422_10LE, "I422_10LE", 3, 2, false,
                        {{'Y', 0, 0, 2, 1, 1}, {'U', 1, 0, 2, 2, 1}, {'V', 2, 0, 2, 2, 1}}));
  formats.push_back(Yuv(TEXTBURN_FORMAT_I444_10LE, "I444_10LE", 3, 2, false,
                        {{'Y', 0, 0, 2, 1, 1}, {'U', 1, 0, 2, 1, 1}, {'V', 2, 0, 2, 1, 1}}));
  // Laid out exactly as I420_10LE; only the depth differs, and Yuv() takes no depth, so it is set
  // on the result.
  ModelFormat twelve = Yuv(TEXTBURN_FORMAT_I420_12LE, "I420_12LE", 3, 2, false,
                           {{'Y', 0, 0, 2, 1, 1}, {'U', 1, 0, 2, 2, 2}, {'V', 2, 0, 2, 2, 2}});
  twelve.wideBits = 12;
  formats.push_back(twelve);
  // YUY2's order in 16-bit samples, hence every offset and step doubled, with the value in the
  // high bits of each word.
  formats.push_back(Yuv(TEXTBURN_FORMAT_Y210, "Y210", 1, 2, true,
                        {{'Y', 0, 0, 4, 1, 1}, {'U', 0, 2, 8, 2, 1}, {'V', 0, 6, 8, 2, 1}}));
  return formats;
}

// Rounds up, so an odd edge still gets a sample: 5 pixels at 2 a sample make 3, the last standing
// for one pixel.
int SampleCount(int pixels, int per) { return (pixels + per - 1) / per; }

int PixelBytes(const ModelFormat& f) {
  switch (f.kind) {
    case ModelKind::kIndexed:
      return 1;
    case ModelKind::kRgb555:
    case ModelKind::kRgb565:
      return 2;
    case ModelKind::kRgb10:
      return 4;
    case ModelKind::kRgbBytes:
      return static_cast<int>(f.order.size());
    case ModelKind::kYuv:
      return f.sampleBytes;
  }
  return 1;
}

// Low byte first whatever the host's byte order, and with no alignment needed of the pointer.
unsigned Word(const std::uint8_t* p) { return p[0] | (p[1] << 8u); }
void PutWord(std::uint8_t* p, unsigned v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Moves d towards s by a/255, rounding once: a of 0 gives d back, 255 gives s, and d 0, s 31, a
// 128 gives 3968 / 255, so 16.
int Mix(int d, int s, int a) { return static_cast<int>(Nearest(s * a + d * (255 - a), 255)); }

// Blends one colour into one pixel that is not YUV. Callers skip a of 0: with a frame alpha of 0
// as well, the straight-alpha division below would be by zero.
void BlendPixel(const ModelFormat& f, std::uint8_t* p, int r, int g, int b, int a,
                int paletteIndex) {
  switch (f.kind) {
    case ModelKind::kIndexed:
      // An index cannot be mixed, so only full alpha writes it; at 254 the pixel stays as it was.
      if (a == 255) p[0] = static_cast<std::uint8_t>(paletteIndex);
      return;
    case ModelKind::kRgb555:
    case ModelKind::kRgb565: {
      // The plug-in's packing truncates each channel; each field is mixed in its own bits.
      const bool g6 = f.kind == ModelKind::kRgb565;
      const unsigned old = Word(p);
      const int rs = r >> 3, gs = g >> (g6 ? 2 : 3), bs = b >> 3;
      const int rd = old >> (g6 ? 11 : 10) & 31, gd = old >> 5 & (g6 ? 63 : 31), bd = old & 31;
      // RGB555's spare top bit survives a partial blend and is cleared by an opaque one. In RGB565
      // that bit belongs to red, so it is already in the mixed field.
      const unsigned top = (a == 255 || g6) ? 0 : (old & 0x8000);
      const unsigned word =
          (Mix(rd, rs, a) << (g6 ? 11 : 10)) | (Mix(gd, gs, a) << 5) | Mix(bd, bs, a) | top;
      PutWord(p, word);
      return;
    }
    case ModelKind::kRgb10: {
      // Each 8-bit code value at 10 bits, each channel mixed in its own bits, the top two kept.
      const unsigned long old = p[0] | (p[1] << 8u) | (p[2] << 16u) | (0UL + p[3]) << 24u;
      unsigned long word = old & 0xC0000000UL;
      for (int k = 0; k < 3; ++k) {
        const char c = f.order[static_cast<std::size_t>(k)];
        // Scaled by 1023/255 instead of shifted, so 255 reaches 1023 and 128 becomes 514 (513.5
        // and a little, rounded).
        const int s = static_cast<int>(Nearest((c == 'R' ? r : c == 'G' ? g : b) * 1023L, 255));
        const int shift = 20 - 10 * k;
        word |= static_cast<unsigned long>(Mix(static_cast<int>(old >> shift & 1023), s, a))
                << shift;
      }
      for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(word >> (8 * k));
      return;
    }
    case ModelKind::kRgbBytes: {
      const std::size_t ia = f.order.find('A');
      // Read before the loop, because in ARGB and ABGR the alpha byte is overwritten first and the
      // colours after it still need the old value. A format without alpha counts as opaque, which
      // makes the formula below the same as Mix().
      const int da = ia == std::string::npos ? 255 : p[ia];
      for (std::size_t k = 0; k < f.order.size(); ++k) {
        const char c = f.order[k];
        const int s = c == 'R' ? r : c == 'G' ? g : b;
        if (c == 'X') {
          // The unused byte is the frame's.
        } else if (c == 'A') {
          p[k] = static_cast<std::uint8_t>(Nearest(a * 255 + da * (255 - a), 255));
        } else {
          // Straight alpha over: each colour weighted by its share of the result's alpha.
          const long total = a * 255 + da * (255 - a);
          // Over a fully transparent pixel the old colour has no weight and the result is s
          // itself. Over an opaque one the total is 255 * 255, an ordinary mix.
          p[k] = static_cast<std::uint8_t>(Nearest(s * a * 255L + p[k] * da * (255L - a), total));
        }
      }
      return;
    }
    // YUV samples are mixed by the callers, which know the component and its depth.
    case ModelKind::kYuv:
      return;
  }
}

}  // namespace

// Built on the first call and kept for the life of the program, so references into it stay valid.
const std::vector<ModelFormat>& ModelFormats() {
  static const std::vector<ModelFormat> formats = MakeFormats();
  return formats;
}

const ModelFormat& ModelFormatOf(textburn_format format) {
  for (const ModelFormat& f : ModelFormats())
    if (f.format == format) return f;
  throw std::logic_error("no model format");
}

// Converts in floating point and rounds once, at the end. Any matrix but BT.709 and BT.2020 is
// taken as BT.601, so callers settle AUTO first. White in limited range is 235, 128, 128 at 8 bits
// and 940, 512, 512 at 10.
ModelYcc ModelConvert(int r, int g, int b, textburn_matrix matrix, textburn_range range, int bits) {
  double kr = 0.299, kb = 0.114;  // BT.601
  if (matrix == TEXTBURN_MATRIX_BT709) kr = 0.2126, kb = 0.0722;
  if (matrix == TEXTBURN_MATRIX_BT2020) kr = 0.2627, kb = 0.0593;
  const double R = r / 255.0, G = g / 255.0, B = b / 255.0;
  const double Y = kr * R + (1 - kr - kb) * G + kb * B;
  const double Cb = (B - Y) / (2 * (1 - kb));
  const double Cr = (R - Y) / (2 * (1 - kr));
  const double n = std::pow(2.0, bits);
  // The upper limit is reached in full range: pure blue has Cb 0.5, which at 8 bits gives 127.5 +
  // 128, rounds to 256 and must come down to 255.
  auto clamp = [n](double v) {
    return static_cast<int>(std::min(std::max(std::floor(v + 0.5), 0.0), n - 1));
  };
  if (range == TEXTBURN_RANGE_FULL)
    return {clamp((n - 1) * Y), clamp((n - 1) * Cb + n / 2), clamp((n - 1) * Cr + n / 2)};
  const double k = n / 256;
  return {clamp(k * (219 * Y + 16)), clamp(k * (224 * Cb + 128)), clamp(k * (224 * Cr + 128))};
}

// Outside the image the coverage is 0, so blenders may ask for any pixel of the frame and images
// may hang over its edges. The index counts from firstRow, the place of the top row's first value
// in storage.
int ModelImage::At(int px, int py) const {
  if (px < x || py < y || px >= x + width || py >= y + height) return 0;
  return storage[static_cast<std::size_t>(firstRow + (py - y) * stride + (px - x))];
}

// The same seed and shape give the same bytes. Strides are kept positive in strides_ for offsets
// into storage; only the stride handed out in frame turns negative for a bottom-up frame. The
// blenders take matrix, range and palette index as arguments and do not read the ones set here.
ModelFrame::ModelFrame(const ModelFormat& f, int w, int h, int padding, bool up, std::uint32_t seed)
    : format(f), width(w), height(h), bottomUp(up) {
  std::mt19937 random(seed);
  frame.format = f.format;
  frame.width = w;
  frame.height = h;
  frame.matrix = TEXTBURN_MATRIX_AUTO;
  frame.range = TEXTBURN_RANGE_LIMITED;
  frame.palette_index = 10;
  const int bytes = f.IsYuv() ? f.sampleBytes : PixelBytes(f);
  // A row is as long as the furthest end of any component in the plane. YUY2 at width 5: luma ends
  // at byte 9, U at 10, V at 4 * 2 + 3 + 1 = 12, so the row is 12 bytes.
  for (int p = 0; p < f.planes; ++p) {
    std::size_t row = 0;
    for (const ModelComponent& c : f.components)
      if (c.plane == p)
        row =
            std::max<std::size_t>(row, c.offset + (SampleCount(w, c.across) - 1) * c.step + bytes);
    rowBytes_.push_back(row);
    strides_.push_back(static_cast<std::ptrdiff_t>(row) + padding);
    const int rows = Rows(p);
    // The last stored row has no padding after it, so the plane ends exactly where that row's
    // samples do.
    auto plane = std::make_unique<GuardedFrame>(strides_[p] * (rows - 1) + row, 0);
    // Mostly random bytes, some 0xFF so that opaque frame alpha occurs often.
    for (std::size_t k = 0; k < plane->size(); ++k)
      plane->data()[k] = random() % 4 == 0 ? 0xFF : static_cast<std::uint8_t>(random());
    // The frame's plane pointer is to the top row of the picture, which in a bottom-up frame is
    // the last one stored. It stays good after the move below, which hands over ownership without
    // moving the plane.
    const std::ptrdiff_t top = RowOffsetIn(rows, strides_[p], 0);
    frame.plane[p] = plane->data() + top;
    frame.stride[p] = up ? -strides_[p] : strides_[p];
    planes_.push_back(std::move(plane));
  }
}

// The component with the most vertical subsampling decides: an I420 frame 5 high has 5 rows of Y
// and 3 of U.
int ModelFrame::Rows(int plane) const {
  int down = 1;
  for (const ModelComponent& c : format.components)
    if (c.plane == plane) down = std::max(down, c.down);
  return SampleCount(height, down);
}

// Row 0 is the top of the picture; the result is an offset from the start of storage, never
// negative, which is what indexing a snapshot needs.
std::ptrdiff_t ModelFrame::RowOffsetIn(int rows, std::ptrdiff_t stride, int row) const {
  return (bottomUp ? rows - 1 - row : row) * stride;
}

std::ptrdiff_t ModelFrame::RowOffset(int plane, int row) const {
  return RowOffsetIn(Rows(plane), strides_[plane], row);
}

std::vector<std::vector<std::uint8_t>> ModelFrame::Snapshot() const {
  std::vector<std::vector<std::uint8_t>> planes;
  for (const auto& plane : planes_) planes.push_back(plane->Copy());
  return planes;
}

// Images are blended in list order, each over the result of those before. AUTO goes by height: 576
// is still BT.601, 577 is BT.709. The colour word holds red in its top byte and opacity in its
// lowest.
void ModelBlend(const ModelFrame& frame, textburn_matrix matrix, textburn_range range,
                int paletteIndex, const std::vector<ModelImage>& images,
                std::vector<std::vector<std::uint8_t>>& planes) {
  const ModelFormat& f = frame.format;
  if (matrix == TEXTBURN_MATRIX_AUTO)
    matrix = frame.height > 576 ? TEXTBURN_MATRIX_BT709 : TEXTBURN_MATRIX_BT601;
  for (const ModelImage& image : images) {
    const int r = image.colour >> 24, g = image.colour >> 16 & 0xFF, b = image.colour >> 8 & 0xFF;
    const int opacity = image.colour & 0xFF;
    const ModelYcc ycc = ModelConvert(r, g, b, matrix, range, f.Bits());
    for (const ModelComponent& c : f.components) {
      const int value = c.name == 'Y' ? ycc.y : c.name == 'U' ? ycc.cb : ycc.cr;
      for (int sy = 0; sy < SampleCount(frame.height, c.down); ++sy) {
        for (int sx = 0; sx < SampleCount(frame.width, c.across); ++sx) {
          // The pixels of the frame this sample stands for.
          int sum = 0, most = 0, n = 0;
          // Cut off at the frame's edge, so n counts only pixels that exist and a partial block's
          // mean is not thinned by missing ones.
          for (int py = sy * c.down; py < std::min(frame.height, (sy + 1) * c.down); ++py)
            for (int px = sx * c.across; px < std::min(frame.width, (sx + 1) * c.across); ++px) {
              const int cov = image.At(px, py);
              sum += cov;
              most = std::max(most, cov);
              ++n;
            }
          // One covered pixel of a 2x2 block (255, 0, 0, 0) has mean 64, and with opacity 128 an
          // alpha of 32. A mono image takes the largest coverage instead, giving 128.
          if (sum == 0) continue;
          // The block's mean coverage as a coverage value, times opacity.
          const int cover = image.mono ? most : static_cast<int>(Nearest(sum, n));
          const int a = static_cast<int>(Nearest(cover * opacity, 255));
          if (a == 0) continue;
          std::uint8_t* p = planes[c.plane].data() + frame.RowOffset(c.plane, sy) + c.offset +
                            static_cast<std::ptrdiff_t>(sx) * c.step;
          if (!f.IsYuv()) {
            BlendPixel(f, p, r, g, b, a, paletteIndex);
          } else if (f.sampleBytes == 1) {
            p[0] = static_cast<std::uint8_t>(Mix(p[0], value, a));
          } else if (f.high) {
            // The 10-bit value sits in the top of the word; a blended sample gets zeros in its low
            // six bits, while one that is skipped keeps whatever was there.
            PutWord(p, static_cast<unsigned>(Mix(static_cast<int>(Word(p) >> 6), value, a)) << 6);
          } else {
            // The word is mixed as read, with no mask to the format's depth.
            PutWord(p, static_cast<unsigned>(Mix(static_cast<int>(Word(p)), value, a)));
          }
        }
      }
    }
  }
}

// Four bytes a pixel, rows tightly packed from the top; null outside the image, which the blender
// treats like a transparent pixel.
const std::uint8_t* ModelColourImage::At(int px, int py) const {
  if (px < x || py < y || px >= x + width || py >= y + height) return nullptr;
  return rgba.data() + (static_cast<std::size_t>(py - y) * width + (px - x)) * 4;
}

// Each pixel has its own colour here, so chroma cannot be converted once and mixed by mean
// coverage as in ModelBlend(). The converted values are summed by weight over the block and
// divided once.
void ModelBlendColours(const ModelFrame& frame, textburn_matrix matrix, textburn_range range,
                       int paletteIndex, const ModelColourImage& image,
                       std::vector<std::vector<std::uint8_t>>& planes) {
  const ModelFormat& f = frame.format;
  if (matrix == TEXTBURN_MATRIX_AUTO)
    matrix = frame.height > 576 ? TEXTBURN_MATRIX_BT709 : TEXTBURN_MATRIX_BT601;
  for (const ModelComponent& c : f.components) {
    for (int sy = 0; sy < SampleCount(frame.height, c.down); ++sy) {
      for (int sx = 0; sx < SampleCount(frame.width, c.across); ++sx) {
        std::uint8_t* p = planes[c.plane].data() + frame.RowOffset(c.plane, sy) + c.offset +
                          static_cast<std::ptrdiff_t>(sx) * c.step;
        long weights = 0, weighted = 0, n = 0;
        for (int py = sy * c.down; py < std::min(frame.height, (sy + 1) * c.down); ++py) {
          for (int px = sx * c.across; px < std::min(frame.width, (sx + 1) * c.across); ++px) {
            ++n;
            const std::uint8_t* q = image.At(px, py);
            if (!q || q[3] == 0) continue;
            const int a = q[3];
            const int w = static_cast<int>(Nearest(a * image.opacity, 255));
            if (w == 0) continue;
            // Undoes premultiplied alpha: 64 at alpha 128 is 128 straight. The cap holds a colour
            // byte greater than its alpha to 255.
            auto straight = [a](int v) {
              return std::min(255, static_cast<int>(Nearest(v * 255, a)));
            };
            const int r = straight(q[0]), g = straight(q[1]), b = straight(q[2]);
            if (!f.IsYuv()) {
              // These formats have one pixel to a block, so the pixel is finished here and the
              // averaging below is passed over.
              BlendPixel(f, p, r, g, b, w, paletteIndex);
              continue;
            }
            const ModelYcc ycc = ModelConvert(r, g, b, matrix, range, f.Bits());
            weights += w;
            weighted += static_cast<long>(w) * (c.name == 'Y'   ? ycc.y
                                                : c.name == 'U' ? ycc.cb
                                                                : ycc.cr);
          }
        }
        if (!f.IsYuv() || weights == 0) continue;
        // Weight the image leaves unused goes to the frame's sample. With one opaque pixel of
        // four, value 235 over 16: (235 * 255 + 16 * 765) / 1020 is 70.75, so 71.
        auto mean = [&](int dst) {
          return static_cast<int>(Nearest(weighted + dst * (255 * n - weights), 255 * n));
        };
        if (f.sampleBytes == 1)
          p[0] = static_cast<std::uint8_t>(mean(p[0]));
        else if (f.high)
          PutWord(p, static_cast<unsigned>(mean(static_cast<int>(Word(p) >> 6))) << 6);
        else
          PutWord(p, static_cast<unsigned>(mean(static_cast<int>(Word(p)))));
      }
    }
  }
}

// Compares every byte of want, padding between rows included, so a stray write there is reported
// too. got must be at least as large. Returns an empty string when nothing differs.
std::string FirstDifference(const ModelFrame& frame,
                            const std::vector<std::vector<std::uint8_t>>& got,
                            const std::vector<std::vector<std::uint8_t>>& want) {
  for (std::size_t p = 0; p < want.size(); ++p) {
    for (std::size_t k = 0; k < want[p].size(); ++k) {
      if (got[p][k] == want[p][k]) continue;
      const std::ptrdiff_t stride = frame.Stride(static_cast<int>(p));
      const std::ptrdiff_t storedRow = static_cast<std::ptrdiff_t>(k) / stride;
      // Reported as a row of the picture, not of storage: in a bottom-up plane of 3 rows, the
      // first stored row is row 2.
      const std::ptrdiff_t row =
          frame.bottomUp ? frame.Rows(static_cast<int>(p)) - 1 - storedRow : storedRow;
      std::ostringstream out;
      out << frame.format.name << " " << frame.width << "x" << frame.height
          << (frame.bottomUp ? " bottom-up" : "") << ": plane " << p << " row " << row << " byte "
          << static_cast<std::ptrdiff_t>(k) - storedRow * stride << " is " << int(got[p][k])
          << ", model " << int(want[p][k]);
      return out.str();
    }
  }
  return "";
}

}  // namespace textburn::test
