// Sweep table and polar/cartesian conversion: the kernels bit for bit against
// the entry-by-entry rules at every length, alignment and overlap, the sweep against an independent
// double-precision evaluation, and the three registered methods through the host, their results
// against correctly rounded values (support/maths_values.h) up to angles of 3e38.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "extensions/numeric/sweep_polar_internal.h"
#include "plugin/declarations.h"
#include "reference/pixels_reference.h"
#include "support/bytes.h"
#include "support/host_test.h"
#include "support/maths_values.h"
#include "support/units.h"

namespace {

namespace sp = jqx::sweep_polar_internal;

constexpr float kInfF = std::numeric_limits<float>::infinity();
constexpr float kNaNF = std::numeric_limits<float>::quiet_NaN();

std::vector<float> Floats(const std::vector<uint8_t>& bytes) {
  std::vector<float> f(bytes.size() / 4);
  std::memcpy(f.data(), bytes.data(), 4 * f.size());
  return f;
}

// ---------------------------------------------------------------- sweep kernel

struct SweepArgs {
  int64_t lw1, lw2;
  double per_unit;
};

const SweepArgs kSweeps[] = {
    {20, 200, 100},                                  // the decade of the examples
    {20, 20000, 48000},                              // an audio sweep
    {1, 2, 0.5},                                     // two entries per time unit
    {440, 880, 3},                                   // few entries, large steps
    {200, 20, 64},                                   // falling sweep
    {50, 50, 10},                                    // R = 0
    {0, 100, 10},                                    // lw1 = 0
    {-20, 200, 10},                                  // a negative ratio
    {20, 200, 0},                                    // t infinite, entry 0 not a number
    {20, 200, -7.5},                                 // time running backwards
    {std::numeric_limits<int64_t>::max(), 1, 1e-3},  // phases far past single precision
};

TEST(SweepKernel, SameBitsAsTheEntryByEntryRule) {
  constexpr size_t kMargin = 16;
  for (const SweepArgs& a : kSweeps) {
    SCOPED_TRACE(testing::Message() << "lw1 " << a.lw1 << " lw2 " << a.lw2 << " T " << a.per_unit);
    for (size_t align = 0; align < 16; ++align) {
      for (size_t n = 0; n <= 81; ++n) {
        std::vector<uint8_t> got(kMargin + align + 8 * n + kMargin, 0xA5);
        std::vector<uint8_t> want = got;
        sp::SweepTable(got.data() + kMargin + align, n, a.lw1, a.lw2, a.per_unit);
        jqx_ref::SweepTable(want.data() + kMargin + align, n, a.lw1, a.lw2, a.per_unit);
        ASSERT_EQ(got, want) << "alignment " << align << ", entries " << n;
      }
    }
  }
}

// A long table, where the phase grows large.
TEST(SweepKernel, LongTableSameBits) {
  std::vector<uint8_t> got(8 * 48001), want(got.size());
  sp::SweepTable(got.data(), 48001, 20, 20000, 48000);
  jqx_ref::SweepTable(want.data(), 48001, 20, 20000, 48000);
  EXPECT_EQ(0, std::memcmp(got.data(), want.data(), got.size()));
}

// The formula in double precision throughout. The single-precision table may
// differ from it only by the roundings of R*t, exp, the phase and the sine;
// they grow with the phase, so entries are compared while that bound stays
// well below the amplitude (a few thousand radians of phase).
TEST(SweepKernel, CloseToTheFormulaInDoublePrecision) {
  const SweepArgs args[] = {{20, 200, 100}, {20, 20000, 4800}, {1, 2, 0.5}, {440, 880, 3000}};
  for (const SweepArgs& a : args) {
    const size_t n = static_cast<size_t>(2 * a.per_unit) + 3;  // past lw2 as well
    std::vector<uint8_t> table(8 * n);
    sp::SweepTable(table.data(), n, a.lw1, a.lw2, a.per_unit);
    const std::vector<float> f = Floats(table);
    const double r = std::log(static_cast<double>(a.lw2) / static_cast<double>(a.lw1));
    const double k = static_cast<double>(a.lw1) * 2 * M_PI / r;
    const double eps = std::ldexp(1.0, -24);
    size_t compared = 0;
    for (size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / a.per_unit;
      EXPECT_NEAR(f[2 * i + 1], t * 16 * 2 * M_PI, std::abs(t) * 100.6 * eps + 1e-12)
          << "entry " << i;
      const double growth = std::exp(r * t);
      const double phase = k * (growth - 1);
      // R*t rounded moves exp by |R t| eps relative; exp, the product and the
      // phase add about a unit each; 2 pi to eleven decimals is 2e-12 off.
      const double phase_err =
          std::abs(k) * growth * (std::abs(r * t) + 2) * eps + std::abs(phase) * (2 * eps + 1e-12);
      const double allowed = 0.944 * phase_err + 2 * eps;
      if (allowed > 0.01) continue;
      ++compared;
      const double diff = std::abs(f[2 * i] - 0.944 * std::sin(phase));
      EXPECT_LE(diff, allowed) << "entry " << i << " lw1 " << a.lw1 << " lw2 " << a.lw2;
    }
    EXPECT_GT(compared, n / 3) << "lw1 " << a.lw1 << " lw2 " << a.lw2;
  }
}

// ---------------------------------------------------------------- conversions

std::vector<uint8_t> RandomEntries(size_t bytes, std::mt19937& rng) {
  std::uniform_real_distribution<float> value(-12.0f, 12.0f);
  const float unusual[] = {0.0f, -0.0f, kInfF, -kInfF, kNaNF, 3.14159265f, 1e30f, 1e-40f};
  std::vector<float> f(bytes / 4 + 1);
  for (auto& v : f) v = rng() % 16 == 0 ? unusual[rng() % 8] : value(rng);
  std::vector<uint8_t> out(bytes);
  std::memcpy(out.data(), f.data(), bytes);
  return out;
}

using Kernel = void (*)(uint8_t*, const uint8_t*, size_t);

struct Conversion {
  const char* name;
  Kernel kernel, reference;
};
const Conversion kConversions[] = {
    {"polar to cartesian", sp::PolarToCartesian, jqx_ref::PolarToCartesian},
    {"cartesian to polar", sp::CartesianToPolar, jqx_ref::CartesianToPolar},
};

// Separate arrays at every pair of alignments and every length.
TEST(PolarKernel, SeparateArraysSameBitsAsTheRule) {
  std::mt19937 rng(3);
  for (const Conversion& c : kConversions) {
    SCOPED_TRACE(c.name);
    for (size_t align = 0; align < 16; ++align) {
      for (size_t n = 0; n <= 41; ++n) {
        const std::vector<uint8_t> src = RandomEntries(8 * n + 32, rng);
        std::vector<uint8_t> got(8 * n + 32, 0x5A), want = got;
        c.kernel(got.data() + align, src.data() + (15 - align), n);
        c.reference(want.data() + align, src.data() + (15 - align), n);
        ASSERT_EQ(got, want) << "alignment " << align << ", entries " << n;
      }
    }
  }
}

// One buffer holding both arrays, the receiver shifted against the source by
// whole and half entries either way; 0 is the in-place conversion.
TEST(PolarKernel, OverlappingArraysFollowTheAscendingLoop) {
  std::mt19937 rng(4);
  for (const Conversion& c : kConversions) {
    SCOPED_TRACE(c.name);
    for (int shift : {0, 4, 8, 12, 16, 20, 24, 40, -4, -8, -12, -16, -24, -40}) {
      for (size_t n = 0; n <= 21; ++n) {
        const size_t base = 48;
        std::vector<uint8_t> got = RandomEntries(8 * n + 2 * base, rng), want = got;
        c.kernel(got.data() + base + shift, got.data() + base, n);
        c.reference(want.data() + base + shift, want.data() + base, n);
        ASSERT_EQ(got, want) << "shift " << shift << ", entries " << n;
      }
    }
  }
}

TEST(PolarKernel, EntriesFitTheirBlock) {
  struct Case {
    int64_t size, offset, z;
    size_t n;
  };
  const Case cases[] = {
      {80, 0, 10, 10},
      {80, 0, 11, 10},
      {80, 4, 10, 9},
      {80, 73, 1, 0},
      {80, 72, 5, 1},
      {80, 80, 1, 0},
      {80, -8, 2, 0},
      {0, -8, 3, 3},
      {0, 0, std::numeric_limits<int64_t>::max(), std::numeric_limits<size_t>::max() / 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sp::EntriesFit(c.size, c.offset, c.z), c.n)
        << "size " << c.size << " offset " << c.offset << " z " << c.z;
  }
}

// ---------------------------------------------------------------- through the host

constexpr const char* kSweep = jqx::decl::CalcLogSweepTable;
constexpr const char* kToCartesian = jqx::decl::ConvertPolarToCartesian;
constexpr const char* kToPolar = jqx::decl::ConvertCartesianToPolar;

using SweepSig = void(REALmemoryBlock, int64_t, int64_t, int64_t, int64_t, double);
using ConvertSig = void(REALmemoryBlock, int64_t, int64_t, REALmemoryBlock);

Bytes EntryBytes(const std::vector<float>& values) {
  Bytes b(4 * values.size());
  std::memcpy(b.data(), values.data(), b.size());
  return b;
}

class SweepPolarTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    sweep_ = h().method<SweepSig>("MemoryBlock", kSweep);
    to_cartesian_ = h().method<ConvertSig>("MemoryBlock", kToCartesian);
    to_polar_ = h().method<ConvertSig>("MemoryBlock", kToPolar);
    ASSERT_TRUE(sweep_ && to_cartesian_ && to_polar_);
  }

  std::vector<float> FloatsOf(REALmemoryBlock mb) { return Floats(h().bytes(mb)); }

  host::Fn<SweepSig> sweep_;
  host::Fn<ConvertSig> to_cartesian_, to_polar_;
};

