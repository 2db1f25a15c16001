/* textburn: a GStreamer video filter that burns a caption into every frame, in place. */
#ifndef TEXTBURN_PLUGINS_GSTREAMER_GSTTEXTBURN_H
#define TEXTBURN_PLUGINS_GSTREAMER_GSTTEXTBURN_H

#include <gst/video/gstvideofilter.h>

G_BEGIN_DECLS

#define GST_TYPE_TEXTBURN (gst_textburn_get_type())
G_DECLARE_FINAL_TYPE(GstTextburn, gst_textburn, GST, TEXTBURN, GstVideoFilter)

#define GST_TYPE_TEXTBURN_HALIGN (gst_textburn_halign_get_type())
GType gst_textburn_halign_get_type(void);
#define GST_TYPE_TEXTBURN_VALIGN (gst_textburn_valign_get_type())
GType gst_textburn_valign_get_type(void);
#define GST_TYPE_TEXTBURN_LINE_ALIGN (gst_textburn_line_align_get_type())
GType gst_textburn_line_align_get_type(void);

typedef enum {
  GST_TEXTBURN_HALIGN_LEFT,
  GST_TEXTBURN_HALIGN_CENTER,
  GST_TEXTBURN_HALIGN_RIGHT,
  GST_TEXTBURN_HALIGN_POSITION /* the caption's left edge at xpos */
} GstTextburnHalign;

typedef enum {
  GST_TEXTBURN_VALIGN_TOP,
  GST_TEXTBURN_VALIGN_CENTER,
  GST_TEXTBURN_VALIGN_BOTTOM,
  GST_TEXTBURN_VALIGN_POSITION /* the caption's top edge at ypos */
} GstTextburnValign;

/* AUTO takes the value 0, so LEFT, CENTER and RIGHT are each one higher than in GstTextburnHalign;
   a cast between the two enums would pick the wrong side. */
typedef enum {
  GST_TEXTBURN_LINE_ALIGN_AUTO,
  GST_TEXTBURN_LINE_ALIGN_LEFT,
  GST_TEXTBURN_LINE_ALIGN_CENTER,
  GST_TEXTBURN_LINE_ALIGN_RIGHT
} GstTextburnLineAlign;

/* textoverlay's names and order. */
typedef enum {
  GST_TEXTBURN_WRAP_MODE_NONE = -1,
  GST_TEXTBURN_WRAP_MODE_WORD = 0,
  GST_TEXTBURN_WRAP_MODE_CHAR = 1,
  GST_TEXTBURN_WRAP_MODE_WORD_CHAR = 2
} GstTextburnWrapMode;

#define GST_TYPE_TEXTBURN_WRAP_MODE (gst_textburn_wrap_mode_get_type())
GType gst_textburn_wrap_mode_get_type(void);

/* plugin_init returns this result unchanged, so FALSE makes GStreamer refuse to load the plugin. */
gboolean gst_textburn_register(GstPlugin* plugin);

G_END_DECLS

#endif
