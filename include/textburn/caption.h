/* The caption engine's C interface: anti-aliased, multi-line text in any script, with outline,
 * shadow and box, placed by anchor and painted in place into RGB, YUV and grey frames.
 *
 * One handle holds one caption: its text, font, style and placement, and the shaped and
 * rasterised result of them. Setters may allocate and call the text services; painting never
 * does. Every call that can fail returns a status and leaves a one-line message that
 * textburn_caption_last_error() reads until the next call on the same handle. Handles are
 * independent: different handles may be used on different threads at the same time; one handle
 * is used by one thread at a time. */
#ifndef TEXTBURN_CAPTION_H
#define TEXTBURN_CAPTION_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define TEXTBURN_CAPTION_API __declspec(dllimport)
#elif defined(__GNUC__)
#define TEXTBURN_CAPTION_API __attribute__((visibility("default")))
#else
#define TEXTBURN_CAPTION_API
#endif
#if defined(TEXTBURN_CAPTION_BUILDING) && defined(_WIN32)
#undef TEXTBURN_CAPTION_API
#define TEXTBURN_CAPTION_API __declspec(dllexport)
#endif
/* Linked in statically (the Windows program takes the format table alone; the Windows engine's
 * objects, which the frei0r DLL links too, leave exporting to textburn-caption.def). */
#if defined(TEXTBURN_CAPTION_STATIC) && defined(_WIN32)
#undef TEXTBURN_CAPTION_API
#define TEXTBURN_CAPTION_API
#endif

/* In C++ every enumeration holds any 32-bit value, so a value from a C host that names no
 * enumerator is merely invalid (and refused), never undefined. The layout is C's either way. */
#ifdef __cplusplus
#define TEXTBURN_ENUM(name) enum name : int32_t
#else
#define TEXTBURN_ENUM(name) enum name
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Laid out by hand for C readers: clang-format would take TEXTBURN_ENUM for a call. */
/* clang-format off */

typedef TEXTBURN_ENUM(textburn_status) {
  TEXTBURN_OK = 0,
  TEXTBURN_ERROR_ARGUMENT = 1,    /* a null handle or pointer, a value out of range */
  TEXTBURN_ERROR_NO_MEMORY = 2,   /* an allocation failed; the caption is as it was */
  TEXTBURN_ERROR_TEXT = 3,        /* the text is not valid UTF-8 */
  TEXTBURN_ERROR_FONT = 4,        /* no font could be loaded (a missing file, no face) */
  TEXTBURN_ERROR_FORMAT = 5,      /* the frame's format, size or planes cannot be painted */
  TEXTBURN_ERROR_TOO_LARGE = 6,   /* the caption exceeds the engine's size limit */
  TEXTBURN_ERROR_EXPRESSION = 7,  /* an expression cannot be parsed */
  TEXTBURN_ERROR_MARKUP = 8       /* the markup is not of the subset textburn reads */
} textburn_status;

/* Pixel formats, named by the order of bytes (or 16-bit words) in memory. */
typedef TEXTBURN_ENUM(textburn_format) {
  TEXTBURN_FORMAT_PAL8 = 1,      /* 8-bit palette indices: mono captions only */
  TEXTBURN_FORMAT_RGB555 = 2,    /* 16-bit little-endian words 0rrrrrgggggbbbbb */
  TEXTBURN_FORMAT_RGB565 = 3,    /* 16-bit little-endian words rrrrrggggggbbbbb */
  TEXTBURN_FORMAT_BGR24 = 4,     /* blue, green, red: the plug-in's 24-bit */
  TEXTBURN_FORMAT_BGRX = 5,      /* blue, green, red, unused: the plug-in's 32-bit */
  TEXTBURN_FORMAT_RGB24 = 6,
  TEXTBURN_FORMAT_RGBX = 7,
  TEXTBURN_FORMAT_XRGB = 8,
  TEXTBURN_FORMAT_XBGR = 9,
  TEXTBURN_FORMAT_BGRA = 10,     /* formats with alpha: the caption composites over it */
  TEXTBURN_FORMAT_RGBA = 11,
  TEXTBURN_FORMAT_ARGB = 12,
  TEXTBURN_FORMAT_ABGR = 13,
  TEXTBURN_FORMAT_GRAY8 = 20,
  TEXTBURN_FORMAT_I420 = 21,     /* planes Y, U, V; chroma halved both ways */
  TEXTBURN_FORMAT_YV12 = 22,     /* planes Y, V, U */
  TEXTBURN_FORMAT_NV12 = 23,     /* planes Y, interleaved UV */
  TEXTBURN_FORMAT_NV21 = 24,     /* planes Y, interleaved VU */
  TEXTBURN_FORMAT_I422 = 25,     /* planes Y, U, V; chroma halved across */
  TEXTBURN_FORMAT_I444 = 26,
  TEXTBURN_FORMAT_YUY2 = 27,     /* packed Y0 U Y1 V */
  TEXTBURN_FORMAT_UYVY = 28,     /* packed U Y0 V Y1 */
  TEXTBURN_FORMAT_I420_10LE = 29, /* as I420, 16-bit little-endian samples holding 10 bits */
  TEXTBURN_FORMAT_P010 = 30,     /* as NV12, 16-bit little-endian samples, 10 bits at the top */
  TEXTBURN_FORMAT_I422_10LE = 31, /* as I422, 16-bit little-endian samples holding 10 bits */
  TEXTBURN_FORMAT_I444_10LE = 32, /* as I444, 16-bit little-endian samples holding 10 bits */
  TEXTBURN_FORMAT_I420_12LE = 33, /* as I420, 16-bit little-endian samples holding 12 bits */
  TEXTBURN_FORMAT_Y210 = 34,     /* as YUY2, 16-bit little-endian samples, 10 bits at the top */
  TEXTBURN_FORMAT_V210 = 35,     /* 4:2:2, 6 pixels in four 32-bit words of three 10-bit samples
                                    (rows of 48-pixel groups, 128 bytes each); its samples lie
                                    at no fixed step, so its format_info's sample sites are 0 */
  TEXTBURN_FORMAT_X2RGB10 = 36,  /* 32-bit little-endian words: blue in bits 0-9, green 10-19,
                                    red 20-29; the top two (GStreamer's alpha) are kept */
  TEXTBURN_FORMAT_X2BGR10 = 37   /* as X2RGB10 with red in bits 0-9 and blue in 20-29 */
} textburn_format;

