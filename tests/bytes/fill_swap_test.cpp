// Fill, invert and byte swapping: the invert and reversal kernels against the
// byte-by-byte rules at every processor level, length and alignment on
// guarded buffers, the range rule, and the five registered methods through
// the host.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "extensions/bytes/fill_swap_internal.h"
#include "extensions/common/swap_internal.h"
#include "plugin/declarations.h"
#include "reference/fill_swap_reference.h"
#include "simd/cache.h"
#include "support/bytes.h"
#include "support/cpu_levels.h"
#include "support/host_test.h"
#include "support/kernel_sweep.h"

namespace {

using jqx::simd::Level;

// ---------------------------------------------------------------- kernels

namespace fs = jqx::fill_swap_internal;
namespace sw = jqx::swap_internal;

// Long ranges (256 bytes and more) start the AVX2 loops on a 32-byte
// boundary; past that, two unrolled steps of 128 bytes and a tail.
constexpr size_t kMaxLen = 256 + 2 * 128 + 17;

TEST(FillSwapKernels, InvertMatchesTheByteRule) {
  sweep::InPlace(
      {.lengths = sweep::UpTo(kMaxLen, 6, 3000)}, 1,
      [](Level l, uint8_t* p, size_t n) { fs::FillSwapKernelsFor(l).invert(p, n); },
      jqx_ref::InvertBytes);
}

// The shared reversal, which SwapBytesJQX runs.
TEST(FillSwapKernels, ReverseMatchesTheByteRule) {
  // Reversal pairs the two ends, so odd and even middles both need covering;
  // longer lengths reach the unrolled loops several times over.
  std::vector<size_t> lengths = sweep::UpTo(kMaxLen, 6, 3000, 2);
  lengths.insert(lengths.end(), {1000, 4097});
  sweep::InPlace(
      {.lengths = lengths}, 1,
      [](Level l, uint8_t* p, size_t n) { sw::SwapKernelsFor(l).reverse(p, n); },
      jqx_ref::ReverseBytes);
}

TEST(FillSwapKernels, InvertOverEveryByteValue) {
  for (Level level : Levels()) {
    std::vector<uint8_t> buf(3 + 256);
    for (int v = 0; v < 256; ++v) buf[3 + v] = static_cast<uint8_t>(v);
    fs::FillSwapKernelsFor(level).invert(buf.data() + 3, 256);
    for (int v = 0; v < 256; ++v) {
      ASSERT_EQ(buf[3 + v], 255 - v) << "level " << level << " value " << v;
    }
  }
}

// ---------------------------------------------------------------- through the host

using Bytes = std::vector<uint8_t>;
using Range = void(REALmemoryBlock, int64_t, int64_t);
using Fill = void(REALmemoryBlock, int64_t, int64_t, int64_t);

constexpr const char* kFillDecl = jqx::decl::fillbytes;
constexpr const char* kInvertDecl = jqx::decl::InvertBytesJQX;
constexpr const char* kReverseDecl = jqx::decl::swapBytes;
constexpr const char* kSwap16Decl = jqx::decl::swapBytes16;
constexpr const char* kSwap32Decl = jqx::decl::swapBytes32;

class FillSwapHost : public HostTest {
 protected:
  host::Fn<Fill> fill() { return h().method<Fill>("MemoryBlock", kFillDecl); }
  host::Fn<Range> range(const char* decl) { return h().method<Range>("MemoryBlock", decl); }
};

TEST_F(FillSwapHost, FillRunsToTheEndWhenCountIsNotPositive) {
  auto mb = h().guarded_block(10, 7);
  fill()(mb, 0, 0, 255);
  EXPECT_BYTES_EQ(h().bytes(mb), Bytes(10, 255));

  mb = h().guarded_block(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  fill()(mb, 4, 0, 255);
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{1, 2, 3, 4, 255, 255, 255, 255, 255, 255}));

  mb = h().guarded_block(Bytes{1, 2, 3, 4});
  fill()(mb, 1, -5, 9);
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{1, 9, 9, 9}));
}

