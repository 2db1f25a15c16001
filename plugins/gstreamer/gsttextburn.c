/*
 * Draws a caption into raw video frames in place, as a GStreamer element whose text comes from a
 * property or from a timed text pad. Property setters store values under the object lock and mark
 * their group dirty; at the next frame the streaming thread hands the dirty groups and any new
 * text to the caption engine, then paints. The text pad's functions share one held text with the
 * frame function through text_lock and text_cond, and each side may wait for the other. The frame
 * function takes the two locks in turn, not nested. The engine is made on a helper thread that the
 * first frame joins.
 */
#include "gsttextburn.h"

#include <math.h>
#include <string.h>

#include "text_fields.h"
#include "textburn/caption.h"
#include "video_format.h"

GST_DEBUG_CATEGORY_STATIC(gst_textburn_debug);
#define GST_CAT_DEFAULT gst_textburn_debug

/* The limits, and the font and size, are the engine's (caption.h). Colours are 0xAARRGGBB, as in
 * GStreamer's other overlays. */
#define DEFAULT_TEXT ""
/* These defaults feed both the param specs in class_init and the fields in gst_textburn_init.
   GObject does not write a spec's default into the instance without a construct flag, and
   PARAM_FLAGS has none, so a default changed in one of the two places alone would make the element
   behave differently from what gst-inspect prints. */
#define DEFAULT_FONT TEXTBURN_DEFAULT_FONT
#define DEFAULT_FONT_FILE NULL
#define DEFAULT_SIZE TEXTBURN_DEFAULT_SIZE
#define DEFAULT_BOLD FALSE
#define DEFAULT_ITALIC FALSE
#define DEFAULT_MONO FALSE
#define DEFAULT_COLOR 0xFFFFFFFFu
#define DEFAULT_OPACITY 1.0
#define DEFAULT_HALIGN GST_TEXTBURN_HALIGN_LEFT
#define DEFAULT_VALIGN GST_TEXTBURN_VALIGN_TOP
#define DEFAULT_LINE_ALIGNMENT GST_TEXTBURN_LINE_ALIGN_AUTO
#define DEFAULT_DELTA 0
#define MAX_DELTA 65535
#define DEFAULT_MARGIN 0
/* With both side margins at this limit the automatic wrap width in apply_settings is the frame's
   width minus 131070: negative, but far inside a gint, and a width below 1 turns wrapping off
   there. */
#define MAX_MARGIN 65535
#define DEFAULT_OUTLINE 0.0
#define DEFAULT_OUTLINE_COLOR 0xFF000000u
#define DEFAULT_SHADOW 0
#define DEFAULT_SHADOW_COLOR 0x80000000u
/* -1 and 0 differ: -1 draws no box, while 0 is a box without padding. */
#define DEFAULT_BOX (-1)
#define DEFAULT_BOX_COLOR 0x80000000u
#define DEFAULT_BOX_PER_LINE FALSE
#define DEFAULT_POS 0.0
#define MAX_POS 1e6
#define DEFAULT_FADE 0
#define DEFAULT_START_TIME 0
#define DEFAULT_END_TIME GST_CLOCK_TIME_NONE
#define DEFAULT_WAIT_TEXT TRUE
#define DEFAULT_LINE_SPACING 1.0
#define DEFAULT_LETTER_SPACING 0.0
#define DEFAULT_WRAP_MODE GST_TEXTBURN_WRAP_MODE_NONE
#define DEFAULT_WRAP_WIDTH (-1)
#define DEFAULT_WHITE_NITS TEXTBURN_DEFAULT_WHITE_NITS

/* GObject reserves property id 0, so PROP_0 takes that place and real ids start at 1. A new
   property needs an id here, a case in both set_property and get_property, a spec in class_init
   and a starting value in gst_textburn_init. Its setter must also mark a dirty group, unless the
   frame function reads the value at every frame, as it does with opacity and the times. */
enum {
  PROP_0,
  PROP_TEXT,
  PROP_FONT,
  PROP_FONT_FILE,
  PROP_SIZE,
  PROP_BOLD,
  PROP_ITALIC,
  PROP_MONO,
  PROP_COLOR,
  PROP_OPACITY,
  PROP_HALIGN,
  PROP_VALIGN,
  PROP_LINE_ALIGNMENT,
  PROP_DELTAX,
  PROP_DELTAY,
  PROP_MARGIN_LEFT,
  PROP_MARGIN_TOP,
  PROP_MARGIN_RIGHT,
  PROP_MARGIN_BOTTOM,
  PROP_OUTLINE,
  PROP_OUTLINE_COLOR,
  PROP_SHADOW_X,
  PROP_SHADOW_Y,
  PROP_SHADOW_COLOR,
  PROP_BOX,
  PROP_BOX_COLOR,
  PROP_BOX_PER_LINE,
  PROP_START_TIME,
  PROP_END_TIME,
  PROP_WAIT_TEXT,
  PROP_LINE_SPACING,
  PROP_LETTER_SPACING,
  PROP_XPOS,
  PROP_YPOS,
  PROP_FADE_IN,
  PROP_FADE_OUT,
  PROP_MARKUP,
  PROP_WRAP_MODE,
  PROP_WRAP_WIDTH,
  PROP_WHITE_NITS,
  PROP_X_PHASES,
  PROP_Y_PHASES
};

/* Groups of settings handed to the engine together at the next frame after one changed. */
enum {
  /* apply_settings takes a mask of these bits and returns the bits the engine refused, so the same
     values serve both the dirty and the refused field. */
  DIRTY_FONT = 1 << 0,
  DIRTY_SIZE = 1 << 1,
  DIRTY_STYLE = 1 << 2,
  DIRTY_COLOURS = 1 << 3,
  DIRTY_PLACE = 1 << 4,
  DIRTY_SPACING = 1 << 5,
  /* Where a positioned caption goes and how opaque it is: cheap to hand over every frame, so
   * a control source may animate them. */
  DIRTY_MOTION = 1 << 6,
  /* The grid of phases a position is rounded to: each change rasterises the caption again. */
  DIRTY_PHASES = 1 << 7,
  /* Bits 0 to 7 make 255, the mask that init and start use so that a new engine receives each
     group. DIRTY_TEXT is 256 and lies outside it. A ninth group would need bit 8, so this shift
     and DIRTY_TEXT would both have to move. */
  DIRTY_ALL = (1 << 8) - 1,
  /* Not a group: the text property changed, which may make a refused group acceptable. */
  DIRTY_TEXT = 1 << 8
};

/* Holds state for three kinds of caller: property setters on any thread, the video streaming
   thread and the text pad's thread. The object lock guards the settings and text_lock the timed
   text. The engine and the record of what it holds are used by the streaming thread without a
   lock, so no other callback may touch them while frames flow. */
struct _GstTextburn {
  GstVideoFilter parent;
  GstPad* text_sinkpad;

  /* Properties, under the object lock; the streaming thread reads them once per frame. */
  gchar* text;
  gboolean text_is_markup;          /* set through the markup property */
  textburn_template* text_template; /* the text's fields, parsed when the text is set */
  guint32 text_fields;              /* which it holds: 0 when the text is the same every frame */
  gchar* expanded; /* the text with its fields filled in, sized when the text is set */
  gsize expanded_capacity;
  gboolean clock_stale; /* the template's clock is not yet the caps' rate */
  gchar* font;
  gchar* font_file;
  gdouble size;
  gboolean bold, italic, mono;
  guint color;
  gdouble opacity;
  GstTextburnHalign halign;
  GstTextburnValign valign;
  GstTextburnLineAlign line_alignment;
  gint deltax, deltay;
  /* Each counts on its own axis, and only while that axis is aligned by position; otherwise
     apply_settings passes NAN for the axis and the value has no effect. */
  gdouble xpos, ypos;
  gint x_phases, y_phases;
  gint margin_left, margin_top, margin_right, margin_bottom;
  gdouble outline;
  guint outline_color;
  gint shadow_x, shadow_y;
  guint shadow_color;
  gint box;
  guint box_color;
  gboolean box_per_line;
  gdouble line_spacing, letter_spacing;
  GstTextburnWrapMode wrap_mode;
  gint wrap_width; /* -1: the frame's width inside the margins */
  guint64 start_time, end_time;
  guint64 fade_in, fade_out;
  gdouble white_nits; /* of the caption's white in PQ and HLG frames, read per frame */
  gboolean wait_text;
  /* Groups changed since the last frame. The frame function copies and clears this within one
     locked section, so a setter running at the same time gets either into this frame or into the
     next one, and no change is lost between the two. */
  guint dirty;

  /* The engine is made on a thread of its own from the moment the element exists or starts,
   * since loading the system's font configuration takes milliseconds that the pipeline can
   * spend starting up; the first frame takes it (take_engine). */
  GThread* starter;

  /* The streaming thread's own. */
  textburn_caption* caption;
  /* What set_info derived from the caps. Each painted frame copies it and fills in its own planes,
     strides and white level, so no pointer to an earlier buffer stays behind here. */
  textburn_frame frame_template;
  gint rate_num, rate_den;
  /* Frames seen since start, painted or not. The value before the increment goes to the text's
     fields, so the first frame has number 0. */
  guint64 frames;
  gchar* shown; /* the text the engine holds */
  /* Bytes allocated for shown, with the terminating NUL. It grows but does not shrink while
     running, so a text that changes at every frame but keeps its length, such as a timecode,
     allocates nothing here. */
  gsize shown_capacity;
  gboolean shown_markup;
  gboolean text_refused; /* the engine refused `shown`: nothing to paint */
  gdouble shown_opacity; /* the opacity (and fade) the engine holds; negative: none yet */
  /* Groups the engine refused (a size too large for the text, a font it cannot open): handed
   * over again with the next change of a setting or the text, which may make them fit. */
  guint refused;

  /* Timed text from the text pad, under text_lock. */
  GMutex text_lock;
  GCond text_cond;
  GstSegment text_segment;
  gboolean text_markup;
  gchar* pad_text; /* UTF-8, or NULL when no buffer is held */
  gboolean pad_markup;
  /* Both are running times, so they compare directly with a frame's running time even when the two
     streams have different segments. A pad_end of GST_CLOCK_TIME_NONE means the text stays until
     another replaces it or the pad's state is reset. */
  GstClockTime pad_start, pad_end;
  GstClockTime text_position; /* running time up to which the text stream is known */
  /* Running time of the latest timed frame that asked for pad text. The chain function compares a
     new text's end with it, to drop a text that is already over. */
  GstClockTime video_position;
  /* These flags end a wait. The frame's side leaves its loop on text_eos, text_flushing or
     video_flushing, the pad's side on text_flushing, video_flushing or video_eos. Code that raises
     one must also broadcast text_cond, or a thread already asleep would not notice. */
  gboolean text_eos, text_flushing, video_flushing, video_eos;
  /* Kept by the pad's link and unlink functions: GStreamer calls the latter with the pad's lock
   * held, so asking the pad under text_lock would take the two locks in the other order. */
  gboolean text_linked;
};

/* The macro also defines gst_textburn_parent_class, through which sink_event, change_state and
   finalize chain up. Without those calls the base classes would not get to handle events, state
   changes or their own clean-up. */
G_DEFINE_TYPE(GstTextburn, gst_textburn, GST_TYPE_VIDEO_FILTER)

/* GLib's locks are futexes that ThreadSanitizer cannot see; under it, each lock and unlock of
 * ours also tells it so, and it checks the element's own use of them. */