typedef TEXTBURN_ENUM(textburn_matrix) {
  TEXTBURN_MATRIX_AUTO = 0,      /* BT.709 above 576 rows, BT.601 otherwise */
  TEXTBURN_MATRIX_BT601 = 1,
  TEXTBURN_MATRIX_BT709 = 2,
  TEXTBURN_MATRIX_BT2020 = 3     /* non-constant luminance */
} textburn_matrix;

/* How the frame's signal encodes light. SDR takes the caption's colour code values as they are
 * (what every SDR frame has always been given); PQ and HLG take the colour as sRGB, decode it to
 * linear light, put its white at the graphics white (white_nits) in the frame's primaries and
 * encode that. Blending mixes the encoded samples, as it does in SDR frames. */
typedef TEXTBURN_ENUM(textburn_transfer) {
  TEXTBURN_TRANSFER_SDR = 0,
  TEXTBURN_TRANSFER_PQ = 1,      /* SMPTE ST 2084 */
  TEXTBURN_TRANSFER_HLG = 2      /* ARIB STD-B67, scene light for a 1000 cd/m2 display */
} textburn_transfer;

typedef TEXTBURN_ENUM(textburn_primaries) {
  TEXTBURN_PRIMARIES_AUTO = 0,   /* BT.2020 with the BT.2020 matrix, BT.709 otherwise */
  TEXTBURN_PRIMARIES_BT709 = 1,  /* also sRGB's: the caption's colours need no conversion */
  TEXTBURN_PRIMARIES_BT2020 = 2  /* BT.709 colours converted by the BT.2087 matrix */
} textburn_primaries;

/* The graphics white of BT.2408, where PQ and HLG frames put the caption's white by default. */
#define TEXTBURN_DEFAULT_WHITE_NITS 203.0f

typedef TEXTBURN_ENUM(textburn_range) {
  TEXTBURN_RANGE_LIMITED = 0,    /* 16-235 luma, 16-240 chroma (scaled for 10 bits) */
  TEXTBURN_RANGE_FULL = 1
} textburn_range;

/* A frame to paint into. plane[i] addresses the top row of plane i and stride[i] is the signed
 * distance in bytes from one row to the one below it, so a bottom-up frame passes its last
 * stored row and a negative stride (RGB and grey formats only). Planes the format lacks are
 * ignored. */
typedef struct textburn_frame {
  textburn_format format;
  int32_t width;
  int32_t height;
  uint8_t *plane[3];
  ptrdiff_t stride[3];
  textburn_matrix matrix;        /* YUV formats only */
  textburn_range range;          /* YUV and grey formats only */
  int32_t palette_index;         /* PAL8 only: the index painted */
  textburn_transfer transfer;    /* the signal's transfer: SDR unless set */
  textburn_primaries primaries;  /* PQ and HLG only */
  float white_nits;              /* PQ and HLG only: the caption's white in cd/m2; 0 for 203 */
  /* PAL8 only, optional: the frame's palette, 1 to 256 entries as 0xRRGGBB. The fill is
   * painted in palette_index, and the outline, shadow and box each in the entry nearest its
   * colour (by squared distance, the first of equals); without a palette a caption that has
   * any of them is refused, since all would be one entry. */
  const uint32_t *palette;
  int32_t palette_entries;
} textburn_frame;

