// Scaling for SSE2, SSE4.1, AVX2 and AVX-512. At AVX-512 only the 16-bit
// loop is wider: eight doubles a step through the family's own double lanes;
// the byte loops and the table keep their 32-byte form.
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

// Built here rather than by the shared targets file: the double lanes come
// in between the descriptor and the loops.
JQX_TARGET_AVX512_BEGIN
namespace avx512 {
#include "simd/loops-inl.h"
#include "simd/x86_128-inl.h"
#include "simd/x86_256-inl.h"
#include "simd/x86_512-inl.h"
using D = X512;
#include "extensions/numeric/scaling_x86_512-inl.h"
// The loops, over D and the double lanes just declared.
#include "extensions/numeric/scaling-inl.h"
}  // namespace avx512
JQX_TARGET_END

const ScalingKernels* ScalingVectorKernels(simd::Level level) {
  return level == simd::kAVX512 ? &avx512::kKernels : TargetTable(level);
}

}  // namespace jqx::scaling_internal
