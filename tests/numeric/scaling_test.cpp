// Scaling: the 16-bit kernel, the byte table and the byte plans against the
// element rule at every processor level (lengths, alignments, random factors
// and thresholds, factors next to 1), then the two registered methods through
// the host: their checks in order, ranges, saturation and thresholds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "extensions/numeric/scaling_internal.h"
#include "plugin/declarations.h"
#include "reference/numeric_reference.h"
#include "simd/level.h"
#include "support/bytes.h"
#include "support/cpu_levels.h"
#include "support/host_test.h"
#include "support/kernel_sweep.h"

namespace {

using jqx::simd::Level;
namespace sc = jqx::scaling_internal;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// 17 significant digits identify a double exactly, so a trace tells 1 - 2^-53 from 1, which the
// default stream output would both print as 1.
std::string Describe(double factor, int64_t over) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "factor %.17g over %lld", factor, static_cast<long long>(over));
  return buf;
}

// An element is scaled only if it is greater than over, so -1 scales all of them and 0 leaves out
// only zeros, which scaling with a finite factor would not change anyway.
struct Setting {
  double factor;
  int64_t over;
};

// ---------------------------------------------------------------- 16 bits

TEST(ScalingKernels, Scale16MatchesTheRuleAtEveryLengthAndAlignment) {
  // 1 + 2^-52 and 1 - 2^-53 are the two doubles next to 1. The last entry has a threshold of
  // 65534, so only the value 65535 is scaled, and it saturates. NaN is tried both with and without
  // a threshold.
  const Setting settings[] = {
      {0.5, -1}, {2.0, -1},  {1.0 + 0x1p-52, -1}, {1.0 - 0x1p-53, -1}, {-0.0, -1},
      {0.0, -1}, {1e12, -1}, {kInf, -1},          {0.75, 1000},        {3.0, 30000},
      {1.5, 0},  {kNaN, -1}, {kNaN, 100},         {1.0, -1},           {65535.5, 65534},
  };
  for (const Setting& s : settings) {
    SCOPED_TRACE(Describe(s.factor, s.over));
    // AVX-512 steps take 64 elements (AVX2 32); two steps and a tail.
    const bool ok = sweep::InPlace(
        {.lengths = sweep::UpTo(2 * 64 + 17, 4, 700)}, 2,
        [&s](Level l, uint8_t* p, size_t n) {
          sc::ScalingKernelsFor(l).ScaleU16(p, n, s.factor, s.over);
        },
        [&s](uint8_t* p, size_t n) { jqx_ref::Scale(p, n, 2, s.factor, s.over); });
    if (!ok) return;
  }
}

TEST(ScalingKernels, Scale16MatchesTheRuleForEveryValue) {
  Bytes all(2 * 65536);
  for (uint32_t v = 0; v < 65536; ++v) jqx_ref::WriteLE(&all[2 * v], 2, v);
  for (Level level : Levels()) {
    // Products are cut down to an integer, so factors just off 1 are sensitive. With 1 - 2^-53 the
    // product of any v above 0 lies just under v and must give v - 1, while 1 + 2^-52 must leave
    // every value as it is. Arithmetic in lower precision would round both factors to 1.
    for (double f : {0.5, 1.0 - 0x1p-53, 1.0 + 0x1p-52, 65535.0 / 65536.0, 1.0 / 3.0, 7.0}) {
      Bytes got = all, want = all;
      sc::ScalingKernelsFor(level).ScaleU16(got.data(), 65536, f, -1);
      jqx_ref::Scale(want.data(), 65536, 2, f, -1);
      ASSERT_BYTES_EQ(got, want) << "level " << level << " factor " << f;
    }
  }
}

// Factors spread over the interesting ranges: below 1, just around 1 by a
// few units in the last place, ratios of small integers, and up to beyond
// every element's saturation point.
double RandomFactor(std::mt19937_64& rng) {
  // In the second case the offset is -4 to 4 steps of 2^-52 around a neighbour of 1, so the factor
  // falls on either side of 1 or on it. The last case goes up to 70000, past 65535, where even an
  // element of 1 saturates at 16 bits.
  switch (rng() % 5) {
    case 0:
      return std::uniform_real_distribution<double>(0.0, 1.0)(rng);
    case 1:
      return std::nextafter(1.0, (rng() & 1) ? 2.0 : 0.0) +
             static_cast<double>(static_cast<int>(rng() % 9) - 4) * 0x1p-52;
    case 2:
      return static_cast<double>(1 + rng() % 1000) / static_cast<double>(1 + rng() % 1000);
    case 3:
      return std::uniform_real_distribution<double>(1.0, 4.0)(rng);
    default:
      return std::uniform_real_distribution<double>(0.0, 70000.0)(rng);
  }
}

