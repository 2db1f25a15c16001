// Colour images (colour glyphs) blended into every format against the independent model, on
// guard-page planes: every byte of every plane compared, so a sample the image does not cover
// that changes shows as well as a wrong one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "blend_model.h"
#include "compose/coverage/colour_blend.h"

namespace textburn {
namespace {

using test::ModelColourImage;
using test::ModelFormat;
using test::ModelFrame;
using Planes = std::vector<std::vector<std::uint8_t>>;

ColourImage ToColourImage(const ModelColourImage& m) {
  ColourImage image;
  image.rgba = m.rgba.data();
  image.width = m.width;
  image.height = m.height;
  image.stride = std::ptrdiff_t{m.width} * 4;
  image.x = m.x;
  image.y = m.y;
  return image;
}

// Premultiplied pixels as a colour glyph has them: stretches of transparent and of opaque
// pixels, translucent edges, and runs of one colour (which the packing reuses).
ModelColourImage RandomColourImage(std::mt19937& random, int frameWidth, int frameHeight) {
  auto pick = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  ModelColourImage m;
  m.width = pick(1, frameWidth + 8);
  m.height = pick(1, frameHeight + 4);
  m.x = pick(-m.width - 1, frameWidth);
  m.y = pick(-m.height - 1, frameHeight);
  m.rgba.resize(static_cast<std::size_t>(m.width) * m.height * 4);
  std::array<std::uint8_t, 4> pixel{};
  for (std::size_t i = 0; i < m.rgba.size(); i += 4) {
    if (i == 0 || pick(0, 3) == 0) {
      const int kind = pick(0, 3);
      const int a = kind == 0 ? 0 : kind == 1 ? 255 : pick(1, 254);
      pixel = {static_cast<std::uint8_t>(pick(0, a)), static_cast<std::uint8_t>(pick(0, a)),
               static_cast<std::uint8_t>(pick(0, a)), static_cast<std::uint8_t>(a)};
    }
    std::copy(pixel.begin(), pixel.end(), m.rgba.begin() + static_cast<std::ptrdiff_t>(i));
  }
  const int o = pick(0, 3);
  m.opacity = o == 0 ? 255 : o == 1 ? 128 : pick(1, 254);
  return m;
}

TEST(ColourBlend, RandomImagesMatchTheModelInEveryFormat) {
  std::mt19937 random(20270102);
  auto pick = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  const std::array<textburn_matrix, 4> matrices = {TEXTBURN_MATRIX_AUTO, TEXTBURN_MATRIX_BT601,
                                                   TEXTBURN_MATRIX_BT709, TEXTBURN_MATRIX_BT2020};
  for (const ModelFormat& format : test::ModelFormats()) {
    for (int scene = 0; scene < 300; ++scene) {
      const bool wide = scene % 8 == 0;
      const int width = wide ? pick(40, 300) : pick(1, 21);
      const int height = wide ? pick(1, 4) : pick(1, 9);
      const bool up = format.bottomUp && pick(0, 1) == 1;
      ModelFrame frame(format, width, height, pick(0, 5), up, random());
      frame.frame.matrix = matrices[pick(0, 3)];
      frame.frame.range = pick(0, 1) ? TEXTBURN_RANGE_FULL : TEXTBURN_RANGE_LIMITED;
      BlendTarget target;
      const char* message = nullptr;
      ASSERT_EQ(PrepareBlendTarget(frame.frame, &target, &message), TEXTBURN_OK) << message;
      Planes want = frame.Snapshot();
      for (int k = pick(1, 3); k > 0; --k) {
        const ModelColourImage m = RandomColourImage(random, width, height);
        test::ModelBlendColours(frame, frame.frame.matrix, frame.frame.range,
                                frame.frame.palette_index, m, want);
        const ColourImage image = ToColourImage(m);
        ColourPack pack;
        pack.Reserve(image);
        pack.Pack(target, image);
        pack.Blend(target, image, static_cast<std::uint8_t>(m.opacity));
      }
      const std::string difference = test::FirstDifference(frame, frame.Snapshot(), want);
      ASSERT_EQ(difference, "") << "scene " << scene << (up ? " bottom-up" : "");
    }
  }
}

// A glyph-like image: discs of opaque colour with translucent rims, a few colours each, so
// that rows hold long opaque stretches between translucent and transparent pixels, and the
// chroma blocks at each phase fall on opaque, rim and empty pixels.
ModelColourImage DiscImage(std::mt19937& random, int width, int height) {
  auto pick = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  ModelColourImage m;
  m.width = width;
  m.height = height;
  m.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
  for (int disc = 0; disc < 3; ++disc) {
    const int cx = pick(0, width - 1);
    const int cy = pick(0, height - 1);
    const int radius = pick(3, std::max(4, std::min(width, height) / 2));
    const std::array<int, 3> colour = {pick(0, 255), pick(0, 255), pick(0, 255)};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        const int edge = radius * radius;
        if (d2 > edge + 2 * radius) continue;
        // Opaque inside, a rim of one or two pixels fading out, stripes of a second colour.
        const int a = d2 <= edge - 2 * radius ? 255 : pick(1, 254);
        std::uint8_t* p = &m.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        const unsigned keep = 255 - static_cast<unsigned>(a);
        for (int k = 0; k < 3; ++k) {
          const int value = (x / 5) % 2 == 0 ? colour[k] : 255 - colour[k];
          p[k] = static_cast<std::uint8_t>(value * a / 255 + (p[k] * keep + 127) / 255);
        }
        p[3] = static_cast<std::uint8_t>(a + (p[3] * keep + 127) / 255);
      }
    }
  }
  return m;
}

