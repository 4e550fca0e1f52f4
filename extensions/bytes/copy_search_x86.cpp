// The scans, the equality test, the set search and the sequence search for
// SSE2, SSSE3, SSE4.1 and AVX2.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "extensions/bytes/copy_search_internal.h"
#include "simd/level.h"
#include "simd/target.h"

namespace jqx::bytes_internal {

namespace sse2 {
#include "extensions/bytes/copy_search_find-inl.h"
#include "simd/x86_128-inl.h"
using D = X128<simd::kSSE2>;
#include "extensions/bytes/copy_search-inl.h"
}  // namespace sse2

JQX_TARGET_SSSE3_BEGIN
namespace ssse3 {
#include "extensions/bytes/copy_search_find-inl.h"
#include "simd/x86_128-inl.h"
using D = X128<simd::kSSSE3>;
#include "extensions/bytes/copy_search-inl.h"
}  // namespace ssse3
JQX_TARGET_END

JQX_TARGET_SSE41_BEGIN
namespace sse41 {
#include "extensions/bytes/copy_search_find-inl.h"
#include "simd/x86_128-inl.h"
using D = X128<simd::kSSE41>;
#include "extensions/bytes/copy_search-inl.h"
}  // namespace sse41
JQX_TARGET_END

JQX_TARGET_AVX2_BEGIN
namespace avx2 {
#include "extensions/bytes/copy_search_find-inl.h"
#include "simd/x86_128-inl.h"
#include "simd/x86_256-inl.h"
using D = X256;
#include "extensions/bytes/copy_search-inl.h"
}  // namespace avx2
JQX_TARGET_END

const CopySearchKernels* CopySearchVectorKernels(simd::Level level) {
  switch (level) {
    case simd::kAVX2:
      return &avx2::kKernels;
    case simd::kSSE41:
      return &sse41::kKernels;
    case simd::kSSSE3:
      return &ssse3::kKernels;
    case simd::kSSE2:
      return &sse2::kKernels;
    default:
      return nullptr;
  }
}

}  // namespace jqx::bytes_internal