/* Sets every field to the defaults: no planes, automatic matrix, limited range, index 10, SDR,
 * automatic primaries, white at TEXTBURN_DEFAULT_WHITE_NITS. A frame whose new fields are zero
 * (one made with "= {0}") paints as one made by this call. */
TEXTBURN_CAPTION_API void textburn_frame_init(textburn_frame *frame);

/* Where the samples of one kind lie within a plane's row: sample k at byte offset + k * step
 * of plane `plane`, `size` bytes long (1, or 2 for a 16-bit little-endian word). */
typedef struct textburn_sample_site {
  uint8_t plane;
  uint8_t offset;
  uint8_t step;
  uint8_t size;
} textburn_sample_site;

/* What the library knows of a format: its names elsewhere, how its planes lie in memory and
 * where the compositor finds each sample. The library owns every description; fields may be
 * added at the end in later versions. */
typedef struct textburn_format_info {
  textburn_format format;
  const char *name;            /* the enumerator's suffix: "I420" for TEXTBURN_FORMAT_I420 */
  const char *ffmpeg_name;     /* ffmpeg's pix_fmt ("yuv420p"), or null where it has none */
  const char *gstreamer_name;  /* GStreamer's video format ("I420"), or null */
  int32_t planes;              /* 1 to 3 */
  /* A row of plane p holds ceil(width / block_width[p]) blocks of block_bytes[p] bytes; the
   * plane has ceil(height / 2^row_shift[p]) rows. Unused planes are 0. */
  int32_t block_width[3];
  int32_t block_bytes[3];
  int32_t row_shift[3];
  int32_t sample_bytes;        /* bytes of one sample (or one 16- or 32-bit RGB word): 1, 2 or 4 */
  int32_t bits;                /* bits of a Y'CbCr, grey or 10-bit RGB sample: 8, 10 or 12 */
  /* One Cb and one Cr sample per block of 2^chroma_x_shift by 2^chroma_y_shift pixels (YUV);
   * 0 for formats without chroma. */
  int32_t chroma_x_shift;
  int32_t chroma_y_shift;
  int32_t yuv;                 /* 1: Y'CbCr, where the frame's matrix and range apply */
  int32_t grey;                /* 1: luma only, where the frame's range applies */
  int32_t palette;             /* 1: palette indices (mono captions only) */
  int32_t alpha;               /* 1: an alpha channel the caption composites over */
  int32_t bottom_up;           /* 1: negative strides (bottom row stored first) are allowed */
  /* The whole pixel (RGB, palette) or its luma (YUV, grey); for YUV the Cb and Cr of each
   * chroma block (for the others all zero). */
  textburn_sample_site pixel;
  textburn_sample_site cb;
  textburn_sample_site cr;
} textburn_format_info;

/* The description of a format, or null for a value that names none. */
TEXTBURN_CAPTION_API const textburn_format_info *textburn_format_get_info(textburn_format format);
/* The formats one by one, from index 0, in the order of preference the GStreamer element
 * offers them in; null past the last. */
TEXTBURN_CAPTION_API const textburn_format_info *textburn_format_at(size_t index);
/* The format of an ffmpeg pix_fmt name ("nv12") or of a GStreamer format name ("NV12"),
 * matched exactly; null for a name the library does not paint (or a null name). */
TEXTBURN_CAPTION_API const textburn_format_info *textburn_format_find_ffmpeg(const char *pix_fmt);
TEXTBURN_CAPTION_API const textburn_format_info *textburn_format_find_gstreamer(const char *name);

/* How a frame's planes lie one after another in one buffer, top row first. */
typedef TEXTBURN_ENUM(textburn_buffer_layout) {
  /* ffmpeg's rawvideo (av_image_fill_arrays with align 1): rows unpadded, each plane's rows
   * right after the last plane's. */
  TEXTBURN_BUFFER_FFMPEG = 0,
  /* GStreamer's default (gst_video_info_set_format): every row padded to a multiple of 4
   * bytes, and the planes' heights taken from the height rounded up to whole chroma blocks
   * (an I420 frame 3 rows high holds 4 rows of luma). */
  TEXTBURN_BUFFER_GSTREAMER = 1
} textburn_buffer_layout;

/* The planes of one frame in a buffer: their offsets from its start, strides and rows, and
 * the bytes of the whole frame. */
typedef struct textburn_buffer_planes {
  size_t offset[3];
  size_t stride[3];
  int32_t rows[3];
  size_t size;
} textburn_buffer_planes;

