// The scans, the equality test, the set search and the sequence search for
// NEON.
#include <arm_neon.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

#include "extensions/bytes/copy_search_internal.h"
#include "simd/level.h"
#include "simd/target.h"

namespace jqx::bytes_internal {

namespace neon {
#include "extensions/bytes/copy_search_find-inl.h"
#include "simd/neon_128-inl.h"
using D = N128;
#include "extensions/bytes/copy_search-inl.h"
}  // namespace neon

const CopySearchKernels* CopySearchVectorKernels(simd::Level level) {
  return level == simd::kNEON ? &neon::kKernels : nullptr;
}

}  // namespace jqx::bytes_internal