// At full opacity, an image wholly inside the frame has its opaque stretches copied from what
// the pack stored (8-bit YUV: its stretches mixed from the pack's planes): in every format
// whose samples lie at fixed steps (all but the packed 4:2:2 ones and v210), at every phase of
// the chroma blocks, and with one pack taken from format to format as a caption takes it, the
// bytes are the model's. Near the frame's right and bottom
// edges (odd sizes cut blocks there) the stretches are mixed instead, with the same bytes.
TEST(ColourBlend, OpaqueStretchesAreCopiedWithTheModelsBytes) {
  std::mt19937 random(20270103);
  auto pick = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  const std::array<textburn_format, 4> mixedOnly = {TEXTBURN_FORMAT_YUY2, TEXTBURN_FORMAT_UYVY,
                                                    TEXTBURN_FORMAT_Y210, TEXTBURN_FORMAT_V210};
  for (int round = 0; round < 6; ++round) {
    ModelColourImage m = DiscImage(random, pick(12, 40), pick(10, 30));
    const ColourImage base = ToColourImage(m);
    ColourPack pack;
    pack.Reserve(base);
    for (const ModelFormat& format : test::ModelFormats()) {
      const bool copies =
          std::find(mixedOnly.begin(), mixedOnly.end(), format.format) == mixedOnly.end();
      for (int phase = 0; phase < 5; ++phase) {
        const int width = m.width + 4 + pick(0, 1);
        const int height = m.height + 4 + pick(0, 1);
        const bool up = format.bottomUp && pick(0, 1) == 1;
        ModelFrame frame(format, width, height, pick(0, 3), up, random());
        frame.frame.matrix = TEXTBURN_MATRIX_BT709;
        frame.frame.range = pick(0, 1) ? TEXTBURN_RANGE_FULL : TEXTBURN_RANGE_LIMITED;
        BlendTarget target;
        const char* message = nullptr;
        ASSERT_EQ(PrepareBlendTarget(frame.frame, &target, &message), TEXTBURN_OK) << message;
        pack.Pack(target, base);
        // 8-bit YUV mixes whole stretches from planes of its own layout; the rest copy.
        const bool mixes = copies && format.IsYuv() && format.sampleBytes == 1;
        ASSERT_EQ(pack.mixes(), mixes) << format.name;
        ASSERT_EQ(pack.copies(), copies && !mixes) << format.name;
        // The four phases inside, then touching the right and bottom edges.
        m.x = phase < 4 ? 2 + (phase & 1) : width - m.width;
        m.y = phase < 4 ? 2 + (phase >> 1) : height - m.height;
        m.opacity = 255;
        Planes want = frame.Snapshot();
        test::ModelBlendColours(frame, frame.frame.matrix, frame.frame.range,
                                frame.frame.palette_index, m, want);
        ColourImage image = base;
        image.x = m.x;
        image.y = m.y;
        pack.Blend(target, image, 255);
        const std::string difference = test::FirstDifference(frame, frame.Snapshot(), want);
        ASSERT_EQ(difference, "") << format.name << " round " << round << " at " << m.x << ","
                                  << m.y << (up ? " bottom-up" : "");
      }
    }
  }
}

