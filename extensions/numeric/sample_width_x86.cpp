// Narrowing and widening samples for SSE2, SSE4.1, AVX2 and AVX-512.
#include <cstddef>
#include <cstdint>

#include "extensions/numeric/sample_width_internal.h"
#include "extensions/numeric/stream_store_internal.h"
#include "simd/level.h"
#include "simd/target.h"
#include "simd/x86_intrinsics.h"

namespace jqx::sample_width_internal {

#define JQX_TARGETS_INL "extensions/numeric/sample_width-inl.h"
#define JQX_TARGETS_SSE41 1
#define JQX_TARGETS_AVX512 1
#include "simd/x86_targets-inl.h"

const SampleWidthKernels* SampleWidthVectorKernels(simd::Level level) { return TargetTable(level); }

}  // namespace jqx::sample_width_internal
