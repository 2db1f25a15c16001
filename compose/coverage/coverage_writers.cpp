// The writer family: per format, how a colour is packed and how one covered sample is blended.
// The walks in coverage_walk.h and chroma_walk.h find the samples; nothing here loops over anything
// but a run.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compose/coverage/chroma_mix.h"
#include "compose/coverage/chroma_walk.h"
#include "compose/coverage/colour_space.h"
#include "compose/coverage/colour_walk.h"
#include "compose/coverage/coverage_walk.h"
#include "compose/coverage/coverage_writer.h"
#include "compose/coverage/luma_runs.h"
#include "compose/coverage/mono_runs.h"
#include "compose/coverage/rgb_blocks.h"
#include "compose/coverage/uniform_mix.h"
#include "compose/coverage/wide_runs.h"
#include "compose/coverage/wide_v210.h"
#include "compose/coverage/wide_y210.h"
#include "compose/span_fill.h"

#ifndef TEXTBURN_COVERAGE_WRITERS
#define TEXTBURN_COVERAGE_WRITERS FindBaseCoverageWriter
#endif

namespace textburn {

namespace {

using coverage::Mix;
using coverage::MixWide;
using coverage::Weight;

BlendColour PackRgb(textburn_rgba colour) {
  BlendColour packed;
  packed.sample[0] = static_cast<std::uint8_t>(colour >> 8);   // blue
  packed.sample[1] = static_cast<std::uint8_t>(colour >> 16);  // green
  packed.sample[2] = static_cast<std::uint8_t>(colour >> 24);  // red
  packed.alpha = static_cast<std::uint8_t>(colour);
  return packed;
}

// Blends an image with a writer's blocks of 16 pixels (see rgb_blocks.h), row by row, so that a
// run knows how far its row reaches. Neighbouring spans are mixed as one run unless they are
// long stretches of full coverage; a run shorter than a block is mixed as the block of 16
// pixels that holds it inside the row, and the runs after it that the same block holds are
// stored from it without mixing again. Long full stretches are filled by fill(pixel, count) at
// full opacity and mixed at one weight below it (where the blocks can: not over alpha).
template <int Bytes, typename Blocks, typename Fill>
void BlendByBlocks(const textburn_frame& frame, const SampleSite& site, const ClippedImage& image,
                   const Blocks& blocks, unsigned opacity, Fill&& fill) {
  constexpr std::int32_t kBlock = Blocks::kPixels;
  const std::int32_t width = image.width;
  for (std::int32_t r = 0; r < image.height; ++r) {
    ClippedImage row = image;
    row.coverage = image.coverage + static_cast<std::ptrdiff_t>(r) * image.stride;
    row.y = image.y + r;
    row.height = 1;
    row.spanY = image.spanY + r;
    std::uint8_t* const rowPixels =
        coverage::RowOf(frame, site, row.y) + static_cast<std::ptrdiff_t>(image.x) * Bytes;
    auto at = [&](std::int32_t x) { return rowPixels + static_cast<std::ptrdiff_t>(x) * Bytes; };
    alignas(32) std::uint8_t mixed[Blocks::kBlockBytes];
    std::int32_t mixedFrom = -2 * kBlock;  // the first pixel of `mixed`: none yet
    // Pixels [start, end) of the row from `mixed`, or one by one where the frame's alpha
    // is not opaque.
    auto storeMixed = [&](std::int32_t start, std::int32_t end) __attribute__((always_inline)) {
      if (!blocks.Opaque(at(mixedFrom), start - mixedFrom, end - start))
        return blocks.Pixels(at(start), row.coverage + start, end - start);
      coverage::CopyShort(at(start), mixed + (start - mixedFrom) * Bytes,
                          static_cast<std::size_t>(end - start) * Bytes);
    };
    auto mixRun = [&](std::int32_t start, std::int32_t end) {
      if (width < kBlock) return blocks.Pixels(at(start), row.coverage + start, end - start);
      if (start >= mixedFrom && end <= mixedFrom + kBlock) return storeMixed(start, end);
      std::int32_t k = start;
      for (; end - k >= kBlock; k += kBlock) {
        if (blocks.Opaque(at(k), 0, kBlock))
          blocks.Mix(at(k), row.coverage + k, at(k));
        else
          blocks.Pixels(at(k), row.coverage + k, kBlock);
      }
      if (k == end) return;
      // The block from k if the row holds it, else the row's last: it holds [k, end).
      const std::int32_t from = coverage::Min(k, width - kBlock);
      // Not worth mixing where the frame's alpha makes every pixel a composite of its own.
      if (!blocks.Opaque(at(from), k - from, end - k))
        return blocks.Pixels(at(k), row.coverage + k, end - k);
      mixedFrom = from;
      blocks.Mix(at(mixedFrom), row.coverage + mixedFrom, mixed);
      storeMixed(k, end);
    };
    std::int32_t runStart = 0, runEnd = 0;  // the run waiting to be mixed, if not empty
    coverage::WalkPixels(
        frame, site, row,
        [&](std::uint8_t * p, const std::uint8_t* cov, std::int32_t n, bool full)
            __attribute__((always_inline)) {
              const auto start = static_cast<std::int32_t>(cov - row.coverage);
              const bool alone = full && n >= kBlock && (opacity == 255 || Blocks::kUniform);
              if (!alone && start == runEnd && runEnd > runStart) {
                runEnd = start + n;
                return;
              }
              if (runEnd > runStart) mixRun(runStart, runEnd);
              runStart = runEnd = start;
              if (!alone) {
                runEnd = start + n;
              } else if (opacity == 255) {
                fill(p, n);
              } else if constexpr (Blocks::kUniform) {
                blocks.MixUniform(p, static_cast<std::size_t>(n) * Bytes);
              }
            });
    if (runEnd > runStart) mixRun(runStart, runEnd);
  }
}

// Blends an image block by block along each row: a block of coverage is mixed whole and its
// covered pixels stored from the result by the runs of its mask, with no search for runs. For
// images without spans (their text changes every frame, so finding them would cost more than
// they save) and glyphs' images whose spans are short. Only where the blocks mix by vectors:
// else mixing every block costs more than the runs.
template <int Bytes, typename Blocks>
void BlendByRowBlocks(const textburn_frame& frame, const SampleSite& site,
                      const ClippedImage& image, const Blocks& blocks) {
  coverage::WalkRowBlocks(
      frame, site, image,
      [&](std::uint8_t * p, const std::uint8_t* cov, unsigned mask) __attribute__((always_inline)) {
        if constexpr (Blocks::kMaskedStore) {
          return blocks.MixStore(p, cov, mask);
        }
        const int first = __builtin_ctz(mask);
        const int last = 31 - __builtin_clz(mask);
        if (!blocks.Opaque(p, first, last + 1 - first)) {
          coverage::ForEachBitRun(mask, [&](int start, int end) {
            blocks.Pixels(p + start * Bytes, cov + start, end - start);
          });
          return;
        }
        if (mask == 0xFFFFu) return blocks.Mix(p, cov, p);
        alignas(32) std::uint8_t mixed[Blocks::kBlockBytes];
        blocks.Mix(p, cov, mixed);
        // Mix stores the block as a 32-byte vector and the rest: each run is copied in pieces
        // split at byte 32, so that every load lies within one of those stores and is forwarded
        // from it instead of waiting for both to reach the cache (the BGR24 caption of
        // bench/paint-bound: 0.84 to 0.97 of the time).
        coverage::ForEachBitRun(
            mask, [&](int start, int end) __attribute__((always_inline)) {
              const int from = start * Bytes, to = end * Bytes;
              if (from < 32)
                coverage::CopyShort<32>(p + from, mixed + from,
                                        static_cast<std::size_t>(coverage::Min(to, 32) - from));
              if (to > 32) {
                const int at = coverage::Max(from, 32);
                coverage::CopyShort<32>(p + at, mixed + at, static_cast<std::size_t>(to - at));
              }
            });
      },
      [&](std::uint8_t* p, const std::uint8_t* cov, std::int32_t n) {
        coverage::ForEachNonZeroRun(cov, n, [&](std::int32_t start, std::int32_t count) {
          blocks.Pixels(p + start * Bytes, cov + start, count);
        });
      });
}

// The colour as the code values of an R'G'B' frame's signal: as given in SDR frames, encoded
// by the transfer in PQ and HLG ones (8-bit samples hold the signal only roughly).
textburn_rgba EncodedRgba(const BlendTarget& target, textburn_rgba colour) {
  if (target.encoding.transfer == TEXTBURN_TRANSFER_SDR) return colour;
  std::uint8_t r, g, b;
  ToCodeValues(
      ToSignal(static_cast<std::uint8_t>(colour >> 24), static_cast<std::uint8_t>(colour >> 16),
               static_cast<std::uint8_t>(colour >> 8), target.encoding),
      &r, &g, &b);
  return (textburn_rgba{r} << 24) | (textburn_rgba{g} << 16) | (textburn_rgba{b} << 8) |
         (colour & 0xFF);
}

// The colour as the frame's Y', Cb and Cr samples at `bits` bits, and its opacity.
BlendColour PackYCbCr(const BlendTarget& target, textburn_rgba colour, unsigned bits) {
  const SignalRgb signal =
      ToSignal(static_cast<std::uint8_t>(colour >> 24), static_cast<std::uint8_t>(colour >> 16),
               static_cast<std::uint8_t>(colour >> 8), target.encoding);
  const YCbCr ycc = ToYCbCr(signal, target.matrix, target.frame.range, bits);
  BlendColour packed;
  packed.sample[0] = ycc.y;
  packed.sample[1] = ycc.cb;
  packed.sample[2] = ycc.cr;
  packed.alpha = static_cast<std::uint8_t>(colour);
  return packed;
}

// Palette indices cannot be blended: only pixels of full weight take the index.
class IndexedWriter final : public CoverageWriter {
 public:
  using CoverageWriter::CoverageWriter;

