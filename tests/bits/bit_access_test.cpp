// Single-bit access through the host: numbering, the setters' forwarding and
// method name, bounds at length x 8, nil and unknown-size blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/declarations.h"
#include "reference/bits_reference.h"
#include "support/bytes.h"
#include "support/host_test.h"

namespace {

// Fixture that looks up the six bit methods by their declarations before each test. The base SetUp
// runs first, as every lookup goes through h(). Two readers and four writers share one bit
// numbering, so a test can write through one handle and check through the block's bytes or another
// handle.
class BitAccess : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    get = h().method<int64_t(REALmemoryBlock, uint64_t)>("MemoryBlock", jqx::decl::GetBitJQX);
    isSet = h().method<bool(REALmemoryBlock, uint64_t)>("MemoryBlock", jqx::decl::IsBitSetJQX);
    // Three overloads write a bit: one takes an integer, one takes no value and sets the bit, one
    // takes a Boolean.
    setTo =
        h().method<void(REALmemoryBlock, uint64_t, int64_t)>("MemoryBlock", jqx::decl::SetBitJQX3);
    set = h().method<void(REALmemoryBlock, uint64_t)>("MemoryBlock", jqx::decl::SetBitJQX2);
    setBool =
        h().method<void(REALmemoryBlock, uint64_t, bool)>("MemoryBlock", jqx::decl::SetBitJQXB);
    clear = h().method<void(REALmemoryBlock, uint64_t)>("MemoryBlock", jqx::decl::ClearBitJQX);
  }

  host::Fn<int64_t(REALmemoryBlock, uint64_t)> get;
  host::Fn<bool(REALmemoryBlock, uint64_t)> isSet;
  host::Fn<void(REALmemoryBlock, uint64_t, int64_t)> setTo;
  host::Fn<void(REALmemoryBlock, uint64_t)> set;
  host::Fn<void(REALmemoryBlock, uint64_t, bool)> setBool;
  host::Fn<void(REALmemoryBlock, uint64_t)> clear;
};

TEST_F(BitAccess, ReadsEveryBitTopBitFirst) {
  // 0x80 holds only bit 0 and 0x01 only bit 15, so counting from the low end of a byte would fail
  // at once.
  const Bytes bytes = {0x80, 0x01, 0x5A};
  REALmemoryBlock mb = h().guarded_block(bytes);
  EXPECT_EQ(get(mb, 0), 1);
  for (uint64_t bit = 1; bit < 7; ++bit) EXPECT_EQ(get(mb, bit), 0) << bit;
  EXPECT_EQ(get(mb, 7), 0);
  EXPECT_EQ(get(mb, 15), 1);
  // 0x5A is 01011010, so bits 17, 19, 20 and 22 read as 1. Both readers must agree with the
  // reference on each of the 24 bits.
  for (uint64_t bit = 0; bit < 24; ++bit) {
    EXPECT_EQ(get(mb, bit), jqx_ref::Bit(bytes.data(), bit)) << bit;
    EXPECT_EQ(isSet(mb, bit), jqx_ref::Bit(bytes.data(), bit) == 1) << bit;
  }
  EXPECT_BYTES_EQ(h().bytes(mb), bytes);
}

TEST_F(BitAccess, SettersChangeOnlyTheirBit) {
  REALmemoryBlock zeros = h().guarded_block(Bytes(4, 0x00));
  set(zeros, 9);
  // Bit 9 is in byte 9 / 8 = 1, at place 1 from the top: 0x80 >> 1 = 0x40.
  EXPECT_BYTES_EQ(h().bytes(zeros), (Bytes{0x00, 0x40, 0x00, 0x00}));
  clear(zeros, 9);
  EXPECT_BYTES_EQ(h().bytes(zeros), Bytes(4, 0x00));

  REALmemoryBlock ones = h().guarded_block(Bytes(4, 0xFF));
  clear(ones, 9);
  // Starting from all ones shows that a clear drops only its own bit: 0xFF without 0x40 is 0xBF.
  EXPECT_BYTES_EQ(h().bytes(ones), (Bytes{0xFF, 0xBF, 0xFF, 0xFF}));
  setBool(ones, 9, true);
  EXPECT_BYTES_EQ(h().bytes(ones), Bytes(4, 0xFF));
  setBool(ones, 31, false);
  EXPECT_BYTES_EQ(h().bytes(ones), (Bytes{0xFF, 0xFF, 0xFF, 0xFE}));
  setTo(ones, 31, 1);
  // A value of 0 clears: bit 0 is the top of byte 0, which leaves 0x7F, while bit 31 is back from
  // the call before.
  setTo(ones, 0, 0);
  EXPECT_BYTES_EQ(h().bytes(ones), (Bytes{0x7F, 0xFF, 0xFF, 0xFF}));
}

