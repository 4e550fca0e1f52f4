// The reversal and the unit swaps for NEON.
#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "extensions/common/swap_internal.h"
#include "simd/level.h"
#include "simd/target.h"

namespace jqx::swap_internal {

namespace neon {
#include "simd/loops-inl.h"
#include "simd/neon_128-inl.h"
using D = N128;
// No load here does part of a reversal: the reversal keeps to plain loads
// and ReverseBytes.
template <class E>
inline constexpr bool kCheapLoadReversed = false;
#include "extensions/common/swap-inl.h"
}  // namespace neon

const SwapKernels* SwapVectorKernels(simd::Level level) {
  return level == simd::kNEON ? &neon::kKernels : nullptr;
}

}  // namespace jqx::swap_internal