  BlendColour Pack(const BlendTarget& target, textburn_rgba colour) const override {
    BlendColour packed;
    packed.sample[0] = static_cast<std::uint16_t>(target.frame.palette_index & 0xFF);
    packed.alpha = static_cast<std::uint8_t>(colour);
    return packed;
  }

  void Blend(const textburn_frame& frame, const ClippedImage& image,
             const BlendColour& colour) const override {
    if (colour.alpha != 255) return;
    const auto index = static_cast<std::uint8_t>(colour.sample[0]);
    coverage::WalkPixels(
        frame, layout.pixel, image,
        [index](std::uint8_t* p, const std::uint8_t* cov, std::int32_t n, bool full) {
          if (full) {
            std::memset(p, index, static_cast<std::size_t>(n));
            return;
          }
          for (std::int32_t i = 0; i < n; ++i)
            if (cov[i] == 255) p[i] = index;
        });
  }

  void FillRuns(const textburn_frame& frame, const ClippedImage& image,
                const BlendColour& colour) const override {
    SpanPattern pattern;
    pattern.bytes[0] = static_cast<std::uint8_t>(colour.sample[0]);
    pattern.Repeat(1);
    MonoRunFill(1)(coverage::ImageRuns(frame, layout.pixel, image), pattern);
  }

  void BlendColours(const textburn_frame& frame, const ClippedColours& image,
                    unsigned opacity) const override {
    coverage::WalkColourPixels(frame, layout.pixel, image, opacity,
                               [](std::uint8_t* p, std::int32_t, const BlendColour& c, unsigned a) {
                                 if (a == 255) p[0] = static_cast<std::uint8_t>(c.sample[0]);
                               });
  }
};

// Little-endian 16-bit words. The colour's fields are the plug-in's (channels truncated to 5
// or 6 bits), and blending mixes each field in its own bits, so a pixel of full weight holds
// exactly the plug-in's word. The unused top bit of 5-5-5 is cleared by a full-weight pixel,
// as the plug-in's store does, and kept by any other.
template <bool Green6>
class Packed16Writer final : public CoverageWriter {
 public:
  using CoverageWriter::CoverageWriter;

  static constexpr unsigned kGreenBits = coverage::Packed16Blocks<Green6>::kGreenBits;

  BlendColour Pack(const BlendTarget& target, textburn_rgba colour) const override {
    colour = EncodedRgba(target, colour);
    BlendColour packed;
    const unsigned r = (colour >> 24) >> 3;
    const unsigned g = ((colour >> 16) & 0xFF) >> (8 - kGreenBits);
    const unsigned b = ((colour >> 8) & 0xFF) >> 3;
    packed.sample[0] = static_cast<std::uint16_t>(b);
    packed.sample[1] = static_cast<std::uint16_t>(g);
    packed.sample[2] = static_cast<std::uint16_t>(r);
    packed.packed = static_cast<std::uint16_t>((r << (5 + kGreenBits)) | (g << 5) | b);
    packed.alpha = static_cast<std::uint8_t>(colour);
    return packed;
  }

  void Blend(const textburn_frame& frame, const ClippedImage& image,
             const BlendColour& colour) const override {
    const unsigned opacity = colour.alpha;
    const coverage::Packed16Blocks<Green6> blocks(colour.sample[2], colour.sample[1],
                                                  colour.sample[0], opacity);
    SpanPattern pattern;
    pattern.bytes[0] = static_cast<std::uint8_t>(colour.packed);
    pattern.bytes[1] = static_cast<std::uint8_t>(colour.packed >> 8);
    pattern.Repeat(2);
    BlendByBlocks<2>(frame, layout.pixel, image, blocks, opacity,
                     [&](std::uint8_t* p, std::int32_t n) { FillSpan<2>(p, n, pattern); });
  }

  void FillRuns(const textburn_frame& frame, const ClippedImage& image,
                const BlendColour& colour) const override {
    SpanPattern pattern;
    pattern.bytes[0] = static_cast<std::uint8_t>(colour.packed);
    pattern.bytes[1] = static_cast<std::uint8_t>(colour.packed >> 8);
    pattern.Repeat(2);
    MonoRunFill(2)(coverage::ImageRuns(frame, layout.pixel, image), pattern);
  }

