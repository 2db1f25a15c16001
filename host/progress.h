// The progress line of `video` and `burn` on standard error ("\rtextburn: frame N, F fps"),
// at most four times a second, and the run's time for the summary.
#ifndef TEXTBURN_HOST_PROGRESS_H
#define TEXTBURN_HOST_PROGRESS_H

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace textburn::host {

struct Progress {
  bool shown;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastShown = start;

  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  void Update(std::int64_t frames, bool force) {
    if (!shown) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastShown < std::chrono::milliseconds(250)) return;
    lastShown = now;
    const double seconds = Seconds();
    std::fprintf(stderr, "\rtextburn: frame %lld, %.1f fps", static_cast<long long>(frames),
                 seconds > 0 ? static_cast<double>(frames) / seconds : 0.0);
    std::fflush(stderr);
  }
};

}  // namespace textburn::host

#endif
