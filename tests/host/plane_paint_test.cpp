// The video command paints planar frames one plane at a time: the planes follow one another in
// the stream, so each plane's band is painted and written before the next plane's is read, and
// while one plane is painted the others hold whatever the buffer held. Each plane is painted
// once, alone (textburn_caption_paint_planes), and must come out as one whole paint leaves it.
#include <gtest/gtest.h>

#if defined(TEXTBURN_HOST_CAPTION)

#include <random>
#include <vector>

#include "host/caption_engine.h"
#include "host/pixel_formats.h"

namespace textburn::host {
namespace {

TEST(PlanePaintTest, EachPlanePaintedAloneIsAsAWholePaintLeavesIt) {
  constexpr std::int32_t kWidth = 64, kHeight = 40;
  for (const char* name : {"yuv420p", "nv12", "nv21", "yuv422p", "yuv444p", "yuv420p10le", "p010le",
                           "yuv422p10le", "yuv444p10le", "yuv420p12le"}) {
    SCOPED_TRACE(name);
    const RawFormat* format = FindRawFormat(name);
    ASSERT_NE(format, nullptr);
    const FrameGeometry geometry = GeometryOf(*format, kWidth, kHeight);
    std::mt19937 random(7);
    std::vector<std::uint8_t> source(geometry.frameBytes), garbage(geometry.frameBytes);
    for (std::uint8_t& byte : source) byte = static_cast<std::uint8_t>(random());
    for (std::uint8_t& byte : garbage) byte = static_cast<std::uint8_t>(random());

    CaptionOptions options;
    options.text = "Hg";
    options.size = 30;
    options.outline = 2;
    options.colour = 0xFF8040C0;  // translucent, so the result depends on what lies beneath
    std::vector<std::string> warnings;
    std::string error;
    CaptionPointer caption = MakeCaption(options, &warnings, &error);
    ASSERT_TRUE(caption) << error;

    // `planes`: the planes painted; the others are null, as a host that has not read them
    // yet may pass them.
    auto paint = [&](std::vector<std::uint8_t>& buffer, std::uint32_t planes) {
      textburn_frame frame;
      textburn_frame_init(&frame);
      frame.format = format->captionFormat;
      frame.width = kWidth;
      frame.height = kHeight;
      for (int i = 0; i < geometry.planes; ++i) {
        if ((planes >> i & 1u) == 0) continue;
        frame.plane[i] = buffer.data() + geometry.plane[i].offset;
        frame.stride[i] = static_cast<std::ptrdiff_t>(geometry.plane[i].rowBytes);
      }
      ASSERT_EQ(textburn_caption_paint_planes(caption.get(), &frame, planes), TEXTBURN_OK)
          << textburn_caption_last_error(caption.get());
    };
    std::vector<std::uint8_t> whole = source;
    paint(whole, TEXTBURN_PLANES_ALL);
    ASSERT_NE(whole, source);

    // Plane by plane, the later planes holding garbage while an earlier one is painted, and the
    // bytes of each plane as one paint of the whole frame leaves them.
    std::vector<std::uint8_t> stepwise = garbage;
    for (int i = 0; i < geometry.planes; ++i) {
      const PlaneGeometry& plane = geometry.plane[i];
      const std::size_t bytes = plane.rowBytes * static_cast<std::size_t>(plane.rows);
      std::copy(source.begin() + static_cast<std::ptrdiff_t>(plane.offset),
                source.begin() + static_cast<std::ptrdiff_t>(plane.offset + bytes),
                stepwise.begin() + static_cast<std::ptrdiff_t>(plane.offset));
      const std::vector<std::uint8_t> before = stepwise;
      paint(stepwise, 1u << i);
      EXPECT_TRUE(std::equal(whole.begin() + static_cast<std::ptrdiff_t>(plane.offset),
                             whole.begin() + static_cast<std::ptrdiff_t>(plane.offset + bytes),
                             stepwise.begin() + static_cast<std::ptrdiff_t>(plane.offset)))
          << "plane " << i;
      // Nothing outside the plane painted changes.
      for (std::size_t k = 0; k < stepwise.size(); ++k) {
        if (k >= plane.offset && k < plane.offset + bytes) continue;
        if (stepwise[k] != before[k]) {
          ADD_FAILURE() << "plane " << i << " painted byte " << k << " outside it";
          break;
        }
      }
    }
  }
}

}  // namespace
}  // namespace textburn::host

#endif
