/* textburn as a frei0r filter: a caption burnt into RGBA frames (bytes R, G, B, A in memory),
 * for any host of frei0r filters. Parameters are set (and the caption laid out) outside
 * f0r_update, which only copies the frame when asked to and paints it. */
#include <frei0r.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "textburn/caption.h"

#ifdef _WIN32
#define F0R_EXPORT __declspec(dllexport)
/* A font value holding either separator is a file's path. */
#define FONT_PATH_SEPARATORS "/\\"
#define FONT_DESCRIPTION                                                                       \
  "Font family or pattern such as DejaVu Sans:bold (from the system's fonts), or the path of " \
  "a font file (any value holding a / or a \\)"
#else
/* Keeps the f0r_ functions visible even in a build with hidden visibility, since the host looks
   them up by name. */
#define F0R_EXPORT __attribute__((visibility("default")))
#define FONT_PATH_SEPARATORS "/"
#define FONT_DESCRIPTION                                                                  \
  "fontconfig name or pattern such as DejaVu Sans:bold, or the path of a font file (any " \
  "value holding a /)"
#endif

/* A value here is the index a host passes, and param_infos is filled by position, so both lists
   must keep the same order. PARAM_COUNT stays last: it sizes param_infos and the refused array. */
enum {
  PARAM_TEXT,
  PARAM_FONT,
  PARAM_SIZE,
  PARAM_COLOUR,
  PARAM_OPACITY,
  PARAM_X,
  PARAM_Y,
  PARAM_ALIGNMENT,
  PARAM_OUTLINE,
  PARAM_OUTLINE_COLOUR,
  PARAM_BOX,
  PARAM_BOX_PADDING,
  PARAM_BOX_COLOUR,
  PARAM_BOX_OPACITY,
  PARAM_LINE_SPACING,
  PARAM_LETTER_SPACING,
  /* The four expression parameters must stay consecutive and in this order: their distance from
     PARAM_X_EXPRESSION indexes both instance.expressions and the setters in apply_expression. */
  PARAM_X_EXPRESSION,
  PARAM_Y_EXPRESSION,
  PARAM_ALPHA_EXPRESSION,
  PARAM_ENABLE_EXPRESSION,
  PARAM_WRAP,
  PARAM_TRANSFER,
  PARAM_PRIMARIES,
  PARAM_WHITE_NITS,
  PARAM_PHASES,
  PARAM_COUNT
};

/* The engine's ranges (caption.h), as the descriptions write them. */
#define PHASE_LIMITS                                                                       \
  "1 to " TEXTBURN_STRINGIFY(TEXTBURN_MAX_PHASES) " each and at most " TEXTBURN_STRINGIFY( \
      TEXTBURN_MAX_PHASE_SETS) " together"
#define LINE_SPACINGS \
  TEXTBURN_STRINGIFY(TEXTBURN_MIN_LINE_SPACING) " to " TEXTBURN_STRINGIFY(TEXTBURN_MAX_LINE_SPACING)
/* Only the maximum is defined; the minus sign is glued on as text, so the range is described as
   symmetric. */
#define LETTER_SPACINGS                                                          \
  "-" TEXTBURN_STRINGIFY(TEXTBURN_MAX_LETTER_SPACING) " to " TEXTBURN_STRINGIFY( \
      TEXTBURN_MAX_LETTER_SPACING)

/* Lengths (size, outline, box padding) below 1 are fractions of the frame height, so a setting
 * suits every frame size and fits hosts that keep doubles within 0..1; 1 and above are pixels.
 * The position is two doubles, not a frei0r position, which not every host passes: 0 to 1 are
 * fractions of the frame's width and height (1 is the far edge), above 1 pixels. */
static const f0r_param_info_t param_infos[PARAM_COUNT] = {
    {"text", F0R_PARAM_STRING,
     "Caption, UTF-8; lines end at a newline or at the two characters \\n; %{frame}, %{time}, "
     "%{pts:hms}, %{localtime:FORMAT} and %{gmtime:FORMAT} change per frame, %% is a percent "
     "sign"},
    {"font", F0R_PARAM_STRING, FONT_DESCRIPTION},
    {"size", F0R_PARAM_DOUBLE,
     "Em size: below 1 a fraction of the frame height, 1 and above pixels"},
    {"colour", F0R_PARAM_COLOR, "Colour of the text"},
    {"opacity", F0R_PARAM_DOUBLE, "Opacity of the text and its outline, 0 to 1"},
    {"x", F0R_PARAM_DOUBLE,
     "Where the caption's alignment point goes across: 0 to 1 a fraction of the frame's width, "
     "above 1 pixels from its left edge"},
    {"y", F0R_PARAM_DOUBLE,
     "Where the caption's alignment point goes down: 0 to 1 a fraction of the frame's height, "
     "above 1 pixels from its top edge"},
    {"alignment", F0R_PARAM_STRING,
     "The caption's point placed at x, y: top-left, top, top-right, left, center, right, "
     "bottom-left, bottom or bottom-right; lines align to the same side"},
    {"outline", F0R_PARAM_DOUBLE,
     "Width of the stroke around the glyphs: below 1 a fraction of the frame height, 1 and "
     "above pixels; 0 draws none"},
    {"outline-colour", F0R_PARAM_COLOR, "Colour of the outline"},
    {"box", F0R_PARAM_BOOL, "A filled box behind the caption"},
    {"box-padding", F0R_PARAM_DOUBLE,
     "Space between the caption and the box's edge: below 1 a fraction of the frame height, 1 "
     "and above pixels"},
    {"box-colour", F0R_PARAM_COLOR, "Colour of the box"},
    {"box-opacity", F0R_PARAM_DOUBLE, "Opacity of the box, 0 to 1"},
    {"line-spacing", F0R_PARAM_DOUBLE,
     "Distance between lines as a factor of the font's line height, " LINE_SPACINGS
     " (1 by default)"},
    {"letter-spacing", F0R_PARAM_DOUBLE,
     "Pixels added between neighbouring letters, " LETTER_SPACINGS " (negative: closer)"},
    {"x-expression", F0R_PARAM_STRING,
     "The caption's left edge in pixels as an expression of t (the host's time in seconds), n "
     "(updates counted from 0), w, h (the frame) and tw, th (the caption), e.g. "
     "w-mod(t*100,w+tw); fractions move by quarter pixels (see phases); empty: placed by x and "
     "alignment"},
    {"y-expression", F0R_PARAM_STRING,
     "The caption's top edge in pixels as an expression, as x-expression; empty: by y"},
    {"alpha-expression", F0R_PARAM_STRING,
     "Opacity from 0 to 1 as an expression, e.g. if(lt(t,1),t,1); empty: fully opaque"},
    {"enable-expression", F0R_PARAM_STRING,
     "The caption shows while this expression is not 0, e.g. between(t,2,5); empty: always"},
    {"wrap", F0R_PARAM_DOUBLE,
     "Lines longer than this broken between words (a longer word between its letters): 0 "
     "none, up to 1 a fraction of the frame's width, above 1 pixels"},
    {"transfer", F0R_PARAM_STRING,
     "How the frame's R'G'B' encode light: sdr (the colours' code values as given), pq or hlg "
     "(the colours as sRGB, their white put at white-nits)"},
    {"primaries", F0R_PARAM_STRING,
     "The frame's primaries in pq and hlg: bt2020 (sRGB colours converted to them) or bt709"},
    {"white-nits", F0R_PARAM_DOUBLE,
     "Luminance of the caption's white in pq and hlg frames: above 1 cd/m2 (up to 10000), up "
     "to 1 a fraction of 10000 cd/m2 (0.0203, the default, is 203)"},
    {"phases", F0R_PARAM_STRING,
     "Phases of a pixel the expressions' fractional places are drawn at, N across and down or "
     "NxM (N across, M down), " PHASE_LIMITS "; 1 is whole pixels. A steady p/q pixels a frame "
     "steps evenly with q (5 for 0.4)"},
};