// Lengths on both sides of where the fill changes loops: memset below 2 KiB,
// the plugin's own through half the second level's cache where the
// processor's string instructions lose to its vectors, memset above, and
// from the size of the largest cache on a streamed head before memset's end
// (checked where that cache is small enough for a test's block).
TEST_F(FillSwapHost, LongFillsWhereverTheLoopChanges) {
  const size_t half_l2 = jqx::simd::CacheBytes(2) / 2;
  const size_t largest = jqx::simd::LargestCacheBytes();
  std::vector<size_t> lengths = {2047, 2048, 2049, 4096 + 37, 9001};
  if (half_l2 > 2048) lengths.insert(lengths.end(), {half_l2 - 1, half_l2, half_l2 + 1});
  if (largest > half_l2 && largest <= (size_t{64} << 20)) {
    lengths.insert(lengths.end(), {largest - 1, largest, largest + 4097});
  }
  for (size_t n : lengths) {
    SCOPED_TRACE(testing::Message() << "length " << n);
    const Bytes start = Random(n + 40, static_cast<uint32_t>(n));
    auto mb = h().guarded_block(start);
    fill()(mb, 7, static_cast<int64_t>(n), 0x1A5);
    Bytes want = start;
    std::memset(want.data() + 7, 0xA5, n);
    ASSERT_BYTES_EQ(h().bytes(mb), want);
    h().release(mb);
  }
  ExpectNoException();
}

TEST_F(FillSwapHost, FillUsesTheLowByteOfValue) {
  struct Case {
    int64_t value;
    uint8_t byte;
  };
  for (Case c : {Case{256, 0}, Case{-1, 255}, Case{0x1234, 0x34}, Case{-256, 0}}) {
    auto mb = h().guarded_block(6, 0x5A);
    fill()(mb, 1, 4, c.value);
    EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{0x5A, c.byte, c.byte, c.byte, c.byte, 0x5A})) << c.value;
  }
}

TEST_F(FillSwapHost, FillOnNilRaisesTheOthersStaySilent) {
  fill()(nullptr, 0, 4, 1);
  ExpectException("NilObjectException", "memoryblock is nil");

  for (const char* decl : {kInvertDecl, kReverseDecl, kSwap16Decl, kSwap32Decl}) {
    SCOPED_TRACE(decl);
    range(decl)(nullptr, 0, 4);
    ExpectNoException();
    range(decl)(h().dataless_block(16), 0, 4);
    ExpectNoException();
  }
  fill()(h().dataless_block(16), 0, 4, 1);
  ExpectNoException();
}

TEST_F(FillSwapHost, Examples) {
  struct Case {
    const char* decl;
    Bytes start;
    int64_t offset, count;
    Bytes want;
  };
  const Case cases[] = {
      {kInvertDecl, {9, 0, 255, 0x5A, 9}, 1, 3, {9, 255, 0, 0xA5, 9}},
      {kInvertDecl, {9, 1, 2, 3, 4, 9}, 1, 4, {9, 254, 253, 252, 251, 9}},
      {kInvertDecl,
       {9, 0, 1, 2, 3, 4, 5, 6, 7, 9},
       1,
       8,
       {9, 255, 254, 253, 252, 251, 250, 249, 248, 9}},
      {kInvertDecl,
       {9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       1,
       9,
       {9, 255, 254, 253, 252, 251, 250, 249, 248, 247, 9}},
      {kReverseDecl, {1, 2, 3, 4, 5}, 0, 5, {5, 4, 3, 2, 1}},
      {kReverseDecl, {1, 2, 3, 4, 5, 6}, 2, 100, {1, 2, 6, 5, 4, 3}},  // clipped to the end
      {kReverseDecl, {1, 2, 3}, 1, 1, {1, 2, 3}},
      {kSwap16Decl, {1, 2, 3, 4, 5}, 0, 5, {2, 1, 4, 3, 5}},
      {kSwap16Decl, {1, 2, 3, 4, 5}, 1, 9, {1, 3, 2, 5, 4}},  // units from offset, clipped
      {kSwap32Decl, {1, 2, 3, 4, 5, 6}, 0, 6, {4, 3, 2, 1, 5, 6}},
      {kSwap32Decl, {1, 2, 3, 4, 5, 6}, 0, 3, {1, 2, 3, 4, 5, 6}},
      {kSwap32Decl, {1, 2, 3, 4, 5, 6}, 3, 4, {1, 2, 3, 4, 5, 6}},  // clipped below one unit
  };
  for (const Case& c : cases) {
    auto mb = h().guarded_block(c.start);
    range(c.decl)(mb, c.offset, c.count);
    EXPECT_BYTES_EQ(h().bytes(mb), c.want)
        << c.decl << " offset " << c.offset << " count " << c.count;
  }
}

// Each method on guarded blocks (the inaccessible page after and before the
// bytes) with offsets and counts at, inside and past both ends and at the
// extremes, against the rule: clipped to the end, refused before the start,
// and never a byte outside the block.
TEST_F(FillSwapHost, RangesAroundTheEndsOfAGuardedBlock) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Target {
    jqx_ref::Method method;
    const char* decl;
  };
  const Target targets[] = {{jqx_ref::Method::kFill, kFillDecl},
                            {jqx_ref::Method::kInvert, kInvertDecl},
                            {jqx_ref::Method::kReverse, kReverseDecl},
                            {jqx_ref::Method::kSwap16, kSwap16Decl},
                            {jqx_ref::Method::kSwap32, kSwap32Decl}};
  std::mt19937 rng(3);
  for (const Target& t : targets) {
    auto fill_fn = fill();
    auto range_fn = t.method == jqx_ref::Method::kFill ? host::Fn<Range>() : range(t.decl);
    for (int64_t size : {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33, 70}) {
      Bytes start(static_cast<size_t>(size));
      for (auto& b : start) b = static_cast<uint8_t>(rng());
      for (int64_t offset : {kMin, int64_t{-1}, int64_t{0}, int64_t{1}, int64_t{3}, size - 1, size,
                             size + 1, kMax}) {
        // size - offset as a count: saturated where it would overflow.
        const int64_t rest = offset == kMin ? kMax : size - offset;
        for (int64_t count :
             {kMin, int64_t{-1}, int64_t{0}, int64_t{1}, int64_t{2}, int64_t{3}, int64_t{5},
              int64_t{8}, int64_t{17}, rest, rest == kMax ? kMax : rest + 1, kMax}) {
          SCOPED_TRACE(testing::Message()
                       << t.decl << " size " << size << " offset " << offset << " count " << count);
          for (host::Guard g : {host::Guard::After, host::Guard::Before}) {
            auto mb = h().guarded_block(start, g);
            if (t.method == jqx_ref::Method::kFill) {
              fill_fn(mb, offset, count, 0xC3);
            } else {
              range_fn(mb, offset, count);
            }
            Bytes want = start;
            jqx_ref::MethodOnBlock(want, true, t.method, offset, count, 0xC3);
            ASSERT_BYTES_EQ(h().bytes(mb), want);
            ASSERT_TRUE(ExpectNoException());
            h().release(mb);
          }
        }
      }
    }
  }
}