// Values other than 0 and 1 set the bit and touch no other bit of the byte.
TEST_F(BitAccess, AnyNonZeroValueSetsJustTheBit) {
  // 256 has a zero low byte, so cutting the value to a byte would read it as 0. The others would
  // spill into neighbouring bits if shifted in unreduced. Bit 12 is 0x80 >> 4 = 0x08 of byte 1.
  for (int64_t value : {int64_t{2}, int64_t{-1}, int64_t{256}, int64_t{0x7F}}) {
    REALmemoryBlock mb = h().guarded_block(Bytes(2, 0x00));
    setTo(mb, 12, value);
    EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{0x00, 0x08})) << value;
  }
}

TEST_F(BitAccess, BitsFromLengthTimesEightAreOutOfBounds) {
  REALmemoryBlock mb = h().guarded_block(Bytes{0x12, 0x34, 0x56, 0x78});
  EXPECT_EQ(get(mb, 31), 0);
  // The last byte, 0x78, is 01111000 and holds bits 24 to 31, so 28 is its last set bit.
  EXPECT_TRUE(isSet(mb, 28));
  EXPECT_FALSE(isSet(mb, 29));
  set(mb, 31);
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{0x12, 0x34, 0x56, 0x79}));
  clear(mb, 31);

  // Both readers report under the getter's name, and all four writers, clear included, under the
  // setter's.
  const std::string get32 =
      "The parameter Bit to method GetBitJQX is too big. Range is 0 to 31, but value is 32.";
  const std::string set32 =
      "The parameter Bit to method SetBitJQX is too big. Range is 0 to 31, but value is 32.";
  EXPECT_EQ(get(mb, 32), 0);
  ExpectException("OutOfBoundsException", get32);
  EXPECT_FALSE(isSet(mb, 32));
  ExpectException("OutOfBoundsException", get32);
  set(mb, 32);
  ExpectException("OutOfBoundsException", set32);
  setTo(mb, 32, 1);
  ExpectException("OutOfBoundsException", set32);
  setBool(mb, 32, true);
  ExpectException("OutOfBoundsException", set32);
  clear(mb, 32);
  ExpectException("OutOfBoundsException", set32);
  // Far beyond: multiples of 8 that a wrapped length x 8 would let through.
  for (uint64_t bit : {uint64_t{1} << 61, (uint64_t{1} << 62) + 3, ~uint64_t{0}}) {
    clear(mb, bit);
    const auto e = h().take_exception();
    // Stops here when nothing was raised, since the next line dereferences the optional.
    ASSERT_TRUE(e.has_value()) << bit;
    EXPECT_EQ(e->cls, "OutOfBoundsException");
  }
  // Bit 31 was cleared again above, so the starting bytes show that no rejected call wrote
  // anything.
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{0x12, 0x34, 0x56, 0x78}));
}

TEST_F(BitAccess, BlocksWithoutDataRaiseNilObject) {
  // A null reference and a block object without data must fail alike, the readers still returning
  // 0 and false.
  for (REALmemoryBlock mb : {REALmemoryBlock{nullptr}, h().dataless_block(8)}) {
    EXPECT_EQ(get(mb, 0), 0);
    ExpectException("NilObjectException", "Memoryblock is nil?");
    EXPECT_FALSE(isSet(mb, 0));
    ExpectException("NilObjectException", "Memoryblock is nil?");
    set(mb, 0);
    ExpectException("NilObjectException", "Memoryblock is nil?");
    setTo(mb, 0, 1);
    ExpectException("NilObjectException", "Memoryblock is nil?");
    setBool(mb, 0, true);
    ExpectException("NilObjectException", "Memoryblock is nil?");
    clear(mb, 0);
    ExpectException("NilObjectException", "Memoryblock is nil?");
  }
}

// Size 0 is unknown: the caller's bit is trusted.
TEST_F(BitAccess, UnknownSizeTrustsTheBit) {
  uint8_t memory[16] = {};
  REALmemoryBlock mb = h().foreign_block(memory);
  set(mb, 100);
  // Bit 100 is in byte 12 at place 4 from the top, 0x80 >> 4 = 0x08, well inside the 16 bytes that
  // the test itself has to provide.
  EXPECT_EQ(memory[12], 0x08);
  EXPECT_EQ(get(mb, 100), 1);
  clear(mb, 100);
  EXPECT_EQ(memory[12], 0x00);
}

}  // namespace
