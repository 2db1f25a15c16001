/*
 * Paints a premultiplied colour image into a frame by sorting its pixels and chroma blocks
 * beforehand into transparent, mixed and opaque spans. Reserve builds those spans for seven grids,
 * one for each way the chroma blocks can fall on the image. Pack turns the pixels into the
 * writer's colours, then has PackPlanes lay out terms for mixing or PackSamples store samples for
 * copying, both placed by Arrange. Blend clips the image and takes the prepared path only at full
 * opacity with everything inside the frame; otherwise the writer mixes each pixel. Pack must
 * precede Blend, and both rely on the spans of the last Reserve.
 */
#include "compose/coverage/colour_blend.h"

#include <algorithm>
#include <cstring>

#include "compose/coverage/colour_stretches.h"
#include "compose/format_table.h"
#include "compose/kernel_variant.h"

namespace textburn {

namespace {

// Opaque stretches shorter than this are mixed with their neighbours: a copy of a few bytes
// costs more than mixing them.
constexpr std::int32_t kMinCopy = 4;
// Bounds a sample's step so that its byte pattern fits the eight entries of CopyPlane::keep, and
// sizes the rows of keepRow_.
constexpr int kMaxStep = 8;

// Where one grid of cells falls on the image: 2^xs by 2^ys pixels each, the first starting
// phaseX columns and phaseY rows before the image's corner.
struct Grid {
  int xs = 0;
  int ys = 0;
  std::int32_t phaseX = 0;
  std::int32_t phaseY = 0;
};

// Grid 0 is the pixels themselves, 1 and 2 are the two phases of 2x1 blocks, and 3 to 6 the four
// phases of 2x2 blocks. Within a group the index is phaseX + 2 * phaseY, the same sum by which
// Blend, MixStretches and CopyStretches work out q, so the order here must not change on its own.
constexpr Grid kGridOf[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 0, 0},
                            {1, 1, 1, 0}, {1, 1, 0, 1}, {1, 1, 1, 1}};

// The grid of a format's chroma blocks at phase 0 (its phases follow), or -1 for one of no
// such grid.
int FirstGrid(int xs, int ys) {
  if (xs == 0 && ys == 0) return 0;
  if (xs == 1 && ys == 0) return 1;
  if (xs == 1 && ys == 1) return 3;
  // Shifts such as (0, 1) or (2, 0) have no entries in kGridOf. CanCopy turns such formats away,
  // and the code that indexes kGridOf with this result runs only for layouts that CanCopy or
  // CanMix accepted.
  return -1;
}

// Counts the cells that the image touches, including those it covers in part. With 2-pixel cells
// and a width of 4, phase 0 gives (3 >> 1) + 1 = 2 columns and phase 1 gives (4 >> 1) + 1 = 3, as
// the image then straddles one more cell. The width must be at least 1: at phase 1 a width of 0
// would still count one column.
std::int32_t GridColumns(const Grid& grid, std::int32_t width) {
  return ((grid.phaseX + width - 1) >> grid.xs) + 1;
}
std::int32_t GridRows(const Grid& grid, std::int32_t height) {
  return ((grid.phaseY + height - 1) >> grid.ys) + 1;
}

// The alpha-weighted chroma of chroma block (i, j) of the grid, over the image's pixels (a
// width x height image) that lie in it.
ColourBlockSums SumBlock(const std::vector<BlendColour>& pixels, std::int32_t width,
                         std::int32_t height, const Grid& grid, std::int32_t i, std::int32_t j) {
  ColourBlockSums sums;
  for (std::int32_t dy = 0; dy < 1 << grid.ys; ++dy) {
    const std::int32_t py = (j << grid.ys) - grid.phaseY + dy;
    // At a nonzero phase the first block starts before the image, and the last one may end beyond
    // it. Such pixels add nothing to the sums, which amounts to a weight of 0.
    if (py < 0 || py >= height) continue;
    for (std::int32_t dx = 0; dx < 1 << grid.xs; ++dx) {
      const std::int32_t px = (i << grid.xs) - grid.phaseX + dx;
      if (px < 0 || px >= width) continue;
      const BlendColour& colour = pixels[static_cast<std::size_t>(py) * width + px];
      sums.weight += colour.alpha;
      sums.cb += std::uint32_t{colour.alpha} * colour.sample[1];
      sums.cr += std::uint32_t{colour.alpha} * colour.sample[2];
    }
  }
  return sums;
}

// Whether a paint can copy the format's opaque stretches: every sample it writes at a fixed
// step, the pixels' plane holding no chroma, both chroma kinds of one plane at one step.
bool CanCopy(const FormatLayout& layout) {
  // A step of 0 or less is refused too, since the copying code multiplies offsets by the step and
  // takes remainders by it.
  const auto fixed = [](const SampleSite& site) { return site.step > 0 && site.step <= kMaxStep; };
  if (!fixed(layout.pixel)) return false;
  if (!layout.yuv) return true;
  return fixed(layout.cb) && fixed(layout.cr) &&
         FirstGrid(layout.chroma_x_shift, layout.chroma_y_shift) >= 0 &&
         layout.pixel.plane != layout.cb.plane && layout.pixel.plane != layout.cr.plane &&
         (layout.cb.plane != layout.cr.plane || layout.cb.step == layout.cr.step);
}

// Whether a paint can mix the format's stretches from planes laid out as its own: 8-bit grey
// and YUV, luma one byte per pixel, chroma planar or Cb and Cr paired.
bool CanMix(const FormatLayout& layout) {
  if ((!layout.yuv && !layout.grey) || layout.bits != 8 || !CanCopy(layout)) return false;
  const auto byte = [](const SampleSite& site, int step) {
    return site.size == 1 && site.step == step;
  };
  if (!byte(layout.pixel, 1)) return false;
  if (!layout.yuv) return true;
  if (layout.cb.plane != layout.cr.plane) return byte(layout.cb, 1) && byte(layout.cr, 1);
  // Offsets that add up to 1 allow Cb first or Cr first within the pair; PackPlanes places the
  // terms by these offsets.
  return byte(layout.cb, 2) && byte(layout.cr, 2) && layout.cb.offset + layout.cr.offset == 1;
}

// A chroma sample's block at full opacity, as MixBlock takes it, in the two halves
// MixColourTerms reads (see colour_stretches.h).
constexpr ColourTerm MakeTerm(std::uint32_t sum, std::uint32_t weight, int shift) {
  // `whole` is 255 times the pixels of a block, as shift is 1 plus both chroma shifts: 1020 for a
  // 2x2 block. The weight can't exceed it, so b never wraps. (a + b * dst) / (255 << shift),
  // rounded down, is the block's mixed mean rounded to nearest, the `whole` inside a being the
  // half that rounds.
  const std::uint32_t whole = 255u << (shift - 1);
  const std::uint32_t a = 2 * sum + whole;
  const std::uint32_t b = 2 * (whole - weight);
  const std::uint32_t mask = (1u << shift) - 1;
  // For 8-bit samples a >> shift is at most 65152 and b >> shift at most 255, so the first fills
  // `high` and the second the low byte of `low`; the remainders, of up to 3 bits, go at bits 8 and
  // 11. A 2x2 block with two opaque pixels of chroma 100 has sum 51000 and weight 510: a = 103020
  // and b = 1020, so high = 12877, and low = 127 | 4 << 8 | 4 << 11 = 9343.
  return {static_cast<std::uint16_t>(a >> shift),
          static_cast<std::uint16_t>((b >> shift) | (b & mask) << 8 | (a & mask) << 11)};
}

// The build of the stretch kernels that the writers' build goes with.
const ColourStretchKernels& StretchKernels() {
#if defined(TEXTBURN_COVERAGE_HAS_AVX2)
  if (ChosenKernelVariant() == KernelVariant::kX86_64V3) return Avx2ColourStretches();
#endif
  return BaseColourStretches();
}

// The bytes a format's stored stretches take for an image of width x height, and the most one
// plane set of them takes (what the checks render into besides).
struct Room {
  std::size_t samples = 0;
  std::size_t largest = 0;
};

Room RoomFor(const FormatLayout& layout, std::int32_t width, std::int32_t height) {
  Room room;
  room.samples = static_cast<std::size_t>(width) * height * layout.pixel.step;
  room.largest = room.samples;
  if (!layout.yuv) return room;
  const int first = FirstGrid(layout.chroma_x_shift, layout.chroma_y_shift);
  const int phases = 1 << (layout.chroma_x_shift + layout.chroma_y_shift);
  const int planes = layout.cb.plane == layout.cr.plane ? 1 : 2;
  // The sizes must add up to the offsets that Arrange hands out. For a 5x3 image with 2x2 blocks
  // and two chroma planes of step 1, the pixels take 15 bytes and each of the four phases 3 * 2 *
  // 2 = 12, which makes 63 in all and 15 for the largest set.
  for (int q = 0; q < phases; ++q) {
    const Grid& grid = kGridOf[first + q];
    const std::size_t bytes = static_cast<std::size_t>(GridColumns(grid, width)) *
                              GridRows(grid, height) * layout.cb.step * planes;
    room.samples += bytes;
    room.largest = std::max(room.largest, bytes);
  }
  return room;
}

// Lists the spans of one row of cells: kinds 0 (transparent), 1 (mixed), 2 (opaque).
void AddSpans(const std::uint8_t* kinds, std::int32_t count, std::vector<ColourSpan>* spans,
              std::size_t* mixed) {
  // Besides listing a span, counts the cells of those to be mixed; Reserve uses the count to size
  // sums_, where PackSamples puts one entry per such block.
  const auto add = [&](std::int32_t start, std::int32_t end, bool copy) {
    spans->push_back({start, end, copy});
    if (!copy) *mixed += static_cast<std::size_t>(end - start);
  };
  std::int32_t i = 0;
  while (i < count) {
    if (kinds[i] == 0) {
      ++i;
      continue;
    }
    std::int32_t end = i;
    while (end < count && kinds[end] != 0) ++end;
    // `mixFrom` is the first cell not yet listed. An opaque run that is too short leaves it alone
    // and so joins the mixed span around it. Kinds 1 2 2 1 2 2 2 2 1 0 become mixed 0 to 4, copied
    // 4 to 8 and mixed 8 to 9, which adds 5 to the mixed count; the transparent cell is in no
    // span.
    std::int32_t mixFrom = i;
    for (std::int32_t k = i; k < end;) {
      if (kinds[k] != 2) {
        ++k;
        continue;
      }
      std::int32_t m = k;
      while (m < end && kinds[m] == 2) ++m;
      if (m - k >= kMinCopy) {
        if (mixFrom < k) add(mixFrom, k, false);
        add(k, m, true);
        mixFrom = m;
      }
      k = m;
    }
    if (mixFrom < end) add(mixFrom, end, false);
    i = end;
  }
}

// Stores `count` bytes from `from`, keeping the bits of the frame's that `keep` marks.
void Store(std::uint8_t* to, const std::uint8_t* from, std::size_t count,
           const std::uint8_t* keep) {
  if (!keep) {
    std::memcpy(to, from, count);
    return;
  }
  // The OR is right only if `from` has zeros wherever `keep` has ones. PackSamples sees to that by
  // storing samples painted over a background of 0 and checking them.
  for (std::size_t i = 0; i < count; ++i)
    to[i] = static_cast<std::uint8_t>((to[i] & keep[i]) | from[i]);
}

}  // namespace

