// Mirroring bits in bytes and bit expansion for NEON.
#include <arm_neon.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "extensions/bits/mirror_internal.h"
#include "simd/level.h"
#include "simd/target.h"

namespace jqx::mirror_internal {

namespace neon {
#include "simd/loops-inl.h"
#include "simd/neon_128-inl.h"
using D = N128;
#include "extensions/bits/mirror-inl.h"
}  // namespace neon

const MirrorKernels* MirrorVectorKernels(simd::Level level) {
  return level == simd::kNEON ? &neon::kKernels : nullptr;
}

}  // namespace jqx::mirror_internal