#if defined(__SANITIZE_THREAD__)
#define TEXTBURN_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TEXTBURN_TSAN 1
#endif
#endif
#ifdef TEXTBURN_TSAN
void __tsan_acquire(void* address);
void __tsan_release(void* address);
#define TSAN_ACQUIRE(address) __tsan_acquire(address)
#define TSAN_RELEASE(address) __tsan_release(address)
#else
/* The cast to void still uses the argument, so the wrappers below need no conditional code of
   their own. */
#define TSAN_ACQUIRE(address) ((void)(address))
#define TSAN_RELEASE(address) ((void)(address))
#endif

/* The settings share GstObject's own lock, which is not recursive. Calling something that takes
   it, such as a property setter, gst_object_sync_values or the posting of an element message,
   while it is held would deadlock. */
static void lock_settings(GstTextburn* self) {
  GST_OBJECT_LOCK(self);
  TSAN_ACQUIRE(&self->dirty);
}

static void unlock_settings(GstTextburn* self) {
  TSAN_RELEASE(&self->dirty);
  GST_OBJECT_UNLOCK(self);
}

static void lock_text(GstTextburn* self) {
  g_mutex_lock(&self->text_lock);
  TSAN_ACQUIRE(&self->text_lock);
}

static void unlock_text(GstTextburn* self) {
  TSAN_RELEASE(&self->text_lock);
  g_mutex_unlock(&self->text_lock);
}

/* Must be called with text_lock held. g_cond_wait gives the lock up while asleep and holds it
   again on return, hence the release before it and the acquire after it. A wakeup may be spurious
   or meant for the other side, since one condition serves both, so callers loop and test their own
   condition again. */
static void wait_for_text_change(GstTextburn* self) {
  TSAN_RELEASE(&self->text_lock);
  g_cond_wait(&self->text_cond, &self->text_lock);
  TSAN_ACQUIRE(&self->text_lock);
}

/* The pad exists from the start whether or not anything is linked to it. Plain text and markup
   share one media type; the format field in the caps event tells them apart. */
