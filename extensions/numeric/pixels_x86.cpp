// The colour key and the channel sums for SSE2, SSE4.1 and AVX2.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "extensions/numeric/pixels_internal.h"
#include "simd/level.h"
#include "simd/scalar.h"
#include "simd/target.h"

namespace jqx::pixels_internal {

namespace sse2 {
#include "simd/loops-inl.h"
#include "simd/x86_128-inl.h"
using D = X128<simd::kSSE2>;
#include "extensions/numeric/pixels-inl.h"
}  // namespace sse2

JQX_TARGET_SSE41_BEGIN
namespace sse41 {
#include "simd/loops-inl.h"
#include "simd/x86_128-inl.h"
using D = X128<simd::kSSE41>;
#include "extensions/numeric/pixels-inl.h"
}  // namespace sse41
JQX_TARGET_END

JQX_TARGET_AVX2_BEGIN
namespace avx2 {
#include "simd/loops-inl.h"
#include "simd/x86_128-inl.h"
#include "simd/x86_256-inl.h"
using D = X256;
#include "extensions/numeric/pixels-inl.h"
}  // namespace avx2
JQX_TARGET_END

const PixelKernels* PixelVectorKernels(simd::Level level) {
  switch (level) {
    case simd::kAVX2:
      return &avx2::kKernels;
    case simd::kSSE41:
      return &sse41::kKernels;
    case simd::kSSE2:
      return &sse2::kKernels;
    default:
      return nullptr;
  }
}

}  // namespace jqx::pixels_internal
