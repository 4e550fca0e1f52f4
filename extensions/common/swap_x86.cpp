// The reversal and the unit swaps for SSE2, SSSE3, AVX2 and AVX-512.
#include <cstddef>
#include <cstdint>

#include "extensions/common/swap_internal.h"
#include "simd/level.h"
#include "simd/target.h"
#include "simd/x86_intrinsics.h"

namespace jqx::swap_internal {

#define JQX_TARGETS_INL "extensions/common/swap_x86-inl.h"
#define JQX_TARGETS_AVX512 1
#define JQX_TARGETS_SSSE3 1
#include "simd/x86_targets-inl.h"

const SwapKernels* SwapVectorKernels(simd::Level level) { return TargetTable(level); }

}  // namespace jqx::swap_internal