#define DEFAULT_TEXT ""
#define DEFAULT_FONT TEXTBURN_DEFAULT_FONT
/* Below 1, so a fraction: 54 pixels in a frame of 1080 rows. */
#define DEFAULT_SIZE 0.05
#define DEFAULT_OPACITY 1.0
#define DEFAULT_X 0.5
/* Together with the bottom alignment this puts the caption's lower edge at 95% of the height, row
   1026 of 1080. */
#define DEFAULT_Y 0.95
#define DEFAULT_ALIGNMENT "bottom"
/* A string, as the parameter is one: it may also hold the NxM form. */
#define DEFAULT_PHASES TEXTBURN_STRINGIFY(TEXTBURN_DEFAULT_PHASES)
#define DEFAULT_OUTLINE 0.0
/* frei0r's booleans are doubles; apply_box takes 0.5 and above as on. */
#define DEFAULT_BOX 0.0
#define DEFAULT_BOX_PADDING 0.01
#define DEFAULT_BOX_OPACITY 0.5
#define DEFAULT_LINE_SPACING 1.0
#define DEFAULT_LETTER_SPACING 0.0
#define DEFAULT_TRANSFER "sdr"
#define DEFAULT_PRIMARIES "bt2020"
/* Fractions of PQ's peak, so that hosts keeping doubles within 0..1 read the default back. */
#define PEAK_NITS 10000.0
#define DEFAULT_WHITE_NITS (TEXTBURN_DEFAULT_WHITE_NITS / PEAK_NITS)

/* The names of the transfer and primaries parameters' values. */
typedef struct named_value {
  const char* name;
  /* A plain int, so that one table type and choose_name serve both the transfer and the primaries
     enums. */
  int value;
} named_value;

/* Names are compared with strcmp, so case matters: "PQ" is refused. */
static const named_value transfer_names[] = {
    {"sdr", TEXTBURN_TRANSFER_SDR},
    {"pq", TEXTBURN_TRANSFER_PQ},
    {"hlg", TEXTBURN_TRANSFER_HLG},
};
static const named_value primaries_names[] = {
    {"bt2020", TEXTBURN_PRIMARIES_BT2020},
    {"bt709", TEXTBURN_PRIMARIES_BT709},
};

/* Each alignment's names: the docs spell "centre", most hosts "center"; both are taken, as are
 * the usual names of the middle of an edge. */
static const struct {
  const char* name;
  textburn_anchor anchor;
} anchor_names[] = {
    {"top-left", TEXTBURN_ANCHOR_TOP_LEFT},    {"top", TEXTBURN_ANCHOR_TOP},
    {"top-centre", TEXTBURN_ANCHOR_TOP},       {"top-center", TEXTBURN_ANCHOR_TOP},
    {"top-right", TEXTBURN_ANCHOR_TOP_RIGHT},  {"left", TEXTBURN_ANCHOR_LEFT},
    {"centre-left", TEXTBURN_ANCHOR_LEFT},     {"center-left", TEXTBURN_ANCHOR_LEFT},
    {"centre", TEXTBURN_ANCHOR_CENTER},        {"center", TEXTBURN_ANCHOR_CENTER},
    {"right", TEXTBURN_ANCHOR_RIGHT},          {"centre-right", TEXTBURN_ANCHOR_RIGHT},
    {"center-right", TEXTBURN_ANCHOR_RIGHT},   {"bottom-left", TEXTBURN_ANCHOR_BOTTOM_LEFT},
    {"bottom", TEXTBURN_ANCHOR_BOTTOM},        {"bottom-centre", TEXTBURN_ANCHOR_BOTTOM},
    {"bottom-center", TEXTBURN_ANCHOR_BOTTOM}, {"bottom-right", TEXTBURN_ANCHOR_BOTTOM_RIGHT},
};

/* One filter instance and everything it owns. The strings are its own heap copies, released in
   f0r_destruct. Numbers are kept as the host gave them, so that they read back unchanged; the
   apply_ functions turn them into pixels and engine values. */