static GstStaticPadTemplate text_sink_template = GST_STATIC_PAD_TEMPLATE(
    "text_sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("text/x-raw, format = (string) { utf8, pango-markup }"));

/* Registers the type once, whichever thread asks first: g_once_init_enter lets one caller in and
   holds the others until the type is stored. GLib keeps a pointer to the table of values, so the
   table must stay static. The centre entry is listed twice with one value, so both spellings can
   be set, and a lookup by value finds the first, so it reads back as center. */
GType gst_textburn_halign_get_type(void) {
  static GType type = 0;
  static const GEnumValue values[] = {
      {GST_TEXTBURN_HALIGN_LEFT, "Left", "left"},
      {GST_TEXTBURN_HALIGN_CENTER, "Center", "center"},
      {GST_TEXTBURN_HALIGN_CENTER, "Centre", "centre"}, /* the docs' spelling */
      {GST_TEXTBURN_HALIGN_RIGHT, "Right", "right"},
      {GST_TEXTBURN_HALIGN_POSITION, "Left edge at xpos", "position"},
      {0, NULL, NULL},
  };
  if (g_once_init_enter(&type)) {
    g_once_init_leave(&type, g_enum_register_static("GstTextburnHalign", values));
  }
  return type;
}

/* Works as for halign. apply_settings computes the engine's anchor from the number of a value, so
   the numbers matter here and not just the names. */
GType gst_textburn_valign_get_type(void) {
  static GType type = 0;
  static const GEnumValue values[] = {
      {GST_TEXTBURN_VALIGN_TOP, "Top", "top"},
      {GST_TEXTBURN_VALIGN_CENTER, "Center", "center"},
      {GST_TEXTBURN_VALIGN_CENTER, "Centre", "centre"},
      {GST_TEXTBURN_VALIGN_BOTTOM, "Bottom", "bottom"},
      {GST_TEXTBURN_VALIGN_POSITION, "Top edge at ypos", "position"},
      {0, NULL, NULL},
  };
  if (g_once_init_enter(&type)) {
    g_once_init_leave(&type, g_enum_register_static("GstTextburnValign", values));
  }
  return type;
}

/* apply_settings turns each mode other than none into the engine's by adding 1, so a new mode has
   to keep to that numbering. */
GType gst_textburn_wrap_mode_get_type(void) {
  static GType type = 0;
  static const GEnumValue values[] = {
      {GST_TEXTBURN_WRAP_MODE_NONE, "No wrapping", "none"},
      {GST_TEXTBURN_WRAP_MODE_WORD, "At word boundaries", "word"},
      {GST_TEXTBURN_WRAP_MODE_CHAR, "Between characters", "char"},
      {GST_TEXTBURN_WRAP_MODE_WORD_CHAR, "At word boundaries, long words between characters",
       "wordchar"},
      {0, NULL, NULL},
  };
  if (g_once_init_enter(&type)) {
    g_once_init_leave(&type, g_enum_register_static("GstTextburnWrapMode", values));
  }
  return type;
}

/* Auto resolves to the column of halign in apply_settings; the other values become the engine's by
   subtracting 1. */
GType gst_textburn_line_align_get_type(void) {
  static GType type = 0;
  static const GEnumValue values[] = {
      {GST_TEXTBURN_LINE_ALIGN_AUTO, "As halign", "auto"},
      {GST_TEXTBURN_LINE_ALIGN_LEFT, "Left", "left"},
      {GST_TEXTBURN_LINE_ALIGN_CENTER, "Center", "center"},
      {GST_TEXTBURN_LINE_ALIGN_CENTER, "Centre", "centre"},
      {GST_TEXTBURN_LINE_ALIGN_RIGHT, "Right", "right"},
      {0, NULL, NULL},
  };
  if (g_once_init_enter(&type)) {
    g_once_init_leave(&type, g_enum_register_static("GstTextburnLineAlign", values));
  }
  return type;
}

/* Moves alpha from the top byte to the bottom one, scaled by opacity and rounded to the nearest:
   0x80FF0000 at 1.0 becomes 0xFF000080, and an alpha of 255 at 0.5 gives 127.5 + 0.5, so 128. The
   opacity must lie between 0 and 1, or the alpha would spill into the colour bytes. */
static textburn_rgba rgba_from_argb(guint argb, gdouble opacity) {
  const guint alpha = (guint)((argb >> 24) * opacity + 0.5);
  return ((argb & 0xFFFFFFu) << 8) | alpha;
}

/* The first failure of a frame's settings, kept in place (no allocation) and posted once the
 * object lock is released. */
typedef struct {
  gchar message[256];
  gboolean set;
} PendingWarning;

/* Reads the engine's last error, so it is called directly after the refused call. Later failures
   of the same frame are not recorded, and a message longer than 255 bytes is cut. */
static void note_failure(GstTextburn* self, PendingWarning* pending, const char* what) {
  if (pending->set) return;
  g_snprintf(pending->message, sizeof pending->message, "%s: %s", what,
             textburn_caption_last_error(self->caption));
  pending->set = TRUE;
}

/* Posting an element message takes the object lock, so the caller must have released it. The frame
   function calls this after its last locked section; a frame given up because of a flush returns
   earlier and posts nothing. */
static void post_warning(GstTextburn* self, const PendingWarning* pending) {
  if (!pending->set) return;
  GST_ELEMENT_WARNING(self, LIBRARY, SETTINGS, ("%s", pending->message), (NULL));
}

/* Hands the changed groups of settings to the engine and returns those it refused. Called
 * with the object lock held. */
static guint apply_settings(GstTextburn* self, guint dirty, PendingWarning* pending) {
  /* The calls of a group are chained with ||, so a refusal skips the rest of its chain. The
     group's bit then goes back to the caller, which keeps it in refused and later sends the whole
     group again, including calls that had succeeded. DIRTY_TEXT matches no test here: it only
     makes the frame function call this with the refused bits. */
  textburn_caption* caption = self->caption;
  guint refused = 0;
  if (dirty & DIRTY_FONT) {
    /* A font file that is set wins over the font name, whichever was set last. Both setters raise
       DIRTY_FONT, so clearing font-file with NULL or an empty string brings the named font back at
       the next frame. */
    const gboolean from_file = self->font_file != NULL && self->font_file[0] != '\0';
    const textburn_status status = from_file
                                       ? textburn_caption_set_font_file(caption, self->font_file, 0)
                                       : textburn_caption_set_font(caption, self->font);
    if (status != TEXTBURN_OK) {
      note_failure(self, pending, from_file ? "font-file" : "font");
      refused |= DIRTY_FONT;
    }
  }
  if ((dirty & DIRTY_SIZE) && textburn_caption_set_size(caption, self->size) != TEXTBURN_OK) {
    note_failure(self, pending, "size");
    refused |= DIRTY_SIZE;
  }
  if (dirty & DIRTY_STYLE) {
    if (textburn_caption_set_style(caption, self->bold, self->italic) != TEXTBURN_OK ||
        textburn_caption_set_mono(caption, self->mono) != TEXTBURN_OK) {
      note_failure(self, pending, "style");
      refused |= DIRTY_STYLE;
    }
  }
  if (dirty & DIRTY_COLOURS) {
    /* The opacity multiplies them in the engine (DIRTY_MOTION), so a fade packs no colour. */
    const gdouble o = 1.0;
    if (textburn_caption_set_fill(caption, rgba_from_argb(self->color, o)) != TEXTBURN_OK ||
        textburn_caption_set_outline(caption, self->outline,
                                     rgba_from_argb(self->outline_color, o)) != TEXTBURN_OK ||
        textburn_caption_set_shadow(caption, self->shadow_x, self->shadow_y,
                                    rgba_from_argb(self->shadow_color, o)) != TEXTBURN_OK ||
        textburn_caption_set_box(caption, self->box, rgba_from_argb(self->box_color, o),
                                 self->box_per_line) != TEXTBURN_OK) {
      note_failure(self, pending, "colours");
      refused |= DIRTY_COLOURS;
    }
  }
  if (dirty & DIRTY_PLACE) {
    /* A positioned axis is placed as from the top-left corner: the engine then puts the block's
     * edge at the position. */
    const int column = self->halign == GST_TEXTBURN_HALIGN_POSITION ? 0 : (int)self->halign;
    /* Anchors are numbered row by row, three to a row: row 2 with column 1 gives 2 * 3 + 1 = 7.
       This relies on both alignment enums counting 0, 1, 2 in the engine's order, and on the
       position value being replaced by 0 before the sum. */
    const int row = self->valign == GST_TEXTBURN_VALIGN_POSITION ? 0 : (int)self->valign;
    const textburn_anchor anchor = (textburn_anchor)(row * 3 + column);
    /* With auto the lines align as the block does, and a positioned block gets column 0. The
       explicit values are one higher than the engine's, because auto takes up a place before them,
       hence the minus 1. */
    const textburn_align align = self->line_alignment == GST_TEXTBURN_LINE_ALIGN_AUTO
                                     ? (textburn_align)column
                                     : (textburn_align)(self->line_alignment - 1);
    if (textburn_caption_set_anchor(caption, anchor) != TEXTBURN_OK ||
        textburn_caption_set_align(caption, align) != TEXTBURN_OK ||
        textburn_caption_set_offset(caption, self->deltax, self->deltay) != TEXTBURN_OK ||
        textburn_caption_set_margins(caption, self->margin_left, self->margin_top,
                                     self->margin_right, self->margin_bottom) != TEXTBURN_OK) {
      note_failure(self, pending, "placement");
      refused |= DIRTY_PLACE;
    }
  }
  /* Before the position, so that a new grid is rasterised once. */
  if (dirty & DIRTY_PHASES) {
    if (textburn_caption_set_phases(caption, self->x_phases, self->y_phases) != TEXTBURN_OK) {
      note_failure(self, pending, "phases");
      refused |= DIRTY_PHASES;
    }
  }
  if (dirty & DIRTY_MOTION) {
    /* An axis that is aligned gets NAN instead of a number, and the axes are independent: an xpos
       of 100.5 with a deltax of 10 gives x = 110.5 while y may still be aligned. The delta enters
       here and in the placement group, which is why its setter marks both. */
    const gdouble x =
        self->halign == GST_TEXTBURN_HALIGN_POSITION ? self->xpos + self->deltax : NAN;
    const gdouble y =
        self->valign == GST_TEXTBURN_VALIGN_POSITION ? self->ypos + self->deltay : NAN;
    if (textburn_caption_set_position(caption, x, y) != TEXTBURN_OK) {
      note_failure(self, pending, "position");
      refused |= DIRTY_MOTION;
    }
  }
  if (dirty & DIRTY_SPACING) {
    if (textburn_caption_set_line_spacing(caption, self->line_spacing) != TEXTBURN_OK ||
        textburn_caption_set_letter_spacing(caption, self->letter_spacing) != TEXTBURN_OK) {
      note_failure(self, pending, "spacing");
      refused |= DIRTY_SPACING;
    }
    /* Until the caps give the frame's width, "auto" has nothing to wrap to. */
    const gint width = self->wrap_width > 0
                           ? self->wrap_width
                           : self->frame_template.width - self->margin_left - self->margin_right;
    /* With wrap-width at -1, a 1920 pixel frame and side margins of 40 and 60, the width is 1820.
       Margins that leave less than 1 pixel turn wrapping off. The other modes are numbered one
       higher in the engine's enum than in the element's. */
    const textburn_wrap mode = self->wrap_mode == GST_TEXTBURN_WRAP_MODE_NONE || width < 1
                                   ? TEXTBURN_WRAP_NONE
                                   : (textburn_wrap)(self->wrap_mode + 1);
    /* The property is already limited by its spec, but a frame's width is not: a frame wider than
       the limit has its automatic width cut to it rather than sent as a value above it. */
    if (textburn_caption_set_wrap(caption, mode, MIN(width, TEXTBURN_MAX_WRAP_WIDTH)) !=
        TEXTBURN_OK) {
      note_failure(self, pending, "wrap");
      refused |= DIRTY_SPACING;
    }
  }
  return refused;
}

/* Gives the engine the text (or markup) unless it holds it already: a caption that does not
 * change is laid out once, not per frame. A text the engine refused is tried again when `retry`
 * says the settings changed; markup the engine refuses warns and shows its text without the
 * tags, as before markup was read. Returns TRUE when the engine took a new text. */
static gboolean show_text(GstTextburn* self, const gchar* text, gboolean markup, gboolean retry,
                          PendingWarning* pending) {
  /* The comparison is with the source last handed over, tags included. Markup that fell back to
     plain text is therefore not parsed and reported again at every frame. */
  if (self->shown != NULL && self->shown_markup == markup && strcmp(self->shown, text) == 0 &&
      !(retry && self->text_refused)) {
    return FALSE;
  }
  const gsize length = strlen(text);
  if (markup) {
    self->text_refused = textburn_caption_set_markup(self->caption, text, length) != TEXTBURN_OK;
    if (self->text_refused) {
      note_failure(self, pending, "markup");
      /* The conversion runs in place on a copy, because the text belongs to the caller and is
         stored below with its tags. If the engine takes the plain version, text_refused is FALSE
         again and the frame is painted although a failure was noted. */
      gchar* plain = g_strdup(text);
      textburn_markup_to_text(plain, plain);
      self->text_refused =
          textburn_caption_set_text(self->caption, plain, strlen(plain)) != TEXTBURN_OK;
      g_free(plain);
    }
  } else {
    self->text_refused = textburn_caption_set_text(self->caption, text, length) != TEXTBURN_OK;
    if (self->text_refused) note_failure(self, pending, "text");
  }
  if (self->shown == NULL || length + 1 > self->shown_capacity) {
    g_free(self->shown);
    self->shown_capacity = length + 1;
    self->shown = g_malloc(self->shown_capacity);
  }
  /* Stored after a refusal too, so the same text is not offered again until a setting changes.
     Copying length + 1 bytes brings the NUL along, which the strcmp at the next frame needs. */
  memcpy(self->shown, text, length + 1);
  self->shown_markup = markup;
  return !self->text_refused;
}

/* After the engine took a new text, the groups it refused before may fit it: they are handed
 * over again once, and only what still fails is reported. Called with the object lock held. */
static void retry_refused(GstTextburn* self, PendingWarning* pending) {
  if (self->refused == 0) return;
  pending->set = FALSE;
  self->refused = apply_settings(self, self->refused, pending);
}

/* With the text pad linked, finds the timed text of the frame [start, end) in running time,
 * waiting for the text stream to reach the frame unless wait-text is off. Sets *visible when a
 * text covers the frame and hands it to the engine. */
static GstFlowReturn take_pad_text(GstTextburn* self, GstClockTime start, GstClockTime end,
                                   gboolean wait, gboolean retry, gboolean* visible,
                                   gboolean* taken, PendingWarning* pending) {
  /* Runs under text_lock alone. show_text touches just the engine and the streaming thread's own
     fields, so property setters are not held up while a frame waits here. The frame's time is
     published before the wait, so that the chain function can judge whether a text is late. */
  lock_text(self);
  if (GST_CLOCK_TIME_IS_VALID(start)) self->video_position = start;
  for (;;) {
    if (self->video_flushing) {
      unlock_text(self);
      return GST_FLOW_FLUSHING;
    }
    if (self->pad_text != NULL) {
      /* A text's end is exclusive, so one that ends exactly at the frame's start is over. Say a
         text for 0 to 2 s is held and the next, for 2 to 4 s, is blocked in the chain function:
         the frame at 2 s clears the first and broadcasts, then waits, as text_position is still 0,
         until the second has been stored. */
      if (GST_CLOCK_TIME_IS_VALID(self->pad_end) && GST_CLOCK_TIME_IS_VALID(start) &&
          self->pad_end <= start) {
        g_clear_pointer(&self->pad_text, g_free);
        g_cond_broadcast(&self->text_cond);
        continue;
      }
      /* A held text that has not ended settles the matter even if it starts later than this frame:
         the text stream has then passed the frame, and the test of pad_start below keeps the text
         hidden for now. */
      break;
    }
    /* The cases for going on without a text: waiting is turned off, no more text will come, the
       text stream is being flushed, the frame has no time to wait for, or the pad was unlinked
       during the wait. */
    if (!wait || self->text_eos || self->text_flushing || !GST_CLOCK_TIME_IS_VALID(start) ||
        !self->text_linked) {
      break;
    }
    /* Strictly greater, because a stream known up to exactly the frame's start may still bring a
       text that begins there. With text_position at 3 s a frame at 3 s waits, while one at 2.96 s
       goes on. */
    if (GST_CLOCK_TIME_IS_VALID(self->text_position) && self->text_position > start) break;
    wait_for_text_change(self);
  }
  *visible = self->pad_text != NULL &&
             (!GST_CLOCK_TIME_IS_VALID(start) || !GST_CLOCK_TIME_IS_VALID(self->pad_start) ||
              self->pad_start < end);
  *taken = *visible && show_text(self, self->pad_text, self->pad_markup, retry, pending);
  unlock_text(self);
  return GST_FLOW_OK;
}

/* Takes nothing from the element, so the thread needs neither a reference nor a lock. The engine
   comes back as the thread's return value, through g_thread_join. */
static gpointer make_engine(gpointer unused) {
  (void)unused;
  return textburn_caption_new();
}

/* Called when the instance is made and again at start. The second call does nothing while an
   engine exists or is being made; it matters after a stop, which dropped the engine. */
static void start_engine(GstTextburn* self) {
  if (self->caption != NULL || self->starter != NULL) return;
  /* Without a thread the first frame makes the engine itself. */
  self->starter = g_thread_try_new("textburn-start", make_engine, NULL, NULL);
}

/* The engine once its thread has made it; made here if no thread could be started. */
static textburn_caption* take_engine(GstTextburn* self) {
  if (self->caption != NULL) return self->caption;
  if (self->starter != NULL) {
    /* Joining waits until the engine is made and also gives up the thread handle, so starter has
       to be cleared or drop_engine would join it a second time. If the thread returned NULL, the
       next call finds neither an engine nor a thread and makes the engine in place. */
    self->caption = g_thread_join(self->starter);
    self->starter = NULL;
  } else {
    self->caption = textburn_caption_new();
  }
  return self->caption;
}

/* Joins a starter whose engine no frame has taken, which may block until that engine is made, so
   the thread does not outlive the element. Both fields end up NULL, so a second call, as when
   finalize follows stop, has nothing left to do. */
static void drop_engine(GstTextburn* self) {
  if (self->starter != NULL) {
    textburn_caption* made = g_thread_join(self->starter);
    self->starter = NULL;
    textburn_caption_free(made);
  }
  g_clear_pointer(&self->caption, textburn_caption_free);
}

/* How far a fade has come at this stream time: up from start-time over fade-in, down to
 * end-time over fade-out. Called with the object lock held. */
static gdouble fade_factor(const GstTextburn* self, GstClockTime stream) {
  /* A frame without a stream time cannot be placed in a fade, so it gets the full opacity. */
  if (!GST_CLOCK_TIME_IS_VALID(stream)) return 1.0;
  gdouble factor = 1.0;
  if (self->fade_in > 0) {
    /* With start-time at 1 s and a fade-in of 2 s, a stream time of 2 s gives 0.5. The comparison
       has to come before the subtraction, since the times are unsigned and would wrap below
       start-time. */
    factor = stream <= self->start_time
                 ? 0.0
                 : MIN(factor, (gdouble)(stream - self->start_time) / (gdouble)self->fade_in);
  }
  if (self->fade_out > 0 && GST_CLOCK_TIME_IS_VALID(self->end_time)) {
    /* With end-time at 10 s and a fade-out of 4 s, a stream time of 9 s gives 0.25. Where the two
       fades overlap, MIN keeps the lower factor. Without an end-time there is nothing to fade
       towards, and fade-out has no effect. */
    factor = stream >= self->end_time
                 ? 0.0
                 : MIN(factor, (gdouble)(self->end_time - stream) / (gdouble)self->fade_out);
  }
  return CLAMP(factor, 0.0, 1.0);
}

/* Controlled properties take their values for the buffer's stream time before it is painted. */
static void gst_textburn_before_transform(GstBaseTransform* trans, GstBuffer* buffer) {
  /* The base class calls this ahead of the transform of the same buffer. Synced values go through
     set_property and raise dirty bits, so the frame function hands them to the engine for this
     very frame. It must run without the object lock, which the setters take. A buffer that has no
     stream time leaves the last values in place. */
  const GstClockTime pts = GST_BUFFER_PTS(buffer);
  if (!GST_CLOCK_TIME_IS_VALID(pts) || trans->segment.format != GST_FORMAT_TIME) return;
  const GstClockTime stream = gst_segment_to_stream_time(&trans->segment, GST_FORMAT_TIME, pts);
  if (GST_CLOCK_TIME_IS_VALID(stream)) gst_object_sync_values(GST_OBJECT(trans), stream);
}

/* The order of steps matters. Changed settings go to the engine before the text, then the opacity,
   then the text from the property or the pad; warnings wait until no lock is held. Painting comes
   last and outside both locks, so a setter or the text pad is not held up by it. */
static GstFlowReturn gst_textburn_transform_frame_ip(GstVideoFilter* filter, GstVideoFrame* frame) {
  GstTextburn* self = GST_TEXTBURN(filter);
  if (take_engine(self) == NULL) {
    GST_ELEMENT_ERROR(self, LIBRARY, INIT, ("Cannot start the caption engine"),
                      ("no memory or no font available"));
    return GST_FLOW_ERROR;
  }
  const GstSegment* segment = &GST_BASE_TRANSFORM(filter)->segment;
  const GstClockTime pts = GST_BUFFER_PTS(frame->buffer);
  const GstClockTime duration = GST_BUFFER_DURATION(frame->buffer);
  GstClockTime running = GST_CLOCK_TIME_NONE;
  GstClockTime stream = GST_CLOCK_TIME_NONE;
  if (GST_CLOCK_TIME_IS_VALID(pts) && segment->format == GST_FORMAT_TIME) {
    running = gst_segment_to_running_time(segment, GST_FORMAT_TIME, pts);
    stream = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, pts);
  }
  /* Counted before the time range and visibility are tested, so frames without a caption count too
     and the frame number keeps step with the stream. */
  const guint64 number = self->frames++;
  PendingWarning pending = {{0}, FALSE};

  lock_text(self);
  /* Read once for the whole frame, so a link or unlink that happens meanwhile cannot make it use
     both sources of text or neither. */
  const gboolean from_pad = self->text_linked;
  unlock_text(self);

  lock_settings(self);
  const guint dirty = self->dirty;
  self->dirty = 0;
  /* A change may make what the engine refused fit (a smaller size for a long text, a shorter
   * text for a large size), so the refused groups, and a refused text, go with it. */
  if (dirty) self->refused = apply_settings(self, dirty | self->refused, &pending);
  const gdouble opacity = self->opacity * fade_factor(self, stream);
  /* During a fade the product changes from frame to frame without any setter running, so it is
     compared with what the engine holds instead of being tracked by a dirty bit. After a refusal
     shown_opacity stays as it was, and the next frame tries again. */
  if (opacity != self->shown_opacity) {
    if (textburn_caption_set_opacity(self->caption, opacity) == TEXTBURN_OK) {
      self->shown_opacity = opacity;
    } else {
      note_failure(self, &pending, "opacity");
    }
  }
  /* Copied while the lock is held, because the wait for pad text and the painting come after it is
     released. */
  const gboolean wait = self->wait_text;
  const gfloat white_nits = (gfloat)self->white_nits;
  /* The range includes start-time and excludes end-time. A frame without a stream time cannot be
     compared with either, so it counts as in range only when start-time is 0 and no end-time is
     set. */
  const gboolean in_range =
      (self->start_time == 0 || (GST_CLOCK_TIME_IS_VALID(stream) && stream >= self->start_time)) &&
      (!GST_CLOCK_TIME_IS_VALID(self->end_time) ||
       (GST_CLOCK_TIME_IS_VALID(stream) && stream < self->end_time));
  gboolean visible = FALSE;
  if (!from_pad) {
    /* Two events make the clock stale: a new text, whose template has not been given a rate, and
       new caps. Both just raise the flag, and the next frame that uses the property's text sets
       the clock once. */
    if (self->clock_stale) {
      /* The caps' rate, or none (0/1, a variable rate): then the timecode shows dashes. */
      textburn_template_set_clock(self->text_template, self->rate_num > 0 ? self->rate_num : 0,
                                  self->rate_den > 0 ? self->rate_den : 1, NULL, 0);
      self->clock_stale = FALSE;
    }
    /* A text without fields was expanded when it was set, and the buffer still holds the result.
       Otherwise the buffer is rewritten at each frame, and the object lock keeps set_text from
       replacing it or the template meanwhile. */
    if (self->text_fields != 0) {
      const textburn_template_values values = textburn_frame_field_values(
          self->text_template, number,
          GST_CLOCK_TIME_IS_VALID(running) ? running : TEXTBURN_FIELD_TIME_NONE,
          GST_CLOCK_TIME_IS_VALID(stream) ? stream : TEXTBURN_FIELD_TIME_NONE);
      textburn_template_expand(self->text_template, &values, self->expanded,
                               self->expanded_capacity);
    }
    const gchar* text = self->expanded;
    /* The settings above were applied while the engine still held the old text. If this frame
       changes both, a size refused for the old text may suit the new one, so the refused groups
       get a second try. A text that changes through its fields alone comes with dirty at 0 and
       skips this. */
    if (show_text(self, text, self->text_is_markup, dirty != 0, &pending) && dirty) {
      retry_refused(self, &pending);
    }
    visible = text[0] != '\0';
  }
  unlock_settings(self);

  if (from_pad) {
    /* A frame without a duration is treated as 1 ns long, so a text counts if it starts no later
       than the frame does. Without a running time the sum wraps to 0, but take_pad_text does not
       look at the end in that case. */
    const GstClockTime end = GST_CLOCK_TIME_IS_VALID(running) && GST_CLOCK_TIME_IS_VALID(duration)
                                 ? running + duration
                                 : running + 1;
    gboolean taken = FALSE;
    const GstFlowReturn ret =
        take_pad_text(self, running, end, wait, dirty != 0, &visible, &taken, &pending);
    if (ret != GST_FLOW_OK) return ret;
    if (taken) {
      /* The refused groups are read from the settings, so they need the object lock. It can be
         taken here because take_pad_text has already released text_lock. */
      lock_settings(self);
      retry_refused(self, &pending);
      unlock_settings(self);
    }
  }
  post_warning(self, &pending);
  /* The range is tested this late on purpose of order: pad texts are still taken and cleared while
     the caption is out of range, so the chain function is not left waiting on a text that has
     passed. */
  if (!in_range || !visible || self->text_refused) return GST_FLOW_OK;

  textburn_frame target = self->frame_template;
  target.white_nits = white_nits;
  /* The plane pointers hold for this mapped frame alone, so they go into the local copy and not
     into the template. At most three planes are handed over, whatever the buffer has. */
  for (guint i = 0; i < GST_VIDEO_FRAME_N_PLANES(frame) && i < 3; ++i) {
    target.plane[i] = GST_VIDEO_FRAME_PLANE_DATA(frame, i);
    target.stride[i] = GST_VIDEO_FRAME_PLANE_STRIDE(frame, i);
  }
  /* A refused setting warns and lets the stream run on; a failure to paint posts an error and
     stops it. */
  if (textburn_caption_paint(self->caption, &target) != TEXTBURN_OK) {
    GST_ELEMENT_ERROR(self, STREAM, FAILED, ("Cannot paint the caption"),
                      ("%s", textburn_caption_last_error(self->caption)));
    return GST_FLOW_ERROR;
  }
  return GST_FLOW_OK;
}

