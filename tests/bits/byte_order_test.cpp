// Byte-order conversion: the scalar members against a plain reference over
// their whole domain, the unit-swap kernels against the per-element loop at
// every processor level, length and alignment, and the registered methods
// through the host.
#include "extensions/bits/byte_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "extensions/common/swap_internal.h"
#include "plugin/declarations.h"
#include "reference/byte_order_reference.h"
#include "support/bytes.h"
#include "support/cpu_levels.h"
#include "support/host_test.h"
#include "support/kernel_sweep.h"

namespace {

using jqx::simd::Level;
using jqx::swap_internal::SwapKernels;
using jqx::swap_internal::SwapKernelsFor;

// ---------------------------------------------------------------- scalar form

// Each member with what it must do on this little-endian host (reverse or
// keep) and the member that undoes it.
template <class T>
struct Scalar {
  // Used for more than the trace: CheckRegistered builds the declaration text from it, and
  // MirrorName derives the opposite member's name from the letters around "to".
  const char* name;
  T (*fn)(T);
  // True when one side of the conversion is big-endian and the other is not. N and L mean the same
  // order on this host, so NtoL and LtoN must return their argument unchanged.
  bool reverses;
  T (*mirror)(T);
};

const Scalar<int32_t> kS32[] = {
    {"EndianS32_BtoNJQX", rbEndianS32_BtoN, true, rbEndianS32_NtoB},
    {"EndianS32_BtoLJQX", rbEndianS32_BtoL, true, rbEndianS32_LtoB},
    {"EndianS32_NtoBJQX", rbEndianS32_NtoB, true, rbEndianS32_BtoN},
    {"EndianS32_NtoLJQX", rbEndianS32_NtoL, false, rbEndianS32_LtoN},
    {"EndianS32_LtoNJQX", rbEndianS32_LtoN, false, rbEndianS32_NtoL},
    {"EndianS32_LtoBJQX", rbEndianS32_LtoB, true, rbEndianS32_BtoL},
};
// EndianSwap32JQX names no direction. It always reverses, so it stands as its own mirror.
const Scalar<uint32_t> kU32[] = {
    {"EndianU32_BtoNJQX", rbEndianU32_BtoN, true, rbEndianU32_NtoB},
    {"EndianU32_BtoLJQX", rbEndianU32_BtoL, true, rbEndianU32_LtoB},
    {"EndianU32_NtoBJQX", rbEndianU32_NtoB, true, rbEndianU32_BtoN},
    {"EndianU32_NtoLJQX", rbEndianU32_NtoL, false, rbEndianU32_LtoN},
    {"EndianU32_LtoNJQX", rbEndianU32_LtoN, false, rbEndianU32_NtoL},
    {"EndianU32_LtoBJQX", rbEndianU32_LtoB, true, rbEndianU32_BtoL},
    {"EndianSwap32JQX", rbEndianSwap32, true, rbEndianSwap32},
};
const Scalar<int16_t> kS16[] = {
    {"EndianS16_BtoNJQX", rbEndianS16_BtoN, true, rbEndianS16_NtoB},
    {"EndianS16_BtoLJQX", rbEndianS16_BtoL, true, rbEndianS16_LtoB},
    {"EndianS16_NtoBJQX", rbEndianS16_NtoB, true, rbEndianS16_BtoN},
    {"EndianS16_NtoLJQX", rbEndianS16_NtoL, false, rbEndianS16_LtoN},
    {"EndianS16_LtoNJQX", rbEndianS16_LtoN, false, rbEndianS16_NtoL},
    {"EndianS16_LtoBJQX", rbEndianS16_LtoB, true, rbEndianS16_BtoL},
};
const Scalar<uint16_t> kU16[] = {
    {"EndianU16_BtoNJQX", rbEndianU16_BtoN, true, rbEndianU16_NtoB},
    {"EndianU16_BtoLJQX", rbEndianU16_BtoL, true, rbEndianU16_LtoB},
    {"EndianU16_NtoBJQX", rbEndianU16_NtoB, true, rbEndianU16_BtoN},
    {"EndianU16_NtoLJQX", rbEndianU16_NtoL, false, rbEndianU16_LtoN},
    {"EndianU16_LtoNJQX", rbEndianU16_LtoN, false, rbEndianU16_NtoL},
    {"EndianU16_LtoBJQX", rbEndianU16_LtoB, true, rbEndianU16_BtoL},
    {"EndianSwap16JQX", rbEndianSwap16, true, rbEndianSwap16},
};

// The expected result for the bit pattern `bits` of a member's type.
uint32_t Expected32(bool reverses, uint32_t bits) {
  // Works on the unsigned pattern, so a sign never takes part: 0x01020304 becomes 0x04030201 for a
  // reversing member and stays 0x01020304 for a keeping one.
  return reverses ? jqx_ref::ManualReverse32(bits) : bits;
}
uint16_t Expected16(bool reverses, uint16_t bits) {
  return reverses ? jqx_ref::ManualReverse16(bits) : bits;
}

// Copies the object representation instead of converting the value, so a signed result can be
// compared with an unsigned pattern: int32_t -2 gives 0xFFFFFFFE.
template <class T, class U>
U Bits(T v) {
  static_assert(sizeof(T) == sizeof(U));
  U u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}
// The inverse of Bits. The copy takes sizeof(T) bytes out of u, so T and U must have the same size
// here as well.
template <class T, class U>
T FromBits(U u) {
  T v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

// The table is taken by reference to an array, so N is deduced and a row added to a table is
// tested without further changes.
template <class T, size_t N>
void CheckAll16(const Scalar<T> (&members)[N]) {
  for (const auto& m : members) {
    SCOPED_TRACE(m.name);
    int failures = 0;
    // The counter is 32 bits wide because a uint16_t would wrap from 65535 to 0 and never reach
    // the limit. Five failures end the loop for this member, which keeps a broken conversion from
    // printing thousands of lines.
    for (uint32_t x = 0; x < 65536 && failures < 5; ++x) {
      const T v = FromBits<T, uint16_t>(static_cast<uint16_t>(x));
      const uint16_t got = Bits<T, uint16_t>(m.fn(v));
      const uint16_t want = Expected16(m.reverses, static_cast<uint16_t>(x));
      // The second condition checks the round trip on the typed value, so it can catch a mirror
      // that does not undo fn even when fn itself matches the reference.
      if (got != want || m.mirror(m.fn(v)) != v) {
        ADD_FAILURE() << "value 0x" << std::hex << x << " gave 0x" << got << ", want 0x" << want;
        ++failures;
      }
    }
  }
}

template <class T, size_t N>
void CheckMillion32(const Scalar<T> (&members)[N]) {
  for (const auto& m : members) {
    SCOPED_TRACE(m.name);
    // The generator is created again for each member, so they all see the same sequence, and a
    // failing value comes back on the next run.
    std::mt19937 rng(20240611);
    int failures = 0;
    for (int k = 0; k < 1000000 && failures < 5; ++k) {
      const uint32_t x = static_cast<uint32_t>(rng());
      const T v = FromBits<T, uint32_t>(x);
      const uint32_t got = Bits<T, uint32_t>(m.fn(v));
      const uint32_t want = Expected32(m.reverses, x);
      if (got != want || m.mirror(m.fn(v)) != v) {
        ADD_FAILURE() << "value 0x" << std::hex << x << " gave 0x" << got << ", want 0x" << want;
        ++failures;
      }
    }
  }
}

TEST(ByteOrderScalar, Every16BitValueAndItsMirror) {
  CheckAll16(kS16);
  CheckAll16(kU16);
}

TEST(ByteOrderScalar, AMillionSeeded32BitValuesAndTheirMirror) {
  CheckMillion32(kS32);
  CheckMillion32(kU32);
}

TEST(ByteOrderScalar, SignedResultsAreTheReversedPattern) {
  EXPECT_EQ(rbEndianS32_BtoN(0x01020304), 0x04030201);
  // 0x00000001 reversed is 0x01000000, which is 16777216.
  EXPECT_EQ(rbEndianS32_BtoN(1), 16777216);
  // -2 is 0xFFFFFFFE; reversed it is 0xFEFFFFFF, which read as a signed number is -16777217.
  EXPECT_EQ(rbEndianS32_BtoN(-2), -16777217);
  // 0x0080 reversed is 0x8000, the sign bit alone. The low byte of the argument therefore decides
  // the sign of the result.
  EXPECT_EQ(rbEndianS16_BtoN(0x0080), -32768);
  EXPECT_EQ(rbEndianU16_BtoN(0x1234), 0x3412);
}

// ---------------------------------------------------------------- unit-swap kernels

// Long ranges (256 bytes and more) start the AVX2 loop on a 32-byte boundary;
// past that, two unrolled steps of 128 bytes and a tail.
constexpr size_t kMaxBytes = 256 + 2 * 128 + 17;

// A level's unit swap against the per-element reference, units of `width`
// bytes (the kernel takes the length in bytes).
void SweepUnits(size_t width, void (*SwapKernels::*kernel)(uint8_t*, size_t)) {
  // The limits are set in bytes and divided by the width, so both kernels cross the same byte
  // thresholds: 529 bytes are 264 units of two or 132 units of four. The reference counts in
  // units, while the kernel call multiplies back to bytes. `kernel` points to a field of
  // SwapKernels, which lets one sweep serve both widths.
  sweep::InPlace(
      {.lengths = sweep::UpTo(kMaxBytes / width, 6, 3000 / width, static_cast<uint32_t>(width))},
      width,
      [&](Level l, uint8_t* p, size_t units) { (SwapKernelsFor(l).*kernel)(p, units * width); },
      [&](uint8_t* p, size_t units) { jqx_ref::ReverseElements(p, units, width); });
}

TEST(ByteOrderKernels, SwapUnits16MatchesTheElementLoop) { SweepUnits(2, &SwapKernels::units16); }

TEST(ByteOrderKernels, SwapUnits32MatchesTheElementLoop) { SweepUnits(4, &SwapKernels::units32); }

TEST(ByteOrderKernels, SwapUnits16OverEvery16BitValue) {
  // The extra byte lets the elements start at offset 1, so every 16-bit unit lies at an odd
  // address.
  std::vector<uint8_t> buf(1 + 2 * 65536);
  for (Level level : Levels()) {
    SCOPED_TRACE(testing::Message() << "level " << jqx::simd::LevelName(level));
    // The buffer is filled again for each level because the kernel works in place; without this
    // the second level would get already swapped values. Value x sits at element x, so the index
    // of a wrong element is also its input.
    for (uint32_t x = 0; x < 65536; ++x) {
      const uint16_t v = static_cast<uint16_t>(x);
      std::memcpy(buf.data() + 1 + 2 * x, &v, 2);
    }
    // The length is in bytes: 65536 units of two bytes, 131072 in all.
    SwapKernelsFor(level).units16(buf.data() + 1, 2 * 65536);
    int failures = 0;
    for (uint32_t x = 0; x < 65536 && failures < 5; ++x) {
      uint16_t got;
      std::memcpy(&got, buf.data() + 1 + 2 * x, 2);
      if (got != jqx_ref::ManualReverse16(static_cast<uint16_t>(x))) {
        ADD_FAILURE() << "value 0x" << std::hex << x << " became 0x" << got;
        ++failures;
      }
    }
  }
}

// ---------------------------------------------------------------- through the host

class ByteOrderHost : public HostTest {};

// For "EndianS32_BtoNJQX" and "Int32" this gives "EndianS32_BtoNJQX(n as Int32) as Int32".
std::string ScalarDeclaration(const std::string& name, const char* type) {
  return name + "(n as " + type + ") as " + type;
}

// BtoN's mirror is NtoB; the swaps are their own.
std::string MirrorName(const std::string& name) {
  // `to` is the position of the "t", so the order letters are at to - 1 and to + 2. In
  // "EndianS32_BtoNJQX" they are B and N, and exchanging them gives "EndianS32_NtoBJQX". The swap
  // members contain no "to" and return as they are.
  const size_t to = name.find("to");
  if (to == std::string::npos) return name;
  std::string m = name;
  std::swap(m[to - 1], m[to + 2]);
  return m;
}

// Every scalar member as registered, on the values that tell the rule apart
// (sign bit, one byte set, symmetric patterns), and undone by its mirror.
template <class T, class U, size_t N>
void CheckRegistered(host::Instance& h, const Scalar<T> (&members)[N], const char* type) {
  // For a 16-bit U the casts keep the low half: 0x01020304 becomes 0x0304 and 0xFFFFFFFE becomes
  // 0xFFFE. The sign bit of a 16-bit result is still reached, since 0x0080 reverses to 0x8000.
  const U probes[] = {0,
                      1,
                      0x80,
                      0x0102,
                      static_cast<U>(0x01020304),
                      static_cast<U>(0x80000000),
                      static_cast<U>(0xFFFFFFFE),
                      static_cast<U>(0x12345678),
                      static_cast<U>(~U{0})};
  for (const auto& m : members) {
    SCOPED_TRACE(m.name);
    // Both functions are fetched by declaration text and not by C++ name, so a wrong name or
    // signature in the registration shows up here.
    auto fn = h.method<T(T)>("", ScalarDeclaration(m.name, type));
    auto mirror = h.method<T(T)>("", ScalarDeclaration(MirrorName(m.name), type));
    // A failed lookup must stop before the calls below. The assertion returns from this helper
    // only, so the caller goes on with its next table.
    ASSERT_TRUE(fn && mirror);
    for (U x : probes) {
      const T v = FromBits<T, U>(x);
      U want = x;
      if (m.reverses) {
        // Chosen at compile time from the width of U, so each instantiation contains just the
        // reference of its own width.
        if constexpr (sizeof(U) == 2)
          want = jqx_ref::ManualReverse16(x);
        else
          want = jqx_ref::ManualReverse32(x);
      }
      // The inner parentheses are needed: the preprocessor would otherwise split the macro
      // argument at the comma in Bits<T, U>.
      EXPECT_EQ((Bits<T, U>(fn(v))), want) << std::hex << "0x" << x;
      EXPECT_EQ(mirror(fn(v)), v) << std::hex << "0x" << x;
    }
  }
}

TEST_F(ByteOrderHost, ScalarMembersAsRegistered) {
  CheckRegistered<int32_t, uint32_t>(h(), kS32, "Int32");
  CheckRegistered<uint32_t, uint32_t>(h(), kU32, "UInt32");
  CheckRegistered<int16_t, uint16_t>(h(), kS16, "Int16");
  CheckRegistered<uint16_t, uint16_t>(h(), kU16, "UInt16");

  // These lookups use the declaration constants from plugin/declarations.h instead of text built
  // in the test, and repeat the signed examples of the direct calls.
  auto s32 = h().method<int32_t(int32_t)>("", jqx::decl::rbEndianS32_BtoN);
  EXPECT_EQ(s32(0x01020304), 0x04030201);
  EXPECT_EQ(s32(1), 16777216);
  EXPECT_EQ(s32(-2), -16777217);
  auto s16 = h().method<int16_t(int16_t)>("", jqx::decl::rbEndianS16_BtoN);
  EXPECT_EQ(s16(0x0080), -32768);
}

// The in-place members, in table order, with their element width and whether
// they reverse on this little-endian host.
struct InPlace {
  const char* name;
  // Bytes per element. The offset argument counts bytes and the count argument counts elements, so
  // a call covers count * width bytes.
  size_t width;
  bool reverses;
};
// Tests pick rows by position: 0 is EndianS32_BtoNJQX, 3 EndianS32_NtoLJQX, 6 EndianU32_BtoNJQX,
// 18 EndianU16_BtoNJQX and 23 EndianU16_LtoBJQX. Inserting or moving a row changes what those
// tests call.
const InPlace kInPlace[] = {
    {"EndianS32_BtoNJQX", 4, true},  {"EndianS32_BtoLJQX", 4, true},
    {"EndianS32_NtoBJQX", 4, true},  {"EndianS32_NtoLJQX", 4, false},
    {"EndianS32_LtoNJQX", 4, false}, {"EndianS32_LtoBJQX", 4, true},
    {"EndianU32_BtoNJQX", 4, true},  {"EndianU32_BtoLJQX", 4, true},
    {"EndianU32_NtoBJQX", 4, true},  {"EndianU32_NtoLJQX", 4, false},
    {"EndianU32_LtoNJQX", 4, false}, {"EndianU32_LtoBJQX", 4, true},
    {"EndianS16_BtoNJQX", 2, true},  {"EndianS16_BtoLJQX", 2, true},
    {"EndianS16_NtoBJQX", 2, true},  {"EndianS16_NtoLJQX", 2, false},
    {"EndianS16_LtoNJQX", 2, false}, {"EndianS16_LtoBJQX", 2, true},
    {"EndianU16_BtoNJQX", 2, true},  {"EndianU16_BtoLJQX", 2, true},
    {"EndianU16_NtoBJQX", 2, true},  {"EndianU16_NtoLJQX", 2, false},
    {"EndianU16_LtoNJQX", 2, false}, {"EndianU16_LtoBJQX", 2, true},
    {"EndianSwap16JQX", 2, true},    {"EndianSwap32JQX", 4, true},
};

using InPlaceSig = void(REALmemoryBlock, int64_t, int64_t);

// One parameter list serves the whole table, since the in-place members differ only in name. The
// result converts to false when the lookup fails, which callers assert on before calling.
host::Fn<InPlaceSig> Lookup(host::Instance& h, const InPlace& m) {
  return h.method<InPlaceSig>("MemoryBlock",
                              std::string(m.name) + "(offset as integer,count as integer)");
}

TEST_F(ByteOrderHost, InPlaceExamples) {
  auto u32 = Lookup(h(), kInPlace[6]);
  auto mb = h().guarded_block(Bytes{1, 2, 3, 4, 5, 6, 7, 8});
  u32(mb, 0, 2);
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{4, 3, 2, 1, 8, 7, 6, 5}));

