// Many threads, each with objects of its own, measuring and preparing at once: every mask must
// come out as it does on one thread. Run under ThreadSanitizer too, where it also shows that
// the threads share no state without a lock.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/standin/standin.h"
#include "standin/standin_fixture.h"

namespace textburn::test {
namespace {

struct Job {
  std::string text;
  LOGFONTA font;
};

// Shared descriptions (one font used by every thread, so its glyphs are read side by side)
// and ones of each thread's own (opened while others draw).
std::vector<Job> Jobs(int thread) {
  return {
      {"Shared face, shared glyphs", Font("DejaVu Sans", -18)},
      {"Bold serif " + std::to_string(thread), Font("Liberation Serif", -20, FW_BOLD)},
      {"Own size " + std::to_string(thread), Font("DejaVu Sans Mono", -(9 + thread))},
      {"Glyphs @#%&{} not yet rendered", Font("Liberation Sans", -(30 + thread % 3))},
  };
}

TEST(StandinThreads, ObjectsOfTheirOwnGiveTheSameMasksAsOneThread) {
  constexpr int kThreads = 16;
  constexpr int kRounds = 12;
  // What one thread alone makes of each job, before any other thread runs.
  std::vector<std::vector<Rendered>> expected(kThreads);
  std::vector<std::vector<SIZE>> extents(kThreads);
  for (int t = 0; t < kThreads; ++t)
    for (const Job& job : Jobs(t)) {
      expected[t].push_back(Render(job.text, &job.font));
      ASSERT_EQ(expected[t].back().prepared, 1) << job.text;
      extents[t].push_back(Measure(job.text, job.font));
    }

  std::atomic<int> mismatches{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      const std::vector<Job> jobs = Jobs(t);
      for (int round = 0; round < kRounds; ++round)
        for (std::size_t j = 0; j < jobs.size(); ++j) {
          const Rendered got = Render(jobs[j].text, &jobs[j].font);
          const SIZE size = Measure(jobs[j].text, jobs[j].font);
          if (got.prepared != 1 || got.bits != expected[t][j].bits ||
              got.width != expected[t][j].width || size.cx != extents[t][j].cx ||
              size.cy != extents[t][j].cy)
            ++mismatches;
        }
    });
  go.store(true);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  const standin::LiveObjects live = standin::CountLiveObjects();
  EXPECT_EQ(live.dcs + live.fonts + live.bitmaps, 0);
}

}  // namespace
}  // namespace textburn::test