void ColourPack::Reserve(const ColourImage& image) {
  reserved_ = true;
  width_ = std::max(image.width, 0);
  height_ = std::max(image.height, 0);
  const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
  pixels_.reserve(pixels);
  std::vector<std::uint8_t> kinds;
  for (int g = 0; g < kGrids; ++g) {
    const Grid& grid = kGridOf[g];
    Spans& spans = grids_[g];
    spans.spans.clear();
    // rows[j] and rows[j + 1] bound the spans of row j, so the list starts with a 0 and has one
    // entry more than there are rows. An empty image keeps just that 0, which reads as no rows.
    spans.rows.assign(1, 0);
    spans.mixed = 0;
    spans.columns = 0;
    if (pixels == 0) continue;
    spans.columns = GridColumns(grid, width_);
    const std::int32_t rows = GridRows(grid, height_);
    kinds.assign(static_cast<std::size_t>(spans.columns), 0);
    for (std::int32_t j = 0; j < rows; ++j) {
      for (std::int32_t i = 0; i < spans.columns; ++i) {
        // A cell is opaque only if all its pixels are inside the image and opaque.
        bool any = false;
        bool opaque = true;
        for (std::int32_t dy = 0; dy < 1 << grid.ys; ++dy) {
          const std::int32_t py = (j << grid.ys) - grid.phaseY + dy;
          for (std::int32_t dx = 0; dx < 1 << grid.xs; ++dx) {
            const std::int32_t px = (i << grid.xs) - grid.phaseX + dx;
            if (px < 0 || py < 0 || px >= width_ || py >= height_) {
              opaque = false;
              continue;
            }
            const std::uint8_t a = image.rgba[py * image.stride + px * 4 + 3];
            any = any || a != 0;
            opaque = opaque && a == 255;
          }
        }
        // The result is per cell, so a chroma block with a single translucent pixel is mixed
        // although its other pixels may be copied in the pixels' own plane.
        kinds[static_cast<std::size_t>(i)] = opaque ? 2 : any ? 1 : 0;
      }
      AddSpans(kinds.data(), spans.columns, &spans.spans, &spans.mixed);
      spans.rows.push_back(static_cast<std::uint32_t>(spans.spans.size()));
    }
  }
  if (pixels == 0) return;
  // Room for the largest of any format's stored stretches and sums, so that no kind of target
  // makes Pack allocate.
  std::size_t samples = 0;
  std::size_t largest = 0;
  std::size_t sums = 0;
  std::size_t terms = 0;
  for (const FormatLayout& layout : kFormatTable) {
    if (!CanCopy(layout)) continue;
    const Room room = RoomFor(layout, width_, height_);
    if (CanMix(layout)) {
      // Pack sends a mixable format to PackPlanes, which needs terms and no stored samples. Its
      // pixels have a step of 1, so taking away the pixel count leaves the number of chroma
      // samples over all phases.
      terms = std::max(terms, room.samples - pixels);
      continue;
    }
    samples = std::max(samples, room.samples);
    largest = std::max(largest, room.largest);
    if (!layout.yuv) continue;
    const int first = FirstGrid(layout.chroma_x_shift, layout.chroma_y_shift);
    // Adds up the phases because sums_ holds the blocks of all of them one after another. The
    // counts come from AddSpans, so the grids must be done by now.
    std::size_t mixed = 0;
    for (int q = 0; q < 1 << (layout.chroma_x_shift + layout.chroma_y_shift); ++q)
      mixed += grids_[first + q].mixed;
    sums = std::max(sums, mixed);
  }
  samples_.reserve(samples);
  scratch_.reserve(largest);
  // Three rows: one for the pixels' plane and two for chroma. No grid has more columns than the
  // image has pixels across, so a row at the largest step is long enough for any span.
  keepRow_.reserve(static_cast<std::size_t>(width_ + 2) * kMaxStep * 3);
  sums_.reserve(sums);
  termHigh_.reserve(terms);
  termLow_.reserve(terms);
  luma_.reserve(pixels);
  weights_.reserve(pixels);
}

