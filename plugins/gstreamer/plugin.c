/*
 * Makes the library loadable by GStreamer: the descriptor names plugin_init, which runs on load
 * and leaves the registration to gst_textburn_register.
 */
#include <gst/gst.h>

#include "gsttextburn.h"

/* GST_PLUGIN_DEFINE expands PACKAGE, so it must be defined first. */
#define PACKAGE "textburn"

static gboolean plugin_init(GstPlugin* plugin) { return gst_textburn_register(plugin); }

/* GStreamer's macro leaves the descriptor's reserved padding to zero initialisation. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, textburn,
                  "Burns captions into raw video with the textburn caption engine", plugin_init,
                  TEXTBURN_VERSION, GST_LICENSE_UNKNOWN, "textburn", "textburn")
#pragma GCC diagnostic pop