/* The planes of a width x height frame laid out as `layout` says; unused planes are 0.
 * TEXTBURN_ERROR_FORMAT for an unknown format or layout or a side not positive,
 * TEXTBURN_ERROR_TOO_LARGE when the frame's bytes do not fit a size_t, TEXTBURN_ERROR_ARGUMENT
 * for a null `planes`; `planes` is untouched on failure. */
TEXTBURN_CAPTION_API textburn_status textburn_format_planes(textburn_format format, int32_t width,
                                                            int32_t height,
                                                            textburn_buffer_layout layout,
                                                            textburn_buffer_planes *planes);
/* A frame of one buffer (textburn_format_planes' size bytes long) laid out as `layout` says:
 * every field as textburn_frame_init sets it, then the format, size, planes and strides. The
 * same failures as textburn_format_planes (and a null frame or buffer), leaving the frame
 * untouched. */
TEXTBURN_CAPTION_API textburn_status textburn_frame_from_buffer(textburn_frame *frame,
                                                                textburn_format format,
                                                                int32_t width, int32_t height,
                                                                textburn_buffer_layout layout,
                                                                uint8_t *buffer);

typedef TEXTBURN_ENUM(textburn_anchor) {
  TEXTBURN_ANCHOR_TOP_LEFT = 0,
  TEXTBURN_ANCHOR_TOP = 1,
  TEXTBURN_ANCHOR_TOP_RIGHT = 2,
  TEXTBURN_ANCHOR_LEFT = 3,
  TEXTBURN_ANCHOR_CENTER = 4,
  TEXTBURN_ANCHOR_RIGHT = 5,
  TEXTBURN_ANCHOR_BOTTOM_LEFT = 6,
  TEXTBURN_ANCHOR_BOTTOM = 7,
  TEXTBURN_ANCHOR_BOTTOM_RIGHT = 8
} textburn_anchor;

typedef TEXTBURN_ENUM(textburn_align) {
  TEXTBURN_ALIGN_LEFT = 0,
  TEXTBURN_ALIGN_CENTER = 1,
  TEXTBURN_ALIGN_RIGHT = 2
} textburn_align;

/* Colours are 0xRRGGBBAA: red in the top byte, opacity in the low one (0xFF opaque). */
typedef uint32_t textburn_rgba;

typedef struct textburn_rect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
} textburn_rect;

typedef struct textburn_caption textburn_caption;

/* A new caption's font and size, and the ranges the setters below accept. Front-ends take
 * their defaults and limits from here, so a value one accepts the engine accepts too. */
#define TEXTBURN_DEFAULT_FONT "DejaVu Sans"
#define TEXTBURN_DEFAULT_SIZE 32             /* pixels (the em size) */
#define TEXTBURN_MIN_SIZE 1
#define TEXTBURN_MAX_SIZE 1000
#define TEXTBURN_MAX_OUTLINE 256             /* pixels */
#define TEXTBURN_MAX_SHADOW_OFFSET 4096      /* pixels either way, on each axis */
#define TEXTBURN_MAX_BOX_PADDING 4096        /* pixels */
#define TEXTBURN_MIN_LINE_SPACING 0.1        /* factors of the font's line height */
#define TEXTBURN_MAX_LINE_SPACING 10
#define TEXTBURN_MAX_LETTER_SPACING 1000     /* pixels either way */
#define TEXTBURN_MAX_WRAP_WIDTH 16384        /* pixels */
#define TEXTBURN_MAX_MARKUP_BYTES 1048576    /* of one markup text, tags included */
#define TEXTBURN_MAX_EXPRESSION_BYTES 4096   /* of one expression's source */
#define TEXTBURN_DEFAULT_PHASES 4            /* of a pixel, on each axis a position moves */
#define TEXTBURN_MAX_PHASES 16               /* on one axis */
#define TEXTBURN_MAX_PHASE_SETS 64           /* phases across times phases down */
/* The most characters and line breaks, together, that a caption's text may hold. */
#define TEXTBURN_CAPTION_MAX_TEXT 16384

/* A limit's value as a string literal, for messages and help texts:
 * "1 to " TEXTBURN_STRINGIFY(TEXTBURN_MAX_SIZE) is "1 to 1000". */
#define TEXTBURN_STRINGIFY(value) TEXTBURN_STRINGIFY_(value)
#define TEXTBURN_STRINGIFY_(value) #value

/* A new caption: empty text, TEXTBURN_DEFAULT_FONT at TEXTBURN_DEFAULT_SIZE pixels, opaque
 * white fill, no outline, shadow or box, anchored top-left at offset 0,0 with no margins,
 * anti-aliased. Null when it cannot be allocated or no font is available. */
TEXTBURN_CAPTION_API textburn_caption *textburn_caption_new(void);
TEXTBURN_CAPTION_API void textburn_caption_free(textburn_caption *caption);

