// v210 against 10-bit 4:2:2 planar: the same images blended into both give the same samples
// once the v210 words are unpacked, and every bit of a word no covered sample owns (the top two
// of each word, the samples beside a covered one, the padding of the last group) is as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "compose/coverage/coverage_blend.h"

namespace textburn {
namespace {

// The place of each sample in a group of 6 pixels: word, shift.
constexpr int kLuma[6][2] = {{0, 10}, {1, 0}, {1, 20}, {2, 10}, {3, 0}, {3, 20}};
constexpr int kCb[3][2] = {{0, 0}, {1, 10}, {2, 20}};
constexpr int kCr[3][2] = {{0, 20}, {2, 0}, {3, 10}};

std::uint32_t WordAt(const std::vector<std::uint8_t>& row, std::size_t byte) {
  return row[byte] | (row[byte + 1] << 8u) | (row[byte + 2] << 16u) |
         (std::uint32_t{row[byte + 3]} << 24u);
}

unsigned SampleAt(const std::uint8_t* row, int group, const int place[2]) {
  const std::uint8_t* p = row + group * 16 + place[0] * 4;
  const std::uint32_t word = p[0] | (p[1] << 8u) | (p[2] << 16u) | (std::uint32_t{p[3]} << 24u);
  return (word >> place[1]) & 1023u;
}

struct Scene {
  std::string name;
  int x, y, width, height;  // a width of 0 reaches past the frame's right edge
  bool mono, spans;
  textburn_rgba colour;
  bool box;  // full coverage inside soft first and last columns, as a caption's box is
};

// Frames of one group's chunk and of several (the walk weighs up to 384 pixels at a time),
// both of odd width, so that the last block has one pixel in the frame.
class V210 : public ::testing::TestWithParam<int> {};

TEST_P(V210, SameSamplesAsPlanarAndNoOtherBitChanges) {
  const int w = GetParam(), h = 7;                      // a last group part-used
  const std::size_t stride = (w + 47) / 48 * 128 + 16;  // padded beyond the groups
  const Scene scenes[] = {
      {"blended", 3, 1, 20, 4, false, false, 0xFF8000FF, false},
      {"blended with spans", 1, 0, 31, 5, false, true, 0x20C0F080, false},
      {"mono runs", 4, 2, 17, 3, true, true, 0xFFFFFFFF, false},
      {"mono blended", 5, 2, 17, 3, true, false, 0x00FF00A0, false},
      {"clipped on both sides", -5, -2, 0, 12, false, true, 0x102030FF, false},
      {"box", 7, 1, 0, 5, false, true, 0x20202080, true},
      {"box inside the frame", 2, 0, w - 9, 7, false, true, 0xC0406090, true},
      {"box without spans", 1, 1, w - 3, 4, false, false, 0x80808040, true},
      {"mono box", 8, 2, 0, 3, true, true, 0xFFFFFFFF, true},
      {"mono box blended", 8, 2, w - 20, 3, true, true, 0x40FF40C0, true},
  };
  std::mt19937 random(7);
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    const int width = scene.width != 0 ? scene.width : w + 9 - scene.x;
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * scene.height);
    for (std::size_t k = 0; k < coverage.size(); ++k) {
      std::uint8_t& c = coverage[k];
      const unsigned r = random() % 4;
      const int column = static_cast<int>(k % static_cast<std::size_t>(width));
      if (scene.box)
        c = column != 0 && column != width - 1 ? 255 : scene.mono ? 0 : 97;
      else
        c = scene.mono ? (r < 2 ? 0 : 255) : r == 0 ? 0 : r == 1 ? 255 : random() % 256;
    }
    CoverageImage image;
    image.coverage = coverage.data();
    image.width = width;
    image.height = scene.height;
    image.stride = width;
    image.x = scene.x;
    image.y = scene.y;
    image.mono = scene.mono;
    std::vector<CoverageSpan> spans;
    std::vector<std::uint32_t> spanRows;
    std::vector<GlyphRun> runs;
    std::vector<std::int32_t> runRows;
    if (scene.spans) FindCoverageSpans(&image, &spans, &spanRows);
    if (scene.mono && scene.spans) {
      ASSERT_TRUE(FindCoverageRuns(&image, &runs, &runRows));
    }

