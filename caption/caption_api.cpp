// The C interface: validates the handle, calls the engine, and turns a failed allocation into
// a status, so no exception crosses into C.
#include <new>

#include "caption/caption_handle.h"
#include "caption/font_config.h"
#include "caption/text_template.h"
#include "textburn/caption.h"

using textburn::caption::CaptionEngine;
using textburn::caption::LibraryCall;
using textburn::caption::MotionProperty;

namespace {

// For the calls that use only the caption's own state (placing and painting its images).
template <typename Call>
textburn_status Painting(textburn_caption* caption, Call call) {
  // With no handle there is no engine to keep a message, so only the status tells of it;
  // textburn_caption_last_error has a fixed text for a null handle.
  if (!caption) return TEXTBURN_ERROR_ARGUMENT;
  try {
    // The call's own status goes back untouched, so a refusal the engine reports with Fail takes
    // this path and not the handlers below, which are for exceptions alone.
    return call(*caption->engine);
  } catch (const std::bad_alloc&) {
    // Fail leaves the text with the engine for textburn_caption_last_error and yields the status
    // to return, which is why failures here are one expression.
    return caption->engine->Fail(TEXTBURN_ERROR_NO_MEMORY, "out of memory");
  } catch (...) {
    // Anything else thrown gets the same status as a failed allocation, so a caller sees the
    // difference only in the message. This handler must stay last and catch everything, or an
    // exception could unwind into a C caller.
    return caption->engine->Fail(TEXTBURN_ERROR_NO_MEMORY, "internal failure");
  }
}

// For every other call: it may load fonts or shape, so it is counted, and refused once the
// process is exiting (see caption/font_config.h).
template <typename Call>
textburn_status Guarded(textburn_caption* caption, Call call) {
  // Tested before the LibraryCall is made, because the refusal below already needs
  // caption->engine.
  if (!caption) return TEXTBURN_ERROR_ARGUMENT;
  // Must be a named local: its lifetime spans the whole call, the return through Painting
  // included. As an unnamed temporary it would be gone before the engine did any work.
  const LibraryCall inside;
  if (!inside.open())
    return caption->engine->Fail(TEXTBURN_ERROR_FONT, "the process is exiting: no font is loaded");
  // Painting supplies the exception handling, so a call that goes through Guarded and one that
  // goes straight to Painting report failures alike.
  return Painting(caption, call);
}

}  // namespace

// What the opaque C handle points to. Unlike the caption, whose engine keeps its own message, a
// template's last message lies beside the text, and the functions below must set and clear it
// themselves.
struct textburn_template {
  textburn::caption::TextTemplate text;
  std::string message;
};

namespace {

// Runs a template call that answers true or false and fills in a message on false. A bare false
// cannot say what kind of failure it was, so each caller passes the status to return for it:
// TEXTBURN_ERROR_TEXT for a parse, TEXTBURN_ERROR_ARGUMENT for the clock calls.
template <typename Call>
textburn_status GuardedTemplate(textburn_template* text, textburn_status refusal, Call call) {
  if (!text) return TEXTBURN_ERROR_ARGUMENT;
  try {
    // A local, so the handle's previous message stays as it was until the outcome is known; it is
    // then replaced on refusal or cleared on success.
    std::string message;
    if (!call(text->text, &message)) {
      text->message = std::move(message);
      return refusal;
    }
    // After a success textburn_template_last_error gives an empty string, not the text of some
    // earlier failure.
    text->message.clear();
    return TEXTBURN_OK;
  } catch (...) {
    text->message = "out of memory";
    return TEXTBURN_ERROR_NO_MEMORY;
  }
}

}  // namespace