void ColourPack::Pack(const BlendTarget& target, const ColourImage& image) {
  // Both flags go down first, so that a return without a writer, or a failed PackSamples, leaves
  // Blend on the writer's path and not on data of an earlier target.
  copies_ = false;
  mixes_ = false;
  format_ = target.frame.format;
  if (!target.writer) return;
  // Only the size is compared. An image of the same size with other alpha values would be packed
  // under the old spans, so Reserve has to be called for it first.
  if (!reserved_ || image.width != width_ || image.height != height_) Reserve(image);
  pixels_.resize(static_cast<std::size_t>(width_) * height_);
  // Neighbouring pixels are mostly of one colour: each distinct one is packed once in a row.
  std::uint32_t last = 0;
  // Only gives the variable a value: the packed word of a visible pixel holds its nonzero alpha
  // and can't equal the initial 0, so the first such pixel is packed anew.
  BlendColour lastPacked = target.writer->Pack(target, 0);
  for (std::int32_t r = 0; r < height_; ++r) {
    const std::uint8_t* p = image.rgba + r * image.stride;
    for (std::int32_t c = 0; c < width_; ++c, p += 4) {
      const unsigned a = p[3];
      BlendColour& out = pixels_[static_cast<std::size_t>(r) * width_ + c];
      if (a == 0) {
        out = BlendColour{};
        continue;
      }
      // Undoes the premultiplication, rounded to nearest: v = 64 at a = 128 gives (16320 + 64) /
      // 128 = 128. The limit catches a channel larger than its alpha, which would exceed 255, and
      // the division is reached only with a nonzero alpha.
      const auto straight = [a](unsigned v) {
        return std::min<unsigned>(255, (v * 255 + a / 2) / a);
      };
      const std::uint32_t colour =
          straight(p[0]) << 24 | straight(p[1]) << 16 | straight(p[2]) << 8 | a;
      if (colour != last) {
        last = colour;
        lastPacked = target.writer->Pack(target, colour);
      }
      out = lastPacked;
    }
  }
  if (width_ <= 0 || height_ <= 0) return;
  if (CanMix(target.writer->layout)) {
    PackPlanes(target.writer->layout);
    mixes_ = true;
  } else {
    copies_ = PackSamples(target);
  }
}

