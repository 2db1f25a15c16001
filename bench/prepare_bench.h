// Registration of the Prepare benchmarks: each text with a font set and without, for a fresh
// font description and for an unchanged one.
#ifndef TEXTBURN_BENCH_PREPARE_BENCH_H
#define TEXTBURN_BENCH_PREPARE_BENCH_H

namespace textburn::bench {

void RegisterPrepareBenchmarks(bool full, double minTime);

}  // namespace textburn::bench

#endif