TEST_F(SweepPolarTest, SweepFirstEntryIsZeroAndZBoundsTheTable) {
  REALmemoryBlock mb = h().guarded_block(24, 0xEE);
  sweep_(mb, 0, 1, 20, 200, 100);
  Bytes want(24, 0xEE);
  std::fill(want.begin(), want.begin() + 8, 0);  // +0.0, +0.0
  EXPECT_BYTES_EQ(h().bytes(mb), want);
  for (int64_t z : {int64_t{0}, int64_t{-1}, std::numeric_limits<int64_t>::min()}) {
    REALmemoryBlock untouched = h().guarded_block(24, 0xEE);
    sweep_(untouched, 0, z, 20, 200, 100);
    EXPECT_BYTES_EQ(h().bytes(untouched), Bytes(24, 0xEE)) << "Z " << z;
  }
  ExpectNoException();
}

// Rising and falling sweeps: a falling one takes the logarithm of a ratio
// below 1.
TEST_F(SweepPolarTest, SweepAtAnOffsetSameBitsAsTheRule) {
  constexpr int64_t kZ = 101;
  const SweepArgs cases[] = {{20, 200, 100}, {200, 20, 100}};
  for (const SweepArgs& a : cases) {
    REALmemoryBlock mb = h().guarded_block(3 + 8 * kZ, 0xEE);
    sweep_(mb, 3, kZ, a.lw1, a.lw2, a.per_unit);
    Bytes want(3 + 8 * kZ, 0xEE);
    jqx_ref::SweepTable(want.data() + 3, kZ, a.lw1, a.lw2, a.per_unit);
    EXPECT_BYTES_EQ(h().bytes(mb), want) << "lw1 " << a.lw1 << " lw2 " << a.lw2;
  }
  ExpectNoException();
}

