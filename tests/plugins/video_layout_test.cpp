// The caption library's GStreamer buffer layout is GStreamer's own: for every format the table
// names for GStreamer, odd and even sizes, the planes' offsets and strides and the frame's size
// agree with gst_video_info_set_format.
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "textburn/caption.h"

namespace {

TEST(VideoLayoutTest, PlanesAsGstreamerLaysThemOut) {
  std::vector<std::pair<int, int>> sizes = {{1920, 1080}, {1921, 1081}, {3839, 2161}};
  for (int w = 1; w <= 9; ++w)
    for (int h = 1; h <= 9; ++h) sizes.emplace_back(w, h);
  int formats = 0;
  for (std::size_t i = 0; const textburn_format_info* info = textburn_format_at(i); ++i) {
    if (!info->gstreamer_name) continue;
    ++formats;
    const GstVideoFormat format = gst_video_format_from_string(info->gstreamer_name);
    ASSERT_NE(format, GST_VIDEO_FORMAT_UNKNOWN) << info->gstreamer_name;
    for (const auto& [w, h] : sizes) {
      SCOPED_TRACE(std::string(info->gstreamer_name) + " " + std::to_string(w) + "x" +
                   std::to_string(h));
      GstVideoInfo video;
      ASSERT_TRUE(gst_video_info_set_format(&video, format, w, h));
      ASSERT_EQ(GST_VIDEO_INFO_N_PLANES(&video), static_cast<guint>(info->planes));
      textburn_buffer_planes planes;
      ASSERT_EQ(textburn_format_planes(info->format, w, h, TEXTBURN_BUFFER_GSTREAMER, &planes),
                TEXTBURN_OK);
      EXPECT_EQ(planes.size, GST_VIDEO_INFO_SIZE(&video));
      for (int p = 0; p < info->planes; ++p) {
        EXPECT_EQ(planes.offset[p], GST_VIDEO_INFO_PLANE_OFFSET(&video, p)) << "plane " << p;
        EXPECT_EQ(planes.stride[p],
                  static_cast<std::size_t>(GST_VIDEO_INFO_PLANE_STRIDE(&video, p)))
            << "plane " << p;
        // The rows of the plane's first component.
        guint comp = 0;
        while (GST_VIDEO_FORMAT_INFO_PLANE(video.finfo, comp) != static_cast<guint>(p)) ++comp;
        EXPECT_EQ(planes.rows[p], GST_VIDEO_INFO_COMP_HEIGHT(&video, comp)) << "plane " << p;
      }
    }
  }
  EXPECT_GE(formats, 21);
}

}  // namespace