  void BlendColours(const textburn_frame& frame, const ClippedColours& image,
                    unsigned opacity) const override {
    static constexpr std::uint8_t kFull = 255;
    coverage::WalkColourPixels(frame, layout.pixel, image, opacity,
                               [](std::uint8_t* p, std::int32_t, const BlendColour& c, unsigned a) {
                                 coverage::Packed16Blocks<Green6>(c.sample[2], c.sample[1],
                                                                  c.sample[0], a)
                                     .Pixels(p, &kFull, 1);
                               });
  }
};

using coverage::Fourth;

// Stores the colour's three bytes in each of `count` 4-byte pixels from `p`, the fourth byte of
// each (at `keep`'s bits) left as the frame has it.
inline void FillKeepingFourth(std::uint8_t* p, std::int32_t count, std::uint32_t colour,
                              std::uint32_t keep) {
  for (std::int32_t i = 0; i < count; ++i, p += 4) {
    std::uint32_t pixel;
    std::memcpy(&pixel, p, 4);
    pixel = (pixel & keep) | colour;
    std::memcpy(p, &pixel, 4);
  }
}

// 8-bit channels at byte offsets R, G, B (and E for the fourth byte) of a Bytes-byte pixel.
// The unused byte is never written: it stays the frame's (where a host may keep an alpha of
// its own), unlike the plug-in's 32-bit store, which clears it. Alpha composites over the
// frame's: the result's alpha is a + dst_a (1 - a) and its colour the straight-alpha mean of
// both, so a pixel of full weight is the colour, opaque.
template <int Bytes, int R, int G, int B, int E, Fourth Kind>
class RgbWriter final : public CoverageWriter {
 public:
  using CoverageWriter::CoverageWriter;

  BlendColour Pack(const BlendTarget& target, textburn_rgba colour) const override {
    return PackRgb(EncodedRgba(target, colour));
  }

  void Blend(const textburn_frame& frame, const ClippedImage& image,
             const BlendColour& colour) const override {
    const unsigned opacity = colour.alpha;
    using Blocks = coverage::RgbBlocks<Bytes, R, G, B, E, Kind>;
    const Blocks blocks(colour.sample[2], colour.sample[1], colour.sample[0], opacity);
    // Full weight gives the colour whatever the frame held (opaque, where it has alpha).
    const SpanPattern pattern = FullPattern(colour);
    if (Blocks::kVectorMix && !coverage::LongSpans(image)) {
      BlendByRowBlocks<Bytes>(frame, layout.pixel, image, blocks);
    } else if constexpr (Kind == Fourth::kUnused) {
      std::uint32_t word;
      std::memcpy(&word, pattern.bytes, 4);
      BlendByBlocks<Bytes>(
          frame, layout.pixel, image, blocks, opacity,
          [word](std::uint8_t* p, std::int32_t n) { FillKeepingFourth(p, n, word, FourthBits()); });
    } else {
      BlendByBlocks<Bytes>(
          frame, layout.pixel, image, blocks, opacity,
          [&](std::uint8_t* p, std::int32_t n) { FillSpan<Bytes>(p, n, pattern); });
    }
  }

  void FillRuns(const textburn_frame& frame, const ClippedImage& image,
                const BlendColour& colour) const override {
    const SpanPattern pattern = FullPattern(colour);
    const MaskRuns runs = coverage::ImageRuns(frame, layout.pixel, image);
    if constexpr (Kind == Fourth::kUnused) {
      // The plug-in's run kernels store whole pixels: these keep the fourth byte instead.
      std::uint32_t word;
      std::memcpy(&word, pattern.bytes, 4);
      ForEachMaskRun(runs, 4, [word](std::uint8_t* p, std::int32_t n) {
        FillKeepingFourth(p, n, word, FourthBits());
      });
    } else {
      MonoRunFill(Bytes)(runs, pattern);
    }
  }

  void BlendColours(const textburn_frame& frame, const ClippedColours& image,
                    unsigned opacity) const override {
    coverage::WalkColourPixels(frame, layout.pixel, image, opacity,
                               [](std::uint8_t* p, std::int32_t, const BlendColour& c, unsigned a) {
                                 const unsigned sr = c.sample[2], sg = c.sample[1],
                                                sb = c.sample[0];
                                 // Most of a colour glyph: the colour whatever was there.
                                 if (a == 255) {
                                   p[R] = static_cast<std::uint8_t>(sr);
                                   p[G] = static_cast<std::uint8_t>(sg);
                                   p[B] = static_cast<std::uint8_t>(sb);
                                   if constexpr (Kind == Fourth::kAlpha) p[E] = 255;
                                   return;
                                 }
                                 if constexpr (Kind == Fourth::kAlpha) {
                                   if (p[E] != 255 && a != 255)
                                     return coverage::CompositeOver<R, G, B, E>(p, a, sr, sg, sb);
                                   p[E] = 255;
                                 }
                                 p[R] = coverage::Mix(p[R], sr, a);
                                 p[G] = coverage::Mix(p[G], sg, a);
                                 p[B] = coverage::Mix(p[B], sb, a);
                               });
  }

 private:
  // The colour as a pixel of full weight holds it: alpha opaque, the unused byte 0 (and masked
  // off by FourthBits when stored).
  static SpanPattern FullPattern(const BlendColour& colour) {
    SpanPattern pattern;
    pattern.bytes[R] = static_cast<std::uint8_t>(colour.sample[2]);
    pattern.bytes[G] = static_cast<std::uint8_t>(colour.sample[1]);
    pattern.bytes[B] = static_cast<std::uint8_t>(colour.sample[0]);
    if constexpr (Kind == Fourth::kAlpha) pattern.bytes[E] = 255;
    pattern.Repeat(Bytes);
    return pattern;
  }
  // The bits of a 4-byte pixel, as loaded from memory, that hold the fourth byte.
  static std::uint32_t FourthBits() {
    std::uint8_t bytes[4] = {};
    bytes[E] = 0xFF;
    std::uint32_t bits;
    std::memcpy(&bits, bytes, 4);
    return bits;
  }
};

// Three 10-bit channels in a little-endian 32-bit word: red at RedShift, green at 10, blue at
// BlueShift, each mixed in its own bits. The top two bits (unused, or GStreamer's 2-bit alpha)
// are kept as the frame has them: two bits cannot hold an anti-aliased edge's coverage (a
// composite would band every edge into four steps), and hosts hand these formats over for
// opaque video.
template <int RedShift, int BlueShift>
class Rgb10Writer final : public CoverageWriter {
 public:
  using CoverageWriter::CoverageWriter;

  BlendColour Pack(const BlendTarget& target, textburn_rgba colour) const override {
    std::uint16_t code[3];
    ToCodeValues(
        ToSignal(static_cast<std::uint8_t>(colour >> 24), static_cast<std::uint8_t>(colour >> 16),
                 static_cast<std::uint8_t>(colour >> 8), target.encoding),
        10, code);
    BlendColour packed;
    packed.sample[0] = code[2];  // blue
    packed.sample[1] = code[1];  // green
    packed.sample[2] = code[0];  // red
    packed.alpha = static_cast<std::uint8_t>(colour);
    return packed;
  }

