#include "caption/caption_images.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace textburn::caption {

namespace {

struct Box {
  std::int64_t left = std::numeric_limits<std::int64_t>::max();
  std::int64_t top = std::numeric_limits<std::int64_t>::max();
  std::int64_t right = std::numeric_limits<std::int64_t>::min();
  std::int64_t bottom = std::numeric_limits<std::int64_t>::min();

  bool empty() const { return left >= right || top >= bottom; }
  void Add(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) return;
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x + width);
    bottom = std::max(bottom, y + height);
  }
};

#if defined(__GNUC__)
// Blocks of 16, 8 and 4 bytes as vectors.
typedef std::uint8_t Block16 __attribute__((vector_size(16)));
typedef std::uint8_t Block8 __attribute__((vector_size(8)));
typedef std::uint8_t Block4 __attribute__((vector_size(4)));

template <typename Block>
Block MaxOf(const std::uint8_t* target, const std::uint8_t* source) {
  Block t, v;
  std::memcpy(&t, target, sizeof t);
  std::memcpy(&v, source, sizeof v);
  // In this form (not as masks of the comparison) the compilers make it one byte-maximum
  // instruction.
  return t > v ? t : v;
}

// max(target, source) over `count` bytes, at least a block of them, a block at a time; the
// last block, which may overlap the one before, ends the row. It is loaded before anything is
// stored (a load of bytes just stored in part waits for the store), and holds what the blocks
// before store where they overlap it: a maximum taken twice is the same.
template <typename Block>
void MaxBlocks(std::uint8_t* target, const std::uint8_t* source, std::int32_t count) {
  constexpr std::int32_t kBytes = sizeof(Block);
  const std::int32_t last = count - kBytes;
  const Block lastMax = MaxOf<Block>(target + last, source + last);
  for (std::int32_t c = 0; c < last; c += kBytes) {
    const Block v = MaxOf<Block>(target + c, source + c);
    std::memcpy(target + c, &v, kBytes);
  }
  std::memcpy(target + last, &lastMax, kBytes);
}
#endif

// target = max(target, source), byte by byte; the two never overlap. Glyph rows are a few
// blocks long: the last bytes are done as one block, not a loop over each.
void MaxRow(std::uint8_t* __restrict target, const std::uint8_t* __restrict source,
            std::int32_t count) {
#if defined(__GNUC__)
  if (count >= 16) return MaxBlocks<Block16>(target, source, count);
  if (count >= 8) return MaxBlocks<Block8>(target, source, count);
  if (count >= 4) return MaxBlocks<Block4>(target, source, count);
#endif
  for (std::int32_t c = 0; c < count; ++c)
    target[c] = target[c] > source[c] ? target[c] : source[c];
}

bool TooLarge(const Box& box, std::string* message) {
  const std::int64_t width = box.right - box.left;
  const std::int64_t height = box.bottom - box.top;
  if (width <= kMaxImageSide && height <= kMaxImageSide && width * height <= kMaxImagePixels)
    return false;
  *message = "the caption would be " + std::to_string(width) + "x" + std::to_string(height) +
             " pixels, more than the engine's limit of " + std::to_string(kMaxImageSide) +
             " a side and " + std::to_string(kMaxImagePixels) + " pixels";
  return true;
}

// Merges the glyph bitmaps into one image by greatest coverage. The bitmaps are tight (see
// TightenBitmap), so the union of their rectangles is the image's non-zero bounding box.
bool Merge(const std::vector<PlacedGlyph>& placed, std::vector<std::uint8_t>* pixels,
           CoverageImage* image, std::string* message, textburn_status* status) {
  Box bounds;
  for (const PlacedGlyph& glyph : placed)
    bounds.Add(glyph.x, glyph.y, glyph.bitmap->width, glyph.bitmap->height);
  *image = CoverageImage{};
  if (bounds.empty()) return true;
  if (TooLarge(bounds, message)) {
    *status = TEXTBURN_ERROR_TOO_LARGE;
    return false;
  }
  image->x = static_cast<std::int32_t>(bounds.left);
  image->y = static_cast<std::int32_t>(bounds.top);
  image->width = static_cast<std::int32_t>(bounds.right - bounds.left);
  image->height = static_cast<std::int32_t>(bounds.bottom - bounds.top);
  image->stride = image->width;
  pixels->assign(static_cast<std::size_t>(image->width) * image->height, 0);
  for (const PlacedGlyph& glyph : placed) {
    const GlyphBitmap& bitmap = *glyph.bitmap;
    const std::uint8_t* source = bitmap.coverage.data();
    std::uint8_t* target =
        pixels->data() + (glyph.y - bounds.top) * image->stride + (glyph.x - bounds.left);
    for (std::int32_t r = 0; r < bitmap.height; ++r) {
      MaxRow(target, source, bitmap.width);
      source += bitmap.width;
      target += image->stride;
    }
  }
  image->coverage = pixels->data();
  return true;
}

