// Narrowing and widening samples for NEON.
#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "extensions/numeric/sample_width_internal.h"
#include "extensions/numeric/stream_store_internal.h"
#include "simd/level.h"
#include "simd/target.h"

namespace jqx::sample_width_internal {

namespace neon {
#include "simd/loops-inl.h"
#include "simd/neon_128-inl.h"
using D = N128;
#include "extensions/numeric/sample_width-inl.h"
}  // namespace neon

const SampleWidthKernels* SampleWidthVectorKernels(simd::Level level) {
  // The table is the one sample_width-inl.h defines inside namespace neon, with D set to N128. For
  // other levels nullptr tells the caller that this architecture has no vector table.
  return level == simd::kNEON ? &neon::kKernels : nullptr;
}

}  // namespace jqx::sample_width_internal
