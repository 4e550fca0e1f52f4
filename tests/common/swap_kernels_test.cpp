// The shared reversal and unit swaps, each level's table against the byte
// rules on guarded buffers: every length up to past the unrolled loops, every
// start alignment, and lengths well past the point where long ranges start
// their stores on a vector boundary.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "extensions/common/swap_internal.h"
#include "reference/byte_order_reference.h"
#include "reference/fill_swap_reference.h"
#include "support/kernel_sweep.h"

namespace {

namespace si = jqx::swap_internal;
using sweep::Level;

// Ranges from 256 bytes on peel to a boundary; up to four vectors take one
// straight step; past that, the widest loop twice, and a tail of every size:
// for the unit swaps two 64-byte vectors a step, for the reversal eight
// 32-byte ones (AVX2).
constexpr size_t kMaxUnitSwapBytes = 256 + 2 * 128 + 17;
constexpr size_t kMaxReverseBytes = 256 + 2 * 256 + 17;

std::vector<size_t> Lengths(size_t unit, size_t max_bytes = kMaxUnitSwapBytes) {
  std::vector<size_t> n = sweep::UpTo(max_bytes / unit, 6, 5000 / unit, 7);
  n.push_back(4097 / unit);
  return n;
}

TEST(SwapKernels, ReverseMatchesTheByteRule) {
  sweep::InPlace(
      {.lengths = Lengths(1, kMaxReverseBytes)}, 1,
      [](Level l, uint8_t* p, size_t n) { si::SwapKernelsFor(l).reverse(p, n); },
      jqx_ref::ReverseBytes);
}

TEST(SwapKernels, UnitSwapsMatchTheByteRule) {
  for (size_t unit : {2, 4}) {
    SCOPED_TRACE(testing::Message() << unit << "-byte units");
    sweep::InPlace(
        {.lengths = Lengths(unit)}, unit,
        [unit](Level l, uint8_t* p, size_t n) {
          const si::SwapKernels& k = si::SwapKernelsFor(l);
          (unit == 2 ? k.units16 : k.units32)(p, n * unit);
        },
        [unit](uint8_t* p, size_t n) { jqx_ref::ReverseElements(p, n, unit); });
  }
}

// Each level this processor runs has a vector table of its own or the one
// below it; only the scalar level takes the portable forms.
TEST(SwapKernels, EveryVectorLevelRunsAVectorTable) {
  const si::SwapKernels& portable = si::SwapKernelsFor(jqx::simd::kScalar);
  for (Level l : Levels()) {
    if (l == jqx::simd::kScalar) continue;
    SCOPED_TRACE(jqx::simd::LevelName(l));
    EXPECT_NE(si::SwapKernelsFor(l).reverse, portable.reverse);
    EXPECT_NE(si::SwapKernelsFor(l).units16, portable.units16);
    EXPECT_NE(si::SwapKernelsFor(l).units32, portable.units32);
  }
}

}  // namespace
