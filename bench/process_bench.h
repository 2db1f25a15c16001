// Registration of the per-frame benchmarks: Process, the reference kernel and the per-pixel
// walk, side by side for each scene.
#ifndef TEXTBURN_BENCH_PROCESS_BENCH_H
#define TEXTBURN_BENCH_PROCESS_BENCH_H

namespace textburn::bench {

// The headline scenes, or with `full` every format, row order, frame size and text.
void RegisterProcessBenchmarks(bool full, double minTime);

}  // namespace textburn::bench

#endif