  auto u16 = Lookup(h(), kInPlace[23]);  // EndianU16_LtoBJQX, at an odd offset
  mb = h().guarded_block(Bytes{1, 2, 3, 4, 5, 6, 7, 8});
  // Two elements from byte 1 cover bytes 1 to 4: the pairs 2,3 and 4,5 are exchanged, while byte 0
  // and bytes 5 to 7 keep their values.
  u16(mb, 1, 2);
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{1, 3, 2, 5, 4, 6, 7, 8}));
}

// Every member on a run long enough for the wide path, at an odd offset, in a
// guarded block: reversing members reverse each element, the others change
// nothing.
TEST_F(ByteOrderHost, EveryMemberOverALongOddRun) {
  // With offset 3, 200 bytes remain. That is 50 elements of four bytes or 100 of two, so the run
  // ends exactly at the end of the block for both widths.
  std::vector<uint8_t> start(203);
  std::mt19937 rng(5);
  for (auto& b : start) b = static_cast<uint8_t>(rng());
  for (const InPlace& m : kInPlace) {
    SCOPED_TRACE(m.name);
    auto fn = Lookup(h(), m);
    ASSERT_TRUE(fn);
    auto mb = h().guarded_block(start);
    const int64_t count = static_cast<int64_t>((start.size() - 3) / m.width);
    fn(mb, 3, count);
    std::vector<uint8_t> want = start;
    jqx_ref::InPlaceMember(want, true, m.reverses, m.width, 3, count);
    EXPECT_BYTES_EQ(h().bytes(mb), want);
    ExpectNoException();
  }
}

