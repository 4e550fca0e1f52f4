// Bitwise combination of blocks: the kernels against the plain references at
// every instruction-set level, aliasing and partial overlap included, then
// the six methods through the host.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "extensions/bits/bitwise_internal.h"
#include "plugin/declarations.h"
#include "reference/bits_reference.h"
#include "support/bytes.h"
#include "support/cpu_levels.h"
#include "support/host_test.h"
#include "support/kernel_sweep.h"

namespace {

namespace bi = jqx::bitwise_internal;

// The three operations of the combine table. The tests index that table with the enumerator's
// value, so enumerators and table entries must keep the same order.
constexpr bi::Op kOps[] = {bi::Op::kAnd, bi::Op::kOr, bi::Op::kXor};

// Translates an operation for the reference. Whatever is neither kAnd nor kOr becomes kXor, so a
// new operation needs a branch of its own here.
jqx_ref::BitOp RefOp(bi::Op op) {
  return op == bi::Op::kAnd  ? jqx_ref::BitOp::kAnd
         : op == bi::Op::kOr ? jqx_ref::BitOp::kOr
                             : jqx_ref::BitOp::kXor;
}

using sweep::Level;
using sweep::Model;

const bi::BitwiseKernels& Kernels(Level l) { return bi::BitwiseKernelsFor(l); }

// S, T and D apart, each flush against its own guard page, for every length
// through two AVX2 steps and a tail (96) and some longer ones.
const sweep::Options kApart = {.lengths = sweep::UpTo(96, 6, 1500)};
// In the three-range layouts p[0] and m[0] are S, p[1] and m[1] are T, and p[2] and m[2] are D.
// The kernel call and the model call must use the same order.
const sweep::Layout kThree = sweep::Apart({sweep::Units(1), sweep::Units(1), sweep::Units(1)});

// Runs each operation's kernel and the reference over the same layout. A failed sweep ends the
// test, so one broken operation doesn't bury its report under those of the next.
TEST(BitwiseKernel, CombineMatchesByteRuleApart) {
  for (bi::Op op : kOps) {
    const bool ok = sweep::Run(
        kApart, kThree, sweep::NoFill{},
        [op](Level l, uint8_t* const* p, size_t n) {
          Kernels(l).combine[static_cast<int>(op)](p[0], p[1], p[2], n);
        },
        [op](Model& m, size_t n) { jqx_ref::CombineWords(RefOp(op), m[0], m[1], 0, m[2], n); });
    if (!ok) return;
  }
}

TEST(BitwiseKernel, ExtractMatchesByteRuleApart) {
  // The mask changes with the length, so a kernel with a fixed mask can't pass: length 0 gives
  // 0x5A and length 96 gives 0xBA. Kernel and model both call this lambda and so see the same
  // value.
  const auto mask = [](size_t n) { return static_cast<uint8_t>(0x5A + n); };
  sweep::Run(
      kApart, sweep::Apart({sweep::Units(1), sweep::Units(1)}), sweep::NoFill{},
      [&](Level l, uint8_t* const* p, size_t n) { Kernels(l).extract(p[0], p[1], n, mask(n)); },
      [&](Model& m, size_t n) {
        // A null second input makes the reference combine S with the mask byte instead of a T
        // block. That turns an AND into the extract rule, D = S & mask.
        jqx_ref::CombineWords(jqx_ref::BitOp::kAnd, m[0], nullptr, mask(n), m[1], n);
      });
}

TEST(BitwiseKernel, AndBitsMatchesReferenceApart) {
  // 0xFF lets every common bit through, 0x0F only the low half of each byte, and 0xA5 a mixed
  // pattern that would show a mask applied at the wrong bit places.
  for (uint8_t mask : {uint8_t{0xFF}, uint8_t{0x0F}, uint8_t{0xA5}}) {
    const bool ok = sweep::Run(
        kApart, kThree, sweep::NoFill{},
        [mask](Level l, uint8_t* const* p, size_t n) {
          Kernels(l).and_bits(p[0], p[1], p[2], n, mask);
        },
        [mask](Model& m, size_t n) { jqx_ref::AndBitsWords(m[0], m[1], m[2], n, mask); });
    // and_bits writes S and T as well as D, so the model changes all three ranges.
    if (!ok) return;
  }
}

// Distances of T and D from S: the same block (0) and partial overlaps on
// both sides, where the word order decides the result; the three ranges in
// one block against the guard pages.
std::vector<std::vector<ptrdiff_t>> Overlapping() {
  // Each entry holds the shifts of S, T and D, with S at 0. Five T distances times 39 near D
  // distances and one far one make 200 layouts. Where both shifts are equal, as 3 and 3, D lies
  // exactly on T. The far shift of 250 exceeds the longest length swept with these layouts, 130.
  std::vector<std::vector<ptrdiff_t>> v;
  for (ptrdiff_t dt : {0, 3, 40, -5, 250}) {
    for (ptrdiff_t dd = -19; dd <= 19; ++dd) v.push_back({0, dt, dd});
    v.push_back({0, dt, 250});  // D apart
  }
  return v;
}

// Builds sweep options that set only the lengths and leave the other fields at their defaults.
sweep::Options Lengths(std::vector<size_t> lengths) { return {.lengths = std::move(lengths)}; }

// With D three bytes after S, storing the first 8-byte word changes S bytes 3 to 10, so the second
// word reads bytes 8 to 10 already altered. A kernel that loads 32 bytes before it stores any
// would miss this, and must give the same bytes as the word-by-word reference all the same.
TEST(BitwiseKernel, CombineFollowsWordOrderWhenBlocksOverlap) {
  for (bi::Op op : kOps) {
    for (const auto& shifts : Overlapping()) {
      // Names the two distances in a failure, since the sweep itself only receives the finished
      // layout.
      SCOPED_TRACE(testing::Message() << "t-s " << shifts[1] << " d-s " << shifts[2]);
      const bool ok = sweep::Run(
          Lengths({0, 7, 13, 31, 64, 81, 130}),
          sweep::Within({sweep::Units(1), sweep::Units(1), sweep::Units(1)}, shifts),
          sweep::NoFill{},
          [op](Level l, uint8_t* const* p, size_t n) {
            Kernels(l).combine[static_cast<int>(op)](p[0], p[1], p[2], n);
          },
          [op](Model& m, size_t n) { jqx_ref::CombineWords(RefOp(op), m[0], m[1], 0, m[2], n); });
      if (!ok) return;
    }
  }
}

TEST(BitwiseKernel, ExtractFollowsWordOrderWhenBlocksOverlap) {
  // Distance 0 is the extract in place; the others move D up to 19 bytes to either side of S,
  // further than two 8-byte words.
  for (ptrdiff_t dd = -19; dd <= 19; ++dd) {
    SCOPED_TRACE(testing::Message() << "d-s " << dd);
    const bool ok = sweep::Run(
        Lengths({0, 9, 13, 64, 81, 130}),
        sweep::Within({sweep::Units(1), sweep::Units(1)}, {0, dd}), sweep::NoFill{},
        [](Level l, uint8_t* const* p, size_t n) { Kernels(l).extract(p[0], p[1], n, 0x3C); },
        [](Model& m, size_t n) {
          jqx_ref::CombineWords(jqx_ref::BitOp::kAnd, m[0], nullptr, 0x3C, m[1], n);
        });
    if (!ok) return;
  }
}

// Here three ranges are written, so an overlap can feed any store back into a later load. The
// result depends on the order of the stores within a word as well as on the order of the words.
TEST(BitwiseKernel, AndBitsFollowsWordOrderWhenBlocksAliasOrOverlap) {
  for (const auto& shifts : Overlapping()) {
    SCOPED_TRACE(testing::Message() << "t-s " << shifts[1] << " d-s " << shifts[2]);
    const bool ok = sweep::Run(
        Lengths({0, 5, 13, 32, 63, 81, 130}),
        sweep::Within({sweep::Units(1), sweep::Units(1), sweep::Units(1)}, shifts), sweep::NoFill{},
        [](Level l, uint8_t* const* p, size_t n) {
          // 0xF7 leaves out bit value 0x08, so a common bit there must stay in both inputs and be
          // missing from D.
          Kernels(l).and_bits(p[0], p[1], p[2], n, 0xF7);
        },
        [](Model& m, size_t n) { jqx_ref::AndBitsWords(m[0], m[1], m[2], n, 0xF7); });
    if (!ok) return;
  }
}

// Past 8 MiB a destination apart from its inputs is written with streaming
// stores; an odd start and tail around them.
TEST(BitwiseKernel, LargeBlocksMatchTheByteRule) {
  const size_t n = (size_t{8} << 20) + 45;
  // The inputs are longer than n by their start offsets, 5 and 3, so reads begin at odd places and
  // end exactly at the end of the vectors.
  const std::vector<uint8_t> s0 = Random(n + 5, 21), t0 = Random(n + 3, 22);
  for (Level level : Levels()) {
    SCOPED_TRACE(jqx::simd::LevelName(level));
    const bi::BitwiseKernels& k = Kernels(level);
    // The seven bytes before the destination's start keep 0xEE in both vectors. Comparing whole
    // vectors therefore also catches a write in front of D.
    std::vector<uint8_t> d(n + 7, 0xEE), expected(n + 7, 0xEE);
    k.combine[static_cast<int>(bi::Op::kXor)](s0.data() + 5, t0.data() + 3, d.data() + 7, n);
    jqx_ref::CombineWords(jqx_ref::BitOp::kXor, s0.data() + 5, t0.data() + 3, 0,
                          expected.data() + 7, n);
    // Compares as a plain condition, so that a mismatch doesn't print two vectors of more than 8
    // MiB.
    ASSERT_TRUE(d == expected);
    // Reuses both destinations without a reset, because the extract overwrites the same n bytes in
    // each.
    k.extract(s0.data() + 5, d.data() + 7, n, 0x5C);
    jqx_ref::CombineWords(jqx_ref::BitOp::kAnd, s0.data() + 5, nullptr, 0x5C, expected.data() + 7,
                          n);
    ASSERT_TRUE(d == expected);
    // and_bits changes its inputs, so kernel and reference each work on their own copies, and s0
    // and t0 stay intact for the next level.
    std::vector<uint8_t> s = s0, t = t0, es = s0, et = t0;
    k.and_bits(s.data() + 5, t.data() + 3, d.data() + 7, n, 0xFF);
    jqx_ref::AndBitsWords(es.data() + 5, et.data() + 3, expected.data() + 7, n, 0xFF);
    ASSERT_TRUE(d == expected);
    ASSERT_TRUE(s == es);
    ASSERT_TRUE(t == et);
  }
}

TEST(BitwiseKernel, AndBitsIntoAnInputLeavesItZero) {
  for (Level level : Levels()) {
    SCOPED_TRACE(jqx::simd::LevelName(level));
    // 13 bytes are one 8-byte word and a tail of five; 100 bytes are three 32-byte steps and a
    // tail of four.
    for (size_t n : {size_t{13}, size_t{100}}) {
      std::vector<uint8_t> s = Random(n, 1), t = Random(n, 2);
      const std::vector<uint8_t> s0 = s, t0 = t;
      // D receives the common bits first, and taking those same bits out of S then leaves nothing
      // in the shared block.
      Kernels(level).and_bits(s.data(), t.data(), s.data(), n, 0xFF);  // D is S
      for (size_t i = 0; i < n; ++i) {
        ASSERT_EQ(s[i], 0) << i;
        // T loses just the bits it had in common with the old S, as it would with D apart. The
        // copies are needed because both vectors have changed by now.
        ASSERT_EQ(t[i], t0[i] & ~(s0[i] & t0[i])) << i;
      }
    }
  }
}

// ---------------------------------------------------------------- methods

using Lines = std::vector<std::string>;

// Names the methods for the tests that run the same checks over all six, although their parameter
// lists differ.
enum class Member { kExtract, kAndBits, kAndBitsMask, kAnd, kOr, kXor };

// Pairs a member with the text that its failure trace shows.
struct MemberCase {
  const char* name;
  Member member;
};

const MemberCase kMembers[] = {
    {"ExtractBitsJQX", Member::kExtract},
    {"AndBitsJQX", Member::kAndBits},
    {"AndBitsJQX with mask", Member::kAndBitsMask},
    {"BitwiseAndJQX", Member::kAnd},
    {"BitwiseOrJQX", Member::kOr},
    {"BitwiseXOrJQX", Member::kXor},
};

// Tells whether a member reads a second block. Extract doesn't, so T's size must not limit its
// length and a nil T is no error for it.
bool HasSecond(Member m) { return m != Member::kExtract; }

// Fixture that resolves the six methods and gives the table-driven tests two helpers: Call runs a
// member through the host, and Expected works out the same member on plain byte vectors. A test
// passes the same blocks, mask and length to both and compares the destination and both inputs.
class BitwiseMethods : public HostTest {
 protected:
  using Pair = REALmemoryBlock(REALmemoryBlock, REALmemoryBlock, REALmemoryBlock);