static gboolean gst_textburn_set_info(GstVideoFilter* filter, GstCaps* incaps,
                                      GstVideoInfo* in_info, GstCaps* outcaps,
                                      GstVideoInfo* out_info) {
  (void)incaps;
  (void)outcaps;
  (void)out_info;
  GstTextburn* self = GST_TEXTBURN(filter);
  /* A FALSE result refuses the caps. This runs when caps are set, ahead of the frames that use
     them, so the frame function can rely on the template. */
  if (!textburn_frame_from_info(in_info, &self->frame_template)) {
    GST_ERROR_OBJECT(self, "format %s cannot be painted",
                     gst_video_format_to_string(GST_VIDEO_INFO_FORMAT(in_info)));
    return FALSE;
  }
  /* The rate goes with clock_stale under the object lock, because set_text raises that flag from
     whichever thread sets the property. */
  lock_settings(self);
  self->rate_num = GST_VIDEO_INFO_FPS_N(in_info);
  self->rate_den = GST_VIDEO_INFO_FPS_D(in_info);
  self->clock_stale = TRUE;
  /* An automatic wrap follows the frame's width. */
  self->dirty |= DIRTY_SPACING;
  unlock_settings(self);
  return TRUE;
}

/* The base class calls this before the first buffer. An engine made anew knows no setting, text or
   opacity, so each record of what it holds is reset here; a stale record would make the frame
   function skip handing that part over. */
static gboolean gst_textburn_start(GstBaseTransform* trans) {
  GstTextburn* self = GST_TEXTBURN(trans);
  start_engine(self);
  lock_settings(self);
  self->dirty = DIRTY_ALL;
  unlock_settings(self);
  g_clear_pointer(&self->shown, g_free);
  self->shown_capacity = 0;
  self->text_refused = FALSE;
  self->refused = 0;
  /* No opacity between 0 and 1 equals -1, so the first frame hands over its own whatever it is. */
  self->shown_opacity = -1.0;
  self->frames = 0;
  return TRUE;
}

/* The settings and the property's text stay for the next start. The shown text goes with the
   engine, since it records what that engine held. */
static gboolean gst_textburn_stop(GstBaseTransform* trans) {
  GstTextburn* self = GST_TEXTBURN(trans);
  drop_engine(self);
  g_clear_pointer(&self->shown, g_free);
  self->shown_capacity = 0;
  return TRUE;
}

/* Callers hold text_lock. With text_position unset, a frame no longer knows that the text stream
   has passed it, so it may wait again until a text or a gap says how far the stream has come. The
   segment goes back to a plain one in time format. */
static void reset_pad_text(GstTextburn* self) {
  g_clear_pointer(&self->pad_text, g_free);
  self->pad_start = self->pad_end = GST_CLOCK_TIME_NONE;
  self->text_position = GST_CLOCK_TIME_NONE;
  gst_segment_init(&self->text_segment, GST_FORMAT_TIME);
}

/* The flags change before the event goes on to the parent class. For a flush start this order is
   needed: the streaming thread may be asleep in take_pad_text, and the flush cannot finish until
   that thread has left. */
static gboolean gst_textburn_sink_event(GstBaseTransform* trans, GstEvent* event) {
  GstTextburn* self = GST_TEXTBURN(trans);
  switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_FLUSH_START:
      lock_text(self);
      self->video_flushing = TRUE;
      g_cond_broadcast(&self->text_cond);
      unlock_text(self);
      break;
    case GST_EVENT_FLUSH_STOP:
      lock_text(self);
      /* A flush stop also takes back an earlier end of stream, so that texts are accepted again
         after a seek. Forgetting video_position matters as much: after a seek backwards, texts
         would otherwise be measured against the old position and dropped as late. */
      self->video_flushing = self->video_eos = FALSE;
      self->video_position = GST_CLOCK_TIME_NONE;
      unlock_text(self);
      break;
    case GST_EVENT_EOS:
      /* No frame will show the held text or any later one: the text stream need not wait. */
      lock_text(self);
      self->video_eos = TRUE;
      g_cond_broadcast(&self->text_cond);
      unlock_text(self);
      break;
    default:
      break;
  }
  return GST_BASE_TRANSFORM_CLASS(gst_textburn_parent_class)->sink_event(trans, event);
}

