// The bitwise combination for SSE2 and AVX2 (SSSE3 and SSE4.1 add nothing
// these loops use).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "extensions/bits/bitwise_internal.h"
#include "simd/level.h"
#include "simd/target.h"

namespace jqx::bitwise_internal {

#define JQX_TARGETS_INL "extensions/bits/bitwise-inl.h"
#include "simd/x86_targets-inl.h"

const BitwiseKernels* BitwiseVectorKernels(simd::Level level) { return TargetTable(level); }

}  // namespace jqx::bitwise_internal
