// Compiled into each benchmark executable on its own: the level that
// executable measures at and the flags its anchors were built with.
#include "bench_support.h"

namespace jqxbench {

const char* const kBenchLevel = JQX_BENCH_LEVEL;
const char* const kAnchorArch = JQX_ANCHOR_ARCH;

}  // namespace jqxbench
