// The bitwise combination for NEON.
#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "extensions/bits/bitwise_internal.h"
#include "simd/level.h"
#include "simd/target.h"

namespace jqx::bitwise_internal {

namespace neon {
#include "simd/loops-inl.h"
#include "simd/neon_128-inl.h"
using D = N128;
#include "extensions/bits/bitwise-inl.h"
}  // namespace neon

// Any level other than kNEON gets nullptr. The table comes from the shared loops, built inside the
// neon namespace with D set to N128.
const BitwiseKernels* BitwiseVectorKernels(simd::Level level) {
  return level == simd::kNEON ? &neon::kKernels : nullptr;
}

}  // namespace jqx::bitwise_internal