// v210 holds the samples of 10-bit 4:2:2 in words of three: the same colour images give the
// same samples, and no bit of a word that no covered sample owns changes.
TEST(ColourBlend, V210TakesThe422SamplesAndKeepsEveryOtherBit) {
  const int w = 53, h = 5;
  const std::size_t stride = (w + 47) / 48 * 128 + 16;
  std::mt19937 random(11);
  for (int scene = 0; scene < 40; ++scene) {
    SCOPED_TRACE(scene);
    ModelColourImage m = RandomColourImage(random, w, h);
    std::vector<std::uint8_t> v210(stride * h);
    for (std::uint8_t& b : v210) b = static_cast<std::uint8_t>(random());
    // The planar frame starts from the v210 frame's samples.
    std::vector<std::uint16_t> luma(static_cast<std::size_t>(w) * h), cb(((w + 1) / 2) * h),
        cr(((w + 1) / 2) * h);
    auto sample = [&](int row, int group, int word, int shift) -> unsigned {
      const std::uint8_t* p = v210.data() + row * stride + group * 16 + word * 4;
      const std::uint32_t v = p[0] | (p[1] << 8u) | (p[2] << 16u) | (std::uint32_t{p[3]} << 24u);
      return (v >> shift) & 1023u;
    };
    constexpr int kLuma[6][2] = {{0, 10}, {1, 0}, {1, 20}, {2, 10}, {3, 0}, {3, 20}};
    constexpr int kCb[3][2] = {{0, 0}, {1, 10}, {2, 20}};
    constexpr int kCr[3][2] = {{0, 20}, {2, 0}, {3, 10}};
    auto unpack = [&](std::vector<std::uint16_t>* y, std::vector<std::uint16_t>* u,
                      std::vector<std::uint16_t>* v) {
      for (int r = 0; r < h; ++r) {
        for (int x = 0; x < w; ++x)
          (*y)[r * w + x] =
              static_cast<std::uint16_t>(sample(r, x / 6, kLuma[x % 6][0], kLuma[x % 6][1]));
        for (int c = 0; c < (w + 1) / 2; ++c) {
          (*u)[r * ((w + 1) / 2) + c] =
              static_cast<std::uint16_t>(sample(r, c / 3, kCb[c % 3][0], kCb[c % 3][1]));
          (*v)[r * ((w + 1) / 2) + c] =
              static_cast<std::uint16_t>(sample(r, c / 3, kCr[c % 3][0], kCr[c % 3][1]));
        }
      }
    };
    unpack(&luma, &cb, &cr);
    const std::vector<std::uint8_t> before = v210;

    auto paint = [&](textburn_frame frame) {
      BlendTarget target;
      const char* message = nullptr;
      ASSERT_EQ(PrepareBlendTarget(frame, &target, &message), TEXTBURN_OK) << message;
      const ColourImage image = ToColourImage(m);
      ColourPack pack;
      pack.Pack(target, image);
      pack.Blend(target, image, static_cast<std::uint8_t>(m.opacity));
    };
    textburn_frame planar{};
    planar.format = TEXTBURN_FORMAT_I422_10LE;
    planar.width = w;
    planar.height = h;
    planar.plane[0] = reinterpret_cast<std::uint8_t*>(luma.data());
    planar.plane[1] = reinterpret_cast<std::uint8_t*>(cb.data());
    planar.plane[2] = reinterpret_cast<std::uint8_t*>(cr.data());
    planar.stride[0] = w * 2;
    planar.stride[1] = planar.stride[2] = (w + 1) / 2 * 2;
    paint(planar);
    textburn_frame packedFrame{};
    packedFrame.format = TEXTBURN_FORMAT_V210;
    packedFrame.width = w;
    packedFrame.height = h;
    packedFrame.plane[0] = v210.data();
    packedFrame.stride[0] = static_cast<std::ptrdiff_t>(stride);
    paint(packedFrame);

    std::vector<std::uint16_t> y2(luma.size()), u2(cb.size()), v2(cr.size());
    unpack(&y2, &u2, &v2);
    EXPECT_EQ(y2, luma);
    EXPECT_EQ(u2, cb);
    EXPECT_EQ(v2, cr);
    // Bits no sample owns: the top two of every word, and the bytes past the last group.
    for (int r = 0; r < h; ++r) {
      for (std::size_t k = 0; k < stride; k += 4) {
        const std::size_t at = r * stride + k;
        const bool pastGroups = k >= static_cast<std::size_t>((w + 5) / 6) * 16;
        const std::uint32_t mask = pastGroups ? 0xFFFFFFFFu : 0xC0000000u;
        auto word = [&](const std::vector<std::uint8_t>& b) {
          return (b[at] | (b[at + 1] << 8u) | (b[at + 2] << 16u) |
                  (std::uint32_t{b[at + 3]} << 24u)) &
                 mask;
        };
        ASSERT_EQ(word(v210), word(before)) << "row " << r << " byte " << k;
      }
    }
  }
}

}  // namespace
}  // namespace textburn
