// The bitwise combination for SSE2, AVX2 and AVX-512 (SSSE3 and SSE4.1 add nothing
// these loops use).
#include <cstddef>
#include <cstdint>

#include "extensions/bits/bitwise_internal.h"
#include "simd/level.h"
#include "simd/target.h"
#include "simd/x86_intrinsics.h"

namespace jqx::bitwise_internal {

#define JQX_TARGETS_INL "extensions/bits/bitwise-inl.h"
#define JQX_TARGETS_AVX512 1
#include "simd/x86_targets-inl.h"

const BitwiseKernels* BitwiseVectorKernels(simd::Level level) { return TargetTable(level); }

}  // namespace jqx::bitwise_internal
