// The element-wise minimum and maximum for SSE2, SSE4.1 and AVX2.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "extensions/numeric/minmax_internal.h"
#include "extensions/numeric/stream_store_internal.h"
#include "simd/level.h"
#include "simd/target.h"

namespace jqx::minmax_internal {

#define JQX_TARGETS_INL "extensions/numeric/minmax-inl.h"
#define JQX_TARGETS_SSE41 1
#include "simd/x86_targets-inl.h"

const MinMaxKernels* MinMaxVectorKernels(simd::Level level) { return TargetTable(level); }

}  // namespace jqx::minmax_internal
