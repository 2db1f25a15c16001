/*
 * Works out what a scaled colour glyph should look like and checks painted planes against an
 * expected set. The reference image is blended by the caller into a snapshot of the frame;
 * ExpectNear then compares that with the planes after the real paint. KeepSamplesAsVideo changes
 * the frame in place, so it has to run before the snapshot and the paint.
 */
#include "colour_compare.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <string>

namespace textburn::test {

ModelColourImage ReferenceStrikeGlyph(const char* font, int strike, std::uint32_t glyph,
                                      double pixels, double originX, double originY) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_EQ(FT_New_Face(library, font, 0, &face), 0);
  EXPECT_EQ(FT_Select_Size(face, strike), 0);
  EXPECT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_COLOR), 0);
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  EXPECT_EQ(bitmap.pixel_mode, FT_PIXEL_MODE_BGRA);
  // y_ppem is in 26.6 fixed point: a strike of 32 pixels per em reads 2048, so 40 pixels give a
  // scale of 1.25.
  const double s = pixels / (face->available_sizes[strike].y_ppem / 64.0);
  const double left = originX + s * face->glyph->bitmap_left;
  // bitmap_top counts upwards from the baseline while frame rows count down, hence the
  // subtraction.
  const double top = originY - s * face->glyph->bitmap_top;
  const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
  ModelColourImage image;
  // Floor and ceil take in each pixel the glyph touches: a left edge of 5.25 and a scaled width of
  // 40 give x 5 and width 41.
  image.x = static_cast<int>(std::floor(left));
  image.y = static_cast<int>(std::floor(top));
  image.width = static_cast<int>(std::ceil(left + s * w)) - image.x;
  image.height = static_cast<int>(std::ceil(top + s * h)) - image.y;
  image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
  // Length shared by two intervals, 0 when they do not meet: 5 to 6 and 5.25 to 6.5 share 0.75.
  auto overlap = [](double a0, double a1, double b0, double b1) {
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
  };
  for (int Y = 0; Y < image.height; ++Y) {
    for (int X = 0; X < image.width; ++X) {
      double sum[4] = {};
      const double x0 = image.x + X, y0 = image.y + Y;
      for (int j = 0; j < h; ++j) {
        const double dy = overlap(y0, y0 + 1, top + s * j, top + s * (j + 1));
        if (dy == 0) continue;
        for (int i = 0; i < w; ++i) {
          const double dx = overlap(x0, x0 + 1, left + s * i, left + s * (i + 1));
          if (dx == 0) continue;
          const unsigned char* p = bitmap.buffer + j * bitmap.pitch + 4 * i;
          const double rgba[4] = {double(p[2]), double(p[1]), double(p[0]), double(p[3])};
          // No division is needed, as a frame pixel has area 1 and the weights are areas. Edge
          // pixels partly off the bitmap come out fainter.
          for (int k = 0; k < 4; ++k) sum[k] += dx * dy * rgba[k];
        }
      }
      std::uint8_t* out = image.rgba.data() + (static_cast<std::size_t>(Y) * image.width + X) * 4;
      // Alpha is stored first because the premultiplied colours below are capped by it.
      out[3] = static_cast<std::uint8_t>(std::lround(std::min(255.0, sum[3])));
      for (int k = 0; k < 3; ++k)
        out[k] = static_cast<std::uint8_t>(std::min<long>(std::lround(sum[k]), out[3]));
    }
  }
  // The bitmap belongs to the face's glyph slot, so the face can go only after the loops.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return image;
}