  void Blend(const textburn_frame& frame, const ClippedImage& image,
             const BlendColour& colour) const override {
    const unsigned opacity = colour.alpha;
    const unsigned fullWeight = Weight(255, opacity);
    coverage::WalkPixels(frame, layout.pixel, image,
                         [=](std::uint8_t* p, const std::uint8_t* cov, std::int32_t n, bool full) {
                           for (std::int32_t i = 0; i < n; ++i, p += 4) {
                             const unsigned a = full ? fullWeight : Weight(cov[i], opacity);
                             if (a == 0) continue;
                             Store(p, Mixed(Load(p), colour, a));
                           }
                         });
  }

  void FillRuns(const textburn_frame& frame, const ClippedImage& image,
                const BlendColour& colour) const override {
    const std::uint32_t pixel = std::uint32_t{colour.sample[2]} << RedShift |
                                std::uint32_t{colour.sample[1]} << 10 |
                                std::uint32_t{colour.sample[0]} << BlueShift;
    ForEachMaskRun(coverage::ImageRuns(frame, layout.pixel, image), 4,
                   [pixel](std::uint8_t* p, std::int32_t n) {
                     for (std::int32_t i = 0; i < n; ++i, p += 4)
                       Store(p, (Load(p) & kKept) | pixel);
                   });
  }

  void BlendColours(const textburn_frame& frame, const ClippedColours& image,
                    unsigned opacity) const override {
    coverage::WalkColourPixels(frame, layout.pixel, image, opacity,
                               [](std::uint8_t* p, std::int32_t, const BlendColour& c, unsigned a) {
                                 Store(p, Mixed(Load(p), c, a));
                               });
  }

 private:
  static constexpr std::uint32_t kKept = 0xC0000000u;
  // The word with each channel mixed towards the colour's by `a`, the top bits kept.
  static std::uint32_t Mixed(std::uint32_t word, const BlendColour& colour, unsigned a) {
    auto mix = [&](int shift, unsigned value) {
      return std::uint32_t{MixWide((word >> shift) & 1023u, value, a)} << shift;
    };
    return (word & kKept) | mix(RedShift, colour.sample[2]) | mix(10, colour.sample[1]) |
           mix(BlueShift, colour.sample[0]);
  }
  static std::uint32_t Load(const std::uint8_t* p) {
    return p[0] | (p[1] << 8u) | (p[2] << 16u) | (std::uint32_t{p[3]} << 24u);
  }
  static void Store(std::uint8_t* p, std::uint32_t word) {
    p[0] = static_cast<std::uint8_t>(word);
    p[1] = static_cast<std::uint8_t>(word >> 8);
    p[2] = static_cast<std::uint8_t>(word >> 16);
    p[3] = static_cast<std::uint8_t>(word >> 24);
  }
};

// Samples of one byte.
struct Sample8 {
  static constexpr bool kWide = false;
  static unsigned Load(const std::uint8_t* p) { return p[0]; }
  static void Store(std::uint8_t* p, unsigned v) { p[0] = static_cast<std::uint8_t>(v); }
};

// 16-bit little-endian words holding the sample in their low bits.
struct SampleLow16 {
  static constexpr bool kWide = true;
  static constexpr bool kHigh10 = false;
  static unsigned Load(const std::uint8_t* p) { return p[0] | (p[1] << 8u); }
  static void Store(std::uint8_t* p, unsigned v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
  }
};

// 16-bit little-endian words holding 10 bits at the top; a written sample's low bits are 0, so
// a sample of weight 0 is left alone rather than stored.
struct SampleHigh10 {
  static constexpr bool kWide = true;
  static constexpr bool kHigh10 = true;
  static unsigned Load(const std::uint8_t* p) { return (p[0] | (p[1] << 8u)) >> 6; }
  static void Store(std::uint8_t* p, unsigned v) { SampleLow16::Store(p, v << 6); }
};

// The kinds of sample a paint writes: all of them, unless the host paints some of the frame's
// planes only (those it holds), when the kinds in the others are left alone.
struct PaintedSamples {
  PaintedSamples(const FormatLayout& layout, unsigned planes)
      : luma((planes >> layout.pixel.plane & 1u) != 0),
        cb(layout.yuv && (planes >> layout.cb.plane & 1u) != 0),
        cr(layout.yuv && (planes >> layout.cr.plane & 1u) != 0) {}
  bool luma;
  bool cb;
  bool cr;
};

// Luma per pixel, LumaStep bytes apart, and, where the layout has chroma, Cb and Cr per block.
template <typename Sample, int LumaStep>
class YuvWriter final : public CoverageWriter {
 public:
  using CoverageWriter::CoverageWriter;

  BlendColour Pack(const BlendTarget& target, textburn_rgba colour) const override {
    return PackYCbCr(target, colour, layout.bits);
  }

  void Blend(const textburn_frame& frame, const ClippedImage& image,
             const BlendColour& colour) const override {
    const unsigned opacity = colour.alpha;
    const unsigned sy = colour.sample[0];
    const unsigned scb = colour.sample[1];
    const unsigned scr = colour.sample[2];
    const PaintedSamples painted(layout, image.planes);
#if defined(TEXTBURN_COVERAGE_SSE2)
    if constexpr (Sample::kWide && LumaStep == 4) {
      // Y210's luma and chroma words in one pass.
      if constexpr (Sample::kHigh10) {
        if (painted.luma && painted.cb && painted.cr && layout.cb.offset == 2 &&
            layout.cr.offset == 6) {
          const unsigned yCbCr[3] = {sy, scb, scr};
          return coverage::BlendY210(frame, image, opacity, yCbCr);
        }
      }
    }
#endif
    if (painted.luma) {
      if constexpr (Sample::kWide)
        LumaWide(frame, image, opacity, sy);
      else
        Luma8(frame, image, opacity, sy);
    }
    if (painted.cb && painted.cr) {
      if constexpr (Sample::kWide)
        ChromaWide(frame, image, opacity, scb, scr);
      else
        Chroma8(frame, image, opacity, scb, scr);
    } else if (painted.cb || painted.cr) {
      ChromaPlane(frame, image, opacity, painted.cb ? layout.cb : layout.cr,
                  painted.cb ? scb : scr);
    }
  }

