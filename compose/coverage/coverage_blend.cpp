#include "compose/coverage/coverage_blend.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "compose/coverage/colour_space.h"
#include "compose/coverage/coverage_walk.h"
#include "compose/coverage/coverage_writer.h"
#include "compose/coverage/vectors.h"
#include "compose/kernel_variant.h"

namespace textburn {

namespace {

// Bytes a row of `plane` spans: up to the last byte of its last sample of every kind.
std::int64_t RowBytes(const FormatLayout& layout, std::int32_t width, int plane) {
  std::int64_t bytes = 0;
  auto reach = [&](const SampleSite& site, std::int64_t samples) {
    if (site.plane == plane)
      bytes = std::max(bytes, site.offset + (samples - 1) * site.step + site.size);
  };
  // Samples at no fixed step (v210): whole blocks, as the format lays them out.
  if (layout.pixel.step == 0 && plane < layout.planes && layout.block_width[plane] > 0)
    bytes = (std::int64_t{width} + layout.block_width[plane] - 1) / layout.block_width[plane] *
            layout.block_bytes[plane];
  reach(layout.pixel, width);
  if (layout.yuv) {
    const std::int64_t samples =
        (std::int64_t{width} + (1 << layout.chroma_x_shift) - 1) >> layout.chroma_x_shift;
    reach(layout.cb, samples);
    reach(layout.cr, samples);
  }
  return bytes;
}

// A row's pixels as bits, 64 to a word, pixel k at bit k % 64 of word k / 64.
std::size_t RowWords(std::int32_t width) { return (static_cast<std::size_t>(width) + 63) / 64; }

// Eight coverage bytes as the bits of those not zero and of those at 255, first byte lowest.
void ClassifyEight(const std::uint8_t* cov, unsigned* nonZero, unsigned* full) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  // Each byte's top bit gathered into bit k of the top byte: the products' bits never meet.
  constexpr std::uint64_t kGather = 0x0102040810204080u;
  std::uint64_t v;
  std::memcpy(&v, cov, sizeof v);
  const std::uint64_t set = (((v & kLow7) + kLow7) | v) & kHigh;
  const std::uint64_t clear = (((~v & kLow7) + kLow7) | ~v) & kHigh;
  *nonZero = static_cast<unsigned>(((set >> 7) * kGather) >> 56);
  *full = static_cast<unsigned>(((~clear & kHigh) >> 7) * kGather >> 56);
#else
  *nonZero = *full = 0;
  for (int k = 0; k < 8; ++k) {
    *nonZero |= unsigned{cov[k] != 0} << k;
    *full |= unsigned{cov[k] == 255} << k;
  }
#endif
}

// Fills RowWords(width) words of each: the row's pixels that are not zero, and those at 255.
void ClassifyRow(const std::uint8_t* cov, std::int32_t width, std::uint64_t* nonZero,
                 std::uint64_t* full) {
  for (std::int32_t base = 0; base < width; base += 64) {
    const std::int32_t n = std::min<std::int32_t>(64, width - base);
    const std::uint8_t* at = cov + base;
    std::uint64_t z = 0, f = 0;
    std::int32_t k = 0;
#if defined(TEXTBURN_COVERAGE_SSE2)
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi8(-1);
    auto classify16 = [&](const std::uint8_t* from, int shift, int keep) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      const auto zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
      const auto fulls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, ones)));
      z |= std::uint64_t{(~zeros & 0xFFFFu) >> shift} << keep;
      f |= std::uint64_t{fulls >> shift} << keep;
    };
    for (; k + 16 <= n; k += 16) classify16(at + k, 0, k);
    // The last few of a row at least 16 wide: the 16 bytes that end it, those before dropped.
    if (k < n && width >= 16) {
      classify16(at + n - 16, 16 - (n - k), k);
      k = n;
    }
#endif
    for (; k + 8 <= n; k += 8) {
      unsigned nz8, f8;
      ClassifyEight(at + k, &nz8, &f8);
      z |= std::uint64_t{nz8} << k;
      f |= std::uint64_t{f8} << k;
    }
    for (; k < n; ++k) {
      z |= std::uint64_t{at[k] != 0} << k;
      f |= std::uint64_t{at[k] == 255} << k;
    }
    nonZero[base / 64] = z;
    full[base / 64] = f;
  }
}