TEST(ScalingKernels, Scale16MatchesTheRuleForRandomFactorsAndThresholds) {
  std::mt19937_64 rng(77);
  for (int trial = 0; trial < 3000; ++trial) {
    const double f = RandomFactor(rng);
    // About a third of the trials scale everything. The others draw 0 to 65999, and a threshold of
    // 65535 or more must leave the whole range unchanged.
    const int64_t over = (rng() % 3 == 0) ? -1 : static_cast<int64_t>(rng() % 66000);
    // Despite its name, want is the unscaled input here: got and ref are both copied from it for
    // every level. The extra byte at the front puts the elements at an odd offset and must stay as
    // it was.
    Bytes want = RandomBytes(2 * 300 + 1, static_cast<uint32_t>(trial));
    for (Level level : Levels()) {
      Bytes got = want, ref = want;
      sc::ScalingKernelsFor(level).ScaleU16(got.data() + 1, 300, f, over);
      jqx_ref::Scale(ref.data() + 1, 300, 2, f, over);
      ASSERT_BYTES_EQ(got, ref) << "level " << level << " " << Describe(f, over);
    }
  }
}

// ---------------------------------------------------------------- 8 bits

TEST(ScalingKernels, TableHoldsTheScaledValueOfEveryByte) {
  std::mt19937_64 rng(5);
  std::vector<double> factors = {0.0, -0.0, 0.5, 1.0, 1.5, 2.0, 255.0, 256.0, 1e12, kInf, kNaN};
  for (int k = 0; k < 2000; ++k) factors.push_back(RandomFactor(rng));
  for (Level level : Levels()) {
    for (double f : factors) {
      uint8_t table[256];
      // The table depends on the factor alone, with results limited to 255. The threshold is no
      // part of it and is passed separately when a plan is applied.
      sc::ScalingKernelsFor(level).BuildTable(f, table);
      for (int v = 0; v < 256; ++v) {
        ASSERT_EQ(table[v], jqx_ref::Scaled(static_cast<uint64_t>(v), f, 255))
            << "level " << level << " factor " << f << " entry " << v;
      }
    }
  }
}

// The table has to be built first, because the plan is derived from it together with the factor.
// The kernels come from the default set, not from one chosen level, and the sweep below applies
// that single plan at all levels.
sc::BytePlan PlanFor(double factor) {
  uint8_t table[256];
  sc::Scalings().BuildTable(factor, table);
  return sc::Scalings().PlanBytes(table, factor);
}

TEST(ScalingKernels, ByteArithmeticMatchesTheRuleAtEveryLengthAndAlignment) {
  // 1.5 is exact in fixed point; 0.7 needs patches where a product rounds up
  // onto an integer; 15/13, stored just below the fraction, misses at most
  // multiples of 13 when rounded up and takes the multiplier rounded down.
  ASSERT_TRUE(PlanFor(1.5).arithmetic);
  ASSERT_EQ(PlanFor(1.5).patches, 0);
  ASSERT_TRUE(PlanFor(0.7).arithmetic);
  ASSERT_GT(PlanFor(0.7).patches, 0);
  ASSERT_TRUE(PlanFor(15.0 / 13.0).arithmetic);
  for (const Setting& s : {Setting{1.5, -1}, Setting{0.7, -1}, Setting{0.7, 100},
                           Setting{15.0 / 13.0, -1}, Setting{3.25, 0}, Setting{1e12, 254}}) {
    SCOPED_TRACE(Describe(s.factor, s.over));
    const sc::BytePlan plan = PlanFor(s.factor);
    // Each setting must have an arithmetic plan, or the sweep would no longer exercise the
    // arithmetic it is meant for. This also covers 3.25 and 1e12, which are not checked above.
    ASSERT_TRUE(plan.arithmetic) << s.factor;
    const bool ok = sweep::InPlace(
        {.lengths = sweep::UpTo(2 * 64 + 17, 4, 1500)}, 1,
        [&](Level l, uint8_t* p, size_t n) {
          sc::ScalingKernelsFor(l).ApplyPlan(p, n, plan, s.over);
        },
        [&s](uint8_t* p, size_t n) { jqx_ref::Scale(p, n, 1, s.factor, s.over); });
    if (!ok) return;
  }
}