  // Luma filled run by run, chroma over the blocks the runs reach: samples of full weight take
  // the colour's value whatever they held.
  void FillRuns(const textburn_frame& frame, const ClippedImage& image,
                const BlendColour& colour) const override {
    constexpr std::size_t kSample = Sample::kWide ? 2 : 1;
    const unsigned sy = colour.sample[0];
    const PaintedSamples painted(layout, image.planes);
    const MaskRuns luma = coverage::ImageRuns(frame, layout.pixel, image);
    if (!painted.luma) {
      // A paint of the chroma planes alone.
    } else if constexpr (LumaStep == kSample) {
      SpanPattern pattern;
      Sample::Store(pattern.bytes, sy);
      pattern.Repeat(kSample);
      MonoRunFill(kSample)(luma, pattern);
    } else {
      ForEachMaskRun(luma, LumaStep, [sy](std::uint8_t* p, std::int32_t n) {
        for (std::int32_t i = 0; i < n; ++i) Sample::Store(p + i * LumaStep, sy);
      });
    }
    if (!painted.cb && !painted.cr) return;
    if (!painted.cb || !painted.cr) {
      // One plane of planar chroma.
      const SampleSite& site = painted.cb ? layout.cb : layout.cr;
      SpanPattern pattern;
      Sample::Store(pattern.bytes, painted.cb ? colour.sample[1] : colour.sample[2]);
      pattern.Repeat(kSample);
      coverage::ForEachRunChroma(frame, OnePlane(site), image,
                                 [&](std::uint8_t* p, std::uint8_t*, std::int32_t n) {
                                   FillSpan<kSample>(p, n, pattern);
                                 });
      return;
    }

    const SampleSite& cb = layout.cb;
    const SampleSite& cr = layout.cr;
    const unsigned scb = colour.sample[1];
    const unsigned scr = colour.sample[2];
    const bool planar = cb.step == kSample && cr.step == kSample;
    const bool paired = cb.plane == cr.plane && cb.step == 2 * kSample && cr.step == 2 * kSample &&
                        (cb.offset + kSample == cr.offset || cr.offset + kSample == cb.offset);
    SpanPattern cbPattern, crPattern, pairPattern;
    Sample::Store(cbPattern.bytes, scb);
    cbPattern.Repeat(kSample);
    Sample::Store(crPattern.bytes, scr);
    crPattern.Repeat(kSample);
    Sample::Store(pairPattern.bytes, cb.offset < cr.offset ? scb : scr);
    Sample::Store(pairPattern.bytes + kSample, cb.offset < cr.offset ? scr : scb);
    pairPattern.Repeat(2 * kSample);
    const std::ptrdiff_t cbStep = cb.step;
    const std::ptrdiff_t crStep = cr.step;
    coverage::ForEachRunChroma(frame, layout, image,
                               [&](std::uint8_t* pb, std::uint8_t* pr, std::int32_t n) {
                                 if (planar) {
                                   FillSpan<kSample>(pb, n, cbPattern);
                                   FillSpan<kSample>(pr, n, crPattern);
                                 } else if (paired) {
                                   FillSpan<2 * kSample>(coverage::Min(pb, pr), n, pairPattern);
                                 } else {
                                   for (std::int32_t i = 0; i < n; ++i) {
                                     Sample::Store(pb + i * cbStep, scb);
                                     Sample::Store(pr + i * crStep, scr);
                                   }
                                 }
                               });
  }

  void BlendColours(const textburn_frame& frame, const ClippedColours& image,
                    unsigned opacity) const override {
    const PaintedSamples painted(layout, image.planes);
    if (painted.luma) {
      coverage::WalkColourPixels(
          frame, layout.pixel, image, opacity,
          [](std::uint8_t* p, std::int32_t, const BlendColour& c, unsigned a) {
            Sample::Store(p, a == 255 ? c.sample[0] : MixWide(Sample::Load(p), c.sample[0], a));
          });
    }
    if (painted.cb && painted.cr) {
      coverage::WalkColourChroma(
          frame, layout, image, opacity,
          [](std::uint8_t* cb, std::uint8_t* cr, std::int32_t, const coverage::ChromaSums& sums) {
            Sample::Store(cb, coverage::MixBlock(Sample::Load(cb), sums.cb, sums));
            Sample::Store(cr, coverage::MixBlock(Sample::Load(cr), sums.cr, sums));
          });
    } else if (painted.cb || painted.cr) {
      const bool cb = painted.cb;
      coverage::WalkColourChroma(
          frame, OnePlane(cb ? layout.cb : layout.cr), image, opacity,
          [cb](std::uint8_t* p, std::uint8_t*, std::int32_t, const coverage::ChromaSums& sums) {
            Sample::Store(p, coverage::MixBlock(Sample::Load(p), cb ? sums.cb : sums.cr, sums));
          });
    }
  }

 private:
  // Eight-bit samples. Planar luma and planar or paired chroma a block of 16 samples at a
  // time; packed 4:2:2 luma a span of bytes at a time, the chroma bytes between luma samples
  // weighted 0.
  void Luma8(const textburn_frame& frame, const ClippedImage& image, unsigned opacity,
             unsigned sy) const {
    if constexpr (LumaStep == 1) {
      // Samples past the last whole block of a row, one at a time.
      const auto mixTail = [&](std::uint8_t* p, const std::uint8_t* cov, std::int32_t n) {
        for (std::int32_t i = 0; i < n; ++i)
          if (cov[i] != 0) p[i] = Mix(p[i], sy, Weight(cov[i], opacity));
      };
      if (coverage::LongSpans(image)) {
        coverage::BlendLumaRuns(frame, layout.pixel, image, sy, opacity);
      } else if (image.spans) {
        // Glyphs' spans are short: mixing every block that has coverage costs less than
        // joining them into runs (the I420 and NV12 captions of bench/paint-bound: 0.83 to 0.98
        // of the time).
        std::uint8_t solid[16];
        std::memset(solid, static_cast<int>(sy), sizeof solid);
        coverage::WalkRowBlocks(
            frame, layout.pixel, image,
            [&](std::uint8_t* p, const std::uint8_t* cov, unsigned mask) {
              if (opacity == 255 && (coverage::FullMask16(cov) & mask) == mask)
                return coverage::StoreMasked<1>(p, solid, mask);
              std::uint8_t mixed[16];
              coverage::MixCoverage16(p, cov, opacity, sy, mixed);
              coverage::StoreMasked<1>(p, mixed, mask);
            },
            mixTail);
      } else {
        coverage::WalkBlocks(
            frame, layout.pixel, image,
            [&](std::uint8_t* p, const std::uint8_t* cov, unsigned mask) {
              if (coverage::AllFull16(cov)) {
                if (opacity == 255)
                  std::memset(p, static_cast<int>(sy), 16);
                else
                  coverage::MixUniform(p, sy, opacity, 16);
                return;
              }
              std::uint8_t mixed[16];
              coverage::MixCoverage16(p, cov, opacity, sy, mixed);
              coverage::StoreMasked<1>(p, mixed, mask);
            },
            mixTail);
      }
    } else {
      constexpr std::int32_t kChunk = 256;
      constexpr std::size_t kBytes = kChunk * LumaStep;
      std::uint8_t values[kBytes];
      std::uint8_t fullWeights[kBytes];
      std::memset(values, static_cast<int>(sy), kBytes);
      for (std::size_t k = 0; k < kBytes; ++k)
        fullWeights[k] = static_cast<std::uint8_t>(k % LumaStep == 0 ? opacity : 0);
      coverage::WalkPixels(
          frame, layout.pixel, image,
          [&](std::uint8_t* p, const std::uint8_t* cov, std::int32_t n, bool full) {
            for (std::int32_t i = 0; i < n; i += kChunk, p += kBytes, cov += kChunk) {
              const std::int32_t m = coverage::Min(kChunk, n - i);
              std::uint8_t weights[kBytes];
              const std::uint8_t* w = fullWeights;
              if (!full) {
                for (std::int32_t j = 0; j < m; ++j) {
                  weights[j * LumaStep] = Weight(cov[j], opacity);
                  if (LumaStep == 2) weights[j * LumaStep + 1] = 0;
                }
                w = weights;
              }
              coverage::MixBytes(p, values, w, static_cast<std::size_t>(m - 1) * LumaStep + 1);
            }
          });
    }
  }

