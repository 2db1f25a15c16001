#include "text_fields.h"

#include <string.h>

static int64_t known_time(uint64_t time) {
  return time <= (uint64_t)INT64_MAX ? (int64_t)time : TEXTBURN_TIME_NONE;
}

textburn_template_values textburn_frame_field_values(const textburn_template* text, uint64_t frame,
                                                     uint64_t running_time, uint64_t stream_time) {
  const int64_t running = known_time(running_time);
  textburn_template_values values;
  values.frame = frame <= (uint64_t)INT64_MAX ? (int64_t)frame : INT64_MAX;
  values.timecode_frame = running == TEXTBURN_TIME_NONE
                              ? TEXTBURN_TIME_NONE
                              : textburn_template_time_frames(text, running);
  values.time = known_time(stream_time);
  values.wall_clock = TEXTBURN_TIME_NONE;
  return values;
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
