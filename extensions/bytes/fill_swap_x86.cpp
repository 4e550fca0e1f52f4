// The invert for SSE2, AVX2 and AVX-512.
#include <cstddef>
#include <cstdint>

#include "extensions/bytes/fill_swap_internal.h"
#include "simd/level.h"
#include "simd/target.h"
#include "simd/x86_intrinsics.h"

namespace jqx::fill_swap_internal {

#define JQX_TARGETS_INL "extensions/bytes/fill_swap-inl.h"
#define JQX_TARGETS_AVX512 1
#include "simd/x86_targets-inl.h"

const FillSwapKernels* FillSwapVectorKernels(simd::Level level) { return TargetTable(level); }

}  // namespace jqx::fill_swap_internal
