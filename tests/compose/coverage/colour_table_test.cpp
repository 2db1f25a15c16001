/*
 * Checks the Y', Cb and Cr codes that opaque colours leave in frames of the 8-bit and 10-bit YUV
 * formats against a table of expected values. Both tests go through one helper, which builds a
 * small frame, tags it with a matrix and range, blends full coverage over its top left corner and
 * reads back the first sample of each component. One test walks the table over formats and ranges;
 * the other leaves the matrix automatic and tells from the resulting codes which one was chosen.
 * The expected numbers are literals, so an error shared by the library and the blend model's own
 * conversion would still show.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "blend_model.h"
#include "compose/coverage/coverage_blend.h"

namespace textburn {
namespace {

using test::ModelFormat;
using test::ModelFrame;

// Y', Cb, Cr of each colour from the published coefficients (Kr, Kb: BT.601 0.299, 0.114;
// BT.709 0.2126, 0.0722; BT.2020 0.2627, 0.0593), E'Y = Kr R + (1 - Kr - Kb) G + Kb B,
// E'Cb = (B - E'Y) / (2 (1 - Kb)), E'Cr = (R - E'Y) / (2 (1 - Kr)); limited range
// (219 E'Y + 16) 2^(n-8) and (224 E'C + 128) 2^(n-8), full range (2^n - 1) E'Y and
// (2^n - 1) E'C + 2^(n-1); rounded to nearest and clipped to the n-bit codes.
struct Ycc {
  int y, cb, cr;
};
struct ColourRow {
  // Red, green, blue, then opacity in the lowest byte; the table's rows all have opacity FF, so no
  // trace of the frame's earlier bytes should remain in a sample.
  textburn_rgba colour;
  textburn_matrix matrix;
  // The 10-bit codes are rounded on their own, not scaled up from the 8-bit ones: limited BT.601
  // red has Y' 219 * 0.299 + 16 = 81.48, giving 81, and four times that is 325.9, giving 326
  // rather than 324.
  Ycc limited8, full8, limited10, full10;
  // Codes by which Cb alone may miss; Y' and Cr must match exactly. Rows that leave it out get 0.
  int tolerance = 0;
};

// Worked for red in BT.601: E'Cb = -0.299 / 1.772 = -0.1687, so limited Cb is 224 * -0.1687 + 128
// = 90.2, giving 90, and full Cb is 255 * -0.1687 + 128 = 85.0, giving 85.
const ColourRow kTable[] = {
    {0xFFFFFFFF,
     TEXTBURN_MATRIX_BT601,
     {235, 128, 128},
     {255, 128, 128},
     {940, 512, 512},
     {1023, 512, 512}},
    {0xFFFFFFFF,
     TEXTBURN_MATRIX_BT709,
     {235, 128, 128},
     {255, 128, 128},
     {940, 512, 512},
     {1023, 512, 512}},
    {0xFFFFFFFF,
     TEXTBURN_MATRIX_BT2020,
     {235, 128, 128},
     {255, 128, 128},
     {940, 512, 512},
     {1023, 512, 512}},
    {0x000000FF,
     TEXTBURN_MATRIX_BT601,
     {16, 128, 128},
     {0, 128, 128},
     {64, 512, 512},
     {0, 512, 512}},
    {0x000000FF,
     TEXTBURN_MATRIX_BT709,
     {16, 128, 128},
     {0, 128, 128},
     {64, 512, 512},
     {0, 512, 512}},
    {0x000000FF,
     TEXTBURN_MATRIX_BT2020,
     {16, 128, 128},
     {0, 128, 128},
     {64, 512, 512},
     {0, 512, 512}},
    // Full-range Cr of red (and Cb of blue) is 2^n - 0.5 before clipping.
    {0xFF0000FF,
     TEXTBURN_MATRIX_BT601,
     {81, 90, 240},
     {76, 85, 255},
     {326, 361, 960},
     {306, 339, 1023}},
    {0xFF0000FF,
     TEXTBURN_MATRIX_BT709,
     {63, 102, 240},
     {54, 99, 255},
     {250, 409, 960},
     {217, 395, 1023}},
    {0xFF0000FF,
     TEXTBURN_MATRIX_BT2020,
     {74, 97, 240},
     {67, 92, 255},
     {294, 387, 960},
     {269, 369, 1023}},
    {0x00FF00FF,
     TEXTBURN_MATRIX_BT601,
     {145, 54, 34},
     {150, 44, 21},
     {578, 215, 137},
     {601, 173, 84}},
    {0x00FF00FF,
     TEXTBURN_MATRIX_BT709,
     {173, 42, 26},
     {182, 30, 12},
     {691, 167, 105},
     {732, 118, 47}},
    {0x00FF00FF,
     TEXTBURN_MATRIX_BT2020,
     {164, 47, 25},
     {173, 36, 11},
     {658, 189, 100},
     {694, 143, 42}},
    {0x0000FFFF,
     TEXTBURN_MATRIX_BT601,
     {41, 240, 110},
     {29, 255, 107},
     {164, 960, 439},
     {117, 1023, 429}},
    {0x0000FFFF,
     TEXTBURN_MATRIX_BT709,
     {32, 240, 118},
     {18, 255, 116},
     {127, 960, 471},
     {74, 1023, 465}},
    {0x0000FFFF,
     TEXTBURN_MATRIX_BT2020,
     {29, 240, 119},
     {15, 255, 118},
     {116, 960, 476},
     {61, 1023, 471}},
    // Yellow's full-range Cb is exactly 0.5: either neighbour is as near.
    {0xFFFF00FF,
     TEXTBURN_MATRIX_BT601,
     {210, 16, 146},
     {226, 0, 149},
     {840, 64, 585},
     {906, 0, 595},
     1},
    {0xFFFF00FF,
     TEXTBURN_MATRIX_BT709,
     {219, 16, 138},
     {237, 1, 140},
     {877, 64, 553},
     {949, 1, 559},
     1},
    {0xFFFF00FF,
     TEXTBURN_MATRIX_BT2020,
     {222, 16, 137},
     {240, 0, 138},
     {888, 64, 548},
     {962, 0, 553},
     1},
    {0x808080FF,
     TEXTBURN_MATRIX_BT601,
     {126, 128, 128},
     {128, 128, 128},
     {504, 512, 512},
     {514, 512, 512}},
    {0x808080FF,
     TEXTBURN_MATRIX_BT709,
     {126, 128, 128},
     {128, 128, 128},
     {504, 512, 512},
     {514, 512, 512}},
    {0x808080FF,
     TEXTBURN_MATRIX_BT2020,
     {126, 128, 128},
     {128, 128, 128},
     {504, 512, 512},
     {514, 512, 512}},
    {0x3366CCFF,
     TEXTBURN_MATRIX_BT601,
     {100, 180, 98},
     {98, 188, 94},
     {402, 721, 393},
     {395, 751, 376}},
    {0x3366CCFF,
     TEXTBURN_MATRIX_BT709,
     {101, 178, 101},
     {99, 185, 98},
     {402, 712, 406},
     {395, 740, 391}},
    {0x3366CCFF,
     TEXTBURN_MATRIX_BT2020,
     {97, 179, 102},
     {95, 186, 98},
     {389, 716, 408},
     {380, 745, 393}},
};

// The first sample of each component of a frame painted all over, read through the test's own
// description of the format.
Ycc PaintAndRead(const ModelFormat& format, int height, textburn_matrix matrix,
                 textburn_range range, textburn_rgba colour) {
  ModelFrame frame(format, 2, height, 0, false, 1);
  // Matrix and range must be set before the target is prepared, since the colour is packed from
  // the target and not from the frame.
  frame.frame.matrix = matrix;
  frame.frame.range = range;
  BlendTarget target;
  // EXPECT rather than ASSERT, because a fatal assertion can only return from a void function.
  EXPECT_EQ(PrepareBlendTarget(frame.frame, &target, nullptr), TEXTBURN_OK);
  // Two rows of two pixels cover a whole 2x2 chroma block, so even 4:2:0 chroma takes the colour
  // alone. Rows below the second, in the tall frames, are left unpainted and are not read.
  const std::vector<std::uint8_t> full(4, 255);
  CoverageImage image;
  image.coverage = full.data();
  image.width = 2;
  image.height = 2;
  image.stride = 2;
  BlendImage(target, image, PackBlendColour(target, colour));
  const auto planes = frame.Snapshot();
  // A component the format lacks stays at -1, which no real code can equal.
  Ycc got{-1, -1, -1};
  for (const test::ModelComponent& c : format.components) {
    const std::uint8_t* p = planes[c.plane].data() + frame.RowOffset(c.plane, 0) + c.offset;
    int v = p[0];
    if (format.sampleBytes == 2) {
      v = p[0] | (p[1] << 8);
      if (format.high) {
        // The frame starts out filled with seeded bytes, so this also checks that the paint
        // cleared the six bits under the sample. Code 940, for example, is stored as 940 * 64 =
        // 0xEB00, and the shift brings back 940.
        EXPECT_EQ(v & 63, 0) << format.name << ": low bits of a written sample";
        v >>= 6;
      }
    }
    (c.name == 'Y' ? got.y : c.name == 'U' ? got.cb : got.cr) = v;
  }
  return got;
}

// Any value other than the first two is named BT.2020, which suffices for the three matrices in
// the table.
const char* MatrixName(textburn_matrix m) {
  return m == TEXTBURN_MATRIX_BT601 ? "BT.601" : m == TEXTBURN_MATRIX_BT709 ? "BT.709" : "BT.2020";
}

TEST(CoverageColour, OpaqueSamplesAreThePublishedConversion) {
  for (const ColourRow& row : kTable) {
    for (const ModelFormat& format : test::ModelFormats()) {
      // 12-bit samples are checked against the model of transfer_test.cpp.
      if (!format.IsYuv() || format.Bits() == 12) continue;
      for (textburn_range range : {TEXTBURN_RANGE_LIMITED, TEXTBURN_RANGE_FULL}) {
        const bool full = range == TEXTBURN_RANGE_FULL;
        // Only 8 and 10 bits reach this choice, as 12-bit formats were skipped above.
        const Ycc want = format.Bits() == 10 ? (full ? row.full10 : row.limited10)
                                             : (full ? row.full8 : row.limited8);
        const Ycc got = PaintAndRead(format, 2, row.matrix, range, row.colour);
        // The shift drops the opacity, and the colour prints in decimal: red shows as 16711680.
        const std::string what = std::string(format.name) + " " + MatrixName(row.matrix) +
                                 (full ? " full" : " limited") + " colour " +
                                 std::to_string(row.colour >> 8);
        EXPECT_EQ(got.y, want.y) << what;
        // Grey frames have no chroma to compare, so only their Y' is checked.
        if (format.format == TEXTBURN_FORMAT_GRAY8) continue;
        EXPECT_LE(std::abs(got.cb - want.cb), row.tolerance) << what << " Cb " << got.cb;
        EXPECT_EQ(got.cr, want.cr) << what;
      }
    }
  }
}

// Untagged frames: BT.709 above 576 rows, BT.601 up to it.
TEST(CoverageColour, AutomaticMatrixFollowsTheFrameHeight) {
  const ModelFormat& i420 = test::ModelFormatOf(TEXTBURN_FORMAT_I420);
  const ModelFormat& grey = test::ModelFormatOf(TEXTBURN_FORMAT_GRAY8);
  // Green tells the matrices apart: its limited Y' is 145 in BT.601 but 173 in BT.709. The height
  // of 576 is the last that takes BT.601.
  EXPECT_EQ(PaintAndRead(i420, 576, TEXTBURN_MATRIX_AUTO, TEXTBURN_RANGE_LIMITED, 0x00FF00FF).y,
            145);
  // One row more switches the matrix: Cb is 42 in BT.709, where BT.601 would give 54.
  EXPECT_EQ(PaintAndRead(i420, 577, TEXTBURN_MATRIX_AUTO, TEXTBURN_RANGE_LIMITED, 0x00FF00FF).cb,
            42);
  // The height decides for luma-only frames too: full-range green is 150 in BT.601 and 182 in
  // BT.709.
  EXPECT_EQ(PaintAndRead(grey, 576, TEXTBURN_MATRIX_AUTO, TEXTBURN_RANGE_FULL, 0x00FF00FF).y, 150);
  EXPECT_EQ(PaintAndRead(grey, 1080, TEXTBURN_MATRIX_AUTO, TEXTBURN_RANGE_FULL, 0x00FF00FF).y, 182);
}

}  // namespace
}  // namespace textburn