  void SetUp() override {
    HostTest::SetUp();
    extract = h().method<REALmemoryBlock(REALmemoryBlock, int64_t, REALmemoryBlock)>(
        "MemoryBlock", jqx::decl::ExtractBits64JQX);
    andBits = h().method<Pair>("MemoryBlock", jqx::decl::AndBits64JQX);
    andBitsMask =
        h().method<REALmemoryBlock(REALmemoryBlock, REALmemoryBlock, int64_t, REALmemoryBlock)>(
            "MemoryBlock", jqx::decl::AndBitsMask64JQX);
    bitAnd = h().method<Pair>("MemoryBlock", jqx::decl::BitwiseAndJQX);
    bitOr = h().method<Pair>("MemoryBlock", jqx::decl::BitwiseOrJQX);
    bitXor = h().method<Pair>("MemoryBlock", jqx::decl::BitwiseXOrJQX);
  }

  // Calls a member; the mask goes to the two members that take one.
  REALmemoryBlock Call(Member m, REALmemoryBlock s, REALmemoryBlock t, int64_t mask,
                       REALmemoryBlock d) {
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a member is added.
    switch (m) {
      case Member::kExtract:
        return extract(s, mask, d);
      case Member::kAndBits:
        return andBits(s, t, d);
      case Member::kAndBitsMask:
        return andBitsMask(s, t, mask, d);
      case Member::kAnd:
        return bitAnd(s, t, d);
      case Member::kOr:
        return bitOr(s, t, d);
      case Member::kXor:
        return bitXor(s, t, d);
    }
    // Reached only with a value outside the enumeration; it gives the function a result on every
    // path.
    return nullptr;
  }