typedef struct instance {
  /* The frame size is fixed at construction; all fractions are resolved against it. */
  unsigned width;
  unsigned height;
  textburn_caption* caption;
  /* The caption as the host wrote it, with the two characters \n still in place; apply_text
     converts only its own copy. */
  char* text;
  /* The text's fields, parsed when it is set; a text with per-frame fields is expanded at each
   * update and given to the engine when the expansion changes. */
  textburn_template* fields;
  char* expanded;
  char* shown; /* the expansion the engine holds */
  /* Size in bytes of both expanded and shown. It comes from the template in fields, so apply_text
     replaces all four together. */
  size_t capacity;
  uint64_t frames; /* updates since the text was set: %{frame} */
  char* font;
  /* The name as given, so "centre" reads back as "centre"; anchor holds what it stands for. */
  char* alignment;
  double size;
  f0r_param_color_t colour;
  double opacity;
  /* As set, fractions or pixels; apply_place resolves them. */
  double x, y;
  textburn_anchor anchor;
  double outline;
  f0r_param_color_t outline_colour;
  /* On from 0.5 upwards. */
  double box;
  double box_padding;
  f0r_param_color_t box_colour;
  double box_opacity;
  double line_spacing;
  double letter_spacing;
  double wrap;
  char* transfer_name;
  char* primaries_name;
  /* The transfer, primaries and white are not pushed into the caption when they change: f0r_update
     copies them into each frame it paints. */
  textburn_transfer transfer;
  textburn_primaries primaries;
  double white_nits;         /* as set: up to 1 a fraction of PEAK_NITS */
  double refused_white_nits; /* the last value refused, reported once; NaN: none */
  char* expressions[4];      /* x, y, alpha, enable, as accepted */
  char* phases;              /* as accepted: "N" or "NxM" */
  /* Each string parameter's last refused value: hosts such as melt set every parameter before
   * every frame, and a refusal is reported once, not per frame. */
  char* refused[PARAM_COUNT];
  /* Runs on for the life of the instance, while frames starts again at 0 with each new text. */
  uint64_t updates; /* n of the expressions */
} instance;

/* Prints the caption's last error, so it has to be called right after the failing call, before
   another call on the same caption. */
static void report(const instance* inst, const char* what) {
  fprintf(stderr, "textburn: %s: %s\n", what, textburn_caption_last_error(inst->caption));
}

/* NaN is tested for by itself because both comparisons are false for it and it would otherwise
   pass through to the rounding in channel and rgba. */
static double clamp01(double v) { return v < 0.0 || isnan(v) ? 0.0 : v > 1.0 ? 1.0 : v; }

/* Fractions are rounded to the 1/64 pixel the rasteriser works in, so 2.0 / 240 of a 240-row
 * frame is exactly 2 pixels. */
static double length_pixels(const instance* inst, double v) {
  /* Zero, negative and NaN lengths all become 0, which for the outline means none. */
  if (isnan(v) || v <= 0.0) return 0.0;
  /* 0.01 of 1080 rows is 10.8 pixels, 691.2 sixty-fourths, rounded to 691 / 64 = 10.796875.
     Exactly 1.0 is one pixel here, not the whole height. */
  return v < 1.0 ? (double)lrint(v * inst->height * 64.0) / 64.0 : v;
}

/* Turns a position into pixels. Unlike in length_pixels, 1.0 belongs to the fractions: with an
   extent of 1080, 0.95 gives 1026, 1.0 gives 1080 and 1.5 gives 1.5. */
static double place_pixels(double v, unsigned extent) {
  if (isnan(v) || v <= 0.0) return 0.0;
  /* The cap keeps a huge position in range for lrint and for the int32_t offset that apply_place
     makes by subtracting the anchor's point. */
  return v <= 1.0 ? v * extent : v > INT32_MAX / 2 ? INT32_MAX / 2 : v;
}

/* Rounds to the nearest step rather than cutting off, so 0.5 (127.5) becomes 128. */
static uint8_t channel(float v) { return (uint8_t)lrint(clamp01(v) * 255.0); }

/* Packs red into the top byte and the opacity into the lowest: white at opacity 0.5 is 0xFFFFFF80.
   The casts come before the shifts so that they are done in the wider type. */
static textburn_rgba rgba(f0r_param_color_t c, double opacity) {
  return (textburn_rgba)channel(c.r) << 24 | (textburn_rgba)channel(c.g) << 16 |
         (textburn_rgba)channel(c.b) << 8 | (textburn_rgba)lrint(clamp01(opacity) * 255.0);
}

/* The text and the font are taken only when the engine accepts them; a refused value leaves
 * the caption as it was. */
static int apply_text(instance* inst, const char* text) {
  /* The two characters \n start a line, as on textburn's command line: hosts such as melt pass
   * the parameter as written. */
  const size_t length = strlen(text);
  /* Replacing two characters by one can only shorten the text, so its own length is enough. The
     extra byte keeps an empty text from asking for malloc(0), which may return NULL. */
  char* lines = malloc(length + 1);
  if (lines == NULL) return 0;
  size_t n = 0;
  for (size_t i = 0; i < length; ++i) {
    /* Looking one character ahead stays inside the string: at the last character it reads the
       terminator. There is no escape for the backslash itself, so two backslashes and an n give
       one backslash and a new line. */
    if (text[i] == '\\' && text[i + 1] == 'n') {
      lines[n++] = '\n';
      ++i;
    } else {
      lines[n++] = text[i];
    }
  }
  /* The parser gets the length n, as lines is not terminated. */
  textburn_template* parsed = textburn_template_new();
  const textburn_status parse =
      parsed != NULL ? textburn_template_parse(parsed, lines, n) : TEXTBURN_ERROR_NO_MEMORY;
  free(lines);
  const size_t capacity = parsed != NULL ? textburn_template_capacity(parsed) : 0;
  /* Both buffers are sized by the new template, not the one in use, and exist only when the parse
     succeeded; otherwise they stay NULL, which free accepts. */
  char* expanded = parse == TEXTBURN_OK ? malloc(capacity) : NULL;
  char* shown = parse == TEXTBURN_OK ? malloc(capacity) : NULL;
  /* Nothing in inst has changed yet, so giving up here only means releasing the new objects. */
  if (parse != TEXTBURN_OK || expanded == NULL || shown == NULL) {
    fprintf(stderr, "textburn: text: %s\n",
            parsed != NULL ? textburn_template_last_error(parsed) : "out of memory");
    textburn_template_free(parsed);
    free(expanded);
    free(shown);
    return 0;
  }
  /* The text as frame 0 shows it, taken now so that a refused one leaves the caption as it was
   * (and a text without per-frame fields is set once, "%%" a percent sign in it too). */
  const textburn_template_values first = {0, 0, 0, TEXTBURN_TIME_NONE};
  const size_t shown_length = textburn_template_expand(parsed, &first, expanded, capacity);
  /* The engine decides before any field is replaced: if it refuses, the old template and its
     buffers go on serving the old text. */
  if (textburn_caption_set_text(inst->caption, expanded, shown_length) != TEXTBURN_OK) {
    report(inst, "text");
    textburn_template_free(parsed);
    free(expanded);
    free(shown);
    return 0;
  }
  /* The terminator is copied too, since show_fields compares the two buffers with strcmp. */
  memcpy(shown, expanded, shown_length + 1);
  textburn_template_free(inst->fields);
  free(inst->expanded);
  free(inst->shown);
  inst->fields = parsed;
  inst->expanded = expanded;
  inst->shown = shown;
  inst->capacity = capacity;
  /* The new text counts from 0 again, matching the frame 0 expansion just given to the engine. */
  inst->frames = 0;
  return 1;
}

