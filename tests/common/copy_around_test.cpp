// The copy around the caches, and the copy and fill through them: the kernels
// are called at any length (the size thresholds are the caller's), so the
// sweep reaches their heads, loops and tails at every level and alignment,
// the copies apart and overlapping in both directions.
#include <gtest/gtest.h>

#include <cstring>

#include "extensions/common/copy_around_internal.h"
#include "simd/cache.h"
#include "support/kernel_sweep.h"

namespace {

namespace ca = jqx::copy_around_internal;

using Move = void (*ca::CopyAroundKernels::*)(uint8_t*, const uint8_t*, size_t);

auto Kernel(Move move) {
  return [move](sweep::Level l, uint8_t* const* p, size_t n) {
    (ca::CopyAroundKernelsFor(l).*move)(p[1], p[0], n);
  };
}

// Both copies; the one through the caches takes its loop from two steps of
// four vectors on, 512 bytes at AVX-512.
struct Copy {
  const char* name;
  Move move;
  std::vector<size_t> lengths;
};
std::vector<Copy> Copies() {
  return {{"around", &ca::CopyAroundKernels::move, sweep::UpTo(300, 6, 2000)},
          {"cached", &ca::CopyAroundKernels::move_cached, sweep::UpTo(1100, 8, 5000)}};
}

TEST(CopyAroundKernels, ApartMatchesMemmoveAtEveryLengthAndAlignment) {
  for (const Copy& c : Copies()) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(sweep::Run({.lengths = c.lengths, .alignments = 64},
                           sweep::Apart({sweep::Units(1), sweep::Units(1)}), sweep::NoFill{},
                           Kernel(c.move),
                           [](sweep::Model& m, size_t n) { std::memmove(m[1], m[0], n); }));
  }
}

TEST(CopyAroundKernels, OverlapsEitherWayMatchMemmove) {
  // The destination before and after the source, nearer than a vector and
  // farther than a step of four (of the widest vectors too).
  for (const Copy& c : Copies()) {
    for (ptrdiff_t shift : {-513, -200, -129, -64, -33, -1, 1, 5, 32, 100, 257, 300}) {
      SCOPED_TRACE(testing::Message() << c.name << ", destination at source + " << shift);
      EXPECT_TRUE(sweep::Run(
          {.lengths = {0, 1, 31, 64, 127, 128, 255, 256, 300, 511, 512, 513, 777, 1023, 1100, 2049},
           .alignments = 64},
          sweep::Within({sweep::Units(1), sweep::Units(1)}, {0, shift}), sweep::NoFill{},
          Kernel(c.move), [](sweep::Model& m, size_t n) { std::memmove(m[1], m[0], n); }));
    }
  }
}

TEST(CopyAroundKernels, FillsThroughAndPastTheCachesMatchMemset) {
  using FillKernel = void (*ca::CopyAroundKernels::*)(uint8_t*, uint8_t, size_t);
  for (FillKernel fill : {&ca::CopyAroundKernels::fill_cached, &ca::CopyAroundKernels::fill}) {
    for (uint8_t value : {uint8_t{0x5a}, uint8_t{0x80}}) {
      SCOPED_TRACE(testing::Message() << (fill == &ca::CopyAroundKernels::fill ? "past" : "through")
                                      << " the caches, value " << int{value});
      EXPECT_TRUE(sweep::InPlace(
          {.lengths = sweep::UpTo(1100, 8, 5000), .alignments = 64}, 1,
          [fill, value](sweep::Level l, uint8_t* p, size_t n) {
            (ca::CopyAroundKernelsFor(l).*fill)(p, value, n);
          },
          [value](uint8_t* p, size_t n) { std::memset(p, value, n); }));
    }
  }
}

TEST(CopyAroundKernels, OnlyVectorTablesWriteAroundAndFromTheCacheSize) {
  EXPECT_EQ(ca::CopyAroundKernelsFor(jqx::simd::kScalar).from, SIZE_MAX);
  EXPECT_EQ(ca::CopyAroundKernelsFor(jqx::simd::kScalar).copy_cached_below, 0u);
  EXPECT_EQ(ca::CopyAroundKernelsFor(jqx::simd::kScalar).fill_cached_below, 0u);
  EXPECT_EQ(ca::CopyAroundKernelsFor(jqx::simd::kScalar).fill_from, SIZE_MAX);
  const size_t cache = jqx::simd::LargestCacheBytes();
  for (jqx::simd::Level l : Levels()) {
    if (l == jqx::simd::kScalar) continue;
    EXPECT_EQ(ca::CopyAroundKernelsFor(l).from, cache != 0 ? cache : SIZE_MAX);
    // The copy around the caches takes over from the own loop.
    EXPECT_LE(ca::CopyAroundKernelsFor(l).copy_cached_below, ca::CopyAroundKernelsFor(l).from);
    // The fill past the caches starts where no fill fits in the cache, and
    // after the own loop's last size.
    EXPECT_TRUE(ca::CopyAroundKernelsFor(l).fill_from == SIZE_MAX ||
                ca::CopyAroundKernelsFor(l).fill_from == cache);
    EXPECT_LE(ca::CopyAroundKernelsFor(l).fill_cached_below, ca::CopyAroundKernelsFor(l).fill_from);
  }
}

}  // namespace
