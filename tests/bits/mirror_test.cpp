// Mirroring, strided copies and bit expansion: the kernels against the plain
// references at every instruction-set level, then the methods through the
// host.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "extensions/bits/mirror_internal.h"
#include "extensions/common/swap_internal.h"
#include "plugin/declarations.h"
#include "reference/bits_reference.h"
#include "support/bytes.h"
#include "support/cpu_levels.h"
#include "support/host_test.h"
#include "support/kernel_sweep.h"

namespace {

namespace mi = jqx::mirror_internal;

using sweep::Level;
using sweep::Model;

TEST(MirrorKernel, TableAndKernelMirrorEveryByteValue) {
  std::vector<uint8_t> all(256), expected(256);
  for (int i = 0; i < 256; ++i) {
    all[i] = static_cast<uint8_t>(i);
    expected[i] = jqx_ref::MirrorByte(static_cast<uint8_t>(i));
    // Stops at the first wrong entry, since the kernels are compared with the same expected values
    // below.
    ASSERT_EQ(mi::swap[i], expected[i]) << "entry " << i;
  }
  // Two literal values that do not depend on MirrorByte, so an error shared by the table and the
  // reference would still show: the lowest bit becomes the highest, and the halves of 0xF0 change
  // places.
  EXPECT_EQ(mi::swap[0x01], 0x80);
  EXPECT_EQ(mi::swap[0xF0], 0x0F);
  for (Level level : Levels()) {
    // A fresh copy for each level, because the kernel overwrites its input and a second mirroring
    // would restore it.
    std::vector<uint8_t> v = all;
    mi::MirrorKernelsFor(level).bits_in_bytes(v.data(), v.size());
    EXPECT_EQ(v, expected) << jqx::simd::LevelName(level);
  }
}

TEST(MirrorKernel, MirrorBitsInBytesMatchesReferenceAtEveryLengthAndAlignment) {
  sweep::InPlace(
      {.lengths = sweep::UpTo(100, 6, 2000)}, 1,
      [](Level l, uint8_t* p, size_t n) { mi::MirrorKernelsFor(l).bits_in_bytes(p, n); },
      jqx_ref::MirrorBitsInBytes);
}

// Counts from 64 bits whose partial end bytes are equally long take the
// whole-byte path (byte reversal and mirroring, 256 bits wide at the top
// level): those at every alignment 0..63, with some longer ones; the others
// go bit by bit, at alignments 0..15.
TEST(MirrorKernel, MirrorBitsMatchesReferenceForEveryStartBitAndLength) {
  // A start bit of 8 or more is only a later start byte, so 0 to 7 covers every position inside a
  // byte.
  for (unsigned first = 0; first < 8; ++first) {
    SCOPED_TRACE(testing::Message() << "first bit " << first);
    // The first byte leaves out `first` bits, and the last byte leaves out equally many exactly
    // when 2 * first + count is a multiple of 8. With first 3 and count 66 the range ends after
    // bit 68: the first byte contributes five bits, and so does the ninth.
    const auto whole = [first](size_t count) {
      return count >= 64 && (2 * first + count) % 8 == 0;
    };
    std::vector<size_t> wide, bitwise;
    for (size_t count = 0; count <= 300; ++count) (whole(count) ? wide : bitwise).push_back(count);
    std::mt19937 rng(first);
    // Adds three lengths between 306 and 2392 bits. Subtracting 2 * first keeps 2 * first + count
    // a multiple of 8, so they meet the same condition as the other lengths in `wide`.
    for (int k = 0; k < 3; ++k) wide.push_back(8 * (40 + rng() % 260) - 2 * first);
    for (const auto& [lengths, alignments] :
         {std::pair{wide, size_t{64}}, std::pair{bitwise, size_t{16}}}) {
      // The buffer holds just the bytes the range touches, rounded up: first 3 and count 66 need
      // (3 + 66 + 7) / 8 = 9 bytes.
      const bool ok = sweep::Run(
          {.lengths = lengths, .alignments = alignments},
          sweep::Apart({[first](size_t count) { return (first + count + 7) / 8; }}),
          sweep::NoFill{},
          [first](Level l, uint8_t* const* p, size_t count) {
            // Both kernel tables are passed because the whole-byte path reverses the order of the
            // bytes and also mirrors the bits within each.
            mi::MirrorBits(mi::MirrorKernelsFor(l), jqx::swap_internal::SwapKernelsFor(l), p[0],
                           first, count);
          },
          [first](Model& m, size_t count) {
            // Mirroring no bits or a single bit changes nothing, so the reference is called from
            // two bits on and the model otherwise stays as it was.
            if (count > 1) jqx_ref::MirrorBits(m[0], first, count);
          });
      // Ends the test after the first failing sweep, so one defect is not reported again for the
      // remaining start bits.
      if (!ok) return;
    }
  }
}

struct NthBytesCase {
  const char* name;
  size_t byteCount;
  // Distance in the source from the start of one group to the start of the next, not the gap
  // between them. It may be zero or negative. The destination receives the groups back to back.
  ptrdiff_t step;
  size_t steps;
  ptrdiff_t dest;    // destination start in the buffer
  ptrdiff_t source;  // source start in the same buffer
};

TEST(MirrorKernel, CopyNthBytesMatchesReferenceIncludingOverlap) {
  // The overlapping rows depend on groups being copied one after the other. In "destination ahead
  // of source" the first group goes from bytes 0..3 to 2..5, so the second, read from 4..7,
  // already finds two changed bytes. Copying the whole run in one move would give another result.
  const NthBytesCase cases[] = {
      {"every fourth byte, apart", 1, 4, 40, 0, 100},
      {"pairs of every fourth, apart", 2, 4, 30, 0, 100},
      {"triples", 3, 5, 20, 0, 100},
      {"words", 4, 6, 20, 0, 100},
      {"long words", 8, 9, 10, 0, 100},
      {"odd width", 5, 7, 12, 3, 120},
      {"wide groups", 37, 40, 3, 0, 60},
      {"same group again and again", 3, 0, 9, 0, 150},
      {"backwards step", 2, -3, 10, 0, 150},
      {"contiguous", 6, 6, 8, 0, 100},
      {"compacting in place", 1, 4, 40, 0, 0},
      {"compacting pairs in place", 2, 3, 40, 0, 1},
      {"destination ahead of source", 4, 4, 20, 2, 0},
      {"destination ahead, wide", 11, 11, 9, 5, 0},
      {"destination behind, wide", 13, 13, 8, 0, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both buffers start with the same random bytes and are compared over all 512, so a write
    // outside the destination run also fails the test.
    std::vector<uint8_t> got = Random(512, 7), expected = got;
    mi::CopyNthBytes(got.data() + c.dest, got.data() + c.source, c.byteCount, c.step, c.steps);
    jqx_ref::CopyNthBytes(expected.data() + c.dest, expected.data() + c.source, c.byteCount, c.step,
                          c.steps);
    EXPECT_EQ(got, expected);
  }
}

TEST(MirrorKernel, CopyNthBitsMatchesReferenceApartAndOverlapping) {
  std::mt19937 rng(11);
  for (int round = 0; round < 20000; ++round) {
    const unsigned dFirst = rng() % 8, sFirst = rng() % 8;
    // The limits keep each round inside 64 bytes. The longest source run is 7 + 6 * 20 + 5 * 9 =
    // 172 bits, or 22 bytes, and the longest destination run is 127 bits, or 16 bytes. A source at
    // byte 32 is therefore never reached by the writes.
    const uint64_t bitCount = rng() % 21, skip = rng() % 10, steps = rng() % 7;
    const bool overlap = round % 3 == 0;
    // The round number seeds the contents, so the data varies between rounds and is the same on
    // each run.
    std::vector<uint8_t> got = Random(64, static_cast<uint32_t>(round)), expected = got;
    // Apart: source at byte 32; overlapping: source within the run it fills.
    const size_t source = overlap ? rng() % 8 : 32;
    SCOPED_TRACE(testing::Message()
                 << "dFirst " << dFirst << " sFirst " << sFirst << " bits " << bitCount << " skip "
                 << skip << " steps " << steps << " source " << source);
    mi::CopyNthBits(got.data(), dFirst, got.data() + source, sFirst, bitCount, skip, steps);
    jqx_ref::CopyNthBits(expected.data(), dFirst, expected.data() + source, sFirst, bitCount, skip,
                         steps);
    ASSERT_EQ(got, expected);
  }
}

// The destination at every alignment 0..63 with the source at each of 0..15.
TEST(MirrorKernel, ExpandBitsMatchesReferenceAtEveryLengthAndAlignment) {
  // The two fill values change with the length, so a kernel that exchanges them or holds on to an
  // earlier pair is noticed. The cast keeps the low 8 bits: for n = 20 they are 140 and 260 - 256
  // = 4.
  const auto low = [](size_t n) { return static_cast<uint8_t>(n * 7); };
  const auto high = [](size_t n) { return static_cast<uint8_t>(n * 13); };
  sweep::Run(
      {.lengths = sweep::UpTo(50, 4, 600), .second_alignments = 16},
      sweep::Apart({sweep::Units(8), sweep::Units(1)}), sweep::NoFill{},
      [&](Level l, uint8_t* const* p, size_t n) {
        // Region 0 is the destination, with eight bytes per source byte, and region 1 the source.
        // The kernel takes the source first, hence p[1] before p[0].
        mi::MirrorKernelsFor(l).expand(p[1], n, p[0], low(n), high(n));
      },
      [&](Model& m, size_t n) { jqx_ref::ExpandBits(m[1], n, m[0], low(n), high(n)); });
}

// Destinations of 8 MiB and more are written with streaming stores after a
// head of up to three source bytes; odd placements keep the plain loop.
TEST(MirrorKernel, ExpandBitsIntoLargeDestinations) {
  // Eight times this is 8 MiB plus 40 bytes, just over the size at which streaming starts. The
  // five extra source bytes leave a remainder after whole groups of four.
  const size_t n = (size_t{1} << 20) + 5;
  // One spare byte lets the source start at offset 1, away from the alignment of the vector's
  // storage.
  const std::vector<uint8_t> src = Random(n + 1, 31);
  for (Level level : Levels()) {
    // Each source byte fills eight destination bytes, so from 8, 16 or 24 past a multiple of 32
    // the next multiple is reached after three, two or one source bytes. From 3 it is never
    // reached in steps of eight.
    for (size_t da : {size_t{0}, size_t{8}, size_t{16}, size_t{24}, size_t{3}}) {
      // The placement is at most 31 + 24 = 55 bytes into the vector, so the 64 spare bytes always
      // leave some 0xEE on the far side to reveal a write past the end.
      std::vector<uint8_t> d(8 * n + 64, 0xEE), expected(8 * n + 64, 0xEE);
      const auto base = reinterpret_cast<uintptr_t>(d.data());
      const size_t at = (32 - base % 32) % 32 + da;  // d + at is da bytes past a multiple of 32
      mi::MirrorKernelsFor(level).expand(src.data() + 1, n, d.data() + at, 3, 250);
      jqx_ref::ExpandBits(src.data() + 1, n, expected.data() + at, 3, 250);
      // Compared as a single bool, so a failure prints the level and placement instead of the
      // contents of two vectors of more than 8 MiB.
      ASSERT_TRUE(d == expected) << jqx::simd::LevelName(level) << ", destination " << da
                                 << " past a multiple of 32";
    }
  }
}

// ---------------------------------------------------------------- methods

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Successive byte values, wrapping after 255. With `from` 0 each byte equals its own offset, so a
// copied byte tells where it was read.
Bytes Sequence(uint8_t from, size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(from + i);
  return b;
}

class MirrorMethods : public HostTest {
 protected:
  using Range = void(REALmemoryBlock, int64_t, int64_t);
  using Nth = bool(REALmemoryBlock, REALmemoryBlock, int64_t, int64_t, int64_t, int64_t, int64_t);
  using Expand = bool(REALmemoryBlock, REALmemoryBlock, int64_t, int64_t, int64_t);

  // The base set-up comes first because the lookups below go through the host of the base fixture.
  void SetUp() override {
    HostTest::SetUp();
    bitsInBytes = h().method<Range>("MemoryBlock", jqx::decl::MirrorBitsInBytesJQX);
    bytes = h().method<Range>("MemoryBlock", jqx::decl::MirrorBytesJQX);
    bits = h().method<Range>("MemoryBlock", jqx::decl::MirrorBitsJQX);
    nthBytes = h().method<Nth>("MemoryBlock", jqx::decl::CopyNthBytes);
    nthBits = h().method<Nth>("MemoryBlock", jqx::decl::CopyNthBits);
    expand = h().method<Expand>("MemoryBlock", jqx::decl::ExpandBitsJQX);
  }

 public:
  // Public because the table of refused ranges reaches these fields through pointers to members
  // and through a MirrorMethods reference, which protected access would not allow from a derived
  // test class.
  host::Fn<Range> bitsInBytes, bytes, bits;
  // The arguments are destination, source, source offset, destination offset, group size, step,
  // and number of steps. The blocks are given destination first but the offsets source first,
  // which is easy to mix up.
  host::Fn<Nth> nthBytes, nthBits;
  // Here the receiver is the source and the second block the destination, the reverse of the copy
  // methods. The last two arguments are the byte for a 0 bit and the byte for a 1 bit.
  host::Fn<Expand> expand;
};

TEST_F(MirrorMethods, MirrorsBitsInBytesAndBytes) {
  REALmemoryBlock mb = h().guarded_block(Bytes{0x01, 0x80, 0xF0, 0x12});
  bitsInBytes(mb, 1, 2);
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{0x01, 0x01, 0x0F, 0x12}));
  bitsInBytes(mb, 0, 0);
  // A negative length does nothing here, unlike in MirrorBytesJQX, where it means up to the end of
  // the block.
  bitsInBytes(mb, 2, -5);
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{0x01, 0x01, 0x0F, 0x12}));

  REALmemoryBlock ten = h().guarded_block(Sequence(1, 10));
  bytes(ten, 0, -1);
  EXPECT_BYTES_EQ(h().bytes(ten), (Bytes{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  REALmemoryBlock eight = h().guarded_block(Sequence(1, 8));
  bytes(eight, 2, 4);
  EXPECT_BYTES_EQ(h().bytes(eight), (Bytes{1, 2, 6, 5, 4, 3, 7, 8}));
  REALmemoryBlock twelve = h().guarded_block(Sequence(1, 12));
  bytes(twelve, 0, 12);
  EXPECT_BYTES_EQ(h().bytes(twelve), (Bytes{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  // A negative length from a later offset mirrors to the end of the block.
  bytes(twelve, 9, -1);
  EXPECT_BYTES_EQ(h().bytes(twelve), (Bytes{12, 11, 10, 9, 8, 7, 6, 5, 4, 1, 2, 3}));
  // An offset equal to the size with a negative length is an empty range and is accepted. One past
  // that is refused, as the table of refused ranges shows.
  bytes(twelve, 12, -1);
  bytes(twelve, 3, 0);
  EXPECT_BYTES_EQ(h().bytes(twelve), (Bytes{12, 11, 10, 9, 8, 7, 6, 5, 4, 1, 2, 3}));
}

TEST_F(MirrorMethods, MirrorsBitRanges) {
  REALmemoryBlock mb = h().guarded_block(Bytes{0x12, 0x34});
  // Bits are numbered from the most significant bit of the first byte. 0001 0010 0011 0100 read
  // backwards is 0010 1100 0100 1000, that is 0x2C 0x48.
  bits(mb, 0, 16);
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{0x2C, 0x48}));
  bits(mb, 5, 1);
  bits(mb, 5, 0);
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{0x2C, 0x48}));
  // Bits 3..11 of 001[0 1100 0100] 1000 reversed: 001[0 0100 0110] 1000.
  bits(mb, 3, 9);
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{0x24, 0x68}));
  // A whole guarded block, unaligned, against the reference.
  const Bytes random = {0x9D, 0x01, 0xE7, 0x42, 0x00, 0xFF, 0x3C, 0xA5, 0x18};
  REALmemoryBlock nine = h().guarded_block(random);
  Bytes expected = random;
  jqx_ref::MirrorBits(expected.data(), 1, 71);
  // Bits 1 to 71 run to the last bit of the nine bytes. 2 * 1 + 71 is not a multiple of 8, so this
  // range is mirrored bit by bit.
  bits(nine, 1, 71);
  EXPECT_BYTES_EQ(h().bytes(nine), expected);
}