void ColourPack::Arrange(const FormatLayout& layout) {
  // A fresh plane clears `keep` and `merges` of the previous target; the checks in PackSamples add
  // to `merges` and would otherwise carry it over.
  pixelPlane_ = CopyPlane{};
  pixelPlane_.plane = layout.pixel.plane;
  pixelPlane_.step = layout.pixel.step;
  chromaPlaneCount_ = 0;
  phases_ = 0;
  // With no phases, the mixing and copying code stops after the pixels' plane, so the chroma
  // members left from an earlier format are not read.
  if (!layout.yuv) return;
  chromaGrid_ = FirstGrid(layout.chroma_x_shift, layout.chroma_y_shift);
  phaseColumns_ = 1 << layout.chroma_x_shift;
  phases_ = 1 << (layout.chroma_x_shift + layout.chroma_y_shift);
  chromaPlanes_[0] = CopyPlane{};
  chromaPlanes_[0].plane = layout.cb.plane;
  chromaPlanes_[0].step = layout.cb.step;
  chromaPlaneCount_ = 1;
  if (layout.cr.plane != layout.cb.plane) {
    chromaPlanes_[1] = CopyPlane{};
    chromaPlanes_[1].plane = layout.cr.plane;
    chromaPlanes_[1].step = layout.cr.step;
    chromaPlaneCount_ = 2;
  }
  // Each phase's chroma planes after the pixels'.
  std::size_t at = static_cast<std::size_t>(width_) * height_ * pixelPlane_.step;
  for (int q = 0; q < phases_; ++q) {
    const Grid& grid = kGridOf[chromaGrid_ + q];
    const std::int32_t columns = GridColumns(grid, width_);
    const std::int32_t rows = GridRows(grid, height_);
    for (int c = 0; c < chromaPlaneCount_; ++c) {
      // Offsets count from the start of samples_. For a 5x3 image with 2x2 blocks and two chroma
      // planes of step 1, phase 0 has Cb at 15 and Cr at 21, and phase 1 begins at 27.
      chromaAt_[q][c] = at;
      chromaStride_[q][c] = std::ptrdiff_t{columns} * chromaPlanes_[c].step;
      at += static_cast<std::size_t>(chromaStride_[q][c]) * rows;
    }
  }
}

