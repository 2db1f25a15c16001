/*
 * Chooses a fill kernel for each sample size once, then serves lookups from that table.
 */
#include "compose/coverage/mono_runs.h"

#include <cstdlib>

namespace textburn {

namespace {

template <std::size_t Bytes>
RunFill Choose(bool baseline) {
  return baseline ? &run_fill_detail::FillBaseline<Bytes> : ChooseRunFill<Bytes>();
}

}  // namespace

RunFill MonoRunFill(std::size_t bytes) {
  // Read only on the first call; being set at all counts, so even "0" selects the baseline.
  static const bool baseline = std::getenv("TEXTBURN_COVERAGE_BASELINE") != nullptr;
  static const RunFill kFills[] = {Choose<1>(baseline), Choose<2>(baseline), Choose<3>(baseline),
                                   Choose<4>(baseline)};
  return kFills[bytes - 1];
}

}  // namespace textburn
