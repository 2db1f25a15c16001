// The per-frame paths of the element and the filter allocate nothing. The C allocator is
// replaced for the whole process (the element, the filter and the caption engine are shared
// libraries, so only symbol interposition reaches them), and counts only while a frame is in
// the plug-in on this thread. Built without the sanitizers, which own the allocator.
#include <dlfcn.h>
#include <frei0r.h>
#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
}

namespace {
thread_local bool counting = false;
thread_local unsigned long calls = 0;
}  // namespace

extern "C" {
void* malloc(size_t size) {
  if (counting) ++calls;
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  if (counting) ++calls;
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
  if (counting) ++calls;
  return __libc_realloc(block, size);
}
void free(void* block) { __libc_free(block); }
}

namespace {

class GstEnvironment : public testing::Environment {
 public:
  void SetUp() override { gst_init(nullptr, nullptr); }
};
const testing::Environment* const kGst = testing::AddGlobalTestEnvironment(new GstEnvironment);

struct Counting {
  Counting() {
    calls = 0;
    counting = true;
  }
  ~Counting() { counting = false; }
};

TEST(Allocations, CountingSeesTheLibrariesAllocations) {
  unsigned long seen;
  {
    Counting c;
    g_free(g_strdup("counted"));
    seen = calls;
  }
  EXPECT_GE(seen, 1u);
}

GstPadProbeReturn StartCounting(GstPad*, GstPadProbeInfo*, gpointer) {
  calls = 0;
  counting = true;
  return GST_PAD_PROBE_OK;
}

GstPadProbeReturn StopCounting(GstPad*, GstPadProbeInfo*, gpointer frame_calls) {
  counting = false;
  static_cast<std::vector<unsigned long>*>(frame_calls)->push_back(calls);
  return GST_PAD_PROBE_OK;
}

// From the frame's arrival at the element's sink pad to its departure at the source pad.
TEST(Allocations, ElementFramesAllocateNothing) {
  for (const char* format : {"I420", "BGRx", "P010_10LE"}) {
    GstHarness* h = gst_harness_new("textburn");
    ASSERT_NE(h, nullptr);
    g_object_set(h->element, "text", "CAM 2 | 10:24:56 | Hall B", "size", 30.0, "outline", 2.0,
                 "box", 4, "shadow-x", 2, "shadow-y", 2, nullptr);
    gchar* caps =
        g_strdup_printf("video/x-raw,format=%s,width=640,height=360,framerate=25/1", format);
    gst_harness_set_src_caps_str(h, caps);
    g_free(caps);
    std::vector<unsigned long> frame_calls;
    GstPad* sink = gst_element_get_static_pad(h->element, "sink");
    GstPad* src = gst_element_get_static_pad(h->element, "src");
    gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_BUFFER, StartCounting, nullptr, nullptr);
    gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_BUFFER, StopCounting, &frame_calls, nullptr);
    GstBuffer* frame = gst_harness_create_buffer(h, 640 * 360 * 4);
    for (int i = 0; i < 20; ++i) {
      GstBuffer* in = gst_buffer_copy_deep(frame);
      GST_BUFFER_PTS(in) = i * GST_SECOND / 25;
      gst_buffer_unref(gst_harness_push_and_pull(h, in));
    }
    gst_buffer_unref(frame);
    ASSERT_EQ(frame_calls.size(), 20u);
    // The first frame hands the settings to the engine; after that only painting.
    for (size_t i = 1; i < frame_calls.size(); ++i) {
      EXPECT_EQ(frame_calls[i], 0u) << format << " frame " << i;
    }
    gst_object_unref(sink);
    gst_object_unref(src);
    gst_harness_teardown(h);
  }
}

TEST(Allocations, Frei0rUpdateAndUnchangedParametersAllocateNothing) {
  void* filter = dlopen(TEXTBURN_FREI0R_FILTER, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(filter, nullptr) << dlerror();
  auto construct =
      reinterpret_cast<f0r_instance_t (*)(unsigned, unsigned)>(dlsym(filter, "f0r_construct"));
  auto destruct = reinterpret_cast<void (*)(f0r_instance_t)>(dlsym(filter, "f0r_destruct"));
  auto set = reinterpret_cast<void (*)(f0r_instance_t, f0r_param_t, int)>(
      dlsym(filter, "f0r_set_param_value"));
  auto update = reinterpret_cast<void (*)(f0r_instance_t, double, const uint32_t*, uint32_t*)>(
      dlsym(filter, "f0r_update"));
  ASSERT_TRUE(construct && destruct && set && update);
  f0r_instance_t inst = construct(640, 360);
  ASSERT_NE(inst, nullptr);
  f0r_param_string text = const_cast<char*>("CAM 2 | 10:24:56 | Hall B");
  f0r_param_string font = const_cast<char*>("DejaVu Sans");
  double size = 30, outline = 2, box = 1;
  f0r_param_color_t colour = {1.0f, 0.5f, 0.0f};
  double x = 0.5, y = 0.9;
  auto set_all = [&] {
    set(inst, &text, 0);
    set(inst, &font, 1);
    set(inst, &size, 2);
    set(inst, &colour, 3);
    set(inst, &x, 5);
    set(inst, &y, 6);
    set(inst, &outline, 8);
    set(inst, &box, 10);
  };
  set_all();
  std::vector<uint32_t> in(640 * 360, 0x80402010u), out(in.size());
  update(inst, 0.0, in.data(), out.data());
  for (int i = 0; i < 10; ++i) {
    unsigned long seen;
    {
      Counting c;
      set_all();  // as hosts that set every parameter before every frame do
      update(inst, i / 25.0, in.data(), out.data());
      update(inst, i / 25.0, out.data(), out.data());
      seen = calls;
    }
    EXPECT_EQ(seen, 0u) << "frame " << i;
  }
  destruct(inst);
  dlclose(filter);
}

}  // namespace