TEST(ScalingKernels, ShortByteRangesMatchTheRuleAtEveryLengthAndAlignment) {
  // Below the plan's length every byte is scaled for itself, without the
  // table; the settings cover saturation, thresholds at both ends and the
  // factors the table clamps.
  std::mt19937_64 rng(17);
  std::vector<Setting> settings = {{1.5, -1},   {0.7, 100}, {15.0 / 13.0, -1}, {0.0, -1},
                                   {1e12, 254}, {255.5, 0}, {kInf, -1},        {1.0 - 1e-16, -1}};
  // The random thresholds run from -1 to 254, so at least the byte 255 is open to scaling in each
  // of these settings. 1.0 - 1e-16 in the list above is stored as 1 - 2^-53, the double just below
  // 1.
  for (int k = 0; k < 4; ++k) settings.push_back({RandomFactor(rng), int64_t(rng() % 256) - 1});
  for (const Setting& s : settings) {
    SCOPED_TRACE(Describe(s.factor, s.over));
    const bool ok = sweep::InPlace(
        {.lengths = sweep::UpTo(2 * 64 + 17, 6, 700)}, 1,
        [&](Level l, uint8_t* p, size_t n) {
          sc::ScalingKernelsFor(l).ScaleU8(p, n, s.factor, s.over);
        },
        [&s](uint8_t* p, size_t n) { jqx_ref::Scale(p, n, 1, s.factor, s.over); });
    if (!ok) return;
  }
}

TEST(ScalingKernels, ScaleU8MatchesTheRuleForRandomFactorsAndThresholds) {
  std::mt19937_64 rng(31);
  // Every byte value, then random bytes: long enough for the plan.
  Bytes base(700);
  for (size_t i = 0; i < base.size(); ++i) base[i] = static_cast<uint8_t>(i < 256 ? i : rng());
  for (int trial = 0; trial < 3000; ++trial) {
    // The first trial is fixed to 15/13, the factor whose plan takes the multiplier rounded down,
    // so that this path does not depend on the random draw.
    const double f = trial == 0 ? 15.0 / 13.0 : RandomFactor(rng);
    // Two thirds of the trials have no threshold. The rest draw 0 to 259, where 255 and above must
    // change nothing.
    const int64_t over = (rng() % 3 == 0) ? static_cast<int64_t>(rng() % 260) : -1;
    for (Level level : Levels()) {
      Bytes got = base, want = base;
      sc::ScalingKernelsFor(level).ScaleU8(got.data() + 3, base.size() - 3, f, over);
      jqx_ref::Scale(want.data() + 3, base.size() - 3, 1, f, over);
      ASSERT_BYTES_EQ(got, want) << "level " << level << " " << Describe(f, over);
    }
  }
}

TEST(ScalingKernels, ScaleU8MatchesTheRuleForFractions) {
  // Factors a user types as p / q are stored just off the fraction, where the
  // products of multiples of q sit next to an integer: the hard cases of the
  // fixed-point plan.
  Bytes base(700);
  // The cast wraps the index, so the 700 bytes run through 0 to 255 twice and then on to 187. Each
  // byte value thus occurs at more than one position.
  for (size_t i = 0; i < base.size(); ++i) base[i] = static_cast<uint8_t>(i);
  for (Level level : Levels()) {
    const sc::ScalingKernels& kernels = sc::ScalingKernelsFor(level);
    for (int q = 1; q <= 64; ++q) {
      // The factors run from 0 to 3 in steps of 1/q. Unreduced fractions such as 2/4 are tried
      // again, which costs time but does no harm.
      for (int p = 0; p <= 3 * q; ++p) {
        const double f = static_cast<double>(p) / q;
        Bytes got = base, want = base;
        kernels.ScaleU8(got.data(), got.size(), f, -1);
        jqx_ref::Scale(want.data(), want.size(), 1, f, -1);
        ASSERT_BYTES_EQ(got, want) << "level " << level << " factor " << p << "/" << q;
      }
    }
  }
}

// ---------------------------------------------------------------- methods

using Multiply = void(REALmemoryBlock, double, int64_t, int64_t, int64_t);
constexpr const char* kMultiply16 = jqx::decl::MultiplyUInt16JQX;
constexpr const char* kMultiply8 = jqx::decl::MultiplyUInt8JQX;

