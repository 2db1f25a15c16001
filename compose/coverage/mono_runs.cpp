/*
 * Hands out run kernels by sample size from a table built once.
 */
#include "compose/coverage/mono_runs.h"

namespace textburn {

RunFill MonoRunFill(std::size_t bytes) {
  static const RunFill kFills[] = {ChooseRunFill<1>(), ChooseRunFill<2>(), ChooseRunFill<3>(),
                                   ChooseRunFill<4>()};
  // Unchecked: 3 bytes reads kFills[2], 0 would wrap.
  return kFills[bytes - 1];
}

}  // namespace textburn
