#include "video_format.h"

textburn_format textburn_format_from_gst(GstVideoFormat format) {
  switch (format) {
    case GST_VIDEO_FORMAT_I420:
      return TEXTBURN_FORMAT_I420;
    case GST_VIDEO_FORMAT_YV12:
      return TEXTBURN_FORMAT_YV12;
    case GST_VIDEO_FORMAT_NV12:
      return TEXTBURN_FORMAT_NV12;
    case GST_VIDEO_FORMAT_NV21:
      return TEXTBURN_FORMAT_NV21;
    case GST_VIDEO_FORMAT_Y42B:
      return TEXTBURN_FORMAT_I422;
    case GST_VIDEO_FORMAT_Y444:
      return TEXTBURN_FORMAT_I444;
    case GST_VIDEO_FORMAT_YUY2:
      return TEXTBURN_FORMAT_YUY2;
    case GST_VIDEO_FORMAT_UYVY:
      return TEXTBURN_FORMAT_UYVY;
    case GST_VIDEO_FORMAT_GRAY8:
      return TEXTBURN_FORMAT_GRAY8;
    case GST_VIDEO_FORMAT_I420_10LE:
      return TEXTBURN_FORMAT_I420_10LE;
    case GST_VIDEO_FORMAT_P010_10LE:
      return TEXTBURN_FORMAT_P010;
    case GST_VIDEO_FORMAT_BGR:
      return TEXTBURN_FORMAT_BGR24;
    case GST_VIDEO_FORMAT_RGB:
      return TEXTBURN_FORMAT_RGB24;
    case GST_VIDEO_FORMAT_BGRx:
      return TEXTBURN_FORMAT_BGRX;
    case GST_VIDEO_FORMAT_BGRA:
      return TEXTBURN_FORMAT_BGRA;
    case GST_VIDEO_FORMAT_RGBx:
      return TEXTBURN_FORMAT_RGBX;
    case GST_VIDEO_FORMAT_RGBA:
      return TEXTBURN_FORMAT_RGBA;
    case GST_VIDEO_FORMAT_xRGB:
      return TEXTBURN_FORMAT_XRGB;
    case GST_VIDEO_FORMAT_ARGB:
      return TEXTBURN_FORMAT_ARGB;
    case GST_VIDEO_FORMAT_xBGR:
      return TEXTBURN_FORMAT_XBGR;
    case GST_VIDEO_FORMAT_ABGR:
      return TEXTBURN_FORMAT_ABGR;
#if G_BYTE_ORDER == G_LITTLE_ENDIAN
    case GST_VIDEO_FORMAT_RGB16:
      return TEXTBURN_FORMAT_RGB565;
    case GST_VIDEO_FORMAT_RGB15:
      return TEXTBURN_FORMAT_RGB555;
#endif
    default:
      return (textburn_format)0;
  }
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
  frame->range =
      range == GST_VIDEO_COLOR_RANGE_0_255 ? TEXTBURN_RANGE_FULL : TEXTBURN_RANGE_LIMITED;
  return TRUE;
}