void ColourPack::PackPlanes(const FormatLayout& layout) {
  Arrange(layout);
  const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
  luma_.resize(pixels);
  weights_.resize(pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    luma_[i] = static_cast<std::uint8_t>(pixels_[i].sample[0]);
    weights_[i] = pixels_[i].alpha;
  }
  // The term arrays use the offsets of Arrange less the pixels' part, which is why `pixels` is
  // taken off chromaAt_ here and again in MixStretches. Grey formats come out at 0 terms.
  const std::size_t terms = RoomFor(layout, width_, height_).samples - pixels;
  termHigh_.resize(terms);
  termLow_.resize(terms);
  // Gives 1, 2 or 3 for blocks of 1, 2 or 4 pixels. MakeTerm derives the block's full weight from
  // it, and the kernels get the same value in MixStretches.
  termShift_ = 1 + layout.chroma_x_shift + layout.chroma_y_shift;
  const bool paired = chromaPlaneCount_ == 1;
  for (int q = 0; q < phases_; ++q) {
    const Grid& grid = kGridOf[chromaGrid_ + q];
    const std::int32_t columns = GridColumns(grid, width_);
    const std::int32_t rows = GridRows(grid, height_);
    const std::size_t cbTerms = chromaAt_[q][0] - pixels;
    // Paired chroma shares one array stretch, with Cb and Cr interleaved by their offsets.
    // Separate planes each have their own, and since CanMix demands step 1 of both, the position
    // worked out from the first plane's stride fits the second as well.
    const std::size_t crTerms = paired ? cbTerms : chromaAt_[q][1] - pixels;
    const int cbAt = paired ? layout.cb.offset : 0;
    const int crAt = paired ? layout.cr.offset : 0;
    const int step = chromaPlanes_[0].step;
    for (std::int32_t j = 0; j < rows; ++j) {
      for (std::int32_t i = 0; i < columns; ++i) {
        const ColourBlockSums sums = SumBlock(pixels_, width_, height_, grid, i, j);
        const std::size_t at =
            static_cast<std::size_t>(j * chromaStride_[q][0]) + static_cast<std::size_t>(i) * step;
        const ColourTerm cb = MakeTerm(sums.cb, sums.weight, termShift_);
        const ColourTerm cr = MakeTerm(sums.cr, sums.weight, termShift_);
        termHigh_[cbTerms + at + cbAt] = cb.high;
        termLow_[cbTerms + at + cbAt] = cb.low;
        termHigh_[crTerms + at + crAt] = cr.high;
        termLow_[crTerms + at + crAt] = cr.low;
      }
    }
  }
}

void ColourPack::MixStretches(const textburn_frame& frame, unsigned planes, std::int32_t x,
                              std::int32_t y) const {
  const ColourStretchKernels& kernels = StretchKernels();
  // `planes` has one bit per frame plane, and a plane whose bit is clear is left untouched.
  if ((planes >> pixelPlane_.plane & 1u) != 0) {
    ColourStretchRows rows;
    rows.first = frame.plane[pixelPlane_.plane] +
                 static_cast<std::ptrdiff_t>(y) * frame.stride[pixelPlane_.plane] + x;
    rows.stride = frame.stride[pixelPlane_.plane];
    rows.spans = grids_[0].spans.data();
    rows.rows = grids_[0].rows.data();
    rows.count = height_;
    rows.step = 1;
    rows.values = luma_.data();
    rows.weights = weights_.data();
    rows.sourceStride = width_;
    kernels.mixBytes(rows);
  }
  if (phases_ == 0) return;
  const Grid& first = kGridOf[chromaGrid_];
  // Picks the phase by how far into a chroma block the image's corner falls. With 2x2 blocks, x =
  // 3 and y = 6 give q = 1 + 2 * 0 = 1: the image starts in the second column of block 1, as the
  // grid with phaseX 1 assumes. Blend calls this only with x and y of 0 or more.
  const int q = (x & (phaseColumns_ - 1)) + phaseColumns_ * (y & ((1 << first.ys) - 1));
  const Spans& spans = grids_[chromaGrid_ + q];
  const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
  for (int c = 0; c < chromaPlaneCount_; ++c) {
    const CopyPlane& plane = chromaPlanes_[c];
    if ((planes >> plane.plane & 1u) == 0) continue;
    ColourStretchRows rows;
    rows.first = frame.plane[plane.plane] +
                 static_cast<std::ptrdiff_t>(y >> first.ys) * frame.stride[plane.plane] +
                 std::ptrdiff_t{x >> first.xs} * plane.step;
    rows.stride = frame.stride[plane.plane];
    rows.spans = spans.spans.data();
    rows.rows = spans.rows.data();
    rows.count = static_cast<std::int32_t>(spans.rows.size()) - 1;
    rows.step = plane.step;
    rows.high = termHigh_.data() + (chromaAt_[q][c] - pixels);
    rows.low = termLow_.data() + (chromaAt_[q][c] - pixels);
    rows.sourceStride = chromaStride_[q][c];
    rows.shift = termShift_;
    kernels.mixTerms(rows);
  }
}

