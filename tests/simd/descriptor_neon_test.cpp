// The levels of an AArch64 processor, and the NEON descriptor's operations
// against their lane rules (the rules the x86 descriptor's operations follow),
// on seeded random vectors and, where the domain is small, on all of it:
// every index of the byte table, every single set byte or bit of a mask.
#include <arm_neon.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "extensions/bits/bitwise_internal.h"
#include "extensions/bits/mirror_internal.h"
#include "extensions/bytes/copy_search_internal.h"
#include "extensions/bytes/fill_swap_internal.h"
#include "extensions/common/copy_around_internal.h"
#include "extensions/common/swap_internal.h"
#include "extensions/numeric/minmax_internal.h"
#include "extensions/numeric/pixels_internal.h"
#include "extensions/numeric/sample_width_internal.h"
#include "extensions/numeric/scaling_internal.h"
#include "simd/level.h"
#include "simd/target.h"

namespace neon_test {
#include "simd/neon_128-inl.h"
}  // namespace neon_test

namespace {

using neon_test::N128;
using neon_test::TrueLanes;
using B16 = std::array<uint8_t, 16>;

// The tag passed first to each operation. Its type also lets the unqualified calls below be found
// in neon_test by argument-dependent lookup.
constexpr N128 d;

// V and Of move between a byte array and a vector, since the arrays can be compared with == and
// printed by the assertions.
uint8x16_t V(const B16& b) { return vld1q_u8(b.data()); }
B16 Of(uint8x16_t v) {
  B16 b;
  vst1q_u8(b.data(), v);
  return b;
}

// Takes the low byte of each draw. The tests seed their generators with constants, so a failing
// round comes back on the next run.
B16 Random(std::mt19937& rng) {
  B16 b;
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

// Lane k of width W bytes, as the little-endian number it is.
template <class T>
T Lane(const B16& b, size_t k) {
  // Copied rather than read through a cast pointer: the array promises only byte alignment.
  // Lane<uint16_t>(b, 1) reads bytes 2 and 3.
  T v;
  std::memcpy(&v, b.data() + k * sizeof(T), sizeof(T));
  return v;
}
// The tests often start from an uninitialised B16, so they have to set all 16 / sizeof(T) lanes
// before comparing it.
template <class T>
void SetLane(B16& b, size_t k, T v) {
  std::memcpy(b.data() + k * sizeof(T), &v, sizeof(T));
}

// NEON needs no check: every processor of the architecture has it. The
// environment's JQX_CPU_LEVEL=scalar (the scalar/ runs) takes the kernels
// to their portable forms.
TEST(ArmLevels, ScalarAndNeon) {
  namespace simd = jqx::simd;
  // Copied into a vector to compare with a literal list; the order counts too, scalar before NEON.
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
  // Detected and Runs above are expected to give the same answers with or without the variable;
  // Chosen is the one that follows it.
  EXPECT_EQ(simd::Chosen(), scalar ? simd::kScalar : simd::kNEON);
  namespace si = jqx::swap_internal;
  EXPECT_EQ(si::Swaps().reverse, si::SwapKernelsFor(scalar ? simd::kScalar : simd::kNEON).reverse);
  // Gives the line above its meaning: if both levels shared one reverse function, the comparison
  // there would hold whichever table had been chosen.
  EXPECT_NE(si::SwapKernelsFor(simd::kNEON).reverse, si::SwapKernelsFor(simd::kScalar).reverse);
}

// A family without a NEON table would hand the level its portable one, and
// the sweeps would pass on the portable loops alone.
TEST(ArmLevels, EveryFamilyHasANeonTable) {
  namespace simd = jqx::simd;
  // Compares the addresses of the returned tables, not their contents, so the function passed in
  // must return a reference to a lasting table. Two separate tables with the same entries would
  // still count as different.
  const auto own = [](const auto& for_level) {
    return &for_level(simd::kNEON) != &for_level(simd::kScalar);
  };
  // The families are listed by hand, so a new one is checked here only once its own line is added.
  EXPECT_TRUE(own(jqx::bitwise_internal::BitwiseKernelsFor));
  EXPECT_TRUE(own(jqx::mirror_internal::MirrorKernelsFor));
  EXPECT_TRUE(own(jqx::bytes_internal::CopySearchKernelsFor));
  EXPECT_TRUE(own(jqx::fill_swap_internal::FillSwapKernelsFor));
  EXPECT_TRUE(own(jqx::copy_around_internal::CopyAroundKernelsFor));
  EXPECT_TRUE(own(jqx::swap_internal::SwapKernelsFor));
  EXPECT_TRUE(own(jqx::minmax_internal::MinMaxKernelsFor));
  EXPECT_TRUE(own(jqx::pixels_internal::PixelKernelsFor));
  EXPECT_TRUE(own(jqx::sample_width_internal::SampleWidthKernelsFor));
  EXPECT_TRUE(own(jqx::scaling_internal::ScalingKernelsFor));
  // The set search takes the nibble tables, not the portable loop.
  EXPECT_NE(jqx::bytes_internal::CopySearchKernelsFor(simd::kNEON).find_in_set,
            jqx::bytes_internal::CopySearchKernelsFor(simd::kScalar).find_in_set);
}

TEST(Neon128, DescribesSixteenBytesAtTheNeonLevel) {
  EXPECT_EQ(N128::kBytes, 16u);
  EXPECT_EQ(N128::kLevel, jqx::simd::kNEON);
}

TEST(Neon128, MemoryAndValues) {
  std::mt19937 rng(1);
  // 48 bytes leave room for offsets 0 to 32, which takes the load and the store through each
  // misalignment from 0 to 15.
  alignas(16) uint8_t buf[48];
  for (auto& x : buf) x = static_cast<uint8_t>(rng());
  for (size_t at = 0; at + 16 <= sizeof buf; ++at) {
    SCOPED_TRACE(at);
    // Cleared anew for each offset, so a nonzero byte outside the 16 stored ones can only come
    // from this store.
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
  // The destination is 16-byte aligned while the source, at offset 3, is not. The fence comes
  // after the stream and before the bytes are read back.
  Stream(d, streamed + 16, LoadU(d, buf + 3));
  Fence(d);
  EXPECT_EQ(std::memcmp(streamed + 16, buf + 3, 16), 0);
  EXPECT_EQ(Of(Zero(d)), B16{});
  // The vector is exactly one 128-bit block wide, so loading a block and repeating it equals a
  // plain load.
  EXPECT_EQ(Of(LoadDup128(d, buf + 5)), Of(LoadU(d, buf + 5)));

  B16 ones, u16, u32, u64;
  ones.fill(0xA5);
  // The wider patterns have differing bytes, so a broadcast of the wrong width or in the wrong
  // byte order shows up.
  for (size_t k = 0; k < 8; ++k) SetLane<uint16_t>(u16, k, 0xBEEF);
  for (size_t k = 0; k < 4; ++k) SetLane<uint32_t>(u32, k, 0x01234567u);
  for (size_t k = 0; k < 2; ++k) SetLane<uint64_t>(u64, k, 0x0123456789ABCDEFull);
  EXPECT_EQ(Of(Set1<uint8_t>(d, 0xA5)), ones);
  EXPECT_EQ(Of(Set1<uint16_t>(d, 0xBEEF)), u16);
  EXPECT_EQ(Of(Set1<uint32_t>(d, 0x01234567u)), u32);
  EXPECT_EQ(Of(Set1<uint64_t>(d, 0x0123456789ABCDEFull)), u64);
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
      // The operator ~ works on int and sets the upper bits as well; the cast cuts the result back
      // to one byte.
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
    // The mask rule is all ones or all zeros over the whole lane. The cast is needed for narrow
    // types, where ~T{0} is an int.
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
      // Copying byte by byte leaves about half of the 8-bit lanes equal, a quarter of the 16-bit
      // lanes and one in sixteen of the 32-bit lanes. It also yields wide lanes that agree in
      // part, which must not count as equal.
      if (rng() % 2) b[i] = a[i];
    }
    ASSERT_EQ(Of(Eq<uint8_t>(d, V(a), V(b))), EqRule<uint8_t>(a, b));
    ASSERT_EQ(Of(Eq<uint16_t>(d, V(a), V(b))), EqRule<uint16_t>(a, b));
    ASSERT_EQ(Of(Eq<uint32_t>(d, V(a), V(b))), EqRule<uint32_t>(a, b));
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
    // Sets every third byte from first on: for first = 4 these are 4, 7, 10 and 13. The answer
    // must be the lowest one, not the highest or the number of set bytes.
    for (size_t i = first; i < 16; i += 3) many[i] = 0xFF;
    EXPECT_TRUE(AnyTrue(d, V(one)));
    EXPECT_EQ(FirstTrue(d, V(one)), first);
    EXPECT_EQ(FirstTrue(d, V(many)), first);
  }
  // Every single bit counts against AllZero, wherever it lies.
  for (size_t bit = 0; bit < 128; ++bit) {
    B16 v{};
    // Unlike the mask bytes above, these are single bits: bit 77 is byte 9 with the value 0x20. A
    // test that looked only at the top bit of each byte would miss seven of eight.
    v[bit / 8] = static_cast<uint8_t>(1u << (bit % 8));
    ASSERT_FALSE(AllZero(d, V(v))) << "bit " << bit;
  }
}

TEST(Neon128, TableLookupOverEveryIndexByte) {
  B16 table;
  // The entries run from 0xC0 to 0xED, all different and none zero, so a wrong index and a wrongly
  // cleared byte can both be told from the right result.
  for (size_t i = 0; i < 16; ++i) table[i] = static_cast<uint8_t>(0xC0 + 3 * i);
  for (int from = 0; from < 256; from += 16) {
    B16 idx, want;
    for (size_t i = 0; i < 16; ++i) {
      // 7 is odd, so i * 7 % 16 takes each value from 0 to 15 once, in the order 0, 7, 14, 5 and
      // so on. The sixteen rounds thus cover all 256 index bytes.
      idx[i] = static_cast<uint8_t>(from + i * 7 % 16);
      // An index with its top bit set gives 0; otherwise the low four bits choose, so 0x13 reads
      // entry 3. The plain NEON lookup gives 0 for any index above 15, so bits 4 to 6 have to be
      // cleared before it.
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
    // Flipping the low bits of the index reverses within a lane: i ^ 1 swaps 0 with 1, and i ^ 3
    // swaps 0 with 3 and 1 with 2.
    whole[i] = a[15 - i];
    u16[i] = a[i ^ 1];
    u32[i] = a[i ^ 3];
  }
  EXPECT_EQ(Of(ReverseBytes(d, V(a))), whole);
  EXPECT_EQ(Of(SwapBytes<uint16_t>(d, V(a))), u16);
  EXPECT_EQ(Of(SwapBytes<uint32_t>(d, V(a))), u32);
}

template <class T, int kBits>
void CheckShifts(const B16& a) {
  SCOPED_TRACE(testing::Message() << 8 * sizeof(T) << "-bit lanes by " << kBits);
  B16 left, right;
  for (size_t k = 0; k < 16 / sizeof(T); ++k) {
    const T v = Lane<T>(a, k);
    // The lane's width or more shifts everything out.
    const bool out = kBits >= static_cast<int>(8 * sizeof(T));
    // Shifting a 32-bit value by 32 is undefined in C++, so the expected value is set to 0 without
    // shifting, and the inner choice keeps the written count in range. The cast drops bits that a
    // 16-bit lane pushes into the promoted int.
    SetLane<T>(left, k, out ? T{0} : static_cast<T>(v << (out ? 0 : kBits)));
    SetLane<T>(right, k, out ? T{0} : static_cast<T>(v >> (out ? 0 : kBits)));
  }
  // The else branch takes any other size as 32-bit lanes, so T has to be a 16-bit or a 32-bit
  // type.
  if constexpr (sizeof(T) == 2) {
    EXPECT_EQ(Of(ShiftLeft<uint16_t, kBits>(d, V(a))), left);
    EXPECT_EQ(Of(ShiftRight<uint16_t, kBits>(d, V(a))), right);
  } else {
    EXPECT_EQ(Of(ShiftLeft<uint32_t, kBits>(d, V(a))), left);
    EXPECT_EQ(Of(ShiftRight<uint32_t, kBits>(d, V(a))), right);
  }
}

TEST(Neon128, ShiftsByConstants) {
  std::mt19937 rng(5);
  const B16 a = Random(rng);
  // Both widths include 0 and the full lane width because the NEON immediate shifts do not accept
  // both ends: a left shift stops at width - 1, and a right shift starts at 1.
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
  // The upper form starts at byte 8 of each input. With width 4, the lower form gives a's bytes 0
  // to 3, b's 0 to 3, a's 4 to 7, then b's 4 to 7.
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
  // The two inputs are independent random vectors, so swapping a with b or lower with upper
  // changes the result.
  EXPECT_EQ(Of(InterleaveLower<uint8_t>(d, V(a), V(b))), InterleaveRule(a, b, 1, false));
  EXPECT_EQ(Of(InterleaveUpper<uint8_t>(d, V(a), V(b))), InterleaveRule(a, b, 1, true));
  EXPECT_EQ(Of(InterleaveLower<uint16_t>(d, V(a), V(b))), InterleaveRule(a, b, 2, false));
  EXPECT_EQ(Of(InterleaveUpper<uint16_t>(d, V(a), V(b))), InterleaveRule(a, b, 2, true));
  EXPECT_EQ(Of(InterleaveLower<uint32_t>(d, V(a), V(b))), InterleaveRule(a, b, 4, false));
  EXPECT_EQ(Of(InterleaveUpper<uint32_t>(d, V(a), V(b))), InterleaveRule(a, b, 4, true));
  EXPECT_EQ(Of(InterleaveLower<uint64_t>(d, V(a), V(b))), InterleaveRule(a, b, 8, false));
  EXPECT_EQ(Of(InterleaveUpper<uint64_t>(d, V(a), V(b))), InterleaveRule(a, b, 8, true));
}

// ---------------------------------------------------------------- arithmetic

// Random lanes with a share of the values where signed and unsigned orders
// part, and of equal pairs.
B16 Edgy(std::mt19937& rng, size_t width, const B16* like = nullptr) {
  B16 b = Random(rng);
  for (size_t k = 0; k < 16 / width; ++k) {
    uint8_t* lane = b.data() + k * width;
    // Four of the six outcomes are special; the other two leave the lane random, as case 3 does
    // when there is no vector to copy from.
    switch (rng() % 6) {
      case 0:  // the lane's smallest signed value
        std::memset(lane, 0, width);
        // The last byte of a little-endian lane is its highest, so a 2-byte lane becomes 0x8000,
        // which is -32768 signed and 32768 unsigned.
        lane[width - 1] = 0x80;
        break;
      case 1:  // all ones: -1, or the largest unsigned
        std::memset(lane, 0xFF, width);
        break;
      case 2:
        std::memset(lane, 0, width);
        break;
      case 3:
        if (like != nullptr) std::memcpy(lane, like->data() + k * width, width);
        break;
      default:
        break;
    }
  }
  return b;
}

template <class T>
void CheckOrder(std::mt19937& rng) {
  SCOPED_TRACE(testing::Message() << (static_cast<T>(-1) < T{0} ? "signed " : "unsigned ")
                                  << 8 * sizeof(T) << "-bit lanes");
  for (int round = 0; round < 300; ++round) {
    const B16 a = Edgy(rng, sizeof(T));
    // Passing a makes some lanes of b equal to a's, which random 32-bit and 64-bit lanes would
    // hardly ever be. Equal lanes must give 0 in gt.
    const B16 b = Edgy(rng, sizeof(T), &a);
    B16 gt, mn, mx;
    for (size_t k = 0; k < 16 / sizeof(T); ++k) {
      // Reading the same bytes as T lets C++ choose the signed or unsigned comparison: 0xFF is
      // below 0 as int8_t and above it as uint8_t.
      const T x = Lane<T>(a, k), y = Lane<T>(b, k);
      SetLane<T>(gt, k, x > y ? static_cast<T>(~T{0}) : T{0});
      SetLane<T>(mn, k, x < y ? x : y);
      SetLane<T>(mx, k, x > y ? x : y);
    }
    ASSERT_EQ(Of(Gt<T>(d, V(a), V(b))), gt);
    ASSERT_EQ(Of(Min<T>(d, V(a), V(b))), mn);
    ASSERT_EQ(Of(Max<T>(d, V(a), V(b))), mx);
  }
}

TEST(Neon128, OrderPerLaneTypeAndSelection) {
  std::mt19937 rng(7);
  CheckOrder<int8_t>(rng);
  CheckOrder<uint8_t>(rng);
  CheckOrder<int16_t>(rng);
  CheckOrder<uint16_t>(rng);
  CheckOrder<int32_t>(rng);
  CheckOrder<uint32_t>(rng);
  CheckOrder<int64_t>(rng);
  CheckOrder<uint64_t>(rng);
  for (int round = 0; round < 100; ++round) {
    const B16 yes = Random(rng), no = Random(rng);
    B16 mask, want, le8, le16, sub;
    for (size_t i = 0; i < 16; ++i) {
      // Whole bytes of ones or zeros, the form the comparisons produce; a mask with mixed bits
      // inside a byte is not tried.
      mask[i] = rng() % 2 ? 0xFF : 0;
      want[i] = mask[i] != 0 ? yes[i] : no[i];
      le8[i] = yes[i] <= no[i] ? 0xFF : 0;
      // Saturating subtraction stops at zero: 5 - 7 gives 0, where a wrapping one would give 254.
      sub[i] = yes[i] > no[i] ? static_cast<uint8_t>(yes[i] - no[i]) : 0;
    }
    for (size_t k = 0; k < 8; ++k) {
      SetLane<uint16_t>(le16, k, Lane<uint16_t>(yes, k) <= Lane<uint16_t>(no, k) ? 0xFFFF : 0);
    }
    ASSERT_EQ(Of(IfThenElse(d, V(mask), V(yes), V(no))), want);
    ASSERT_EQ(Of(Le<uint8_t>(d, V(yes), V(no))), le8);
    ASSERT_EQ(Of(Le<uint16_t>(d, V(yes), V(no))), le16);
    ASSERT_EQ(Of(SubSat<uint8_t>(d, V(yes), V(no))), sub);
    // Two random bytes are equal only once in 256 times, so the equal case of Le gets a check of
    // its own in each round.
    ASSERT_EQ(Of(Le<uint8_t>(d, V(yes), V(yes))), Of(Set1<uint8_t>(d, 0xFF))) << "equal bytes";
  }
}

TEST(Neon128, SixteenBitArithmetic) {
  std::mt19937 rng(8);
  for (int round = 0; round < 300; ++round) {
    const B16 a = Edgy(rng, 2), b = Edgy(rng, 2, &a);
    B16 add, sub, lo, hi, madd;
    for (size_t k = 0; k < 8; ++k) {
      // Widened to unsigned 32 bits because the product of two promoted 16-bit values can overflow
      // int: 0xFFFF * 0xFFFF is 0xFFFE0001, giving 0xFFFE as the high half and 1 as the low half.
      const uint32_t x = Lane<uint16_t>(a, k), y = Lane<uint16_t>(b, k);
      SetLane<uint16_t>(add, k, static_cast<uint16_t>(x + y));
      SetLane<uint16_t>(sub, k, static_cast<uint16_t>(x - y));
      SetLane<uint16_t>(lo, k, static_cast<uint16_t>(x * y));
      SetLane<uint16_t>(hi, k, static_cast<uint16_t>((x * y) >> 16));
    }
    for (size_t k = 0; k < 4; ++k) {
      // In 64 bits, then wrapped: (-32768)^2 twice is 2^31.
      const int64_t sum = int64_t{Lane<int16_t>(a, 2 * k)} * Lane<int16_t>(b, 2 * k) +
                          int64_t{Lane<int16_t>(a, 2 * k + 1)} * Lane<int16_t>(b, 2 * k + 1);
      SetLane<uint32_t>(madd, k, static_cast<uint32_t>(sum));
    }
    ASSERT_EQ(Of(Add<uint16_t>(d, V(a), V(b))), add);
    ASSERT_EQ(Of(Sub<uint16_t>(d, V(a), V(b))), sub);
    ASSERT_EQ(Of(MulLo<uint16_t>(d, V(a), V(b))), lo);
    ASSERT_EQ(Of(MulHigh<uint16_t>(d, V(a), V(b))), hi);
    ASSERT_EQ(Of(MulAddPairsI16ToI32(d, V(a), V(b))), madd);
  }
  // Forces the one case where the pair sum leaves the signed 32-bit range, in all four lanes,
  // rather than leaving it to the random draws.
  const B16 min = Of(Set1<uint16_t>(d, 0x8000));
  EXPECT_EQ(Of(MulAddPairsI16ToI32(d, V(min), V(min))), Of(Set1<uint32_t>(d, 0x80000000u)));
}

TEST(Neon128, ShiftsByRunTimeCounts) {
  std::mt19937 rng(9);
  const B16 a = Random(rng);
  // The large counts test that the count is limited before it reaches the lanes. A NEON shift by
  // register reads just the low byte of each count, as a signed number: 255 negated has the low
  // byte 1, a left shift by one, and 256 has 0, no shift.
  for (unsigned bits : {0u, 1u, 7u, 15u, 16u, 17u, 31u, 32u, 33u, 129u, 255u, 256u, 0x80000000u}) {
    SCOPED_TRACE(testing::Message() << "by " << bits);
    B16 r16, r32;
    for (size_t k = 0; k < 8; ++k) {
      SetLane<uint16_t>(r16, k,
                        bits < 16 ? static_cast<uint16_t>(Lane<uint16_t>(a, k) >> bits) : 0);
    }
    for (size_t k = 0; k < 4; ++k) {
      // The comparison with the width comes first, since C++ does not define a shift by the width
      // or more.
      SetLane<uint32_t>(r32, k, bits < 32 ? Lane<uint32_t>(a, k) >> bits : 0u);
    }
    EXPECT_EQ(Of(ShiftRightBy<uint16_t>(d, V(a), bits)), r16);
    EXPECT_EQ(Of(ShiftRightBy<uint32_t>(d, V(a), bits)), r32);
  }
}

// Clamps v to the range of T, comparing in From, which must therefore be able to hold both limits
// of T. An int16_t of 300 becomes 255 as uint8_t, and -5 becomes 0.
template <class T, class From>
T Saturated(From v) {
  if (v < From{std::numeric_limits<T>::min()}) return std::numeric_limits<T>::min();
  if (v > From{std::numeric_limits<T>::max()}) return std::numeric_limits<T>::max();
  return static_cast<T>(v);
}

TEST(Neon128, PacksSaturateInLaneOrder) {
  std::mt19937 rng(10);
  for (int round = 0; round < 300; ++round) {
    // 32-bit lanes near the 16-bit limits as often as anywhere.
    B16 a = Edgy(rng, 4), b = Edgy(rng, 4);
    for (B16* v : {&a, &b}) {
      for (size_t k = 0; k < 4; ++k) {
        // Draws from -70000 to 69999, a range that passes the int16_t limits on both sides as well
        // as 0 and 65535, so either pack has to clamp at both of its ends.
        if (rng() % 2) SetLane<int32_t>(*v, k, static_cast<int32_t>(rng() % 140000) - 70000);
      }
    }
    B16 i16, u16;
    for (size_t k = 0; k < 8; ++k) {
      // Lanes 0 to 3 of the result come from a and lanes 4 to 7 from b.
      const int32_t v = Lane<int32_t>(k < 4 ? a : b, k % 4);
      SetLane<int16_t>(i16, k, Saturated<int16_t>(v));
      SetLane<uint16_t>(u16, k, Saturated<uint16_t>(v));
    }
    ASSERT_EQ(Of(PackSatI32ToI16(d, V(a), V(b))), i16);
    ASSERT_EQ(Of(PackSatI32ToU16(d, V(a), V(b))), u16);
    B16 u8;
    for (size_t k = 0; k < 16; ++k) {
      // The same bytes are now read as signed 16-bit lanes, so a lane of 0xFFFF is -1 and packs to
      // 0, not 255.
      u8[k] = Saturated<uint8_t>(Lane<int16_t>(k < 8 ? a : b, k % 8));
    }
    ASSERT_EQ(Of(PackSatI16ToU8(d, V(a), V(b))), u8);
    // Held to the same expected bytes as the pack above, a's lanes first.
    ASSERT_EQ(Of(NarrowSatI16ToU8(d, V(a), V(b))), u8);
  }
}

TEST(Neon128, PromotesEightBytes) {
  // The eight bytes at the end of a buffer: the load reads no further.
  std::mt19937 rng(11);
  alignas(16) uint8_t buf[24];
  for (auto& x : buf) x = static_cast<uint8_t>(rng());
  B16 want;
  // Zero-extended: the byte 0xFF has to become 0x00FF, not 0xFFFF.
  for (size_t k = 0; k < 8; ++k) SetLane<uint16_t>(want, k, buf[16 + k]);
  EXPECT_EQ(Of(LoadPromoteU8ToU16(d, buf + 16)), want);
}

TEST(Neon128, DoubleLanes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto lanes = [](float64x2_t v) {
    std::array<double, 2> r;
    vst1q_f64(r.data(), v);
    return r;
  };
  auto pair = [](double x, double y) {
    const double r[2] = {x, y};
    return vld1q_f64(r);
  };
  EXPECT_EQ(lanes(Set1<double>(d, 2.5)), (std::array<double, 2>{2.5, 2.5}));
  EXPECT_EQ(lanes(Mul<double>(d, pair(3.0, -0.5), pair(1.5, 8.0))),
            (std::array<double, 2>{4.5, -4.0}));
  // a < b ? a : b: b where either is not a number and for zeros of either sign.
  const auto m = lanes(Min<double>(d, pair(1.0, nan), pair(2.0, 7.0)));
  // NEON's own minimum would fail here: it returns NaN when either input is one, and it orders
  // -0.0 below 0.0. The rule wanted is a comparison followed by a selection.
  EXPECT_EQ(m[0], 1.0);
  EXPECT_EQ(m[1], 7.0);
  const auto n = lanes(Min<double>(d, pair(3.0, -0.0), pair(nan, 0.0)));
  // NaN equals nothing and -0.0 == 0.0 holds, so these results are checked with isnan and signbit
  // instead of EXPECT_EQ.
  EXPECT_TRUE(std::isnan(n[0]));
  EXPECT_FALSE(std::signbit(n[1]));
  const auto z = lanes(Min<double>(d, pair(0.0, 5.0), pair(-0.0, 5.0)));
  EXPECT_TRUE(std::signbit(z[0]));

  B16 ints{};
  // Both values have an exact double, since a double holds any 32-bit integer without rounding.
  SetLane<int32_t>(ints, 0, -7);
  SetLane<int32_t>(ints, 1, INT32_MAX);
  SetLane<int32_t>(ints, 2, 99);  // not promoted
  EXPECT_EQ(lanes(PromoteLowerI32ToF64(d, V(ints))),
            (std::array<double, 2>{-7.0, static_cast<double>(INT32_MAX)}));
  B16 trunc{};
  SetLane<int32_t>(trunc, 0, -2);
  SetLane<int32_t>(trunc, 1, 65535);
  EXPECT_EQ(Of(TruncF64ToI32(d, pair(-2.99, 65535.9))), trunc) << "toward zero, upper lanes 0";
  // The two ends of what fits: -2147483648.0 is INT32_MIN itself, and 2147483647.5 still truncates
  // to INT32_MAX. Lanes 2 and 3 stay zero from the initialisation above.
  SetLane<int32_t>(trunc, 0, INT32_MIN);
  SetLane<int32_t>(trunc, 1, INT32_MAX);
  EXPECT_EQ(Of(TruncF64ToI32(d, pair(-2147483648.0, 2147483647.5))), trunc);
}

// ---------------------------------------------------------------- search

TEST(Neon128, AllTrueAndTheLanesOfAMask) {
  alignas(16) uint8_t buf[32];
  for (size_t i = 0; i < sizeof buf; ++i) buf[i] = static_cast<uint8_t>(3 * i);
  // Offset 16 in a buffer aligned to 16 meets the aligned load's requirement; the unaligned load
  // supplies the expected bytes.
  EXPECT_EQ(Of(LoadAligned(d, buf + 16)), Of(LoadU(d, buf + 16)));

  const B16 all = Of(Set1<uint8_t>(d, 0xFF));
  EXPECT_TRUE(AllTrue(d, V(all)));
  EXPECT_FALSE(AllTrue(d, Zero(d)));
  for (size_t i = 0; i < 16; ++i) {
    B16 v = all;
    // A single clear byte must be enough to turn AllTrue off, whichever position it has.
    v[i] = 0;
    ASSERT_FALSE(AllTrue(d, V(v))) << "byte " << i << " clear";
  }

  // Random masks: the lanes visited in order, then those from k on.
  std::mt19937 rng(12);
  for (int round = 0; round < 300; ++round) {
    B16 m{};
    std::vector<size_t> set;
    for (size_t i = 0; i < 16; ++i) {
      // About one lane in three is set, so gaps and neighbouring set lanes both occur.
      if (rng() % 3 == 0) {
        m[i] = 0xFF;
        set.push_back(i);
      }
    }
    std::vector<size_t> seen;
    // First is asked only after Any has said that a lane is left, and DropFirst removes the lane
    // just read.
    for (TrueLanes lanes = LanesOf(d, V(m)); lanes.Any(); lanes.DropFirst()) {
      // Also ends the loop: if DropFirst failed to clear a lane, Any would stay true for ever.
      ASSERT_LT(seen.size(), 16u) << "a lane visited twice";
      seen.push_back(lanes.First());
    }
    ASSERT_EQ(seen, set);
    const size_t k = rng() % 16;
    TrueLanes from = LanesOf(d, V(m));
    // Starts again from the mask, as the loop above has used up its lanes. Lane k itself stays:
    // with lanes 2, 5 and 9 set and k = 5, lanes 5 and 9 remain.
    from.DropBelow(k);
    std::vector<size_t> want;
    for (size_t i : set) {
      if (i >= k) want.push_back(i);
    }
    seen.clear();
    for (; from.Any(); from.DropFirst()) seen.push_back(from.First());
    ASSERT_EQ(seen, want) << "from lane " << k;
  }
}

// ---------------------------------------------------------------- bit shuffles

template <int k>
void CheckSpread(const B16& a) {
  B16 want;
  // Byte 2k fills the lower eight places and byte 2k + 1 the upper eight; group 3 repeats bytes 6
  // and 7.
  for (size_t j = 0; j < 16; ++j) want[j] = a[2 * k + j / 8];
  EXPECT_EQ(Of(SpreadBytes8<k>(d, V(a))), want) << "group " << k;
}

TEST(Neon128, BitMirrorOfEveryByteAndByteSpreads) {
  for (int from = 0; from < 256; from += 16) {
    B16 a, want;
    for (size_t i = 0; i < 16; ++i) {
      a[i] = static_cast<uint8_t>(from + i);
      uint8_t r = 0;
      // Moves bit number bit to place 7 - bit, so 0x01 becomes 0x80 and 0xB0 becomes 0x0D.
      for (int bit = 0; bit < 8; ++bit) r |= static_cast<uint8_t>(((a[i] >> bit) & 1) << (7 - bit));
      want[i] = r;
    }
    ASSERT_EQ(Of(ReverseBitsInBytes(d, V(a))), want) << "bytes from " << from;
  }
  std::mt19937 rng(13);
  const B16 a = Random(rng);
  // The group is a template argument, so each is written out; groups 0 to 7 together use all
  // sixteen bytes of a.
  CheckSpread<0>(a);
  CheckSpread<1>(a);
  CheckSpread<2>(a);
  CheckSpread<3>(a);
  CheckSpread<4>(a);
  CheckSpread<5>(a);
  CheckSpread<6>(a);
  CheckSpread<7>(a);
}

}  // namespace