// A row's classes as the walk over words needs them: index 0 and the last two are
// padding, clear as pixels outside the row are; pixel k is bit k % 64 of word 1 + k / 64.
struct RowClasses {
  explicit RowClasses(std::int32_t width)
      : words(RowWords(width)),
        bits(2 * (words + 3), 0),
        nonZero(bits.data()),
        full(nonZero + words + 3) {}
  void Classify(const std::uint8_t* cov, std::int32_t width) {
    ClassifyRow(cov, width, nonZero + 1, full + 1);
  }
  std::size_t words;
  std::vector<std::uint64_t> bits;
  std::uint64_t* nonZero;
  std::uint64_t* full;
};

// Bit p of the result is bit p + k of the row whose words are `at` (k may be negative).
template <int K>
std::uint64_t Shifted(const std::uint64_t* at) {
  if constexpr (K > 0) return (at[0] >> K) | (at[1] << (64 - K));
  if constexpr (K < 0) return (at[0] << -K) | (at[-1] >> (64 + K));
  return at[0];
}

// The full pixels of word `at` that get spans of their own: those of full stretches at least
// four long, and those of runs that are full throughout (no partial pixel between the zeros
// either side).
std::uint64_t FullSpanPixels(const std::uint64_t* nonZero, const std::uint64_t* full) {
  const std::uint64_t f = full[0];
  const std::uint64_t m1 = Shifted<-1>(full), m2 = Shifted<-2>(full), m3 = Shifted<-3>(full);
  const std::uint64_t p1 = Shifted<1>(full), p2 = Shifted<2>(full), p3 = Shifted<3>(full);
  const std::uint64_t longStretch = (m2 & m1 & (m3 | p1)) | (p1 & p2 & (m1 | p3));
  const std::uint64_t zm1 = ~Shifted<-1>(nonZero), zm2 = ~Shifted<-2>(nonZero),
                      zm3 = ~Shifted<-3>(nonZero);
  const std::uint64_t zp1 = ~Shifted<1>(nonZero), zp2 = ~Shifted<2>(nonZero),
                      zp3 = ~Shifted<3>(nonZero);
  // Runs of one, two or three full pixels between zeros, the pixel at each place in them.
  const std::uint64_t wholeRun = (zm1 & zp1) | (zm1 & p1 & zp2) | (zm2 & m1 & zp1) |
                                 (zm1 & p1 & p2 & zp3) | (zm2 & m1 & p1 & zp2) |
                                 (zm3 & m2 & m1 & zp1);
  return f & (longStretch | wholeRun);
}

// Calls store(index, bit) for the set bits of `bits`, lowest first, with indices from `first`
// on; returns the index after the last.
template <typename Store>
std::size_t ForEachBit(std::uint64_t bits, std::size_t first, Store&& store) {
  std::size_t at = first;
  for (; bits != 0; ++at, bits &= bits - 1) store(at, __builtin_ctzll(bits));
  return at;
}

}  // namespace

const CoverageWriter* FindCoverageWriter(int format) {
#if defined(TEXTBURN_COVERAGE_HAS_AVX2)
  // The AVX2 build of the writers is the x86-64-v3 build of the kernels.
  if (ChosenKernelVariant() == KernelVariant::kX86_64V3) return FindAvx2CoverageWriter(format);
#endif
  return FindBaseCoverageWriter(format);
}

textburn_status PrepareBlendTarget(const textburn_frame& frame, BlendTarget* target,
                                   const char** message) {
  return PrepareBlendTarget(frame, kAllPlanes, target, message);
}

