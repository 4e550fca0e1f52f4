// The element-wise minimum and maximum for SSE2, SSE4.1, AVX2 and AVX-512.
#include <cstddef>
#include <cstdint>

#include "extensions/numeric/minmax_internal.h"
#include "extensions/numeric/stream_store_internal.h"
#include "simd/level.h"
#include "simd/target.h"
#include "simd/x86_intrinsics.h"

namespace jqx::minmax_internal {

#define JQX_TARGETS_INL "extensions/numeric/minmax-inl.h"
#define JQX_TARGETS_AVX512 1
#define JQX_TARGETS_SSE41 1
#include "simd/x86_targets-inl.h"

const MinMaxKernels* MinMaxVectorKernels(simd::Level level) { return TargetTable(level); }

}  // namespace jqx::minmax_internal