/* The message of the last call that failed on this handle, or "" after one that succeeded. */
TEXTBURN_CAPTION_API const char *textburn_caption_last_error(const textburn_caption *caption);

/* UTF-8 text of `length` bytes; lines end at "\n" or "\r\n". An invalid sequence is an error and
 * leaves the text as it was. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_text(textburn_caption *caption,
                                                               const char *utf8, size_t length);

/* UTF-8 text with markup, a subset of Pango's: <b>, <i>, <u>, <s> and <span> with foreground
 * (fgcolor, color: #RGB, #RGBA, #RRGGBB, #RRGGBBAA or a name), alpha (fgalpha: 0 to 65535 or
 * N%), font_family (face), size (font_size: 1024ths of a point, Npt, Npx, xx-small to xx-large,
 * smaller, larger), weight (font_weight: a name or 100 to 1000; 600 and above draw bold),
 * style (font_style: normal, italic, oblique), underline (none, single, double, low, error:
 * double draws two lines, low and error one), strikethrough (true, false) and letter_spacing
 * (1024ths of a point); the entities &amp; &lt; &gt; &quot; &apos; &#N; &#xN;. A point is one pixel here
 * (Pango at 72 dots per inch). Each styled stretch keeps the caption's outline, shadow and box;
 * a colour or alpha replaces the fill's. Anything else is TEXTBURN_ERROR_MARKUP with a message
 * naming the byte offset and what was expected there, and the caption stays as it was.
 * textburn_caption_set_text drops the styles again. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_markup(textburn_caption *caption,
                                                                 const char *markup,
                                                                 size_t length);

/* A fontconfig name or pattern such as "DejaVu Sans:bold". An unknown family is not an error:
 * the substitute fontconfig chooses is used and textburn_caption_font_substitute() names it. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_font(textburn_caption *caption,
                                                               const char *pattern);
/* A font file and the index of the face within it. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_font_file(textburn_caption *caption,
                                                                    const char *path,
                                                                    int32_t face_index);
/* The family used instead of the one asked for, or null when the font is the one asked for. */
TEXTBURN_CAPTION_API const char *textburn_caption_font_substitute(const textburn_caption *caption);