// Merges colour glyphs into one premultiplied image, each over those before it.
bool MergeColours(const std::vector<PlacedGlyph>& placed, std::vector<std::uint8_t>* pixels,
                  ColourImage* image, std::string* message, textburn_status* status) {
  Box bounds;
  for (const PlacedGlyph& glyph : placed)
    bounds.Add(glyph.x, glyph.y, glyph.bitmap->width, glyph.bitmap->height);
  *image = ColourImage{};
  if (bounds.empty()) return true;
  if (TooLarge(bounds, message)) {
    *status = TEXTBURN_ERROR_TOO_LARGE;
    return false;
  }
  image->x = static_cast<std::int32_t>(bounds.left);
  image->y = static_cast<std::int32_t>(bounds.top);
  image->width = static_cast<std::int32_t>(bounds.right - bounds.left);
  image->height = static_cast<std::int32_t>(bounds.bottom - bounds.top);
  image->stride = std::ptrdiff_t{image->width} * 4;
  pixels->assign(static_cast<std::size_t>(image->stride) * image->height, 0);
  for (const PlacedGlyph& glyph : placed) {
    const GlyphBitmap& bitmap = *glyph.bitmap;
    for (std::int32_t r = 0; r < bitmap.height; ++r) {
      const std::uint8_t* source = bitmap.colour.data() + std::size_t{4} * r * bitmap.width;
      std::uint8_t* target =
          pixels->data() + (glyph.y - bounds.top + r) * image->stride + (glyph.x - bounds.left) * 4;
      for (std::int32_t c = 0; c < 4 * bitmap.width; c += 4) {
        const unsigned keep = 255 - source[c + 3];
        for (int k = 0; k < 4; ++k)
          target[c + k] =
              static_cast<std::uint8_t>(source[c + k] + (target[c + k] * keep + 127) / 255);
      }
    }
  }
  image->rgba = pixels->data();
  return true;
}

// The image moved right by partsX/columns and down by partsY/rows of a pixel into `pixels`: each
// pixel takes its four neighbours' coverage by the area of it they cover, exact for a box on
// whole pixels.
CoverageImage ShiftImage(const CoverageImage& image, std::int32_t partsX, std::int32_t columns,
                         std::int32_t partsY, std::int32_t rows,
                         std::vector<std::uint8_t>* pixels) {
  CoverageImage shifted = image;
  shifted.width = image.width + (partsX > 0 ? 1 : 0);
  shifted.height = image.height + (partsY > 0 ? 1 : 0);
  shifted.stride = shifted.width;
  pixels->assign(static_cast<std::size_t>(shifted.width) * shifted.height, 0);
  const auto source = [&](std::int32_t r, std::int32_t c) -> unsigned {
    if (r < 0 || c < 0 || r >= image.height || c >= image.width) return 0;
    return image.coverage[r * image.stride + c];
  };
  for (std::int32_t r = 0; r < shifted.height; ++r) {
    for (std::int32_t c = 0; c < shifted.width; ++c) {
      const unsigned sum = source(r, c) * unsigned(rows - partsY) * unsigned(columns - partsX) +
                           source(r, c - 1) * unsigned(rows - partsY) * unsigned(partsX) +
                           source(r - 1, c) * unsigned(partsY) * unsigned(columns - partsX) +
                           source(r - 1, c - 1) * unsigned(partsY) * unsigned(partsX);
      const unsigned area = unsigned(columns) * unsigned(rows);
      (*pixels)[static_cast<std::size_t>(r) * shifted.width + c] =
          static_cast<std::uint8_t>((sum + area / 2) / area);
    }
  }
  shifted.coverage = pixels->data();
  return shifted;
}

}  // namespace

