// The invert for SSE2 and AVX2.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "extensions/bytes/fill_swap_internal.h"
#include "simd/level.h"
#include "simd/target.h"

namespace jqx::fill_swap_internal {

#define JQX_TARGETS_INL "extensions/bytes/fill_swap-inl.h"
#include "simd/x86_targets-inl.h"

const FillSwapKernels* FillSwapVectorKernels(simd::Level level) { return TargetTable(level); }

}  // namespace jqx::fill_swap_internal