  // Cb and Cr of 8 bits, planar or paired a block of 16 samples at a time.
  void Chroma8(const textburn_frame& frame, const ClippedImage& image, unsigned opacity,
               unsigned scb, unsigned scr) const {
    const SampleSite& cb = layout.cb;
    const SampleSite& cr = layout.cr;
    const bool planar = cb.step == 1 && cr.step == 1;
    const bool paired = cb.plane == cr.plane && cb.step == 2 && cr.step == 2 &&
                        (cb.offset + 1 == cr.offset || cr.offset + 1 == cb.offset);
    const std::ptrdiff_t cbStep = cb.step;
    const std::ptrdiff_t crStep = cr.step;
    coverage::WalkChroma(
        frame, layout, image, opacity,
        [&](std::uint8_t* pb, std::uint8_t* pr, const std::uint8_t* weights, std::int32_t n) {
          std::int32_t i = 0;
          if (planar || paired) {
            std::uint8_t* pairStart = coverage::Min(pb, pr);
            const unsigned first = pb < pr ? scb : scr;
            const unsigned second = pb < pr ? scr : scb;
            auto mix16 = [&](std::int32_t at, unsigned mask) {
              if (planar)
                coverage::MixChromaPlanar16(pb + at, pr + at, weights + at, scb, scr, mask);
              else
                coverage::MixChromaPairs16(pairStart + 2 * at, weights + at, first, second, mask);
            };
            for (; i + 16 <= n; i += 16) {
              const unsigned mask = coverage::NonZeroMask16(weights + i);
              if (mask != 0) mix16(i, mask);
            }
            // The last few as the 16 that end the run, those already mixed left out of the mask.
            if (i < n && n >= 16) {
              const unsigned mask =
                  coverage::NonZeroMask16(weights + n - 16) & (0xFFFFu << (16 - (n - i)));
              if (mask != 0) mix16(n - 16, mask & 0xFFFFu);
              i = n;
            }
          }
          for (; i < n; ++i) {
            if (weights[i] == 0) continue;
            pb[i * cbStep] = Mix(pb[i * cbStep], scb, weights[i]);
            pr[i * crStep] = Mix(pr[i * crStep], scr, weights[i]);
          }
        },
        [&](std::uint8_t* pb, std::uint8_t* pr, unsigned weight, std::int32_t n) {
          if (planar) {
            coverage::MixUniformRun(pb, scb, weight, static_cast<std::size_t>(n));
            coverage::MixUniformRun(pr, scr, weight, static_cast<std::size_t>(n));
          } else if (paired) {
            coverage::MixUniformPairs(coverage::Min(pb, pr), pb < pr ? scb : scr,
                                      pb < pr ? scr : scb, weight, 2 * static_cast<std::size_t>(n));
          } else {
            for (std::int32_t i = 0; i < n; ++i) {
              pb[i * cbStep] = Mix(pb[i * cbStep], scb, weight);
              pr[i * crStep] = Mix(pr[i * crStep], scr, weight);
            }
          }
        });
  }

  // Sixteen-bit samples: a register of words at a time where there are vectors (wide_runs.h),
  // else one at a time.
  void LumaWide(const textburn_frame& frame, const ClippedImage& image, unsigned opacity,
                unsigned sy) const {
#if defined(TEXTBURN_COVERAGE_SSE2)
    coverage::BlendWideLuma<Sample::kHigh10, LumaStep>(frame, layout.pixel, image, sy, opacity);
#else
    // A run of full coverage mixes every sample at one weight: no per-sample weight or test,
    // so the loop stays straight (the box and the glyphs' insides are most of a caption).
    const unsigned fullWeight = Weight(255, opacity);
    coverage::WalkPixels(frame, layout.pixel, image,
                         [=](std::uint8_t* p, const std::uint8_t* cov, std::int32_t n, bool full) {
                           if (full) {
                             MixRun(p, LumaStep, n, sy, fullWeight);
                             return;
                           }
                           for (std::int32_t i = 0; i < n; ++i, p += LumaStep) {
                             const unsigned a = Weight(cov[i], opacity);
                             if (a != 0) Sample::Store(p, MixWide(Sample::Load(p), sy, a));
                           }
                         });
#endif
  }

  void ChromaWide(const textburn_frame& frame, const ClippedImage& image, unsigned opacity,
                  unsigned scb, unsigned scr) const {
#if defined(TEXTBURN_COVERAGE_SSE2)
    constexpr bool kHigh = Sample::kHigh10;
    const SampleSite& cbSite = layout.cb;
    const SampleSite& crSite = layout.cr;
    const bool planar = cbSite.step == 2 && crSite.step == 2;
    const bool paired = cbSite.plane == crSite.plane && cbSite.step == 4 && crSite.step == 4 &&
                        (cbSite.offset + 2 == crSite.offset || crSite.offset + 2 == cbSite.offset);
    if (planar || paired) {
      coverage::WalkChroma(
          frame, layout, image, opacity,
          [&](std::uint8_t* pb, std::uint8_t* pr, const std::uint8_t* weights, std::int32_t n) {
            if (planar) return coverage::MixWideChromaPlanar<kHigh>(pb, pr, weights, n, scb, scr);
            coverage::MixWideChromaPairs<kHigh>(coverage::Min(pb, pr), weights, n,
                                                pb < pr ? scb : scr, pb < pr ? scr : scb);
          },
          [&](std::uint8_t* pb, std::uint8_t* pr, unsigned weight, std::int32_t n) {
            const auto bytes = static_cast<std::size_t>(n) * 2;
            if (planar) {
              coverage::MixWideChromaUniform<kHigh>(pb, bytes, scb, scb, weight);
              coverage::MixWideChromaUniform<kHigh>(pr, bytes, scr, scr, weight);
              return;
            }
            coverage::MixWideChromaUniform<kHigh>(coverage::Min(pb, pr), 2 * bytes,
                                                  pb < pr ? scb : scr, pb < pr ? scr : scb, weight);
          });
      return;
    }
#endif
    // Chroma at no fixed step from each other, one sample at a time.
    const std::ptrdiff_t cbStep = layout.cb.step;
    const std::ptrdiff_t crStep = layout.cr.step;
    coverage::WalkChroma(
        frame, layout, image, opacity,
        [=](std::uint8_t* cb, std::uint8_t* cr, const std::uint8_t* weights, std::int32_t n) {
          for (std::int32_t i = 0; i < n; ++i) {
            if (weights[i] == 0) continue;
            Sample::Store(cb + i * cbStep, MixWide(Sample::Load(cb + i * cbStep), scb, weights[i]));
            Sample::Store(cr + i * crStep, MixWide(Sample::Load(cr + i * crStep), scr, weights[i]));
          }
        },
        [=](std::uint8_t* cb, std::uint8_t* cr, unsigned weight, std::int32_t n) {
          MixRun(cb, cbStep, n, scb, weight);
          MixRun(cr, crStep, n, scr, weight);
        });
  }

