// Every operation of the NEON descriptor against its lane rule
// (tests/simd/descriptor_ops-inl.h, the rules the x86 descriptors follow).
#include <arm_neon.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

std::string Hex(const uint8_t* p, size_t n) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02X%s", p[i], i + 1 < n ? " " : "");
    s += buf;
  }
  return s;
}

TEST(DescriptorOps, EveryOperationOfN128FollowsItsLaneRule) {
  descriptor_ops::Outcome o;
  neon::Check(&o);
  EXPECT_EQ(o.op, nullptr) << o.op << " differs from its rule\n  a    " << Hex(o.a, o.bytes)
                           << "\n  b    " << Hex(o.b, o.bytes) << "\n  got  " << Hex(o.got, o.bytes)
                           << "\n  want " << Hex(o.want, o.bytes);
  EXPECT_GT(o.compared, 1000u);
}

}  // namespace