  // The byte rule of a member over n bytes: the destination bytes, and the
  // inputs afterwards.
  static void Expected(Member m, Bytes& s, Bytes& t, int64_t mask, Bytes& d, size_t n) {
    // Only the low 8 bits of the mask take part, so 0x10F acts as 0x0F.
    const auto mb = static_cast<uint8_t>(mask);
    // Works byte by byte, which matches the word-wise methods only while the blocks don't overlap.
    // The vectors must hold at least n bytes; bytes from n on stay as they are.
    for (size_t i = 0; i < n; ++i) {
      switch (m) {
        case Member::kExtract:
          d[i] = s[i] & mb;
          break;
        case Member::kAndBits:
        case Member::kAndBitsMask: {
          // The common bits are fixed before either input changes, as both updates need the old
          // values. For 0x3C and 0xF0 without a mask, c is 0x30, leaving 0x0C in S and 0xC0 in T;
          // with mask 0x0F, c is 0 and both stay.
          const uint8_t c = s[i] & t[i] & (m == Member::kAndBits ? 0xFF : mb);
          d[i] = c;
          s[i] = static_cast<uint8_t>(s[i] & ~c);
          t[i] = static_cast<uint8_t>(t[i] & ~c);
          break;
        }
        case Member::kAnd:
          d[i] = s[i] & t[i];
          break;
        case Member::kOr:
          d[i] = s[i] | t[i];
          break;
        case Member::kXor:
          d[i] = s[i] ^ t[i];
          break;
      }
    }
  }