    // The v210 frame full of random bits, and the same samples as 10-bit 4:2:2 planes.
    std::vector<std::uint8_t> v210(stride * h);
    for (std::uint8_t& b : v210) b = static_cast<std::uint8_t>(random());
    const std::vector<std::uint8_t> before = v210;
    const int cw = (w + 1) / 2;
    std::vector<std::uint16_t> y(w * h), u(cw * h), v(cw * h);
    for (int r = 0; r < h; ++r) {
      const std::uint8_t* row = v210.data() + r * stride;
      for (int x = 0; x < w; ++x) y[r * w + x] = SampleAt(row, x / 6, kLuma[x % 6]);
      for (int c = 0; c < cw; ++c) {
        u[r * cw + c] = SampleAt(row, c / 3, kCb[c % 3]);
        v[r * cw + c] = SampleAt(row, c / 3, kCr[c % 3]);
      }
    }

    textburn_frame packed{};
    packed.format = TEXTBURN_FORMAT_V210;
    packed.width = w;
    packed.height = h;
    packed.plane[0] = v210.data();
    packed.stride[0] = static_cast<std::ptrdiff_t>(stride);
    textburn_frame planar{};
    planar.format = TEXTBURN_FORMAT_I422_10LE;
    planar.width = w;
    planar.height = h;
    planar.plane[0] = reinterpret_cast<std::uint8_t*>(y.data());
    planar.plane[1] = reinterpret_cast<std::uint8_t*>(u.data());
    planar.plane[2] = reinterpret_cast<std::uint8_t*>(v.data());
    planar.stride[0] = w * 2;
    planar.stride[1] = planar.stride[2] = cw * 2;
    for (textburn_frame* frame : {&packed, &planar}) {
      BlendTarget target;
      ASSERT_EQ(PrepareBlendTarget(*frame, &target, nullptr), TEXTBURN_OK);
      BlendImage(target, image, PackBlendColour(target, scene.colour));
    }

    int changed = 0;
    for (int r = 0; r < h; ++r) {
      const std::uint8_t* row = v210.data() + r * stride;
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(SampleAt(row, x / 6, kLuma[x % 6]), y[r * w + x]) << "Y " << x << "," << r;
      for (int c = 0; c < cw; ++c) {
        ASSERT_EQ(SampleAt(row, c / 3, kCb[c % 3]), u[r * cw + c]) << "Cb " << c << "," << r;
        ASSERT_EQ(SampleAt(row, c / 3, kCr[c % 3]), v[r * cw + c]) << "Cr " << c << "," << r;
      }
      // Beyond the samples: the words' top bits, the last group's unused samples, the padding.
      std::vector<std::uint8_t> now(row, row + stride),
          old(before.begin() + r * stride, before.begin() + (r + 1) * stride);
      for (std::size_t byte = 0; byte + 4 <= stride; byte += 4) {
        const std::uint32_t a = WordAt(now, byte), b = WordAt(old, byte);
        EXPECT_EQ(a >> 30, b >> 30) << "top bits of word at " << byte << ", row " << r;
        if (a != b) ++changed;
        const std::size_t group = byte / 16;
        if (static_cast<int>(group * 6) >= w) {
          EXPECT_EQ(a, b) << "a word past the pixels";
        }
      }
    }
    EXPECT_GT(changed, 0) << "nothing painted";
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, V210, ::testing::Values(53, 401));

// The last group of a row is laid out whole: a stride that holds the pixels but not their
// group is refused.
TEST(V210Stride, MustHoldWholeGroups) {
  std::vector<std::uint8_t> bytes(256);
  textburn_frame frame{};
  frame.format = TEXTBURN_FORMAT_V210;
  frame.width = 49;
  frame.height = 1;
  frame.plane[0] = bytes.data();
  frame.stride[0] = 200;  // 49 pixels' samples fit, the second group's 128 bytes do not
  BlendTarget target;
  EXPECT_EQ(PrepareBlendTarget(frame, &target, nullptr), TEXTBURN_ERROR_FORMAT);
  frame.stride[0] = 256;
  EXPECT_EQ(PrepareBlendTarget(frame, &target, nullptr), TEXTBURN_OK);
}

}  // namespace
}  // namespace textburn