// lw1 equal to lw2 (R = 0), lw1 0 and T 0: not-a-number samples, nothing
// raised; the times are still written.
TEST_F(SweepPolarTest, SweepWithoutARatioGivesNotANumber) {
  const SweepArgs cases[] = {{50, 50, 10}, {0, 200, 10}, {0, 0, 10}};
  for (const SweepArgs& a : cases) {
    REALmemoryBlock mb = h().guarded_block(8 * 4);
    sweep_(mb, 0, 4, a.lw1, a.lw2, a.per_unit);
    const std::vector<float> f = FloatsOf(mb);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_TRUE(std::isnan(f[2 * i])) << "lw1 " << a.lw1 << " lw2 " << a.lw2 << " entry " << i;
      EXPECT_EQ(f[2 * i + 1], static_cast<float>(static_cast<double>(i) / 10 * 100.53096491488));
    }
  }
  REALmemoryBlock mb = h().guarded_block(8 * 2);
  sweep_(mb, 0, 2, 20, 200, 0);  // t = 0/0, then infinity
  const std::vector<float> f = FloatsOf(mb);
  EXPECT_TRUE(std::isnan(f[0]) && std::isnan(f[1]));
  EXPECT_EQ(f[3], kInfF);
  ExpectNoException();
}

// On a block of known size only the entries lying wholly inside it are
// written; a negative offset writes nothing. Foreign blocks are trusted.
TEST_F(SweepPolarTest, SweepStaysInsideAKnownBlock) {
  REALmemoryBlock mb = h().guarded_block(2 + 8 * 3 + 5, 0xEE);
  sweep_(mb, 2, 10, 20, 200, 100);
  Bytes want(2 + 8 * 3 + 5, 0xEE);
  jqx_ref::SweepTable(want.data() + 2, 3, 20, 200, 100);
  EXPECT_BYTES_EQ(h().bytes(mb), want);

  for (int64_t offset : {-8, -1, 31, 32, 1000}) {
    REALmemoryBlock other = h().guarded_block(32, 0xEE);
    sweep_(other, offset, 2, 20, 200, 100);
    EXPECT_BYTES_EQ(h().bytes(other), Bytes(32, 0xEE)) << "offset " << offset;
  }

  Bytes memory(8 * 4, 0xEE);
  REALmemoryBlock foreign = h().foreign_block(memory.data());
  sweep_(foreign, 8, 3, 20, 200, 100);
  Bytes trusted(8 * 4, 0xEE);
  jqx_ref::SweepTable(trusted.data() + 8, 3, 20, 200, 100);
  EXPECT_EQ(memory, trusted);
  ExpectNoException();
}

