/*
 * Passes benchmark results through to the console and keeps the timings of the Process scenes for
 * two closing tables. ReportRuns fills the scene map as results arrive; PrintRatios only reads it,
 * so it has to come after the runs. The first table sets Process beside the other kernels, the
 * second sets one text's cost beside itself across frame sizes.
 */
#include "ratio_reporter.h"

#include <cstdio>

namespace textburn::bench {

namespace {

const std::string kProcess = "Process/";

// A counter the run did not set reads as 0, so a ratio that divides by it prints as inf or nan.
double CounterOf(const benchmark::BenchmarkReporter::Run& run, const char* name) {
  const auto found = run.counters.find(name);
  return found == run.counters.end() ? 0.0 : static_cast<double>(found->second);
}

}  // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    const std::string& name = run.run_name.function_name;
    // Failed runs have no usable times, and aggregates such as means would overwrite the scene's
    // own measurement, since both share the function name.
    if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
    if (name.compare(0, kProcess.size(), kProcess) != 0) continue;
    // The adjusted time is per iteration in the run's own unit; dividing by the multiplier gives
    // seconds, so 12.5 us becomes 0.0000125 and is stored as 12.5.
    const double seconds =
        run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    scenes[name.substr(kProcess.size())] = {seconds * 1e6,
                                            CounterOf(run, "ref_us"),
                                            CounterOf(run, "perpix_us"),
                                            CounterOf(run, "list_us"),
                                            CounterOf(run, "memset_us"),
                                            CounterOf(run, "med_proc/list"),
                                            CounterOf(run, "med_proc/memset")};
  }
}

void RatioReporter::PrintRatios() const {
  std::printf("\n%-30s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s\n",
              "scene (format/rows/frame/text)", "Proc us", "Ref us", "PerPix", "List us", "Memset",
              "P/Ref", "PP/Proc", "P/List", "P/Memset", "med P/L", "med P/M");
  for (const auto& [scene, t] : scenes)
    std::printf("%-30s %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f\n",
                scene.c_str(), t.process, t.reference, t.perPixel, t.listed, t.memset,
                t.process / t.reference, t.perPixel / t.process, t.process / t.listed,
                t.process / t.memset, t.medianToListed, t.medianToMemset);

  // The same text in the smallest and the largest frame: the cost should not follow the frame.
  std::printf("\n%-26s %10s %10s %10s %8s %8s\n", "Process, same text", "640x480", "1920x1080",
              "3840x2160", "4K/640", "4K/HD");
  // The slashes keep the match to a whole name part: "F/bu/640x480/8ch/48px" splits into "F/bu"
  // and "8ch/48px", from which the larger frames' keys are built.
  const std::string small = "/640x480/";
  for (const auto& [scene, t] : scenes) {
    const std::size_t at = scene.find(small);
    if (at == std::string::npos) continue;
    const std::string head = scene.substr(0, at);
    const std::string tail = scene.substr(at + small.size());
    const auto hd = scenes.find(head + "/1920x1080/" + tail);
    const auto uhd = scenes.find(head + "/3840x2160/" + tail);
    if (hd == scenes.end() || uhd == scenes.end()) continue;
    std::printf("%-26s %10.2f %10.2f %10.2f %8.2f %8.2f\n", (head + "/" + tail).c_str(), t.process,
                hd->second.process, uhd->second.process, uhd->second.process / t.process,
                uhd->second.process / hd->second.process);
  }
}

}  // namespace textburn::bench
