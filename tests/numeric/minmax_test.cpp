// Element-wise minimum and maximum: the kernel in all eight width and
// signedness combinations against the element rule at every processor level,
// length and alignment, and with the destination overlapping a source; then
// the two registered methods through the host.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "extensions/numeric/minmax_internal.h"
#include "extensions/numeric/stream_store_internal.h"
#include "plugin/declarations.h"
#include "reference/numeric_reference.h"
#include "simd/level.h"
#include "support/bytes.h"
#include "support/cpu_levels.h"
#include "support/host_test.h"
#include "support/kernel_sweep.h"

namespace {

using jqx::minmax_internal::MinMaxKernels;
using jqx::minmax_internal::MinMaxKernelsFor;
using jqx::simd::Level;

// Compares the element-wise minimum and maximum with a plain reference rule, first by calling the
// kernel directly and then through the registered methods. The kernel tests build one random
// buffer holding both sources and the destination, copy it, run the kernel on one copy and the
// rule on the other, and compare the whole buffers, so a write outside the destination shows up
// too. The method tests put sources and receivers in guarded blocks and cover ranges, clipping,
// refused arguments and exceptions. This type pairs an element width in bytes with its signedness
// and drives the loops in both halves.
struct Kind {
  unsigned width;
  bool is_signed;
};
constexpr Kind kKinds[] = {{1, false}, {1, true}, {2, false}, {2, true},
                           {4, false}, {4, true}, {8, false}, {8, true}};

std::string Name(Kind k, bool is_max) {
  return std::string(is_max ? "max " : "min ") + (k.is_signed ? "signed " : "unsigned ") +
         std::to_string(8 * k.width) + "-bit";
}

// Random elements at a and b where a quarter of the pairs are equal and a
// quarter share their upper half, so every compare sees its tie cases.
void FillPairs(uint8_t* a, uint8_t* b, size_t count, unsigned width, std::mt19937& rng) {
  for (size_t k = 0; k < count; ++k) {
    uint8_t* x = a + k * width;
    uint8_t* y = b + k * width;
    for (unsigned j = 0; j < width; ++j) {
      x[j] = static_cast<uint8_t>(rng());
      y[j] = static_cast<uint8_t>(rng());
    }
    // Case 1 copies the bytes from width / 2 upwards, which are the high half in little-endian
    // order: bytes 4 to 7 of an 8-byte element. For single bytes width / 2 is 0, so the whole byte
    // is copied and about half of those pairs are equal.
    switch (rng() % 4) {
      case 0:
        for (unsigned j = 0; j < width; ++j) y[j] = x[j];
        break;
      case 1:
        for (unsigned j = width / 2; j < width; ++j) y[j] = x[j];
        break;
      default:
        break;
    }
  }
}

// Random bytes of `size` with n element pairs at a and b (FillPairs), as the
// kernel and the rule would start from.
Bytes PairsAt(size_t size, size_t a, size_t b, size_t n, unsigned width, std::mt19937& rng) {
  Bytes bytes(size);
  // The bytes around the elements are random as well, so a stray write is unlikely to go
  // unnoticed.
  for (auto& x : bytes) x = static_cast<uint8_t>(rng());
  FillPairs(&bytes[a], &bytes[b], n, width, rng);
  return bytes;
}

// ---------------------------------------------------------------- kernel

// The kernel for one kind on ranges (d, a, b) laid out as `layout`.
bool Sweep(const sweep::Options& o, const sweep::Layout& layout, Kind k, bool is_max) {
  return sweep::Run(
      o, layout,
      [k](sweep::Model& m, size_t n, size_t, std::mt19937& rng) {
        FillPairs(m[1], m[2], n, k.width, rng);
      },
      [k, is_max](Level l, uint8_t* const* p, size_t n) {
        MinMaxKernelsFor(l).MinMax(p[0], p[1], p[2], n, k.width, k.is_signed, is_max);
      },
      [k, is_max](sweep::Model& m, size_t n) {
        jqx_ref::MinMax(m.bytes, m.at[0], m.at[1], m.at[2], n, k.width, k.is_signed, is_max);
      });
}

TEST(MinMaxKernel, MatchesTheRuleAtEveryLengthAndAlignment) {
  for (Kind k : kKinds) {
    for (bool is_max : {false, true}) {
      SCOPED_TRACE(Name(k, is_max));
      // Four AVX-512 vectors (the longest block taken in one step) and a
      // tail, and never fewer than 80.
      const size_t max_count = std::max<size_t>(80, 4 * 64 / k.width + 17);
      const sweep::Extent e = sweep::Units(k.width);
      if (!Sweep({.lengths = sweep::UpTo(max_count, 4, 1200 / k.width, k.width)},
                 sweep::Apart({e, e, e}), k, is_max)) {
        return;
      }
    }
  }
}

TEST(MinMaxKernel, OverlappingDestinationBehavesAsTheAscendingLoop) {
  // The destination at every distance from a source that overlaps it, and a
  // little beyond, for counts inside one vector, two and three SSE2 vectors
  // and longer; the sources 256 bytes apart, all three in one guarded block.
  for (Kind k : kKinds) {
    for (bool is_max : {false, true}) {
      SCOPED_TRACE(Name(k, is_max));
      const sweep::Extent e = sweep::Units(k.width);
      for (size_t n : {size_t{1}, size_t{3}, size_t{32} / k.width, size_t{48} / k.width,
                       size_t{64} / k.width + 5}) {
        const int bytes = static_cast<int>(n * k.width);
        for (int shift = -bytes - 4; shift <= bytes + 4; ++shift) {
          SCOPED_TRACE(testing::Message() << "destination shifted " << shift);
          // Odd shifts move against the first source, even ones the second.
          const ptrdiff_t a = shift % 2 ? -shift : -256 - shift;
          if (!Sweep({.lengths = {n}}, sweep::Within({e, e, e}, {0, a, a + 256}), k, is_max)) {
            return;
          }
        }
      }
    }
  }
}

TEST(MinMaxKernel, LargeRangesMatchTheRule) {
  // Destinations past the streaming threshold, aligned to their elements or
  // not (then no aligned store is ever possible), including one in place.
  std::mt19937 rng(13);
  const size_t bytes = jqx::numeric_internal::kStreamFrom + 200;
  // One kind per width; the destination alignments rotate through them.
  const struct {
    Kind k;
    size_t align;
  } cases[] = {{{1, false}, 0}, {{2, true}, 3}, {{4, false}, 8}, {{8, true}, 0}, {{8, false}, 3}};
  for (Level level : Levels()) {
    SCOPED_TRACE(jqx::simd::LevelName(level));
    const MinMaxKernels& kernels = MinMaxKernelsFor(level);
    for (const auto& [k, align] : cases) {
      const size_t n = bytes / k.width;
      const bool is_max = k.is_signed;
      const size_t a = 1, b = a + bytes + 64, d = b + bytes + 64 + align;
      Bytes want = PairsAt(d + bytes + 64, a, b, n, k.width, rng);
      Bytes got = want;
      kernels.MinMax(&got[d], &got[a], &got[b], n, k.width, k.is_signed, is_max);
      jqx_ref::MinMax(want, d, a, b, n, k.width, k.is_signed, is_max);
      ASSERT_BYTES_EQ(got, want) << Name(k, is_max) << " destination " << align;
      kernels.MinMax(&got[b], &got[a], &got[b], n, k.width, k.is_signed, !is_max);
      jqx_ref::MinMax(want, b, a, b, n, k.width, k.is_signed, !is_max);
      ASSERT_BYTES_EQ(got, want) << Name(k, !is_max) << " in place";
    }
  }
}

TEST(MinMaxKernel, OtherWidthsDoNothing) {
  Bytes a(16, 1), b(16, 2), d(16, 9);
  for (Level level : Levels()) {
    for (unsigned w : {0u, 3u, 5u, 16u}) {
      MinMaxKernelsFor(level).MinMax(d.data(), a.data(), b.data(), 2, w, false, true);
    }
  }
  EXPECT_BYTES_EQ(d, Bytes(16, 9));
}

// ---------------------------------------------------------------- methods

using MinMaxFn = bool(REALmemoryBlock, void*, void*, int64_t, bool, int64_t, int64_t);
constexpr const char* kMin = jqx::decl::MinJQX;
constexpr const char* kMax = jqx::decl::MaxJQX;

// Looks up the method for each use and builds its sources. A source is a raw pointer without a
// length, as the methods take it, so only the guard page can reveal a read past its end.
class MinMaxTest : public HostTest {
 protected:
  host::Fn<MinMaxFn> fn(bool is_max) {
    return h().method<MinMaxFn>("MemoryBlock", is_max ? kMax : kMin);
  }
  // A source as exact-size guarded storage, so reading past it faults.
  void* Source(const Bytes& bytes) { return h().data(h().guarded_block(bytes)); }
};

TEST_F(MinMaxTest, SignednessDecidesAt0x80And0x7F) {
  struct Case {
    bool is_max, is_signed;
    uint8_t want;
  };
  // Unsigned, 0x80 is 128 and beats 0x7F, which is 127; signed, it is -128 and loses. The second
  // element is equal in both sources and must come out as 0x05 whichever operation runs.
  const Case cases[] = {
      {false, false, 0x7F}, {true, false, 0x80}, {false, true, 0x80}, {true, true, 0x7F}};
  void* first = Source({0x80, 0x05});
  void* second = Source({0x7F, 0x05});
  for (const auto& c : cases) {
    // A fresh block for each case, so an earlier result cannot pass for this one's.
    auto mb = h().guarded_block(2, 0xEE);
    EXPECT_TRUE(fn(c.is_max)(mb, first, second, 8, c.is_signed, 0, 0));
    EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{c.want, 0x05}))
        << (c.is_max ? "max" : "min") << (c.is_signed ? " signed" : " unsigned");
  }
}