Bytes Elements16(std::initializer_list<uint16_t> values) {
  Bytes b;
  for (uint16_t v : values) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  return b;
}

class ScalingTest : public HostTest {
 protected:
  // The arguments after the block are the factor, the byte offset, the length in bytes and the
  // threshold. A length of 0 means up to the end of a block whose size is known.
  host::Fn<Multiply> m16() { return h().method<Multiply>("MemoryBlock", kMultiply16); }
  host::Fn<Multiply> m8() { return h().method<Multiply>("MemoryBlock", kMultiply8); }
};

struct ScaleCase {
  const char* name;
  bool wide;
  double factor;
  int64_t over;
  Bytes in, want;
};

TEST_F(ScalingTest, ScalesSaturatesAndHonoursTheThreshold) {
  // Results are truncated and then limited: 3 * 0.5 gives 1, 101 * 1.5 gives 151, and 32768 * 2
  // gives 65535. The threshold itself is not scaled, so 1000 stays under "over 1000" while 1001
  // becomes 3003. In the infinite case 0 must stay 0, although 0 times infinity is NaN in floating
  // point.
  const ScaleCase cases[] = {
      {"half", true, 0.5, -1, Elements16({3, 65535, 1}), Elements16({1, 32767, 0})},
      {"double", true, 2.0, -1, Elements16({40000, 1000, 32768}), Elements16({65535, 2000, 65535})},
      {"huge", true, 1e12, -1, Elements16({0, 1, 65535}), Elements16({0, 65535, 65535})},
      {"infinite", true, kInf, -1, Elements16({0, 7}), Elements16({0, 65535})},
      {"zero", true, 0.0, -1, Elements16({5, 65535}), Elements16({0, 0})},
      {"negative zero", true, -0.0, -1, Elements16({5, 65535}), Elements16({0, 0})},
      {"one", true, 1.0, -1, Elements16({5, 65535}), Elements16({5, 65535})},
      {"over 1000", true, 3.0, 1000, Elements16({1000, 1001, 30000}),
       Elements16({1000, 3003, 65535})},
      {"over 65535", true, 3.0, 65535, Elements16({1, 65535}), Elements16({1, 65535})},
      {"bytes double", false, 2.0, -1, {200, 100, 0, 128}, {255, 200, 0, 255}},
      {"bytes over 100", false, 1.5, 100, {100, 101, 3, 255}, {100, 151, 3, 255}},
      {"bytes huge", false, 1e12, -1, {0, 1, 255}, {0, 255, 255}},
      {"bytes zero over 0", false, 0.0, 0, {0, 1, 255}, {0, 0, 0}},
      {"bytes over 255", false, 2.0, 255, {1, 200}, {1, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto mb = h().guarded_block(c.in);
    (c.wide ? m16() : m8())(mb, c.factor, 0, 0, c.over);
    EXPECT_BYTES_EQ(h().bytes(mb), c.want);
  }
}

TEST_F(ScalingTest, LongBlocksMatchTheRule) {
  // Long enough for the vector loops and the byte plans.
  const Bytes in = RandomBytes(4099, 3);
  for (const Setting& s : {Setting{0.7, -1}, Setting{1.25, 40}, Setting{15.0 / 13.0, -1}}) {
    SCOPED_TRACE(Describe(s.factor, s.over));
    auto a = h().guarded_block(in);
    m16()(a, s.factor, 1, 0, s.over);
    Bytes want = in;
    jqx_ref::Scale(want.data() + 1, (in.size() - 1) / 2, 2, s.factor, s.over);
    EXPECT_BYTES_EQ(h().bytes(a), want);
    auto b = h().guarded_block(in);
    m8()(b, s.factor, 1, 0, s.over);
    want = in;
    jqx_ref::Scale(want.data() + 1, in.size() - 1, 1, s.factor, s.over);
    EXPECT_BYTES_EQ(h().bytes(b), want);
  }
}

TEST_F(ScalingTest, ElementsOnlyWhereTheRangeHoldsThem) {
  const Bytes in = Elements16({100, 200, 300});
  auto mb = h().guarded_block(in);
  m16()(mb, 2.0, 0, 3, -1);  // one element; the third byte stays
  EXPECT_BYTES_EQ(h().bytes(mb), Elements16({200, 200, 300}));
  // One byte cannot hold a 16-bit element, so neither this call nor the next changes anything, and
  // neither raises.
  m16()(mb, 2.0, 0, 1, -1);
  m16()(mb, 2.0, 5, 0, -1);  // one byte left past the offset
  EXPECT_BYTES_EQ(h().bytes(mb), Elements16({200, 200, 300}));
  // The block holds C8 00 C8 00 2C 01. Bytes 1 to 4 read as 0xC800 and 0x2C00: the first doubles
  // past the limit and becomes FF FF, the second becomes 0x5800, stored as 00 58.
  m16()(mb, 2.0, 1, 4, -1);  // odd offset: 51200 and 11264 from bytes 1..4
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{200, 0xFF, 0xFF, 0x00, 0x58, 0x01}));
  auto bytes = h().guarded_block({10, 20, 30});
  m8()(bytes, 2.0, 1, 1, -1);
  EXPECT_BYTES_EQ(h().bytes(bytes), (Bytes{10, 40, 30}));
  m8()(bytes, 2.0, 1, 0, -1);  // to the end
  EXPECT_BYTES_EQ(h().bytes(bytes), (Bytes{10, 80, 60}));
}

