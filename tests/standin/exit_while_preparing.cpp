// A host that ends the process while other threads are inside Prepare, as a player closing
// mid-clip does: threads loop over create, SetFont, Prepare, Process and destroy on the shared
// library while the main thread calls exit(). Run many times, each in a child process, with
// the exit at a different moment; every child must end with status 0, never a crash.
//
// Usage: exit_while_preparing [RUNS]   or   exit_while_preparing --once RUN (no child)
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

#include "textburn/textburn.h"

namespace {

constexpr int kThreads = 8;

[[noreturn]] void PrepareUntilExit(int run) {
  void* library = dlopen(TEXTBURN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "%s\n", dlerror());
    std::_Exit(3);
  }
  auto create = reinterpret_cast<CreateIFunction>(dlsym(library, "createI"));
  for (int t = 0; t < kThreads; ++t)
    std::thread([create, t] {
      const std::int32_t width = 96, height = 40;
      const std::uint16_t bits = 24;
      std::vector<std::uint8_t> frame(std::size_t(width) * height * 3);
      const char* faces[] = {"DejaVu Sans", "Liberation Serif", "Liberation Mono"};
      for (unsigned i = 0;; ++i) {
        textburn::OverlayInterface* overlay = create();
        if (!overlay) continue;
        overlay->SetFrameFormat(&width, &height, &bits);
        overlay->SetPixelFormat(textburn::Rgb24);
        overlay->SetText("Closing time", 12);
        LOGFONTA font{};
        // New sizes keep the font cache matching and opening faces, not only finding them.
        font.lfHeight = -int(8 + (i * 7 + unsigned(t)) % 40);
        std::strcpy(font.lfFaceName, faces[(i + unsigned(t)) % 3]);
        overlay->SetFont(font);
        if (overlay->Prepare()) overlay->Process(frame.data());
        textburn::DestroyOverlay(overlay);
      }
    }).detach();
  // Between 50 and 400 ms: early ones land while the first faces are being opened.
  std::this_thread::sleep_for(std::chrono::milliseconds(50 + (run * 137) % 350));
  std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--once") == 0) PrepareUntilExit(std::atoi(argv[2]));
  const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  int abnormal = 0;
  for (int run = 0; run < runs; ++run) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
      std::perror("fork");
      return 2;
    }
    if (child == 0) PrepareUntilExit(run);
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
  std::printf("%d runs, %d ended abnormally\n", runs, abnormal);
  return abnormal == 0 ? 0 : 1;
}
