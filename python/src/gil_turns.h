// The GIL released around a call into the library, and taken back without sleeping where that
// can be helped.
//
// Threads that each paint their own captions hand the GIL to one another tens of thousands of
// times a second. A thread coming back from a paint while another holds the GIL sleeps in the
// interpreter until that one lets go and wakes it, and on a busy machine the wake-up can take
// as long as half a paint, during which the GIL may well be free. So the package notes when one of
// its threads takes the GIL back after a call, until it lets go again at its next call. A thread
// coming back meanwhile claims the next turn and spins (a few microseconds, the Python between two
// calls) until the holder lets go, and only then asks for the GIL, which is then free. A holder
// that does not come back soon (it does something else in Python) is waited for a bounded time
// only, then the interpreter decides.
#ifndef TEXTBURN_PYTHON_GIL_TURNS_H
#define TEXTBURN_PYTHON_GIL_TURNS_H

#include <Python.h>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace textburn::python {

class WithoutGil {
 public:
  WithoutGil() {
    // This thread holds the GIL: whatever the note says is about it or out of date.
    holderSince_.store(0, std::memory_order_relaxed);
    state_ = PyEval_SaveThread();
  }
  ~WithoutGil() {
    WaitForTurn();
    PyEval_RestoreThread(state_);
    holderSince_.store(Now(), std::memory_order_relaxed);
  }
  WithoutGil(const WithoutGil&) = delete;
  WithoutGil& operator=(const WithoutGil&) = delete;

 private:
  // Longer than the Python a thread runs between two paints, shorter than a paint.
  static constexpr std::int64_t kLongestWaitNs = 40000;

  static std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  // Claims the next turn once no thread of the package is known to hold the GIL; gives up after
  // the longest wait, when the interpreter's own queue decides.
  static void WaitForTurn() {
    const std::int64_t start = Now();
    for (std::int64_t now = start; now - start < kLongestWaitNs; now = Now()) {
      std::int64_t since = holderSince_.load(std::memory_order_relaxed);
      if (since == 0 || now - since > kLongestWaitNs) {
        if (holderSince_.compare_exchange_weak(since, now, std::memory_order_relaxed)) return;
        continue;
      }
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
  }

  // When a thread of the package took the GIL back or claimed it next; 0 for no such thread.
  static inline std::atomic<std::int64_t> holderSince_{0};
  PyThreadState* state_;
};

}  // namespace textburn::python

#endif
