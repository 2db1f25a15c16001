/*
 * Finds the per-frame fields in a caption, prints their values, and reduces Pango markup to plain
 * text. Scanning for presence, sizing and expanding share one matcher, field_at, so they agree on
 * what counts as a field. The caller sizes a buffer for the text once and then expands into it for
 * each frame. The markup path is separate: tags are dropped, entities go through decode_entity and
 * put_utf8, and the rest is copied byte by byte.
 */
#include "text_fields.h"

#include <inttypes.h>
#include <stdio.h>
#include <string.h>

/* The longest expansion of any field: a frame number of 20 digits, or a timecode with a
 * seven-digit hour (UINT64_MAX nanoseconds) and a frame field of up to ten. */
#define FIELD_MAX 32

typedef enum field_kind { FIELD_NONE, FIELD_FRAME, FIELD_TIMECODE, FIELD_TIME } field_kind;

/* Each length must equal the length of its name without the terminator: it limits the comparison
   and is also how far the expander skips in the text. */
static const struct {
  const char* name;
  size_t length;
  field_kind kind;
} fields[] = {
    {"%{frame}", 8, FIELD_FRAME},
    {"%{timecode}", 11, FIELD_TIMECODE},
    {"%{time}", 7, FIELD_TIME},
};

/* p must point into a zero-terminated string; p[1] is read only after p[0] proved to be '%', so
   the read stops at the terminator. The length is written only on a match. */
static field_kind field_at(const char* p, size_t* length) {
  if (p[0] != '%' || p[1] != '{') return FIELD_NONE;
  for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) {
    if (strncmp(p, fields[i].name, fields[i].length) == 0) {
      *length = fields[i].length;
      return fields[i].kind;
    }
  }
  return FIELD_NONE;
}

int textburn_fields_present(const char* text) {
  size_t length;
  /* The search resumes one byte after each '%', so in "%%{time}" the first sign fails to match and
     the second still starts a field. */
  for (const char* p = strchr(text, '%'); p; p = strchr(p + 1, '%')) {
    if (field_at(p, &length) != FIELD_NONE) return 1;
  }
  return 0;
}

size_t textburn_fields_capacity(const char* text) {
  size_t count = 0;
  size_t length;
  for (const char* p = strchr(text, '%'); p; p = strchr(p + 1, '%')) {
    if (field_at(p, &length) != FIELD_NONE) ++count;
  }
  /* The field's own name stays in the count, which leaves slack: "%{frame}" gives 8 + 32 + 1 = 41
     bytes. Because of this, the capacity checks in textburn_fields_expand do not cut a text sized
     here. */
  return strlen(text) + count * FIELD_MAX + 1;
}

static int print_timecode(char* out, const textburn_field_values* v) {
  if (v->running_time == TEXTBURN_FIELD_TIME_NONE) return snprintf(out, FIELD_MAX, "--:--:--:--");
  uint64_t frames = 0;
  uint64_t nominal = 1;
  if (v->rate_num > 0 && v->rate_den > 0) {
    /* Frames of the running time, rounded to the nearest; the frame field counts up to the
     * rate rounded up (30 for 30000/1001: non-drop-frame). */
    const uint64_t num = (uint64_t)v->rate_num;
    const uint64_t den = (uint64_t)v->rate_den * UINT64_C(1000000000);
    const uint64_t t = v->running_time;
    /* Whole multiples of den are split off before multiplying, which keeps the products small for
       long running times; den / 2 does the rounding. At 30000/1001, 1001 seconds is exactly one
       den, so frames is 30000; with nominal 30 that prints 00:16:40:00, behind the clock as
       non-drop-frame counting is. */
    frames = (t / den) * num + ((t % den) * num + den / 2) / den;
    nominal = (num + (uint64_t)v->rate_den - 1) / (uint64_t)v->rate_den;
  }
  /* Without a usable rate the clock comes straight from the nanoseconds and the frame field stays
     at 00. */
  uint64_t seconds = v->rate_num > 0 && v->rate_den > 0 ? frames / nominal
                                                        : v->running_time / UINT64_C(1000000000);
  const uint64_t frame = v->rate_num > 0 && v->rate_den > 0 ? frames % nominal : 0;
  return snprintf(out, FIELD_MAX, "%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64,
                  seconds / 3600, seconds / 60 % 60, seconds % 60, frame);
}

static int print_time(char* out, uint64_t t) {
  if (t == TEXTBURN_FIELD_TIME_NONE) return snprintf(out, FIELD_MAX, "--:--:--.---");
  /* Milliseconds are cut, not rounded: 3661500999999 ns becomes 3661500 ms and prints
     01:01:01.500. */
  const uint64_t ms = t / UINT64_C(1000000);
  const uint64_t seconds = ms / 1000;
  return snprintf(out, FIELD_MAX, "%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64 ".%03" PRIu64,
                  seconds / 3600, seconds / 60 % 60, seconds % 60, ms % 1000);
}