  // The samples of one plane of planar chroma (`site`, Cb's or Cr's) towards `value`: a paint
  // of that plane alone, the weights those of a paint of both.
  void ChromaPlane(const textburn_frame& frame, const ClippedImage& image, unsigned opacity,
                   const SampleSite& site, unsigned value) const {
    const std::ptrdiff_t step = site.step;
    coverage::WalkChroma(
        frame, OnePlane(site), image, opacity,
        [&](std::uint8_t* p, std::uint8_t*, const std::uint8_t* weights, std::int32_t n) {
#if defined(TEXTBURN_COVERAGE_SSE2)
          if constexpr (Sample::kWide) {
            if (step == 2)
              return coverage::MixWideChromaPlane<Sample::kHigh10>(p, weights, n, value);
          }
#endif
          std::int32_t i = 0;
          if constexpr (!Sample::kWide) {
            for (; step == 1 && i + 16 <= n; i += 16) {
              const unsigned mask = coverage::NonZeroMask16(weights + i);
              if (mask == 0) continue;
              std::uint8_t mixed[16];
              coverage::MixWeighted16(p + i, weights + i, value, mixed);
              coverage::StoreMasked<1>(p + i, mixed, mask);
            }
          }
          for (; i < n; ++i) {
            if (weights[i] == 0) continue;
            Sample::Store(p + i * step, MixOne(Sample::Load(p + i * step), value, weights[i]));
          }
        },
        [&](std::uint8_t* p, std::uint8_t*, unsigned weight, std::int32_t n) {
#if defined(TEXTBURN_COVERAGE_SSE2)
          if constexpr (Sample::kWide) {
            if (step == 2)
              return coverage::MixWideChromaUniform<Sample::kHigh10>(
                  p, static_cast<std::size_t>(n) * 2, value, value, weight);
          }
#endif
          if (Sample::kWide || step != 1)
            MixRun(p, step, n, value, weight);
          else
            coverage::MixUniformRun(p, value, weight, static_cast<std::size_t>(n));
        });
  }

  // The layout with both chroma sites at `site`, for the walks over one chroma plane: the
  // other plane's address is never made.
  FormatLayout OnePlane(const SampleSite& site) const {
    FormatLayout one = layout;
    one.cb = site;
    one.cr = site;
    return one;
  }

  static unsigned MixOne(unsigned d, unsigned value, unsigned a) {
    if constexpr (Sample::kWide)
      return MixWide(d, value, a);
    else
      return Mix(d, value, a);
  }

  // n samples `step` bytes apart mixed towards `value` at weight `a` (not zero).
  static void MixRun(std::uint8_t* p, std::ptrdiff_t step, std::int32_t n, unsigned value,
                     unsigned a) {
    if (a == 255) {
      for (std::int32_t i = 0; i < n; ++i) Sample::Store(p + i * step, value);
      return;
    }
    const unsigned add = value * a;
    const unsigned keep = 255 - a;
    for (std::int32_t i = 0; i < n; ++i)
      Sample::Store(p + i * step, coverage::Div255Wide(add + Sample::Load(p + i * step) * keep));
  }
};

// v210: each row a run of groups of 6 pixels in four little-endian 32-bit words, three 10-bit
// samples to a word (bits 0-9, 10-19, 20-29; 30-31 unused):
//   Cb0 Y0 Cr0 | Y1 Cb1 Y2 | Cr1 Y3 Cb2 | Y4 Cr2 Y5
// Coverage images go a group at a time (wide_v210.h); colour images, whose every pixel has a
// colour of its own, a sample at a time, every other bit of a word kept.
class V210Writer final : public CoverageWriter {
 public:
  using CoverageWriter::CoverageWriter;

  BlendColour Pack(const BlendTarget& target, textburn_rgba colour) const override {
    return PackYCbCr(target, colour, layout.bits);
  }

  void Blend(const textburn_frame& frame, const ClippedImage& image,
             const BlendColour& colour) const override {
    const unsigned yCbCr[3] = {colour.sample[0], colour.sample[1], colour.sample[2]};
    coverage::BlendV210(frame, image, colour.alpha, yCbCr);
  }

  // A mono image of an opaque colour blends to exactly the colour wherever it covers.
  void FillRuns(const textburn_frame& frame, const ClippedImage& image,
                const BlendColour& colour) const override {
    Blend(frame, image, colour);
  }

  // The walks' sample sites are the rows' starts (the layout's steps are 0): each sample's
  // slot comes from its column.
  void BlendColours(const textburn_frame& frame, const ClippedColours& image,
                    unsigned opacity) const override {
    coverage::WalkColourPixels(
        frame, layout.pixel, image, opacity,
        [](std::uint8_t* row, std::int32_t x, const BlendColour& c, unsigned a) {
          const Slot slot = LumaSlot(x);
          Store10(row, slot, MixWide(Load10(row, slot), c.sample[0], a));
        });
    coverage::WalkColourChroma(
        frame, layout, image, opacity,
        [](std::uint8_t* row, std::uint8_t*, std::int32_t cx, const coverage::ChromaSums& sums) {
          const Slot cb = CbSlot(cx), cr = CrSlot(cx);
          Store10(row, cb, coverage::MixBlock(Load10(row, cb), sums.cb, sums));
          Store10(row, cr, coverage::MixBlock(Load10(row, cr), sums.cr, sums));
        });
  }