void TightenBitmap(GlyphBitmap* bitmap) {
  const std::int32_t width = bitmap->width;
  std::int32_t top = bitmap->height, bottom = -1, left = width, right = -1;
  for (std::int32_t r = 0; r < bitmap->height; ++r) {
    const std::uint8_t* row = bitmap->coverage.data() + static_cast<std::size_t>(r) * width;
    std::int32_t first = 0;
    while (first < width && row[first] == 0) ++first;
    if (first == width) continue;
    std::int32_t last = width - 1;
    while (row[last] == 0) --last;
    top = std::min(top, r);
    bottom = r;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (bottom < 0) {
    bitmap->width = bitmap->height = 0;
    bitmap->coverage.clear();
    bitmap->colour.clear();
    return;
  }
  const std::int32_t newWidth = right - left + 1;
  const std::int32_t newHeight = bottom - top + 1;
  if (newWidth == width && newHeight == bitmap->height) return;
  std::vector<std::uint8_t> tight(static_cast<std::size_t>(newWidth) * newHeight);
  for (std::int32_t r = 0; r < newHeight; ++r)
    std::copy_n(bitmap->coverage.data() + static_cast<std::size_t>(top + r) * width + left,
                newWidth, tight.data() + static_cast<std::size_t>(r) * newWidth);
  bitmap->coverage = std::move(tight);
  if (!bitmap->colour.empty()) {
    std::vector<std::uint8_t> colour(std::size_t{4} * newWidth * newHeight);
    for (std::int32_t r = 0; r < newHeight; ++r)
      std::copy_n(bitmap->colour.data() + (static_cast<std::size_t>(top + r) * width + left) * 4,
                  std::size_t{4} * newWidth, colour.data() + std::size_t{4} * r * newWidth);
    bitmap->colour = std::move(colour);
  }
  bitmap->left += left;
  bitmap->top -= top;
  bitmap->width = newWidth;
  bitmap->height = newHeight;
}

textburn_status BuildImages(const BlockLayout& layout, const std::vector<ShapedLine>& lines,
                            const std::vector<std::shared_ptr<const CachedGlyph>>& glyphs,
                            const FillColours& colours, std::int32_t outlineWidth,
                            const ImageStyle& style, bool findSpans, CaptionImages* out,
                            std::string* message) {
  out->images.clear();
  out->extent = textburn_rect{};
  out->colours = colours.colours;
  const std::size_t runColours = colours.colours.size();
  if (out->runFills.size() < runColours) out->runFills.resize(runColours);
  std::vector<PlacedGlyph>& fills = out->fill.placed;
  std::vector<PlacedGlyph>& outlines = out->outline.placed;
  std::vector<PlacedGlyph>& coloured = out->colourPlaced;
  fills.clear();
  outlines.clear();
  coloured.clear();
  for (std::size_t c = 0; c < runColours; ++c) out->runFills[c].placed.clear();
  const auto fillsOf = [&](std::uint16_t colour) -> std::vector<PlacedGlyph>& {
    return colour == 0 ? fills : out->runFills[colour - 1].placed;
  };
  const std::vector<std::uint16_t>& glyphColours = colours.glyphColours;
  std::size_t next = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LineBox& box = layout.lines[i];
    for (const ShapedGlyph& shaped : lines[i].glyphs) {
      const std::uint16_t colour = glyphColours.empty() ? std::uint16_t{0} : glyphColours[next];
      const CachedGlyph& glyph = *glyphs[next++];
      const std::int64_t originX = box.x + std::int64_t{RoundPixels(shaped.x)};
      const std::int64_t originY = box.baseline + std::int64_t{RoundPixels(shaped.y)};
      const PlacedGlyph fill{&glyph.fill, originX + glyph.fill.left, originY - glyph.fill.top};
      // A colour glyph has its own colours: the fill's would paint over them.
      if (glyph.fill.colour.empty())
        fillsOf(colour).push_back(fill);
      else
        coloured.push_back(fill);
      if (style.outline)
        outlines.push_back(
            {&glyph.outline, originX + glyph.outline.left, originY - glyph.outline.top});
    }
  }
  // Decorations as bitmaps of full coverage, all made before any is placed (their room must
  // not move once pointed to).
  out->decorations.clear();
  out->decorations.reserve(colours.decorations.size() * 2);
  const std::int32_t grow = style.outline ? std::max(0, outlineWidth) : 0;
  // Between pixels the glyphs were rasterised shifted by the phase: a decoration is shifted with
  // them, its first and last column and row covered by the part of the pixel it reaches.
  const std::int32_t qx = style.mono ? 0 : style.phaseX, qy = style.mono ? 0 : style.phaseY;
  const std::int32_t nx = style.phaseColumns, ny = style.phaseRows;
  const auto make = [out, qx, qy, nx, ny](const Decoration& decoration,
                                          std::int32_t g) -> const GlyphBitmap* {
    GlyphBitmap bitmap;
    const std::int32_t width = decoration.width + 2 * g, height = decoration.height + 2 * g;
    bitmap.width = width + (qx > 0 ? 1 : 0);
    bitmap.height = height + (qy > 0 ? 1 : 0);
    bitmap.coverage.assign(static_cast<std::size_t>(bitmap.width) * bitmap.height, 255);
    if (qx > 0 || qy > 0) {
      // In parts of the pixel: q of n phases.
      const auto weight = [](std::int32_t i, std::int32_t size, std::int32_t q,
                             std::int32_t n) -> unsigned {
        if (q == 0) return static_cast<unsigned>(n);
        return static_cast<unsigned>(i == 0 ? n - q : i == size ? q : n);
      };
      const auto area = static_cast<unsigned>(nx * ny);
      for (std::int32_t r = 0; r < bitmap.height; ++r) {
        const unsigned wy = weight(r, height, qy, ny);
        for (std::int32_t c = 0; c < bitmap.width; ++c)
          bitmap.coverage[static_cast<std::size_t>(r) * bitmap.width + c] =
              static_cast<std::uint8_t>((255 * wy * weight(c, width, qx, nx) + area / 2) / area);
      }
    }
    out->decorations.push_back(std::move(bitmap));
    return &out->decorations.back();
  };
  for (const Decoration& decoration : colours.decorations) {
    if (decoration.width <= 0 || decoration.height <= 0 || decoration.width > kMaxImageSide ||
        decoration.height > kMaxImageSide)
      continue;
    const GlyphBitmap* made = make(decoration, 0);
    fillsOf(decoration.colour).push_back({made, decoration.x, decoration.y});
    if (style.outline)
      outlines.push_back(
          {grow ? make(decoration, grow) : made, decoration.x - grow, decoration.y - grow});
  }

  textburn_status status = TEXTBURN_OK;
  CoverageImage fill, outline, allFills;
  if (!Merge(fills, &out->fill.coverage, &fill, message, &status)) return status;
  std::vector<CoverageImage> runImages(runColours);
  for (std::size_t c = 0; c < runColours; ++c) {
    LayerBuffers& buffers = out->runFills[c];
    if (!Merge(buffers.placed, &buffers.coverage, &runImages[c], message, &status)) return status;
  }
  if (style.outline && !Merge(outlines, &out->outline.coverage, &outline, message, &status))
    return status;
  ColourImage colourImage;
  if (style.fill && !MergeColours(coloured, &out->colourPixels, &colourImage, message, &status))
    return status;
  out->colourPack.Reserve(colourImage);
  out->packedValid = false;
  // A shadow of the fill alone is of every colour's glyphs at once, colour glyphs by their
  // alpha.
  const bool manyFills = runColours > 0 || !coloured.empty();
  if (style.shadow && !style.outline && manyFills) {
    std::vector<PlacedGlyph>& every = out->allFills.placed;
    every.assign(fills.begin(), fills.end());
    every.insert(every.end(), coloured.begin(), coloured.end());
    for (std::size_t c = 0; c < runColours; ++c)
      every.insert(every.end(), out->runFills[c].placed.begin(), out->runFills[c].placed.end());
    if (!Merge(every, &out->allFills.coverage, &allFills, message, &status)) return status;
  }
  const bool anyLine = std::any_of(layout.lines.begin(), layout.lines.end(),
                                   [](const LineBox& line) { return line.width > 0; });

  CoverageImage box;
  if (style.box && anyLine) {
    if (!style.boxPerLine) {
      // One row of full coverage serves every row of the box.
      out->box.coverage.assign(static_cast<std::size_t>(layout.width), 255);
      box.coverage = out->box.coverage.data();
      box.width = layout.width;
      box.height = layout.height;
      box.stride = 0;
    } else {
      // Lines' boxes may overlap: one image of their union blends each pixel once. It is as
      // large as that union, which is checked against the limits before it is made.
      const std::int32_t pad = style.boxPadding;
      const auto lineBox = [&](const LineBox& line, Box* into) {
        const std::int64_t top = std::max<std::int64_t>(0, std::int64_t{line.top} - pad);
        const std::int64_t bottom =
            std::min<std::int64_t>(layout.height, std::int64_t{line.top} + line.height + pad);
        const std::int64_t left = std::max<std::int64_t>(0, std::int64_t{line.x} - pad);
        const std::int64_t right =
            std::min<std::int64_t>(layout.width, std::int64_t{line.x} + line.width + pad);
        into->Add(left, top, right - left, bottom - top);
      };
      Box bounds;
      for (const LineBox& line : layout.lines)
        if (line.width > 0) lineBox(line, &bounds);
      if (TooLarge(bounds, message)) return TEXTBURN_ERROR_TOO_LARGE;
      box.x = static_cast<std::int32_t>(bounds.left);
      box.y = static_cast<std::int32_t>(bounds.top);
      box.width = static_cast<std::int32_t>(bounds.right - bounds.left);
      box.height = static_cast<std::int32_t>(bounds.bottom - bounds.top);
      box.stride = box.width;
      out->box.coverage.assign(static_cast<std::size_t>(box.width) * box.height, 0);
      for (const LineBox& line : layout.lines) {
        if (line.width == 0) continue;
        Box one;
        lineBox(line, &one);
        for (std::int64_t r = one.top; r < one.bottom; ++r) {
          const auto row = out->box.coverage.begin() + (r - bounds.top) * box.stride;
          std::fill(row + (one.left - bounds.left), row + (one.right - bounds.left),
                    std::uint8_t{255});
        }
      }
      box.coverage = out->box.coverage.data();
    }
  }

  // The glyphs were rasterised between pixels: the box moves with them.
  if (box.width > 0 && (style.phaseX != 0 || style.phaseY != 0))
    box = ShiftImage(box, style.phaseX, style.phaseColumns, style.phaseY, style.phaseRows,
                     &out->shiftedBox);

  // Mono images get runs (cheap to find, and they spare a paint the blend) whatever
  // `findSpans` says; an image that has any other coverage than 0 and 255 gets spans instead.
  fill.mono = outline.mono = box.mono = allFills.mono = style.mono;
  for (CoverageImage& image : runImages) image.mono = style.mono;
  const auto prepare = [&](CoverageImage* image, LayerBuffers* buffers, bool spans) {
    if (image->width <= 0 || image->height <= 0) return;
    if (style.mono && FindCoverageRuns(image, &buffers->runs, &buffers->runRows)) return;
    if (spans) FindCoverageSpans(image, &buffers->spans, &buffers->spanRows);
  };
  prepare(&fill, &out->fill, findSpans);
  prepare(&outline, &out->outline, findSpans);
  // A box between pixels is full coverage but at its edges: its spans, few and small, let a
  // paint mix it at one weight instead of pixel by pixel, even where the glyphs' are not worth
  // loading.
  prepare(&box, &out->box, findSpans || style.phaseX != 0 || style.phaseY != 0);
  for (std::size_t c = 0; c < runColours; ++c) prepare(&runImages[c], &out->runFills[c], findSpans);
  prepare(&allFills, &out->allFills, findSpans);

  const auto add = [out](Layer layer, const CoverageImage& image, std::uint16_t colour = 0) {
    if (image.width > 0 && image.height > 0) out->images.push_back({layer, image, colour, {}});
  };
  if (style.box) add(Layer::kBox, box);
  if (style.shadow) {
    CoverageImage shadow = style.outline ? outline : manyFills ? allFills : fill;
    shadow.x += style.shadowDx;
    shadow.y += style.shadowDy;
    add(Layer::kShadow, shadow);
  }
  if (style.outline) add(Layer::kOutline, outline);
  if (style.fill) add(Layer::kFill, fill);
  // A run's colour paints even where the caption's own fill is transparent.
  for (std::size_t c = 0; c < runColours; ++c)
    add(Layer::kFill, runImages[c], static_cast<std::uint16_t>(c + 1));
  if (colourImage.width > 0 && colourImage.height > 0) {
    LayerImage layer;
    layer.layer = Layer::kColour;
    layer.colourImage = colourImage;
    layer.image.x = colourImage.x;
    layer.image.y = colourImage.y;
    layer.image.width = colourImage.width;
    layer.image.height = colourImage.height;
    out->images.push_back(layer);
  }

  Box extent;
  for (const LayerImage& layer : out->images)
    extent.Add(layer.image.x, layer.image.y, layer.image.width, layer.image.height);
  if (!extent.empty())
    out->extent = {static_cast<std::int32_t>(extent.left), static_cast<std::int32_t>(extent.top),
                   static_cast<std::int32_t>(extent.right - extent.left),
                   static_cast<std::int32_t>(extent.bottom - extent.top)};
  return TEXTBURN_OK;
}

}  // namespace textburn::caption