TEST_F(SweepPolarTest, NilOrDatalessBlocks) {
  REALmemoryBlock source = h().guarded_block(EntryBytes({1, 0}));
  sweep_(nullptr, 0, 4, 20, 200, 100);
  ExpectException("NilObjectException", "memoryblock is nil");
  to_cartesian_(nullptr, 0, 1, source);
  ExpectException("NilObjectException", "memoryblock is nil");
  to_polar_(nullptr, 0, 1, source);
  ExpectException("NilObjectException", "memoryblock is nil");

  // A nil source, a source or receiver without data, Z of 0 or less: silent.
  const Bytes before = EntryBytes({7, 7});
  for (const host::Fn<ConvertSig>& fn : {to_cartesian_, to_polar_}) {
    REALmemoryBlock mb = h().guarded_block(before);
    fn(mb, 0, 1, nullptr);
    fn(mb, 0, 1, h().dataless_block(8));
    fn(mb, 0, 0, source);
    fn(mb, 0, -5, source);
    EXPECT_BYTES_EQ(h().bytes(mb), before);
    fn(h().dataless_block(8), 0, 1, source);
    ExpectNoException();
  }
  sweep_(h().dataless_block(16), 0, 2, 20, 200, 100);
  ExpectNoException();
}

TEST_F(SweepPolarTest, PolarToCartesian) {
  const float pi = static_cast<float>(M_PI);
  REALmemoryBlock src =
      h().guarded_block(EntryBytes({2, 0, 0, 1, 0, -3, 0, 100, 1, pi, 2, pi / 2}));
  REALmemoryBlock dst = h().guarded_block(4 + 8 * 6, 0xEE);
  to_cartesian_(dst, 4, 6, src);
  const Bytes out = h().bytes(dst);
  const std::vector<float> f = Floats(Bytes(out.begin() + 4, out.end()));
  EXPECT_EQ(f[0], 2.0f);
  EXPECT_EQ(f[1], 0.0f);
  for (size_t i = 1; i <= 3; ++i) {  // radius 0: the origin whatever the angle
    EXPECT_EQ(f[2 * i], 0.0f);
    EXPECT_EQ(f[2 * i + 1], 0.0f);
  }
  // The angle is pi rounded to single precision, so the sine of that number.
  EXPECT_EQ(f[8], -1.0f);
  EXPECT_TRUE(WithinUnits(f[9], -0x1.777a5cp-24f, 1));
  EXPECT_NEAR(f[10], 0.0f, 1e-6);
  EXPECT_EQ(f[11], 2.0f);
  EXPECT_BYTES_EQ(Bytes(out.begin(), out.begin() + 4), Bytes(4, 0xEE));
  ExpectNoException();
}