TEST_F(MinMaxTest, WideElementsCompareOverTheirFullRange) {
  const Bytes all_ones(8, 0xFF);  // 2^64 - 1, or -1
  const Bytes one = {1, 0, 0, 0, 0, 0, 0, 0};
  void* first = Source(all_ones);
  void* second = Source(one);
  auto mb = h().guarded_block(8);
  EXPECT_TRUE(fn(true)(mb, first, second, 64, false, 0, 0));
  EXPECT_BYTES_EQ(h().bytes(mb), all_ones);
  // The same bytes as in the call before, now read as -1 and 1, so the maximum is 1.
  EXPECT_TRUE(fn(true)(mb, first, second, 64, true, 0, 0));
  EXPECT_BYTES_EQ(h().bytes(mb), one);
  EXPECT_TRUE(fn(false)(mb, first, second, 64, false, 0, 0));
  EXPECT_BYTES_EQ(h().bytes(mb), one);
  EXPECT_TRUE(fn(false)(mb, first, second, 32, true, 0, 0));  // -1 and 1, then -1 and 0
  EXPECT_BYTES_EQ(h().bytes(mb), all_ones);
}

TEST_F(MinMaxTest, PartialElementsStayUntouched) {
  void* first = Source({1, 0, 9, 0, 5});
  void* second = Source({2, 0, 3, 0, 6});
  auto mb = h().guarded_block(6, 0xEE);
  // Five bytes hold two 16-bit elements. The fifth byte is not combined, although both sources
  // have one, and its place keeps 0xEE.
  EXPECT_TRUE(fn(true)(mb, first, second, 16, false, 0, 5));
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{2, 0, 9, 0, 0xEE, 0xEE}));
  // To the end of the block from an odd offset: two elements of 16 bits.
  EXPECT_TRUE(fn(false)(mb, first, second, 16, false, 1, 0));
  // The offset applies to the receiver only; the sources are still read from their start. The
  // minima of 1 and 2 and of 9 and 3 are 1 and 3, stored from byte 1 on. Byte 0 keeps the 2 from
  // the first call, and the last byte is left over.
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{2, 1, 0, 3, 0, 0xEE}));
}

