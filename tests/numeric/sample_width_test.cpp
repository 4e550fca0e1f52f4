// Sample-width conversion: the narrowing and widening kernels against the
// element rules at every processor level (every sample for the special
// divisors, quotient boundaries for every divisor, lengths, alignments and
// overlaps), then the three registered methods through the host.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "extensions/numeric/sample_width_internal.h"
#include "extensions/numeric/stream_store_internal.h"
#include "plugin/declarations.h"
#include "reference/numeric_reference.h"
#include "simd/level.h"
#include "support/bytes.h"
#include "support/cpu_levels.h"
#include "support/host_test.h"
#include "support/kernel_sweep.h"

namespace {

using jqx::simd::Level;
namespace sw = jqx::sample_width_internal;

// The fixed seed makes the sequence repeat from run to run, so a failing case can be reproduced.
// Each byte keeps the low 8 bits of one 32-bit draw.
Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// The powers of two from 1 to 32768, plus 257. Two tests rely on this list: one runs all 65536
// samples through each entry, the other requires each entry to get a divider kind other than the
// general one. A value added here must satisfy both.
constexpr int64_t kSpecialDivisors[] = {1,   2,   4,    8,    16,   32,   64,    128,  256,
                                        257, 512, 1024, 2048, 4096, 8192, 16384, 32768};

// Divisors with no dedicated loop: small odd ones, neighbours of the special
// ones, the largest, and a seeded random handful.
std::vector<int64_t> OtherDivisors() {
  std::vector<int64_t> d = {3, 5, 7, 10, 100, 255, 258, 1000, 32767, 32769, 65534, 65535};
  std::mt19937 rng(4242);
  // The remainder is 0 to 65532, so the draw gives 3 to 65535: 0, 1 and 2 cannot occur and the
  // upper end stays within 16 bits. A draw may repeat a listed divisor, which only repeats work.
  for (int k = 0; k < 24; ++k) d.push_back(3 + static_cast<int64_t>(rng() % 65533));
  return d;
}

// ---------------------------------------------------------------- kernels

TEST(SampleWidthKernels, NarrowingEqualsDivisionForEverySample) {
  // All 65536 samples, from an odd address into a separate buffer.
  Bytes src(1 + 2 * 65536);
  // Sample x has the value x and sits at byte 1 + 2x, low byte first. The index therefore doubles
  // as the expected input in the comparison below, with no need to read the source back.
  for (uint32_t x = 0; x < 65536; ++x) jqx_ref::WriteLE(&src[1 + 2 * x], 2, x);
  std::vector<int64_t> divisors(std::begin(kSpecialDivisors), std::end(kSpecialDivisors));
  for (int64_t d : OtherDivisors()) divisors.push_back(d);
  for (Level level : Levels()) {
    const sw::SampleWidthKernels& kernels = sw::SampleWidthKernelsFor(level);
    for (int64_t d : divisors) {
      // The 0xEE fill exposes samples the kernel skipped, because a skipped byte differs from the
      // expected quotient unless that quotient happens to end in 0xEE.
      Bytes got(65536, 0xEE);
      kernels.UShortToByte(src.data() + 1, got.data(), 65536, d);
      for (uint32_t x = 0; x < 65536; ++x) {
        // The cast keeps the low byte of the quotient, so large quotients wrap instead of
        // saturating: sample 256 divided by 1 must give 0, and sample 65535 divided by 1 gives
        // 255. The first mismatch ends the test.
        if (got[x] != static_cast<uint8_t>(x / d)) {
          FAIL() << "level " << level << " divisor " << d << " sample " << x << ": got "
                 << int{got[x]} << ", want " << (x / d) % 256;
        }
      }
    }
  }
}

// Checking all samples for all 65535 divisors would be about four billion divisions per level.
// Taking only the two samples around each multiple cuts this to roughly 2 * 65536 / d samples for
// a divisor d.
TEST(SampleWidthKernels, NarrowingIsExactAtEveryQuotientBoundary) {
  // An inexact reciprocal first fails just below or at a multiple of the
  // divisor, so those samples decide every divisor.
  for (Level level : Levels()) {
    const sw::SampleWidthKernels& kernels = sw::SampleWidthKernelsFor(level);
    Bytes src, got;
    for (uint32_t d = 1; d <= 65535; ++d) {
      src.clear();
      // The bound runs one divisor past 65535 so that the multiple 65536 is still visited when d
      // divides it. For d = 256 the last m is 65536: its m - 1 = 65535 is kept, and m itself is
      // dropped by the range check below. For d = 3 the list starts 2, 3, 5, 6. The sums stay at
      // or below 131070, far from overflowing 32 bits.
      for (uint32_t m = d; m <= 65535 + d; m += d) {
        for (uint32_t x : {m - 1, m}) {
          if (x > 65535) continue;
          src.push_back(static_cast<uint8_t>(x));
          src.push_back(static_cast<uint8_t>(x >> 8));
        }
      }
      const size_t n = src.size() / 2;
      got.assign(n, 0);
      kernels.UShortToByte(src.data(), got.data(), n, d);
      for (size_t i = 0; i < n; ++i) {
        // The samples are read back from the source because the list is irregular, and for d = 1
        // it holds duplicates: 0, 1, 1, 2, 2 and so on.
        const uint32_t x = jqx_ref::ReadLE(&src[2 * i], 2);
        if (got[i] != static_cast<uint8_t>(x / d)) {
          FAIL() << "level " << level << " divisor " << d << " sample " << x;
        }
      }
    }
  }
}

TEST(SampleWidthKernels, DividerTakesTheDedicatedFormForPowersOfTwoAnd257) {
  for (int64_t d : kSpecialDivisors) {
    // The divider takes a 16-bit divisor. Every entry of the list fits, the largest being 32768,
    // so this cast loses nothing.
    const sw::Divider div = sw::MakeDivider(static_cast<uint16_t>(d));
    EXPECT_EQ(div.kind, d == 257 ? sw::Divider::kBy257 : sw::Divider::kShift) << d;
  }
  // 258 is the direct neighbour of 257 and no power of two, so it shows that the dedicated forms
  // do not catch divisors next to their own.
  EXPECT_EQ(sw::MakeDivider(258).kind, sw::Divider::kMagic);
}

// Kernel and reference with the source and the destination in guarded
// blocks of their own: every level, alignment and count 0..max_count, and
// some longer counts.
template <class Kernel, class Reference>
bool SweepSeparate(size_t width_in, size_t width_out, size_t max_count, int64_t divisor,
                   Kernel kernel, Reference reference) {
  SCOPED_TRACE(testing::Message() << "divisor " << divisor);
  // The kernel arrives as a pointer to a member of the kernel table, so one template serves both
  // directions. The table is looked up inside the callback, once the sweep has chosen a level. The
  // kernel gets two pointers, source first, while the reference gets the same two places as
  // offsets into a single model buffer.
  return sweep::Run(
      {.lengths = sweep::UpTo(max_count, 4, 1500)},
      sweep::Apart({sweep::Units(width_in), sweep::Units(width_out)}), sweep::NoFill{},
      [&](Level l, uint8_t* const* p, size_t n) {
        (sw::SampleWidthKernelsFor(l).*kernel)(p[0], p[1], n, divisor);
      },
      [&](sweep::Model& m, size_t n) { reference(m.bytes, m.at[0], m.at[1], n, divisor); });
}

// The longest regular count is 2 * 64 + 17 = 145 samples. The divisors 0, -1 and 65536 lie outside
// 1 to 65535, the range a 16-bit divider can hold, so the kernel entry has to deal with them
// itself.
TEST(SampleWidthKernels, NarrowingMatchesTheRuleAtEveryLengthAndAlignment) {
  // AVX2 steps take 64 samples; two steps and a tail.
  for (int64_t d : {int64_t{0}, int64_t{1}, int64_t{16}, int64_t{256}, int64_t{257}, int64_t{1000},
                    int64_t{-1}, int64_t{65536}}) {
    // A false result leaves the test at once, so the remaining divisors are not swept after one
    // has failed.
    if (!SweepSeparate(2, 1, 2 * 64 + 17, d, &sw::SampleWidthKernels::UShortToByte,
                       jqx_ref::UShortToByte))
      return;
  }
}

// Widening multiplies and keeps 16 bits, so only the low 16 bits of the divisor matter. 65537 must
// act as 1, 65536 and the smallest int64 as 0, and the largest int64 as -1. The regular counts go
// up to 2 * 32 + 17 = 81.
TEST(SampleWidthKernels, WideningMatchesTheRuleAtEveryLengthAndAlignment) {
  for (int64_t d : {int64_t{0}, int64_t{1}, int64_t{256}, int64_t{257}, int64_t{1000}, int64_t{-1},
                    int64_t{65536}, int64_t{65537}, std::numeric_limits<int64_t>::min(),
                    std::numeric_limits<int64_t>::max()}) {
    if (!SweepSeparate(1, 2, 2 * 32 + 17, d, &sw::SampleWidthKernels::ByteToUShort,
                       jqx_ref::ByteToUShort))
      return;
  }
}

TEST(SampleWidthKernels, WideningCoversEveryByte) {
  Bytes src(256);
  for (int b = 0; b < 256; ++b) src[b] = static_cast<uint8_t>(b);
  for (Level level : Levels()) {
    for (int64_t d : {int64_t{3}, int64_t{257}, int64_t{1000}, int64_t{-3}}) {
      Bytes got(512), want = src;
      // The reference works on offsets within one buffer, so want holds the 256 source bytes
      // followed by room for 512 result bytes. Only that second part is compared with the kernel's
      // separate output.
      want.resize(256 + 512);
      sw::SampleWidthKernelsFor(level).ByteToUShort(src.data(), got.data(), 256, d);
      jqx_ref::ByteToUShort(want, 0, 256, 256, d);
      EXPECT_BYTES_EQ(got, Bytes(want.begin() + 256, want.end())) << "level " << level << " " << d;
    }
  }
}

// Source and destination in one guarded block at every distance from -48 to
// +48 bytes: the result must be that of the ascending loop.
template <class Kernel, class Reference>
bool SweepOverlap(size_t width_in, size_t width_out, int64_t divisor, Kernel kernel,
                  Reference reference) {
  // Overlap makes the order of reads and writes visible. When narrowing with the destination 2
  // bytes after the source, the result of sample 0 lands on byte 2, the low byte of sample 1.
  // Sample 1 must then be read with that new byte in it. A vector step that loads both samples
  // first would give a different result, so a kernel has to notice such distances.
  for (int shift = -48; shift <= 48; ++shift) {
    SCOPED_TRACE(testing::Message()
                 << "divisor " << divisor << ", destination at source " << shift);
    const bool ok = sweep::Run(
        {.lengths = {1, 15, 16, 33, 64, 100}},
        sweep::Within({sweep::Units(width_in), sweep::Units(width_out)}, {0, shift}),
        sweep::NoFill{},
        [&](Level l, uint8_t* const* p, size_t n) {
          (sw::SampleWidthKernelsFor(l).*kernel)(p[0], p[1], n, divisor);
        },
        [&](sweep::Model& m, size_t n) { reference(m.bytes, m.at[0], m.at[1], n, divisor); });
    if (!ok) return false;
  }
  return true;
}

TEST(SampleWidthKernels, OverlappingRangesBehaveAsTheAscendingLoop) {
  // One divisor for each way of dividing: 2 is a shift, 257 has its own form, and 1000 has no
  // dedicated loop. Overlap has to be right in each of them.
  for (int64_t d : {int64_t{2}, int64_t{257}, int64_t{1000}}) {
    if (!SweepOverlap(2, 1, d, &sw::SampleWidthKernels::UShortToByte, jqx_ref::UShortToByte))
      return;
  }
  // When widening onto the same address, byte 0 writes bytes 0 and 1, so byte 1 has already
  // changed when its turn comes. The sweep includes that distance as shift 0.
  for (int64_t d : {int64_t{257}, int64_t{1000}, int64_t{-3}}) {
    if (!SweepOverlap(1, 2, d, &sw::SampleWidthKernels::ByteToUShort, jqx_ref::ByteToUShort))
      return;
  }
}

TEST(SampleWidthKernels, LargeRangesMatchTheRule) {
  // Destinations past the streaming threshold at several alignments (an odd
  // one leaves 16-bit stores unaligned for good), source and destination in
  // one buffer as in the other sweeps.
  const size_t n = jqx::numeric_internal::kStreamFrom + 37;
  for (Level level : Levels()) {
    SCOPED_TRACE(jqx::simd::LevelName(level));
    const sw::SampleWidthKernels& kernels = sw::SampleWidthKernelsFor(level);
    for (size_t align : {size_t{0}, size_t{5}, size_t{6}}) {
      // The source takes 2n bytes from offset 3, and the destination starts at least 64 bytes
      // behind its end, so the two never overlap here. The 64 spare bytes at the end of the buffer
      // belong to the comparison and show any write past the range.
      const size_t src = 3, dst = src + 2 * n + 64 + align;
      Bytes want = RandomBytes(dst + n + 64, 61);
      Bytes got = want;
      // The buffers are not reset between divisors. Each pass overwrites the same destination from
      // an untouched source, and since got and want matched after the previous pass, they start
      // the next one equal.
      for (int64_t d : {int64_t{16}, int64_t{257}, int64_t{1000}}) {
        kernels.UShortToByte(got.data() + src, got.data() + dst, n, d);
        jqx_ref::UShortToByte(want, src, dst, n, d);
        ASSERT_BYTES_EQ(got, want) << "narrowing by " << d << ", destination " << align;
      }
      // Widening writes two bytes per element, so about half the count is enough: 2m is at least n
      // + 41 bytes, again past the threshold.
      const size_t m = n / 2 + 21, wide = 1 + m + 64 + align;
      want = RandomBytes(wide + 2 * m + 64, 62);
      got = want;
      kernels.ByteToUShort(got.data() + 1, got.data() + wide, m, 1000);
      jqx_ref::ByteToUShort(want, 1, wide, m, 1000);
      ASSERT_BYTES_EQ(got, want) << "widening, destination " << align;
    }
  }
}

TEST(SampleWidthKernels, Pack12MatchesTheSampleRule) {
  // A group is 9 bytes. The 5 extra random bytes lie behind the last group and must come out
  // unchanged. Zero groups is included, where the whole buffer is such a tail.
  for (size_t groups = 0; groups <= 12; ++groups) {
    Bytes got = RandomBytes(9 * groups + 5, static_cast<uint32_t>(groups + 7));
    Bytes want = got;
    sw::Pack12To8(got.data(), groups);
    jqx_ref::Pack12To8(want.data(), groups);
    ASSERT_BYTES_EQ(got, want) << groups << " groups";
  }
}

// ---------------------------------------------------------------- methods

using Copy = void(REALmemoryBlock, REALmemoryBlock, int64_t, int64_t, int64_t, int64_t);
constexpr const char* kToByte = jqx::decl::CopyUShortToByteJQX;
constexpr const char* kToUShort = jqx::decl::CopyByteToUShortJQX;
constexpr const char* kPack12 = jqx::decl::Convert12BitTo8Bit;

// Builds the byte image of 16-bit samples, low byte first, after lead filler bytes.
// Samples({0x1234}, 1) is 5A 34 12, which puts the sample at an odd offset.
Bytes Samples(std::initializer_list<uint16_t> values, size_t lead = 0) {
  Bytes b(lead, 0x5A);
  for (uint16_t v : values) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  return b;
}

class SampleWidthTest : public HostTest {
 protected:
  // The arguments are source, destination, source offset, destination offset, count and divisor.
  // Offsets are in bytes, but the count is in samples, although the method's messages call it
  // ByteCount: narrowing with a count of 4 reads 8 bytes and writes 4.
  host::Fn<Copy> to_byte() { return h().method<Copy>("MemoryBlock", kToByte); }
  host::Fn<Copy> to_ushort() { return h().method<Copy>("MemoryBlock", kToUShort); }
};

struct NarrowCase {
  int64_t divisor;
  std::vector<uint16_t> samples;
  Bytes want;
};

TEST_F(SampleWidthTest, NarrowingDividesWithoutSaturating) {
  // Quotients above 255 keep their low byte: 600 / 2 = 300 gives 44, and 4660 / 16 = 291 gives 35.
  // Divisors above 65535 and negative ones give 0 for every sample, so -1 does not negate: sample
  // 1 becomes 0, not 255.
  const NarrowCase cases[] = {
      {257, {65535, 514, 256, 0}, {255, 2, 0, 0}},
      {256, {0x1234, 0xFFFF, 0x00FF}, {0x12, 0xFF, 0x00}},
      {1, {0x1234, 0x00FF}, {0x34, 0xFF}},
      {2, {600, 511}, {44, 255}},
      {16, {4660, 4095}, {35, 255}},
      {1000, {65535, 999}, {65, 0}},
      {65535, {65535, 65534}, {1, 0}},
      {65536, {65535, 1}, {0, 0}},
      {-1, {65535, 1}, {0, 0}},
      {std::numeric_limits<int64_t>::min(), {65535, 7}, {0, 0}},
  };
  auto f = to_byte();
  for (const auto& c : cases) {
    SCOPED_TRACE("divisor " + std::to_string(c.divisor));
    // One odd lead byte, so the samples sit at odd addresses.
    Bytes in(1, 0x5A);
    for (uint16_t v : c.samples) {
      in.push_back(static_cast<uint8_t>(v));
      in.push_back(static_cast<uint8_t>(v >> 8));
    }
    auto src = h().guarded_block(in);
    // The destination is exactly as long as the expected result and prefilled with 0xEE, so a byte
    // left unwritten shows up in the comparison.
    auto dst = h().guarded_block(c.want.size(), 0xEE);
    f(src, dst, 1, 0, static_cast<int64_t>(c.samples.size()), c.divisor);
    EXPECT_BYTES_EQ(h().bytes(dst), c.want);
    EXPECT_BYTES_EQ(h().bytes(src), in);
  }
}

TEST_F(SampleWidthTest, DivisorZeroFillsWithoutReadingTheSource) {
  // The source is the first byte of an inaccessible page: reading it faults.
  auto fence = h().guarded_block(16);
  // The wrapped pointer is the end of the 16-byte block. A foreign block has no known size, so the
  // range check cannot refuse the call and hide a read of the source.
  auto src = h().foreign_block(h().data(fence) + 16);
  auto dst = h().guarded_block(8, 0xEE);
  // With destination offset 2 and count 6, bytes 2 to 7 are cleared and the first two keep 0xEE.
  // The widening call below then clears all 8 bytes with a count of only 4, because each of its
  // elements is two bytes wide.
  to_byte()(src, dst, 0, 2, 6, 0);
  EXPECT_BYTES_EQ(h().bytes(dst), (Bytes{0xEE, 0xEE, 0, 0, 0, 0, 0, 0}));
  to_ushort()(src, dst, 0, 0, 4, 0);
  EXPECT_BYTES_EQ(h().bytes(dst), Bytes(8, 0));
}

struct WidenCase {
  int64_t divisor;
  Bytes in;
  std::vector<uint16_t> want;
};

TEST_F(SampleWidthTest, WideningKeepsTheLow16BitsOfTheProduct) {
  // The product is reduced modulo 65536: 255 * 1000 = 255000 leaves 58392, and 1 * -1 leaves
  // 0xFFFF. Multiplying by 257 repeats the byte, so 0xAB becomes 0xABAB.
  const WidenCase cases[] = {
      {257, {0xAB, 0x00, 0xFF}, {0xABAB, 0x0000, 0xFFFF}},
      {256, {0x12, 0xFF}, {0x1200, 0xFF00}},
      {1000, {255, 3}, {58392, 3000}},
      {1, {0x80}, {0x0080}},
      {-1, {1, 0, 2}, {0xFFFF, 0, 0xFFFE}},
      {65537, {0x42}, {0x42}},
      {0, {9, 9}, {0, 0}},
  };
  auto f = to_ushort();
  for (const auto& c : cases) {
    SCOPED_TRACE("divisor " + std::to_string(c.divisor));
    auto src = h().guarded_block(c.in);
    Bytes want(1, 0xEE);  // one untouched byte before an odd destination
    for (uint16_t v : c.want) {
      want.push_back(static_cast<uint8_t>(v));
      want.push_back(static_cast<uint8_t>(v >> 8));
    }
    auto dst = h().guarded_block(want.size(), 0xEE);
    f(src, dst, 0, 1, static_cast<int64_t>(c.in.size()), c.divisor);
    EXPECT_BYTES_EQ(h().bytes(dst), want);
  }
}

TEST_F(SampleWidthTest, CompactsSamplesInPlace) {
  Bytes in = Samples({0x1234, 0xABCD, 0x00FF, 0x8001, 0x7F00}, 3);
  auto mb = h().guarded_block(in);
  // Result i goes to byte 3 + i while sample i is read from byte 3 + 2i, so no write reaches a
  // sample that is still to be read. Dividing by 256 leaves the high bytes. The five bytes behind
  // the results keep their old contents, which is why want starts as a copy of the input.
  to_byte()(mb, mb, 3, 3, 5, 256);
  Bytes want = in;
  const uint8_t high[] = {0x12, 0xAB, 0x00, 0x80, 0x7F};
  std::copy(std::begin(high), std::end(high), want.begin() + 3);
  EXPECT_BYTES_EQ(h().bytes(mb), want);
}

TEST_F(SampleWidthTest, LongOverlappingCopiesMatchTheAscendingLoop) {
  // Long enough for the vector loops, in one block both ways.
  Bytes in = RandomBytes(1000, 5);
  // All shifts stay inside the 1000 bytes. At 200, narrowing reads bytes 300 to 899 and writes 500
  // to 799, so result 0 replaces the low byte of sample 100 long before that sample is read.
  // Widening at the same shift reads 300 to 449 and writes 500 to 799, which is the case without
  // overlap.
  for (int64_t shift : {-7, 0, 5, 200}) {
    SCOPED_TRACE("destination at source " + std::to_string(shift));
    auto mb = h().block(in);
    Bytes want = in;
    to_byte()(mb, mb, 300, 300 + shift, 300, 3);
    jqx_ref::UShortToByte(want, 300, static_cast<size_t>(300 + shift), 300, 3);
    EXPECT_BYTES_EQ(h().bytes(mb), want);
    auto mb2 = h().block(in);
    // The reference works in place and has changed want, so the second direction starts again from
    // the original bytes, with a fresh block to match.
    want = in;
    to_ushort()(mb2, mb2, 300, 300 + shift, 150, 257);
    jqx_ref::ByteToUShort(want, 300, static_cast<size_t>(300 + shift), 150, 257);
    EXPECT_BYTES_EQ(h().bytes(mb2), want);
  }
}

TEST_F(SampleWidthTest, NilBlocksAndMissingData) {
  auto some = h().block(8, 1);
  // A dataless block is a block object that exists but has no data to point to. Narrowing reports
  // it with the same exception as a nil block, and only the trace lines tell the two apart.
  auto dataless = h().dataless_block(8);
  to_byte()(nullptr, some, 0, 0, 1, 1);
  EXPECT_TRUE(TookException("NilObjectException", "Source Memoryblock is nil"));
  to_byte()(some, nullptr, 0, 0, 1, 1);
  EXPECT_TRUE(TookException("NilObjectException", "Destination Memoryblock is nil"));
  to_byte()(dataless, some, 0, 0, 1, 1);
  EXPECT_TRUE(TookException("NilObjectException", "Source Memoryblock is nil"));
  to_byte()(some, dataless, 0, 0, 1, 1);
  EXPECT_TRUE(TookException("NilObjectException", "Destination Memoryblock is nil"));
  // Widening refuses nil blocks silently, but not blocks without data.
  to_ushort()(nullptr, some, 0, 0, 1, 1);
  to_ushort()(some, nullptr, 0, 0, 1, 1);
  // One check covers both nil calls above it. It has to come before the dataless calls, which do
  // raise.
  EXPECT_FALSE(h().take_exception());
  to_ushort()(dataless, some, 0, 0, 1, 1);
  EXPECT_TRUE(TookException("NilObjectException", "Source Memoryblock is nil"));
  to_ushort()(some, dataless, 0, 0, 1, 1);
  EXPECT_TRUE(TookException("NilObjectException", "Destination Memoryblock is nil"));
  EXPECT_BYTES_EQ(h().bytes(some), Bytes(8, 1));
}

TEST_F(SampleWidthTest, CountsBelowOneWriteNothing) {
  auto src = h().guarded_block(4, 0x11);
  auto dst = h().guarded_block(4, 0xEE);
  // Divisor 0 is part of the inner loop because its fill does not depend on the source, yet it has
  // to respect the count as well. Twice the smallest int64 does not fit in 64 bits, so the count
  // must be rejected before it is turned into a byte length.
  for (int64_t count : {int64_t{0}, int64_t{-1}, std::numeric_limits<int64_t>::min()}) {
    for (int64_t d : {int64_t{0}, int64_t{1}, int64_t{257}}) {
      to_byte()(src, dst, 0, 0, count, d);
      to_ushort()(src, dst, 0, 0, count, d);
    }
  }
  EXPECT_BYTES_EQ(h().bytes(dst), Bytes(4, 0xEE));
}

TEST_F(SampleWidthTest, RangesOutsideKnownBlocksAreRefused) {
  auto src = h().guarded_block(8, 0x11);
  auto dst = h().guarded_block(4, 0xEE);
  // Offset 2 leaves 6 of the 8 source bytes, room for 3 samples, hence the range 0 to 3. The next
  // call reaches the same limit from the other side: offset 1 leaves 3 of the 4 destination bytes.
  to_byte()(src, dst, 2, 0, 4, 1);  // 8 source bytes from offset 2
  EXPECT_TRUE(TookException("OutOfBoundsException",
                            "The parameter ByteCount to method CopyUShortToByteJQX is too big. "
                            "Range is 0 to 3, but value is 4."));
  to_byte()(src, dst, 0, 1, 4, 1);
  EXPECT_TRUE(TookException("OutOfBoundsException",
                            "The parameter ByteCount to method CopyUShortToByteJQX is too big. "
                            "Range is 0 to 3, but value is 4."));
  to_byte()(src, dst, -2, 0, 1, 1);
  EXPECT_TRUE(TookException("OutOfBoundsException",
                            "The parameter SourceOffset to method CopyUShortToByteJQX is too "
                            "small. Range is 0 to 7, but value is -2."));
  // The blocks swap roles for widening, so the 8-byte block is now the destination. Its offsets
  // run from 0 to 7, and 8 is refused although it is only one past the last byte.
  to_ushort()(dst, src, 0, 8, 1, 1);
  EXPECT_TRUE(TookException("OutOfBoundsException",
                            "The parameter DestinationOffset to method CopyByteToUShortJQX is "
                            "too big. Range is 0 to 7, but value is 8."));
  // Twice this count overflows 64 bits, so a limit check on a plain product could be passed by
  // mistake. Only the exception itself is expected here, not its text.
  to_ushort()(dst, src, 0, 0, std::numeric_limits<int64_t>::max(), 1);
  EXPECT_TRUE(h().take_exception());
  EXPECT_BYTES_EQ(h().bytes(dst), Bytes(4, 0xEE));
  EXPECT_BYTES_EQ(h().bytes(src), Bytes(8, 0x11));
  // On a block of unknown size the caller keeps the range.
  Bytes foreign = Samples({0x0102, 0x0304});
  to_byte()(h().foreign_block(foreign.data()), dst, 0, 0, 2, 256);
  EXPECT_BYTES_EQ(h().bytes(dst), (Bytes{0x01, 0x03, 0xEE, 0xEE}));
  Bytes wide(6, 0x5A);
  // Reads bytes 1 and 2 of the 4-byte block, 0x03 from the previous call and an untouched 0xEE,
  // and widens them to 03 03 EE EE. The last two bytes of the target show that nothing is written
  // past the count.
  to_ushort()(dst, h().foreign_block(wide.data()), 1, 0, 2, 257);
  EXPECT_FALSE(h().take_exception());
  EXPECT_BYTES_EQ(wide, (Bytes{0x03, 0x03, 0xEE, 0xEE, 0x5A, 0x5A}));
}

// With several faults in one call the first in this order is raised: the
// receiver's data, dest's data, the source range, the destination range.
TEST_F(SampleWidthTest, TheFirstFaultIsTheOneRaised) {
  auto src = h().guarded_block(8, 0x11);
  auto dst = h().guarded_block(8, 0xEE);
  auto dataless = h().dataless_block(8);
  const std::string kSourceNil = "Source Memoryblock is nil";
  const std::string kDestNil = "Destination Memoryblock is nil";
  const std::string kSourceRange =
      "The parameter SourceOffset to method CopyUShortToByteJQX is too big. Range is 0 to 7, "
      "but value is 9.";
  const std::string kDestRange =
      "The parameter DestinationOffset to method CopyUShortToByteJQX is too big. Range is 0 to "
      "7, but value is 9.";
  const struct {
    REALmemoryBlock from, to;
    int64_t sourceOffset, destinationOffset;
    const char* type;
    // The reference binds to the named strings above, which live as long as the test. A temporary
    // string in the table would not be tied to the scope of the cases in the same obvious way, so
    // keep the messages as named variables.
    const std::string& message;
  } cases[] = {
      {dataless, dataless, 9, 9, "NilObjectException", kSourceNil},
      {dataless, dst, 0, 9, "NilObjectException", kSourceNil},
      {src, dataless, 9, 9, "NilObjectException", kDestNil},
      {src, dataless, 0, 9, "NilObjectException", kDestNil},
      {src, dataless, 9, 0, "NilObjectException", kDestNil},
      {src, dst, 9, 9, "OutOfBoundsException", kSourceRange},
      {src, dst, 0, 9, "OutOfBoundsException", kDestRange},
  };
  for (const auto& c : cases) {
    to_byte()(c.from, c.to, c.sourceOffset, c.destinationOffset, 1, 1);
    EXPECT_TRUE(TookException(c.type, c.message))
        << c.sourceOffset << " " << c.destinationOffset << " " << c.message;
  }
  EXPECT_BYTES_EQ(h().bytes(dst), Bytes(8, 0xEE));
}

TEST_F(SampleWidthTest, TraceLinesFollowDebugging) {
  auto src = h().block(Samples({0x0400, 0x0800}));
  auto dst = h().block(2);
  to_byte()(src, h().block(2), 0, 0, 2, 256);
  EXPECT_TRUE(h().take_log().empty());
  h().set_debugging(true);
  // Discards whatever the switch itself may have logged, so the exact comparisons below see only
  // the lines of their own call.
  h().take_log();

  auto pointer = [](const void* p) {
    // The text printed for %p is implementation-defined, for null pointers above all, so the
    // expected text is formatted at run time instead of being written out.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return std::string(buf);
  };
  // Builds the seven lines that open every traced call. The offsets 0 and the divisor 256 are
  // fixed in the text, so it only fits calls made with those values. The pointers are the block
  // references themselves, not their data.
  auto entry = [&](const std::string& name, const void* s, const void* d, int64_t count) {
    return std::vector<std::string>{
        "JQX Debug: " + name + " start",  "JQX Debug: source " + pointer(s),
        "JQX Debug: dest " + pointer(d),  "JQX Debug: SourceOffset 0",
        "JQX Debug: DestinationOffset 0", "JQX Debug: ByteCount " + std::to_string(count),
        "JQX Debug: divisor 256"};
  };
  auto with = [](std::vector<std::string> a, std::initializer_list<std::string> b) {
    a.insert(a.end(), b);
    return a;
  };

  to_byte()(src, dst, 0, 0, 2, 256);
  EXPECT_BYTES_EQ(h().bytes(dst), (Bytes{4, 8}));
  EXPECT_EQ(h().take_log(), with(entry("CopyUShortToByteJQX", src, dst, 2),
                                 {"JQX Debug: CopyUShortToByteJQX end"}));
  // A count of -1 writes nothing but still logs the full entry and the end line. The calls that
  // raise below log the reason in place of the end line.
  to_byte()(src, dst, 0, 0, -1, 256);
  EXPECT_EQ(h().take_log(), with(entry("CopyUShortToByteJQX", src, dst, -1),
                                 {"JQX Debug: CopyUShortToByteJQX end"}));
  to_byte()(nullptr, dst, 0, 0, 1, 256);
  EXPECT_TRUE(TookException("NilObjectException", "Source Memoryblock is nil"));
  EXPECT_EQ(h().take_log(),
            with(entry("CopyUShortToByteJQX", nullptr, dst, 1), {"JQX Debug: source is nil"}));
  to_byte()(src, nullptr, 0, 0, 1, 256);
  EXPECT_TRUE(TookException("NilObjectException", "Destination Memoryblock is nil"));
  EXPECT_EQ(h().take_log(),
            with(entry("CopyUShortToByteJQX", src, nullptr, 1), {"JQX Debug: dest is nil"}));
  auto dataless = h().dataless_block(4);
  to_byte()(dataless, dst, 0, 0, 1, 256);
  EXPECT_TRUE(TookException("NilObjectException", "Source Memoryblock is nil"));
  EXPECT_EQ(h().take_log(),
            with(entry("CopyUShortToByteJQX", dataless, dst, 1), {"JQX Debug: sp is nil"}));
  to_byte()(src, dataless, 0, 0, 1, 256);
  EXPECT_TRUE(TookException("NilObjectException", "Destination Memoryblock is nil"));
  EXPECT_EQ(h().take_log(),
            with(entry("CopyUShortToByteJQX", src, dataless, 1), {"JQX Debug: dp is nil"}));

  // Widening: no line of its own for nil blocks, but the end line.
  to_ushort()(nullptr, dst, 0, 0, 1, 256);
  EXPECT_EQ(h().take_log(), with(entry("CopyByteToUShortJQX", nullptr, dst, 1),
                                 {"JQX Debug: CopyByteToUShortJQX end"}));
  to_ushort()(dataless, dst, 0, 0, 1, 256);
  EXPECT_TRUE(TookException("NilObjectException", "Source Memoryblock is nil"));
  EXPECT_EQ(h().take_log(),
            with(entry("CopyByteToUShortJQX", dataless, dst, 1), {"JQX Debug: sp is nil"}));
  auto wide = h().block(4);
  // Multiplying 4 and 8 by 256 gives 0x0400 and 0x0800, the samples the block was narrowed from at
  // the start of this test.
  to_ushort()(dst, wide, 0, 0, 2, 256);
  EXPECT_BYTES_EQ(h().bytes(wide), Samples({0x0400, 0x0800}));
  EXPECT_EQ(h().take_log(), with(entry("CopyByteToUShortJQX", dst, wide, 2),
                                 {"JQX Debug: CopyByteToUShortJQX end"}));

  h().set_debugging(false);
  h().take_log();
  to_ushort()(dst, wide, 0, 0, 2, 256);
  EXPECT_TRUE(h().take_log().empty());
}

TEST_F(SampleWidthTest, Packs12BitSamplesInPlace) {
  auto f = h().method<void(REALmemoryBlock, int64_t)>("MemoryBlock", kPack12);
  const Bytes in = {0xAB, 0xCD, 0xEF, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x77};
  auto mb = h().guarded_block(in);
  // The nine bytes read as hex digits ABC DEF 123 456 789 ABC, six samples of 12 bits. Keeping the
  // top 8 bits of each gives AB DE 12 45 78 AB in the first six bytes. Bytes 6 to 8 keep their old
  // values, and so does the 0x77 behind the group.
  f(mb, 1);
  EXPECT_BYTES_EQ(h().bytes(mb),
                  (Bytes{0xAB, 0xDE, 0x12, 0x45, 0x78, 0xAB, 0x78, 0x9A, 0xBC, 0x77}));

  // Several groups in place: each reads bytes the previous ones left alone.
  Bytes many = RandomBytes(9 * 5, 9);
  auto mb5 = h().guarded_block(many);
  f(mb5, 5);
  jqx_ref::Pack12To8(many.data(), 5);
  EXPECT_BYTES_EQ(h().bytes(mb5), many);

  // Widths below one, a nil block and a block without data all return without an exception and
  // without a write. The last comparison of the test confirms that mb still holds its packed
  // bytes.
  for (int64_t width : {int64_t{0}, int64_t{-3}}) f(mb, width);
  f(nullptr, 1);
  f(h().dataless_block(9), 1);
  EXPECT_FALSE(h().take_exception());
  f(mb, 2);  // 18 bytes in a block of 10
  EXPECT_TRUE(TookException("OutOfBoundsException",
                            "The parameter Width to method ConvertRGB12BitTo8BitJQX is too big. "
                            "Range is 0 to 1, but value is 2."));
  EXPECT_BYTES_EQ(h().bytes(mb),
                  (Bytes{0xAB, 0xDE, 0x12, 0x45, 0x78, 0xAB, 0x78, 0x9A, 0xBC, 0x77}));
}

}  // namespace
