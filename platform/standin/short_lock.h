// A lock for critical sections of a few dozen instructions (a hash lookup, a counter), taken
// by many threads many times per Prepare. A waiter spins briefly instead of sleeping in the
// kernel: handing a std::mutex from thread to thread through futex wake-ups costs more than
// the sections it guards.
#ifndef TEXTBURN_PLATFORM_STANDIN_SHORT_LOCK_H
#define TEXTBURN_PLATFORM_STANDIN_SHORT_LOCK_H

#include <atomic>
#include <thread>

namespace textburn::standin {

class ShortLock {
 public:
  void lock() {
    for (int spins = 0; held_.exchange(true, std::memory_order_acquire); ++spins) {
      while (held_.load(std::memory_order_relaxed)) {
        if (++spins > 64) {
          std::this_thread::yield();  // the holder may have been preempted
          spins = 0;
        }
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
      }
    }
  }
  void unlock() { held_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> held_{false};
};

}  // namespace textburn::standin

#endif