// Runs in two passes: the first compares samples near the glyph and marks their bytes, the second
// wants the unmarked bytes equal. An ASSERT returns at the first mismatch, so one difference is
// reported. Both sets of planes must have the same sizes.
void ExpectNear(const ModelFrame& frame, const Planes& got, const Planes& want,
                const textburn_rect& around, int tolerance) {
  const ModelFormat& f = frame.format;
  std::vector<std::vector<char>> tolerant(got.size());
  for (std::size_t p = 0; p < got.size(); ++p) tolerant[p].assign(got[p].size(), 0);
  const int bytes = f.IsYuv() ? f.sampleBytes : f.components[0].step;
  for (const ModelComponent& c : f.components) {
    for (int sy = 0; sy * c.down < frame.height; ++sy) {
      // Skips sample rows that miss the box. With down 2 and a box over rows 5 to 8, sample rows 2
      // to 4 stay, since row 2 covers frame rows 4 and 5.
      if ((sy + 1) * c.down <= around.y || sy * c.down >= around.y + around.height) continue;
      for (int sx = 0; sx * c.across < frame.width; ++sx) {
        if ((sx + 1) * c.across <= around.x || sx * c.across >= around.x + around.width) continue;
        const std::ptrdiff_t at = frame.RowOffset(c.plane, sy) + c.offset + sx * c.step;
        for (int k = 0; k < bytes; ++k) tolerant[c.plane][at + k] = 1;
        auto value = [&](const Planes& planes) -> int {
          const std::uint8_t* q = planes[c.plane].data() + at;
          return bytes == 1 ? q[0] : q[0] | q[1] << 8;
        };
        if (f.IsYuv() && bytes == 2) {
          // High-packed samples lose their six low bits before comparing.
          const int shift = f.high ? 6 : 0;
          // The tolerance is in 8-bit steps: at 10 bits one step is worth 4.
          const int scale = 1 << (f.Bits() - 8);
          ASSERT_LE(std::abs((value(got) >> shift) - (value(want) >> shift)), tolerance * scale)
              << f.name << " sample " << c.name << " " << sx << "," << sy;
        } else if (f.kind == ModelKind::kRgb10) {
          // Three 10-bit channels of a 32-bit word: a channel one apart may differ in every byte.
          const std::uint8_t* g = got[c.plane].data() + at;
          const std::uint8_t* w = want[c.plane].data() + at;
          // The cast keeps a top byte of 128 or more from shifting into an int's sign bit.
          const std::uint32_t gw = g[0] | g[1] << 8 | g[2] << 16 | std::uint32_t{g[3]} << 24;
          const std::uint32_t ww = w[0] | w[1] << 8 | w[2] << 16 | std::uint32_t{w[3]} << 24;
          ASSERT_EQ(gw >> 30, ww >> 30) << f.name << " pixel " << sx << "," << sy;
          for (int shift : {0, 10, 20})
            ASSERT_LE(std::abs(int(gw >> shift & 1023) - int(ww >> shift & 1023)), tolerance * 4)
                << f.name << " channel at bit " << shift << " of " << sx << "," << sy;
        } else if (f.kind == ModelKind::kRgb555 || f.kind == ModelKind::kRgb565) {
          const int g = value(got), w = value(want);
          // Blue, green and red fields; 5-6-5's green has six bits.
          const bool six = f.kind == ModelKind::kRgb565;
          // Each pair is a shift and a mask. These fields may differ by 1 whatever the tolerance
          // passed.
          const int fields[3][2] = {{0, 31}, {5, six ? 63 : 31}, {six ? 11 : 10, 31}};
          for (const auto& field : fields)
            ASSERT_LE(std::abs((g >> field[0] & field[1]) - (w >> field[0] & field[1])), 1)
                << f.name << " pixel " << sx << "," << sy;
        } else {
          for (int k = 0; k < bytes; ++k)
            ASSERT_LE(std::abs(got[c.plane][at + k] - want[c.plane][at + k]), tolerance)
                << f.name << " " << c.name << " byte " << k << " of " << sx << "," << sy;
        }
      }
    }
  }
  // Catches writes that strayed from the glyph, row padding included.
  for (std::size_t p = 0; p < got.size(); ++p) {
    for (std::size_t k = 0; k < got[p].size(); ++k) {
      if (tolerant[p][k]) continue;
      ASSERT_EQ(got[p][k], want[p][k]) << f.name << " plane " << p << " byte " << k;
    }
  }
}

void KeepSamplesAsVideo(ModelFrame& frame) {
  const ModelFormat& f = frame.format;
  const std::size_t alpha = f.kind == ModelKind::kRgbBytes ? f.order.find('A') : std::string::npos;
  const bool wide = f.IsYuv() && f.sampleBytes == 2;
  if (!wide && alpha == std::string::npos) return;
  // For 10 bits the mask is 0xFFC0 when samples sit high in the word and 0x03FF when they sit low.
  const unsigned mask = f.high ? 0xFFFFu << (16 - f.Bits()) & 0xFFFFu : (1u << f.Bits()) - 1;
  for (int p = 0; p < f.planes; ++p) {
    for (int row = 0; row < frame.Rows(p); ++row) {
      std::uint8_t* q = frame.frame.plane[p] + row * frame.frame.stride[p];
      if (!wide) {
        for (int x = 0; x < frame.width; ++x) q[x * f.order.size() + alpha] = 255;
        continue;
      }
      for (std::size_t k = 0; k + 1 < frame.RowBytes(p); k += 2) {
        // Low byte first: 0xABCD under mask 0x03FF becomes 0x03CD, stored as CD 03.
        const unsigned word = (q[k] | q[k + 1] << 8) & mask;
        q[k] = static_cast<std::uint8_t>(word);
        q[k + 1] = static_cast<std::uint8_t>(word >> 8);
      }
    }
  }
}

}  // namespace textburn::test
