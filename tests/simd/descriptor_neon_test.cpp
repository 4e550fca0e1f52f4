// The levels of an AArch64 processor, and the NEON descriptor's operations
// against their lane rules (the rules the x86 descriptor's operations follow),
// on seeded random vectors and, where the domain is small, on all of it:
// every index of the byte table, every single set byte or bit of a mask.
#include <arm_neon.h>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "extensions/common/swap_internal.h"
#include "simd/level.h"
#include "simd/target.h"

namespace neon_test {
#include "simd/neon_128-inl.h"
}  // namespace neon_test

namespace {

using neon_test::N128;
using B16 = std::array<uint8_t, 16>;

constexpr N128 d;

uint8x16_t V(const B16& b) { return vld1q_u8(b.data()); }
B16 Of(uint8x16_t v) {
  B16 b;
  vst1q_u8(b.data(), v);
  return b;
}

B16 Random(std::mt19937& rng) {
  B16 b;
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

// Lane k of width W bytes, as the little-endian number it is.
template <class T>
T Lane(const B16& b, size_t k) {
  T v;
  std::memcpy(&v, b.data() + k * sizeof(T), sizeof(T));
  return v;
}
template <class T>
void SetLane(B16& b, size_t k, T v) {
  std::memcpy(b.data() + k * sizeof(T), &v, sizeof(T));
}

// NEON needs no check: every processor of the architecture has it. The
// environment's JQX_CPU_LEVEL=scalar (the scalar/ runs) takes the kernels
// to their portable forms.
TEST(ArmLevels, ScalarAndNeon) {
  namespace simd = jqx::simd;
  const std::vector<simd::Level> levels(simd::ArchitectureLevels().begin(),
                                        simd::ArchitectureLevels().end());
  EXPECT_EQ(levels, (std::vector<simd::Level>{simd::kScalar, simd::kNEON}));
  EXPECT_EQ(simd::Detected(), simd::kNEON);
  EXPECT_TRUE(simd::Runs(simd::kNEON));
  EXPECT_FALSE(simd::Runs(simd::kSSE2));
  EXPECT_STREQ(simd::LevelName(simd::kNEON), "neon");
  EXPECT_EQ(simd::LevelNamed("neon"), simd::kNEON);

  const char* env = std::getenv("JQX_CPU_LEVEL");
  const bool scalar = env != nullptr && std::string(env) == "scalar";
  EXPECT_EQ(simd::Chosen(), scalar ? simd::kScalar : simd::kNEON);
  namespace si = jqx::swap_internal;
  EXPECT_EQ(si::Swaps().reverse, si::SwapKernelsFor(scalar ? simd::kScalar : simd::kNEON).reverse);
  EXPECT_NE(si::SwapKernelsFor(simd::kNEON).reverse, si::SwapKernelsFor(simd::kScalar).reverse);
}

TEST(Neon128, DescribesSixteenBytesAtTheNeonLevel) {
  EXPECT_EQ(N128::kBytes, 16u);
  EXPECT_EQ(N128::kLevel, jqx::simd::kNEON);
}

TEST(Neon128, MemoryAndValues) {
  std::mt19937 rng(1);
  alignas(16) uint8_t buf[48];
  for (auto& x : buf) x = static_cast<uint8_t>(rng());
  for (size_t at = 0; at + 16 <= sizeof buf; ++at) {
    SCOPED_TRACE(at);
    alignas(16) uint8_t out[48] = {};
    StoreU(d, out + at, LoadU(d, buf + at));
    EXPECT_EQ(std::memcmp(out + at, buf + at, 16), 0);
    for (size_t i = 0; i < sizeof out; ++i) {
      if (i < at || i >= at + 16) {
        ASSERT_EQ(out[i], 0) << "byte " << i << " outside the store";
      }
    }
  }
  alignas(16) uint8_t streamed[32] = {};
  Stream(d, streamed + 16, LoadU(d, buf + 3));
  Fence(d);
  EXPECT_EQ(std::memcmp(streamed + 16, buf + 3, 16), 0);
  EXPECT_EQ(Of(Zero(d)), B16{});
  EXPECT_EQ(Of(LoadDup128(d, buf + 5)), Of(LoadU(d, buf + 5)));

  B16 ones, u16, u32, u64;
  ones.fill(0xA5);
  for (size_t k = 0; k < 8; ++k) SetLane<uint16_t>(u16, k, 0xBEEF);
  for (size_t k = 0; k < 4; ++k) SetLane<uint32_t>(u32, k, 0x01234567u);
  for (size_t k = 0; k < 2; ++k) SetLane<uint64_t>(u64, k, 0x0123456789ABCDEFull);
  EXPECT_EQ(Of(Set1(d, 0xA5)), ones);
  EXPECT_EQ(Of(Set1U16(d, 0xBEEF)), u16);
  EXPECT_EQ(Of(Set1U32(d, 0x01234567u)), u32);
  EXPECT_EQ(Of(Set1U64(d, 0x0123456789ABCDEFull)), u64);
}

TEST(Neon128, LogicByteByByte) {
  std::mt19937 rng(2);
  for (int round = 0; round < 100; ++round) {
    const B16 a = Random(rng), b = Random(rng);
    B16 band, bor, bxor, bandnot, bnot;
    for (size_t i = 0; i < 16; ++i) {
      band[i] = a[i] & b[i];
      bor[i] = a[i] | b[i];
      bxor[i] = a[i] ^ b[i];
      bandnot[i] = static_cast<uint8_t>(~a[i] & b[i]);
      bnot[i] = static_cast<uint8_t>(~a[i]);
    }
    ASSERT_EQ(Of(And(d, V(a), V(b))), band);
    ASSERT_EQ(Of(Or(d, V(a), V(b))), bor);
    ASSERT_EQ(Of(Xor(d, V(a), V(b))), bxor);
    ASSERT_EQ(Of(AndNot(d, V(a), V(b))), bandnot) << "~a & b, not a & ~b";
    ASSERT_EQ(Of(Not(d, V(a))), bnot);
  }
}

// Lanes equal where the second vector copies the first, about half of them.
template <class T>
B16 EqRule(const B16& a, const B16& b) {
  B16 m;
  for (size_t k = 0; k < 16 / sizeof(T); ++k) {
    SetLane<T>(m, k, Lane<T>(a, k) == Lane<T>(b, k) ? static_cast<T>(~T{0}) : T{0});
  }
  return m;
}

TEST(Neon128, EqualityMasksPerLaneWidth) {
  std::mt19937 rng(3);
  for (int round = 0; round < 200; ++round) {
    const B16 a = Random(rng);
    B16 b = Random(rng);
    for (size_t i = 0; i < 16; ++i) {
      if (rng() % 2) b[i] = a[i];
    }
    ASSERT_EQ(Of(Eq8(d, V(a), V(b))), EqRule<uint8_t>(a, b));
    ASSERT_EQ(Of(Eq16(d, V(a), V(b))), EqRule<uint16_t>(a, b));
    ASSERT_EQ(Of(Eq32(d, V(a), V(b))), EqRule<uint32_t>(a, b));
  }
}

TEST(Neon128, MaskQueries) {
  EXPECT_FALSE(AnyTrue(d, Zero(d)));
  EXPECT_TRUE(AllZero(d, Zero(d)));
  for (size_t first = 0; first < 16; ++first) {
    SCOPED_TRACE(testing::Message() << "first set byte " << first);
    // The first set byte alone, and followed by set bytes after it.
    B16 one{}, many{};
    one[first] = 0xFF;
    for (size_t i = first; i < 16; i += 3) many[i] = 0xFF;
    EXPECT_TRUE(AnyTrue(d, V(one)));
    EXPECT_EQ(FirstTrue(d, V(one)), first);
    EXPECT_EQ(FirstTrue(d, V(many)), first);
  }
  // Every single bit counts against AllZero, wherever it lies.
  for (size_t bit = 0; bit < 128; ++bit) {
    B16 v{};
    v[bit / 8] = static_cast<uint8_t>(1u << (bit % 8));
    ASSERT_FALSE(AllZero(d, V(v))) << "bit " << bit;
  }
}

TEST(Neon128, TableLookupOverEveryIndexByte) {
  B16 table;
  for (size_t i = 0; i < 16; ++i) table[i] = static_cast<uint8_t>(0xC0 + 3 * i);
  for (int from = 0; from < 256; from += 16) {
    B16 idx, want;
    for (size_t i = 0; i < 16; ++i) {
      idx[i] = static_cast<uint8_t>(from + i * 7 % 16);
      want[i] = (idx[i] & 0x80) != 0 ? 0 : table[idx[i] & 15];
    }
    ASSERT_EQ(Of(TableLookupBytes(d, V(table), V(idx))), want) << "indices from " << from;
  }
}

TEST(Neon128, ByteReversals) {
  std::mt19937 rng(4);
  const B16 a = Random(rng);
  B16 whole, u16, u32;
  for (size_t i = 0; i < 16; ++i) {
    whole[i] = a[15 - i];
    u16[i] = a[i ^ 1];
    u32[i] = a[i ^ 3];
  }
  EXPECT_EQ(Of(ReverseBytes(d, V(a))), whole);
  EXPECT_EQ(Of(SwapBytes16(d, V(a))), u16);
  EXPECT_EQ(Of(SwapBytes32(d, V(a))), u32);
}

template <class T, int kBits>
void CheckShifts(const B16& a) {
  SCOPED_TRACE(testing::Message() << 8 * sizeof(T) << "-bit lanes by " << kBits);
  B16 left, right;
  for (size_t k = 0; k < 16 / sizeof(T); ++k) {
    const T v = Lane<T>(a, k);
    // The lane's width or more shifts everything out.
    const bool out = kBits >= static_cast<int>(8 * sizeof(T));
    SetLane<T>(left, k, out ? T{0} : static_cast<T>(v << (out ? 0 : kBits)));
    SetLane<T>(right, k, out ? T{0} : static_cast<T>(v >> (out ? 0 : kBits)));
  }
  if constexpr (sizeof(T) == 2) {
    EXPECT_EQ(Of(ShiftLeft16<kBits>(d, V(a))), left);
    EXPECT_EQ(Of(ShiftRight16<kBits>(d, V(a))), right);
  } else {
    EXPECT_EQ(Of(ShiftLeft32<kBits>(d, V(a))), left);
    EXPECT_EQ(Of(ShiftRight32<kBits>(d, V(a))), right);
  }
}

TEST(Neon128, ShiftsByConstants) {
  std::mt19937 rng(5);
  const B16 a = Random(rng);
  CheckShifts<uint16_t, 0>(a);
  CheckShifts<uint16_t, 1>(a);
  CheckShifts<uint16_t, 8>(a);
  CheckShifts<uint16_t, 15>(a);
  CheckShifts<uint16_t, 16>(a);
  CheckShifts<uint32_t, 0>(a);
  CheckShifts<uint32_t, 4>(a);
  CheckShifts<uint32_t, 24>(a);
  CheckShifts<uint32_t, 31>(a);
  CheckShifts<uint32_t, 32>(a);
}

// Units of `width` bytes from the lower (upper) halves, a's then b's.
B16 InterleaveRule(const B16& a, const B16& b, size_t width, bool upper) {
  B16 r;
  const size_t from = upper ? 8 : 0;
  for (size_t u = 0; u < 8 / width; ++u) {
    std::memcpy(r.data() + 2 * u * width, a.data() + from + u * width, width);
    std::memcpy(r.data() + (2 * u + 1) * width, b.data() + from + u * width, width);
  }
  return r;
}

TEST(Neon128, Interleaves) {
  std::mt19937 rng(6);
  const B16 a = Random(rng), b = Random(rng);
  EXPECT_EQ(Of(InterleaveLower8(d, V(a), V(b))), InterleaveRule(a, b, 1, false));
  EXPECT_EQ(Of(InterleaveUpper8(d, V(a), V(b))), InterleaveRule(a, b, 1, true));
  EXPECT_EQ(Of(InterleaveLower16(d, V(a), V(b))), InterleaveRule(a, b, 2, false));
  EXPECT_EQ(Of(InterleaveUpper16(d, V(a), V(b))), InterleaveRule(a, b, 2, true));
  EXPECT_EQ(Of(InterleaveLower32(d, V(a), V(b))), InterleaveRule(a, b, 4, false));
  EXPECT_EQ(Of(InterleaveUpper32(d, V(a), V(b))), InterleaveRule(a, b, 4, true));
  EXPECT_EQ(Of(InterleaveLower64(d, V(a), V(b))), InterleaveRule(a, b, 8, false));
  EXPECT_EQ(Of(InterleaveUpper64(d, V(a), V(b))), InterleaveRule(a, b, 8, true));
}

}  // namespace