  host::Fn<REALmemoryBlock(REALmemoryBlock, int64_t, REALmemoryBlock)> extract;
  host::Fn<Pair> andBits, bitAnd, bitOr, bitXor;
  host::Fn<REALmemoryBlock(REALmemoryBlock, REALmemoryBlock, int64_t, REALmemoryBlock)> andBitsMask;
};

TEST_F(BitwiseMethods, ExtractMasksIntoANewBlock) {
  REALmemoryBlock s = h().guarded_block(Bytes{0x12, 0x34});
  REALmemoryBlock d = extract(s, 0xF0, nullptr);
  ASSERT_NE(d, nullptr);
  // Without a destination the result must be a block of its own, not the receiver changed in
  // place.
  EXPECT_NE(d, s);
  // 0x12 & 0xF0 is 0x10 and 0x34 & 0xF0 is 0x30.
  EXPECT_BYTES_EQ(h().bytes(d), (Bytes{0x10, 0x30}));
  EXPECT_BYTES_EQ(h().bytes(s), (Bytes{0x12, 0x34}));
  REALmemoryBlock copy = extract(s, 0x1FF, nullptr);  // only the low 8 bits count
  EXPECT_BYTES_EQ(h().bytes(copy), (Bytes{0x12, 0x34}));
}

TEST_F(BitwiseMethods, LengthIsTheSmallerBlockAndAPassedDestKeepsTheRest) {
  REALmemoryBlock s =
      h().guarded_block(Bytes{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x11, 0x22});
  // T has four bytes against ten in S, so n is 4 and the new block is four bytes long.
  REALmemoryBlock t = h().guarded_block(Bytes{0xF0, 0x0F, 0x00, 0x80});
  REALmemoryBlock fresh = bitOr(s, t, nullptr);
  EXPECT_BYTES_EQ(h().bytes(fresh), (Bytes{0xF1, 0x0F, 0x04, 0x88}));
  REALmemoryBlock d = h().guarded_block(16, 0xEE);
  EXPECT_EQ(bitOr(s, t, d), d);
  Bytes expected(16, 0xEE);
  // The same four results as above, such as 0x08 | 0x80 = 0x88; the twelve bytes behind them keep
  // their 0xEE.
  expected[0] = 0xF1, expected[1] = 0x0F, expected[2] = 0x04, expected[3] = 0x88;
  EXPECT_BYTES_EQ(h().bytes(d), expected);
  EXPECT_EQ(h().refcount(d), 2);  // the test's and the returned one
}

TEST_F(BitwiseMethods, AndBitsTakesTheCommonBitsOutOfBothInputs) {
  REALmemoryBlock s = h().guarded_block(Bytes{0x0F, 0x3C});
  REALmemoryBlock t = h().guarded_block(Bytes{0x05, 0xF0});
  REALmemoryBlock d = andBits(s, t, nullptr);
  // 0x0F & 0x05 is 0x05 and 0x3C & 0xF0 is 0x30; the next two checks show these bits gone from S
  // and T.
  EXPECT_BYTES_EQ(h().bytes(d), (Bytes{0x05, 0x30}));
  EXPECT_BYTES_EQ(h().bytes(s), (Bytes{0x0A, 0x0C}));
  EXPECT_BYTES_EQ(h().bytes(t), (Bytes{0x00, 0xC0}));

  REALmemoryBlock s2 = h().guarded_block(Bytes{0x0F, 0x3C});
  REALmemoryBlock t2 = h().guarded_block(Bytes{0x05, 0xF0});
  REALmemoryBlock d2 = andBitsMask(s2, t2, 0x0F, nullptr);
  // In the second byte the common bits 0x30 lie outside the mask 0x0F, so D gets 0 there and both
  // inputs keep their byte.
  EXPECT_BYTES_EQ(h().bytes(d2), (Bytes{0x05, 0x00}));
  EXPECT_BYTES_EQ(h().bytes(s2), (Bytes{0x0A, 0x3C}));
  EXPECT_BYTES_EQ(h().bytes(t2), (Bytes{0x00, 0xF0}));
}

// With D one of the inputs, the store order decides: that block ends up zero.
TEST_F(BitwiseMethods, AndBitsIntoAnInput) {
  const Bytes sb = {0x0F, 0x3C, 0xFF, 0x81, 0x7E, 0x00, 0xAA, 0x55, 0xC3, 0x99, 0x66, 0x12, 0xF0};
  const Bytes tb = {0x05, 0xF0, 0x0F, 0xFF, 0x18, 0xFF, 0x5A, 0x55, 0x3C, 0x81, 0x42, 0x34, 0x0F};
  Bytes commonOut(13), sAfter(13), tAfter(13);
  for (size_t i = 0; i < 13; ++i) {
    // What each input should hold if only the common bits are taken out. Both lines use the
    // original arrays, so the order of the two updates doesn't matter.
    sAfter[i] = static_cast<uint8_t>(sb[i] & ~(sb[i] & tb[i]));
    tAfter[i] = static_cast<uint8_t>(tb[i] & ~(sb[i] & tb[i]));
  }
  {
    REALmemoryBlock s = h().guarded_block(sb), t = h().guarded_block(tb);
    EXPECT_EQ(andBits(s, t, s), s);
    EXPECT_BYTES_EQ(h().bytes(s), Bytes(13, 0x00));
    // Only the block that doubles as D is emptied; the other one ends as it would with a separate
    // destination.
    EXPECT_BYTES_EQ(h().bytes(t), tAfter);
  }
  {
    REALmemoryBlock s = h().guarded_block(sb), t = h().guarded_block(tb);
    EXPECT_EQ(andBitsMask(s, t, 0xFF, t), t);
    EXPECT_BYTES_EQ(h().bytes(s), sAfter);
    EXPECT_BYTES_EQ(h().bytes(t), Bytes(13, 0x00));
  }
  {
    // The receiver as its own second block: D gets S, and S is emptied.
    REALmemoryBlock s = h().guarded_block(sb);
    REALmemoryBlock d = andBits(s, s, nullptr);
    // A block ANDed with itself is the block, so all of its bits count as common and move to D.
    EXPECT_BYTES_EQ(h().bytes(d), sb);
    EXPECT_BYTES_EQ(h().bytes(s), Bytes(13, 0x00));
  }
}

TEST_F(BitwiseMethods, XorIntoTheReceiverWorksInPlace) {
  const Bytes sb = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x0F, 0x1E, 0x2D};
  const Bytes tb = {0xFF, 0x00, 0xF0, 0x0F, 0x55, 0xAA, 0x12, 0x34, 0x56, 0x78, 0x9A};
  REALmemoryBlock s = h().guarded_block(sb), t = h().guarded_block(tb);
  // Each byte of D depends only on the same byte of S and T, so writing over S in place loses
  // nothing. The 11 bytes cover one 8-byte word and a tail of three.
  EXPECT_EQ(bitXor(s, t, s), s);
  Bytes expected(sb.size());
  for (size_t i = 0; i < sb.size(); ++i) expected[i] = sb[i] ^ tb[i];
  EXPECT_BYTES_EQ(h().bytes(s), expected);
  EXPECT_BYTES_EQ(h().bytes(t), tb);
}

