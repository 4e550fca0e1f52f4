// Mirroring bits in bytes and bit expansion for SSE2, SSSE3 (nibble tables
// and byte shuffles), AVX2 and AVX-512 (mirroring by one affine map a
// vector; the expansion keeps the 32-byte loop there).
#include <cstddef>
#include <cstdint>
#include <utility>

#include "extensions/bits/mirror_internal.h"
#include "simd/level.h"
#include "simd/target.h"
#include "simd/x86_intrinsics.h"

namespace jqx::mirror_internal {

#define JQX_TARGETS_INL "extensions/bits/mirror-inl.h"
#define JQX_TARGETS_SSSE3 1
#define JQX_TARGETS_AVX512 1
#include "simd/x86_targets-inl.h"

const MirrorKernels* MirrorVectorKernels(simd::Level level) { return TargetTable(level); }

}  // namespace jqx::mirror_internal