namespace {

// A paint of `planes` of the frame: the frame and the planes checked, then `paint`. The
// exported paints share these rather than call one another (which a preloaded library could
// stand in for).
template <typename Paint>
textburn_status PaintingPlanes(textburn_caption* caption, const textburn_frame* frame,
                               std::uint32_t planes, Paint paint) {
  // The checks sit inside the call given to Painting because they need the engine to record their
  // message. This also fixes the order: a null caption is reported first, then a null frame, then
  // bad plane bits, and the paint runs only when all three pass.
  return Painting(caption, [&](CaptionEngine& e) {
    if (!frame) return e.Fail(TEXTBURN_ERROR_ARGUMENT, "frame is null");
    // Masks out the known planes and refuses whatever is left, so one unknown bit fails the whole
    // call even beside valid ones. A mask of 0 has no unknown bit and passes on to the paint.
    if ((planes & ~TEXTBURN_PLANES_ALL) != 0)
      return e.Fail(TEXTBURN_ERROR_ARGUMENT, "planes holds bits past TEXTBURN_PLANES_ALL");
    return paint(e);
  });
}

textburn_status PaintPlanes(textburn_caption* caption, const textburn_frame* frame,
                            std::uint32_t planes) {
  // The frame is dereferenced inside the lambda, which runs only after PaintingPlanes has found it
  // non-null. Moving *frame out of the lambda would dereference a null pointer before the check.
  return PaintingPlanes(caption, frame, planes,
                        [&](CaptionEngine& e) { return e.Paint(*frame, planes); });
}

textburn_status BlendPlanes(textburn_caption* caption, const textburn_frame* frame,
                            const textburn_image* images, std::size_t count, std::uint32_t planes) {
  // Only the frame and the planes are checked at this level; images and count reach the engine as
  // the caller gave them.
  return PaintingPlanes(caption, frame, planes, [&](CaptionEngine& e) {
    return e.BlendImages(*frame, images, count, planes);
  });
}

textburn_status BlendKeptPlanes(textburn_caption* caption, const textburn_frame* frame,
                                std::uint32_t planes) {
  // Takes no images: the engine blends those handed over earlier through
  // textburn_caption_keep_images.
  return PaintingPlanes(caption, frame, planes,
                        [&](CaptionEngine& e) { return e.BlendKeptImages(*frame, planes); });
}

}  // namespace

