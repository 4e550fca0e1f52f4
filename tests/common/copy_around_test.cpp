// The copy around the caches: the kernel is called at any length (the size
// threshold is the caller's), so the sweep reaches its head, loop and tail at
// every level and alignment, apart and overlapping in both directions.
#include <gtest/gtest.h>

#include <cstring>

#include "extensions/common/copy_around_internal.h"
#include "simd/cache.h"
#include "support/kernel_sweep.h"

namespace {

namespace ca = jqx::copy_around_internal;

auto Kernel() {
  return [](sweep::Level l, uint8_t* const* p, size_t n) {
    ca::CopyAroundKernelsFor(l).move(p[1], p[0], n);
  };
}

TEST(CopyAroundKernels, ApartMatchesMemmoveAtEveryLengthAndAlignment) {
  EXPECT_TRUE(sweep::Run({.lengths = sweep::UpTo(300, 6, 2000), .alignments = 64},
                         sweep::Apart({sweep::Units(1), sweep::Units(1)}), sweep::NoFill{},
                         Kernel(), [](sweep::Model& m, size_t n) { std::memmove(m[1], m[0], n); }));
}

TEST(CopyAroundKernels, OverlapsEitherWayMatchMemmove) {
  // The destination before and after the source, nearer than a vector and
  // farther than a step of four.
  for (ptrdiff_t shift : {-200, -129, -64, -33, -1, 1, 5, 32, 100, 257}) {
    SCOPED_TRACE(testing::Message() << "destination at source + " << shift);
    EXPECT_TRUE(
        sweep::Run({.lengths = {0, 1, 31, 64, 127, 128, 255, 256, 300, 777}, .alignments = 64},
                   sweep::Within({sweep::Units(1), sweep::Units(1)}, {0, shift}), sweep::NoFill{},
                   Kernel(), [](sweep::Model& m, size_t n) { std::memmove(m[1], m[0], n); }));
  }
}

TEST(CopyAroundKernels, OnlyVectorTablesWriteAroundAndFromTheCacheSize) {
  EXPECT_EQ(ca::CopyAroundKernelsFor(jqx::simd::kScalar).from, SIZE_MAX);
  const size_t cache = jqx::simd::LargestCacheBytes();
  for (jqx::simd::Level l : Levels()) {
    if (l == jqx::simd::kScalar) continue;
    EXPECT_EQ(ca::CopyAroundKernelsFor(l).from, cache != 0 ? cache : SIZE_MAX);
  }
}

}  // namespace
