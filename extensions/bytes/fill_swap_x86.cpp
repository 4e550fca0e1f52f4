// The invert for SSE2 and AVX2.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "extensions/bytes/fill_swap_internal.h"
#include "simd/level.h"
#include "simd/target.h"

namespace jqx::fill_swap_internal {

namespace sse2 {
#include "simd/loops-inl.h"
#include "simd/x86_128-inl.h"
using D = X128<simd::kSSE2>;
#include "extensions/bytes/fill_swap-inl.h"
}  // namespace sse2

JQX_TARGET_AVX2_BEGIN
namespace avx2 {
#include "simd/loops-inl.h"
#include "simd/x86_128-inl.h"
#include "simd/x86_256-inl.h"
using D = X256;
#include "extensions/bytes/fill_swap-inl.h"
}  // namespace avx2
JQX_TARGET_END

const FillSwapKernels* FillSwapVectorKernels(simd::Level level) {
  switch (level) {
    case simd::kAVX2:
      return &avx2::kKernels;
    case simd::kSSE2:
      return &sse2::kKernels;
    default:
      return nullptr;
  }
}

}  // namespace jqx::fill_swap_internal