TEST_F(ScalingTest, RangesPastTheEndOfAKnownBlockAreClipped) {
  auto mb = h().guarded_block(Elements16({1, 2, 3}));
  m16()(mb, 2.0, 2, 100, -1);
  EXPECT_BYTES_EQ(h().bytes(mb), Elements16({1, 4, 6}));
  // An offset equal to the size leaves nothing to scale and is no error. In the next two calls
  // offset plus length exceeds the largest int64, so clipping must not rest on that sum.
  m16()(mb, 2.0, 6, 2, -1);
  m16()(mb, 2.0, std::numeric_limits<int64_t>::max(), 2, -1);
  m8()(mb, 2.0, 1, std::numeric_limits<int64_t>::max(), -1);
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{1, 0, 8, 0, 12, 0}));
  // Unknown size: the caller's length is trusted, and no length means none.
  Bytes foreign = {1, 2, 3, 4};
  // Without a known size, a length of 0 cannot mean up to the end. The two calls with length 0
  // therefore leave the bytes alone, and only bytes 1 and 2 are tripled.
  auto fb = h().foreign_block(foreign.data());
  m8()(fb, 3.0, 1, 2, -1);
  m8()(fb, 3.0, 0, 0, -1);
  m16()(fb, 3.0, 0, 0, -1);
  EXPECT_BYTES_EQ(foreign, (Bytes{1, 6, 9, 4}));
  m8()(h().dataless_block(4), 3.0, 0, 4, -1);
  m16()(h().dataless_block(4), 3.0, 0, 4, -1);
}

TEST_F(ScalingTest, ChecksComeInOrder) {
  for (auto f : {m16(), m8()}) {
    // Each call also carries the faults that are checked later, so the message shows which check
    // comes first: nil block, then offset, then factor. Negative zero is not refused as a factor,
    // since -0.0 < 0.0 is false.
    f(nullptr, -0.5, -1, 0, -1);
    EXPECT_TRUE(TookException("NilObjectException", "memoryblock is nil"));
    auto mb = h().guarded_block({9, 9, 9, 9});
    f(mb, -0.5, -1, 0, -1);
    EXPECT_TRUE(TookException("UnsupportedOperationException", "offset < 0"));
    f(mb, -0.5, 0, 0, -1);
    EXPECT_TRUE(TookException("UnsupportedOperationException", "Percentage < 0.0"));
    f(mb, -kInf, 0, 0, 5);
    EXPECT_TRUE(TookException("UnsupportedOperationException", "Percentage < 0.0"));
    EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{9, 9, 9, 9}));
  }
}

TEST_F(ScalingTest, AFactorThatIsNotANumberChangesNothing) {
  const Bytes in = {0, 1, 100, 255, 7, 8};
  for (auto f : {m16(), m8()}) {
    for (int64_t over : {int64_t{-1}, int64_t{0}, int64_t{50}}) {
      auto mb = h().guarded_block(in);
      // NaN < 0.0 is false, so NaN passes the check for negative factors and has to be handled by
      // the scaling itself. The expected result is the original bytes, not zeros or saturated
      // values, whatever the threshold.
      f(mb, kNaN, 0, 0, over);
      EXPECT_BYTES_EQ(h().bytes(mb), in) << "over " << over;
    }
  }
}

}  // namespace