size_t textburn_fields_expand(const char* text, const textburn_field_values* values, char* out,
                              size_t capacity) {
  size_t n = 0;
  const char* p = text;
  while (*p) {
    size_t length = 0;
    const field_kind kind = *p == '%' ? field_at(p, &length) : FIELD_NONE;
    if (kind == FIELD_NONE) {
      /* One byte stays reserved for the terminator, so text that does not fit is cut at this
         point. */
      if (n + 1 >= capacity) break;
      out[n++] = *p++;
      continue;
    }
    /* A field is started only when a full FIELD_MAX bytes and a terminator still fit, whatever its
       real length, so a value is not cut halfway. */
    if (n + FIELD_MAX >= capacity) break;
    int written = 0;
    switch (kind) {
      case FIELD_FRAME:
        written = snprintf(out + n, FIELD_MAX, "%" PRIu64, values->frame);
        break;
      case FIELD_TIMECODE:
        written = print_timecode(out + n, values);
        break;
      case FIELD_TIME:
        written = print_time(out + n, values->stream_time);
        break;
      case FIELD_NONE:
        break;
    }
    /* The count from snprintf leaves out its terminator, so the next piece of text overwrites it. */
    n += written > 0 ? (size_t)written : 0;
    p += length;
  }
  /* With a capacity of 0 the loop has stopped before any write, and nothing may be stored here
     either. */
  if (capacity > 0) out[n] = '\0';
  return n;
}

/* The caller must have ruled out surrogates and values above 0x10FFFF; decode_entity does. U+20AC
   takes the three-byte branch and becomes E2 82 AC. */
static size_t put_utf8(char* out, uint32_t c) {
  if (c < 0x80) {
    out[0] = (char)c;
    return 1;
  }
  if (c < 0x800) {
    out[0] = (char)(0xC0 | (c >> 6));
    out[1] = (char)(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = (char)(0xE0 | (c >> 12));
    out[1] = (char)(0x80 | ((c >> 6) & 0x3F));
    out[2] = (char)(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = (char)(0xF0 | (c >> 18));
  out[1] = (char)(0x80 | ((c >> 12) & 0x3F));
  out[2] = (char)(0x80 | ((c >> 6) & 0x3F));
  out[3] = (char)(0x80 | (c & 0x3F));
  return 4;
}

/* Decodes the entity at p (which starts with '&'); returns the bytes of markup it spans and
 * writes its text to out, or returns 0 when it is not one we know. Every entity is at least as
 * long as its UTF-8 text, so the output never outgrows the input. */
static size_t decode_entity(const char* p, char* out, size_t* written) {
  static const struct {
    const char* name;
    char c;
  } named[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  for (size_t i = 0; i < sizeof named / sizeof named[0]; ++i) {
    const size_t length = strlen(named[i].name);
    if (strncmp(p, named[i].name, length) == 0) {
      out[0] = named[i].c;
      *written = 1;
      return length;
    }
  }
  /* Each byte is looked at only after the one before it was found not to be the terminator, so a
     lone '&' at the end of the markup is not read past. */
  if (p[1] != '#') return 0;
  const int hex = p[2] == 'x' || p[2] == 'X';
  const char* q = p + (hex ? 3 : 2);
  uint32_t c = 0;
  size_t digits = 0;
  for (;; ++q, ++digits) {
    int d;
    if (*q >= '0' && *q <= '9') {
      d = *q - '0';
    } else if (hex && *q >= 'a' && *q <= 'f') {
      d = *q - 'a' + 10;
    } else if (hex && *q >= 'A' && *q <= 'F') {
      d = *q - 'A' + 10;
    } else {
      break;
    }
    c = c * (hex ? 16u : 10u) + (uint32_t)d;
    /* Checking after every digit keeps c at or below 0x10FFFF before the next multiplication, so a
       long run of digits cannot wrap around 32 bits into a valid code. */
    if (c > 0x10FFFF) return 0;
  }
  /* Zero is refused because it would end the output string early. */
  if (digits == 0 || *q != ';' || c == 0 || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *written = put_utf8(out, c);
  /* The span includes the semicolon: "&#x41;" returns 6 and writes the single byte 'A'. */
  return (size_t)(q + 1 - p);
}

size_t textburn_markup_to_text(const char* markup, char* out) {
  size_t n = 0;
  const char* p = markup;
  while (*p) {
    if (*p == '<') {
      /* A tag, to its closing bracket; brackets inside quoted attribute values do not end it. */
      char quote = 0;
      ++p;
      while (*p && (quote || *p != '>')) {
        if (quote && *p == quote) {
          quote = 0;
        } else if (!quote && (*p == '"' || *p == '\'')) {
          quote = *p;
        }
        ++p;
      }
      /* An unclosed tag runs to the end of the string; stepping only when a bracket was found
         keeps p on the terminator. */
      if (*p) ++p;
      continue;
    }
    if (*p == '&') {
      size_t written = 0;
      const size_t length = decode_entity(p, out + n, &written);
      /* An ampersand that starts no known entity falls through and is copied as an ordinary
         character. */
      if (length > 0) {
        n += written;
        p += length;
        continue;
      }
    }
    out[n++] = *p++;
  }
  out[n] = '\0';
  return n;
}