// Every member against its byte rule on guarded blocks of every size up to 40
// (13 bytes: one word and five bytes), with a new D and with a passed one.
TEST_F(BitwiseMethods, EveryMemberFollowsItsByteRule) {
  // The fixed seed repeats the same sizes, masks and bytes on every run, so a failure can be
  // reproduced.
  std::mt19937 rng(3);
  for (const auto& c : kMembers) {
    SCOPED_TRACE(c.name);
    for (size_t sn = 1; sn <= 40; sn += 3) {
      // T's size is drawn from 1 to 40 on its own, so either block can be the shorter. For extract
      // it equals S's size, which makes n the size of S.
      const size_t tn = HasSecond(c.member) ? 1 + rng() % 40 : sn;
      const size_t n = std::min(sn, tn);
      // The mask usually has bits above the low byte, which the methods must ignore just as
      // Expected does.
      const int64_t mask = static_cast<int64_t>(rng());
      const Bytes sb = Random(sn, rng()), tb = Random(tn, rng());
      for (bool passed : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << "sizes " << sn << ", " << tn << (passed ? " passed D" : ""));
        REALmemoryBlock s = h().guarded_block(sb), t = h().guarded_block(tb);
        const Bytes db = Random(n, rng());
        // The passed destination is exactly n bytes long and starts with random content, so bytes
        // left unwritten would show up.
        REALmemoryBlock d = passed ? h().guarded_block(db) : nullptr;
        REALmemoryBlock r = Call(c.member, s, t, mask, d);
        ASSERT_NE(r, nullptr);
        if (passed) {
          EXPECT_EQ(r, d);
        }
        // Expected changes its vectors, so it gets copies. For a new destination the content of db
        // doesn't matter, because all n bytes are overwritten.
        Bytes es = sb, et = tb, ed = db;
        ed.resize(n);
        Expected(c.member, es, et, mask, ed, n);
        EXPECT_BYTES_EQ(h().bytes(r), ed);
        // For the members that only read their inputs, es and et still equal the starting bytes,
        // so these two checks also prove the inputs untouched.
        EXPECT_BYTES_EQ(h().bytes(s), es);
        EXPECT_BYTES_EQ(h().bytes(t), et);
      }
    }
  }
}

