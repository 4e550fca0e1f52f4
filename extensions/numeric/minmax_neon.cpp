// The element-wise minimum and maximum for NEON.
#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "extensions/numeric/minmax_internal.h"
#include "extensions/numeric/stream_store_internal.h"
#include "simd/level.h"
#include "simd/target.h"

namespace jqx::minmax_internal {

namespace neon {
#include "simd/loops-inl.h"
#include "simd/neon_128-inl.h"
using D = N128;
#include "extensions/numeric/minmax-inl.h"
}  // namespace neon

const MinMaxKernels* MinMaxVectorKernels(simd::Level level) {
  return level == simd::kNEON ? &neon::kKernels : nullptr;
}

}  // namespace jqx::minmax_internal