/* Updates the shared state under text_lock and wakes the other side after every event, whatever
   its type, which costs a waiting thread no more than another test of its condition. */
static gboolean gst_textburn_text_event(GstPad* pad, GstObject* parent, GstEvent* event) {
  (void)pad;
  GstTextburn* self = GST_TEXTBURN(parent);
  lock_text(self);
  switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_CAPS: {
      GstCaps* caps;
      gst_event_parse_caps(event, &caps);
      const gchar* format = gst_structure_get_string(gst_caps_get_structure(caps, 0), "format");
      /* The format is noted for texts still to come. Each text stores its own copy in pad_markup
         on arrival, so new caps do not change how a text already held is read. */
      self->text_markup = g_strcmp0(format, "pango-markup") == 0;
      break;
    }
    case GST_EVENT_SEGMENT: {
      const GstSegment* segment;
      gst_event_parse_segment(event, &segment);
      /* The segment is copied, because the event that owns it is released at the end of this
         function. One in another format is not copied, and the earlier segment stays in use. */
      if (segment->format == GST_FORMAT_TIME) {
        gst_segment_copy_into(segment, &self->text_segment);
      } else {
        GST_WARNING_OBJECT(self, "text segment not in time: text times are taken as running time");
      }
      break;
    }
    case GST_EVENT_GAP: {
      GstClockTime timestamp, duration;
      gst_event_parse_gap(event, &timestamp, &duration);
      if (GST_CLOCK_TIME_IS_VALID(timestamp)) {
        /* A gap tells that no text comes before its end: one at 2 s lasting 1 s sets the position
           to 3 s, and frames before that need not wait. Without a duration the stream is known
           just up to the timestamp. */
        if (GST_CLOCK_TIME_IS_VALID(duration)) timestamp += duration;
        self->text_position =
            gst_segment_to_running_time(&self->text_segment, GST_FORMAT_TIME, timestamp);
      }
      break;
    }
    case GST_EVENT_STREAM_START:
      self->text_eos = FALSE;
      break;
    case GST_EVENT_EOS:
      /* Frames stop waiting from here on, but a text still held goes on showing until its own end. */
      self->text_eos = TRUE;
      break;
    case GST_EVENT_FLUSH_START:
      self->text_flushing = TRUE;
      break;
    case GST_EVENT_FLUSH_STOP:
      self->text_flushing = FALSE;
      self->text_eos = FALSE;
      reset_pad_text(self);
      break;
    default:
      break;
  }
  g_cond_broadcast(&self->text_cond);
  unlock_text(self);
  /* Text events end here: downstream carries video only. */
  gst_event_unref(event);
  return TRUE;
}

/* Takes over the buffer, so each return path unrefs it. Blocking in here is what holds the text
   stream back: upstream cannot deliver another text until this call returns, so no queue is
   needed. */
static GstFlowReturn gst_textburn_text_chain(GstPad* pad, GstObject* parent, GstBuffer* buffer) {
  (void)pad;
  GstTextburn* self = GST_TEXTBURN(parent);
  GstClockTime start = GST_BUFFER_PTS(buffer);
  GstClockTime end = GST_CLOCK_TIME_NONE;

  lock_text(self);
  if (self->text_flushing || self->text_eos) {
    const GstFlowReturn ret = self->text_flushing ? GST_FLOW_FLUSHING : GST_FLOW_EOS;
    unlock_text(self);
    gst_buffer_unref(buffer);
    return ret;
  }
  if (GST_CLOCK_TIME_IS_VALID(start)) {
    guint64 clip_start, clip_stop;
    const guint64 stop = GST_BUFFER_DURATION_IS_VALID(buffer) ? start + GST_BUFFER_DURATION(buffer)
                                                              : GST_CLOCK_TIME_NONE;
    /* Clipping cuts a text to the segment. With a segment that starts at 10 s, a base of 0 and a
       rate of 1, a text from 9 to 12 s becomes 10 to 12 s, which is 0 to 2 s in running time. A
       text wholly outside is dropped and reported as GST_FLOW_OK, since upstream should carry on. */
    if (!gst_segment_clip(&self->text_segment, GST_FORMAT_TIME, start, stop, &clip_start,
                          &clip_stop)) {
      unlock_text(self);
      gst_buffer_unref(buffer);
      return GST_FLOW_OK;
    }
    start = gst_segment_to_running_time(&self->text_segment, GST_FORMAT_TIME, clip_start);
    if (GST_CLOCK_TIME_IS_VALID(clip_stop)) {
      end = gst_segment_to_running_time(&self->text_segment, GST_FORMAT_TIME, clip_stop);
    }
  }
  /* One text is held at a time: a timed one until the video has passed its end. */
  while (self->pad_text != NULL && GST_CLOCK_TIME_IS_VALID(self->pad_end) && !self->text_flushing &&
         !self->video_flushing && !self->video_eos) {
    /* Woken when take_pad_text clears the held text or when a flag is raised. A held text without
       an end is not waited for: there is no moment at which it would be over, so the new one
       replaces it at once. */
    wait_for_text_change(self);
  }
  /* Both flags may have been raised during the wait, when the lock was given up, so the tests made
     on entry no longer hold. */
  if (self->video_eos) {
    unlock_text(self);
    gst_buffer_unref(buffer);
    return GST_FLOW_EOS;
  }
  if (self->text_flushing) {
    unlock_text(self);
    gst_buffer_unref(buffer);
    return GST_FLOW_FLUSHING;
  }
  /* Set before the test for lateness, so that even a text that is dropped tells a waiting frame
     how far the stream has come. */
  if (GST_CLOCK_TIME_IS_VALID(start)) self->text_position = start;
  /* With the latest frame at 5 s, a text ending at 5 s is dropped, while one from 4 to 6 s is kept
     and shows for the time it has left. */
  if (GST_CLOCK_TIME_IS_VALID(end) && GST_CLOCK_TIME_IS_VALID(self->video_position) &&
      end <= self->video_position) {
    GST_LOG_OBJECT(self, "text ending at %" GST_TIME_FORMAT " is late", GST_TIME_ARGS(end));
  } else {
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      /* The buffer's data need not end in a NUL, so the copy adds one; a NUL inside the data ends
         the text there. */
      gchar* raw = g_strndup((const gchar*)map.data, map.size);
      gst_buffer_unmap(buffer, &map);
      if (!g_utf8_validate(raw, -1, NULL)) {
        /* Replaces the invalid bytes rather than dropping the whole text, so the readable part of
           it still shows. */
        gchar* valid = g_utf8_make_valid(raw, -1);
        g_free(raw);
        raw = valid;
      }
      /* Removes trailing white space, so a line break at the end of a buffer does not add an empty
         line to the caption. */
      g_strchomp(raw);
      /* What is freed here is a text without an end or one that a wait was broken off for; a timed
         text that was shown to its end has already been cleared by take_pad_text. */
      g_free(self->pad_text);
      self->pad_text = raw;
      self->pad_markup = self->text_markup;
      self->pad_start = start;
      self->pad_end = end;
    }
  }
  g_cond_broadcast(&self->text_cond);
  unlock_text(self);
  gst_buffer_unref(buffer);
  return GST_FLOW_OK;
}

/* From the next frame on the pad's text takes the place of the property's. The broadcast lets
   waiting threads test the new state. */
static GstPadLinkReturn gst_textburn_text_link(GstPad* pad, GstObject* parent, GstPad* peer) {
  (void)pad;
  (void)peer;
  GstTextburn* self = GST_TEXTBURN(parent);
  lock_text(self);
  self->text_linked = TRUE;
  g_cond_broadcast(&self->text_cond);
  unlock_text(self);
  return GST_PAD_LINK_OK;
}

/* Drops the held text and the position with the link, so a later link starts afresh. A frame
   waiting for text wakes, finds text_linked FALSE and goes on without one. */
static void gst_textburn_text_unlink(GstPad* pad, GstObject* parent) {
  (void)pad;
  GstTextburn* self = GST_TEXTBURN(parent);
  lock_text(self);
  self->text_linked = FALSE;
  reset_pad_text(self);
  g_cond_broadcast(&self->text_cond);
  unlock_text(self);
}

static GstStateChangeReturn gst_textburn_change_state(GstElement* element,
                                                      GstStateChange transition) {
  GstTextburn* self = GST_TEXTBURN(element);
  switch (transition) {
    case GST_STATE_CHANGE_READY_TO_PAUSED:
      lock_text(self);
      /* Done before the parent class activates the pads, so no buffer meets the flags of an
         earlier run. The flushing flags in particular were left raised by the last change from
         PAUSED to READY, and would turn every text away. */
      self->text_flushing = self->video_flushing = self->text_eos = self->video_eos = FALSE;
      self->video_position = GST_CLOCK_TIME_NONE;
      reset_pad_text(self);
      unlock_text(self);
      break;
    case GST_STATE_CHANGE_PAUSED_TO_READY:
      /* Wakes a streaming thread waiting for text, or for the video, before the pads stop. */
      lock_text(self);
      self->text_flushing = self->video_flushing = TRUE;
      g_cond_broadcast(&self->text_cond);
      unlock_text(self);
      break;
    default:
      break;
  }
  return GST_ELEMENT_CLASS(gst_textburn_parent_class)->change_state(element, transition);
}

/* The two characters \n start a line, as on the command line (gst-launch cannot pass a
 * newline). */
static void read_line_breaks(gchar* text) {
  /* Works in place, since two characters become one and the writer cannot overtake the reader: a,
     backslash, n, b is four bytes going in and three coming out. There is no escape for the pair:
     with two backslashes before an n, the first is copied and the second still makes a line break.
     A single backslash at the end is copied, as the NUL after it is not an n. */
  gchar* out = text;
  for (const gchar* in = text; *in != '\0'; ++in) {
    if (in[0] == '\\' && in[1] == 'n') {
      *out++ = '\n';
      ++in;
    } else {
      *out++ = *in;
    }
  }
  *out = '\0';
}

/* The text as the property gives it, with its line breaks read and its fields parsed, or
 * NULL (and a warning naming the field) when a field is wrong. */
static textburn_template* parse_text(const gchar* given, gchar** text) {
  *text = g_strdup(given != NULL ? given : "");
  read_line_breaks(*text);
  textburn_template* parsed = textburn_template_new();
  if (parsed == NULL) {
    g_warning("textburn: out of memory; the caption is unchanged");
  } else if (textburn_template_parse(parsed, *text, strlen(*text)) != TEXTBURN_OK) {
    g_warning("textburn: text: %s; the caption is unchanged", textburn_template_last_error(parsed));
    g_clear_pointer(&parsed, textburn_template_free);
  }
  /* The text and the template come back together or not at all, so a caller tests the template
     alone and has nothing to free after a failure. */
  if (parsed == NULL) g_clear_pointer(text, g_free);
  return parsed;
}

/* Takes the text and its template (under the object lock). A text without fields is expanded
 * here once ("%%" is a percent sign in it too); one with fields at every frame. */
