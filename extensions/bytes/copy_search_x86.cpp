// The scans, the equality test, the set search and the sequence search for
// SSE2, SSSE3, SSE4.1, AVX2 and AVX-512.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

#include "extensions/bytes/copy_search_internal.h"
#include "simd/level.h"
#include "simd/target.h"
#include "simd/x86_intrinsics.h"

namespace jqx::bytes_internal {

#define JQX_TARGETS_FIRST_INL "extensions/bytes/copy_search_find-inl.h"
#define JQX_TARGETS_INL "extensions/bytes/copy_search-inl.h"
#define JQX_TARGETS_SSSE3 1
#define JQX_TARGETS_SSE41 1
#define JQX_TARGETS_AVX512 1
#include "simd/x86_targets-inl.h"

const CopySearchKernels* CopySearchVectorKernels(simd::Level level) { return TargetTable(level); }

}  // namespace jqx::bytes_internal