TEST_F(SweepPolarTest, CartesianToPolar) {
  REALmemoryBlock src = h().guarded_block(EntryBytes({3, 4, -1, 0, 0, 0, 0, -2}));
  REALmemoryBlock dst = h().guarded_block(8 * 4);
  to_polar_(dst, 0, 4, src);
  const std::vector<float> f = FloatsOf(dst);
  EXPECT_EQ(f[0], 5.0f);
  EXPECT_TRUE(WithinUnits(f[1], 0x1.dac67p-1f, 1));  // atan2(4, 3)
  EXPECT_EQ(f[2], 1.0f);
  EXPECT_EQ(f[3], static_cast<float>(M_PI));
  EXPECT_EQ(f[4], 0.0f);
  EXPECT_EQ(f[5], 0.0f);
  EXPECT_EQ(f[6], 2.0f);
  EXPECT_EQ(f[7], static_cast<float>(-M_PI / 2));
  ExpectNoException();
}

// Receiver and source the same block: converted in place, there and back.
TEST_F(SweepPolarTest, RoundTripInPlace) {
  std::mt19937 rng(8);
  std::uniform_real_distribution<float> coord(-100.0f, 100.0f);
  std::vector<float> points(2 * 33);
  for (auto& v : points) v = coord(rng);
  const Bytes in = EntryBytes(points);
  REALmemoryBlock mb = h().guarded_block(in);
  to_polar_(mb, 0, 33, mb);
  Bytes polar(in.size());
  jqx_ref::CartesianToPolar(polar.data(), in.data(), 33);
  EXPECT_BYTES_EQ(h().bytes(mb), polar);
  to_cartesian_(mb, 0, 33, mb);
  const std::vector<float> back = FloatsOf(mb);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(back[i], points[i], 2e-4f) << "value " << i;
  }
  ExpectNoException();
}

// Only the entries lying wholly inside both blocks of known size.
TEST_F(SweepPolarTest, ConversionStaysInsideKnownBlocks) {
  const Bytes three = EntryBytes({1, 0, 2, 0, 3, 0});
  REALmemoryBlock src = h().guarded_block(three);
  REALmemoryBlock dst = h().guarded_block(8 * 5, 0xEE);
  to_cartesian_(dst, 0, 10, src);
  Bytes want(8 * 5, 0xEE);
  jqx_ref::PolarToCartesian(want.data(), three.data(), 3);
  EXPECT_BYTES_EQ(h().bytes(dst), want);

  REALmemoryBlock small = h().guarded_block(8 * 2 + 4, 0xEE);
  to_polar_(small, 4, 3, src);
  Bytes want_small(8 * 2 + 4, 0xEE);
  jqx_ref::CartesianToPolar(want_small.data() + 4, three.data(), 2);
  EXPECT_BYTES_EQ(h().bytes(small), want_small);

  REALmemoryBlock behind = h().guarded_block(16, 0xEE, host::Guard::Before);
  to_polar_(behind, -8, 1, src);
  EXPECT_BYTES_EQ(h().bytes(behind), Bytes(16, 0xEE));
  ExpectNoException();
}

