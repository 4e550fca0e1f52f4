// Every operation of the x86 descriptors against its lane rule, at every
// level the kernels compile them for: X128 at SSE2, SSSE3, SSE4.1 and as the
// half of an AVX2 region, X256, X256 with GFNI in the AVX-512 region, X512
// (tests/simd/descriptor_ops-inl.h). A level this processor lacks is skipped.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <type_traits>

#include "simd/descriptor_ops.h"
#include "simd/level.h"
#include "simd/target.h"
#include "simd/x86_intrinsics.h"

namespace sse2 {
#include "simd/x86_128-inl.h"
using D = X128<jqx::simd::kSSE2>;
#include "simd/descriptor_ops-inl.h"
}  // namespace sse2

JQX_TARGET_SSSE3_BEGIN
namespace ssse3 {
#include "simd/x86_128-inl.h"
using D = X128<jqx::simd::kSSSE3>;
#include "simd/descriptor_ops-inl.h"
}  // namespace ssse3
JQX_TARGET_END

JQX_TARGET_SSE41_BEGIN
namespace sse41 {
#include "simd/x86_128-inl.h"
using D = X128<jqx::simd::kSSE41>;
#include "simd/descriptor_ops-inl.h"
}  // namespace sse41
JQX_TARGET_END

JQX_TARGET_AVX2_BEGIN
namespace avx2_128 {
#include "simd/x86_128-inl.h"
using D = X128<jqx::simd::kAVX2>;
#include "simd/descriptor_ops-inl.h"
}  // namespace avx2_128
namespace avx2 {
#include "simd/x86_128-inl.h"
#include "simd/x86_256-inl.h"
using D = X256;
#include "simd/descriptor_ops-inl.h"
}  // namespace avx2
JQX_TARGET_END

JQX_TARGET_AVX512_BEGIN
#define JQX_TARGET_GFNI 1
namespace avx512_256 {
#include "simd/x86_128-inl.h"
#include "simd/x86_256-inl.h"
using D = X256;
#include "simd/descriptor_ops-inl.h"
}  // namespace avx512_256
namespace avx512 {
#include "simd/x86_128-inl.h"
#include "simd/x86_256-inl.h"
#include "simd/x86_512-inl.h"
using D = X512;
#include "simd/descriptor_ops-inl.h"
}  // namespace avx512
#undef JQX_TARGET_GFNI
JQX_TARGET_END

namespace {

namespace simd = jqx::simd;

struct Descriptor {
  const char* name;
  simd::Level level;
  void (*check)(descriptor_ops::Outcome*);
};

void PrintTo(const Descriptor& p, std::ostream* os) { *os << p.name; }

class DescriptorOps : public ::testing::TestWithParam<Descriptor> {};

TEST_P(DescriptorOps, EveryOperationFollowsItsLaneRule) {
  const Descriptor& p = GetParam();
  if (!simd::Runs(p.level)) GTEST_SKIP() << "this processor lacks " << simd::LevelName(p.level);
  descriptor_ops::Outcome o;
  p.check(&o);
  EXPECT_EQ(o.op, nullptr) << descriptor_ops::Report(o);
  EXPECT_GT(o.compared, 1000u);
}

INSTANTIATE_TEST_SUITE_P(
    X86, DescriptorOps,
    ::testing::Values(Descriptor{"X128_sse2", simd::kSSE2, &sse2::Check},
                      Descriptor{"X128_ssse3", simd::kSSSE3, &ssse3::Check},
                      Descriptor{"X128_sse41", simd::kSSE41, &sse41::Check},
                      Descriptor{"X128_avx2", simd::kAVX2, &avx2_128::Check},
                      Descriptor{"X256", simd::kAVX2, &avx2::Check},
                      Descriptor{"X256_gfni", simd::kAVX512, &avx512_256::Check},
                      Descriptor{"X512", simd::kAVX512, &avx512::Check}),
    [](const ::testing::TestParamInfo<Descriptor>& i) { return std::string(i.param.name); });

}  // namespace