textburn_status PrepareBlendTarget(const textburn_frame& frame, unsigned planes,
                                   BlendTarget* target, const char** message) {
  auto fail = [message](textburn_status status, const char* why) {
    if (message) *message = why;
    return status;
  };
  if (!target) return fail(TEXTBURN_ERROR_ARGUMENT, "no blend target");
  const CoverageWriter* writer = FindCoverageWriter(RawValue(frame.format));
  if (!writer) return fail(TEXTBURN_ERROR_FORMAT, "unknown pixel format");
  if (frame.width <= 0 || frame.height <= 0)
    return fail(TEXTBURN_ERROR_FORMAT, "frame width and height must be positive");
  const int matrix = RawValue(frame.matrix);
  const int range = RawValue(frame.range);
  if (matrix < TEXTBURN_MATRIX_AUTO || matrix > TEXTBURN_MATRIX_BT2020)
    return fail(TEXTBURN_ERROR_ARGUMENT, "unknown colour matrix");
  if (range != TEXTBURN_RANGE_LIMITED && range != TEXTBURN_RANGE_FULL)
    return fail(TEXTBURN_ERROR_ARGUMENT, "unknown colour range");
  const int transfer = RawValue(frame.transfer);
  const int primaries = RawValue(frame.primaries);
  if (transfer < TEXTBURN_TRANSFER_SDR || transfer > TEXTBURN_TRANSFER_HLG)
    return fail(TEXTBURN_ERROR_ARGUMENT, "unknown transfer");
  if (primaries < TEXTBURN_PRIMARIES_AUTO || primaries > TEXTBURN_PRIMARIES_BT2020)
    return fail(TEXTBURN_ERROR_ARGUMENT, "unknown primaries");
  // Not a negated "in range" test, so that NaN is refused too.
  if (!(frame.white_nits >= 0 && frame.white_nits <= 10000))
    return fail(TEXTBURN_ERROR_ARGUMENT, "white must be 0 (the default) to 10000 cd/m2");
  if (writer == FindCoverageWriter(TEXTBURN_FORMAT_PAL8) &&
      (frame.palette_index < 0 || frame.palette_index > 255))
    return fail(TEXTBURN_ERROR_ARGUMENT, "palette index must be 0 to 255");
  const FormatLayout& layout = writer->layout;
  for (int p = 0; p < layout.planes; ++p) {
    if ((planes >> p & 1u) == 0) continue;
    if (!frame.plane[p]) return fail(TEXTBURN_ERROR_FORMAT, "a plane of the frame is missing");
    const std::ptrdiff_t stride = frame.stride[p];
    if (stride < 0 && !layout.bottom_up)
      return fail(TEXTBURN_ERROR_FORMAT,
                  "frames of this format must be top-down (positive strides)");
    // Without negating a signed value (the most negative has no positive), and only strides
    // that reach the last row with an address of the frame's.
    const std::uint64_t magnitude =
        stride < 0 ? 0 - static_cast<std::uint64_t>(stride) : static_cast<std::uint64_t>(stride);
    if (magnitude < static_cast<std::uint64_t>(RowBytes(layout, frame.width, p)))
      return fail(TEXTBURN_ERROR_FORMAT, "a stride of the frame is shorter than its rows");
    if (magnitude > static_cast<std::uint64_t>(PTRDIFF_MAX) / static_cast<unsigned>(frame.height))
      return fail(TEXTBURN_ERROR_FORMAT, "a stride of the frame is too long to reach its rows");
  }
  target->writer = writer;
  target->frame = frame;
  target->planes = planes & ((1u << layout.planes) - 1);
  target->matrix = ResolveMatrix(frame.matrix, frame.height);
  target->encoding = ResolveEncoding(frame, target->matrix);
  if (message) *message = "";
  return TEXTBURN_OK;
}

BlendColour PackBlendColour(const BlendTarget& target, textburn_rgba colour) {
  if (!target.writer) return {};
  return target.writer->Pack(target, colour);
}

void BlendImage(const BlendTarget& target, const CoverageImage& image, const BlendColour& colour) {
  if (!target.writer || target.planes == 0 || colour.alpha == 0 || !image.coverage ||
      image.width <= 0 || image.height <= 0)
    return;
  const textburn_frame& frame = target.frame;
  const std::int64_t x0 = std::max<std::int64_t>(image.x, 0);
  const std::int64_t y0 = std::max<std::int64_t>(image.y, 0);
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{image.x} + image.width, frame.width);
  const std::int64_t y1 =
      std::min<std::int64_t>(std::int64_t{image.y} + image.height, frame.height);
  if (x0 >= x1 || y0 >= y1) return;
  ClippedImage clipped;
  clipped.coverage = image.coverage + static_cast<std::ptrdiff_t>(y0 - image.y) * image.stride +
                     static_cast<std::ptrdiff_t>(x0 - image.x);
  clipped.stride = image.stride;
  clipped.x = static_cast<std::int32_t>(x0);
  clipped.y = static_cast<std::int32_t>(y0);
  clipped.width = static_cast<std::int32_t>(x1 - x0);
  clipped.height = static_cast<std::int32_t>(y1 - y0);
  clipped.mono = image.mono;
  clipped.spanX = static_cast<std::int32_t>(x0 - image.x);
  clipped.spanY = static_cast<std::int32_t>(y0 - image.y);
  clipped.clipsColumns = clipped.width != image.width;
  clipped.planes = target.planes;
  if (image.mono && image.runs && image.runRows && colour.alpha == 255) {
    clipped.runs = image.runs;
    clipped.runRows = image.runRows;
    target.writer->FillRuns(frame, clipped, colour);
    return;
  }
  if (image.spans && image.spanRows) {
    clipped.spans = image.spans;
    clipped.spanRows = image.spanRows;
  }
  target.writer->Blend(frame, clipped, colour);
}