extern "C" {

// Null stands for every failure: the process is exiting, the engine could not be created, or
// something was thrown. The text Create puts in message is dropped, since without a handle
// textburn_caption_last_error has nowhere to read it from.
textburn_caption* textburn_caption_new(void) {
  const LibraryCall inside;
  if (!inside.open()) return nullptr;
  try {
    std::string message;
    auto engine = CaptionEngine::Create(&message);
    if (!engine) return nullptr;
    // The engine moves into the handle, which owns it from here until textburn_caption_free
    // deletes both.
    return new textburn_caption{std::move(engine)};
  } catch (...) {
    return nullptr;
  }
}

// A null caption is accepted, as deleting a null pointer does nothing. The LibraryCall outlives
// the delete, so the engine's teardown is counted too.
void textburn_caption_free(textburn_caption* caption) {
  const LibraryCall inside;
  // Once the process is exiting what the caption holds of fontconfig may be gone: it is left.
  if (inside.open()) delete caption;
}

// Makes no LibraryCall, so the message Guarded leaves when it refuses a call during exit can still
// be fetched.
const char* textburn_caption_last_error(const textburn_caption* caption) {
  return caption ? caption->engine->LastError() : "the caption handle is null";
}

// The lambda holds the arguments by reference. That works because Guarded runs it before returning
// and keeps no copy; a call stored for later would refer to dead parameters. The other setters
// rely on the same.
textburn_status textburn_caption_set_text(textburn_caption* caption, const char* utf8,
                                          size_t length) {
  return Guarded(caption, [&](CaptionEngine& e) { return e.SetText(utf8, length); });
}

textburn_status textburn_caption_set_markup(textburn_caption* caption, const char* markup,
                                            size_t length) {
  return Guarded(caption, [&](CaptionEngine& e) { return e.SetMarkup(markup, length); });
}

textburn_status textburn_caption_set_font(textburn_caption* caption, const char* pattern) {
  return Guarded(caption, [&](CaptionEngine& e) { return e.SetFont(pattern); });
}

textburn_status textburn_caption_set_font_file(textburn_caption* caption, const char* path,
                                               int32_t face_index) {
  return Guarded(caption, [&](CaptionEngine& e) { return e.SetFontFile(path, face_index); });
}

const char* textburn_caption_font_substitute(const textburn_caption* caption) {
  return caption ? caption->engine->Substitute() : nullptr;
}

textburn_status textburn_caption_set_size(textburn_caption* caption, double pixels) {
  return Guarded(caption, [&](CaptionEngine& e) { return e.SetSize(pixels); });
}

// C has ints where the engine wants bools: any non-zero value, negative ones included, counts as
// set.
textburn_status textburn_caption_set_style(textburn_caption* caption, int bold, int italic) {
  return Guarded(caption, [&](CaptionEngine& e) { return e.SetStyle(bold != 0, italic != 0); });
}

textburn_status textburn_caption_set_line_spacing(textburn_caption* caption, double factor) {
  return Guarded(caption, [&](CaptionEngine& e) { return e.SetLineSpacing(factor); });
}

textburn_status textburn_caption_set_wrap(textburn_caption* caption, textburn_wrap mode,
                                          int32_t width) {
  return Guarded(caption, [&](CaptionEngine& e) { return e.SetWrap(mode, width); });
}

textburn_status textburn_caption_set_letter_spacing(textburn_caption* caption, double pixels) {
  return Guarded(caption, [&](CaptionEngine& e) { return e.SetLetterSpacing(pixels); });
}

textburn_status textburn_caption_set_mono(textburn_caption* caption, int mono) {
  return Guarded(caption, [&](CaptionEngine& e) { return e.SetMono(mono != 0); });
}

textburn_status textburn_caption_set_fill(textburn_caption* caption, textburn_rgba colour) {
  return Guarded(caption, [&](CaptionEngine& e) { return e.SetFill(colour); });
}

textburn_status textburn_caption_set_outline(textburn_caption* caption, double width,
                                             textburn_rgba colour) {
  return Guarded(caption, [&](CaptionEngine& e) { return e.SetOutline(width, colour); });
}

textburn_status textburn_caption_set_shadow(textburn_caption* caption, int32_t dx, int32_t dy,
                                            textburn_rgba colour) {
  return Guarded(caption, [&](CaptionEngine& e) { return e.SetShadow(dx, dy, colour); });
}

textburn_status textburn_caption_set_box(textburn_caption* caption, int32_t padding,
                                         textburn_rgba colour, int per_line) {
  return Guarded(caption,
                 [&](CaptionEngine& e) { return e.SetBox(padding, colour, per_line != 0); });
}

textburn_status textburn_caption_set_anchor(textburn_caption* caption, textburn_anchor anchor) {
  return Guarded(caption, [&](CaptionEngine& e) { return e.SetAnchor(anchor); });
}

textburn_status textburn_caption_set_offset(textburn_caption* caption, int32_t dx, int32_t dy) {
  return Guarded(caption, [&](CaptionEngine& e) { return e.SetOffset(dx, dy); });
}

textburn_status textburn_caption_set_margins(textburn_caption* caption, int32_t left, int32_t top,
                                             int32_t right, int32_t bottom) {
  return Guarded(caption, [&](CaptionEngine& e) { return e.SetMargins(left, top, right, bottom); });
}

textburn_status textburn_caption_set_align(textburn_caption* caption, textburn_align align) {
  return Guarded(caption, [&](CaptionEngine& e) { return e.SetAlign(align); });
}

// The four expression setters share SetMotion and differ only in the property they name. They go
// through Guarded, so they are refused during exit, whereas textburn_caption_set_time is not.
textburn_status textburn_caption_set_x_expr(textburn_caption* caption, const char* expression) {
  return Guarded(caption,
                 [&](CaptionEngine& e) { return e.SetMotion(MotionProperty::kX, expression); });
}

textburn_status textburn_caption_set_y_expr(textburn_caption* caption, const char* expression) {
  return Guarded(caption,
                 [&](CaptionEngine& e) { return e.SetMotion(MotionProperty::kY, expression); });
}

textburn_status textburn_caption_set_alpha_expr(textburn_caption* caption, const char* expression) {
  return Guarded(caption,
                 [&](CaptionEngine& e) { return e.SetMotion(MotionProperty::kAlpha, expression); });
}

textburn_status textburn_caption_set_enable_expr(textburn_caption* caption,
                                                 const char* expression) {
  return Guarded(
      caption, [&](CaptionEngine& e) { return e.SetMotion(MotionProperty::kEnable, expression); });
}

textburn_status textburn_caption_set_position(textburn_caption* caption, double x, double y) {
  return Guarded(caption, [&](CaptionEngine& e) { return e.SetPosition(x, y); });
}

textburn_status textburn_caption_set_opacity(textburn_caption* caption, double opacity) {
  return Guarded(caption, [&](CaptionEngine& e) { return e.SetOpacity(opacity); });
}

textburn_status textburn_caption_set_phases(textburn_caption* caption, int32_t across,
                                            int32_t down) {
  return Guarded(caption, [&](CaptionEngine& e) { return e.SetPhases(across, down); });
}

// Goes straight to Painting, as the paints do, so stepping to a frame and painting it involves no
// LibraryCall and is not refused during exit.
textburn_status textburn_caption_set_time(textburn_caption* caption, int64_t frame,
                                          double seconds) {
  return Painting(caption, [&](CaptionEngine& e) { return e.SetTime(frame, seconds); });
}

// Needs the frame's size only, not a textburn_frame, so it can be asked before any pixels exist.
textburn_status textburn_caption_get_extent(textburn_caption* caption, int32_t frame_width,
                                            int32_t frame_height, textburn_rect* extent) {
  return Painting(caption,
                  [&](CaptionEngine& e) { return e.GetExtent(frame_width, frame_height, extent); });
}

textburn_status textburn_caption_get_block(textburn_caption* caption, int32_t frame_width,
                                           int32_t frame_height, textburn_rect* block) {
  return Painting(caption,
                  [&](CaptionEngine& e) { return e.GetBlock(frame_width, frame_height, block); });
}

// The same path as textburn_caption_paint_planes with every plane chosen; the full mask passes the
// plane check by definition.
textburn_status textburn_caption_paint(textburn_caption* caption, const textburn_frame* frame) {
  return PaintPlanes(caption, frame, TEXTBURN_PLANES_ALL);
}

textburn_status textburn_caption_paint_planes(textburn_caption* caption,
                                              const textburn_frame* frame, uint32_t planes) {
  return PaintPlanes(caption, frame, planes);
}

textburn_status textburn_caption_blend_images(textburn_caption* caption,
                                              const textburn_frame* frame,
                                              const textburn_image* images, size_t count) {
  return BlendPlanes(caption, frame, images, count, TEXTBURN_PLANES_ALL);
}

textburn_status textburn_caption_blend_images_planes(textburn_caption* caption,
                                                     const textburn_frame* frame,
                                                     const textburn_image* images, size_t count,
                                                     uint32_t planes) {
  return BlendPlanes(caption, frame, images, count, planes);
}

// Has neither frame nor planes to check, so it uses Painting directly and not PaintingPlanes.
textburn_status textburn_caption_keep_images(textburn_caption* caption,
                                             const textburn_image* images, size_t count) {
  return Painting(caption, [&](CaptionEngine& e) { return e.KeepImages(images, count); });
}

textburn_status textburn_caption_blend_kept_images(textburn_caption* caption,
                                                   const textburn_frame* frame) {
  return BlendKeptPlanes(caption, frame, TEXTBURN_PLANES_ALL);
}

textburn_status textburn_caption_blend_kept_images_planes(textburn_caption* caption,
                                                          const textburn_frame* frame,
                                                          uint32_t planes) {
  return BlendKeptPlanes(caption, frame, planes);
}

// Templates make no LibraryCall, here or in the functions below, so they are not refused during
// exit.
textburn_template* textburn_template_new(void) {
  try {
    return new textburn_template{};
  } catch (...) {
    return nullptr;
  }
}

void textburn_template_free(textburn_template* text) { delete text; }

// The pointer leads into the handle's own string: it holds until the next call that sets or clears
// the message, or until the template is freed. Callers that need the text longer must copy it.
const char* textburn_template_last_error(const textburn_template* text) {
  return text ? text->message.c_str() : "the template handle is null";
}

textburn_status textburn_template_parse(textburn_template* text, const char* utf8, size_t length) {
  // A null pointer is an error only when it claims to have bytes: null with length 5 is refused,
  // null with length 0 parses as the empty text. A null handle skips this block, which writes to
  // the message, and is turned away by GuardedTemplate.
  if (text && !utf8 && length > 0) {
    text->message = "text is null";
    return TEXTBURN_ERROR_ARGUMENT;
  }
  return GuardedTemplate(text, TEXTBURN_ERROR_TEXT,
                         [&](textburn::caption::TextTemplate& t, std::string* message) {
                           return t.Parse(utf8 ? utf8 : "", length, message);
                         });
}

textburn_status textburn_template_set_clock(textburn_template* text, int64_t rate_num,
                                            int64_t rate_den, const char* start_timecode,
                                            int drop_frame) {
  return GuardedTemplate(
      text, TEXTBURN_ERROR_ARGUMENT, [&](textburn::caption::TextTemplate& t, std::string* message) {
        return t.clock().Set(rate_num, rate_den, start_timecode, drop_frame != 0, message);
      });
}

textburn_status textburn_template_timecode_frame(textburn_template* text, const char* timecode,
                                                 int64_t* frame) {
  if (text && (!timecode || !frame)) {
    // When both pointers are null, the timecode is the one reported.
    text->message = timecode ? "frame is null" : "timecode is null";
    return TEXTBURN_ERROR_ARGUMENT;
  }
  return GuardedTemplate(text, TEXTBURN_ERROR_ARGUMENT,
                         [&](textburn::caption::TextTemplate& t, std::string* message) {
                           return t.clock().Frames(timecode, frame, message);
                         });
}

uint32_t textburn_template_fields(const textburn_template* text) {
  return text ? text->text.fields() : 0;
}

// For a null handle the answer is 1, room for the single '\0' that textburn_template_expand writes
// in that case.
size_t textburn_template_capacity(const textburn_template* text) {
  return text ? text->text.capacity() : 1;
}

// Both conversions use the clock that textburn_template_set_clock sets; a null handle gives
// TEXTBURN_TIME_NONE, in the frame direction too.
int64_t textburn_template_frame_time(const textburn_template* text, int64_t frame) {
  return text ? text->text.clock().FrameTime(frame) : TEXTBURN_TIME_NONE;
}

int64_t textburn_template_time_frames(const textburn_template* text, int64_t time) {
  return text ? text->text.clock().TimeFrames(time) : TEXTBURN_TIME_NONE;
}

size_t textburn_template_expand(const textburn_template* text,
                                const textburn_template_values* values, char* out,
                                size_t capacity) {
  if (!text || !values || !out) {
    // Leaves an empty string, so a caller that ignores the 0 does not read stale bytes. With a
    // capacity of 0 not even the terminator fits, and out is left untouched.
    if (out && capacity > 0) out[0] = '\0';
    return 0;
  }
  return text->text.Expand(*values, out, capacity);
}

const char* textburn_caption_version(void) { return TEXTBURN_CAPTION_VERSION; }

}  // extern "C"