static void set_text(GstTextburn* self, gchar* text, textburn_template* parsed) {
  /* Takes ownership of both arguments, and parsed must not be NULL. The old text, template and
     buffer are freed here, which is why the frame function uses them only under the same lock. */
  g_free(self->text);
  self->text = text;
  if (self->text_template != NULL) textburn_template_free(self->text_template);
  self->text_template = parsed;
  self->text_fields = textburn_template_fields(parsed);
  self->clock_stale = TRUE;
  g_free(self->expanded);
  /* The template says how much room its expansion may need, so the buffer is allocated once here
     and the frames write into it without allocating. */
  self->expanded_capacity = textburn_template_capacity(parsed);
  self->expanded = g_malloc(self->expanded_capacity);
  /* Placeholder values are enough: a text without fields does not use them, and one with fields is
     expanded again by the frame function before the result is read. */
  const textburn_template_values none = {0, 0, 0, TEXTBURN_TIME_NONE};
  textburn_template_expand(parsed, &none, self->expanded, self->expanded_capacity);
}

/* Stores the value and marks its group, but does not touch the engine, which belongs to the
   streaming thread. A value the engine refuses therefore shows up as a warning from a later frame
   and not from this call. */
static void gst_textburn_set_property(GObject* object, guint prop_id, const GValue* value,
                                      GParamSpec* pspec) {
  GstTextburn* self = GST_TEXTBURN(object);
  /* Strings are checked before the lock, so a refusal warns without holding it. */
  gchar* text = NULL;
  textburn_template* parsed = NULL;
  if (prop_id == PROP_TEXT || prop_id == PROP_MARKUP) {
    const gchar* given = g_value_get_string(value);
    if (given != NULL && !g_utf8_validate(given, -1, NULL)) {
      g_warning("textburn: %s is not valid UTF-8; the caption is unchanged",
                prop_id == PROP_TEXT ? "text" : "markup");
      return;
    }
    parsed = parse_text(given, &text);
    if (parsed == NULL) return;
  } else if (prop_id == PROP_FONT) {
    const gchar* font = g_value_get_string(value);
    if (font == NULL || font[0] == '\0') {
      g_warning("textburn: font needs a name or pattern; the font is unchanged");
      return;
    }
  }

  lock_settings(self);
  switch (prop_id) {
    case PROP_TEXT:
    case PROP_MARKUP:
      /* The text and markup properties are one setting with a flag, so whichever was set last
         wins. DIRTY_TEXT belongs to no group, but it makes the next frame offer the refused groups
         again. */
      set_text(self, text, parsed);
      self->dirty |= DIRTY_TEXT;
      self->text_is_markup = prop_id == PROP_MARKUP;
      break;
    case PROP_FONT:
      g_free(self->font);
      self->font = g_value_dup_string(value);
      self->dirty |= DIRTY_FONT;
      break;
    case PROP_FONT_FILE:
      g_free(self->font_file);
      /* NULL or an empty name is accepted here, unlike for the font, because it means that the
         font property is to be used. */
      self->font_file = g_value_dup_string(value);
      self->dirty |= DIRTY_FONT;
      break;
    case PROP_SIZE:
      self->size = g_value_get_double(value);
      self->dirty |= DIRTY_SIZE;
      break;
    case PROP_BOLD:
      self->bold = g_value_get_boolean(value);
      self->dirty |= DIRTY_STYLE;
      break;
    case PROP_ITALIC:
      self->italic = g_value_get_boolean(value);
      self->dirty |= DIRTY_STYLE;
      break;
    case PROP_MONO:
      self->mono = g_value_get_boolean(value);
      self->dirty |= DIRTY_STYLE;
      break;
    case PROP_COLOR:
      self->color = g_value_get_uint(value);
      self->dirty |= DIRTY_COLOURS;
      break;
    case PROP_OPACITY:
      /* Marks nothing, since the frame function reads the opacity at each frame and compares the
         product with the fade to what the engine holds. The same goes for the fades, the times,
         wait-text and white-nits. */
      self->opacity = g_value_get_double(value);
      break;
    case PROP_OUTLINE:
      self->outline = g_value_get_double(value);
      self->dirty |= DIRTY_COLOURS;
      break;
    case PROP_OUTLINE_COLOR:
      self->outline_color = g_value_get_uint(value);
      self->dirty |= DIRTY_COLOURS;
      break;
    case PROP_SHADOW_X:
      self->shadow_x = g_value_get_int(value);
      self->dirty |= DIRTY_COLOURS;
      break;
    case PROP_SHADOW_Y:
      self->shadow_y = g_value_get_int(value);
      self->dirty |= DIRTY_COLOURS;
      break;
    case PROP_SHADOW_COLOR:
      self->shadow_color = g_value_get_uint(value);
      self->dirty |= DIRTY_COLOURS;
      break;
    case PROP_BOX:
      self->box = g_value_get_int(value);
      self->dirty |= DIRTY_COLOURS;
      break;
    case PROP_BOX_COLOR:
      self->box_color = g_value_get_uint(value);
      self->dirty |= DIRTY_COLOURS;
      break;
    case PROP_BOX_PER_LINE:
      self->box_per_line = g_value_get_boolean(value);
      self->dirty |= DIRTY_COLOURS;
      break;
    case PROP_HALIGN:
      self->halign = (GstTextburnHalign)g_value_get_enum(value);
      /* The alignment decides both the anchor and whether the engine gets xpos or NAN, so a change
         has to resend the placement and the position. */
      self->dirty |= DIRTY_PLACE | DIRTY_MOTION;
      break;
    case PROP_VALIGN:
      self->valign = (GstTextburnValign)g_value_get_enum(value);
      self->dirty |= DIRTY_PLACE | DIRTY_MOTION;
      break;
    case PROP_XPOS:
      self->xpos = g_value_get_double(value);
      /* Marks the cheap group alone, so an animated position does not hand over the anchor,
         margins or phases again. */
      self->dirty |= DIRTY_MOTION;
      break;
    case PROP_YPOS:
      self->ypos = g_value_get_double(value);
      self->dirty |= DIRTY_MOTION;
      break;
    case PROP_X_PHASES:
      self->x_phases = g_value_get_int(value);
      self->dirty |= DIRTY_PHASES;
      break;
    case PROP_Y_PHASES:
      self->y_phases = g_value_get_int(value);
      self->dirty |= DIRTY_PHASES;
      break;
    case PROP_WHITE_NITS:
      self->white_nits = g_value_get_double(value);
      break;
    case PROP_FADE_IN:
      self->fade_in = g_value_get_uint64(value);
      break;
    case PROP_FADE_OUT:
      self->fade_out = g_value_get_uint64(value);
      break;
    case PROP_LINE_ALIGNMENT:
      self->line_alignment = (GstTextburnLineAlign)g_value_get_enum(value);
      self->dirty |= DIRTY_PLACE;
      break;
    case PROP_DELTAX:
      self->deltax = g_value_get_int(value);
      self->dirty |= DIRTY_PLACE | DIRTY_MOTION;
      break;
    case PROP_DELTAY:
      self->deltay = g_value_get_int(value);
      self->dirty |= DIRTY_PLACE | DIRTY_MOTION;
      break;
    case PROP_MARGIN_LEFT:
      self->margin_left = g_value_get_int(value);
      self->dirty |= DIRTY_PLACE;
      break;
    case PROP_MARGIN_TOP:
      self->margin_top = g_value_get_int(value);
      self->dirty |= DIRTY_PLACE;
      break;
    case PROP_MARGIN_RIGHT:
      self->margin_right = g_value_get_int(value);
      self->dirty |= DIRTY_PLACE;
      break;
    case PROP_MARGIN_BOTTOM:
      self->margin_bottom = g_value_get_int(value);
      self->dirty |= DIRTY_PLACE;
      break;
    case PROP_LINE_SPACING:
      self->line_spacing = g_value_get_double(value);
      self->dirty |= DIRTY_SPACING;
      break;
    case PROP_LETTER_SPACING:
      self->letter_spacing = g_value_get_double(value);
      self->dirty |= DIRTY_SPACING;
      break;
    case PROP_WRAP_MODE:
      self->wrap_mode = (GstTextburnWrapMode)g_value_get_enum(value);
      self->dirty |= DIRTY_SPACING;
      break;
    case PROP_WRAP_WIDTH:
      self->wrap_width = g_value_get_int(value);
      self->dirty |= DIRTY_SPACING;
      break;
    case PROP_START_TIME:
      self->start_time = g_value_get_uint64(value);
      break;
    case PROP_END_TIME:
      self->end_time = g_value_get_uint64(value);
      break;
    case PROP_WAIT_TEXT:
      self->wait_text = g_value_get_boolean(value);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
      break;
  }
  unlock_settings(self);
}

static void gst_textburn_get_property(GObject* object, guint prop_id, GValue* value,
                                      GParamSpec* pspec) {
  GstTextburn* self = GST_TEXTBURN(object);
  lock_settings(self);
  switch (prop_id) {
    case PROP_TEXT:
      /* Gives the stored text, in which the pairs of backslash and n have become line breaks and
         the fields are not filled in. Text set through markup is returned here with its tags. */
      g_value_set_string(value, self->text);
      break;
    case PROP_MARKUP:
      /* Empty when the text was last set as plain text, so reading this property does not present
         plain text as markup. */
      g_value_set_string(value, self->text_is_markup ? self->text : "");
      break;
    case PROP_FONT:
      g_value_set_string(value, self->font);
      break;
    case PROP_FONT_FILE:
      g_value_set_string(value, self->font_file);
      break;
    case PROP_SIZE:
      g_value_set_double(value, self->size);
      break;
    case PROP_BOLD:
      g_value_set_boolean(value, self->bold);
      break;
    case PROP_ITALIC:
      g_value_set_boolean(value, self->italic);
      break;
    case PROP_MONO:
      g_value_set_boolean(value, self->mono);
      break;
    case PROP_COLOR:
      g_value_set_uint(value, self->color);
      break;
    case PROP_OPACITY:
      g_value_set_double(value, self->opacity);
      break;
    case PROP_OUTLINE:
      g_value_set_double(value, self->outline);
      break;
    case PROP_OUTLINE_COLOR:
      g_value_set_uint(value, self->outline_color);
      break;
    case PROP_SHADOW_X:
      g_value_set_int(value, self->shadow_x);
      break;
    case PROP_SHADOW_Y:
      g_value_set_int(value, self->shadow_y);
      break;
    case PROP_SHADOW_COLOR:
      g_value_set_uint(value, self->shadow_color);
      break;
    case PROP_BOX:
      g_value_set_int(value, self->box);
      break;
    case PROP_BOX_COLOR:
      g_value_set_uint(value, self->box_color);
      break;
    case PROP_BOX_PER_LINE:
      g_value_set_boolean(value, self->box_per_line);
      break;
    case PROP_HALIGN:
      g_value_set_enum(value, self->halign);
      break;
    case PROP_VALIGN:
      g_value_set_enum(value, self->valign);
      break;
    case PROP_LINE_ALIGNMENT:
      g_value_set_enum(value, self->line_alignment);
      break;
    case PROP_DELTAX:
      g_value_set_int(value, self->deltax);
      break;
    case PROP_DELTAY:
      g_value_set_int(value, self->deltay);
      break;
    case PROP_MARGIN_LEFT:
      g_value_set_int(value, self->margin_left);
      break;
    case PROP_MARGIN_TOP:
      g_value_set_int(value, self->margin_top);
      break;
    case PROP_MARGIN_RIGHT:
      g_value_set_int(value, self->margin_right);
      break;
    case PROP_MARGIN_BOTTOM:
      g_value_set_int(value, self->margin_bottom);
      break;
    case PROP_LINE_SPACING:
      g_value_set_double(value, self->line_spacing);
      break;
    case PROP_LETTER_SPACING:
      g_value_set_double(value, self->letter_spacing);
      break;
    case PROP_WRAP_MODE:
      g_value_set_enum(value, self->wrap_mode);
      break;
    case PROP_WRAP_WIDTH:
      g_value_set_int(value, self->wrap_width);
      break;
    case PROP_START_TIME:
      g_value_set_uint64(value, self->start_time);
      break;
    case PROP_END_TIME:
      g_value_set_uint64(value, self->end_time);
      break;
    case PROP_WAIT_TEXT:
      g_value_set_boolean(value, self->wait_text);
      break;
    case PROP_XPOS:
      g_value_set_double(value, self->xpos);
      break;
    case PROP_YPOS:
      g_value_set_double(value, self->ypos);
      break;
    case PROP_X_PHASES:
      g_value_set_int(value, self->x_phases);
      break;
    case PROP_Y_PHASES:
      g_value_set_int(value, self->y_phases);
      break;
    case PROP_WHITE_NITS:
      g_value_set_double(value, self->white_nits);
      break;
    case PROP_FADE_IN:
      g_value_set_uint64(value, self->fade_in);
      break;
    case PROP_FADE_OUT:
      g_value_set_uint64(value, self->fade_out);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
      break;
  }
  unlock_settings(self);
}