// Paints the whole image at full opacity over `background` into a frame of its own at
// `into`: at phase -1 the pixels' plane (the image at 0, 0), else the chroma planes with the
// image as far into the frame as the phase's blocks start before it.
bool ColourPack::Render(const BlendTarget& target, unsigned planes, int phase,
                        std::uint8_t background, std::uint8_t* into) const {
  const FormatLayout& layout = target.writer->layout;
  textburn_frame frame = target.frame;
  ClippedColours whole;
  whole.pixels = pixels_.data();
  whole.stride = width_;
  whole.width = width_;
  whole.height = height_;
  whole.planes = planes;
  for (int p = 0; p < 3; ++p) {
    // Planes not asked for still get a valid address, with a stride of 0; the ones to be painted
    // are set properly below.
    frame.plane[p] = into;
    frame.stride[p] = 0;
  }
  std::size_t bytes = 0;
  if (phase < 0) {
    frame.width = width_;
    frame.height = height_;
    frame.stride[layout.pixel.plane] = std::ptrdiff_t{width_} * layout.pixel.step;
    bytes = static_cast<std::size_t>(width_) * height_ * layout.pixel.step;
  } else {
    const Grid& grid = kGridOf[chromaGrid_ + phase];
    whole.x = grid.phaseX;
    whole.y = grid.phaseY;
    // The frame grows by the phase, so that block 0 starts at its corner and the block columns and
    // rows match those of the grid. Blocks cut by the right or bottom edge may be averaged over
    // fewer pixels, but these are never opaque cells and so are not copied.
    frame.width = width_ + grid.phaseX;
    frame.height = height_ + grid.phaseY;
    for (int c = 0; c < chromaPlaneCount_; ++c) {
      const int plane = chromaPlanes_[c].plane;
      // `into` stands for the start of the phase's first chroma plane, so the second lies at the
      // same distance from it as in samples_. This lets one layout serve both samples_ and
      // scratch_.
      frame.plane[plane] = into + (chromaAt_[phase][c] - chromaAt_[phase][0]);
      frame.stride[plane] = chromaStride_[phase][c];
      bytes += static_cast<std::size_t>(chromaStride_[phase][c]) * GridRows(grid, height_);
    }
  }
  std::memset(into, background, bytes);
  target.writer->BlendColours(frame, whole, 255);
  return true;
}

