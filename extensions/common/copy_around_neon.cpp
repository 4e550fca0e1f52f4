// The copy around the caches for NEON (pairs of non-temporal stores).
#include <arm_neon.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "extensions/common/copy_around_internal.h"
#include "simd/cache.h"
#include "simd/level.h"
#include "simd/target.h"

namespace jqx::copy_around_internal {

namespace neon {
#include "simd/loops-inl.h"
#include "simd/neon_128-inl.h"
using D = N128;
#include "extensions/common/copy_around-inl.h"
}  // namespace neon

const CopyAroundKernels* CopyAroundVectorKernels(simd::Level level) {
  // From the size of the largest cache on; never when the processor does
  // not tell it. The C library's copies and fills are kept below it.
  static const CopyAroundKernels kNeon = {
      .move = &neon::MoveAround<neon::D>,
      .from = simd::LargestCacheBytes() != 0 ? simd::LargestCacheBytes() : SIZE_MAX,
      .move_cached = &neon::MoveCached<neon::D>,
      .fill_cached = &neon::FillCached<neon::D>,
      .fill = &neon::FillAround<neon::D>,
      .fill_from = SIZE_MAX,
      .copy_cached_below = 0,
      .fill_cached_below = 0,
  };
  return level == simd::kNEON ? &kNeon : nullptr;
}

}  // namespace jqx::copy_around_internal