/* Size in pixels (the em size), TEXTBURN_MIN_SIZE to TEXTBURN_MAX_SIZE. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_size(textburn_caption *caption,
                                                               double pixels);
/* Bold and italic, synthesised where the face has none. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_style(textburn_caption *caption,
                                                                int bold, int italic);
/* Line spacing as a factor of the font's own line height (1.0 by default),
 * TEXTBURN_MIN_LINE_SPACING to TEXTBURN_MAX_LINE_SPACING. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_line_spacing(textburn_caption *caption,
                                                                       double factor);
/* Extra space in pixels between neighbouring clusters of a line (none after its last), up to
 * TEXTBURN_MAX_LETTER_SPACING either way; 0 by default. Negative values draw the glyphs
 * closer. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_letter_spacing(textburn_caption *caption,
                                                                         double pixels);
typedef TEXTBURN_ENUM(textburn_wrap) {
  TEXTBURN_WRAP_NONE = 0,       /* lines end only where the text breaks them */
  TEXTBURN_WRAP_WORD = 1,       /* at line-break opportunities; a longer word passes the width */
  TEXTBURN_WRAP_CHAR = 2,       /* between any two grapheme clusters */
  TEXTBURN_WRAP_WORD_CHAR = 3   /* at opportunities, a longer word between its clusters */
} textburn_wrap;
/* Lines longer than `width` pixels (1 to TEXTBURN_MAX_WRAP_WIDTH) are broken: at the
 * opportunities of Unicode line breaking (UAX #14), Thai by its dictionary, CJK between
 * characters; spaces at a break hang past the width. A front-end's "auto" is the frame's
 * width inside the margins, which the host knows: the engine lays the text out when it
 * changes, not per frame. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_wrap(textburn_caption* caption,
                                                               textburn_wrap mode, int32_t width);
/* Mono: hinted one-bit glyphs painted only where opaque, in exactly the packed colour. Each
 * layer's opacity is then only on (any non-zero alpha) or off. 8-bit palette frames take mono
 * captions only. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_mono(textburn_caption* caption, int mono);

TEXTBURN_CAPTION_API textburn_status textburn_caption_set_fill(textburn_caption* caption,
                                                               textburn_rgba colour);
/* A stroke of the glyph outlines, `width` pixels outward (up to TEXTBURN_MAX_OUTLINE); 0 turns
 * it off. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_outline(textburn_caption* caption,
                                                                  double width,
                                                                  textburn_rgba colour);
/* The glyphs (and outline) again, offset by dx, dy pixels (up to TEXTBURN_MAX_SHADOW_OFFSET
 * either way), behind them; 0,0 or a transparent colour turns it off. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_shadow(textburn_caption* caption,
                                                                 int32_t dx, int32_t dy,
                                                                 textburn_rgba colour);
/* A filled box `padding` pixels (up to TEXTBURN_MAX_BOX_PADDING) around the block (per_line 0)
 * or around each line (per_line 1); a negative padding turns it off. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_box(textburn_caption* caption,
                                                              int32_t padding, textburn_rgba colour,
                                                              int per_line);

/* Where the caption's block goes: the anchor point of the frame (shrunk by the margins), the
 * block's same point placed there, then moved by dx, dy (negative allowed). The block is the
 * lines' box (the widest line's advance by the lines' heights from the font's metrics) with the
 * background box's padding around it when there is a box; it does not change with the ink of
 * the glyphs, so a changing text does not move. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_anchor(textburn_caption* caption,
                                                                 textburn_anchor anchor);
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_offset(textburn_caption* caption,
                                                                 int32_t dx, int32_t dy);
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_margins(textburn_caption* caption,
                                                                  int32_t left, int32_t top,
                                                                  int32_t right, int32_t bottom);
/* Alignment of each line within the block. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_align(textburn_caption* caption,
                                                                textburn_align align);

/* Expressions of time and frame size that move, fade and show the caption, parsed once and
 * evaluated at each paint (without allocating) for the frame and time textburn_caption_set_time
 * gave last. Variables: t (seconds), n (frame number), w and h (the frame's size; also W, H, mw,
 * mh, main_w, main_h), tw and th (the caption's block; also text_w, text_h); constants PI and E.
 * Operators + - * / ^ (power, right to left, above unary minus), < <= > >= == != (1 or 0);
 * functions min max abs mod floor ceil round sin cos clip(x,lo,hi) lerp(a,b,f) if(c,a[,b])
 * between(x,lo,hi) lt lte gt gte eq. mod(a,b) takes the sign of b.
 *   x: the block's left edge in pixels, in place of the anchor's, margins' and offset's
 *      horizontal placement; y: its top edge likewise. Fractions are painted at quarter-pixel
 *      phases (textburn_caption_set_phases), rasterised once each, so a slow scroll moves
 *      smoothly.
 *   alpha: 0 to 1 (clipped), multiplying every layer's opacity.
 *   enable: the caption is painted only while the value is neither 0 nor NaN.
 * A value that is NaN (0/0) paints nothing. A null or empty source removes the expression. One
 * that cannot be parsed fails with TEXTBURN_ERROR_EXPRESSION, a message naming it and the byte
 * offset of the fault, and the expression as it was. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_x_expr(textburn_caption* caption,
                                                                 const char* expression);
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_y_expr(textburn_caption* caption,
                                                                 const char* expression);
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_alpha_expr(textburn_caption* caption,
                                                                     const char* expression);
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_enable_expr(textburn_caption* caption,
                                                                      const char* expression);
/* The block's top-left corner at x, y pixels, fractions painted at quarter-pixel phases (NaN
 * on an axis: placed by the anchor again), in place of the x and y expressions; and the opacity
 * (0 to 1) in place of the alpha expression. Neither allocates once it has been set before (a
 * position on the same axes), so a host may animate them every frame. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_position(textburn_caption* caption,
                                                                   double x, double y);
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_opacity(textburn_caption* caption,
                                                                  double opacity);
/* The phases of a pixel a position by expression (or textburn_caption_set_position) is rounded
 * to, across and down: 1 to TEXTBURN_MAX_PHASES (16) each (TEXTBURN_DEFAULT_PHASES, 4, for a new
 * caption; 1 is whole pixels), at most TEXTBURN_MAX_PHASE_SETS (64) both together. Each phase of an axis that moves is the caption rasterised again when this or the
 * text is set. A steady motion of p/q pixels a frame steps evenly with q phases: a 10 px/s
 * ticker at 25 frames a second with 5 across (steps of 0.4), where quarters step 0.25 and 0.5.
 * TEXTBURN_ERROR_ARGUMENT beyond those limits, the phases as they were. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_phases(textburn_caption* caption,
                                                                 int32_t across, int32_t down);
/* The frame number (n) and time in seconds (t, finite) the expressions read from now on; both
 * 0 for a new caption. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_set_time(textburn_caption* caption,
                                                               int64_t frame, double seconds);

/* The rectangle the caption covers in a frame of the given size, outline, shadow and box
 * included, at the time set; it may reach beyond the frame, where painting clips it. An empty
 * text, or a caption its expressions hide, gives an empty rectangle. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_get_extent(textburn_caption* caption,
                                                                 int32_t frame_width,
                                                                 int32_t frame_height,
                                                                 textburn_rect* extent);

/* The caption's block (the lines' box, with the box's padding when there is a box) as placed
 * in a frame of the given size at the time set: what the anchor places, so a host can lay
 * captions out against each other by the font's metrics rather than by the glyphs' ink. An
 * empty text, or a caption its expressions hide, gives an empty rectangle. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_get_block(textburn_caption* caption,
                                                                int32_t frame_width,
                                                                int32_t frame_height,
                                                                textburn_rect* block);

/* Paints the caption into the frame in place. Only pixels the caption covers are written;
 * every other byte of every plane stays as it was, and so does the unused byte of BGRX, RGBX,
 * XRGB and XBGR pixels (unlike the plug-in's 32-bit output, which clears it). Allocates
 * nothing. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_paint(textburn_caption* caption,
                                                            const textburn_frame* frame);

/* Every plane of a frame for textburn_caption_paint_planes: bit i stands for frame->plane[i]. */
#define TEXTBURN_PLANES_ALL 0x7u