bool ColourPack::PackSamples(const BlendTarget& target) {
  const FormatLayout& layout = target.writer->layout;
  if (!CanCopy(layout)) return false;
  const Room room = RoomFor(layout, width_, height_);
  samples_.resize(room.samples);
  scratch_.resize(room.largest);
  const std::size_t keepBytes = static_cast<std::size_t>(width_ + 2) * kMaxStep;
  keepRow_.assign(keepBytes * 3, 0);
  Arrange(layout);

  // What the writer stores for each byte of the opaque stretches, found by painting over three
  // backgrounds: a byte's bits either are the same over all (the colour's) or follow the
  // frame's (kept, as the unused byte of 32-bit formats). Anything else (a store that mixes
  // with the frame even at full weight) leaves the stretches mixed, as every other pixel.
  const auto check = [&](const Spans& spans, std::int32_t rows, std::ptrdiff_t stride,
                         const std::uint8_t* values, unsigned planes, int phase,
                         std::ptrdiff_t scratchAt, CopyPlane* plane,
                         std::array<bool, kMaxStep>* seenAt) {
    std::array<bool, kMaxStep>& seen = *seenAt;
    const int step = plane->step;
    // 0xFF has to come first, as it yields the `keep` bits that the pass over 0x5A then tests. The
    // values compared against were painted over 0.
    for (const std::uint8_t background : {std::uint8_t{0xFF}, std::uint8_t{0x5A}}) {
      Render(target, planes, phase, background, scratch_.data());
      const std::uint8_t* other = scratch_.data() + scratchAt;
      for (std::int32_t j = 0; j < rows; ++j) {
        const ColourSpan* const end = spans.spans.data() + spans.rows[j + 1];
        for (const ColourSpan* span = spans.spans.data() + spans.rows[j]; span != end; ++span) {
          if (!span->copy) continue;
          for (std::ptrdiff_t b = std::ptrdiff_t{span->start} * step; b < span->end * step; ++b) {
            const std::uint8_t v = values[j * stride + b];
            const std::uint8_t o = other[j * stride + b];
            const auto at = static_cast<std::size_t>(b % step);
            if (background == 0xFF) {
              const auto keep = static_cast<std::uint8_t>(v ^ o);
              // A bit set over 0 but clear over 0xFF follows neither the colour nor the frame. A
              // colour byte 0x40 stays 0x40 and keeps nothing; an unused byte goes from 0 to 0xFF
              // and keeps all bits. Each byte position of the step must give the same answer
              // throughout, since one pattern serves the whole plane.
              if ((v & ~o) != 0 || (seen[at] && plane->keep[at] != keep)) return false;
              seen[at] = true;
              plane->keep[at] = keep;
            } else if (o != ((0x5A & plane->keep[at]) | v)) {
              return false;
            }
          }
        }
      }
    }
    // An image without copied spans passes too, with nothing to keep.
    for (int k = 0; k < step; ++k) plane->merges = plane->merges || plane->keep[k] != 0;
    return true;
  };
  const auto fillKeep = [&](const CopyPlane& plane, int row) {
    std::uint8_t* keep = keepRow_.data() + keepBytes * row;
    // Repeats the pattern from byte 0, so the row can be used from its start for any span, whose
    // first byte is always the first byte of a sample.
    for (std::size_t b = 0; b < keepBytes; ++b) keep[b] = plane.keep[b % plane.step];
  };

  const unsigned pixelPlanes = 1u << layout.pixel.plane;
  // The background must be 0: the bits taken from the frame are then 0 in samples_, as Store needs
  // for its OR.
  Render(target, pixelPlanes, -1, 0, samples_.data());
  std::array<bool, kMaxStep> pixelSeen{};
  if (!check(grids_[0], height_, std::ptrdiff_t{width_} * pixelPlane_.step, samples_.data(),
             pixelPlanes, -1, 0, &pixelPlane_, &pixelSeen))
    return false;
  fillKeep(pixelPlane_, 0);
  if (!layout.yuv) return true;

  // Each phase's chroma samples, and the sums of the blocks it mixes.
  unsigned chromaPlanes = 0;
  for (int c = 0; c < chromaPlaneCount_; ++c) chromaPlanes |= 1u << chromaPlanes_[c].plane;
  sums_.clear();
  // Kept outside the loop over the phases, so that a later phase is compared with the pattern
  // found by the first.
  std::array<std::array<bool, kMaxStep>, 2> chromaSeen{};
  for (int q = 0; q < phases_; ++q) {
    const Grid& grid = kGridOf[chromaGrid_ + q];
    const std::int32_t rows = GridRows(grid, height_);
    Render(target, chromaPlanes, q, 0, samples_.data() + chromaAt_[q][0]);
    // Every phase must store its samples the same way, which the checks hold them to.
    for (int c = 0; c < chromaPlaneCount_; ++c)
      if (!check(grids_[chromaGrid_ + q], rows, chromaStride_[q][c],
                 samples_.data() + chromaAt_[q][c], chromaPlanes, q,
                 static_cast<std::ptrdiff_t>(chromaAt_[q][c] - chromaAt_[q][0]), &chromaPlanes_[c],
                 &chromaSeen[c]))
        return false;
    // Sums are appended by row, span and column, only for blocks that are not copied. Blend passes
    // the writer this start together with the spans of the same grid, so both must keep the same
    // order.
    sumsAt_[q] = sums_.size();
    const Spans& spans = grids_[chromaGrid_ + q];
    const auto blockPixels = static_cast<std::uint32_t>(1 << (grid.xs + grid.ys));
    for (std::int32_t j = 0; j < rows; ++j) {
      const ColourSpan* const end = spans.spans.data() + spans.rows[j + 1];
      for (const ColourSpan* span = spans.spans.data() + spans.rows[j]; span != end; ++span) {
        if (span->copy) continue;
        for (std::int32_t i = span->start; i < span->end; ++i) {
          ColourBlockSums sums = SumBlock(pixels_, width_, height_, grid, i, j);
          // The full block size, even where the block reaches beyond the image. That is the right
          // divisor only while the whole block lies in the frame, which Blend checks before it
          // passes the sums on.
          sums.pixels = blockPixels;
          sums_.push_back(sums);
        }
      }
    }
  }
  for (int c = 0; c < chromaPlaneCount_; ++c) fillKeep(chromaPlanes_[c], 1 + c);
  return true;
}

