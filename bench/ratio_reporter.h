// The console report, followed by tables computed from the timings of the same run: Process
// against the reference kernel, the per-pixel walk, the plain loop over listed runs and a
// memset of the box rows, and Process across frame sizes.
#ifndef TEXTBURN_BENCH_RATIO_REPORTER_H
#define TEXTBURN_BENCH_RATIO_REPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace textburn::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override;
  void PrintRatios() const;

 private:
  struct Times {
    double process;  // microseconds per frame
    double reference;
    double perPixel;
    double listed;
    double memset;
    double medianToListed;  // the median of the frames' ratios
    double medianToMemset;
  };
  std::map<std::string, Times> scenes;  // by scene name
};

}  // namespace textburn::bench

#endif
