/* Counts how often a program has the caption library paint each plane of a frame: preloaded
 * (LD_PRELOAD) in front of libtextburn-caption, it counts every paint and passes it on. At exit
 * it writes the counts of planes 0, 1 and 2 on one line to the file TEXTBURN_PAINT_COUNTS
 * names. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "textburn/caption.h"

/* Each wrapper below carries the name of a library function, so the program's call lands here
   first, is added to these counters, and then goes on with the same arguments to the next
   definition of that name, whose status is returned unchanged. The counters are the only state the
   wrappers share, and they are raised atomically so that calls from several threads lose nothing.
   Counting comes before the real call, so a paint that fails is counted too. */
static unsigned long long counts[3];

/* The function `name` of the library after this one, into the function pointer at `function`
 * (copied, since ISO C has no conversion from dlsym's object pointer). */
static void Next(const char* name, void* function, size_t size) {
  /* RTLD_NEXT, which needs _GNU_SOURCE defined before the headers, starts the search after this
     library. An ordinary lookup could find the wrapper itself and recurse without end. */
  void* next = dlsym(RTLD_NEXT, name);
  if (!next || size != sizeof next) {
    fprintf(stderr, "paint_counter: no %s after this library\n", name);
    /* Without the real function the paint cannot be passed on. abort skips destructors, so no
       counts are written either. */
    abort();
  }
  memcpy(function, &next, size);
}

/* A null frame or a format without info counts nothing, but the wrapper still passes the call on,
   so the library gives its own answer. */
static void Count(const textburn_frame* frame, uint32_t planes) {
  const textburn_format_info* info = frame ? textburn_format_get_info(frame->format) : NULL;
  if (!info) return;
  /* The shift binds tighter than the &, so a mask of 5 counts planes 0 and 2. Bits above the
     format's planes are ignored, which lets TEXTBURN_PLANES_ALL serve any format; the plane count
     must stay within the three counters. */
  for (int p = 0; p < info->planes; ++p)
    if (planes >> p & 1u) __atomic_add_fetch(&counts[p], 1, __ATOMIC_RELAXED);
}

textburn_status textburn_caption_paint(textburn_caption* caption, const textburn_frame* frame) {
  typedef textburn_status (*Paint)(textburn_caption*, const textburn_frame*);
  Count(frame, TEXTBURN_PLANES_ALL);
  Paint next;
  Next("textburn_caption_paint", &next, sizeof next);
  return next(caption, frame);
}

textburn_status textburn_caption_paint_planes(textburn_caption* caption,
                                              const textburn_frame* frame, uint32_t planes) {
  typedef textburn_status (*Paint)(textburn_caption*, const textburn_frame*, uint32_t);
  Count(frame, planes);
  Paint next;
  Next("textburn_caption_paint_planes", &next, sizeof next);
  return next(caption, frame, planes);
}

textburn_status textburn_caption_blend_images(textburn_caption* caption,
                                              const textburn_frame* frame,
                                              const textburn_image* images, size_t count) {
  typedef textburn_status (*Blend)(textburn_caption*, const textburn_frame*, const textburn_image*,
                                   size_t);
  /* One call adds one to each plane, however many images it blends. */
  Count(frame, TEXTBURN_PLANES_ALL);
  Blend next;
  Next("textburn_caption_blend_images", &next, sizeof next);
  return next(caption, frame, images, count);
}

textburn_status textburn_caption_blend_images_planes(textburn_caption* caption,
                                                     const textburn_frame* frame,
                                                     const textburn_image* images, size_t count,
                                                     uint32_t planes) {
  typedef textburn_status (*Blend)(textburn_caption*, const textburn_frame*, const textburn_image*,
                                   size_t, uint32_t);
  Count(frame, planes);
  Blend next;
  Next("textburn_caption_blend_images_planes", &next, sizeof next);
  return next(caption, frame, images, count, planes);
}

textburn_status textburn_caption_blend_kept_images(textburn_caption* caption,
                                                   const textburn_frame* frame) {
  typedef textburn_status (*Blend)(textburn_caption*, const textburn_frame*);
  Count(frame, TEXTBURN_PLANES_ALL);
  Blend next;
  Next("textburn_caption_blend_kept_images", &next, sizeof next);
  return next(caption, frame);
}

textburn_status textburn_caption_blend_kept_images_planes(textburn_caption* caption,
                                                          const textburn_frame* frame,
                                                          uint32_t planes) {
  typedef textburn_status (*Blend)(textburn_caption*, const textburn_frame*, uint32_t);
  Count(frame, planes);
  Blend next;
  Next("textburn_caption_blend_kept_images_planes", &next, sizeof next);
  return next(caption, frame, planes);
}

/* Runs on a normal exit or when the library is unloaded, not after _exit or a fatal signal. */
__attribute__((destructor)) static void WriteCounts(void) {
  const char* path = getenv("TEXTBURN_PAINT_COUNTS");
  if (!path) return;
  /* Mode w empties the file, so of several processes given the same path the last to open it
     replaces the earlier counts. */
  FILE* out = fopen(path, "w");
  if (!out) return;
  fprintf(out, "%llu %llu %llu\n", counts[0], counts[1], counts[2]);
  fclose(out);
}