/* Any separator makes the value a path: "DejaVu Sans:bold" is looked up as a pattern,
   "./caption.ttf" is opened as a file. A file in the current directory therefore needs the "./". */
static int apply_font(instance* inst, const char* font) {
  const textburn_status status = strpbrk(font, FONT_PATH_SEPARATORS) != NULL
                                     ? textburn_caption_set_font_file(inst->caption, font, 0)
                                     : textburn_caption_set_font(inst->caption, font);
  if (status == TEXTBURN_OK) return 1;
  report(inst, "font");
  return 0;
}

/* The limits are applied to the pixels, after a fraction is resolved, and inst->size keeps the
   host's value. A size of 0 gives the smallest size, not an invisible caption. */
static void apply_size(instance* inst) {
  double pixels = length_pixels(inst, inst->size);
  pixels = pixels < TEXTBURN_MIN_SIZE   ? TEXTBURN_MIN_SIZE
           : pixels > TEXTBURN_MAX_SIZE ? TEXTBURN_MAX_SIZE
                                        : pixels;
  if (textburn_caption_set_size(inst->caption, pixels) != TEXTBURN_OK) report(inst, "size");
}

static void apply_fill(instance* inst) {
  if (textburn_caption_set_fill(inst->caption, rgba(inst->colour, inst->opacity)) != TEXTBURN_OK) {
    report(inst, "colour");
  }
}

/* The outline has no opacity of its own but takes the text's, so a change of opacity has to go
   through apply_fill and apply_outline both. */
static void apply_outline(instance* inst) {
  if (textburn_caption_set_outline(inst->caption, length_pixels(inst, inst->outline),
                                   rgba(inst->outline_colour, inst->opacity)) != TEXTBURN_OK) {
    report(inst, "outline");
  }
}

/* There is no separate switch in the call: a padding of -1 stands for no box, while 0 is a box
   that fits the caption tightly. Padding is rounded to whole pixels, so the default 0.01 gives 11
   in a frame of 1080 rows. */
static void apply_box(instance* inst) {
  const int32_t padding =
      inst->box >= 0.5 ? (int32_t)lrint(length_pixels(inst, inst->box_padding)) : -1;
  if (textburn_caption_set_box(inst->caption, padding, rgba(inst->box_colour, inst->box_opacity),
                               0) != TEXTBURN_OK) {
    report(inst, "box");
  }
}

/* Up to 1 is a fraction of the width, so 0.8 of 1920 wraps at 1536 pixels and 1 at the full frame. */
static void apply_wrap(instance* inst) {
  const double v = inst->wrap;
  const double pixels = isnan(v) || v <= 0.0 ? 0.0 : v <= 1.0 ? v * inst->width : v;
  /* The cap comes before the rounding so that a huge value still fits a long. A width that rounds
     to 0 turns wrapping off below. */
  const long width = lrint(pixels > TEXTBURN_MAX_WRAP_WIDTH ? TEXTBURN_MAX_WRAP_WIDTH : pixels);
  if (textburn_caption_set_wrap(inst->caption,
                                width >= 1 ? TEXTBURN_WRAP_WORD_CHAR : TEXTBURN_WRAP_NONE,
                                (int32_t)width) != TEXTBURN_OK) {
    report(inst, "wrap");
  }
}

/* Sends both spacings whichever one changed; each is reported under its own parameter's name. */
static void apply_spacing(instance* inst) {
  if (textburn_caption_set_line_spacing(inst->caption, inst->line_spacing) != TEXTBURN_OK) {
    report(inst, "line-spacing");
  }
  if (textburn_caption_set_letter_spacing(inst->caption, inst->letter_spacing) != TEXTBURN_OK) {
    report(inst, "letter-spacing");
  }
}

/* The anchor's point of the frame is where the engine puts the caption's same point; the
 * offset moves it from there to the position. */
static void apply_place(instance* inst) {
  /* Relies on the anchors being numbered row by row, three to a row, from the top left: 7 is
     column 1 of row 2, the middle of the bottom edge. */
  const int column = (int)inst->anchor % 3;
  const int row = (int)inst->anchor / 3;
  const long x = lrint(place_pixels(inst->x, inst->width));
  const long y = lrint(place_pixels(inst->y, inst->height));
  /* With the defaults in a 1920x1080 frame the position is 960, 1026 and the anchor's point 960,
     1080, so the offset is 0, -54: the caption sits 54 pixels above the bottom edge. */
  const long ax = column == 0 ? 0 : column == 1 ? (long)inst->width / 2 : (long)inst->width;
  const long ay = row == 0 ? 0 : row == 1 ? (long)inst->height / 2 : (long)inst->height;
  /* The column doubles as the line alignment, so textburn_align must count left, centre, right
     from 0. The calls stop at the first one refused, which is the one whose error is reported. */
  if (textburn_caption_set_anchor(inst->caption, inst->anchor) != TEXTBURN_OK ||
      textburn_caption_set_align(inst->caption, (textburn_align)column) != TEXTBURN_OK ||
      textburn_caption_set_offset(inst->caption, (int32_t)(x - ax), (int32_t)(y - ay)) !=
          TEXTBURN_OK) {
    report(inst, "position");
  }
}

/* Hands the source to the setter of that parameter; the table is in the order of the enum. Returns
   1 when the engine took the expression, as replace_string expects of its accept function. */
static int apply_expression(instance* inst, int param_index, const char* source) {
  static textburn_status (*const setters[4])(textburn_caption*, const char*) = {
      textburn_caption_set_x_expr, textburn_caption_set_y_expr, textburn_caption_set_alpha_expr,
      textburn_caption_set_enable_expr};
  if (setters[param_index - PARAM_X_EXPRESSION](inst->caption, source) == TEXTBURN_OK) return 1;
  report(inst, param_infos[param_index].name);
  return 0;
}

/* This wrapper and the three below exist because replace_string calls accept without the
   parameter's index. */
