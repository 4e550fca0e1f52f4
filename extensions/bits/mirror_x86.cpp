// Mirroring bits in bytes and bit expansion for SSE2, SSSE3 (nibble tables
// and byte shuffles) and AVX2.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "extensions/bits/mirror_internal.h"
#include "simd/level.h"
#include "simd/target.h"

namespace jqx::mirror_internal {

namespace sse2 {
#include "simd/loops-inl.h"
#include "simd/x86_128-inl.h"
using D = X128<simd::kSSE2>;
#include "extensions/bits/mirror-inl.h"
}  // namespace sse2

JQX_TARGET_SSSE3_BEGIN
namespace ssse3 {
#include "simd/loops-inl.h"
#include "simd/x86_128-inl.h"
using D = X128<simd::kSSSE3>;
#include "extensions/bits/mirror-inl.h"
}  // namespace ssse3
JQX_TARGET_END

JQX_TARGET_AVX2_BEGIN
namespace avx2 {
#include "simd/loops-inl.h"
#include "simd/x86_128-inl.h"
#include "simd/x86_256-inl.h"
using D = X256;
#include "extensions/bits/mirror-inl.h"
}  // namespace avx2
JQX_TARGET_END

const MirrorKernels* MirrorVectorKernels(simd::Level level) {
  switch (level) {
    case simd::kAVX2:
      return &avx2::kKernels;
    case simd::kSSSE3:
      return &ssse3::kKernels;
    case simd::kSSE2:
      return &sse2::kKernels;
    default:
      return nullptr;
  }
}

}  // namespace jqx::mirror_internal