// An offset far past a known block used to form a pointer that overflowed
// (undefined even though nothing was written); UBSan builds catch it.
TEST_F(SweepPolarTest, OffsetsFarPastTheBlockFormNoPointer) {
  REALmemoryBlock src = h().guarded_block(EntryBytes({1, 0}));
  REALmemoryBlock dst = h().guarded_block(16, 0xEE);
  for (int64_t offset :
       {std::numeric_limits<int64_t>::max(), int64_t{1} << 62, int64_t{-1} << 62}) {
    to_cartesian_(dst, offset, 1, src);
    to_polar_(dst, offset, 1, src);
  }
  EXPECT_BYTES_EQ(h().bytes(dst), Bytes(16, 0xEE));
  ExpectNoException();
}

namespace mv = jqx_maths_values;

// Radius 1 and each angle: the cosine and the sine of the angle, within a
// unit of the true ones, however large the angle.
TEST_F(SweepPolarTest, PolarToCartesianWithinAUnitAtEveryAngle) {
  std::vector<float> polar;
  for (const mv::AngleValue& a : mv::kAngles) polar.insert(polar.end(), {1.0f, a.angle});
  const Bytes in = EntryBytes(polar);
  const auto n = static_cast<int64_t>(std::size(mv::kAngles));
  REALmemoryBlock src = h().guarded_block(in);
  REALmemoryBlock dst = h().guarded_block(8 * n);
  to_cartesian_(dst, 0, n, src);
  const std::vector<float> f = FloatsOf(dst);
  for (size_t i = 0; i < std::size(mv::kAngles); ++i) {
    const mv::AngleValue& a = mv::kAngles[i];
    EXPECT_TRUE(WithinUnits(f[2 * i], a.cosine, 1)) << "cosine of " << std::hexfloat << a.angle;
    EXPECT_TRUE(WithinUnits(f[2 * i + 1], a.sine, 1)) << "sine of " << std::hexfloat << a.angle;
  }
  ExpectNoException();
}

// The radius exact (products, sum and square root are rounded correctly
// everywhere), the angle within a unit.
TEST_F(SweepPolarTest, CartesianToPolarWithinAUnit) {
  std::vector<float> cartesian;
  for (const mv::PointValue& p : mv::kPoints) cartesian.insert(cartesian.end(), {p.x, p.y});
  const Bytes in = EntryBytes(cartesian);
  const auto n = static_cast<int64_t>(std::size(mv::kPoints));
  REALmemoryBlock src = h().guarded_block(in);
  REALmemoryBlock dst = h().guarded_block(8 * n);
  to_polar_(dst, 0, n, src);
  const std::vector<float> f = FloatsOf(dst);
  for (size_t i = 0; i < std::size(mv::kPoints); ++i) {
    const mv::PointValue& p = mv::kPoints[i];
    SCOPED_TRACE(testing::Message() << std::hexfloat << "(" << p.x << ", " << p.y << ")");
    EXPECT_TRUE(WithinUnits(f[2 * i], p.radius, 0));
    EXPECT_TRUE(WithinUnits(f[2 * i + 1], p.angle, 1));
  }
  ExpectNoException();
}

// Sweeps whose phases reach 4e25 and 1.8e37 or overflow, falling ones and a
// gentle one. Their logarithm and exponentials are such that every accurate
// library rounds them alike, so the phases are the same everywhere; the
// sample is then within a unit of the sine, up to two of the sample once
// scaled by 0.944. The times are exact.
TEST_F(SweepPolarTest, SweepWithinAUnitOfTheTrueSine) {
  for (const mv::SweepValue& w : mv::kSweeps) {
    SCOPED_TRACE(testing::Message() << "lw1 " << w.lw1 << " lw2 " << w.lw2 << " T " << w.per_unit);
    REALmemoryBlock mb = h().guarded_block(8 * w.z);
    sweep_(mb, 0, w.z, w.lw1, w.lw2, w.per_unit);
    const std::vector<float> f = FloatsOf(mb);
    for (size_t i = 0; i < static_cast<size_t>(w.z); ++i) {
      EXPECT_TRUE(WithinUnits(f[2 * i], w.entries[i].sample, 2)) << "entry " << i;
      EXPECT_TRUE(WithinUnits(f[2 * i + 1], w.entries[i].time, 0)) << "entry " << i;
    }
  }
  ExpectNoException();
}

}  // namespace
