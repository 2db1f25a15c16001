// Painting places the engine's own images and blends them: the same bytes as handing those
// images to textburn_caption_blend_images, in either row order, clipped at every edge, on frames
// that end against a guard page; nothing outside the images is written.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "caption_fixture.h"

namespace textburn::test {
namespace {

// The low byte of each colour is its alpha. The fill is opaque at 0xFF while outline, shadow and
// box let what lies below show through, so a layer blended twice or out of order changes the
// bytes.
constexpr textburn_rgba kFill = 0xF0E020FF;
constexpr textburn_rgba kOutline = 0x102080C0;
constexpr textburn_rgba kShadow = 0x00000080;
constexpr textburn_rgba kBox = 0x40608090;

// Must give the colours the test passes to the setters, or the two paths being compared differ.
// Colour glyph layers take the fill colour, as fill layers do.
textburn_rgba ColourOf(caption::Layer layer) {
  switch (layer) {
    case caption::Layer::kBox:
      return kBox;
    case caption::Layer::kShadow:
      return kShadow;
    case caption::Layer::kOutline:
      return kOutline;
    case caption::Layer::kFill:
    case caption::Layer::kColour:
      break;
  }
  return kFill;
}

// The caption's prepared images as a host would hand them over, placed for a frame's size.
std::vector<textburn_image> OwnImages(textburn_caption* caption, int width, int height) {
  const caption::CaptionImages& images = Engine(caption).images();
  textburn_rect extent{};
  // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that returns
  // a value.
  EXPECT_EQ(textburn_caption_get_extent(caption, width, height, &extent), TEXTBURN_OK);
  // The engine's images have their own coordinates, and the extent says where their bounding
  // rectangle lands in the frame. The difference is the shift for each image: with images.extent.x
  // at -4 and extent.x at 40, originX is 44, and an image at x = -4 lands at 40.
  const int originX = extent.x - images.extent.x;
  const int originY = extent.y - images.extent.y;
  std::vector<textburn_image> out;
  // The engine's order is kept, since translucent layers give other bytes when blended in another
  // order.
  for (const caption::LayerImage& layer : images.images) {
    textburn_image image{};
    // The pointer is handed over without copying the pixels, so the returned images hold good
    // while the caption's prepared images stay as they are. Use them before changing its text or
    // style.
    image.coverage = layer.image.coverage;
    image.width = layer.image.width;
    image.height = layer.image.height;
    image.stride = layer.image.stride;
    image.x = originX + layer.image.x;
    image.y = originY + layer.image.y;
    image.colour = ColourOf(layer.layer);
    out.push_back(image);
  }
  return out;
}

// The anchor picks the side or corner of the frame, and dx, dy then push the caption across that
// edge, so each case chooses which clipping it meets.
struct Case {
  const char* name;
  textburn_format format;
  bool bottomUp;
  textburn_anchor anchor;
  int dx, dy;
};

// Cases print as their names.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PaintEqualsOwnImages : public ::testing::TestWithParam<Case> {};

// One caption reaches the frame in three ways: painted, blended from its own images, and blended
// from kept images. The three results must agree byte for byte, and the painted one is then
// checked against the images' rectangles.
TEST_P(PaintEqualsOwnImages, SameBytesAndNothingWrittenOutsideTheImages) {
  const Case& c = GetParam();
  const int width = 150, height = 60;
  auto caption = MakeCaption("Clip Привет 中", 26);
  ASSERT_EQ(textburn_caption_set_fill(caption.get(), kFill), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_outline(caption.get(), 2, kOutline), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_shadow(caption.get(), 3, 3, kShadow), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_box(caption.get(), 4, kBox, 0), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_anchor(caption.get(), c.anchor), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_offset(caption.get(), c.dx, c.dy), TEXTBURN_OK);

  // Different pre-fills show both a byte written that should not be and one left out.
  TestFrame painted(c.format, width, height, c.bottomUp, 0x33, 4);
  TestFrame blended(c.format, width, height, c.bottomUp, 0x33, 4);
  // Taken before the paint, so that the pixels it changes can be told from the pre-fill.
  const auto before = painted.Copy();
  ASSERT_EQ(textburn_caption_paint(caption.get(), &painted.frame()), TEXTBURN_OK)
      << textburn_caption_last_error(caption.get());
  const auto images = OwnImages(caption.get(), width, height);
  ASSERT_EQ(
      textburn_caption_blend_images(caption.get(), &blended.frame(), images.data(), images.size()),
      TEXTBURN_OK);
  EXPECT_TRUE(painted.Copy() == blended.Copy());
  // Kept, with their runs found once, and blended twice: the same bytes each time.
  ASSERT_EQ(textburn_caption_keep_images(caption.get(), images.data(), images.size()), TEXTBURN_OK);
  // A new frame for each pass, as translucent layers blended twice onto one frame would add up.
  // The second pass shows that the first left the kept images usable.
  for (int time = 0; time < 2; ++time) {
    TestFrame kept(c.format, width, height, c.bottomUp, 0x33, 4);
    ASSERT_EQ(textburn_caption_blend_kept_images(caption.get(), &kept.frame()), TEXTBURN_OK);
    EXPECT_TRUE(kept.Copy() == blended.Copy()) << "blend of the kept images " << time;
  }

  // Every changed pixel lies inside some image's rectangle, clipped to the frame.
  const Picture changed = Changed(painted, before);
  // Without this, a case whose offset moved the caption wholly off the frame would pass the loop
  // below with nothing to check.
  EXPECT_GT(Count(changed), 0) << "the case must put some of the caption on the frame";
  for (int r = 0; r < height; ++r) {
    for (int col = 0; col < width; ++col) {
      if (changed[r][col] != '#') continue;
      // Rectangles are half-open: an image at x = 10 with width 5 covers columns 10 to 14. One
      // starting at x = -4 with width 10 covers columns 0 to 5 here, since the loops stay within
      // the frame.
      const bool inside = std::any_of(images.begin(), images.end(), [&](const auto& image) {
        return col >= image.x && col < image.x + image.width && r >= image.y &&
               r < image.y + image.height;
      });
      ASSERT_TRUE(inside) << "pixel " << col << "," << r << " outside every image";
    }
  }
  // The padding bytes at the end of each row are never written.
  for (int r = 0; r < height; ++r)
    for (int k = 0; k < 4; ++k)
      ASSERT_EQ(painted.data()[r * painted.stride() + width * painted.bytesPerPixel() + k], 0x33);
}

// The cases cover both row orders, four pixel formats, and each side or corner with an offset
// pointing outwards. The names become parts of the test names, so they must be unique and hold
// letters, digits and underscores alone.
INSTANTIATE_TEST_SUITE_P(
    Frames, PaintEqualsOwnImages,
    ::testing::Values(
        Case{"bgr24_inside", TEXTBURN_FORMAT_BGR24, false, TEXTBURN_ANCHOR_CENTER, 0, 0},
        Case{"bgr24_up_left_edge", TEXTBURN_FORMAT_BGR24, true, TEXTBURN_ANCHOR_LEFT, -40, 0},
        Case{"bgr24_right_edge", TEXTBURN_FORMAT_BGR24, false, TEXTBURN_ANCHOR_RIGHT, 50, 0},
        Case{"bgr24_up_top_edge", TEXTBURN_FORMAT_BGR24, true, TEXTBURN_ANCHOR_TOP, 0, -15},
        Case{"bgr24_bottom_edge", TEXTBURN_FORMAT_BGR24, false, TEXTBURN_ANCHOR_BOTTOM, 0, 20},
        Case{"bgrx_inside_up", TEXTBURN_FORMAT_BGRX, true, TEXTBURN_ANCHOR_CENTER, 0, 0},
        Case{"bgrx_top_left_corner", TEXTBURN_FORMAT_BGRX, false, TEXTBURN_ANCHOR_TOP_LEFT, -30,
             -12},
        Case{"bgrx_up_bottom_right_corner", TEXTBURN_FORMAT_BGRX, true,
             TEXTBURN_ANCHOR_BOTTOM_RIGHT, 35, 14},
        Case{"rgba_over_alpha_right_edge", TEXTBURN_FORMAT_RGBA, false, TEXTBURN_ANCHOR_RIGHT, 45,
             0},
        Case{"rgb565_up_top_left", TEXTBURN_FORMAT_RGB565, true, TEXTBURN_ANCHOR_TOP_LEFT, -20,
             -10}),
    [](const auto& tested) { return tested.param.name; });

// Centred text much wider than 37 pixels sticks out at the left and the right together, so one row
// is cut at both ends.
TEST(Paint, CaptionWiderThanTheFrameIsClippedAtBothSides) {
  auto caption = MakeCaption("Far too wide a caption for this frame", 40);
  ASSERT_EQ(textburn_caption_set_outline(caption.get(), 3, 0x000000FF), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_anchor(caption.get(), TEXTBURN_ANCHOR_CENTER), TEXTBURN_OK);
  for (bool bottomUp : {false, true}) {
    // A row is 37 * 3 = 111 bytes, a multiple of neither 4 nor 16, so a loop working in such
    // blocks has a remainder to handle at the row's end.
    TestFrame frame(TEXTBURN_FORMAT_BGR24, 37, 9, bottomUp, 0);
    const auto before = frame.Copy();
    ASSERT_EQ(textburn_caption_paint(caption.get(), &frame.frame()), TEXTBURN_OK);
    EXPECT_GT(Count(Changed(frame, before)), 0);
  }
}

TEST(Paint, FarOffTheFrameWritesNothing) {
  auto caption = MakeCaption("Gone", 30);
  ASSERT_EQ(textburn_caption_set_box(caption.get(), 3, 0xFFFFFFFF, 0), TEXTBURN_OK);
  // Each side in turn. 2000000000 still fits a 32-bit int, whose maximum is 2147483647, but
  // doubling it or multiplying it by 4 bytes a pixel would overflow, so clipping has to come
  // before such arithmetic.
  for (auto offset : {std::pair{-2000000000, 0}, std::pair{2000000000, 0},
                      std::pair{0, -2000000000}, std::pair{0, 2000000000}}) {
    ASSERT_EQ(textburn_caption_set_offset(caption.get(), offset.first, offset.second), TEXTBURN_OK);
    TestFrame frame(TEXTBURN_FORMAT_BGRX, 64, 32, false);
    const auto before = frame.Copy();
    ASSERT_EQ(textburn_caption_paint(caption.get(), &frame.frame()), TEXTBURN_OK);
    EXPECT_TRUE(frame.Copy() == before);
  }
}

// `says` is a piece of the expected message, not the whole of it, so the wording around it may
// change.
struct BadImages {
  const char* name;
  textburn_image image;
  const char* says;
};

// Cases print as their names.
void PrintTo(const BadImages& c, std::ostream* os) { *os << c.name; }

class BlendImagesRefuses : public ::testing::TestWithParam<BadImages> {};

// Blending needs no text, so the caption is empty. The same pair of images then goes to the blend
// and to the keep, and both must refuse it for the same reason.
TEST_P(BlendImagesRefuses, WithAMessageAndNoWrite) {
  auto caption = MakeCaption("");
  static const std::uint8_t coverage[16] = {255, 255, 255, 255};
  // The good image comes first: checking and blending one image at a time would write its 2x2
  // pixels before reaching the bad one, and the comparison with `before` would show it.
  textburn_image images[2] = {{coverage, 2, 2, 2, 0, 0, 0xFFFFFFFF}, GetParam().image};
  TestFrame frame(TEXTBURN_FORMAT_BGRX, 8, 8, false);
  const auto before = frame.Copy();
  EXPECT_EQ(textburn_caption_blend_images(caption.get(), &frame.frame(), images, 2),
            TEXTBURN_ERROR_ARGUMENT);
  EXPECT_NE(std::string(textburn_caption_last_error(caption.get())).find(GetParam().says),
            std::string::npos)
      << textburn_caption_last_error(caption.get());
  EXPECT_TRUE(frame.Copy() == before) << "checked before any image is blended";

  // Refused when kept too, and the images kept before stay.
  ASSERT_EQ(textburn_caption_keep_images(caption.get(), images, 1), TEXTBURN_OK);
  // The count of 2 brings in the bad image. The refused call must not replace or empty the set of
  // one image kept just above.
  EXPECT_EQ(textburn_caption_keep_images(caption.get(), images, 2), TEXTBURN_ERROR_ARGUMENT);
  EXPECT_NE(std::string(textburn_caption_last_error(caption.get())).find(GetParam().says),
            std::string::npos);
  TestFrame kept(TEXTBURN_FORMAT_BGRX, 8, 8, false);
  TestFrame blended(TEXTBURN_FORMAT_BGRX, 8, 8, false);
  ASSERT_EQ(textburn_caption_blend_kept_images(caption.get(), &kept.frame()), TEXTBURN_OK);
  // The expected result is the first image alone, which is what the earlier keep stored.
  ASSERT_EQ(textburn_caption_blend_images(caption.get(), &blended.frame(), images, 1), TEXTBURN_OK);
  EXPECT_TRUE(kept.Copy() == blended.Copy());
  // Rules out both frames matching because neither was written.
  EXPECT_FALSE(kept.Copy() == before);
}

// Gives the bad images a real coverage pointer, so that each is refused for its own fault and not
// for a null one. Static storage keeps the pointer valid until the parameterised tests run.
const std::uint8_t kSome[16] = {};

// A stride of 3 is too short for rows of 4 bytes. PTRDIFF_MIN can't be negated without overflow,
// so a check by absolute value must handle it apart. With 3 rows of stride PTRDIFF_MAX / 2, the
// last row starts at PTRDIFF_MAX - 1, and its 4 bytes run past what ptrdiff_t can hold.
INSTANTIATE_TEST_SUITE_P(
    Images, BlendImagesRefuses,
    ::testing::Values(
        BadImages{"negative_width", {kSome, -1, 2, 2, 0, 0, 0}, "negative"},
        BadImages{"no_coverage", {nullptr, 2, 2, 2, 0, 0, 0}, "no coverage"},
        BadImages{"short_stride", {kSome, 4, 2, 3, 0, 0, 0}, "stride"},
        BadImages{"stride_ptrdiff_min", {kSome, 4, 2, PTRDIFF_MIN, 0, 0, 0}, "stride"},
        BadImages{"stride_past_the_last_row", {kSome, 4, 3, PTRDIFF_MAX / 2, 0, 0, 0}, "too long"}),
    [](const auto& tested) { return tested.param.name; });

TEST(Paint, FrameErrorsLeaveOneLineMessages) {
  auto caption = MakeCaption("Text");
  TestFrame good(TEXTBURN_FORMAT_BGRX, 16, 16, false);
  // A copy of the description, so spoiling a field leaves `good` as it was. Each step below starts
  // from it again and so has a single fault.
  textburn_frame frame = good.frame();
  frame.plane[0] = nullptr;
  EXPECT_NE(textburn_caption_paint(caption.get(), &frame), TEXTBURN_OK);
  EXPECT_STRNE(textburn_caption_last_error(caption.get()), "");
  frame = good.frame();
  frame.width = 0;
  EXPECT_NE(textburn_caption_paint(caption.get(), &frame), TEXTBURN_OK);
  frame = good.frame();
  // The cast makes a value that names no format, and the paint must report it as a format error.
  frame.format = static_cast<textburn_format>(99);
  EXPECT_EQ(textburn_caption_paint(caption.get(), &frame), TEXTBURN_ERROR_FORMAT);
  EXPECT_EQ(std::string(textburn_caption_last_error(caption.get())).find('\n'), std::string::npos);
  EXPECT_EQ(textburn_caption_paint(caption.get(), nullptr), TEXTBURN_ERROR_ARGUMENT);
  // The frame still has the bad format from above, yet the result is the argument error: the null
  // caption is found before the frame's format is judged.
  EXPECT_EQ(textburn_caption_paint(nullptr, &frame), TEXTBURN_ERROR_ARGUMENT);
}

// Every format of more than one plane painted a plane at a time, the planes not painted null,
// comes out as one whole paint: a caption of coverage layers (outline, shadow, translucent box)
// and colour glyphs, moving at a quarter-pixel phase.
TEST(Paint, PlaneByPlaneIsOneWholePaintInEveryFormat) {
  auto caption = MakeCaption("Hg \U0001F44D x", 30);
  ASSERT_EQ(textburn_caption_set_outline(caption.get(), 2, 0x000000FF), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_shadow(caption.get(), 2, 1, 0x20202080), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_box(caption.get(), 3, 0x3060A080, 0), TEXTBURN_OK);
  // The fractions .25 and .5 are one and two quarters of a pixel, so the horizontal and vertical
  // phases differ and are both non-zero.
  ASSERT_EQ(textburn_caption_set_position(caption.get(), 3.25, 2.5), TEXTBURN_OK);
  const auto& layers = Engine(caption.get()).images().images;
  // Without an emoji font the caption might have coverage layers alone, and the test would pass
  // without trying colour glyphs.
  ASSERT_TRUE(std::any_of(layers.begin(), layers.end(), [](const caption::LayerImage& layer) {
    return layer.layer == caption::Layer::kColour;
  })) << "no colour glyph: is fonts-noto-color-emoji installed?";
  int formats = 0;
  // Walks the library's own table until it returns null, so a format added there is tested without
  // a change here.
  for (std::size_t k = 0; const textburn_format_info* info = textburn_format_at(k); ++k) {
    // With a single plane, painting by planes is the whole paint already.
    if (info->planes < 2) continue;
    ++formats;
    SCOPED_TRACE(info->name);
    textburn_buffer_planes layout;
    // Both sizes are odd, so planes with halved chroma must round up: 131 by 45 luma samples go
    // with 66 by 23 chroma samples, the last column and row covering one luma sample instead of
    // two.
    ASSERT_EQ(textburn_format_planes(info->format, 131, 45, TEXTBURN_BUFFER_FFMPEG, &layout),
              TEXTBURN_OK);
    std::vector<std::uint8_t> source(layout.size);
    // As 37 is odd, i * 37 takes all 256 byte values before repeating. The shifted term keeps the
    // next stretch different: byte 0 is 0 and byte 256 is 2. A write from the wrong place
    // therefore seldom matches by chance.
    for (std::size_t i = 0; i < source.size(); ++i)
      source[i] = static_cast<std::uint8_t>(i * 37 + (i >> 7));
    std::vector<std::uint8_t> whole = source, stepwise = source;
    textburn_frame frame;
    ASSERT_EQ(textburn_frame_from_buffer(&frame, info->format, 131, 45, TEXTBURN_BUFFER_FFMPEG,
                                         whole.data()),
              TEXTBURN_OK);
    ASSERT_EQ(textburn_caption_paint(caption.get(), &frame), TEXTBURN_OK);
    // The paint must have changed something, or the comparison at the end would hold for two
    // untouched buffers.
    ASSERT_NE(whole, source);
    // Last plane first, so chroma is done before luma and no plane can rely on plane 0 having been
    // painted earlier.
    for (int p = info->planes - 1; p >= 0; --p) {
      textburn_frame one;
      ASSERT_EQ(textburn_frame_from_buffer(&one, info->format, 131, 45, TEXTBURN_BUFFER_FFMPEG,
                                           stepwise.data()),
                TEXTBURN_OK);
      // Null pointers make any use of a plane that was not asked for fail at once. The mask has
      // one bit a plane, so p = 2 gives 0x4.
      for (int q = 0; q < 3; ++q)
        if (q != p) one.plane[q] = nullptr;
      ASSERT_EQ(textburn_caption_paint_planes(caption.get(), &one, 1u << p), TEXTBURN_OK)
          << textburn_caption_last_error(caption.get());
    }
    EXPECT_TRUE(stepwise == whole);
  }
  // Guards against a table or a filter that leaves the loop with few formats or none.
  EXPECT_GE(formats, 8);
}

// A paint of some planes checks those planes only (one left out may be null), refuses bits
// past TEXTBURN_PLANES_ALL, and writes nothing for planes the format lacks.
TEST(Paint, PaintOfSomePlanesChecksAndWritesThoseOnly) {
  auto caption = MakeCaption("Text");
  textburn_buffer_planes layout;
  ASSERT_EQ(textburn_format_planes(TEXTBURN_FORMAT_I420, 64, 32, TEXTBURN_BUFFER_FFMPEG, &layout),
            TEXTBURN_OK);
  std::vector<std::uint8_t> buffer(layout.size, 0x5A);
  textburn_frame frame;
  ASSERT_EQ(textburn_frame_from_buffer(&frame, TEXTBURN_FORMAT_I420, 64, 32, TEXTBURN_BUFFER_FFMPEG,
                                       buffer.data()),
            TEXTBURN_OK);
  frame.plane[2] = nullptr;
  // 0x3 selects planes 0 and 1, so the null plane 2 is no error.
  EXPECT_EQ(textburn_caption_paint_planes(caption.get(), &frame, 0x3), TEXTBURN_OK);
  const std::vector<std::uint8_t> painted = buffer;
  EXPECT_NE(painted, std::vector<std::uint8_t>(layout.size, 0x5A));
  // The third plane runs from its offset to the end of the buffer, and its bytes must still be the
  // 0x5A pre-fill.
  EXPECT_TRUE(std::all_of(painted.begin() + static_cast<std::ptrdiff_t>(layout.offset[2]),
                          painted.end(), [](std::uint8_t b) { return b == 0x5A; }));
  // 0x4 selects just the null plane. The whole paint below fails in the same way, because it needs
  // all three.
  EXPECT_EQ(textburn_caption_paint_planes(caption.get(), &frame, 0x4), TEXTBURN_ERROR_FORMAT);
  EXPECT_STREQ(textburn_caption_last_error(caption.get()), "a plane of the frame is missing");
  EXPECT_EQ(textburn_caption_paint(caption.get(), &frame), TEXTBURN_ERROR_FORMAT);
  // 0x9 is bits 0 and 3. One valid bit does not save the call: the unknown bit refuses it before
  // plane 0 is written.
  EXPECT_EQ(textburn_caption_paint_planes(caption.get(), &frame, 0x9), TEXTBURN_ERROR_ARGUMENT);
  EXPECT_STREQ(textburn_caption_last_error(caption.get()),
               "planes holds bits past TEXTBURN_PLANES_ALL");
  EXPECT_EQ(textburn_caption_paint_planes(caption.get(), nullptr, 1), TEXTBURN_ERROR_ARGUMENT);
  EXPECT_EQ(buffer, painted) << "refused paints write nothing";

  TestFrame bgrx(TEXTBURN_FORMAT_BGRX, 64, 32, false);
  const auto before = bgrx.Copy();
  // BGRX has plane 0 alone, so 0x6 and 0x2 name planes it lacks. Those calls succeed without
  // looking at the null plane 0, and do nothing.
  bgrx.frame().plane[0] = nullptr;
  EXPECT_EQ(textburn_caption_paint_planes(caption.get(), &bgrx.frame(), 0x6), TEXTBURN_OK);
  static const std::uint8_t kCoverage[4] = {255, 255, 255, 255};
  const textburn_image image = {kCoverage, 2, 2, 2, 0, 0, 0xFFFFFFFF};
  EXPECT_EQ(textburn_caption_blend_images_planes(caption.get(), &bgrx.frame(), &image, 1, 0x2),
            TEXTBURN_OK);
  // The two blend calls follow the paint's rule for masks: 0x10 here and 0x8 below are refused as
  // unknown bits, even though the format would have no plane for them.
  EXPECT_EQ(textburn_caption_blend_images_planes(caption.get(), &bgrx.frame(), &image, 1, 0x10),
            TEXTBURN_ERROR_ARGUMENT);
  ASSERT_EQ(textburn_caption_keep_images(caption.get(), &image, 1), TEXTBURN_OK);
  EXPECT_EQ(textburn_caption_blend_kept_images_planes(caption.get(), &bgrx.frame(), 0x2),
            TEXTBURN_OK);
  EXPECT_EQ(textburn_caption_blend_kept_images_planes(caption.get(), &bgrx.frame(), 0x8),
            TEXTBURN_ERROR_ARGUMENT);
  EXPECT_TRUE(bgrx.Copy() == before);
}

}  // namespace
}  // namespace textburn::test

