/*
 * Draws glyphs of colour faces into coverage plus premultiplied RGBA, and widens their alpha into
 * an outline. RasteriseColourGlyph has FreeType load the glyph and turns the slot's bitmap into
 * RGBA rows. A strike's rows are resampled to the caption's size, while a scalable face's rows are
 * used as rendered. The outline is spread from the finished fill, so it comes last. The face's
 * current size is shared state: CanDecodeStrikes leaves strike 0 selected on a bitmap face, and
 * drawing uses whichever size is selected at the time.
 */
#include "caption/colour_glyphs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace textburn::caption {

namespace {

// The rendered bitmap as premultiplied R, G, B, A rows, top first; grey and one-bit glyphs as
// white of their coverage. Sets `coloured` for BGRA glyphs.
bool ToRgba(const FT_Bitmap& bitmap, std::vector<std::uint8_t>* rgba, bool* coloured) {
  const std::int32_t width = static_cast<std::int32_t>(bitmap.width);
  const std::int32_t height = static_cast<std::int32_t>(bitmap.rows);
  rgba->assign(static_cast<std::size_t>(width) * height * 4, 0);
  *coloured = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
  // An empty bitmap, such as a space's, succeeds before its buffer or pixel mode is looked at.
  if (width == 0 || height == 0) return true;
  const std::ptrdiff_t pitch = bitmap.pitch;
  // With a negative pitch the top row is the last in memory: for pitch -8 and 3 rows it starts at
  // byte 16, and the next two rows at 8 and 0.
  const unsigned char* top =
      pitch >= 0 ? bitmap.buffer : bitmap.buffer + (-pitch) * (std::ptrdiff_t{height} - 1);
  for (std::int32_t r = 0; r < height; ++r) {
    const unsigned char* source = top + r * pitch;
    std::uint8_t* target = rgba->data() + static_cast<std::size_t>(r) * width * 4;
    for (std::int32_t c = 0; c < width; ++c, target += 4) {
      switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_BGRA:
          // FreeType stores blue first; the channels are already premultiplied, so they are only
          // reordered.
          target[0] = source[4 * c + 2];
          target[1] = source[4 * c + 1];
          target[2] = source[4 * c];
          target[3] = source[4 * c + 3];
          break;
        case FT_PIXEL_MODE_GRAY: {
          // Levels run from 0 to num_grays - 1 and are stretched to 255: with 17 levels, 8 becomes
          // 8 * 255 / 16 = 127. The fallback to 1 avoids a division by zero.
          const unsigned darkest = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 1;
          const auto v = static_cast<std::uint8_t>(source[c] * 255u / darkest);
          target[0] = target[1] = target[2] = target[3] = v;
          break;
        }
        case FT_PIXEL_MODE_MONO: {
          // The leftmost pixel is the highest bit: column 10 is tested with 0x20 in byte 1.
          const std::uint8_t v = (source[c >> 3] & (0x80u >> (c & 7))) ? 255 : 0;
          target[0] = target[1] = target[2] = target[3] = v;
          break;
        }
        default:
          return false;
      }
    }
  }
  return true;
}

// For each destination pixel [d, d + 1) of an axis, the source pixels [i, i + 1) mapped to
// [origin + i * scale, origin + (i + 1) * scale) that overlap it and by how much.
struct Taps {
  std::vector<std::int32_t> first;  // per destination pixel, its first source pixel
  std::vector<std::int32_t> count;  // and how many
  std::vector<std::size_t> offset;  // where its weights start
  // Overlap lengths in destination pixels, all in one array; a fully covered pixel's weights add
  // up to 1, and an edge pixel's to less, which softens the edge.
  std::vector<double> weights;
};

