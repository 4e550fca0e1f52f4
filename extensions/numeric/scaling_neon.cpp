// Scaling for NEON.
#include <arm_neon.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "extensions/numeric/scaling_internal.h"
#include "simd/level.h"
#include "simd/scalar.h"
#include "simd/target.h"

namespace jqx::scaling_internal {

namespace neon {
#include "simd/loops-inl.h"
#include "simd/neon_128-inl.h"
using D = N128;
#include "extensions/numeric/scaling-inl.h"
}  // namespace neon

// Returns the kernel table built in namespace neon, where the shared loops are included with D set
// to N128; for levels other than kNEON it returns nullptr.
const ScalingKernels* ScalingVectorKernels(simd::Level level) {
  return level == simd::kNEON ? &neon::kKernels : nullptr;
}

}  // namespace jqx::scaling_internal
