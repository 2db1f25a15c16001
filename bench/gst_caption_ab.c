/* The textburn element's cost inside one running pipeline: videotestsrc ! textburn ! fakesink,
 * its caption switched on and off every BLOCK frames, each frame's arrival at the sink timed.
 * Both states meet the same process, buffers and machine, a few dozen frames apart, so that
 * the host's noise falls on both alike; the element is in the pipeline in both, painting only
 * when on.
 *
 *   textburn_gst_caption_ab [--format F] [--frames N] [--block B] [--pattern P] [--text T]
 *
 * Prints the median frame time of the blocks with the caption and of those without it (each
 * block's first frame left out: the switch takes effect there), and the median of each pair of
 * neighbouring blocks' ratio, off over on: the pipeline's frame rate with the caption against
 * without it. GST_PLUGIN_PATH must find the element. */
#include <gst/gst.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
  GstElement* caption;
  const char* text;
  guint block;
  guint frames;
  guint seen;
  gint64* arrival; /* one per frame */
} Run;

static void on_handoff(GstElement* sink, GstBuffer* buffer, GstPad* pad, gpointer data) {
  (void)sink;
  (void)buffer;
  (void)pad;
  Run* run = data;
  if (run->seen < run->frames) run->arrival[run->seen] = g_get_monotonic_time();
  ++run->seen;
  /* Blocks alternate on, off, on, ...; the next block's state is set after its first frame's
   * predecessor, so that it holds from that frame on. */
  if (run->seen % run->block == 0) {
    const gboolean next_on = (run->seen / run->block) % 2 == 0;
    g_object_set(run->caption, "text", next_on ? run->text : "", NULL);
  }
}

static int compare_doubles(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

static double median(double* values, size_t count) {
  qsort(values, count, sizeof *values, compare_doubles);
  return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

int main(int argc, char** argv) {
  const char* format = "BGRx";
  const char* pattern = "smpte";
  const char* text = "CAM 2 | 2024-05-17 10:24:56.120 | Hall B";
  guint frames = 3000, block = 30;
  for (int i = 1; i < argc; ++i) {
    const char* value = i + 1 < argc ? argv[i + 1] : NULL;
    if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
      printf("usage: %s [--format F] [--frames N] [--block B] [--pattern P] [--text T]\n", argv[0]);
      return 0;
    }
    if (value == NULL) {
      fprintf(stderr, "textburn_gst_caption_ab: %s needs a value\n", argv[i]);
      return 2;
    }
    if (strcmp(argv[i], "--format") == 0) {
      format = value;
    } else if (strcmp(argv[i], "--pattern") == 0) {
      pattern = value;
    } else if (strcmp(argv[i], "--text") == 0) {
      text = value;
    } else if (strcmp(argv[i], "--frames") == 0) {
      frames = (guint)strtoul(value, NULL, 10);
    } else if (strcmp(argv[i], "--block") == 0) {
      block = (guint)strtoul(value, NULL, 10);
    } else {
      fprintf(stderr, "textburn_gst_caption_ab: unknown option %s\n", argv[i]);
      return 2;
    }
    ++i;
  }
  if (block < 3 || frames < 4 * block) {
    fprintf(stderr,
            "textburn_gst_caption_ab: need --block of at least 3 and --frames of at least "
            "four blocks\n");
    return 2;
  }
  gst_init(&argc, &argv);
  gchar* description = g_strdup_printf(
      "videotestsrc num-buffers=%u pattern=%s ! video/x-raw,format=%s,width=1920,height=1080,"
      "framerate=30/1 ! textburn name=caption font=\"DejaVu Sans\" size=48 deltax=16 deltay=16 ! "
      "fakesink name=sink sync=false signal-handoffs=true",
      frames, pattern, format);
  GError* error = NULL;
  GstElement* pipeline = gst_parse_launch(description, &error);
  g_free(description);
  if (pipeline == NULL) {
    fprintf(stderr, "textburn_gst_caption_ab: %s\n", error ? error->message : "no pipeline");
    return 1;
  }
  Run run = {0};
  run.caption = gst_bin_get_by_name(GST_BIN(pipeline), "caption");
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
  if (run.caption == NULL || sink == NULL) {
    fprintf(stderr, "textburn_gst_caption_ab: no textburn element (is GST_PLUGIN_PATH set?)\n");
    return 1;
  }
  run.text = text;
  run.block = block;
  run.frames = frames;
  run.arrival = g_new0(gint64, frames);
  g_object_set(run.caption, "text", text, NULL);
  g_signal_connect(sink, "handoff", G_CALLBACK(on_handoff), &run);

  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* message =
      gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE, GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
  const gboolean failed = message == NULL || GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
  if (message) gst_message_unref(message);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  if (failed || run.seen < frames) {
    fprintf(stderr, "textburn_gst_caption_ab: the pipeline failed after %u frames\n", run.seen);
    return 1;
  }

  /* Frame time of each block but the first pair (start-up), from the arrival of its first frame
   * (the first in the new state) to that of its last. */
  const guint blocks = frames / block;
  double* on = g_new0(double, blocks);
  double* off = g_new0(double, blocks);
  double* ratios = g_new0(double, blocks);
  size_t ons = 0, offs = 0, pairs = 0;
  double previous_on = 0;
  for (guint b = 2; b < blocks; ++b) {
    const guint first = b * block, last = first + block - 1;
    const double per_frame = (double)(run.arrival[last] - run.arrival[first]) / (block - 1);
    if (b % 2 == 0) {
      on[ons++] = per_frame;
      previous_on = per_frame;
    } else {
      off[offs++] = per_frame;
      ratios[pairs++] = per_frame / previous_on;
    }
  }
  const double median_on = median(on, ons);
  const double median_off = median(off, offs);
  printf(
      "%s %s, %u frames in blocks of %u: frame time with the caption %.1f us, without %.1f us "
      "(medians of %zu and %zu blocks); fps with / without: %.3f (median of %zu pairs)\n",
      pattern, format, frames, block, median_on, median_off, ons, offs, median(ratios, pairs),
      pairs);
  g_free(on);
  g_free(off);
  g_free(ratios);
  g_free(run.arrival);
  gst_object_unref(sink);
  gst_object_unref(run.caption);
  gst_object_unref(pipeline);
  return 0;
}