// With origin 0 and scale 0.5, destination pixel 0 gets source pixels 0, 1 and 2 with weights 0.5,
// 0.5 and 0.
Taps MakeTaps(std::int32_t destStart, std::int32_t destCount, double origin, double scale,
              std::int32_t sourceCount) {
  Taps taps;
  for (std::int32_t d = 0; d < destCount; ++d) {
    const double lo = destStart + d;
    const double hi = lo + 1;
    // The first destination pixel can begin left of the source, where the floor is -1, so both
    // ends are held to pixels that exist.
    const auto i0 =
        std::max<std::int32_t>(0, static_cast<std::int32_t>(std::floor((lo - origin) / scale)));
    const auto i1 = std::min<std::int32_t>(
        sourceCount - 1, static_cast<std::int32_t>(std::floor((hi - origin) / scale)));
    taps.first.push_back(i0);
    taps.offset.push_back(taps.weights.size());
    std::int32_t n = 0;
    for (std::int32_t i = i0; i <= i1; ++i, ++n) {
      const double a = std::max(lo, origin + i * scale);
      const double b = std::min(hi, origin + (i + 1) * scale);
      taps.weights.push_back(std::max(0.0, b - a));
    }
    taps.count.push_back(n);
  }
  return taps;
}

// The greatest of values[lo, hi] for windows [c - k, c + k] of c = -pad, ..., for each of
// `count` outputs, folded into out by max; values outside [0, width) are 0.
void MaxWindows(const std::uint8_t* values, std::int32_t width, std::int32_t k, std::int32_t pad,
                std::int32_t count, std::vector<std::int32_t>* queue, std::uint8_t* out) {
  // Each index is queued once, so `width` slots are enough.
  queue->resize(static_cast<std::size_t>(width));
  // The queue holds rising indices with strictly falling values, so its head is the window's
  // greatest. For 3, 5, 2 the 5 drops the 3, which it outlasts, and the 2 waits behind it. Both
  // window ends only move right, so a row takes linear time.
  std::int32_t head = 0, tail = 0, next = 0;
  for (std::int32_t x = 0; x < count; ++x) {
    const std::int32_t c = x - pad;
    const std::int32_t hi = std::min(width - 1, c + k);
    const std::int32_t lo = std::max(0, c - k);
    for (; next <= hi; ++next) {
      while (tail > head && values[(*queue)[tail - 1]] <= values[next]) --tail;
      (*queue)[tail++] = next;
    }
    while (tail > head && (*queue)[head] < lo) ++head;
    if (tail > head && lo <= hi) out[x] = std::max(out[x], values[(*queue)[head]]);
  }
}

}  // namespace

// A face with both outlines and strikes counts as scalable here.
bool IsBitmapFace(FT_Face face) { return !FT_IS_SCALABLE(face) && FT_HAS_FIXED_SIZES(face); }

bool CanDecodeStrikes(FT_Face face) {
  if (!IsBitmapFace(face)) return true;
  if (FT_Select_Size(face, 0)) return false;
  FT_UInt glyph = 0;
  // Gives glyph 0 when the charmap is empty, so such a face is reported as not decodable.
  FT_Get_First_Char(face, &glyph);
  return glyph != 0 && FT_Load_Glyph(face, glyph, FT_LOAD_COLOR) == 0;
}

// For strikes of 64, 109 and 136 pixels, a size of 100 pixels picks 109 and a size of 200 picks
// 136. Equal strikes keep the earlier one, and a face without strikes gives -1.
int ChooseStrike(FT_Face face, std::int32_t size) {
  int best = -1;
  for (int i = 0; i < face->num_fixed_sizes; ++i) {
    if (best < 0) {
      best = i;
      continue;
    }
    const FT_Pos ppem = face->available_sizes[i].y_ppem;  // 1/64 pixel
    const FT_Pos chosen = face->available_sizes[best].y_ppem;
    const bool large = ppem >= size;
    const bool chosenLarge = chosen >= size;
    if ((large && (!chosenLarge || ppem < chosen)) || (!large && !chosenLarge && ppem > chosen))
      best = i;
  }
  return best;
}