TEST_F(MinMaxTest, UnsupportedBitSizesReturnFalse) {
  void* first = Source(Bytes(8, 1));
  void* second = Source(Bytes(8, 2));
  auto mb = h().guarded_block(8, 0xEE);
  // Covers zero, a negative size, sizes that are not whole bytes, and whole-byte sizes that are
  // not a supported width.
  for (int64_t bits :
       {int64_t{24}, int64_t{12}, int64_t{0}, int64_t{-8}, int64_t{7}, int64_t{40}, int64_t{128}}) {
    for (bool is_max : {false, true}) {
      EXPECT_FALSE(fn(is_max)(mb, first, second, bits, false, 0, 0)) << bits;
    }
  }
  // A refused size must leave the receiver as it was.
  EXPECT_BYTES_EQ(h().bytes(mb), Bytes(8, 0xEE));
}

TEST_F(MinMaxTest, NothingToDoIsSuccess) {
  void* first = Source(Bytes(8, 1));
  void* second = Source(Bytes(8, 2));
  auto mb = h().guarded_block(8, 0xEE);
  EXPECT_TRUE(fn(true)(mb, first, second, 8, false, 8, 0));   // offset at the end
  EXPECT_TRUE(fn(true)(mb, first, second, 8, false, 20, 0));  // beyond it
  EXPECT_TRUE(fn(true)(mb, first, second, 64, false, 4, 0));  // less than one element
  EXPECT_TRUE(fn(true)(mb, first, second, 32, false, 0, 3));
  EXPECT_BYTES_EQ(h().bytes(mb), Bytes(8, 0xEE));
  Bytes foreign(8, 0xEE);
  // A foreign block reports size 0, so a length of 0, meaning up to the end, covers nothing.
  EXPECT_TRUE(fn(true)(h().foreign_block(foreign.data()), first, second, 8, false, 0, 0));
  EXPECT_BYTES_EQ(foreign, Bytes(8, 0xEE));
  // Here the size is known but there is no data pointer; the call succeeds without touching
  // memory.
  EXPECT_TRUE(fn(true)(h().dataless_block(8), first, second, 8, false, 0, 8));
}