/* Runs once the last reference is gone, so no lock is needed. The engine goes first because its
   starter thread may still be running when an element was created but not used. */
static void gst_textburn_finalize(GObject* object) {
  GstTextburn* self = GST_TEXTBURN(object);
  drop_engine(self);
  g_free(self->text);
  textburn_template_free(self->text_template);
  g_free(self->expanded);
  g_free(self->font);
  g_free(self->font_file);
  g_free(self->shown);
  g_free(self->pad_text);
  g_mutex_clear(&self->text_lock);
  g_cond_clear(&self->text_cond);
  /* Comes last, because the parent's finalize leads on to the release of the instance itself. */
  G_OBJECT_CLASS(gst_textburn_parent_class)->finalize(object);
}

/* Gives every setting its starting value before the element is handed out. GObject zeroes the
   instance beforehand, which set_text relies on when it frees the earlier text, template and
   buffer. */
static void gst_textburn_init(GstTextburn* self) {
  gchar* text = NULL;
  textburn_template* parsed = parse_text(DEFAULT_TEXT, &text);
  g_assert(parsed != NULL); /* the default text has no fields; only memory can fail */
  set_text(self, text, parsed);
  self->font = g_strdup(DEFAULT_FONT);
  /* Assigned without a copy, which works because the default is NULL. A string literal here would
     have to be duplicated, since the setter and finalize pass this field to g_free. */
  self->font_file = DEFAULT_FONT_FILE;
  self->size = DEFAULT_SIZE;
  self->bold = DEFAULT_BOLD;
  self->italic = DEFAULT_ITALIC;
  self->mono = DEFAULT_MONO;
  self->color = DEFAULT_COLOR;
  self->opacity = DEFAULT_OPACITY;
  self->halign = DEFAULT_HALIGN;
  self->valign = DEFAULT_VALIGN;
  self->line_alignment = DEFAULT_LINE_ALIGNMENT;
  self->deltax = self->deltay = DEFAULT_DELTA;
  self->xpos = self->ypos = DEFAULT_POS;
  self->x_phases = self->y_phases = TEXTBURN_DEFAULT_PHASES;
  self->fade_in = self->fade_out = DEFAULT_FADE;
  self->white_nits = DEFAULT_WHITE_NITS;
  self->margin_left = self->margin_top = self->margin_right = self->margin_bottom = DEFAULT_MARGIN;
  self->outline = DEFAULT_OUTLINE;
  self->outline_color = DEFAULT_OUTLINE_COLOR;
  self->shadow_x = self->shadow_y = DEFAULT_SHADOW;
  self->shadow_color = DEFAULT_SHADOW_COLOR;
  self->box = DEFAULT_BOX;
  self->box_color = DEFAULT_BOX_COLOR;
  self->box_per_line = DEFAULT_BOX_PER_LINE;
  self->line_spacing = DEFAULT_LINE_SPACING;
  self->letter_spacing = DEFAULT_LETTER_SPACING;
  self->wrap_mode = DEFAULT_WRAP_MODE;
  self->wrap_width = DEFAULT_WRAP_WIDTH;
  self->start_time = DEFAULT_START_TIME;
  self->end_time = DEFAULT_END_TIME;
  self->wait_text = DEFAULT_WAIT_TEXT;
  self->shown_opacity = -1.0;
  self->dirty = DIRTY_ALL;
  textburn_frame_init(&self->frame_template);

  g_mutex_init(&self->text_lock);
  g_cond_init(&self->text_cond);
  self->video_position = GST_CLOCK_TIME_NONE;
  self->pad_start = self->pad_end = self->text_position = GST_CLOCK_TIME_NONE;
  gst_segment_init(&self->text_segment, GST_FORMAT_TIME);

  /* The lock, the condition and the segment are set up before the pad is added, because its
     functions may be called as soon as others can find it. */
  self->text_sinkpad = gst_pad_new_from_static_template(&text_sink_template, "text_sink");
  gst_pad_set_chain_function(self->text_sinkpad, gst_textburn_text_chain);
  gst_pad_set_event_function(self->text_sinkpad, gst_textburn_text_event);
  gst_pad_set_link_function(self->text_sinkpad, gst_textburn_text_link);
  gst_pad_set_unlink_function(self->text_sinkpad, gst_textburn_text_unlink);
  gst_element_add_pad(GST_ELEMENT(self), self->text_sinkpad);
  start_engine(self);
}

/* G_PARAM_STATIC_STRINGS makes GObject keep the pointers to name, nick and blurb instead of
   copying them, so they have to be literals or live as long as the class. Changing a property
   while playing works because the setters only store it for the next frame. */
#define PARAM_FLAGS (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_PLAYING)
/* Placement, size, colours and opacity: a control source may animate them (per buffer, by
 * stream time). */
#define CONTROLLABLE (PARAM_FLAGS | GST_PARAM_CONTROLLABLE)

/* Any 32 bits make a valid colour, so the spec covers the full range and the setter has nothing to
   check. */
static void install_colour(GObjectClass* gobject_class, guint id, const char* name,
                           const char* nick, const char* blurb, guint fallback) {
  g_object_class_install_property(
      gobject_class, id,
      g_param_spec_uint(name, nick, blurb, 0, G_MAXUINT32, fallback, CONTROLLABLE));
}

/* GObject checks a value against min and max before set_property runs, so the setter stores it
   without a range test of its own. */
static void install_int(GObjectClass* gobject_class, guint id, const char* name, const char* nick,
                        const char* blurb, gint min, gint max, gint fallback) {
  g_object_class_install_property(
      gobject_class, id, g_param_spec_int(name, nick, blurb, min, max, fallback, CONTROLLABLE));
}