void ScaleColourBitmap(const std::uint8_t* source, std::int32_t width, std::int32_t height,
                       std::int32_t left, std::int32_t top, double scale, std::int32_t phaseX,
                       std::int32_t phaseY, GlyphBitmap* out) {
  // Edges are in caption pixels with y downward, hence the minus on `top`. With left 3, scale 0.5
  // and phaseX 16 the left edge is 1.75; a width of 10 ends at 6.75, so the box runs from 1 to 7.
  const double originX = left * scale + phaseX / 64.0;
  const double originY = -top * scale + phaseY / 64.0;  // downward
  const auto x0 = static_cast<std::int32_t>(std::floor(originX));
  const auto y0 = static_cast<std::int32_t>(std::floor(originY));
  const auto x1 = static_cast<std::int32_t>(std::ceil(originX + width * scale));
  const auto y1 = static_cast<std::int32_t>(std::ceil(originY + height * scale));
  out->left = x0;
  out->top = -y0;
  // Rounding outward could give an empty source a one-pixel box, so emptiness is tested on the
  // source.
  out->width = width > 0 && height > 0 ? x1 - x0 : 0;
  out->height = width > 0 && height > 0 ? y1 - y0 : 0;
  const std::size_t pixels = static_cast<std::size_t>(out->width) * out->height;
  out->colour.assign(pixels * 4, 0);
  out->coverage.assign(pixels, 0);
  if (pixels == 0) return;
  // The area mean splits into a pass along rows and one down columns, far fewer products than
  // weighing whole rectangles.
  const Taps across = MakeTaps(x0, out->width, originX, scale, width);
  const Taps down = MakeTaps(y0, out->height, originY, scale, height);
  // Across first, into rows of the source's height.
  std::vector<float> wide(static_cast<std::size_t>(height) * out->width * 4, 0.0f);
  for (std::int32_t r = 0; r < height; ++r) {
    const std::uint8_t* row = source + static_cast<std::size_t>(r) * width * 4;
    float* target = wide.data() + static_cast<std::size_t>(r) * out->width * 4;
    for (std::int32_t d = 0; d < out->width; ++d) {
      const double* w = across.weights.data() + across.offset[d];
      for (std::int32_t t = 0; t < across.count[d]; ++t) {
        const std::uint8_t* p = row + static_cast<std::size_t>(across.first[d] + t) * 4;
        // Summing premultiplied values keeps the colour of transparent pixels from bleeding in;
        // floats put off rounding to the second pass.
        for (int k = 0; k < 4; ++k) target[4 * d + k] += static_cast<float>(w[t] * p[k]);
      }
    }
  }
  for (std::int32_t d = 0; d < out->height; ++d) {
    const double* w = down.weights.data() + down.offset[d];
    std::uint8_t* target = out->colour.data() + static_cast<std::size_t>(d) * out->width * 4;
    for (std::int32_t c = 0; c < out->width; ++c) {
      double sum[4] = {};
      for (std::int32_t t = 0; t < down.count[d]; ++t) {
        const float* p =
            wide.data() + (static_cast<std::size_t>(down.first[d] + t) * out->width + c) * 4;
        for (int k = 0; k < 4; ++k) sum[k] += w[t] * p[k];
      }
      // Alpha is rounded first because it is the upper bound for the other three channels.
      const auto alpha = static_cast<std::uint8_t>(std::clamp(std::lround(sum[3]), 0L, 255L));
      // Premultiplied: no channel above the alpha.
      for (int k = 0; k < 3; ++k)
        target[4 * c + k] =
            static_cast<std::uint8_t>(std::clamp(std::lround(sum[k]), 0L, long{alpha}));
      target[4 * c + 3] = alpha;
      out->coverage[static_cast<std::size_t>(d) * out->width + c] = alpha;
    }
  }
}