 private:
  struct Slot {
    std::ptrdiff_t byte;  // of the word, from the row's start
    unsigned shift;
  };
  static Slot InGroup(std::ptrdiff_t group, unsigned word, unsigned shift) {
    return {group * 16 + static_cast<std::ptrdiff_t>(word) * 4, shift};
  }
  static Slot LumaSlot(std::ptrdiff_t x) {
    static constexpr unsigned kWord[6] = {0, 1, 1, 2, 3, 3};
    static constexpr unsigned kShift[6] = {10, 0, 20, 10, 0, 20};
    return InGroup(x / 6, kWord[x % 6], kShift[x % 6]);
  }
  static Slot CbSlot(std::ptrdiff_t cx) {
    static constexpr unsigned kWord[3] = {0, 1, 2};
    static constexpr unsigned kShift[3] = {0, 10, 20};
    return InGroup(cx / 3, kWord[cx % 3], kShift[cx % 3]);
  }
  static Slot CrSlot(std::ptrdiff_t cx) {
    static constexpr unsigned kWord[3] = {0, 2, 3};
    static constexpr unsigned kShift[3] = {20, 0, 10};
    return InGroup(cx / 3, kWord[cx % 3], kShift[cx % 3]);
  }
  static std::uint32_t Word(const std::uint8_t* p) {
    return p[0] | (p[1] << 8u) | (p[2] << 16u) | (std::uint32_t{p[3]} << 24u);
  }
  static unsigned Load10(const std::uint8_t* row, Slot slot) {
    return (Word(row + slot.byte) >> slot.shift) & 1023u;
  }
  static void Store10(std::uint8_t* row, Slot slot, unsigned value) {
    std::uint8_t* p = row + slot.byte;
    const std::uint32_t word = (Word(p) & ~(1023u << slot.shift)) | (value << slot.shift);
    p[0] = static_cast<std::uint8_t>(word);
    p[1] = static_cast<std::uint8_t>(word >> 8);
    p[2] = static_cast<std::uint8_t>(word >> 16);
    p[3] = static_cast<std::uint8_t>(word >> 24);
  }
};

const IndexedWriter kPal8Writer{FormatOf(TEXTBURN_FORMAT_PAL8)};
const Packed16Writer<false> kRgb555Writer{FormatOf(TEXTBURN_FORMAT_RGB555)};
const Packed16Writer<true> kRgb565Writer{FormatOf(TEXTBURN_FORMAT_RGB565)};
const RgbWriter<3, 2, 1, 0, 0, Fourth::kNone> kBgr24Writer{FormatOf(TEXTBURN_FORMAT_BGR24)};
const RgbWriter<3, 0, 1, 2, 0, Fourth::kNone> kRgb24Writer{FormatOf(TEXTBURN_FORMAT_RGB24)};
const RgbWriter<4, 2, 1, 0, 3, Fourth::kUnused> kBgrxWriter{FormatOf(TEXTBURN_FORMAT_BGRX)};
const RgbWriter<4, 0, 1, 2, 3, Fourth::kUnused> kRgbxWriter{FormatOf(TEXTBURN_FORMAT_RGBX)};
const RgbWriter<4, 1, 2, 3, 0, Fourth::kUnused> kXrgbWriter{FormatOf(TEXTBURN_FORMAT_XRGB)};
const RgbWriter<4, 3, 2, 1, 0, Fourth::kUnused> kXbgrWriter{FormatOf(TEXTBURN_FORMAT_XBGR)};
const RgbWriter<4, 2, 1, 0, 3, Fourth::kAlpha> kBgraWriter{FormatOf(TEXTBURN_FORMAT_BGRA)};
const RgbWriter<4, 0, 1, 2, 3, Fourth::kAlpha> kRgbaWriter{FormatOf(TEXTBURN_FORMAT_RGBA)};
const RgbWriter<4, 1, 2, 3, 0, Fourth::kAlpha> kArgbWriter{FormatOf(TEXTBURN_FORMAT_ARGB)};
const RgbWriter<4, 3, 2, 1, 0, Fourth::kAlpha> kAbgrWriter{FormatOf(TEXTBURN_FORMAT_ABGR)};
const YuvWriter<Sample8, 1> kGray8Writer{FormatOf(TEXTBURN_FORMAT_GRAY8)};
const YuvWriter<Sample8, 1> kI420Writer{FormatOf(TEXTBURN_FORMAT_I420)};
const YuvWriter<Sample8, 1> kYv12Writer{FormatOf(TEXTBURN_FORMAT_YV12)};
const YuvWriter<Sample8, 1> kNv12Writer{FormatOf(TEXTBURN_FORMAT_NV12)};
const YuvWriter<Sample8, 1> kNv21Writer{FormatOf(TEXTBURN_FORMAT_NV21)};
const YuvWriter<Sample8, 1> kI422Writer{FormatOf(TEXTBURN_FORMAT_I422)};
const YuvWriter<Sample8, 1> kI444Writer{FormatOf(TEXTBURN_FORMAT_I444)};
const YuvWriter<Sample8, 2> kYuy2Writer{FormatOf(TEXTBURN_FORMAT_YUY2)};
const YuvWriter<Sample8, 2> kUyvyWriter{FormatOf(TEXTBURN_FORMAT_UYVY)};
const YuvWriter<SampleLow16, 2> kI420p10Writer{FormatOf(TEXTBURN_FORMAT_I420_10LE)};
const YuvWriter<SampleHigh10, 2> kP010Writer{FormatOf(TEXTBURN_FORMAT_P010)};
const YuvWriter<SampleLow16, 2> kI422p10Writer{FormatOf(TEXTBURN_FORMAT_I422_10LE)};
const YuvWriter<SampleLow16, 2> kI444p10Writer{FormatOf(TEXTBURN_FORMAT_I444_10LE)};
const YuvWriter<SampleLow16, 2> kI420p12Writer{FormatOf(TEXTBURN_FORMAT_I420_12LE)};
const YuvWriter<SampleHigh10, 4> kY210Writer{FormatOf(TEXTBURN_FORMAT_Y210)};
const V210Writer kV210Writer{FormatOf(TEXTBURN_FORMAT_V210)};
const Rgb10Writer<20, 0> kX2rgb10Writer{FormatOf(TEXTBURN_FORMAT_X2RGB10)};
const Rgb10Writer<0, 20> kX2bgr10Writer{FormatOf(TEXTBURN_FORMAT_X2BGR10)};

}  // namespace

const CoverageWriter* TEXTBURN_COVERAGE_WRITERS(int format) {
  switch (format) {
    case TEXTBURN_FORMAT_PAL8:
      return &kPal8Writer;
    case TEXTBURN_FORMAT_RGB555:
      return &kRgb555Writer;
    case TEXTBURN_FORMAT_RGB565:
      return &kRgb565Writer;
    case TEXTBURN_FORMAT_BGR24:
      return &kBgr24Writer;
    case TEXTBURN_FORMAT_BGRX:
      return &kBgrxWriter;
    case TEXTBURN_FORMAT_RGB24:
      return &kRgb24Writer;
    case TEXTBURN_FORMAT_RGBX:
      return &kRgbxWriter;
    case TEXTBURN_FORMAT_XRGB:
      return &kXrgbWriter;
    case TEXTBURN_FORMAT_XBGR:
      return &kXbgrWriter;
    case TEXTBURN_FORMAT_BGRA:
      return &kBgraWriter;
    case TEXTBURN_FORMAT_RGBA:
      return &kRgbaWriter;
    case TEXTBURN_FORMAT_ARGB:
      return &kArgbWriter;
    case TEXTBURN_FORMAT_ABGR:
      return &kAbgrWriter;
    case TEXTBURN_FORMAT_GRAY8:
      return &kGray8Writer;
    case TEXTBURN_FORMAT_I420:
      return &kI420Writer;
    case TEXTBURN_FORMAT_YV12:
      return &kYv12Writer;
    case TEXTBURN_FORMAT_NV12:
      return &kNv12Writer;
    case TEXTBURN_FORMAT_NV21:
      return &kNv21Writer;
    case TEXTBURN_FORMAT_I422:
      return &kI422Writer;
    case TEXTBURN_FORMAT_I444:
      return &kI444Writer;
    case TEXTBURN_FORMAT_YUY2:
      return &kYuy2Writer;
    case TEXTBURN_FORMAT_UYVY:
      return &kUyvyWriter;
    case TEXTBURN_FORMAT_I420_10LE:
      return &kI420p10Writer;
    case TEXTBURN_FORMAT_P010:
      return &kP010Writer;
    case TEXTBURN_FORMAT_I422_10LE:
      return &kI422p10Writer;
    case TEXTBURN_FORMAT_I444_10LE:
      return &kI444p10Writer;
    case TEXTBURN_FORMAT_I420_12LE:
      return &kI420p12Writer;
    case TEXTBURN_FORMAT_Y210:
      return &kY210Writer;
    case TEXTBURN_FORMAT_V210:
      return &kV210Writer;
    case TEXTBURN_FORMAT_X2RGB10:
      return &kX2rgb10Writer;
    case TEXTBURN_FORMAT_X2BGR10:
      return &kX2bgr10Writer;
    default:
      return nullptr;
  }
}

}  // namespace textburn
