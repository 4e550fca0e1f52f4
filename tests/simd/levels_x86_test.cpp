// The x86 levels: which families have a table of their own at AVX-512, so
// that the kernel sweeps at that level run 64-byte loops and not the AVX2
// table handed up.
#include <gtest/gtest.h>

#include "extensions/bits/bitwise_internal.h"
#include "extensions/bits/mirror_internal.h"
#include "extensions/bytes/copy_search_internal.h"
#include "extensions/bytes/fill_swap_internal.h"
#include "extensions/common/swap_internal.h"
#include "extensions/numeric/minmax_internal.h"
#include "extensions/numeric/pixels_internal.h"
#include "extensions/numeric/sample_width_internal.h"
#include "extensions/numeric/scaling_internal.h"
#include "simd/level.h"

namespace {

namespace simd = jqx::simd;

TEST(X86Levels, TheFamiliesWithSixtyFourByteLoopsHaveAnAvx512Table) {
  if (!simd::Runs(simd::kAVX512)) GTEST_SKIP() << "this processor has no AVX-512 level";
  const auto own = [](const auto& for_level) {
    return &for_level(simd::kAVX512) != &for_level(simd::kAVX2);
  };
  EXPECT_TRUE(own(jqx::bitwise_internal::BitwiseKernelsFor));
  EXPECT_TRUE(own(jqx::bytes_internal::CopySearchKernelsFor));
  EXPECT_TRUE(own(jqx::fill_swap_internal::FillSwapKernelsFor));
  EXPECT_TRUE(own(jqx::swap_internal::SwapKernelsFor));
  EXPECT_TRUE(own(jqx::minmax_internal::MinMaxKernelsFor));
  EXPECT_TRUE(own(jqx::sample_width_internal::SampleWidthKernelsFor));
  EXPECT_TRUE(own(jqx::mirror_internal::MirrorKernelsFor));
  // Its 16-bit loop only: the byte loops are the AVX2 ones built again.
  EXPECT_TRUE(own(jqx::scaling_internal::ScalingKernelsFor));
  // The others take the AVX2 loops there.
  EXPECT_FALSE(own(jqx::pixels_internal::PixelKernelsFor));
}

TEST(X86Levels, Avx512RunsOnlyWithEveryLevelBelow) {
  if (!simd::Runs(simd::kAVX512)) GTEST_SKIP() << "this processor has no AVX-512 level";
  for (simd::Level l : simd::ArchitectureLevels()) EXPECT_TRUE(simd::Runs(l)) << simd::LevelName(l);
  EXPECT_EQ(simd::Detected(), simd::kAVX512);
}

}  // namespace
