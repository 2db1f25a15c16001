// What a caption may cost in memory: a text or a look past the engine's limits is refused before
// it takes more room than one within them, and a refused one leaves none behind. Each case runs
// in a child process of its own, whose peak resident size it reports.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "caption_fixture.h"

namespace textburn::test {
namespace {

// A field of /proc/self/status in KiB.
long StatusKiB(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  long value = -1;
  const std::size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, field, length) == 0 && line[length] == ':')
      value = std::atol(line + length + 1);
  std::fclose(status);
  return value;
}

struct Growth {
  bool reported = false;
  long peak = 0;    // KiB the peak resident size passed the size at the start
  long kept = 0;    // KiB still resident at the end, past the size at the start
  int status = -1;  // what the body returned
};

// Runs `body` in a child process. Its start is measured after `setUp`, its end after `body`.
Growth Measure(const std::function<void()>& setUp, const std::function<int()>& body) {
  int pipe[2];
  if (::pipe(pipe) != 0) return {};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    ::close(pipe[0]);
    setUp();
    // The peak so far is the parent's at the fork: start from what is resident now.
    std::FILE* reset = std::fopen("/proc/self/clear_refs", "w");
    if (reset) {
      std::fputs("5", reset);  // resets the peak resident size to the present one
      std::fclose(reset);
    }
    const long start = StatusKiB("VmRSS");
    Growth growth;
    growth.reported = true;
    growth.status = body();
    growth.peak = StatusKiB("VmHWM") - start;
    growth.kept = StatusKiB("VmRSS") - start;
    const ssize_t written = ::write(pipe[1], &growth, sizeof growth);
    ::_exit(written == static_cast<ssize_t>(sizeof growth) ? 0 : 1);
  }
  ::close(pipe[1]);
  Growth growth;
  if (child < 0 || ::read(pipe[0], &growth, sizeof growth) != static_cast<ssize_t>(sizeof growth))
    growth = Growth{};
  ::close(pipe[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  return growth;
}

struct Costly {
  const char* name;
  double size;
  double spacing;
  int perLineBox;  // -1: no box
  std::function<std::string()> text;
  textburn_status status;
  long peakKiB;  // the most the peak may grow
};

// Cases print as their names.
void PrintTo(const Costly& c, std::ostream* os) { *os << c.name; }

class Costs : public ::testing::TestWithParam<Costly> {};

TEST_P(Costs, StayWithinTheirBoundAndARefusalKeepsNothing) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer's allocator keeps what is freed: sizes are its own";
#endif
  const Costly& c = GetParam();
  CaptionHandle caption;
  std::string text;
  const Growth growth = Measure(
      [&] {
        caption = MakeCaption("Before", c.size);
        textburn_caption_set_line_spacing(caption.get(), c.spacing);
        if (c.perLineBox >= 0) textburn_caption_set_box(caption.get(), 0, 0x000000FF, c.perLineBox);
        text = c.text();
      },
      [&] {
        const textburn_status status =
            textburn_caption_set_text(caption.get(), text.data(), text.size());
        std::string().swap(text);
        if (SetText(caption.get(), "short") != "") return -1;
        return static_cast<int>(status);
      });
  ASSERT_TRUE(growth.reported) << "the child reported nothing";
  EXPECT_EQ(growth.status, c.status);
  EXPECT_LT(growth.peak, c.peakKiB);
  EXPECT_LT(growth.kept, 8 * 1024) << "what the refused text took stays taken";
}

std::string Breaks(std::size_t count, const char* newline) {
  std::string out;
  out.reserve(count * std::strlen(newline) + 1);
  for (std::size_t i = 0; i < count; ++i) out += newline;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Costs,
    ::testing::Values(
        // Line breaks count toward the limit of characters: 10 MB of them once took 680 MB.
        Costly{"ten_megabytes_of_line_breaks", 24, 1, -1, [] { return Breaks(10'000'000, "\n"); },
               TEXTBURN_ERROR_TOO_LARGE, 16 * 1024},
        Costly{"twenty_megabytes_of_crlf", 24, 1, -1, [] { return Breaks(10'000'000, "\r\n"); },
               TEXTBURN_ERROR_TOO_LARGE, 16 * 1024},
        // 3,320,851 lines at 1000 px and 10 times the line height once overflowed the lines'
        // positions and were painted.
        Costly{"lines_past_32_bits", 1000, 10, -1, [] { return "a" + Breaks(3'320'851, "\n"); },
               TEXTBURN_ERROR_TOO_LARGE, 16 * 1024},
        // A wide line and many empty ones: a box per line is as large as the lines that have
        // one (it was the whole block, 16000 by 16000 pixels).
        Costly{"box_per_line_of_one_wide_line", 100, 1, 1,
               [] { return std::string(160, 'W') + Breaks(139, "\n"); }, TEXTBURN_OK, 24 * 1024},
        // A wide first and last line, the last of spaces (no ink): their boxes' union passes the
        // limit of an image's pixels, where one box over the whole block is one row of them.
        Costly{"boxes_per_line_past_the_pixel_limit", 100, 1, 1,
               [] { return std::string(160, 'W') + Breaks(130, "\n") + std::string(160, ' '); },
               TEXTBURN_ERROR_TOO_LARGE, 24 * 1024},
        Costly{"one_box_over_the_same_lines", 100, 1, 0,
               [] { return std::string(160, 'W') + Breaks(130, "\n") + std::string(160, ' '); },
               TEXTBURN_OK, 24 * 1024}),
    [](const auto& tested) { return tested.param.name; });

}  // namespace
}  // namespace textburn::test
