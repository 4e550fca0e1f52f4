// Scaling for SSE2, SSE4.1 and AVX2.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "extensions/numeric/scaling_internal.h"
#include "simd/level.h"
#include "simd/scalar.h"
#include "simd/target.h"
#include "simd/x86_intrinsics.h"

namespace jqx::scaling_internal {

#define JQX_TARGETS_INL "extensions/numeric/scaling-inl.h"
#define JQX_TARGETS_SSE41 1
#include "simd/x86_targets-inl.h"

const ScalingKernels* ScalingVectorKernels(simd::Level level) { return TargetTable(level); }

}  // namespace jqx::scaling_internal