static int apply_x_expression(instance* inst, const char* s) {
  return apply_expression(inst, PARAM_X_EXPRESSION, s);
}
static int apply_y_expression(instance* inst, const char* s) {
  return apply_expression(inst, PARAM_Y_EXPRESSION, s);
}
static int apply_alpha_expression(instance* inst, const char* s) {
  return apply_expression(inst, PARAM_ALPHA_EXPRESSION, s);
}
static int apply_enable_expression(instance* inst, const char* s) {
  return apply_expression(inst, PARAM_ENABLE_EXPRESSION, s);
}

/* One count of phases, 1 to the most an axis takes, in digits alone; its end in *end. */
static int read_phases(const char* s, const char** end, int32_t* value) {
  /* The loop stops after three digits, so the value stays below 1000 and cannot overflow. Of
     "1234" it reads 123 and leaves *end at the 4. */
  int32_t v = 0;
  const char* p = s;
  while (*p >= '0' && *p <= '9' && p - s < 3) v = v * 10 + (*p++ - '0');
  *end = p;
  *value = v;
  /* The first test turns down a count without digits, as after the x of "4x". */
  return p > s && v >= 1 && v <= TEXTBURN_MAX_PHASES;
}

/* A single number counts for both directions: "5" is 5 across and 5 down, "5x1" is 5 across and 1
   down. */
static int apply_phases(instance* inst, const char* s) {
  const char* end = s;
  int32_t across = 0, down = 0;
  int ok = read_phases(s, &end, &across);
  down = across;
  if (ok && *end == 'x') ok = read_phases(end + 1, &end, &down);
  /* Anything left after the counts refuses the whole value, so "4 " and "4x2x1" fail. */
  if (!ok || *end != '\0') {
    /* Printed here rather than through report, since the engine has not seen the value and holds
       no error for it. */
    fprintf(stderr, "textburn: phases \"%s\" is not N or NxM phases of a pixel, " PHASE_LIMITS "\n",
            s);
    return 0;
  }
  /* Each count is within its own limit by now; whether the two together are is left to the engine. */
  if (textburn_caption_set_phases(inst->caption, across, down) == TEXTBURN_OK) return 1;
  report(inst, "phases");
  return 0;
}

/* Replaces *slot with a copy of value when it differs and accept (if given) takes it. */
/* True when `value` is the one last refused for the parameter, so nothing is tried again. */
static int refused_before(const instance* inst, int param_index, const char* value) {
  /* Only the latest refusal is remembered, so a host alternating between two bad values gets a
     line for each change. */
  const char* refused = inst->refused[param_index];
  return refused != NULL && strcmp(refused, value) == 0;
}

/* Takes ownership of value, which must come from malloc. NULL forgets the refusal, and the same
   value would then be tried afresh. */
static void note_refused(instance* inst, int param_index, char* value) {
  free(inst->refused[param_index]);
  inst->refused[param_index] = value;
}

static void replace_string(instance* inst, int param_index, char** slot, const char* value,
                           int (*accept)(instance*, const char*)) {
  /* A NULL value or the one already held is ignored. This returns before the refusal is cleared,
     so going back to the held value does not make the refused one count as new. */
  if (value == NULL || (*slot != NULL && strcmp(*slot, value) == 0)) return;
  if (refused_before(inst, param_index, value)) return;
  const size_t length = strlen(value) + 1;
  /* The copy is made before accept runs: once the engine has taken the value nothing can fail any
     more, and the slot cannot fall behind the engine. */
  char* copy = malloc(length);
  if (copy == NULL) return;
  memcpy(copy, value, length);
  /* The copy now belongs either to the refusal note or, further down, to the slot; it is freed on
     neither path. */
  if (accept != NULL && !accept(inst, copy)) {
    note_refused(inst, param_index, copy);
    return;
  }
  note_refused(inst, param_index, NULL);
  free(*slot);
  *slot = copy;
}

/* A parameter naming one of `count` values: the name's value in *value and a copy in *slot,
 * or, for a name not among them, one line naming the choices (once per refused name). */
static void choose_name(instance* inst, int param_index, const char* name, char** slot,
                        const named_value* names, size_t count, int* value, const char* choices) {
  if (name == NULL || (*slot != NULL && strcmp(name, *slot) == 0) ||
      refused_before(inst, param_index, name)) {
    return;
  }
  size_t i = 0;
  while (i < count && strcmp(name, names[i].name) != 0) ++i;
  /* Reaching count means that no name matched; *slot and *value stay as they were. */
  if (i == count) {
    fprintf(stderr, "textburn: %s \"%s\" is not one of %s\n", param_infos[param_index].name, name,
            choices);
    const size_t length = strlen(name) + 1;
    char* copy = malloc(length);
    /* Without memory for the copy the note becomes NULL, and the name is simply reported again
       next time. */
    if (copy != NULL) memcpy(copy, name, length);
    note_refused(inst, param_index, copy);
    return;
  }
  replace_string(inst, param_index, slot, name, NULL);
  /* replace_string leaves the old name in place when memory runs out. The value follows only if
     the slot now holds the new name, so the two keep agreeing. */
  if (*slot != NULL && strcmp(*slot, name) == 0) *value = names[i].value;
}

/* Exact comparison is enough, as it only has to notice the same colour being sent again. A NaN
   component makes a colour unequal even to itself, so it is applied anew. */