namespace textburn::test {
namespace {

struct Unused {
  const char* name;
  textburn_format format;
  int at;  // the unused byte's place in the pixel
  bool mono;
};

// Cases print as their names.
void PrintTo(const Unused& c, std::ostream* os) { *os << c.name; }

class UnusedByte : public ::testing::TestWithParam<Unused> {};

// The unused byte of a 32-bit pixel is the host's (some keep an alpha there): under opaque and
// translucent layers, filled as runs, mixed as blocks and filled as long full spans, with and
// without the spans a caption painted more than once has, it stays as it was.
TEST_P(UnusedByte, IsNeverWritten) {
  const Unused& c = GetParam();
  auto caption = MakeCaption("Keep it", 30);
  ASSERT_EQ(textburn_caption_set_mono(caption.get(), c.mono), TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_outline(caption.get(), 2, 0x000000FF), TEXTBURN_OK);
  // Padding of 20 pixels gives the box long unbroken rows around the text. The box is opaque for
  // mono cases and half transparent otherwise, so both ways of writing a span are met.
  ASSERT_EQ(textburn_caption_set_box(caption.get(), 20, c.mono ? 0x2040A0FF : 0x2040A080, 0),
            TEXTBURN_OK);
  ASSERT_EQ(textburn_caption_set_anchor(caption.get(), TEXTBURN_ANCHOR_CENTER), TEXTBURN_OK);
  // Each text is painted twice before the next is set, which is what makes the images of the
  // following text come with spans.
  for (const char* text : {"Keep it", "Keep it!", "Keep it?"}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(SetText(caption.get(), text), "");
    TestFrame frame(c.format, 200, 90, false, 0x5A);
    // The unused byte gets r + col, cut to 8 bits: pixel 199,89 holds 288 - 256 = 32. Neighbours
    // in a row or column differ, so a constant written there, or a byte moved from the next pixel,
    // is noticed.
    for (int r = 0; r < frame.height(); ++r)
      for (int col = 0; col < frame.width(); ++col)
        const_cast<std::uint8_t*>(frame.Pixel(col, r))[c.at] = static_cast<std::uint8_t>(r + col);
    // Copied after the pattern is written, so that the pattern itself doesn't count as painting.
    const auto before = frame.Copy();
    // Painted twice: once as the images were made, once more.
    for (int paint = 0; paint < 2; ++paint)
      ASSERT_EQ(textburn_caption_paint(caption.get(), &frame.frame()), TEXTBURN_OK);
    // Of 200 * 90 = 18000 pixels more than 2000 must change, so the check below covers plenty of
    // painted pixels.
    EXPECT_GT(Count(Changed(frame, before)), 2000);
    for (int r = 0; r < frame.height(); ++r)
      for (int col = 0; col < frame.width(); ++col)
        ASSERT_EQ(frame.Pixel(col, r)[c.at], static_cast<std::uint8_t>(r + col))
            << "pixel " << col << "," << r;
  }
}

// The unused byte is the last of the pixel where the X ends the format's name and the first where
// it begins it, hence 3 and 0.
INSTANTIATE_TEST_SUITE_P(Formats, UnusedByte,
                         ::testing::Values(Unused{"bgrx", TEXTBURN_FORMAT_BGRX, 3, false},
                                           Unused{"rgbx", TEXTBURN_FORMAT_RGBX, 3, false},
                                           Unused{"xrgb", TEXTBURN_FORMAT_XRGB, 0, false},
                                           Unused{"xbgr", TEXTBURN_FORMAT_XBGR, 0, false},
                                           Unused{"bgrx_mono", TEXTBURN_FORMAT_BGRX, 3, true},
                                           Unused{"xrgb_mono", TEXTBURN_FORMAT_XRGB, 0, true}),
                         [](const auto& tested) { return tested.param.name; });

}  // namespace
}  // namespace textburn::test
