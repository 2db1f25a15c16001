// The number of calls inside the stand-in, counted without a cache line that every thread
// writes: each call adds to and takes from a counter of its own thread's (one of 64 on lines
// of their own), and only the closing, once, adds the counters up. One shared counter costs
// 8 threads that share nothing else a cache miss on every entry and exit of every call.
//
// Both counting and reading are sequentially consistent: a call adds itself, then looks at the
// closing flag; the closing sets the flag, then reads the counters. Of the two, at least one
// sees the other, so a call either sees the flag and leaves, or is seen. Trivially
// destructible, so that it stays usable however late a call comes.
#ifndef TEXTBURN_PLATFORM_STANDIN_CALL_COUNT_H
#define TEXTBURN_PLATFORM_STANDIN_CALL_COUNT_H

#include <atomic>
#include <cstddef>

namespace textburn::standin {

class CallCount {
 public:
  static constexpr std::size_t kCounters = 64;

  void Enter() { Mine().fetch_add(1); }
  void Leave() { Mine().fetch_sub(1); }

  // Exact when no call enters meanwhile; a counter is never below zero, since a thread leaves
  // through the counter it entered by.
  long Inside() const {
    long sum = 0;
    for (const Counter& counter : counters_) sum += counter.count.load();
    return sum;
  }

 private:
  struct alignas(64) Counter {
    std::atomic<long> count;
  };

  std::atomic<long>& Mine() {
    thread_local const std::size_t mine = next_.fetch_add(1, std::memory_order_relaxed) % kCounters;
    return counters_[mine].count;
  }

  Counter counters_[kCounters] = {};
  std::atomic<std::size_t> next_{0};
};

}  // namespace textburn::standin

#endif