// Ranges at and past both ends of a guarded block, and counts whose byte
// length overflows: nothing outside the block is touched, a range that does
// not fit is refused as a whole, and nothing is raised.
TEST_F(ByteOrderHost, RangesThatLeaveTheBlockAreRefused) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  const InPlace members[] = {kInPlace[0], kInPlace[18], kInPlace[3]};  // 32-bit, 16-bit, unchanged
  for (const InPlace& m : members) {
    auto fn = Lookup(h(), m);
    // The sizes include blocks smaller than one element, exact multiples of the width, and
    // multiples with bytes left over.
    for (size_t size : {1u, 2u, 4u, 7u, 8u, 9u, 33u}) {
      std::vector<uint8_t> start(size);
      for (size_t i = 0; i < size; ++i) start[i] = static_cast<uint8_t>(i + 1);
      const int64_t s = static_cast<int64_t>(size), w = static_cast<int64_t>(m.width);
      // s - w is the last offset where one element fits and s - w + 1 is one byte too far. For a
      // block smaller than an element s - w is itself negative, as with size 1 and width 4, where
      // it is -3.
      for (int64_t offset : {int64_t{-1}, int64_t{0}, int64_t{1}, s - w, s - w + 1, s, kMax}) {
        // s / w elements fill the block from offset 0 and one more does not fit. kMax / w + 1 is
        // the smallest count whose byte length overflows: for width 4 it is 2^61, and four times
        // that is 2^63.
        for (int64_t count :
             {int64_t{-1}, int64_t{0}, int64_t{1}, s / w, s / w + 1, kMax / w + 1, kMax}) {
          SCOPED_TRACE(testing::Message()
                       << m.name << " size " << size << " offset " << offset << " count " << count);
          // Each range is tried with the guard on either side, because a guard at one end need not
          // notice an access beyond the other.
          for (host::Guard g : {host::Guard::After, host::Guard::Before}) {
            auto mb = h().guarded_block(start, g);
            fn(mb, offset, count);
            std::vector<uint8_t> want = start;
            jqx_ref::InPlaceMember(want, true, m.reverses, m.width, offset, count);
            ASSERT_BYTES_EQ(h().bytes(mb), want);
            ASSERT_TRUE(ExpectNoException());
            // Released at once, since the loops go through 2058 combinations and would otherwise
            // hold a block for each.
            h().release(mb);
          }
        }
      }
    }
  }
}

