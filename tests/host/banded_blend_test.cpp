// Kept images blended in bands of rows on several threads must leave every byte as one blend
// of the whole list on one thread does: images cut at a band's edge, chroma blocks at the edge,
// images reaching past the frame, bottom-up strides, repeated rows, and the colour matrix a
// frame's height picks (a band is shorter than its frame).
#include <gtest/gtest.h>

#if defined(TEXTBURN_HOST_CAPTION)

#include <random>
#include <string>
#include <vector>

#include "host/banded_blend.h"

namespace textburn::host {
namespace {

struct Images {
  std::vector<std::vector<std::uint8_t>> coverage;
  std::vector<textburn_image> list;
};

// Overlapping translucent images of random coverage all over a width x height frame and past
// its edges, enough of them for several bands.
Images MakeImages(std::int32_t width, std::int32_t height, unsigned seed) {
  std::mt19937 random(seed);
  Images made;
  for (int i = 0; i < 90; ++i) {
    const std::int32_t w = 8 + static_cast<std::int32_t>(random() % 120);
    const std::int32_t h = 8 + static_cast<std::int32_t>(random() % 120);
    std::vector<std::uint8_t>& pixels =
        made.coverage.emplace_back(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::uint8_t& c : pixels) {
      const unsigned pick = random() % 4;
      c = pick == 0 ? 0 : pick == 1 ? 255 : static_cast<std::uint8_t>(random());
    }
    textburn_image image{pixels.data(), w, h, w, 0, 0, 0};
    image.x = static_cast<std::int32_t>(random() % static_cast<unsigned>(width + 40)) - 40;
    image.y = static_cast<std::int32_t>(random() % static_cast<unsigned>(height + 40)) - 40;
    image.colour = static_cast<textburn_rgba>(random() | 0x40u);
    if (i % 9 == 4) {
      // Bottom row first, reached by a negative stride.
      image.coverage =
          pixels.data() + static_cast<std::size_t>(h - 1) * static_cast<std::size_t>(w);
      image.stride = -w;
    } else if (i % 9 == 7) {
      image.stride = 0;  // the first row repeated: a box
    }
    made.list.push_back(image);
  }
  return made;
}

struct Frame {
  std::vector<std::uint8_t> bytes;
  textburn_frame frame{};
};

Frame MakeFrame(const char* format, std::int32_t width, std::int32_t height, unsigned seed) {
  const textburn_format_info* info = textburn_format_find_ffmpeg(format);
  EXPECT_NE(info, nullptr) << format;
  Frame made;
  if (!info) return made;
  textburn_buffer_planes planes{};
  EXPECT_EQ(textburn_format_planes(info->format, width, height, TEXTBURN_BUFFER_FFMPEG, &planes),
            TEXTBURN_OK);
  made.bytes.resize(planes.size);
  std::mt19937 random(seed);
  for (std::uint8_t& byte : made.bytes) byte = static_cast<std::uint8_t>(random());
  EXPECT_EQ(textburn_frame_from_buffer(&made.frame, info->format, width, height,
                                       TEXTBURN_BUFFER_FFMPEG, made.bytes.data()),
            TEXTBURN_OK);
  return made;
}

struct Case {
  const char* format;
  std::int32_t width, height;
  textburn_matrix matrix;
};

TEST(BandedBlendTest, BandsLeaveTheBytesOfOneBlendOfTheWholeList) {
  // 700 rows: AUTO is BT.709 for the frame, BT.601 for any band of 576 rows or fewer. Odd
  // heights end in a chroma row of one pixel row.
  const Case cases[] = {
      {"yuv420p", 320, 700, TEXTBURN_MATRIX_AUTO},
      {"yuv420p", 333, 251, TEXTBURN_MATRIX_BT709},
      {"nv12", 320, 243, TEXTBURN_MATRIX_BT601},
      {"yuv422p", 256, 200, TEXTBURN_MATRIX_BT709},
      {"p010le", 200, 227, TEXTBURN_MATRIX_AUTO},
      {"yuv420p10le", 256, 250, TEXTBURN_MATRIX_BT2020},
      {"bgra", 300, 240, TEXTBURN_MATRIX_AUTO},
      {"rgb24", 257, 199, TEXTBURN_MATRIX_AUTO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    const Images images = MakeImages(c.width, c.height, 11);
    Frame whole = MakeFrame(c.format, c.width, c.height, 5);
    Frame banded = MakeFrame(c.format, c.width, c.height, 5);
    ASSERT_FALSE(whole.bytes.empty());
    whole.frame.matrix = banded.frame.matrix = c.matrix;

    CaptionPointer one(textburn_caption_new());
    ASSERT_TRUE(one);
    ASSERT_EQ(textburn_caption_blend_images(one.get(), &whole.frame, images.list.data(),
                                            images.list.size()),
              TEXTBURN_OK)
        << textburn_caption_last_error(one.get());

    BandedBlend blend(4);
    std::string error;
    ASSERT_TRUE(blend.Ready(&error)) << error;
    blend.Keep(images.list);
    ASSERT_TRUE(blend.Blend(banded.frame, TEXTBURN_PLANES_ALL, &error)) << error;
    EXPECT_GT(blend.bands(), 4);  // more bands than threads
    EXPECT_TRUE(banded.bytes == whole.bytes);
  }
}

TEST(BandedBlendTest, KeptImagesServeLaterFramesAndChangesAreTaken) {
  constexpr std::int32_t kWidth = 320, kHeight = 240;
  const Images first = MakeImages(kWidth, kHeight, 21), second = MakeImages(kWidth, kHeight, 22);
  BandedBlend blend(3);
  std::string error;
  ASSERT_TRUE(blend.Ready(&error)) << error;
  CaptionPointer one(textburn_caption_new());
  ASSERT_TRUE(one);
  // Frame by frame: the first list twice, plane by plane the second time; then the second list.
  struct Step {
    const Images* images;
    bool keep;
    bool byPlane;
  };
  const Step steps[] = {{&first, true, false}, {&first, false, true}, {&second, true, false}};
  unsigned seed = 1;
  for (const Step& step : steps) {
    SCOPED_TRACE(seed);
    Frame whole = MakeFrame("yuv420p", kWidth, kHeight, ++seed);
    Frame banded = MakeFrame("yuv420p", kWidth, kHeight, seed);
    ASSERT_EQ(textburn_caption_blend_images(one.get(), &whole.frame, step.images->list.data(),
                                            step.images->list.size()),
              TEXTBURN_OK);
    if (step.keep) blend.Keep(step.images->list);
    if (step.byPlane) {
      for (std::uint32_t plane = 0; plane < 3; ++plane)
        ASSERT_TRUE(blend.Blend(banded.frame, 1u << plane, &error)) << error;
    } else {
      ASSERT_TRUE(blend.Blend(banded.frame, TEXTBURN_PLANES_ALL, &error)) << error;
    }
    EXPECT_TRUE(banded.bytes == whole.bytes);
  }
}

TEST(BandedBlendTest, LightWorkStaysOnOneThreadAndRefusalsAreSaid) {
  std::vector<std::uint8_t> pixels(16 * 16, 200);
  std::vector<textburn_image> images = {{pixels.data(), 16, 16, 16, 10, 10, 0xFFFFFFFFu}};
  Frame frame = MakeFrame("yuv420p", 320, 240, 3);
  BandedBlend blend(4);
  std::string error;
  blend.Keep(images);
  ASSERT_TRUE(blend.Blend(frame.frame, TEXTBURN_PLANES_ALL, &error)) << error;
  EXPECT_EQ(blend.bands(), 1);

  // A stride shorter than the image is refused by the engine, and said.
  images[0].stride = 8;
  blend.Keep(images);
  EXPECT_FALSE(blend.Blend(frame.frame, TEXTBURN_PLANES_ALL, &error));
  EXPECT_NE(error.find("stride"), std::string::npos) << error;

  // A palette frame takes mono captions only.
  images[0].stride = 16;
  blend.Keep(images);
  Frame palette = MakeFrame("pal8", 64, 64, 4);
  ASSERT_FALSE(palette.bytes.empty());
  EXPECT_FALSE(blend.Blend(palette.frame, TEXTBURN_PLANES_ALL, &error));
  EXPECT_NE(error.find("palette"), std::string::npos) << error;
}

}  // namespace
}  // namespace textburn::host

#endif
