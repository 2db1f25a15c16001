/* The per-frame fields a caption's text may hold, %{frame}, %{timecode} and %{time}, and the
 * plain text of a Pango markup string. Nothing here allocates: callers size the output once
 * with textburn_fields_capacity() when the text is set. */
#ifndef TEXTBURN_PLUGINS_GSTREAMER_TEXT_FIELDS_H
#define TEXTBURN_PLUGINS_GSTREAMER_TEXT_FIELDS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What one frame fills the fields with. A time of TEXTBURN_FIELD_TIME_NONE is unknown and
 * prints as dashes of the same width. */
#define TEXTBURN_FIELD_TIME_NONE UINT64_MAX

typedef struct textburn_field_values {
  uint64_t frame;        /* frames counted since the stream started, from 0 */
  uint64_t running_time; /* nanoseconds: the timecode counts frames of it */
  uint64_t stream_time;  /* nanoseconds: the position */
  int32_t rate_num;      /* frames per second as a fraction; 0 when not known */
  int32_t rate_den;
} textburn_field_values;

/* Nonzero when the text holds at least one field. */
int textburn_fields_present(const char* text);

/* Bytes that any expansion of the text needs, the terminating zero included. */
size_t textburn_fields_capacity(const char* text);

/* Writes the text with every field replaced into out (capacity bytes from
 * textburn_fields_capacity) and returns its length. Unknown names such as %{foo} stay as they
 * are. */
size_t textburn_fields_expand(const char* text, const textburn_field_values* values, char* out,
                              size_t capacity);

/* Writes the text of a Pango markup string without its tags, with the entities &amp; &lt; &gt;
 * &quot; &apos; and numeric ones decoded, into out (at least strlen(markup) + 1 bytes), and
 * returns its length. */
size_t textburn_markup_to_text(const char* markup, char* out);

#ifdef __cplusplus
}
#endif

#endif