static int same_colour(f0r_param_color_t a, f0r_param_color_t b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

/* frei0r takes 1 as success. There is nothing to set up: all changing state is in the instances. */
F0R_EXPORT int f0r_init(void) { return 1; }

F0R_EXPORT void f0r_deinit(void) {}

F0R_EXPORT void f0r_get_plugin_info(f0r_plugin_info_t* info) {
  info->name = "textburn";
  info->author = "textburn developers";
  info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
  /* Bytes R, G, B, A in memory; it has to match the TEXTBURN_FORMAT_RGBA that f0r_update describes
     its frames with. */
  info->color_model = F0R_COLOR_MODEL_RGBA8888;
  info->frei0r_version = FREI0R_MAJOR_VERSION;
  info->major_version = 0;
  info->minor_version = 1;
  info->num_params = PARAM_COUNT;
  info->explanation = "Burns an anti-aliased caption with outline and box into the frame";
}

/* An index out of range leaves *info untouched. The strings handed out are static, so the host may
   keep but not free them. */
F0R_EXPORT void f0r_get_param_info(f0r_param_info_t* info, int param_index) {
  if (param_index < 0 || param_index >= PARAM_COUNT) return;
  *info = param_infos[param_index];
}

/* Also called by f0r_construct on a half-built instance, which works because calloc left the
   pointers not yet set NULL. */
F0R_EXPORT void f0r_destruct(f0r_instance_t instance_handle) {
  instance* inst = instance_handle;
  if (inst == NULL) return;
  textburn_caption_free(inst->caption);
  textburn_template_free(inst->fields);
  free(inst->expanded);
  free(inst->shown);
  free(inst->text);
  free(inst->font);
  free(inst->alignment);
  free(inst->transfer_name);
  free(inst->primaries_name);
  for (int i = 0; i < 4; ++i) free(inst->expressions[i]);
  free(inst->phases);
  for (int i = 0; i < PARAM_COUNT; ++i) free(inst->refused[i]);
  free(inst);
}

F0R_EXPORT f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
  /* A row has 4 bytes per pixel, so a width up to INT32_MAX / 4 keeps its byte count within
     int32_t. The height only has to survive the cast to int32_t. */
  if (width == 0 || height == 0 || width > INT32_MAX / 4 || height > INT32_MAX) return NULL;
  /* The zeroes matter: replace_string reads a NULL slot as nothing held yet, and wrap and both
     counters start from 0 without being set below. */
  instance* inst = calloc(1, sizeof *inst);
  if (inst == NULL) return NULL;
  inst->width = width;
  inst->height = height;
  inst->caption = textburn_caption_new();
  /* Without a caption the strings are skipped and stay NULL, so the check below releases the
     instance and fails the construction. */
  if (inst->caption != NULL) {
    replace_string(inst, PARAM_TEXT, &inst->text, DEFAULT_TEXT, apply_text);
    /* The text and the font go through the engine. If it refuses a default, the slot stays NULL
       and no instance is made. */
    replace_string(inst, PARAM_FONT, &inst->font, DEFAULT_FONT, apply_font);
    /* No accept function: this and the strings after it are only recorded, to be read back and
       compared with. The anchor, transfer and primaries set further down must name the same
       defaults, and the expressions and phases must match what a new caption starts with. */
    replace_string(inst, PARAM_ALIGNMENT, &inst->alignment, DEFAULT_ALIGNMENT, NULL);
    replace_string(inst, PARAM_TRANSFER, &inst->transfer_name, DEFAULT_TRANSFER, NULL);
    replace_string(inst, PARAM_PRIMARIES, &inst->primaries_name, DEFAULT_PRIMARIES, NULL);
    for (int i = 0; i < 4; ++i) {
      replace_string(inst, PARAM_X_EXPRESSION + i, &inst->expressions[i], "", NULL);
    }
    replace_string(inst, PARAM_PHASES, &inst->phases, DEFAULT_PHASES, NULL);
  }
  if (inst->text == NULL || inst->font == NULL || inst->alignment == NULL ||
      inst->transfer_name == NULL || inst->primaries_name == NULL || inst->expressions[3] == NULL ||
      inst->phases == NULL) {
    f0r_destruct(inst);
    return NULL;
  }
  const f0r_param_color_t white = {1.0f, 1.0f, 1.0f};
  const f0r_param_color_t black = {0.0f, 0.0f, 0.0f};
  inst->size = DEFAULT_SIZE;
  inst->colour = white;
  inst->opacity = DEFAULT_OPACITY;
  inst->x = DEFAULT_X;
  inst->y = DEFAULT_Y;
  inst->anchor = TEXTBURN_ANCHOR_BOTTOM;
  inst->outline = DEFAULT_OUTLINE;
  inst->outline_colour = black;
  inst->box = DEFAULT_BOX;
  inst->box_padding = DEFAULT_BOX_PADDING;
  inst->box_colour = black;
  inst->box_opacity = DEFAULT_BOX_OPACITY;
  inst->line_spacing = DEFAULT_LINE_SPACING;
  inst->letter_spacing = DEFAULT_LETTER_SPACING;
  inst->transfer = TEXTBURN_TRANSFER_SDR;
  inst->primaries = TEXTBURN_PRIMARIES_BT2020;
  inst->white_nits = DEFAULT_WHITE_NITS;
  /* NaN equals no number, so the first value refused is sure to be reported. */
  inst->refused_white_nits = NAN;
  /* Needs the fields above filled in first. The spacings and the wrap are not sent, so their
     defaults here have to be those of a new caption. */
  apply_size(inst);
  apply_fill(inst);
  apply_outline(inst);
  apply_box(inst);
  apply_place(inst);
  return inst;
}

/* Hosts may set every parameter before every frame: a value equal to the one held does
 * nothing, so only a real change reaches the engine. */