TEST_F(MirrorMethods, CopiesEveryNthGroupOfBytes) {
  REALmemoryBlock source = h().guarded_block(Sequence(0, 16));
  REALmemoryBlock dest = h().guarded_block(Bytes(8, 0xEE));
  // Groups of two start at source bytes 1, 5 and 9 and land back to back. The last two destination
  // bytes keep 0xEE.
  EXPECT_TRUE(nthBytes(dest, source, 1, 0, 2, 4, 3));
  EXPECT_BYTES_EQ(h().bytes(dest), (Bytes{1, 2, 5, 6, 9, 10, 0xEE, 0xEE}));
  EXPECT_TRUE(nthBytes(dest, source, 3, 5, 3, 0, 1));  // StepCount 0: the same group
  EXPECT_BYTES_EQ(h().bytes(dest), (Bytes{1, 2, 5, 6, 9, 3, 4, 5}));
  EXPECT_TRUE(nthBytes(dest, source, 15, 0, 1, -3, 6));  // backwards to byte 0
  EXPECT_BYTES_EQ(h().bytes(dest), (Bytes{15, 12, 9, 6, 3, 0, 4, 5}));
  // Nothing to copy: true, nothing written.
  EXPECT_TRUE(nthBytes(dest, source, 0, 0, 2, 2, 0));
  // A negative group size counts as nothing to copy and is not an error.
  EXPECT_TRUE(nthBytes(dest, source, 0, 0, -4, 2, 3));
  EXPECT_BYTES_EQ(h().bytes(dest), (Bytes{15, 12, 9, 6, 3, 0, 4, 5}));
  EXPECT_BYTES_EQ(h().bytes(source), Sequence(0, 16));
}