// The disc is cut into rows, each a sliding maximum. Radius 2.5 gives pad 3: rows 0 and ±1 reach 2
// pixels sideways, rows ±2 reach 1, and rows ±3 are skipped. `out` must not be `alpha`, as it is
// overwritten before `alpha` is read.
void SpreadAlpha(const GlyphBitmap& alpha, double radius, GlyphBitmap* out) {
  const auto pad = static_cast<std::int32_t>(std::ceil(radius));
  out->left = alpha.left - pad;
  out->top = alpha.top + pad;
  out->width = alpha.width + 2 * pad;
  out->height = alpha.height + 2 * pad;
  out->colour.clear();
  out->coverage.assign(static_cast<std::size_t>(out->width) * out->height, 0);
  if (alpha.width == 0 || alpha.height == 0) {
    out->width = out->height = 0;
    out->coverage.clear();
    return;
  }
  std::vector<std::int32_t> queue;
  for (std::int32_t dy = -pad; dy <= pad; ++dy) {
    const double reach = radius * radius - static_cast<double>(dy) * dy;
    if (reach < 0) continue;
    const auto k = static_cast<std::int32_t>(std::floor(std::sqrt(reach)));
    for (std::int32_t y = 0; y < out->height; ++y) {
      // The output starts `pad` rows above the source, so its row y lies over source row y - pad.
      const std::int32_t sy = y - pad + dy;
      if (sy < 0 || sy >= alpha.height) continue;
      MaxWindows(alpha.coverage.data() + static_cast<std::size_t>(sy) * alpha.width, alpha.width, k,
                 pad, out->width, &queue,
                 out->coverage.data() + static_cast<std::size_t>(y) * out->width);
    }
  }
}

bool RasteriseColourGlyph(FT_Face face, std::uint32_t glyph, const RasterStyle& style, double scale,
                          GlyphBitmap* fill, GlyphBitmap* outline, std::string* message) {
  const bool bitmaps = IsBitmapFace(face);
  // Layers are loaded one by one inside FreeType's blend: a transform moves them all.
  FT_Vector phase{style.phaseX, -style.phaseY};
  // FreeType's y axis points up, so phaseY is negated. Strikes get their phase in
  // ScaleColourBitmap instead.
  if (!bitmaps) FT_Set_Transform(face, nullptr, &phase);
  FT_Error error =
      FT_Load_Glyph(face, glyph, FT_LOAD_COLOR | (bitmaps ? FT_LOAD_DEFAULT : FT_LOAD_NO_HINTING));
  if (!error && face->glyph->format != FT_GLYPH_FORMAT_BITMAP)
    error = FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
  // The transform stays on the face, so it is reset even after an error; otherwise later loads
  // would be shifted too.
  if (!bitmaps) FT_Set_Transform(face, nullptr, nullptr);
  if (error) {
    *message = "colour glyph " + std::to_string(glyph) + " cannot be loaded: FreeType error " +
               std::to_string(error);
    return false;
  }
  FT_GlyphSlot slot = face->glyph;
  std::vector<std::uint8_t> rgba;
  bool coloured = false;
  if (!ToRgba(slot->bitmap, &rgba, &coloured)) {
    *message = "colour glyph " + std::to_string(glyph) + " has pixels of an unknown kind";
    return false;
  }
  const auto width = static_cast<std::int32_t>(slot->bitmap.width);
  const auto height = static_cast<std::int32_t>(slot->bitmap.rows);
  if (bitmaps) {
    ScaleColourBitmap(rgba.data(), width, height, slot->bitmap_left, slot->bitmap_top, scale,
                      style.phaseX, style.phaseY, fill);
  } else {
    fill->left = slot->bitmap_left;
    fill->top = slot->bitmap_top;
    fill->width = width;
    fill->height = height;
    fill->coverage.resize(static_cast<std::size_t>(width) * height);
    // Alpha is copied out before `rgba` is moved away.
    for (std::size_t i = 0; i < fill->coverage.size(); ++i) fill->coverage[i] = rgba[4 * i + 3];
    fill->colour = std::move(rgba);
  }
  if (!coloured || style.mono) fill->colour.clear();
  // The cut comes before the spread, so a mono outline also holds only 0 and 255.
  if (style.mono)
    for (std::uint8_t& v : fill->coverage) v = v >= 128 ? 255 : 0;
  // The width is in 1/64 pixel: 96 is a radius of 1.5. At zero, `outline` is left untouched.
  if (style.outline > 0) SpreadAlpha(*fill, style.outline / 64.0, outline);
  return true;
}

}  // namespace textburn::caption
