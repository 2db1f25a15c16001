// textburn_bench [--full] [--min-time=SECONDS] [Google Benchmark flags]
//   --full        every format x row order x frame size x text length x text size
//                 (default: the 40-character, 48-pixel line in every format, row order and
//                 frame size, and every text in 32-bit bottom-up 1920x1080)
//   --min-time    minimum time per benchmark, default 0.05 s
//   --char-height text sizes are character heights (as the command-line host takes them),
//                 not cell heights
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_scenes.h"
#include "prepare_bench.h"
#include "process_bench.h"
#include "ratio_reporter.h"

int main(int argc, char** argv) {
  bool full = false;
  double minTime = 0.05;
  std::vector<char*> rest;
  for (int k = 0; k < argc; ++k) {
    if (std::strcmp(argv[k], "--full") == 0)
      full = true;
    else if (std::strcmp(argv[k], "--char-height") == 0)
      textburn::bench::UseCharacterHeight();
    else if (std::strncmp(argv[k], "--min-time=", 11) == 0)
      minTime = std::atof(argv[k] + 11);
    else
      rest.push_back(argv[k]);
  }
  int restCount = static_cast<int>(rest.size());
  textburn::bench::RegisterProcessBenchmarks(full, minTime);
  textburn::bench::RegisterPrepareBenchmarks(full, minTime);
  benchmark::Initialize(&restCount, rest.data());
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
  textburn::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