// The source may be the receiver: groups go in ascending order, each whole,
// so gathering towards the start compacts in place.
TEST_F(MirrorMethods, CopyNthBytesWithinOneBlock) {
  REALmemoryBlock mb = h().guarded_block(Sequence(0, 16));
  // Bytes 1, 5, 9 and 13 go to 0 through 3. Each write lands before the positions still to be
  // read, so no group reads a changed byte.
  EXPECT_TRUE(nthBytes(mb, mb, 1, 0, 1, 4, 4));
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{1, 5, 9, 13, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  REALmemoryBlock shifted = h().guarded_block(Sequence(0, 8));
  // A single group that overlaps itself must arrive as it was before the call. Copying bytes
  // forward one at a time would repeat 0, 1 through the block.
  EXPECT_TRUE(nthBytes(shifted, shifted, 0, 2, 6, 6, 1));
  EXPECT_BYTES_EQ(h().bytes(shifted), (Bytes{0, 1, 0, 1, 2, 3, 4, 5}));
}

TEST_F(MirrorMethods, CopiesEveryNthGroupOfBits) {
  REALmemoryBlock aa = h().guarded_block(Bytes{0xAA, 0xAA});
  REALmemoryBlock dest = h().guarded_block(Bytes{0x00, 0x77});
  // For bits the step is the gap after a group, not the distance between starts. Groups of one bit
  // with a gap of one take bits 0, 2, 4 and so on, which are the set bits of 0xAA.
  EXPECT_TRUE(nthBits(dest, aa, 0, 0, 1, 1, 8));
  EXPECT_BYTES_EQ(h().bytes(dest), (Bytes{0xFF, 0x77}));

  REALmemoryBlock f0 = h().guarded_block(Bytes{0xF0});
  REALmemoryBlock ff = h().guarded_block(Bytes{0xFF, 0xFF});
  // The four bits go to positions 4 to 7, and the bits before the offset in that byte are cleared:
  // 0xFF becomes 0x0F, while the next byte is left alone.
  EXPECT_TRUE(nthBits(ff, f0, 0, 4, 4, 0, 1));
  EXPECT_BYTES_EQ(h().bytes(ff), (Bytes{0x0F, 0xFF}));
  // The partly filled last byte is written with zeros after the run.
  EXPECT_TRUE(nthBits(ff, f0, 0, 9, 3, 0, 1));
  EXPECT_BYTES_EQ(h().bytes(ff), (Bytes{0x0F, 0x70}));

  // Nothing copied: the byte holding an unaligned offset becomes 0.
  REALmemoryBlock ones = h().guarded_block(Bytes{0xFF, 0xFF});
  // Offset 8 lies on a byte boundary, so no byte is partly covered and nothing is written.
  EXPECT_TRUE(nthBits(ones, aa, 0, 8, 4, 0, 0));
  EXPECT_BYTES_EQ(h().bytes(ones), (Bytes{0xFF, 0xFF}));
  EXPECT_TRUE(nthBits(ones, aa, 0, 3, 4, 1, 0));
  EXPECT_BYTES_EQ(h().bytes(ones), (Bytes{0x00, 0xFF}));
  // Here the group size is zero, not the number of steps. Bit 11 lies inside byte 1, so that byte
  // is cleared just the same.
  EXPECT_TRUE(nthBits(ones, aa, 0, 11, 0, 1, 5));
  EXPECT_BYTES_EQ(h().bytes(ones), (Bytes{0x00, 0x00}));

  // A negative StepCount skips nothing.
  REALmemoryBlock c3 = h().guarded_block(Bytes{0xC3, 0x5A});
  REALmemoryBlock out = h().guarded_block(Bytes{0x11, 0x22});
  // With no gap, the twelve bits from bit 4 on are read in one run: 0011 0101 1010. They fill 0x35
  // and the upper half of 0xA0, whose lower half is zero.
  EXPECT_TRUE(nthBits(out, c3, 4, 0, 4, -9, 3));
  EXPECT_BYTES_EQ(h().bytes(out), (Bytes{0x35, 0xA0}));
}

TEST_F(MirrorMethods, ExpandsBitsIntoBytes) {
  REALmemoryBlock source = h().guarded_block(Bytes{0xA5, 0x00, 0x00, 0x00});
  REALmemoryBlock dest = h().guarded_block(Bytes(40, 0xEE));
  // The most significant bit comes first: 0xA5 is 1010 0101, so the first destination byte is the
  // one for a 1 bit. Although the count is 1, a full group of four source bytes is expanded when
  // both blocks have room, which writes 32 bytes.
  EXPECT_TRUE(expand(source, dest, 1, 0, 255));
  Bytes expected = {0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF};
  expected.resize(32, 0x00);  // the rest of the group of four source bytes
  expected.resize(40, 0xEE);
  EXPECT_BYTES_EQ(h().bytes(dest), expected);
  // Values use their low 8 bits.
  EXPECT_TRUE(expand(source, dest, 1, 0x1FF, -0x100 + 0x12));
  // 0x1FF is cut to 0xFF for the 0 bits, and -0x100 + 0x12 to 0x12 for the 1 bits. Bytes that were
  // 0xFF therefore become 0x12 and those that were 0x00 become 0xFF.
  for (size_t i = 0; i < 8; ++i) expected[i] = expected[i] == 0xFF ? 0x12 : 0xFF;
  for (size_t i = 8; i < 32; ++i) expected[i] = 0xFF;
  EXPECT_BYTES_EQ(h().bytes(dest), expected);
}

// Blocks sized exactly for the count: the grouping in fours stops at their ends.
TEST_F(MirrorMethods, ExpandBitsStaysInsideExactlySizedBlocks) {
  // None of these counts is a multiple of four. Rounding 6 up to 8, for example, would read two
  // bytes past the source and write 16 past the destination.
  for (size_t n : {size_t{1}, size_t{6}, size_t{10}, size_t{33}}) {
    const Bytes bytes = Sequence(0x3B, n);
    REALmemoryBlock source = h().guarded_block(bytes);
    REALmemoryBlock dest = h().guarded_block(8 * n, 0xEE);
    EXPECT_TRUE(expand(source, dest, static_cast<int64_t>(n), 7, 200)) << n;
    Bytes expected(8 * n);
    jqx_ref::ExpandBits(bytes.data(), n, expected.data(), 7, 200);
    EXPECT_BYTES_EQ(h().bytes(dest), expected);
  }
}

// A destination over the receiver gets the expansion of the receiver as it was.
TEST_F(MirrorMethods, ExpandBitsIntoItself) {
  const Bytes original = {0x81, 0x7E, 0x0F, 0xF0};
  // The 32 bytes are exactly what four source bytes expand to, so the destination covers the
  // source completely. Writing the result for the first byte already overwrites the other three,
  // which must have been read by then.
  REALmemoryBlock mb = h().guarded_block(32, 0x99);
  std::copy(original.begin(), original.end(), h().data(mb));
  EXPECT_TRUE(expand(mb, mb, 4, 1, 2));
  Bytes expected(32);
  jqx_ref::ExpandBits(original.data(), 4, expected.data(), 1, 2);
  EXPECT_BYTES_EQ(h().bytes(mb), expected);
}

TEST_F(MirrorMethods, NilAndDatalessBlocks) {
  REALmemoryBlock mb = h().guarded_block(Bytes(8, 0x5A));
  REALmemoryBlock none = h().dataless_block(8);
  // A nil reference and a block without data must be reported alike, whether they stand as the
  // receiver or as the other block.
  for (REALmemoryBlock bad : {REALmemoryBlock{nullptr}, none}) {
    bitsInBytes(bad, 0, 4);
    ExpectException("NilObjectException", "memoryblock is nil");
    bytes(bad, 0, -1);
    ExpectException("NilObjectException", "memoryblock is nil");
    bits(bad, 0, 4);
    ExpectException("NilObjectException", "memoryblock is nil");
    EXPECT_FALSE(nthBytes(bad, mb, 0, 0, 1, 1, 1));
    ExpectException("NilObjectException", "memoryblock is nil");
    EXPECT_FALSE(nthBytes(mb, bad, 0, 0, 1, 1, 1));
    ExpectException("NilObjectException", "memoryblock is nil");
    EXPECT_FALSE(nthBits(bad, mb, 0, 0, 1, 1, 1));
    ExpectException("NilObjectException", "memoryblock is nil");
    EXPECT_FALSE(nthBits(mb, bad, 0, 0, 1, 1, 1));
    ExpectException("NilObjectException", "memoryblock is nil");
    // ExpandBitsJQX reports a missing block through its result, so no exception is named for these
    // two calls.
    EXPECT_FALSE(expand(mb, bad, 1, 0, 255));
    EXPECT_FALSE(expand(bad, mb, 1, 0, 255));
  }
  // Nothing touched: no failure even without data, as without memory to change.
  bitsInBytes(none, 0, 0);
  // Mirroring a single bit changes nothing, so the missing data is never needed and nothing is
  // raised.
  bits(none, 0, 1);
  bytes(none, 0, 0);
  // The default length on a block without memory that reports no bytes:
  // nothing to mirror, so nothing raised either.
  REALmemoryBlock empty = h().dataless_block(0);
  bytes(empty, 0, -1);
  bytes(empty, 5, -1);
  bitsInBytes(empty, 0, 0);
  bits(empty, 3, 1);
  // With no steps the copy succeeds even without source data. ExpandBitsJQX below differs: a count
  // of zero or less gives false.
  EXPECT_TRUE(nthBytes(mb, none, 0, 0, 1, 1, 0));
  EXPECT_FALSE(expand(none, mb, 0, 0, 255));
  EXPECT_FALSE(expand(mb, mb, 0, 0, 255));
  EXPECT_FALSE(expand(mb, mb, -3, 0, 255));
  EXPECT_BYTES_EQ(h().bytes(mb), Bytes(8, 0x5A));
}

// Size 0 is unknown: ranges are trusted, and the default length has nothing
// to go by.
TEST_F(MirrorMethods, UnknownSizesTrustTheRange) {
  uint8_t memory[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  REALmemoryBlock foreign = h().foreign_block(memory);
  // With the size unknown, "to the end" cannot be worked out, so the call leaves the memory
  // unchanged.
  bytes(foreign, 0, -1);
  EXPECT_BYTES_EQ(Bytes(memory, memory + 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  bytes(foreign, 4, 4);
  bitsInBytes(foreign, 0, 1);
  EXPECT_BYTES_EQ(Bytes(memory, memory + 8), (Bytes{0x80, 2, 3, 4, 8, 7, 6, 5}));
  // A negative offset from a foreign block that starts inside the memory.
  REALmemoryBlock inner = h().foreign_block(memory + 4);
  // Eight bits before the inner block is byte 3 of the memory. The range covers 0x04 0x08, and
  // 0000 0100 0000 1000 read backwards is 0001 0000 0010 0000, or 0x10 0x20.
  bits(inner, -8, 16);
  EXPECT_BYTES_EQ(Bytes(memory, memory + 8), (Bytes{0x80, 2, 3, 0x10, 0x20, 7, 6, 5}));
}

struct OutOfRange {
  const char* name;
  // Takes the fixture as an argument because the looked-up methods are fields of the running test.
  // The result must be false for a refused call.
  std::function<bool(MirrorMethods&, REALmemoryBlock dest, REALmemoryBlock source)> call;
  const char* message;
};

// Blocks of known size: a range past either end is refused with the
// out-of-bounds exception naming the parameter, and nothing is written.
TEST_F(MirrorMethods, RangesOutsideKnownBlocksAreRefused) {
  using M = MirrorMethods;
  // `fn` is a pointer to a field of the fixture, so one helper serves the three range methods. The
  // inner lambda captures by value because it is stored in the table and called after this helper
  // has returned.
  const auto range = [](auto M::*fn, int64_t a, int64_t b) {
    return [=](M& m, REALmemoryBlock d, REALmemoryBlock) {
      (m.*fn)(d, a, b);
      // The range methods return nothing. This value only satisfies the check in the loop below,
      // where the exception is the real evidence.
      return false;
    };
  };
  const auto nth = [](auto M::*fn, int64_t so, int64_t dof, int64_t count, int64_t step,
                      int64_t steps) {
    return [=](M& m, REALmemoryBlock d, REALmemoryBlock s) {
      return (m.*fn)(d, s, so, dof, count, step, steps);
    };
  };
  // The limits in the messages follow from a destination of 8 bytes and a source of 16. Length 3
  // at offset 6 is refused because 8 - 6 = 2 bytes remain. With groups of 2 and a step of 6, those
  // at 0, 6 and 12 fit in the source but 18 does not, hence at most 3 steps. An offset outside the
  // block is reported before the length is considered.
  const OutOfRange cases[] = {
      {"bits in bytes past the end", range(&M::bitsInBytes, 6, 3),
       "The parameter lengthByte to method MirrorBitsInBytesJQX is too big. Range is 0 to 2, "
       "but value is 3."},
      {"bits in bytes before the start", range(&M::bitsInBytes, -1, 2),
       "The parameter offsetByte to method MirrorBitsInBytesJQX is too small. Range is 0 to 7, "
       "but value is -1."},
      {"bits in bytes at the end", range(&M::bitsInBytes, 8, 1),
       "The parameter offsetByte to method MirrorBitsInBytesJQX is too big. Range is 0 to 7, "
       "but value is 8."},
      {"bits in bytes, offset + length overflows", range(&M::bitsInBytes, 1, kMax),
       "The parameter lengthByte to method MirrorBitsInBytesJQX is too big. Range is 0 to 7, "
       "but value is 9223372036854775807."},
      {"bytes past the end", range(&M::bytes, 5, 4),
       "The parameter lengthByte to method MirrorBytesJQX is too big. Range is 0 to 3, but value "
       "is 4."},
      {"bytes to the end from past it", range(&M::bytes, 9, -1),
       "The parameter offsetByte to method MirrorBytesJQX is too big. Range is 0 to 7, but value "
       "is 9."},
      {"bytes to the end from before the start", range(&M::bytes, -2, -1),
       "The parameter offsetByte to method MirrorBytesJQX is too small. Range is 0 to 7, but "
       "value is -2."},
      {"bit range past the end", range(&M::bits, 60, 5),
       "The parameter lengthBit to method MirrorBitsJQX is too big. Range is 0 to 4, but value "
       "is 5."},
      {"bit range at the end", range(&M::bits, 64, 2),
       "The parameter offsetBit to method MirrorBitsJQX is too big. Range is 0 to 63, but value "
       "is 64."},
      {"bit range before the start", range(&M::bits, -1, 2),
       "The parameter offsetBit to method MirrorBitsJQX is too small. Range is 0 to 63, but "
       "value is -1."},
      {"nth bytes, too many steps for the destination", nth(&M::nthBytes, 0, 0, 2, 4, 5),
       "The parameter NumberOfSteps to method CopyNthBytesJQX is too big. Range is 0 to 4, but "
       "value is 5."},
      {"nth bytes, group past the destination", nth(&M::nthBytes, 0, 7, 2, 2, 1),
       "The parameter ByteCount to method CopyNthBytesJQX is too big. Range is 0 to 1, but value "
       "is 2."},
      {"nth bytes, destination offset", nth(&M::nthBytes, 0, 8, 1, 1, 1),
       "The parameter DestinationOffsetBytes to method CopyNthBytesJQX is too big. Range is 0 to "
       "7, but value is 8."},
      {"nth bytes, group past the source", nth(&M::nthBytes, 15, 0, 2, 1, 1),
       "The parameter ByteCount to method CopyNthBytesJQX is too big. Range is 0 to 1, but value "
       "is 2."},
      {"nth bytes, steps past the source", nth(&M::nthBytes, 0, 0, 2, 6, 4),
       "The parameter NumberOfSteps to method CopyNthBytesJQX is too big. Range is 0 to 3, but "
       "value is 4."},
      {"nth bytes, steps before the source", nth(&M::nthBytes, 4, 0, 1, -2, 4),
       "The parameter NumberOfSteps to method CopyNthBytesJQX is too big. Range is 0 to 3, but "
       "value is 4."},
      {"nth bytes, huge step", nth(&M::nthBytes, 0, 0, 1, kMax, 2),
       "The parameter NumberOfSteps to method CopyNthBytesJQX is too big. Range is 0 to 1, but "
       "value is 2."},
      {"nth bytes, source offset", nth(&M::nthBytes, -1, 0, 1, 1, 1),
       "The parameter SourceOffsetBytes to method CopyNthBytesJQX is too small. Range is 0 to "
       "15, but value is -1."},
      {"nth bits, group past the destination", nth(&M::nthBits, 0, 60, 5, 0, 1),
       "The parameter BitCount to method CopyNthBitsJQX is too big. Range is 0 to 4, but value "
       "is 5."},
      {"nth bits, too many steps for the destination", nth(&M::nthBits, 0, 0, 16, 0, 5),
       "The parameter NumberOfSteps to method CopyNthBitsJQX is too big. Range is 0 to 4, but "
       "value is 5."},
      {"nth bits, steps past the source", nth(&M::nthBits, 0, 0, 3, 40, 4),
       "The parameter NumberOfSteps to method CopyNthBitsJQX is too big. Range is 0 to 3, but "
       "value is 4."},
      {"nth bits, source offset", nth(&M::nthBits, 128, 0, 1, 0, 1),
       "The parameter SourceOffsetBits to method CopyNthBitsJQX is too big. Range is 0 to 127, "
       "but value is 128."},
      {"nth bits, nothing copied past the destination", nth(&M::nthBits, 0, 65, 0, 0, 0),
       "The parameter DestinationOffsetBits to method CopyNthBitsJQX is too big. Range is 0 to "
       "63, but value is 65."},
      {"expand, more than the source holds",
       [](M& m, REALmemoryBlock d, REALmemoryBlock s) { return m.expand(s, d, 17, 0, 255); },
       "The parameter SourceByteCount to method ExpandBitsJQX is too big. Range is 0 to 16, but "
       "value is 17."},
      {"expand, more than the destination holds",
       [](M& m, REALmemoryBlock d, REALmemoryBlock s) { return m.expand(s, d, 2, 0, 255); },
       "The parameter SourceByteCount to method ExpandBitsJQX is too big. Range is 0 to 1, but "
       "value is 2."},
  };
  const Bytes destBytes = Sequence(0xA0, 8), sourceBytes = Sequence(0x10, 16);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // New blocks for each case, so a write let through by one case cannot affect the comparison in
    // the next.
    REALmemoryBlock dest = h().guarded_block(destBytes);
    REALmemoryBlock source = h().guarded_block(sourceBytes);
    EXPECT_FALSE(c.call(*this, dest, source));
    ExpectException("OutOfBoundsException", c.message);
    // The destination is compared as a whole: a refused call must not have copied the groups that
    // would have fitted.
    EXPECT_BYTES_EQ(h().bytes(dest), destBytes);
    EXPECT_BYTES_EQ(h().bytes(source), sourceBytes);
  }
}

}  // namespace
