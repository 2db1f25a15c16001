/* The caption interface used from C, as a C host would: compiled as C against the installed
 * header and linked to the shared library. Prints each failed check; exits non-zero if any. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "textburn/caption.h"

static int failures = 0;
static int checks = 0;

/* Stringifies the condition for the message and evaluates it once. A failed check is counted and
   the run goes on, so one run shows more than the first failure. The do/while (0) makes the macro
   a single statement that takes its semicolon. */
#define CHECK(condition)                                                      \
  do {                                                                        \
    ++checks;                                                                 \
    if (!(condition)) {                                                       \
      ++failures;                                                             \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
    }                                                                         \
  } while (0)

/* Enum constants because C wants a constant expression for the size of the static pixel array. */
enum { kWidth = 240, kHeight = 80, kBytes = 4, kFill = 0x11 };

/* The order matters: the null test guards the two reads after it. An empty message fails too. */
static int OneLine(const char* message) {
  return message != NULL && message[0] != '\0' && strchr(message, '\n') == NULL;
}

int main(void) {
  static uint8_t pixels[kWidth * kHeight * kBytes];
  textburn_caption* caption = textburn_caption_new();
  textburn_frame frame;
  textburn_rect extent, again;
  int changed = 0, outside = 0, x, y;
  const char* version = textburn_caption_version();

  CHECK(version != NULL && strchr(version, '.') != NULL);
  CHECK(caption != NULL);
  /* CHECK only counts, so a missing handle has to end the run here, before the calls that need it. */
  if (!caption) return 1;
  CHECK(textburn_caption_set_text(NULL, "x", 1) == TEXTBURN_ERROR_ARGUMENT);
  CHECK(textburn_caption_set_size(caption, 24) == TEXTBURN_OK);
  CHECK(textburn_caption_set_text(caption, "Hello, C", 8) == TEXTBURN_OK);
  CHECK(strcmp(textburn_caption_last_error(caption), "") == 0);
  CHECK(textburn_caption_set_anchor(caption, TEXTBURN_ANCHOR_CENTER) == TEXTBURN_OK);
  CHECK(textburn_caption_get_extent(caption, kWidth, kHeight, &extent) == TEXTBURN_OK);
  CHECK(extent.width > 0 && extent.height > 0);
  CHECK(extent.x >= 0 && extent.y >= 0 && extent.x + extent.width <= kWidth &&
        extent.y + extent.height <= kHeight);

  /* Has to come before the fields are filled in; the next check shows the defaults it leaves. */
  textburn_frame_init(&frame);
  CHECK(frame.palette_index == 10 && frame.plane[0] == NULL);
  frame.format = TEXTBURN_FORMAT_BGRX;
  frame.width = kWidth;
  frame.height = kHeight;
  frame.plane[0] = pixels;
  /* 240 * 4 = 960 bytes with no padding, which the pixel index in the loop below relies on. */
  frame.stride[0] = kWidth * kBytes;
  memset(pixels, kFill, sizeof pixels);
  CHECK(textburn_caption_paint(caption, &frame) == TEXTBURN_OK);
  for (y = 0; y < kHeight; ++y) {
    for (x = 0; x < kWidth; ++x) {
      const uint8_t* p = pixels + (y * kWidth + x) * kBytes;
      /* The extent is half-open: with x 10 and width 5, columns 10 to 14 are inside. */
      const int inside = x >= extent.x && x < extent.x + extent.width && y >= extent.y &&
                         y < extent.y + extent.height;
      /* One byte off the fill is enough to count a pixel as changed. */
      if (p[0] == kFill && p[1] == kFill && p[2] == kFill && p[3] == kFill) continue;
      ++changed;
      if (!inside) ++outside;
    }
  }
  /* Without this floor a paint that drew nothing would pass the check for pixels outside. */
  CHECK(changed > 50);
  CHECK(outside == 0);

  /* A broken sequence is refused with a one-line reason and the caption stays as it was. */
  CHECK(textburn_caption_set_text(caption, "ok \xC3\x28", 5) == TEXTBURN_ERROR_TEXT);
  CHECK(OneLine(textburn_caption_last_error(caption)));
  CHECK(textburn_caption_get_extent(caption, kWidth, kHeight, &again) == TEXTBURN_OK);
  /* The first extent was taken before the refused text, so equal bytes show that the placement did
     not move. */
  CHECK(memcmp(&extent, &again, sizeof extent) == 0);

  /* Expressions move the caption with the time set; a bad one names its byte. */
  CHECK(textburn_caption_set_x_expr(caption, "w-mod(t*100,w+tw)") == TEXTBURN_OK);
  CHECK(textburn_caption_set_time(caption, 25, 1.0) == TEXTBURN_OK);
  CHECK(textburn_caption_get_extent(caption, kWidth, kHeight, &again) == TEXTBURN_OK);
  CHECK(again.x != extent.x);
  CHECK(textburn_caption_set_y_expr(caption, "h-(") == TEXTBURN_ERROR_EXPRESSION);
  CHECK(OneLine(textburn_caption_last_error(caption)));
  /* The search accepts the position anywhere in the message, leaving the wording round it free. */
  CHECK(strstr(textburn_caption_last_error(caption), "at byte 3") != NULL);
  CHECK(textburn_caption_set_x_expr(caption, NULL) == TEXTBURN_OK);

  /* Palette frames take mono captions only. */
  frame.format = TEXTBURN_FORMAT_PAL8;
  /* Palette pixels take one byte, so the same buffer serves with a shorter stride: 240 * 80 =
     19200 of its 76800 bytes. */
  frame.stride[0] = kWidth;
  CHECK(textburn_caption_paint(caption, &frame) == TEXTBURN_ERROR_FORMAT);
  CHECK(OneLine(textburn_caption_last_error(caption)));
  CHECK(textburn_caption_set_mono(caption, 1) == TEXTBURN_OK);
  CHECK(textburn_caption_paint(caption, &frame) == TEXTBURN_OK);
  CHECK(textburn_caption_paint(caption, NULL) == TEXTBURN_ERROR_ARGUMENT);

  CHECK(textburn_caption_set_font_file(caption, "/nonexistent/font.ttf", 0) == TEXTBURN_ERROR_FONT);
  CHECK(OneLine(textburn_caption_last_error(caption)));
  CHECK(textburn_caption_font_substitute(caption) == NULL);

  textburn_caption_free(caption);
  textburn_caption_free(NULL);
  printf("%d passed, %d failed\n", checks - failures, failures);
  /* Not the count itself: POSIX keeps eight bits of an exit status, so 256 failures would read as
     success. */
  return failures ? 1 : 0;
}