static void gst_textburn_class_init(GstTextburnClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  GstBaseTransformClass* trans_class = GST_BASE_TRANSFORM_CLASS(klass);
  GstVideoFilterClass* filter_class = GST_VIDEO_FILTER_CLASS(klass);

  /* These must be in place before the first property is installed: GObject rejects a writable
     property on a class without set_property, and a readable one without get_property. */
  gobject_class->set_property = gst_textburn_set_property;
  gobject_class->get_property = gst_textburn_get_property;
  gobject_class->finalize = gst_textburn_finalize;

  g_object_class_install_property(
      gobject_class, PROP_TEXT,
      g_param_spec_string(
          "text", "Text",
          "UTF-8 caption; lines end at \\n. %{frame} is the frame number counted from 0 since the "
          "stream started, %{timecode} HH:MM:SS:FF of the running time at the stream's rate "
          "(non-drop-frame), %{time} the position as HH:MM:SS.mmm. Replaced by the text pad's "
          "timed text while that pad is linked",
          DEFAULT_TEXT, PARAM_FLAGS));
  g_object_class_install_property(
      gobject_class, PROP_MARKUP,
      g_param_spec_string(
          "markup", "Markup",
          "The caption as markup, in place of text (which it sets): Pango's <b> <i> <u> <s> and "
          "<span> with foreground, alpha, font_family, size, weight, style, underline, "
          "strikethrough and letter_spacing (a point is a pixel), and its entities; fields and "
          "\\n as in text. Markup that cannot be read posts a warning and shows without tags",
          "", PARAM_FLAGS));
  g_object_class_install_property(
      gobject_class, PROP_FONT,
      g_param_spec_string("font", "Font",
                          "fontconfig name or pattern, e.g. \"DejaVu Sans:bold\"; an unknown "
                          "family falls back to fontconfig's substitute",
                          DEFAULT_FONT, PARAM_FLAGS));
  g_object_class_install_property(
      gobject_class, PROP_FONT_FILE,
      g_param_spec_string("font-file", "Font file",
                          "Font file to draw with (its first face); when set it is used instead "
                          "of font. A file that cannot be loaded posts a warning and keeps the "
                          "previous font",
                          DEFAULT_FONT_FILE, PARAM_FLAGS));
  g_object_class_install_property(
      gobject_class, PROP_SIZE,
      g_param_spec_double("size", "Size", "Em size of the font in pixels", TEXTBURN_MIN_SIZE,
                          TEXTBURN_MAX_SIZE, DEFAULT_SIZE, CONTROLLABLE));
  g_object_class_install_property(
      gobject_class, PROP_BOLD,
      g_param_spec_boolean("bold", "Bold", "Bold, synthesised where the face has none",
                           DEFAULT_BOLD, PARAM_FLAGS));
  g_object_class_install_property(
      gobject_class, PROP_ITALIC,
      g_param_spec_boolean("italic", "Italic", "Italic, synthesised where the face has none",
                           DEFAULT_ITALIC, PARAM_FLAGS));
  g_object_class_install_property(
      gobject_class, PROP_MONO,
      g_param_spec_boolean("mono", "Mono",
                           "Hinted one-bit glyphs painted only where opaque, in exactly the "
                           "colour, with no anti-aliasing",
                           DEFAULT_MONO, PARAM_FLAGS));
  install_colour(gobject_class, PROP_COLOR, "color", "Colour",
                 "Colour of the text as 0xAARRGGBB (alpha in the top byte, 0xFF opaque)",
                 DEFAULT_COLOR);
  g_object_class_install_property(
      gobject_class, PROP_OPACITY,
      g_param_spec_double("opacity", "Opacity",
                          "Opacity of the whole caption, multiplying the alpha of every colour",
                          0.0, 1.0, DEFAULT_OPACITY, CONTROLLABLE));
  g_object_class_install_property(
      gobject_class, PROP_HALIGN,
      g_param_spec_enum("halign", "Horizontal alignment",
                        "Which edge or the centre of the frame (inside the margins) the caption "
                        "is placed against, or position: its left edge at xpos",
                        GST_TYPE_TEXTBURN_HALIGN, DEFAULT_HALIGN, PARAM_FLAGS));
  g_object_class_install_property(
      gobject_class, PROP_VALIGN,
      g_param_spec_enum("valign", "Vertical alignment",
                        "Top, centre or bottom of the frame (inside the margins), or position: "
                        "its top edge at ypos",
                        GST_TYPE_TEXTBURN_VALIGN, DEFAULT_VALIGN, PARAM_FLAGS));
  g_object_class_install_property(
      gobject_class, PROP_LINE_ALIGNMENT,
      g_param_spec_enum("line-alignment", "Line alignment",
                        "Alignment of each line within the caption; auto follows halign",
                        GST_TYPE_TEXTBURN_LINE_ALIGN, DEFAULT_LINE_ALIGNMENT, PARAM_FLAGS));
  g_object_class_install_property(
      gobject_class, PROP_XPOS,
      g_param_spec_double("xpos", "X position",
                          "With halign=position, the pixel column of the caption's left edge "
                          "(plus deltax); fractions are drawn between pixels, so an animated "
                          "xpos moves smoothly",
                          -MAX_POS, MAX_POS, DEFAULT_POS, CONTROLLABLE));
  g_object_class_install_property(
      gobject_class, PROP_YPOS,
      g_param_spec_double("ypos", "Y position",
                          "With valign=position, the pixel row of the caption's top edge (plus "
                          "deltay), fractions drawn between pixels",
                          -MAX_POS, MAX_POS, DEFAULT_POS, CONTROLLABLE));
  /* Not controllable: each change rasterises the caption at every phase again. */
  g_object_class_install_property(
      gobject_class, PROP_X_PHASES,
      g_param_spec_int("x-phases", "X phases",
                       "Phases of a pixel a fractional xpos is drawn at (1: whole pixels); a "
                       "steady p/q pixels a frame steps evenly with q. At most " TEXTBURN_STRINGIFY(
                           TEXTBURN_MAX_PHASE_SETS) " x-phases times y-phases",
                       1, TEXTBURN_MAX_PHASES, TEXTBURN_DEFAULT_PHASES, PARAM_FLAGS));
  g_object_class_install_property(
      gobject_class, PROP_Y_PHASES,
      g_param_spec_int(
          "y-phases", "Y phases",
          "Phases of a pixel a fractional ypos is drawn at (1: whole pixels), at "
          "most " TEXTBURN_STRINGIFY(TEXTBURN_MAX_PHASE_SETS) " x-phases times y-phases",
          1, TEXTBURN_MAX_PHASES, TEXTBURN_DEFAULT_PHASES, PARAM_FLAGS));
  install_int(gobject_class, PROP_DELTAX, "deltax", "X offset",
              "Pixels the caption moves right of its aligned place (negative: left)", -MAX_DELTA,
              MAX_DELTA, DEFAULT_DELTA);
  install_int(gobject_class, PROP_DELTAY, "deltay", "Y offset",
              "Pixels the caption moves down from its aligned place (negative: up)", -MAX_DELTA,
              MAX_DELTA, DEFAULT_DELTA);
  install_int(gobject_class, PROP_MARGIN_LEFT, "margin-left", "Left margin",
              "Pixels kept clear at the frame's left edge when aligning", 0, MAX_MARGIN,
              DEFAULT_MARGIN);
  install_int(gobject_class, PROP_MARGIN_TOP, "margin-top", "Top margin",
              "Pixels kept clear at the frame's top edge when aligning", 0, MAX_MARGIN,
              DEFAULT_MARGIN);
  install_int(gobject_class, PROP_MARGIN_RIGHT, "margin-right", "Right margin",
              "Pixels kept clear at the frame's right edge when aligning", 0, MAX_MARGIN,
              DEFAULT_MARGIN);
  install_int(gobject_class, PROP_MARGIN_BOTTOM, "margin-bottom", "Bottom margin",
              "Pixels kept clear at the frame's bottom edge when aligning", 0, MAX_MARGIN,
              DEFAULT_MARGIN);
  g_object_class_install_property(
      gobject_class, PROP_OUTLINE,
      g_param_spec_double("outline", "Outline",
                          "Width in pixels of the stroke around the glyphs; "
                          "0 draws none",
                          0.0, TEXTBURN_MAX_OUTLINE, DEFAULT_OUTLINE, CONTROLLABLE));
  install_colour(gobject_class, PROP_OUTLINE_COLOR, "outline-color", "Outline colour",
                 "Colour of the outline as 0xAARRGGBB", DEFAULT_OUTLINE_COLOR);
  install_int(gobject_class, PROP_SHADOW_X, "shadow-x", "Shadow x",
              "Pixels the shadow lies right of the text (negative: left); shadow-x and shadow-y "
              "both 0 draw none",
              -TEXTBURN_MAX_SHADOW_OFFSET, TEXTBURN_MAX_SHADOW_OFFSET, DEFAULT_SHADOW);
  install_int(gobject_class, PROP_SHADOW_Y, "shadow-y", "Shadow y",
              "Pixels the shadow lies below the text (negative: above)",
              -TEXTBURN_MAX_SHADOW_OFFSET, TEXTBURN_MAX_SHADOW_OFFSET, DEFAULT_SHADOW);
  install_colour(gobject_class, PROP_SHADOW_COLOR, "shadow-color", "Shadow colour",
                 "Colour of the shadow as 0xAARRGGBB", DEFAULT_SHADOW_COLOR);
  install_int(gobject_class, PROP_BOX, "box", "Box",
              "Padding in pixels of a filled box behind the caption; -1 draws none", -1,
              TEXTBURN_MAX_BOX_PADDING, DEFAULT_BOX);
  install_colour(gobject_class, PROP_BOX_COLOR, "box-color", "Box colour",
                 "Colour of the box as 0xAARRGGBB", DEFAULT_BOX_COLOR);
  g_object_class_install_property(
      gobject_class, PROP_BOX_PER_LINE,
      g_param_spec_boolean("box-per-line", "Box per line",
                           "One box around each line instead of one around the whole caption",
                           DEFAULT_BOX_PER_LINE, PARAM_FLAGS));
  g_object_class_install_property(
      gobject_class, PROP_LINE_SPACING,
      g_param_spec_double("line-spacing", "Line spacing",
                          "Distance between lines as a factor of the font's line height",
                          TEXTBURN_MIN_LINE_SPACING, TEXTBURN_MAX_LINE_SPACING,
                          DEFAULT_LINE_SPACING, PARAM_FLAGS));
  g_object_class_install_property(
      gobject_class, PROP_WRAP_MODE,
      g_param_spec_enum("wrap-mode", "Wrap mode",
                        "Lines longer than wrap-width broken at word boundaries (Unicode line "
                        "breaking, Thai by dictionary, CJK between characters), between any "
                        "characters, or both (a word longer than the width between its "
                        "characters)",
                        GST_TYPE_TEXTBURN_WRAP_MODE, DEFAULT_WRAP_MODE, PARAM_FLAGS));
  /* 0 lies within the range and acts like -1, because apply_settings takes the frame's width for
     any value that is not above 0. */
  install_int(gobject_class, PROP_WRAP_WIDTH, "wrap-width", "Wrap width",
              "Pixels lines are wrapped at with a wrap-mode; -1 the frame's width inside the "
              "left and right margins",
              -1, TEXTBURN_MAX_WRAP_WIDTH, DEFAULT_WRAP_WIDTH);
  g_object_class_install_property(
      gobject_class, PROP_LETTER_SPACING,
      g_param_spec_double("letter-spacing", "Letter spacing",
                          "Pixels added between neighbouring letters (negative: closer)",
                          -TEXTBURN_MAX_LETTER_SPACING, TEXTBURN_MAX_LETTER_SPACING,
                          DEFAULT_LETTER_SPACING, PARAM_FLAGS));
  g_object_class_install_property(
      gobject_class, PROP_START_TIME,
      g_param_spec_uint64("start-time", "Start time",
                          "Position (stream time, ns) from which the caption is painted", 0,
                          G_MAXUINT64, DEFAULT_START_TIME, PARAM_FLAGS));
  g_object_class_install_property(
      gobject_class, PROP_END_TIME,
      g_param_spec_uint64("end-time", "End time",
                          "Position (stream time, ns) from which the caption is no longer "
                          "painted; 18446744073709551615 (none) paints to the end",
                          0, G_MAXUINT64, DEFAULT_END_TIME, PARAM_FLAGS));
  g_object_class_install_property(
      gobject_class, PROP_FADE_IN,
      g_param_spec_uint64("fade-in", "Fade in",
                          "Nanoseconds over which the caption fades in from start-time; 0 none", 0,
                          G_MAXUINT64, DEFAULT_FADE, PARAM_FLAGS));
  g_object_class_install_property(
      gobject_class, PROP_FADE_OUT,
      g_param_spec_uint64("fade-out", "Fade out",
                          "Nanoseconds over which the caption fades out before end-time (when "
                          "end-time is set); 0 none",
                          0, G_MAXUINT64, DEFAULT_FADE, PARAM_FLAGS));
  g_object_class_install_property(
      gobject_class, PROP_WHITE_NITS,
      g_param_spec_double("white-nits", "White (cd/m2)",
                          "Luminance of the caption's white in PQ and HLG video (the caps' "
                          "colorimetry says which); SDR video keeps the colours' code values",
                          1.0, 10000.0, DEFAULT_WHITE_NITS, PARAM_FLAGS));
  g_object_class_install_property(
      gobject_class, PROP_WAIT_TEXT,
      g_param_spec_boolean("wait-text", "Wait for text",
                           "With the text pad linked, hold each frame until the text stream has "
                           "reached its time (turn off for live text sources that send no gaps)",
                           DEFAULT_WAIT_TEXT, PARAM_FLAGS));

  gst_element_class_set_static_metadata(
      element_class, "Caption burner", "Filter/Editor/Video",
      "Burns an anti-aliased caption with outline, shadow and box into raw video, in place",
      "textburn developers");
  /* One caps object serves both templates, as the filter paints in place and does not change the
     format. Each template takes its own reference, so ours is dropped after the second.
     GstBaseTransform looks the two templates up by the names sink and src, so those names cannot
     change. */
  GstCaps* video_caps = textburn_video_caps();
  gst_element_class_add_pad_template(
      element_class, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, video_caps));
  gst_element_class_add_pad_template(
      element_class, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, video_caps));
  gst_caps_unref(video_caps);
  gst_element_class_add_static_pad_template(element_class, &text_sink_template);
  element_class->change_state = gst_textburn_change_state;

  trans_class->start = gst_textburn_start;
  trans_class->stop = gst_textburn_stop;
  trans_class->sink_event = gst_textburn_sink_event;
  trans_class->before_transform = gst_textburn_before_transform;
  filter_class->set_info = gst_textburn_set_info;
  /* GstVideoFilter maps the buffer before it calls this, so the frame function gets planes it can
     write to directly. */
  filter_class->transform_frame_ip = gst_textburn_transform_frame_ip;

  /* Marks the enum types as part of the plugin's interface, so that GStreamer's documentation
     tools list them with the element. */
  gst_type_mark_as_plugin_api(GST_TYPE_TEXTBURN_HALIGN, 0);
  gst_type_mark_as_plugin_api(GST_TYPE_TEXTBURN_VALIGN, 0);
  gst_type_mark_as_plugin_api(GST_TYPE_TEXTBURN_LINE_ALIGN, 0);
  gst_type_mark_as_plugin_api(GST_TYPE_TEXTBURN_WRAP_MODE, 0);
  GST_DEBUG_CATEGORY_INIT(gst_textburn_debug, "textburn", 0, "textburn caption burner");
}

/* A rank of GST_RANK_NONE keeps auto-plugging elements from choosing this one; it is used when a
   pipeline names it. */
gboolean gst_textburn_register(GstPlugin* plugin) {
  return gst_element_register(plugin, "textburn", GST_RANK_NONE, GST_TYPE_TEXTBURN);
}