// A block over foreign memory reports size 0: the swaps and invert take the
// range as given, and a fill with count <= 0 has no end to run to.
TEST_F(FillSwapHost, UnknownSizeTrustsTheCaller) {
  struct Case {
    jqx_ref::Method method;
    const char* decl;
    int64_t offset, count;
  };
  const Case cases[] = {
      {jqx_ref::Method::kReverse, kReverseDecl, 2, 37},
      {jqx_ref::Method::kSwap16, kSwap16Decl, 3, 41},
      {jqx_ref::Method::kSwap32, kSwap32Decl, 1, 45},
      {jqx_ref::Method::kInvert, kInvertDecl, 5, 33},
      {jqx_ref::Method::kFill, kFillDecl, 4, 40},
      {jqx_ref::Method::kFill, kFillDecl, 4, 0},
      {jqx_ref::Method::kReverse, kReverseDecl, -1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decl);
    Bytes memory(64);
    for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 7);
    Bytes want = memory;
    auto mb = h().foreign_block(memory.data());
    if (c.method == jqx_ref::Method::kFill) {
      fill()(mb, c.offset, c.count, 0xEE);
    } else {
      range(c.decl)(mb, c.offset, c.count);
    }
    jqx_ref::MethodOnBlock(want, false, c.method, c.offset, c.count, 0xEE);
    EXPECT_EQ(memory, want);
  }
}

// Both registration forms (class extension and module) reach the same
// functions by the same declarations.
class FillSwapForms : public HostVersionTest {};

TEST_P(FillSwapForms, BothFormsRewriteInPlace) {
  auto fill = h().method<Fill>("MemoryBlock", kFillDecl);
  auto reverse = h().method<Range>("MemoryBlock", kReverseDecl);
  ASSERT_TRUE(fill && reverse);
  auto mb = h().guarded_block(Bytes{1, 2, 3, 4, 5});
  reverse(mb, 0, 5);
  fill(mb, 3, 0, 0);
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{5, 4, 3, 0, 0}));
  fill(nullptr, 0, 1, 0);
  ExpectException("NilObjectException", "memoryblock is nil");
}

INSTANTIATE_TEST_SUITE_P(Hosts, FillSwapForms, ::testing::Values(2012.0, 2019.1, 3000.0),
                         HostVersionName);

}  // namespace