// A passed D shorter than n takes only what it holds; the inputs change only
// over those bytes.
TEST_F(BitwiseMethods, ShortPassedDestinationReceivesWhatItHolds) {
  for (const auto& c : kMembers) {
    SCOPED_TRACE(c.name);
    // The inputs would allow min(19, 21) = 19 bytes, but D holds 11, one 8-byte word and three
    // bytes.
    const Bytes sb = Random(19, 5), tb = Random(21, 6);
    REALmemoryBlock s = h().guarded_block(sb), t = h().guarded_block(tb);
    REALmemoryBlock d = h().guarded_block(11, 0xEE);
    EXPECT_EQ(Call(c.member, s, t, 0x7E, d), d);
    Bytes es = sb, et = tb, ed(11);
    // Running the rule over 11 bytes leaves bytes 11 and up of es and et at their old values,
    // which the AndBits members must also do.
    Expected(c.member, es, et, 0x7E, ed, 11);
    EXPECT_BYTES_EQ(h().bytes(d), ed);
    EXPECT_BYTES_EQ(h().bytes(s), es);
    EXPECT_BYTES_EQ(h().bytes(t), et);
  }
}

// A D of unknown size (foreign memory) is trusted with n bytes.
TEST_F(BitwiseMethods, ForeignDestinationGetsNBytes) {
  // The nines behind the result act as markers. n is min(5, 6) = 5, so 1 ^ 7 = 6 through 5 ^ 7 = 2
  // are written and the last three nines must survive.
  uint8_t memory[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  REALmemoryBlock s = h().guarded_block(Bytes{1, 2, 3, 4, 5});
  REALmemoryBlock t = h().guarded_block(Bytes{7, 7, 7, 7, 7, 7});
  REALmemoryBlock d = h().foreign_block(memory);
  EXPECT_EQ(bitXor(s, t, d), d);
  EXPECT_BYTES_EQ(Bytes(memory, memory + 8), (Bytes{6, 5, 4, 3, 2, 9, 9, 9}));
}

TEST_F(BitwiseMethods, FailuresReturnNilAndChangeNothing) {
  const Bytes sb = {0xF0, 0x0F, 0xFF, 0x00}, db = {0x11, 0x22, 0x33, 0x44};
  for (const auto& c : kMembers) {
    SCOPED_TRACE(c.name);
    REALmemoryBlock s = h().guarded_block(sb), t = h().guarded_block(sb);
    REALmemoryBlock d = h().guarded_block(db);
    // A block object that reports a size of 4 but has no data; it must fail like a null reference.
    REALmemoryBlock none = h().dataless_block(4);
    uint8_t memory[4] = {};
    REALmemoryBlock foreign = h().foreign_block(memory);
    REALmemoryBlock empty = h().guarded_block(0);

    // A valid D is passed with the failing source, so the checks at the end can tell whether it
    // was written to or kept referenced.
    EXPECT_EQ(Call(c.member, nullptr, t, 1, d), nullptr);
    ExpectException("NilObjectException", "Source Memoryblock is nil");
    EXPECT_EQ(Call(c.member, none, t, 1, d), nullptr);
    ExpectException("NilObjectException", "Source Memoryblock is nil");
    EXPECT_EQ(Call(c.member, s, t, 1, none), nullptr);
    ExpectException("NilObjectException", "Destination Memoryblock is nil");
    EXPECT_EQ(Call(c.member, none, t, 1, none), nullptr);  // the source is named first
    ExpectException("NilObjectException", "Source Memoryblock is nil");
    // Empty or of unknown size: nil, nothing raised.
    EXPECT_EQ(Call(c.member, empty, t, 1, d), nullptr);
    // An unknown size isn't accepted for an input, as it can't limit n; for a destination it is.
    EXPECT_EQ(Call(c.member, foreign, t, 1, d), nullptr);
    if (HasSecond(c.member)) {
      EXPECT_EQ(Call(c.member, s, nullptr, 1, d), nullptr);
      ExpectException("NilObjectException", "Second Memoryblock is nil");
      EXPECT_EQ(Call(c.member, s, none, 1, d), nullptr);
      ExpectException("NilObjectException", "Second Memoryblock is nil");
      // The missing second block is reported even when no destination is passed.
      EXPECT_EQ(Call(c.member, s, none, 1, nullptr), nullptr);
      ExpectException("NilObjectException", "Second Memoryblock is nil");
      EXPECT_EQ(Call(c.member, s, empty, 1, d), nullptr);
      EXPECT_EQ(Call(c.member, s, foreign, 1, d), nullptr);
    }
    // The calls with empty and foreign blocks have no exception check of their own, so this one
    // covers them.
    EXPECT_FALSE(h().exception_pending());
    EXPECT_BYTES_EQ(h().bytes(s), sb);
    EXPECT_BYTES_EQ(h().bytes(t), sb);
    EXPECT_BYTES_EQ(h().bytes(d), db);
    EXPECT_EQ(h().refcount(d), 1);  // the reference taken on D was given back
  }
}

// A new D the host cannot make shows as a nil destination; an exception the
// handler hands back is released, not passed on.
TEST_F(BitwiseMethods, NewDestinationThatCannotBeMade) {
  for (const auto& c : kMembers) {
    SCOPED_TRACE(c.name);
    REALmemoryBlock s = h().guarded_block(Bytes{1, 2, 3}), t = h().guarded_block(Bytes{4, 5, 6});
    // Makes the first creation fail, before there is any block to give storage to.
    h().fail_creation(1);  // the MemoryBlock object
    EXPECT_EQ(Call(c.member, s, t, 0xFF, nullptr), nullptr);
    ExpectException("NilObjectException", "Destination Memoryblock is nil");
    // Now the block object is made and the second creation, that of its storage, fails. The caller
    // must still see only the nil destination exception.
    h().set_constructor_raises(true);
    h().fail_creation(2);  // its storage, raising inside the handler
    EXPECT_EQ(Call(c.member, s, t, 0xFF, nullptr), nullptr);
    ExpectException("NilObjectException", "Destination Memoryblock is nil");
    // Both settings are undone so that the next member starts without a fault left over.
    h().set_constructor_raises(false);
    h().clear_faults();
    // AndBits changes its inputs on success, so unchanged bytes prove that the destination is
    // settled before any input is touched.
    EXPECT_BYTES_EQ(h().bytes(s), (Bytes{1, 2, 3}));
    EXPECT_BYTES_EQ(h().bytes(t), (Bytes{4, 5, 6}));
  }
}

// Each take_log empties the log, so every expected list holds only the lines of the call just
// before it.
TEST_F(BitwiseMethods, DebugLinesFollowEachStep) {
  REALmemoryBlock s10 = h().guarded_block(10, 0x0F), t4 = h().guarded_block(4, 0xF0);
  REALmemoryBlock s13 = h().guarded_block(13, 0x3C), t13 = h().guarded_block(13, 0x0F);
  REALmemoryBlock t9 = h().guarded_block(9, 0x0F), s2 = h().guarded_block(2, 0x81);
  REALmemoryBlock none = h().dataless_block(4);

  bitAnd(s10, t4, nullptr);  // Debugging is off
  EXPECT_EQ(h().take_log(), Lines{});

  h().set_debugging(true);
  // Drops whatever switching on debugging may have logged, so the first comparison starts empty.
  h().take_log();
  bitAnd(s10, t4, nullptr);
  // The last line splits n into 8-byte words and left-over bytes: min(10, 4) = 4 gives 0 and 4.
  EXPECT_EQ(h().take_log(), (Lines{"JQX Debug: BitwiseAndJQX", "JQX Debug: SourceSize 10",
                                   "JQX Debug: SecondSize 4", "JQX Debug: SourceSize 0, 4"}));
  andBits(s13, t13, nullptr);
  // 13 bytes are one word and five bytes. This method logs no line for the single sizes, unlike
  // the variant with a mask.
  EXPECT_EQ(h().take_log(), (Lines{"JQX Debug: AndBits64JQX", "JQX Debug: SourceSize 1, 5"}));
  andBitsMask(s13, t9, 0x10F, nullptr);
  // The mask is logged as passed, 0x10F = 271, not cut to its low byte. n is min(13, 9) = 9, one
  // word and one byte.
  EXPECT_EQ(h().take_log(),
            (Lines{"JQX Debug: AndBitsMask64JQX", "JQX Debug: mask 271", "JQX Debug: SourceSize 13",
                   "JQX Debug: SecondSize 9", "JQX Debug: SourceSize 1, 1"}));
  extract(s2, -1, nullptr);
  // The second mask line shows the low byte repeated in all eight bytes of a word: 0xFF eight
  // times is 18446744073709551615.
  EXPECT_EQ(h().take_log(),
            (Lines{"JQX Debug: ExtractBits64JQX", "JQX Debug: mask -1", "JQX Debug: SourceSize 2",
                   "JQX Debug: Mask 18446744073709551615", "JQX Debug: SourceSize 0, 2"}));
  extract(s2, 0xF0, nullptr);
  // 0xF0 in each of the eight bytes, read as an unsigned number.
  EXPECT_EQ(h().take_log(),
            (Lines{"JQX Debug: ExtractBits64JQX", "JQX Debug: mask 240", "JQX Debug: SourceSize 2",
                   "JQX Debug: Mask 17361641481138401520", "JQX Debug: SourceSize 0, 2"}));

  bitXor(nullptr, t4, nullptr);
  ExpectException("NilObjectException", "Source Memoryblock is nil");
  // A null source ends the call before any size is read, so no size line appears.
  EXPECT_EQ(h().take_log(), (Lines{"JQX Debug: BitwiseXOrJQX", "JQX Debug: source is nil"}));
  bitOr(s10, nullptr, nullptr);
  ExpectException("NilObjectException", "Second Memoryblock is nil");
  EXPECT_EQ(h().take_log(), (Lines{"JQX Debug: BitwiseOrJQX", "JQX Debug: second is nil"}));
  bitXor(s10, t4, none);
  ExpectException("NilObjectException", "Destination Memoryblock is nil");
  // The sizes are logged before the destination is checked, so both come before its nil line.
  EXPECT_EQ(h().take_log(), (Lines{"JQX Debug: BitwiseXOrJQX", "JQX Debug: SourceSize 10",
                                   "JQX Debug: SecondSize 4", "JQX Debug: dp is nil"}));
  andBits(s10, none, nullptr);
  ExpectException("NilObjectException", "Second Memoryblock is nil");
  EXPECT_EQ(h().take_log(), (Lines{"JQX Debug: AndBits64JQX", "JQX Debug: tp is nil"}));
  extract(none, 1, nullptr);
  ExpectException("NilObjectException", "Source Memoryblock is nil");
  // Unlike a null reference, this block has a size to report, so size and mask are logged before
  // its missing data is noticed. The mask 1 repeated in eight bytes is 72340172838076673.
  EXPECT_EQ(h().take_log(),
            (Lines{"JQX Debug: ExtractBits64JQX", "JQX Debug: mask 1", "JQX Debug: SourceSize 4",
                   "JQX Debug: Mask 72340172838076673", "JQX Debug: sp is nil"}));
}

}  // namespace
