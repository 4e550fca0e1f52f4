// The copy around the caches for SSE2 and AVX2.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "extensions/common/copy_around_internal.h"
#include "simd/cache.h"
#include "simd/level.h"
#include "simd/target.h"
#include "simd/x86_intrinsics.h"

namespace jqx::copy_around_internal {

namespace sse2 {
#include "simd/x86_128-inl.h"
using D = X128<simd::kSSE2>;
#include "extensions/common/copy_around-inl.h"
}  // namespace sse2

JQX_TARGET_AVX2_BEGIN
namespace avx2 {
#include "simd/x86_128-inl.h"
#include "simd/x86_256-inl.h"
using D = X256;
#include "extensions/common/copy_around-inl.h"
}  // namespace avx2
JQX_TARGET_END

JQX_TARGET_AVX512_BEGIN
namespace avx512 {
#include "simd/x86_128-inl.h"
#include "simd/x86_256-inl.h"
#include "simd/x86_512-inl.h"
using D = X512;
#include "extensions/common/copy_around-inl.h"
}  // namespace avx512
JQX_TARGET_END

namespace {

// From the size of the largest cache on; never when the processor does not
// tell it.
size_t From() {
  const size_t cache = simd::LargestCacheBytes();
  return cache != 0 ? cache : SIZE_MAX;
}

// The own loops from kNeverOwnBelow on, where the processor's string
// instructions lose to its vectors; the C library's copies and fills
// elsewhere.
size_t CachedFrom() { return simd::VectorsBeatStringCopies() ? kNeverOwnBelow : SIZE_MAX; }

}  // namespace

const CopyAroundKernels* CopyAroundVectorKernels(simd::Level level) {
  static const CopyAroundKernels kSse2 = {
      .move = &sse2::MoveAround<sse2::D>,
      .from = From(),
      .move_cached = &sse2::MoveCached<sse2::D>,
      .fill_cached = &sse2::FillCached<sse2::D>,
      .cached_from = CachedFrom(),
  };
  static const CopyAroundKernels kAvx2 = {
      .move = &avx2::MoveAround<avx2::D>,
      .from = From(),
      .move_cached = &avx2::MoveCached<avx2::D>,
      .fill_cached = &avx2::FillCached<avx2::D>,
      .cached_from = CachedFrom(),
  };
  // The copy around the caches stays AVX2's, as it was at this level.
  static const CopyAroundKernels kAvx512 = {
      .move = &avx2::MoveAround<avx2::D>,
      .from = From(),
      .move_cached = &avx512::MoveCached<avx512::D>,
      .fill_cached = &avx512::FillCached<avx512::D>,
      .cached_from = CachedFrom(),
  };
  switch (level) {
    case simd::kAVX512:
      return &kAvx512;
    case simd::kAVX2:
      return &kAvx2;
    case simd::kSSE2:
      return &kSse2;
    default:
      return nullptr;
  }
}

}  // namespace jqx::copy_around_internal
