// The one range rule: every policy on one table of offsets and counts around
// the ends of a known and an unknown block and the ends of the 64-bit range,
// and through the host, ranges whose end wraps on a block of unknown size
// touch nothing.
#include "frame/range.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "plugin/declarations.h"
#include "support/bytes.h"
#include "support/host_test.h"

namespace {

using jqx::range::Decide;
using jqx::range::Fault;
using jqx::range::Policy;

constexpr int64_t K = std::numeric_limits<int64_t>::max();
constexpr int64_t M = std::numeric_limits<int64_t>::min();

// "ok N", "offset VALUE/BOUND" or "count VALUE/BOUND" (the exception's
// parameter, value and bound), "no" for a silent refusal.
std::string Show(const jqx::range::Verdict& v) {
  if (v.ok) return "ok " + std::to_string(v.count);
  if (v.fault == Fault::kNone) return "no";
  return std::string(v.fault == Fault::kOffset ? "offset " : "count ") + std::to_string(v.value) +
         "/" + std::to_string(v.bound);
}

struct Case {
  int64_t size, offset, count;
  unsigned shift;
  const char* raise;
  const char* clip;
  const char* refuse;
};

const Case kCases[] = {
    // A known block of 10 bytes.
    {10, 0, 10, 0, "ok 10", "ok 10", "ok 10"},
    {10, 4, 6, 0, "ok 6", "ok 6", "ok 6"},
    {10, 4, 7, 0, "count 7/7", "ok 6", "no"},
    {10, 9, K, 0, "count 9223372036854775807/2", "ok 1", "no"},  // offset + count wraps
    {10, 3, K, 0, "count 9223372036854775807/8", "ok 7", "no"},
    {10, 10, 1, 0, "offset 10/10", "no", "no"},
    {10, 10, 0, 0, "ok 0", "ok 0", "ok 0"},  // the place just past the end
    {10, 11, 0, 0, "offset 11/10", "no", "no"},
    {10, K, 1, 0, "offset 9223372036854775807/10", "no", "no"},
    {10, -1, 5, 0, "offset -1/10", "no", "no"},
    {10, M, 1, 0, "offset -9223372036854775808/10", "no", "no"},
    {10, 0, 0, 0, "ok 0", "ok 0", "ok 0"},
    {10, 0, -1, 0, "count -1/11", "no", "no"},
    {10, 0, M, 0, "count -9223372036854775808/11", "no", "no"},
    // A block of unknown size: trusted while the end exists.
    {0, 5, 100, 0, "ok 100", "ok 100", "ok 100"},
    {0, 0, K, 0, "ok 9223372036854775807", "ok 9223372036854775807", "ok 9223372036854775807"},
    {0, 1, K, 0, "count 9223372036854775807/9223372036854775807", "no", "no"},
    {0, K - 5, 5, 0, "ok 5", "ok 5", "ok 5"},
    {0, K - 5, 6, 0, "count 6/6", "no", "no"},
    {0, K, 1, 0, "count 1/1", "no", "no"},
    {0, K, 0, 0, "ok 0", "ok 0", "ok 0"},
    {0, -1, 1, 0, "ok 1", "no", "no"},  // a negative offset trusted only where ranges raise
    {0, M, K, 0, "ok 9223372036854775807", "no", "no"},
    {0, 0, -1, 0, "count -1/9223372036854775807", "no", "no"},
    // Units of four bytes.
    {10, 0, 2, 2, "ok 2", "ok 2", "ok 2"},
    {10, 4, 2, 2, "count 2/2", "ok 1", "no"},
    {10, 8, 1, 2, "count 1/1", "ok 0", "no"},
    {10, 10, 1, 2, "offset 10/10", "no", "no"},
    {0, 8, K / 4, 2, "count 2305843009213693951/2305843009213693950", "no", "no"},
    {0, 8, 2305843009213693949, 2, "ok 2305843009213693949", "ok 2305843009213693949",
     "ok 2305843009213693949"},
    // The largest known block.
    {K, 0, K, 0, "ok 9223372036854775807", "ok 9223372036854775807", "ok 9223372036854775807"},
    {K, 1, K, 0, "count 9223372036854775807/9223372036854775807", "ok 9223372036854775806", "no"},
    {K, K - 1, 1, 0, "ok 1", "ok 1", "ok 1"},
};

TEST(RangeRule, EveryPolicyOnTheEdges) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " offset " << c.offset << " count "
                                    << c.count << " shift " << c.shift);
    EXPECT_EQ(Show(Decide(c.size, c.offset, c.count, Policy::kRaise, c.shift)), c.raise);
    EXPECT_EQ(Show(Decide(c.size, c.offset, c.count, Policy::kClip, c.shift)), c.clip);
    EXPECT_EQ(Show(Decide(c.size, c.offset, c.count, Policy::kRefuse, c.shift)), c.refuse);
    // The clipping methods' shortcut agrees with the verdict.
    const jqx::range::Verdict clip = Decide(c.size, c.offset, c.count, Policy::kClip, c.shift);
    EXPECT_EQ(jqx::range::Clipped(c.size, c.offset, c.count, c.shift), clip.ok ? clip.count : 0);
    // So does the raising check's inline path (no host here: nothing is raised).
    EXPECT_EQ(jqx::range::InBlock(c.size, c.offset, c.count, "o", "c", "m", c.shift),
              Decide(c.size, c.offset, c.count, Policy::kRaise, c.shift).ok);
    // And the refusing methods' one.
    EXPECT_EQ(jqx::range::Accepts(c.size, c.offset, c.count, c.shift),
              Decide(c.size, c.offset, c.count, Policy::kRefuse, c.shift).ok);
  }
}

// Methods of each policy on 16 bytes of foreign memory that end at an
// inaccessible page: a range whose end wraps is refused before a byte moves.
class WrappedRanges : public HostTest {};

TEST_F(WrappedRanges, TouchNothingOnABlockOfUnknownSize) {
  using Range = void(REALmemoryBlock, int64_t, int64_t);
  REALmemoryBlock memory = h().guarded_block(Random(16, 7));
  const Bytes before = h().bytes(memory);
  REALmemoryBlock foreign = h().foreign_block(h().data(memory));

  auto scale = h().method<void(REALmemoryBlock, double, int64_t, int64_t, int64_t)>(
      "MemoryBlock", jqx::decl::MultiplyUInt8JQX);
  scale(foreign, 3.0, 1, K, -1);
  ExpectNoException();
  auto fill = h().method<void(REALmemoryBlock, int64_t, int64_t, int64_t)>("MemoryBlock",
                                                                           jqx::decl::fillbytes);
  fill(foreign, 1, K, 0);
  ExpectNoException();
  for (const char* clipped :
       {jqx::decl::InvertBytesJQX, jqx::decl::swapBytes32, jqx::decl::memEndianU16_BtoL}) {
    SCOPED_TRACE(clipped);
    h().method<Range>("MemoryBlock", clipped)(foreign, 2, K);
    ExpectNoException();
  }
  h().method<Range>("MemoryBlock", jqx::decl::MirrorBitsInBytesJQX)(foreign, 1, K);
  ExpectException("OutOfBoundsException",
                  "The parameter lengthByte to method MirrorBitsInBytesJQX is too big. Range is 0 "
                  "to 9223372036854775806, but value is 9223372036854775807.");
  EXPECT_BYTES_EQ(h().bytes(memory), before);
}

}  // namespace