namespace {

// Spans and runs are stored into elements already there (what the vector held before is
// scratch), with room for a word's worth past the `used` ones; cut to size at the end. The
// vector grows by a step at a time: its capacity stays from image to image, only the new
// elements are made. Returns its storage, which growing may have moved.
template <typename T>
T* RoomForAWord(std::vector<T>* stored, std::size_t used) {
  constexpr std::size_t kRoom = 64;
  constexpr std::size_t kGrowth = 256;
  if (stored->size() < used + kRoom) stored->resize(used + kRoom + kGrowth);
  return stored->data();
}

}  // namespace

void FindCoverageSpans(CoverageImage* image, std::vector<CoverageSpan>* spans,
                       std::vector<std::uint32_t>* rows) {
  const std::int32_t w = image->width;
  RowClasses classes(w);
  rows->resize(static_cast<std::size_t>(image->height) + 1);
  std::size_t starts = 0, ends = 0;
  for (std::int32_t r = 0; r < image->height; ++r) {
    (*rows)[static_cast<std::size_t>(r)] = static_cast<std::uint32_t>(ends);
    classes.Classify(image->coverage + static_cast<std::ptrdiff_t>(r) * image->stride, w);
    std::uint64_t previousFull = 0;
    // The word past the row's last holds the end of a span reaching the row's end.
    for (std::size_t j = 1; j <= classes.words + 1; ++j) {
      const std::uint64_t* nonZero = classes.nonZero + j;
      const std::uint64_t* full = classes.full + j;
      if ((nonZero[0] | (nonZero[-1] >> 63)) == 0) {
        previousFull = 0;
        continue;
      }
      CoverageSpan* const out = RoomForAWord(spans, starts);
      // A span starts where a pixel's class (zero, partial, full span) changes to one not
      // zero, and ends where it changes from one not zero.
      const std::uint64_t fullSpan = FullSpanPixels(nonZero, full);
      const std::uint64_t before = Shifted<-1>(nonZero);
      const std::uint64_t change =
          (nonZero[0] ^ before) | (fullSpan ^ ((fullSpan << 1) | (previousFull >> 63)));
      previousFull = fullSpan;
      const auto base = static_cast<std::int32_t>((j - 1) * 64);
      starts = ForEachBit(change & nonZero[0], starts, [=](std::size_t i, int bit) {
        out[i].start = base + bit;
        out[i].full = (fullSpan >> bit & 1) != 0;
      });
      ends = ForEachBit(change & before, ends,
                        [=](std::size_t i, int bit) { out[i].end = base + bit; });
    }
  }
  (*rows)[static_cast<std::size_t>(image->height)] = static_cast<std::uint32_t>(ends);
  spans->resize(ends);
  image->spans = spans->data();
  image->spanRows = rows->data();
}

bool FindCoverageRuns(CoverageImage* image, std::vector<GlyphRun>* runs,
                      std::vector<std::int32_t>* rows) {
  image->runs = nullptr;
  image->runRows = nullptr;
  const std::int32_t w = image->width;
  RowClasses classes(w);
  rows->resize(static_cast<std::size_t>(image->height) + 1);
  std::size_t starts = 0, ends = 0;
  for (std::int32_t r = 0; r < image->height; ++r) {
    (*rows)[static_cast<std::size_t>(r)] = static_cast<std::int32_t>(ends);
    classes.Classify(image->coverage + static_cast<std::ptrdiff_t>(r) * image->stride, w);
    for (std::size_t j = 1; j <= classes.words + 1; ++j) {
      const std::uint64_t* nonZero = classes.nonZero + j;
      if ((nonZero[0] | (nonZero[-1] >> 63)) == 0) continue;
      if (nonZero[0] != classes.full[j]) {
        runs->clear();
        rows->clear();
        return false;
      }
      GlyphRun* const out = RoomForAWord(runs, starts);
      const std::uint64_t before = Shifted<-1>(nonZero);
      const auto base = static_cast<std::int32_t>((j - 1) * 64);
      starts = ForEachBit(nonZero[0] & ~before, starts,
                          [=](std::size_t i, int bit) { out[i].start = base + bit; });
      ends = ForEachBit(before & ~nonZero[0], ends,
                        [=](std::size_t i, int bit) { out[i].end = base + bit; });
    }
  }
  (*rows)[static_cast<std::size_t>(image->height)] = static_cast<std::int32_t>(ends);
  runs->resize(ends);
  image->runs = runs->data();
  image->runRows = rows->data();
  return true;
}

}  // namespace textburn
