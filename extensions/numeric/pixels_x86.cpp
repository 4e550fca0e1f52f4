// The colour key and the channel sums for SSE2, SSE4.1 and AVX2.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "extensions/numeric/pixels_internal.h"
#include "simd/level.h"
#include "simd/scalar.h"
#include "simd/target.h"
#include "simd/x86_intrinsics.h"

namespace jqx::pixels_internal {

#define JQX_TARGETS_INL "extensions/numeric/pixels-inl.h"
#define JQX_TARGETS_SSE41 1
#include "simd/x86_targets-inl.h"

const PixelKernels* PixelVectorKernels(simd::Level level) { return TargetTable(level); }

}  // namespace jqx::pixels_internal
