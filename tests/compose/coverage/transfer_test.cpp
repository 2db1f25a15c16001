// Caption colours in PQ and HLG frames against a model built apart from the engine: PQ and the
// BT.709 to BT.2020 matrix from libplacebo (which derives the matrix from the primaries'
// chromaticities, not from BT.2087's rounded table), HLG's scene light found by bisection
// through BT.2100's forward OOTF, and the anchors BT.2408 publishes.
#include <gtest/gtest.h>
#include <libplacebo/colorspace.h>
#include <libplacebo/tone_mapping.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "compose/coverage/colour_space.h"
#include "compose/coverage/coverage_blend.h"

namespace textburn {
namespace {

// Turns an 8-bit sRGB code into linear light from 0 to 1. Codes up to 10 (10 / 255 = 0.0392) take
// the straight segment, and 11 upwards take the power curve; 128 gives about 0.216.
double ModelSrgbLinear(int code) {
  const double v = code / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Scene light from 0 to 1 in, HLG signal from 0 to 1 out. The two branches meet at e = 1/12, where
// both give 0.5, and e = 1 gives 1.
double ModelHlgOetf(double e) {
  const double a = 0.17883277, b = 0.28466892, c = 0.55991073;
  return e <= 1.0 / 12 ? std::sqrt(3 * e) : a * std::log(12 * e - b) + c;
}

// Display light (cd/m2, 1000 peak, gamma 1.2) of a scene-light colour, BT.2100's OOTF.
void ModelHlgOotf(const double scene[3], const double k[3], double display[3]) {
  // One luminance factor multiplies all three channels, so their ratios survive. ModelEncode's
  // bisection rests on that: scaling the scene colour moves the display colour along the same
  // direction. Scene white (1, 1, 1) gives 1000 in each channel.
  const double ys = k[0] * scene[0] + k[1] * scene[1] + k[2] * scene[2];
  for (int i = 0; i < 3; ++i) display[i] = 1000 * std::pow(ys, 0.2) * scene[i];
}

// Non-linear R'G'B' with a nominal range of 0 to 1, kept unrounded so that one result can be
// scaled to whatever bit depth and range a test asks for.
struct ModelSignal {
  double r, g, b;
};

// Takes 0xRRGGBB through linear light, the primaries and absolute cd/m2 to the PQ or HLG signal.
// `white` is used as it stands: 0 does not stand for a default here as it does in Engine, so
// callers pass 203 themselves.
ModelSignal ModelEncode(std::uint32_t rgb, textburn_transfer transfer, bool bt2020, double white) {
  float lin[3] = {float(ModelSrgbLinear(rgb >> 16 & 0xFF)), float(ModelSrgbLinear(rgb >> 8 & 0xFF)),
                  float(ModelSrgbLinear(rgb & 0xFF))};
  // sRGB shares BT.709's primaries, so the linear colour needs a matrix only when the frame is
  // BT.2020. It has to be applied before the transfer curve, as it holds for linear light alone.
  if (bt2020) {
    const pl_matrix3x3 m = pl_get_color_mapping_matrix(pl_raw_primaries_get(PL_COLOR_PRIM_BT_709),
                                                       pl_raw_primaries_get(PL_COLOR_PRIM_BT_2020),
                                                       PL_INTENT_RELATIVE_COLORIMETRIC);
    pl_matrix3x3_apply(&m, lin);
  }
  double nits[3];
  // Clamping at zero keeps a slightly negative matrix result out of the curves below, where a root
  // of a negative number would be NaN.
  for (int i = 0; i < 3; ++i) nits[i] = std::max(0.0f, lin[i]) * white;
  if (transfer == TEXTBURN_TRANSFER_PQ)
    return {pl_hdr_rescale(PL_HDR_NITS, PL_HDR_PQ, float(nits[0])),
            pl_hdr_rescale(PL_HDR_NITS, PL_HDR_PQ, float(nits[1])),
            pl_hdr_rescale(PL_HDR_NITS, PL_HDR_PQ, float(nits[2]))};
  // HLG: the scene light whose display light is the one asked for. Scaling a scene colour by s
  // scales its display light by s^1.2, so bisect on s along the colour's own direction.
  const double k[3] = {bt2020 ? 0.2627 : 0.2126, bt2020 ? 0.6780 : 0.7152,
                       bt2020 ? 0.0593 : 0.0722};
  // The largest channel is what the bisection matches. Black has no direction to search along, and
  // returning here also avoids dividing by zero.
  const double peak = std::max({nits[0], nits[1], nits[2]});
  if (peak <= 0) return {0, 0, 0};
  const double dir[3] = {nits[0] / peak, nits[1] / peak, nits[2] / peak};
  // The scale s starts between 0 and 1, and 200 halvings go past the precision of a double. White
  // at 203 cd/m2 settles at s = 0.203^(1/1.2), about 0.265, whose HLG signal is 0.75. A peak the
  // display cannot reach would drive s to 1, so the model clips there.
  double lo = 0, hi = 1;
  for (int i = 0; i < 200; ++i) {
    const double s = (lo + hi) / 2;
    const double scene[3] = {dir[0] * s, dir[1] * s, dir[2] * s};
    double display[3];
    ModelHlgOotf(scene, k, display);
    (std::max({display[0], display[1], display[2]}) < peak ? lo : hi) = s;
  }
  return {ModelHlgOetf(dir[0] * lo), ModelHlgOetf(dir[1] * lo), ModelHlgOetf(dir[2] * lo)};
}

// Code values before rounding, so that comparisons measure the engine's distance from the exact
// figure.
struct ModelCodes {
  double y, cb, cr;
};

// Applies the Y'CbCr matrix to the non-linear signal and scales it to code values. Nothing is
// rounded or clamped, so full-range chroma can end half a code above the top: at 10 bits, 512 +
// 1023 * 0.5 = 1023.5.
ModelCodes ModelQuantise(ModelSignal s, bool bt2020, bool full, int bits) {
  const double kr = bt2020 ? 0.2627 : 0.2126, kb = bt2020 ? 0.0593 : 0.0722;
  const double ey = kr * s.r + (1 - kr - kb) * s.g + kb * s.b;
  // The divisors bring each colour difference to -0.5 to 0.5. Equal r, g and b give zero for both,
  // which is why greys sit on the chroma midpoint.
  const double ecb = (s.b - ey) / (2 * (1 - kb)), ecr = (s.r - ey) / (2 * (1 - kr));
  // `n` scales the 8-bit limited-range figures to the depth, and `top` is the highest code. At 10
  // bits n is 4, so limited white is 4 * 235 = 940 and neutral chroma is 4 * 128 = 512.
  const double n = std::ldexp(1.0, bits - 8), top = std::ldexp(1.0, bits) - 1;
  if (full)
    return {top * ey, std::ldexp(1.0, bits - 1) + top * ecb, std::ldexp(1.0, bits - 1) + top * ecr};
  return {n * (16 + 219 * ey), n * (128 + 224 * ecb), n * (128 + 224 * ecr)};
}

// Runs the engine's own steps for one colour without painting: resolve the encoding from the
// frame's tags, convert the colour to a signal, then quantise it. A `white` of 0 leaves the
// engine's default in force.
YCbCr Engine(std::uint32_t rgb, textburn_transfer transfer, textburn_primaries primaries,
             textburn_matrix matrix, textburn_range range, int bits, float white = 0) {
  textburn_frame frame{};
  frame.height = 1080;
  frame.transfer = transfer;
  frame.primaries = primaries;
  frame.white_nits = white;
  // The matrix is passed beside the frame instead of being set in it, and the same one must go to
  // ToYCbCr below, or the two steps would disagree.
  const ColourEncoding encoding = ResolveEncoding(frame, matrix);
  const SignalRgb signal =
      ToSignal(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
               static_cast<std::uint8_t>(rgb), encoding);
  return ToYCbCr(signal, matrix, range, static_cast<unsigned>(bits));
}

// BT.2408's graphics white and the figures published beside it.
TEST(TransferAnchors, GraphicsWhiteLandsWherePublished) {
  // `y` is the 10-bit limited-range luma code, 64 + 876 * signal: HLG at 0.75 gives 721, and PQ at
  // 10000 cd/m2, a signal of 1, gives 940.
  struct Case {
    textburn_transfer transfer;
    float white;
    int y;
  } cases[] = {
      {TEXTBURN_TRANSFER_PQ, 0, 573},  // 203 cd/m2, the default
      {TEXTBURN_TRANSFER_PQ, 203, 573},   {TEXTBURN_TRANSFER_HLG, 0, 721},  // 75% HLG
      {TEXTBURN_TRANSFER_PQ, 100, 509},                                     // SDR's reference white
      {TEXTBURN_TRANSFER_PQ, 10000, 940},
  };
  for (const Case& c : cases) {
    const YCbCr got = Engine(0xFFFFFF, c.transfer, TEXTBURN_PRIMARIES_BT2020,
                             TEXTBURN_MATRIX_BT2020, TEXTBURN_RANGE_LIMITED, 10, c.white);
    // Luma may be one code off because the expected figures are themselves rounded. Chroma has to
    // be exact, since white has equal channels and so no colour difference.
    EXPECT_NEAR(got.y, c.y, 1) << "transfer " << c.transfer << " white " << c.white;
    EXPECT_EQ(got.cb, 512);
    EXPECT_EQ(got.cr, 512);
  }
}

TEST(TransferModel, ColoursWithinOneCodeOfTheModel) {
  // Saturated colours stress the primaries matrix and the chroma extremes, greys the curve alone,
  // and black the zero-light case.
  const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFD700,
                                   0x808080, 0xFFFFFF, 0x000000, 0x204060};
  const textburn_transfer transfers[] = {TEXTBURN_TRANSFER_PQ, TEXTBURN_TRANSFER_HLG};
  const textburn_primaries primaries[] = {TEXTBURN_PRIMARIES_BT709, TEXTBURN_PRIMARIES_BT2020};
  for (std::uint32_t colour : colours)
    for (textburn_transfer transfer : transfers)
      for (textburn_primaries prim : primaries)
        for (bool full : {false, true})
          for (int bits : {8, 10, 12}) {
            // Primaries and matrix change together here, so a BT.2020 frame gets both the gamut
            // conversion and the BT.2020 luma weights.
            const bool bt2020 = prim == TEXTBURN_PRIMARIES_BT2020;
            const textburn_matrix matrix = bt2020 ? TEXTBURN_MATRIX_BT2020 : TEXTBURN_MATRIX_BT709;
            // The model is told 203 cd/m2 while Engine is left at its default white, so a change
            // of that default fails this test too.
            const ModelCodes want =
                ModelQuantise(ModelEncode(colour, transfer, bt2020, 203), bt2020, full, bits);
            const YCbCr got = Engine(colour, transfer, prim, matrix,
                                     full ? TEXTBURN_RANGE_FULL : TEXTBURN_RANGE_LIMITED, bits);
            const std::string what = "colour " + std::to_string(colour) + " transfer " +
                                     std::to_string(transfer) + " bt2020 " +
                                     std::to_string(bt2020) + " full " + std::to_string(full) +
                                     " bits " + std::to_string(bits);
            // The model is unrounded, so rounding alone accounts for up to half a code; the rest
            // of the tolerance is for the engine's arithmetic.
            EXPECT_NEAR(got.y, want.y, 1.0) << what;
            EXPECT_NEAR(got.cb, want.cb, 1.0) << what;
            EXPECT_NEAR(got.cr, want.cr, 1.0) << what;
          }
}

// SDR frames keep the colour's code values whatever primaries or white they are tagged with,
// and so do the samples of the conversion they always had.
TEST(TransferModel, SdrKeepsCodeValues) {
  // The tags vary while the expected value does not. The comparison is exact because both sides
  // end in ToYCbCr, one from the resolved signal and one straight from the 8-bit channels.
  for (textburn_primaries prim :
       {TEXTBURN_PRIMARIES_AUTO, TEXTBURN_PRIMARIES_BT709, TEXTBURN_PRIMARIES_BT2020})
    for (float white : {0.0f, 100.0f, 1000.0f}) {
      const YCbCr got = Engine(0xFFD700, TEXTBURN_TRANSFER_SDR, prim, TEXTBURN_MATRIX_BT2020,
                               TEXTBURN_RANGE_LIMITED, 10, white);
      const YCbCr plain =
          ToYCbCr(0xFF, 0xD7, 0x00, TEXTBURN_MATRIX_BT2020, TEXTBURN_RANGE_LIMITED, 10);
      EXPECT_EQ(got.y, plain.y);
      EXPECT_EQ(got.cb, plain.cb);
      EXPECT_EQ(got.cr, plain.cr);
    }
}

// SDR colours at 12 bits, the published conversion scaled by 16 (the 8- and 10-bit columns
// are colour_table_test.cpp's).
TEST(TransferModel, SdrTwelveBits) {
  // Works on the colour's code values directly, with no linear light in between, as SDR needs
  // none.
  const std::uint32_t colours[] = {0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
  for (std::uint32_t colour : colours)
    for (textburn_matrix matrix :
         {TEXTBURN_MATRIX_BT601, TEXTBURN_MATRIX_BT709, TEXTBURN_MATRIX_BT2020})
      for (bool full : {false, true}) {
        const bool bt2020 = matrix == TEXTBURN_MATRIX_BT2020;
        const double kr = matrix == TEXTBURN_MATRIX_BT601 ? 0.299 : bt2020 ? 0.2627 : 0.2126;
        const double kb = matrix == TEXTBURN_MATRIX_BT601 ? 0.114 : bt2020 ? 0.0593 : 0.0722;
        const double r = (colour >> 16 & 0xFF) / 255.0, g = (colour >> 8 & 0xFF) / 255.0,
                     b = (colour & 0xFF) / 255.0;
        const double ey = kr * r + (1 - kr - kb) * g + kb * b;
        const double ecb = (b - ey) / (2 * (1 - kb)), ecr = (r - ey) / (2 * (1 - kr));
        // 16 is 2^(12 - 8), the step from 8 to 12 bits. Limited white is 16 * 235 = 3760, and full
        // white is 4095.
        const double y = full ? 4095 * ey : 16 * (16 + 219 * ey);
        const double cb = full ? 2048 + 4095 * ecb : 16 * (128 + 224 * ecb);
        const double cr = full ? 2048 + 4095 * ecr : 16 * (128 + 224 * ecr);
        const YCbCr got = Engine(colour, TEXTBURN_TRANSFER_SDR, TEXTBURN_PRIMARIES_AUTO, matrix,
                                 full ? TEXTBURN_RANGE_FULL : TEXTBURN_RANGE_LIMITED, 12);
        const std::string what = std::to_string(colour) + " matrix " + std::to_string(matrix);
        // Adding 0.5 and flooring rounds halves up, and the minimum keeps the result in 12 bits.
        // Full-range blue has cb = 2048 + 2047.5 = 4095.5, which would round to 4096 and is held
        // at 4095.
        EXPECT_EQ(got.y, std::min(4095.0, std::floor(y + 0.5))) << what;
        EXPECT_EQ(got.cb, std::min(4095.0, std::floor(cb + 0.5))) << what;
        EXPECT_EQ(got.cr, std::min(4095.0, std::floor(cr + 0.5))) << what;
      }
}

// A white above PQ's peak or HLG's display clips at the top code instead of wrapping.
TEST(TransferModel, LightAboveThePeakClips) {
  // 5000 cd/m2 is beyond the 1000 cd/m2 the HLG model display reaches, so the signal has to stop
  // at 1, which is 940 in 10-bit limited range.
  EXPECT_EQ(Engine(0xFFFFFF, TEXTBURN_TRANSFER_HLG, TEXTBURN_PRIMARIES_BT2020,
                   TEXTBURN_MATRIX_BT2020, TEXTBURN_RANGE_LIMITED, 10, 5000)
                .y,
            940);
  // 10000 cd/m2 is the top of the PQ curve and also the largest white a frame may carry, so the
  // signal is 1 and the full-range code 1023.
  EXPECT_EQ(Engine(0xFFFFFF, TEXTBURN_TRANSFER_PQ, TEXTBURN_PRIMARIES_BT2020,
                   TEXTBURN_MATRIX_BT2020, TEXTBURN_RANGE_FULL, 10, 10000)
                .y,
            1023);
}

TEST(TransferFrames, BadTagsAreRefusedByName) {
  // Each row breaks one tag and leaves the others acceptable, so the message shows which check
  // fired. Transfer and primaries are plain ints to hold values outside the enums. NaN has a row
  // because it compares false with both limits, and a test for "below 0 or above 10000" would let
  // it through.
  struct Case {
    int transfer, primaries;
    float white;
    const char* message;
  } cases[] = {
      {3, 0, 0, "unknown transfer"},
      {-1, 0, 0, "unknown transfer"},
      {1, 3, 0, "unknown primaries"},
      {1, 0, -1, "white must be 0 (the default) to 10000 cd/m2"},
      {1, 0, 20000, "white must be 0 (the default) to 10000 cd/m2"},
      {1, 0, std::nanf(""), "white must be 0 (the default) to 10000 cd/m2"},
  };
  // 8 rows of 32 bytes fill this buffer exactly, so the format, size and stride are in order and
  // only the tags can cause the refusal.
  std::vector<std::uint8_t> pixels(64 * 4);
  for (const Case& c : cases) {
    textburn_frame frame{};
    frame.format = TEXTBURN_FORMAT_BGRX;
    frame.width = 8;
    frame.height = 8;
    frame.plane[0] = pixels.data();
    frame.stride[0] = 32;
    frame.transfer = static_cast<textburn_transfer>(c.transfer);
    frame.primaries = static_cast<textburn_primaries>(c.primaries);
    frame.white_nits = c.white;
    BlendTarget target;
    const char* message = nullptr;
    EXPECT_EQ(PrepareBlendTarget(frame, &target, &message), TEXTBURN_ERROR_ARGUMENT);
    EXPECT_STREQ(message, c.message);
  }
}

// The whole path: a fully covered image in a 10-bit 4:2:0 PQ frame writes the converted
// samples, and an RGB frame tagged PQ takes the colour's PQ code values.
TEST(TransferFrames, PaintWritesTheConvertedSamples) {
  // 4:2:0 halves both directions, so each chroma plane holds 2 x 1 samples, which is w * h / 4.
  // The planes start at 7, a value no expected result comes near, so a sample left unpainted
  // fails.
  const int w = 4, h = 2;
  std::vector<std::uint16_t> y(w * h, 7), u(w * h / 4, 7), v(w * h / 4, 7);
  textburn_frame frame{};
  frame.format = TEXTBURN_FORMAT_I420_10LE;
  frame.width = w;
  frame.height = h;
  frame.plane[0] = reinterpret_cast<std::uint8_t*>(y.data());
  frame.plane[1] = reinterpret_cast<std::uint8_t*>(u.data());
  frame.plane[2] = reinterpret_cast<std::uint8_t*>(v.data());
  // Strides count bytes: a luma row is 4 samples of 2 bytes, and a chroma row 2 samples of 2
  // bytes, which comes to w.
  frame.stride[0] = w * 2;
  frame.stride[1] = frame.stride[2] = w;
  frame.matrix = TEXTBURN_MATRIX_BT2020;
  frame.transfer = TEXTBURN_TRANSFER_PQ;
  BlendTarget target;
  ASSERT_EQ(PrepareBlendTarget(frame, &target, nullptr), TEXTBURN_OK);
  std::vector<std::uint8_t> full(w * h, 255);
  CoverageImage image;
  image.coverage = full.data();
  image.stride = w;
  image.width = w;
  image.height = h;
  // The colour is 0xRRGGBBAA, here opaque white. With full coverage and full alpha nothing of the
  // old samples remains, so the converted colour can be checked directly.
  BlendImage(target, image, PackBlendColour(target, 0xFFFFFFFF));
  for (std::uint16_t sample : y) EXPECT_NEAR(sample, 573, 1);
  for (std::uint16_t sample : u) EXPECT_EQ(sample, 512);
  for (std::uint16_t sample : v) EXPECT_EQ(sample, 512);

  // The same coverage image is painted again, but the target has to be prepared anew because it
  // describes the frame it was made from.
  std::vector<std::uint8_t> rgb(w * h * 3, 9);
  textburn_frame packed{};
  packed.format = TEXTBURN_FORMAT_RGB24;
  packed.width = w;
  packed.height = h;
  packed.plane[0] = rgb.data();
  packed.stride[0] = w * 3;
  packed.transfer = TEXTBURN_TRANSFER_PQ;
  ASSERT_EQ(PrepareBlendTarget(packed, &target, nullptr), TEXTBURN_OK);
  BlendImage(target, image, PackBlendColour(target, 0xFFFFFFFF));
  // RGB samples take the signal over the whole 0 to 255 scale, with no limited-range offset: PQ
  // for 203 cd/m2 is about 0.58, which gives 148.
  const int want = static_cast<int>(std::lround(255 * pl_hdr_rescale(PL_HDR_NITS, PL_HDR_PQ, 203)));
  for (std::uint8_t sample : rgb) EXPECT_NEAR(sample, want, 1);
}

// 10-bit R'G'B' words take the signal at 10 bits, red and blue where each format has them, the
// top two bits as the frame had them.
TEST(TransferFrames, TenBitRgbWordsHoldTheSignalAtTenBits) {
  // Green sits at bit 10 in both formats, so only the red and blue shifts differ. The gold rows
  // would show a swap of the two, since their red and blue are far apart.
  const struct {
    textburn_format format;
    int redShift, blueShift;
    std::uint32_t colour;
    textburn_transfer transfer;
    textburn_primaries primaries;
  } cases[] = {
      {TEXTBURN_FORMAT_X2RGB10, 20, 0, 0xFFD700, TEXTBURN_TRANSFER_PQ, TEXTBURN_PRIMARIES_BT2020},
      {TEXTBURN_FORMAT_X2BGR10, 0, 20, 0xFFD700, TEXTBURN_TRANSFER_PQ, TEXTBURN_PRIMARIES_BT2020},
      {TEXTBURN_FORMAT_X2RGB10, 20, 0, 0x204060, TEXTBURN_TRANSFER_HLG, TEXTBURN_PRIMARIES_BT709},
      {TEXTBURN_FORMAT_X2BGR10, 0, 20, 0xFFFFFF, TEXTBURN_TRANSFER_HLG, TEXTBURN_PRIMARIES_BT2020},
  };
  const int w = 3, h = 2;
  std::vector<std::uint8_t> cover(w * h, 255);
  CoverageImage image;
  image.coverage = cover.data();
  image.stride = w;
  image.width = w;
  image.height = h;
  for (const auto& c : cases) {
    // The top two bits start as 01, neither all clear nor all set, so clearing or filling them
    // would show. The low pattern gives the colour fields old contents that painting must replace.
    std::vector<std::uint32_t> words(w * h, 0x40000000u | 0x15555u);
    textburn_frame frame{};
    frame.format = c.format;
    frame.width = w;
    frame.height = h;
    frame.plane[0] = reinterpret_cast<std::uint8_t*>(words.data());
    frame.stride[0] = w * 4;
    frame.transfer = c.transfer;
    frame.primaries = c.primaries;
    BlendTarget target;
    ASSERT_EQ(PrepareBlendTarget(frame, &target, nullptr), TEXTBURN_OK);
    // Shifting the 24-bit colour up by 8 makes room for an alpha of 255.
    BlendImage(target, image, PackBlendColour(target, c.colour << 8 | 0xFF));
    const ModelSignal want =
        ModelEncode(c.colour, c.transfer, c.primaries == TEXTBURN_PRIMARIES_BT2020, 203);
    for (std::uint32_t word : words) {
      SCOPED_TRACE(std::to_string(c.format) + " colour " + std::to_string(c.colour));
      EXPECT_EQ(word >> 30, 1u);
      // The shift binds tighter than the mask, so this takes the 10-bit field at that position.
      // The signal spans all of 0 to 1023: HLG white at 0.75 is expected near 767.
      EXPECT_NEAR(word >> c.redShift & 1023, 1023 * want.r, 1.0);
      EXPECT_NEAR(word >> 10 & 1023, 1023 * want.g, 1.0);
      EXPECT_NEAR(word >> c.blueShift & 1023, 1023 * want.b, 1.0);
    }
  }
}

}  // namespace
}  // namespace textburn
