/* How GStreamer's raw video describes a frame in the caption engine's terms. */
#ifndef TEXTBURN_PLUGINS_GSTREAMER_VIDEO_FORMAT_H
#define TEXTBURN_PLUGINS_GSTREAMER_VIDEO_FORMAT_H

#include <gst/video/video.h>

#include "textburn/caption.h"

G_BEGIN_DECLS

/* The caps of every format the caption library paints, in its order of preference, for the
 * element's pad templates: made from the library's format table. */
GstCaps* textburn_video_caps(void);

/* The engine's format for a GStreamer one, or 0 when the engine does not paint it. */
textburn_format textburn_format_from_gst(GstVideoFormat format);

/* A frame template for the negotiated video: format, size, matrix and range; no planes. FALSE
 * when the format is not one the engine paints. */
gboolean textburn_frame_from_info(const GstVideoInfo* info, textburn_frame* frame);

G_END_DECLS

#endif