F0R_EXPORT void f0r_set_param_value(f0r_instance_t instance_handle, f0r_param_t param,
                                    int param_index) {
  instance* inst = instance_handle;
  if (inst == NULL || param == NULL) return;
  /* param points at a value of the parameter's own frei0r type: a char pointer for strings, a
     double for numbers and booleans, three floats for a colour. */
  switch (param_index) {
    case PARAM_TEXT:
      replace_string(inst, PARAM_TEXT, &inst->text, *(f0r_param_string*)param, apply_text);
      break;
    case PARAM_FONT:
      replace_string(inst, PARAM_FONT, &inst->font, *(f0r_param_string*)param, apply_font);
      break;
    case PARAM_X_EXPRESSION:
      replace_string(inst, PARAM_X_EXPRESSION, &inst->expressions[0], *(f0r_param_string*)param,
                     apply_x_expression);
      break;
    case PARAM_Y_EXPRESSION:
      replace_string(inst, PARAM_Y_EXPRESSION, &inst->expressions[1], *(f0r_param_string*)param,
                     apply_y_expression);
      break;
    case PARAM_ALPHA_EXPRESSION:
      replace_string(inst, PARAM_ALPHA_EXPRESSION, &inst->expressions[2], *(f0r_param_string*)param,
                     apply_alpha_expression);
      break;
    case PARAM_ENABLE_EXPRESSION:
      replace_string(inst, PARAM_ENABLE_EXPRESSION, &inst->expressions[3],
                     *(f0r_param_string*)param, apply_enable_expression);
      break;
    case PARAM_PHASES:
      replace_string(inst, PARAM_PHASES, &inst->phases, *(f0r_param_string*)param, apply_phases);
      break;
    /* Handled apart from choose_name because the table holds anchors under several names each and
       a change has to move the caption. */
    case PARAM_ALIGNMENT: {
      const char* name = *(f0r_param_string*)param;
      if (name == NULL || (inst->alignment != NULL && strcmp(name, inst->alignment) == 0) ||
          refused_before(inst, PARAM_ALIGNMENT, name)) {
        break;
      }
      size_t i = 0;
      while (i < sizeof anchor_names / sizeof anchor_names[0] &&
             strcmp(name, anchor_names[i].name) != 0) {
        ++i;
      }
      if (i == sizeof anchor_names / sizeof anchor_names[0]) {
        fprintf(stderr,
                "textburn: alignment \"%s\" is not one of top-left, top, top-right, left, "
                "centre (or center), right, bottom-left, bottom, bottom-right\n",
                name);
        const size_t length = strlen(name) + 1;
        char* copy = malloc(length);
        if (copy != NULL) memcpy(copy, name, length);
        note_refused(inst, PARAM_ALIGNMENT, copy);
        break;
      }
      inst->anchor = anchor_names[i].anchor;
      replace_string(inst, PARAM_ALIGNMENT, &inst->alignment, name, NULL);
      /* The offset is measured from the anchor's point, so a new anchor needs a new offset even
         though x and y are the same. */
      apply_place(inst);
      break;
    }
    case PARAM_TRANSFER: {
      /* choose_name writes through an int pointer, and an enum need not have the size of int,
         hence the detour. It starts from the current value, which is what remains when the name is
         unchanged or refused. */
      int transfer = (int)inst->transfer;
      choose_name(inst, PARAM_TRANSFER, *(f0r_param_string*)param, &inst->transfer_name,
                  transfer_names, sizeof transfer_names / sizeof transfer_names[0], &transfer,
                  "sdr, pq, hlg");
      inst->transfer = (textburn_transfer)transfer;
      break;
    }
    case PARAM_PRIMARIES: {
      int primaries = (int)inst->primaries;
      choose_name(inst, PARAM_PRIMARIES, *(f0r_param_string*)param, &inst->primaries_name,
                  primaries_names, sizeof primaries_names / sizeof primaries_names[0], &primaries,
                  "bt2020, bt709");
      inst->primaries = (textburn_primaries)primaries;
      break;
    }
    case PARAM_WHITE_NITS: {
      /* Read per frame, so only checked here: a value out of range is told once and kept out. */
      const double v = *(const f0r_param_double*)param;
      if (v == inst->white_nits || v == inst->refused_white_nits) break;
      /* Written as a negated range so that NaN, for which both comparisons are false, is refused
         too. */
      if (!(v > 0.0 && v <= PEAK_NITS)) {
        fprintf(stderr,
                "textburn: white-nits %g is neither a fraction above 0 nor 1 to 10000 cd/m2; it "
                "stays %g\n",
                v, inst->white_nits);
        inst->refused_white_nits = v;
        break;
      }
      inst->white_nits = v;
      break;
    }
    case PARAM_SIZE:
    case PARAM_OPACITY:
    case PARAM_X:
    case PARAM_Y:
    case PARAM_OUTLINE:
    case PARAM_BOX:
    case PARAM_BOX_PADDING:
    case PARAM_BOX_OPACITY:
    case PARAM_LINE_SPACING:
    case PARAM_LETTER_SPACING:
    case PARAM_WRAP: {
      const double v = *(const f0r_param_double*)param;
      /* Picks the field once for all these parameters; the last branch, without a test, is the
         box's opacity. */
      double* slot = param_index == PARAM_SIZE             ? &inst->size
                     : param_index == PARAM_OPACITY        ? &inst->opacity
                     : param_index == PARAM_X              ? &inst->x
                     : param_index == PARAM_Y              ? &inst->y
                     : param_index == PARAM_OUTLINE        ? &inst->outline
                     : param_index == PARAM_BOX            ? &inst->box
                     : param_index == PARAM_BOX_PADDING    ? &inst->box_padding
                     : param_index == PARAM_LINE_SPACING   ? &inst->line_spacing
                     : param_index == PARAM_LETTER_SPACING ? &inst->letter_spacing
                     : param_index == PARAM_WRAP           ? &inst->wrap
                                                           : &inst->box_opacity;
      /* NaN is dropped here because it would never equal the stored value and would be applied at
         every call. Other values are stored as they come and limited in the apply_ functions. */
      if (isnan(v) || *slot == v) break;
      *slot = v;
      if (param_index == PARAM_WRAP) {
        apply_wrap(inst);
      } else if (param_index == PARAM_LINE_SPACING || param_index == PARAM_LETTER_SPACING) {
        apply_spacing(inst);
      } else if (param_index == PARAM_SIZE) {
        apply_size(inst);
      } else if (param_index == PARAM_X || param_index == PARAM_Y) {
        apply_place(inst);
      } else if (param_index == PARAM_OPACITY) {
        /* Both the fill and the outline carry this opacity in their colour. */
        apply_fill(inst);
        apply_outline(inst);
      } else if (param_index == PARAM_OUTLINE) {
        apply_outline(inst);
      } else {
        /* What is left is the box's switch, padding and opacity, all sent in one call. */
        apply_box(inst);
      }
      break;
    }
    case PARAM_COLOUR:
    case PARAM_OUTLINE_COLOUR:
    case PARAM_BOX_COLOUR: {
      const f0r_param_color_t c = *(const f0r_param_color_t*)param;
      /* As with the numbers, the last branch is the untested one: the box's colour. */
      f0r_param_color_t* slot = param_index == PARAM_COLOUR           ? &inst->colour
                                : param_index == PARAM_OUTLINE_COLOUR ? &inst->outline_colour
                                                                      : &inst->box_colour;
      if (same_colour(*slot, c)) break;
      *slot = c;
      if (param_index == PARAM_COLOUR) {
        apply_fill(inst);
      } else if (param_index == PARAM_OUTLINE_COLOUR) {
        apply_outline(inst);
      } else {
        apply_box(inst);
      }
      break;
    }
    /* An unknown index is ignored, so a host asking for more parameters than there are does no
       harm. */
    default:
      break;
  }
}

