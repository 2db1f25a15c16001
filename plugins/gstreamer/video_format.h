/* How GStreamer's raw video describes a frame in the caption engine's terms. */
#ifndef TEXTBURN_PLUGINS_GSTREAMER_VIDEO_FORMAT_H
#define TEXTBURN_PLUGINS_GSTREAMER_VIDEO_FORMAT_H

#include <gst/video/video.h>

#include "textburn/caption.h"

G_BEGIN_DECLS

/* Every format the element negotiates, for its pad templates. RGB16 and RGB15 are words in the
 * machine's order, which is the engine's only on little-endian machines. */
#if G_BYTE_ORDER == G_LITTLE_ENDIAN
#define TEXTBURN_VIDEO_FORMATS                                                                \
  "{ I420, YV12, NV12, NV21, Y42B, Y444, YUY2, UYVY, GRAY8, I420_10LE, P010_10LE, BGR, RGB, " \
  "BGRx, BGRA, RGBx, RGBA, xRGB, ARGB, xBGR, ABGR, RGB16, RGB15 }"
#else
#define TEXTBURN_VIDEO_FORMATS                                                                \
  "{ I420, YV12, NV12, NV21, Y42B, Y444, YUY2, UYVY, GRAY8, I420_10LE, P010_10LE, BGR, RGB, " \
  "BGRx, BGRA, RGBx, RGBA, xRGB, ARGB, xBGR, ABGR }"
#endif

/* The engine's format for a GStreamer one, or 0 when the engine does not paint it. */
textburn_format textburn_format_from_gst(GstVideoFormat format);

/* A frame template for the negotiated video: format, size, matrix and range; no planes. FALSE
 * when the format is not one the engine paints. */
gboolean textburn_frame_from_info(const GstVideoInfo* info, textburn_frame* frame);

G_END_DECLS

#endif
