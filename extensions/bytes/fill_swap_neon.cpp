// The invert for NEON.
#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "extensions/bytes/fill_swap_internal.h"
#include "simd/level.h"
#include "simd/target.h"

namespace jqx::fill_swap_internal {

namespace neon {
#include "simd/loops-inl.h"
#include "simd/neon_128-inl.h"
using D = N128;
#include "extensions/bytes/fill_swap-inl.h"
}  // namespace neon

// Any level but NEON gets null, meaning no vector table. The returned address stays valid because
// kKernels lives at namespace scope, not in this call.
const FillSwapKernels* FillSwapVectorKernels(simd::Level level) {
  return level == simd::kNEON ? &neon::kKernels : nullptr;
}

}  // namespace jqx::fill_swap_internal
