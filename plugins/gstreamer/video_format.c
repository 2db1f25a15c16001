/*
 * Maps GStreamer's description of raw video to the caption library's. The library's format table
 * serves both ways: the caps string for negotiation is built from it, and a negotiated format is
 * looked up in it by its GStreamer name. textburn_frame_from_info then puts that format together
 * with the size and the translated colorimetry.
 */
#include "video_format.h"

GstCaps* textburn_video_caps(void) {
  GString* formats = g_string_new("{ ");
  gboolean first = TRUE;
  const textburn_format_info* info;
  for (size_t i = 0; (info = textburn_format_at(i)) != NULL; ++i) {
    /* A format without a GStreamer name is skipped before the separator is chosen, so it leaves no
       stray comma in the list. */
    if (!info->gstreamer_name) continue;
    g_string_append_printf(formats, first ? "%s" : ", %s", info->gstreamer_name);
    first = FALSE;
  }
  g_string_append(formats, " }");
  /* The macro joins its argument to string literals, so passing "%s" leaves a printf format that
     takes the list at run time. */
  gchar* description = g_strdup_printf(GST_VIDEO_CAPS_MAKE("%s"), formats->str);
  GstCaps* caps = gst_caps_from_string(description);
  g_free(description);
  g_string_free(formats, TRUE);
  return caps;
}

textburn_format textburn_format_from_gst(GstVideoFormat format) {
  const textburn_format_info* info =
      textburn_format_find_gstreamer(gst_video_format_to_string(format));
  /* Zero stands for "not painted", and textburn_frame_from_info tests for it. */
  return info ? info->format : (textburn_format)0;
}

static textburn_matrix matrix_from_gst(GstVideoColorMatrix matrix) {
  switch (matrix) {
    case GST_VIDEO_COLOR_MATRIX_BT601:
    case GST_VIDEO_COLOR_MATRIX_FCC: /* within a rounding of BT.601 */
      return TEXTBURN_MATRIX_BT601;
    case GST_VIDEO_COLOR_MATRIX_BT709:
    case GST_VIDEO_COLOR_MATRIX_SMPTE240M: /* within a rounding of BT.709 */
      return TEXTBURN_MATRIX_BT709;
    case GST_VIDEO_COLOR_MATRIX_BT2020:
      return TEXTBURN_MATRIX_BT2020;
    default:
      return TEXTBURN_MATRIX_AUTO;
  }
}

/* HDR captions need the frame's transfer; every other one paints as SDR, its colours' code
 * values as given. */
static textburn_transfer transfer_from_gst(GstVideoTransferFunction transfer) {
  switch (transfer) {
    case GST_VIDEO_TRANSFER_SMPTE2084:
      return TEXTBURN_TRANSFER_PQ;
    case GST_VIDEO_TRANSFER_ARIB_STD_B67:
      return TEXTBURN_TRANSFER_HLG;
    default:
      return TEXTBURN_TRANSFER_SDR;
  }
}

static textburn_primaries primaries_from_gst(GstVideoColorPrimaries primaries) {
  switch (primaries) {
    case GST_VIDEO_COLOR_PRIMARIES_BT709:
      return TEXTBURN_PRIMARIES_BT709;
    case GST_VIDEO_COLOR_PRIMARIES_BT2020:
      return TEXTBURN_PRIMARIES_BT2020;
    default:
      return TEXTBURN_PRIMARIES_AUTO;
  }
}

gboolean textburn_frame_from_info(const GstVideoInfo* info, textburn_frame* frame) {
  const textburn_format format = textburn_format_from_gst(GST_VIDEO_INFO_FORMAT(info));
  if (format == 0) return FALSE;
  /* Comes before the assignments, which it would otherwise overwrite; after a FALSE above, the
     frame has not been touched. */
  textburn_frame_init(frame);
  frame->format = format;
  frame->width = GST_VIDEO_INFO_WIDTH(info);
  frame->height = GST_VIDEO_INFO_HEIGHT(info);
  frame->matrix = matrix_from_gst(info->colorimetry.matrix);
  frame->transfer = transfer_from_gst(info->colorimetry.transfer);
  frame->primaries = primaries_from_gst(info->colorimetry.primaries);
  /* Unknown range is GStreamer's default for the format: full for grey, limited for YUV. */
  GstVideoColorRange range = info->colorimetry.range;
  if (range == GST_VIDEO_COLOR_RANGE_UNKNOWN) {
    range =
        GST_VIDEO_INFO_IS_GRAY(info) ? GST_VIDEO_COLOR_RANGE_0_255 : GST_VIDEO_COLOR_RANGE_16_235;
  }
  /* The fallback has replaced an unknown range by now, so a grey frame without one comes out full
     and an I420 frame limited. */
  frame->range =
      range == GST_VIDEO_COLOR_RANGE_0_255 ? TEXTBURN_RANGE_FULL : TEXTBURN_RANGE_LIMITED;
  return TRUE;
}