TEST_F(ByteOrderHost, UnknownSizeTrustsTheCaller) {
  // The zeros at both ends are sentinels: the call covers bytes 2 to 9, and a step outside that
  // range would move a zero in or a value out.
  uint8_t memory[12] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0};
  auto mb = h().foreign_block(memory);
  Lookup(h(), kInPlace[6])(mb, 2, 2);  // EndianU32_BtoNJQX
  EXPECT_EQ(std::vector<uint8_t>(memory, memory + 12),
            (std::vector<uint8_t>{0, 0, 4, 3, 2, 1, 8, 7, 6, 5, 0, 0}));
}

TEST_F(ByteOrderHost, NilAndDatalessReceiversAreLeftAlone) {
  for (const InPlace& m : kInPlace) {
    SCOPED_TRACE(m.name);
    auto fn = Lookup(h(), m);
    // The count is 4 and not 0, so the member has work to do and must notice the missing receiver
    // itself. Nil is ignored here without an exception.
    fn(nullptr, 0, 4);
    ExpectNoException();
    fn(h().dataless_block(64), 0, 4);
    ExpectNoException();
  }
}

// Both registration forms (class extension and module) reach the same
// functions by the same declarations.
class ByteOrderForms : public HostVersionTest {};

TEST_P(ByteOrderForms, BothFormsConvert) {
  auto u16 = Lookup(h(), kInPlace[23]);  // EndianU16_LtoBJQX
  ASSERT_TRUE(u16);
  auto mb = h().guarded_block(Bytes{1, 2, 3, 4, 5, 6, 7, 8});
  u16(mb, 1, 2);
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{1, 3, 2, 5, 4, 6, 7, 8}));
  // Besides the MemoryBlock method above, one scalar function is looked up, so both kinds of
  // member are reached under each host version.
  auto swap32 = h().method<uint32_t(uint32_t)>("", jqx::decl::rbEndianSwap32);
  ASSERT_TRUE(swap32);
  EXPECT_EQ(swap32(0x01020304u), 0x04030201u);
}

INSTANTIATE_TEST_SUITE_P(Hosts, ByteOrderForms, ::testing::Values(2012.0, 2019.1, 3000.0),
                         HostVersionName);

}  // namespace
