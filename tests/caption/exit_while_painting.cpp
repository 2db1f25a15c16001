// A host that ends the process while other threads are inside the caption library, as a
// player closing mid-clip does: threads loop over new, set_font, set_text, paint and free
// while the main thread calls exit(). Run many times, each in a child process, with the exit
// at a different moment; every child must end with status 0, never a crash, and a child that
// loaded the font configuration must have freed it at exit: the closing waits for the calls
// inside, and gives up (leaving it to the process) only for a call stuck past its deadline,
// which none of these is.
//
// Usage: exit_while_painting [RUNS]
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "textburn/caption.h"

// What the threads hold when the process exits stays theirs (the library refuses to free a
// caption once closing): not a leak to report under LeakSanitizer.
extern "C" __attribute__((visibility("default"))) int __lsan_is_turned_off() { return 1; }

// The child's end of a pipe to the parent, told 'L' when the library loads the configuration
// and 'F' when it frees it: the library's calls of the two come here (the program exports them
// ahead of fontconfig's own), and go on to fontconfig's.
static int g_report = -1;

extern "C" __attribute__((visibility("default"))) void* FcInitLoadConfigAndFonts() {
  static const auto load =
      reinterpret_cast<void* (*)()>(dlsym(RTLD_NEXT, "FcInitLoadConfigAndFonts"));
  void* config = load();
  if (config && g_report >= 0 && write(g_report, "L", 1) != 1) std::_Exit(4);
  return config;
}

extern "C" __attribute__((visibility("default"))) void FcConfigDestroy(void* config) {
  static const auto destroy =
      reinterpret_cast<void (*)(void*)>(dlsym(RTLD_NEXT, "FcConfigDestroy"));
  if (g_report >= 0 && write(g_report, "F", 1) != 1) std::_Exit(4);
  destroy(config);
}

namespace {

constexpr int kThreads = 8;

[[noreturn]] void PaintUntilExit(int run, int report) {
  g_report = report;
  for (int t = 0; t < kThreads; ++t)
    std::thread([t] {
      const char* fonts[] = {"DejaVu Sans", "Liberation Serif", "DejaVu Serif:bold",
                             "No Such Family"};
      const char* texts[] = {"Closing time", "Fermeture 中文", "Закрытие ไทย", "שלום 12:00"};
      std::vector<std::uint8_t> pixels(160 * 40 * 4);
      textburn_frame frame;
      textburn_frame_init(&frame);
      frame.width = 160;
      frame.height = 40;
      frame.plane[0] = pixels.data();
      frame.stride[0] = 160 * 4;
      for (unsigned i = 0;; ++i) {
        textburn_caption* caption = textburn_caption_new();
        if (!caption) continue;
        // Fonts changed every time, so that fontconfig is matching and sorting fallbacks.
        textburn_caption_set_font(caption, fonts[(i + unsigned(t)) % 4]);
        textburn_caption_set_size(caption, 10 + (i * 7 + unsigned(t)) % 30);
        const char* text = texts[(i + 2 * unsigned(t)) % 4];
        textburn_caption_set_text(caption, text, std::strlen(text));
        textburn_caption_paint(caption, &frame);
        textburn_caption_free(caption);
      }
    }).detach();
  // Between 20 and 300 ms: early ones land while the configuration is being loaded.
  std::this_thread::sleep_for(std::chrono::milliseconds(20 + (run * 37) % 280));
  std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  int abnormal = 0, loaded = 0, kept = 0;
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
    if (child == 0) PaintUntilExit(run, report[1]);
    close(report[1]);
    std::string told;
    char byte;
    while (read(report[0], &byte, 1) == 1) told += byte;
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (told.find('L') != std::string::npos) {
      ++loaded;
      if (told.find('F') == std::string::npos) {
        ++kept;
        std::printf("run %d: the configuration was not freed at exit\n", run);
      }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
    ++abnormal;
    if (WIFSIGNALED(status))
      std::printf("run %d: killed by signal %d (%s)\n", run, WTERMSIG(status),
                  strsignal(WTERMSIG(status)));
    else
      std::printf("run %d: exit status %d\n", run, WEXITSTATUS(status));
  }
  std::printf("%d runs, %d ended abnormally; %d loaded the configuration, %d of them kept it\n",
              runs, abnormal, loaded, kept);
  return abnormal == 0 && kept == 0 && loaded > 0 ? 0 : 1;
}
