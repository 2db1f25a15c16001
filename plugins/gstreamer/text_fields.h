/* What a frame's running and stream times give the fields of the element's text, and the plain
 * text of a Pango markup string. Nothing here allocates. */
#ifndef TEXTBURN_PLUGINS_GSTREAMER_TEXT_FIELDS_H
#define TEXTBURN_PLUGINS_GSTREAMER_TEXT_FIELDS_H

#include <stddef.h>
#include <stdint.h>

#include "textburn/caption.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A time that GStreamer does not know (GST_CLOCK_TIME_NONE). */
#define TEXTBURN_FIELD_TIME_NONE UINT64_MAX

/* What one frame fills its text's fields with (the fields are the caption library's, see
 * textburn_template_parse): its number, counted since the stream started; the frames of its
 * running time at the template's rate, rounded to the nearest, which %{timecode} counts; and
 * its stream time (its position), which %{time} and %{pts} show. A time of
 * TEXTBURN_FIELD_TIME_NONE, or one past 2^63 nanoseconds, shows as dashes. */
textburn_template_values textburn_frame_field_values(const textburn_template* text, uint64_t frame,
                                                     uint64_t running_time, uint64_t stream_time);

/* Writes the text of a Pango markup string without its tags, with the entities &amp; &lt; &gt;
 * &quot; &apos; and numeric ones decoded, into out (at least strlen(markup) + 1 bytes), and
 * returns its length. */
size_t textburn_markup_to_text(const char* markup, char* out);

#ifdef __cplusplus
}
#endif

#endif