/* As textburn_caption_paint, but writes only the planes whose bit is set in `planes` (bit i for
 * frame->plane[i]; bits of planes the format lacks are ignored, bits past TEXTBURN_PLANES_ALL
 * refused), so that a host holding a frame's planes one at a time paints each once, as it
 * arrives: the bytes are those of one whole paint. Only the planes painted are checked and
 * touched; the others may be null. The caption is posed (set_time) as for one paint. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_paint_planes(textburn_caption* caption,
                                                                   const textburn_frame* frame,
                                                                   uint32_t planes);

/* An 8-bit coverage image in one colour placed at x, y in the frame (as subtitle renderers
 * return them), for hosts that draw their own text and want this library's compositing. The
 * stride is the signed distance from one row to the next, at least the width; 0 repeats the
 * first row for every row (a solid box needs one row of 255). */
typedef struct textburn_image {
  const uint8_t* coverage;
  int32_t width;
  int32_t height;
  ptrdiff_t stride;
  int32_t x;
  int32_t y;
  textburn_rgba colour;
} textburn_image;

/* Blends `count` images, in order, back to front, with the same rules as textburn_caption_paint.
 * The handle only carries the error message. Every image is checked before any is blended;
 * 8-bit palette frames are refused (they take mono captions only). */
TEXTBURN_CAPTION_API textburn_status textburn_caption_blend_images(textburn_caption* caption,
                                                                   const textburn_frame* frame,
                                                                   const textburn_image* images,
                                                                   size_t count);
/* For images that stay the same over many frames (libass's while ass_render_frame reports no
 * change): keeps their descriptions, checked as textburn_caption_blend_images checks them, with
 * the runs of each found once, in place of any kept before. The coverage stays the caller's:
 * it must stay alive and unchanged until the images are kept anew or the handle freed.
 * Allocates; count 0 keeps none. On failure the images kept before stay. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_keep_images(textburn_caption* caption,
                                                                  const textburn_image* images,
                                                                  size_t count);
/* Blends the kept images into the frame as textburn_caption_blend_images would, the same bytes,
 * without finding their runs again. Allocates nothing. */
TEXTBURN_CAPTION_API textburn_status textburn_caption_blend_kept_images(
    textburn_caption* caption, const textburn_frame* frame);
/* As textburn_caption_blend_images and textburn_caption_blend_kept_images, writing only the
 * planes of `planes` (as textburn_caption_paint_planes takes them). */
TEXTBURN_CAPTION_API textburn_status textburn_caption_blend_images_planes(
    textburn_caption* caption, const textburn_frame* frame, const textburn_image* images,
    size_t count, uint32_t planes);
TEXTBURN_CAPTION_API textburn_status textburn_caption_blend_kept_images_planes(
    textburn_caption* caption, const textburn_frame* frame, uint32_t planes);

/* Text templates: a caption text with fields that change from frame to frame, parsed once and
 * expanded per frame into the caller's buffer without allocating. Every front-end's fields:
 *   %{frame}               the frame's number, counted from 0
 *   %{timecode}            SMPTE timecode HH:MM:SS:FF at the clock's rate from its start
 *                          timecode, drop-frame (HH:MM:SS;FF) at 29.97 and 59.94 unless the
 *                          start timecode is written with ':' before its frames
 *   %{time}                seconds from the start with milliseconds: 12.345
 *   %{pts}, %{pts:flt}     the same time with microseconds: 12.345678
 *   %{pts:hms}             the same time as HH:MM:SS.mmm (the hours do not wrap)
 *   %{localtime:FORMAT}    the wall clock, local or universal, by strftime(3); FORMAT may be
 *   %{gmtime:FORMAT}       left out for %Y-%m-%d %H:%M:%S
 *   %%                     a percent sign
 * Any other %{...} is an error naming it and its byte offset; a '%' before anything else is
 * kept as it is. A handle is used by one thread at a time. */
