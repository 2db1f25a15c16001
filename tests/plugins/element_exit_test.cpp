// The element in a program that ends mid-clip, as a player closing does: a pipeline plays
// while a probe on the element's sink pad changes the font on every frame (so that fontconfig
// is matching and sorting fallbacks on the streaming thread), and the program exits while it
// plays, without stopping the pipeline. Run many times, each in a child process exiting at
// another moment; every child must end with status 0, never a crash, and frames must have
// flowed through the element before the exit in most runs (else the test shows nothing).
//
// Usage: textburn_element_exit_while_playing [RUNS]
#include <gst/gst.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

// What the streaming threads hold when the process exits stays theirs: not a leak to report
// under LeakSanitizer.
extern "C" __attribute__((visibility("default"))) int __lsan_is_turned_off() { return 1; }

namespace {

std::atomic<unsigned> g_frames{0};

GstPadProbeReturn ChangeFont(GstPad*, GstPadProbeInfo*, gpointer element) {
  static const char* const kFonts[] = {"DejaVu Sans", "Liberation Serif", "DejaVu Serif:bold",
                                       "No Such Family"};
  g_object_set(element, "font", kFonts[g_frames++ % 4], nullptr);
  return GST_PAD_PROBE_OK;
}

// The frames seen before the exit are written to `report` just before it.
[[noreturn]] void PlayUntilExit(int run, int report) {
  gst_init(nullptr, nullptr);
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(
      "videotestsrc ! video/x-raw,format=I420,width=320,height=180,framerate=25/1 ! "
      "textburn name=t text=\"Closing time 中文 ไทย %{frame}\" size=24 outline=1 ! "
      "fakesink sync=false",
      &error);
  if (!pipeline || error) {
    std::fprintf(stderr, "run %d: %s\n", run, error ? error->message : "no pipeline");
    std::_Exit(3);
  }
  GstElement* caption = gst_bin_get_by_name(GST_BIN(pipeline), "t");
  GstPad* sink = gst_element_get_static_pad(caption, "sink");
  gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_BUFFER, ChangeFont, caption, nullptr);
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    std::fprintf(stderr, "run %d: the pipeline does not play\n", run);
    std::_Exit(3);
  }
  // Between 20 and 300 ms: early ones land while the engine is still being made and the font
  // configuration loaded.
  std::this_thread::sleep_for(std::chrono::milliseconds(20 + (run * 37) % 280));
  const unsigned frames = g_frames;
  if (write(report, &frames, sizeof frames) != sizeof frames) std::_Exit(4);
  std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  int abnormal = 0, played = 0;
  for (int run = 0; run < runs; ++run) {
    int report[2];
    if (pipe(report) != 0) {
      std::perror("pipe");
      return 2;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
      std::perror("fork");
      return 2;
    }
    if (child == 0) PlayUntilExit(run, report[1]);
    close(report[1]);
    unsigned frames = 0;
    if (read(report[0], &frames, sizeof frames) == sizeof frames && frames > 0) ++played;
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
    ++abnormal;
    if (WIFSIGNALED(status))
      std::printf("run %d: killed by signal %d (%s)\n", run, WTERMSIG(status),
                  strsignal(WTERMSIG(status)));
    else
      std::printf("run %d: exit status %d\n", run, WEXITSTATUS(status));
  }
  std::printf("%d runs, %d ended abnormally, %d with frames through the element\n", runs, abnormal,
              played);
  return abnormal == 0 && played > runs / 2 ? 0 : 1;
}
