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
#include "simd/loops-inl.h"
#include "simd/x86_128-inl.h"
using D = X128<simd::kSSE2>;
#include "extensions/common/copy_around-inl.h"
}  // namespace sse2

JQX_TARGET_AVX2_BEGIN
namespace avx2 {
#include "simd/loops-inl.h"
#include "simd/x86_128-inl.h"
#include "simd/x86_256-inl.h"
using D = X256;
#include "extensions/common/copy_around-inl.h"
}  // namespace avx2
JQX_TARGET_END

JQX_TARGET_AVX512_BEGIN
namespace avx512 {
#include "simd/loops-inl.h"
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

// Where the processor's string instructions lose to its vectors, the own
// loops take the copies whose source and destination both fit in the first
// level's data cache, and the fills that fit in half the second level's
// cache; above those the string instructions keep up or pull ahead (on the
// development machine the own copy fell to 0.55 of memmove at 32 KiB with a
// 48 KiB cache, the fill to 0.88 to 0.96 of memset at 1 MiB with 1 MiB). The C
// library's copies and fills everywhere else.
size_t CopyCachedBelow() { return simd::VectorsBeatStringCopies() ? simd::CacheBytes(1) / 2 : 0; }
size_t FillCachedBelow() { return simd::VectorsBeatStringCopies() ? simd::CacheBytes(2) / 2 : 0; }

}  // namespace

const CopyAroundKernels* CopyAroundVectorKernels(simd::Level level) {
  // 16-byte stores do not beat the string instructions (0.6 to 0.93 of them
  // from 4 KiB to 16 MiB on the development machine): inside the largest
  // cache the C library's copies and fills stay.
  static const CopyAroundKernels kSse2 = {
      .move = &sse2::MoveAround<sse2::D>,
      .from = From(),
      .move_cached = &sse2::MoveCached<sse2::D>,
      .fill_cached = &sse2::FillCached<sse2::D>,
      .fill = &sse2::FillAround<sse2::D>,
      .fill_from = From(),
      .copy_cached_below = 0,
      .fill_cached_below = 0,
  };
  static const CopyAroundKernels kAvx2 = {
      .move = &avx2::MoveAround<avx2::D>,
      .from = From(),
      .move_cached = &avx2::MoveCached<avx2::D>,
      .fill_cached = &avx2::FillCached<avx2::D>,
      .fill = &avx2::FillAround<avx2::D>,
      .fill_from = From(),
      .copy_cached_below = CopyCachedBelow(),
      .fill_cached_below = FillCachedBelow(),
  };
  // The copy around the caches stays AVX2's, as it was at this level.
  static const CopyAroundKernels kAvx512 = {
      .move = &avx2::MoveAround<avx2::D>,
      .from = From(),
      .move_cached = &avx512::MoveCached<avx512::D>,
      .fill_cached = &avx512::FillCached<avx512::D>,
      .fill = &avx512::FillAround<avx512::D>,
      .fill_from = From(),
      .copy_cached_below = CopyCachedBelow(),
      .fill_cached_below = FillCachedBelow(),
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
