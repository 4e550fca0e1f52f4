// Every operation of the NEON descriptor against its lane rule
// (tests/simd/descriptor_ops-inl.h, the rules the x86 descriptors follow).
#include <arm_neon.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "simd/descriptor_ops.h"
#include "simd/level.h"
#include "simd/target.h"

namespace neon {
#include "simd/neon_128-inl.h"
using D = N128;
#include "simd/descriptor_ops-inl.h"
}  // namespace neon

namespace {

TEST(DescriptorOps, EveryOperationOfN128FollowsItsLaneRule) {
  descriptor_ops::Outcome o;
  neon::Check(&o);
  EXPECT_EQ(o.op, nullptr) << descriptor_ops::Report(o);
  EXPECT_GT(o.compared, 1000u);
}

}  // namespace