typedef struct textburn_template textburn_template;

/* A time or frame count that is not known; shown as dashes of the field's width. */
#define TEXTBURN_TIME_NONE INT64_MIN

/* What fills the fields of one frame. */
typedef struct textburn_template_values {
  int64_t frame;          /* %{frame} */
  int64_t timecode_frame; /* %{timecode}: frames after the start timecode (usually the frame's
                             number); negative: not known */
  int64_t time;           /* %{time}, %{pts}: nanoseconds from the start; negative: not known */
  int64_t wall_clock;     /* %{localtime}, %{gmtime}: seconds since 1970-01-01 UTC;
                             TEXTBURN_TIME_NONE: the time of the call */
} textburn_template_values;

/* The bits of textburn_template_fields(). */
#define TEXTBURN_FIELD_FRAME 1u
#define TEXTBURN_FIELD_TIMECODE 2u
#define TEXTBURN_FIELD_TIME 4u       /* %{time} and %{pts} */
#define TEXTBURN_FIELD_WALL_CLOCK 8u /* %{localtime} and %{gmtime} */

/* A new template: empty text, no clock. Null when it cannot be allocated. */
TEXTBURN_CAPTION_API textburn_template* textburn_template_new(void);
TEXTBURN_CAPTION_API void textburn_template_free(textburn_template* text);
/* The message of the last call that failed on this handle, or "" after one that succeeded. */
TEXTBURN_CAPTION_API const char* textburn_template_last_error(const textburn_template* text);

/* The text of `length` bytes (UTF-8, which the caption checks when it is set). An error
 * (TEXTBURN_ERROR_TEXT) leaves the template as it was. */
TEXTBURN_CAPTION_API textburn_status textburn_template_parse(textburn_template* text,
                                                             const char* utf8, size_t length);
/* The frame rate rate_num / rate_den, each 1 to 2^31 - 1 (rate_num 0: not known, so
 * %{timecode} shows dashes), and the timecode of frame 0, "HH:MM:SS:FF" or with ';' before FF
 * for drop-frame (null or "": 00:00:00:00, drop-frame at 29.97 and 59.94). drop_frame non-zero asks
 * for drop-frame whatever the separator. An error (TEXTBURN_ERROR_ARGUMENT) says which part is
 * wrong and leaves the clock as it was. */
TEXTBURN_CAPTION_API textburn_status textburn_template_set_clock(textburn_template* text,
                                                                 int64_t rate_num, int64_t rate_den,
                                                                 const char* start_timecode,
                                                                 int drop_frame);
/* The frame, counted from frame 0, at which %{timecode} shows `timecode` ("HH:MM:SS:FF"; where
 * the clock drops frames ':' before FF is taken as ';'), into *frame: negative for a timecode
 * before the start timecode. TEXTBURN_ERROR_ARGUMENT, *frame untouched, when the rate is not
 * known, the timecode is not one at this rate, drop-frame skips it, or it has ';' and the clock
 * drops no frames. */
TEXTBURN_CAPTION_API textburn_status textburn_template_timecode_frame(textburn_template* text,
                                                                      const char* timecode,
                                                                      int64_t* frame);
/* TEXTBURN_FIELD_* bits of the fields the text holds: 0 when it is the same for every frame. */
TEXTBURN_CAPTION_API uint32_t textburn_template_fields(const textburn_template* text);
/* Bytes that any expansion of the text needs, its terminating zero included. */
TEXTBURN_CAPTION_API size_t textburn_template_capacity(const textburn_template* text);
/* The nanoseconds from frame 0 to frame `frame` at the clock's rate, rounded down, and the
 * frames in `time` nanoseconds, rounded to the nearest: exact for every value, and
 * TEXTBURN_TIME_NONE where the rate is not known or the result does not fit. */
TEXTBURN_CAPTION_API int64_t textburn_template_frame_time(const textburn_template* text,
                                                          int64_t frame);
TEXTBURN_CAPTION_API int64_t textburn_template_time_frames(const textburn_template* text,
                                                           int64_t time);
/* Writes the text with its fields filled in, and a terminating zero, into `out` (`capacity`
 * bytes: textburn_template_capacity() always suffices, less cuts it short) and returns its
 * length. Allocates nothing. */
TEXTBURN_CAPTION_API size_t textburn_template_expand(const textburn_template* text,
                                                     const textburn_template_values* values,
                                                     char* out, size_t capacity);

/* The library's version, "MAJOR.MINOR.PATCH". */
TEXTBURN_CAPTION_API const char* textburn_caption_version(void);

/* clang-format on */

#ifdef __cplusplus
}
#endif

#endif