TEST_F(MinMaxTest, RangesPastAKnownEndAreClippedAndForeignOnesTrusted) {
  void* first = Source({1, 2, 3, 4, 5, 6, 7, 8});
  void* second = Source({8, 7, 6, 5, 4, 3, 2, 1});
  auto mb = h().guarded_block(6, 0xEE);
  // From offset 2 the block has four bytes left, so the 100 is cut to 4 and the larger elements 8,
  // 7, 6 and 5 are written.
  EXPECT_TRUE(fn(true)(mb, first, second, 8, false, 2, 100));
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{0xEE, 0xEE, 8, 7, 6, 5}));
  // Adding the offset to this length would overflow, so clipping must not depend on that sum. Five
  // bytes remain, which is two elements: 0x0201 is below 0x0708 and 0x0403 below 0x0506. The last
  // byte keeps the 5 of the previous call.
  EXPECT_TRUE(fn(false)(mb, first, second, 16, false, 1, std::numeric_limits<int64_t>::max()));
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{0xEE, 1, 2, 3, 4, 5}));
  Bytes foreign(8, 0xEE);
  // With no known end the given length is used as it stands: three bytes from offset 1, and the
  // rest stay untouched.
  EXPECT_TRUE(fn(true)(h().foreign_block(foreign.data()), first, second, 8, false, 1, 3));
  EXPECT_BYTES_EQ(foreign, (Bytes{0xEE, 8, 7, 6, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST_F(MinMaxTest, TheReceiverMayBeASource) {
  const Bytes in = {10, 200, 30, 40};
  auto mb = h().guarded_block(in);
  void* second = Source({20, 100, 30, 50});
  EXPECT_TRUE(fn(false)(mb, h().data(mb), second, 8, false, 0, 0));
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{10, 100, 30, 40}));
  // The receiver is now the second source and the elements are 16 bits wide. The high bytes of the
  // first pair are both 100, so the low bytes decide, 20 over 10. In the second pair the high byte
  // 50 beats 40.
  EXPECT_TRUE(fn(true)(mb, second, h().data(mb), 16, false, 0, 0));
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{20, 100, 30, 50}));
}

TEST_F(MinMaxTest, LongBlocksMatchTheRuleInEveryCombination) {
  std::mt19937 rng(2);
  for (Kind k : kKinds) {
    for (bool is_max : {false, true}) {
      SCOPED_TRACE(Name(k, is_max));
      // One buffer models all three blocks: the first source, the second source, then a receiver
      // with 8 bytes to spare.
      Bytes buf(3 * 4096 + 8);
      for (auto& x : buf) x = static_cast<uint8_t>(rng());
      FillPairs(&buf[0], &buf[4096], 4096 / k.width, k.width, rng);
      auto mb = h().guarded_block(Bytes(buf.begin() + 2 * 4096, buf.end()));
      void* first = Source(Bytes(buf.begin(), buf.begin() + 4096));
      void* second = Source(Bytes(buf.begin() + 4096, buf.begin() + 2 * 4096));
      EXPECT_TRUE(fn(is_max)(mb, first, second, 8 * k.width, k.is_signed, 3, 4096));
      // Applies the rule at the same place inside the model. The receiver starts at 2 * 4096 and
      // the offset is 3, so 3 bytes before the range and 5 after it must survive.
      jqx_ref::MinMax(buf, 2 * 4096 + 3, 0, 4096, 4096 / k.width, k.width, k.is_signed, is_max);
      EXPECT_BYTES_EQ(h().bytes(mb), Bytes(buf.begin() + 2 * 4096, buf.end()));
    }
  }
}

TEST_F(MinMaxTest, FailuresRaiseAndReturnFalse) {
  void* p = Source(Bytes(8, 1));
  auto mb = h().guarded_block(8, 0xEE);
  for (bool is_max : {false, true}) {
    auto f = fn(is_max);
    // Several arguments are wrong at once, which pins the order of the checks. The nil receiver is
    // reported first, then a nil source, then the negative offset.
    EXPECT_FALSE(f(nullptr, nullptr, p, 12, false, -1, 0));
    EXPECT_TRUE(TookException("NilObjectException", "memoryblock is nil"));
    EXPECT_FALSE(f(mb, nullptr, p, 12, false, -1, 0));
    EXPECT_TRUE(TookException("NilObjectException", "ptr is nil"));
    EXPECT_FALSE(f(mb, p, nullptr, 8, false, 0, 0));
    EXPECT_TRUE(TookException("NilObjectException", "ptr is nil"));
    // A bit size of 12 would merely return false, so the exception shows that the offset is
    // checked before the size.
    EXPECT_FALSE(f(mb, p, p, 12, false, -1, 0));
    EXPECT_TRUE(TookException("UnsupportedOperationException", "offset < 0"));
  }
  // None of the failed calls may have written to the receiver.
  EXPECT_BYTES_EQ(h().bytes(mb), Bytes(8, 0xEE));
}

}  // namespace