F0R_EXPORT void f0r_get_param_value(f0r_instance_t instance_handle, f0r_param_t param,
                                    int param_index) {
  /* Values come back as the host set them, not as pixels or clamped. Strings are the instance's
     own: the host must not free them, and a pointer is good only until that parameter changes or
     the instance is destroyed. */
  const instance* inst = instance_handle;
  if (inst == NULL || param == NULL) return;
  switch (param_index) {
    case PARAM_TEXT:
      *(f0r_param_string*)param = inst->text;
      break;
    case PARAM_FONT:
      *(f0r_param_string*)param = inst->font;
      break;
    case PARAM_X_EXPRESSION:
    case PARAM_Y_EXPRESSION:
    case PARAM_ALPHA_EXPRESSION:
    case PARAM_ENABLE_EXPRESSION:
      *(f0r_param_string*)param = inst->expressions[param_index - PARAM_X_EXPRESSION];
      break;
    case PARAM_ALIGNMENT:
      *(f0r_param_string*)param = inst->alignment;
      break;
    case PARAM_PHASES:
      *(f0r_param_string*)param = inst->phases;
      break;
    case PARAM_SIZE:
      *(f0r_param_double*)param = inst->size;
      break;
    case PARAM_OPACITY:
      *(f0r_param_double*)param = inst->opacity;
      break;
    case PARAM_OUTLINE:
      *(f0r_param_double*)param = inst->outline;
      break;
    case PARAM_BOX:
      *(f0r_param_bool*)param = inst->box;
      break;
    case PARAM_BOX_PADDING:
      *(f0r_param_double*)param = inst->box_padding;
      break;
    case PARAM_BOX_OPACITY:
      *(f0r_param_double*)param = inst->box_opacity;
      break;
    case PARAM_LINE_SPACING:
      *(f0r_param_double*)param = inst->line_spacing;
      break;
    case PARAM_LETTER_SPACING:
      *(f0r_param_double*)param = inst->letter_spacing;
      break;
    case PARAM_WRAP:
      *(f0r_param_double*)param = inst->wrap;
      break;
    case PARAM_TRANSFER:
      *(f0r_param_string*)param = inst->transfer_name;
      break;
    case PARAM_PRIMARIES:
      *(f0r_param_string*)param = inst->primaries_name;
      break;
    /* In the form it was set, so a fraction such as 0.0203 is not turned into 203. */
    case PARAM_WHITE_NITS:
      *(f0r_param_double*)param = inst->white_nits;
      break;
    case PARAM_COLOUR:
      *(f0r_param_color_t*)param = inst->colour;
      break;
    case PARAM_OUTLINE_COLOUR:
      *(f0r_param_color_t*)param = inst->outline_colour;
      break;
    case PARAM_BOX_COLOUR:
      *(f0r_param_color_t*)param = inst->box_colour;
      break;
    case PARAM_X:
      *(f0r_param_double*)param = inst->x;
      break;
    case PARAM_Y:
      *(f0r_param_double*)param = inst->y;
      break;
    default:
      break;
  }
}

/* The text of this frame: a text with per-frame fields is expanded from the update's count and
 * the host's time (in seconds; frei0r gives no frame rate, so %{timecode} shows dashes), and
 * set when it changed. */
static void show_fields(instance* inst, double time) {
  /* Without per-frame fields the text apply_text set is final. The frame count stands still then,
     which nothing reads. */
  if (textburn_template_fields(inst->fields) == 0) return;
  /* 1.5 seconds become 1500000000. The bound of 9.2e18 lies just under INT64_MAX, so llround
     cannot overflow; negative, larger and NaN times are passed as TEXTBURN_TIME_NONE. */
  const double ns = time * 1e9;
  const textburn_template_values values = {
      inst->frames <= INT64_MAX ? (int64_t)inst->frames : INT64_MAX,
      TEXTBURN_TIME_NONE,
      ns >= 0.0 && ns < 9.2e18 ? (int64_t)llround(ns) : TEXTBURN_TIME_NONE,
      TEXTBURN_TIME_NONE,
  };
  /* Counted after the values are taken, so the first update of a text shows frame 0. */
  ++inst->frames;
  const size_t length =
      textburn_template_expand(inst->fields, &values, inst->expanded, inst->capacity);
  /* An expansion often stays the same over several frames, such as a clock in whole seconds;
     skipping it spares the engine a new layout. */
  if (strcmp(inst->expanded, inst->shown) == 0) return;
  if (textburn_caption_set_text(inst->caption, inst->expanded, length) != TEXTBURN_OK) {
    report(inst, "text");
    /* shown keeps the text the engine still holds, so the next update compares with that and tries
       again. */
    return;
  }
  memcpy(inst->shown, inst->expanded, length + 1);
}

F0R_EXPORT void f0r_update(f0r_instance_t instance_handle, double time, const uint32_t* inframe,
                           uint32_t* outframe) {
  instance* inst = instance_handle;
  if (inst == NULL || inframe == NULL || outframe == NULL) return;
  /* The expressions read the host's time and the updates so far. */
  textburn_caption_set_time(inst->caption,
                            inst->updates <= INT64_MAX ? (int64_t)inst->updates : INT64_MAX,
                            isfinite(time) ? time : 0.0);
  /* Counted after it is passed on, so n is 0 in the first update, and before the returns below, so
     updates that paint nothing count too. */
  ++inst->updates;
  /* Widened before multiplying, so that the size of the whole frame is worked out in size_t. */
  const size_t row = (size_t)inst->width * 4;
  /* The copy comes before anything that may return, so the host gets its picture even when no
     caption is painted. A host may pass one buffer for both, and memcpy must not be given
     overlapping ones. */
  if (inframe != outframe) memcpy(outframe, inframe, row * inst->height);
  show_fields(inst, time);
  /* Tested after show_fields, as a text made of fields can become empty or stop being so from one
     frame to the next. */
  if (inst->shown[0] == '\0') return;
  /* frei0r's frames: one plane of unpadded rows, as ffmpeg lays rgba out. */
  textburn_frame frame;
  if (textburn_frame_from_buffer(&frame, TEXTBURN_FORMAT_RGBA, (int32_t)inst->width,
                                 (int32_t)inst->height, TEXTBURN_BUFFER_FFMPEG,
                                 (uint8_t*)outframe) != TEXTBURN_OK) {
    report(inst, "paint");
    return;
  }
  /* Set after textburn_frame_from_buffer, which fills in the frame; until then it is
     uninitialised. */
  frame.transfer = inst->transfer;
  frame.primaries = inst->primaries;
  const double nits = inst->white_nits;
  /* Up to 1 is a fraction of the peak: 0.0203 gives 203 cd/m2 and 1.0 gives 10000, while 400 is
     taken as it is. */
  frame.white_nits = (float)(nits <= 1.0 ? nits * PEAK_NITS : nits);
  /* Paints straight into outframe, over the copy made above; a failure is reported but does not
     stop the host. */
  if (textburn_caption_paint(inst->caption, &frame) != TEXTBURN_OK) report(inst, "paint");
}
