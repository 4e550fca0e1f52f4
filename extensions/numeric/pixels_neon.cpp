// The colour key and the channel sums for NEON.
#include <arm_neon.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "extensions/numeric/pixels_internal.h"
#include "simd/level.h"
#include "simd/scalar.h"
#include "simd/target.h"

namespace jqx::pixels_internal {

namespace neon {
#include "simd/loops-inl.h"
#include "simd/neon_128-inl.h"
using D = N128;
#include "extensions/numeric/pixels-inl.h"
}  // namespace neon

const PixelKernels* PixelVectorKernels(simd::Level level) {
  return level == simd::kNEON ? &neon::kKernels : nullptr;
}

}  // namespace jqx::pixels_internal