void ColourPack::CopyStretches(const textburn_frame& frame, unsigned planes, std::int32_t x,
                               std::int32_t y) const {
  const std::size_t keepBytes = static_cast<std::size_t>(width_ + 2) * kMaxStep;
  const auto copy = [&](const CopyPlane& plane, const Spans& spans, std::int32_t rows,
                        std::int32_t column, std::int32_t row, const std::uint8_t* from,
                        std::ptrdiff_t stride, int keepRow) {
    // Without kept bits the null pointer lets Store use a plain memcpy.
    const std::uint8_t* keep = plane.merges ? keepRow_.data() + keepBytes * keepRow : nullptr;
    const std::ptrdiff_t step = plane.step;
    for (std::int32_t j = 0; j < rows; ++j) {
      std::uint8_t* to = frame.plane[plane.plane] +
                         static_cast<std::ptrdiff_t>(row + j) * frame.stride[plane.plane] +
                         column * step;
      const std::uint8_t* source = from + j * stride;
      const ColourSpan* const end = spans.spans.data() + spans.rows[j + 1];
      for (const ColourSpan* span = spans.spans.data() + spans.rows[j]; span != end; ++span)
        if (span->copy)
          Store(to + span->start * step, source + span->start * step,
                static_cast<std::size_t>((span->end - span->start) * step), keep);
    }
  };
  if ((planes >> pixelPlane_.plane & 1u) != 0)
    copy(pixelPlane_, grids_[0], height_, x, y, samples_.data(),
         std::ptrdiff_t{width_} * pixelPlane_.step, 0);
  if (phases_ == 0) return;
  const int xs = kGridOf[chromaGrid_].xs;
  const int ys = kGridOf[chromaGrid_].ys;
  const int q = (x & (phaseColumns_ - 1)) + phaseColumns_ * (y & ((1 << ys) - 1));
  const Spans& spans = grids_[chromaGrid_ + q];
  const auto rows = static_cast<std::int32_t>(spans.rows.size()) - 1;
  for (int c = 0; c < chromaPlaneCount_; ++c)
    if ((planes >> chromaPlanes_[c].plane & 1u) != 0)
      copy(chromaPlanes_[c], spans, rows, x >> xs, y >> ys, samples_.data() + chromaAt_[q][c],
           chromaStride_[q][c], 1 + c);
}

void ColourPack::Blend(const BlendTarget& target, const ColourImage& image,
                       std::uint8_t opacity) const {
  if (!target.writer || target.planes == 0 || opacity == 0 || pixels_.empty() ||
      image.width != width_ || image.height != height_ || width_ <= 0 || height_ <= 0)
    return;
  const textburn_frame& frame = target.frame;
  // The edges are worked out in 64 bits because x + width could overflow 32. An image 10 wide at x
  // = -3 gives x0 = 0 and x1 = 7, and its pixels are then read from column 3.
  const std::int64_t x0 = std::max<std::int64_t>(image.x, 0);
  const std::int64_t y0 = std::max<std::int64_t>(image.y, 0);
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{image.x} + image.width, frame.width);
  const std::int64_t y1 =
      std::min<std::int64_t>(std::int64_t{image.y} + image.height, frame.height);
  if (x0 >= x1 || y0 >= y1) return;
  ClippedColours clipped;
  clipped.stride = width_;
  clipped.pixels = pixels_.data() + static_cast<std::ptrdiff_t>(y0 - image.y) * clipped.stride +
                   static_cast<std::ptrdiff_t>(x0 - image.x);
  clipped.x = static_cast<std::int32_t>(x0);
  clipped.y = static_cast<std::int32_t>(y0);
  clipped.width = static_cast<std::int32_t>(x1 - x0);
  clipped.height = static_cast<std::int32_t>(y1 - y0);
  clipped.planes = target.planes;
  // Stretches are copied only where the whole image, and every chroma block it touches, lies
  // inside the frame: the stored blocks are of all their pixels.
  bool copy = (copies_ || mixes_) && opacity == 255 && frame.format == format_ && x0 == image.x &&
              y0 == image.y && clipped.width == width_ && clipped.height == height_;
  int q = 0;
  if (copy && phases_ > 0) {
    const Grid& first = kGridOf[chromaGrid_];
    q = (image.x & (phaseColumns_ - 1)) + phaseColumns_ * (image.y & ((1 << first.ys) - 1));
    const Spans& spans = grids_[chromaGrid_ + q];
    const auto rows = static_cast<std::int32_t>(spans.rows.size()) - 1;
    // The image may fit while its last chroma block doesn't. With 2-pixel blocks, an image 4 wide
    // at x = 3 has 3 block columns, which end at (1 + 3) << 1 = 8; a frame 7 wide holds the image
    // but only half of that block, so the writer does the whole paint.
    copy = (std::int64_t{(image.x >> first.xs) + spans.columns} << first.xs) <= frame.width &&
           (std::int64_t{(image.y >> first.ys) + rows} << first.ys) <= frame.height;
    if (copy) {
      clipped.blockSpans = spans.spans.data();
      clipped.blockRows = spans.rows.data();
      clipped.blockRowCount = rows;
      clipped.blockSums = sums_.data() + sumsAt_[q];
    }
  }
  // This path bypasses the writer: the kernels work on the frame directly, from luma_, weights_
  // and the terms.
  if (copy && mixes_) {
    MixStretches(frame, target.planes, image.x, image.y);
    return;
  }
  if (copy) {
    clipped.spans = grids_[0].spans.data();
    clipped.spanRows = grids_[0].rows.data();
  }
  // Without spans the writer gets just the clipped pixels and the opacity. With them it also knows
  // which stretches are marked as copied, and CopyStretches then stores those.
  target.writer->BlendColours(frame, clipped, opacity);
  if (copy) CopyStretches(frame, target.planes, image.x, image.y);
}

}  // namespace textburn
