// Slicing, strings and addresses: the range and code rules against plain
// references, swept over sizes and arguments around 0, the size and the 64-bit
// extremes; then every method through the host, on guarded blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "extensions/bytes/slicing_internal.h"
#include "plugin/declarations.h"
#include "reference/slicing_reference.h"
#include "support/bytes.h"
#include "support/host_test.h"

namespace si = jqx::slicing_internal;

namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// The 28 values sit where range arithmetic turns: around zero, through 13, which is one past the
// largest small size swept (12), and at both 64-bit extremes, where adding an offset to a count or
// to a width of four wraps.
std::vector<int64_t> Arguments() {
  std::vector<int64_t> v = {kMin, kMin + 1, kMin + 4, -5, -4, -3, -2, -1};
  for (int64_t i = 0; i <= 13; ++i) v.push_back(i);
  // Counting down from 5 reaches kMax itself without overflowing, and kMax - 5 is one below the
  // swept size kMax - 4, so that size also gets arguments just under, at and just over it.
  for (int64_t d = 5; d >= 0; --d) v.push_back(kMax - d);
  return v;
}

TEST(SlicingRanges, MatchTheReferenceEverywhere) {
  // Sizes 3, 4 and 5 straddle the four bytes of a code. With kMax - 4 and kMax, a rule that adds
  // before comparing would overflow: offset kMax - 2 plus 4 does not fit in 64 bits.
  const std::vector<int64_t> sizes = {0, 1, 2, 3, 4, 5, 8, 12, kMax - 4, kMax};
  const std::vector<int64_t> args = Arguments();
  for (int64_t size : sizes) {
    for (int64_t a : args) {
      SCOPED_TRACE(testing::Message() << "size " << size << " a " << a);
      // These three rules take one argument, so they are checked once per a, outside the loop over
      // b.
      EXPECT_EQ(si::AddressInRange(size, a), slicing_ref::AddressAccepted(size, a));
      EXPECT_EQ(si::CodeFits(size, a), slicing_ref::CodeFits(size, a));
      EXPECT_EQ(si::EdgeCount(size, a), slicing_ref::Edge(size, a));
      for (int64_t b : args) {
        SCOPED_TRACE(testing::Message() << "b " << b);
        // ASSERT stops the sweep at the first mismatch. With 10 sizes and 28 by 28 argument pairs
        // there are 7840 combinations, and one wrong rule would otherwise flood the log.
        ASSERT_EQ(si::StringReadCount(size, a, b), slicing_ref::StringRead(size, a, b));
        ASSERT_EQ(si::StringWriteCount(size, a, b), slicing_ref::StringWrite(size, a, b));
        ASSERT_EQ(si::MidCount(size, a, b), slicing_ref::Mid(size, a, b));
      }
    }
  }
}

// The true sum is formed in the reference's wider type, where two 64-bit values cannot wrap, and
// then compared with the 64-bit limits. So kMax + 1 must be refused, while kMax + kMin, which is
// -1, must be accepted: a negative total is no reason to refuse here. The total is compared only
// when the sum fits.
TEST(SlicingRanges, JoinedSizeRefusesOnlySumsThatWrap) {
  const std::vector<int64_t> args = Arguments();
  for (int64_t a : args) {
    for (int64_t b : args) {
      const slicing_ref::Wide sum = slicing_ref::Wide{a} + b;
      const bool fits = sum >= kMin && sum <= kMax;
      int64_t total = 0;
      ASSERT_EQ(si::JoinedSize(a, b, &total), fits) << a << " + " << b;
      if (fits) {
        ASSERT_EQ(total, static_cast<int64_t>(sum));
      }
    }
  }
}

// Folds the first character into the top byte, so "TEXT" gives 0x54455854. The loop variable is
// unsigned because a signed char such as 0xE9 would extend its sign and set all the higher bits.
// It expects exactly four characters: fewer leave zeros at the top, more push the first ones out.
uint32_t BigEndian(const std::string& four) {
  uint32_t v = 0;
  for (unsigned char c : four) v = (v << 8) | c;
  return v;
}

// Each value goes from text to code and back, and both steps are compared with the reference's
// four-character form. Lengths 0 to 3 exercise the padding, 4 is exact, and 5 and 6 carry bytes
// that must not influence the code.
TEST(SlicingCode, FromTextPadsShortValuesAndIgnoresTheRest) {
  std::mt19937 rng(7);
  // Every byte value alone, then random values of every length up to 6.
  std::vector<std::string> values;
  // The explicit length of 1 matters for value 0, which as a C string would be empty.
  for (int c = 0; c < 256; ++c) values.push_back(std::string(1, static_cast<char>(c)));
  for (int len = 0; len <= 6; ++len) {
    for (int k = 0; k < 200; ++k) {
      std::string s;
      for (int i = 0; i < len; ++i) s.push_back(static_cast<char>(rng() & 0xFF));
      values.push_back(s);
    }
  }
  for (const std::string& s : values) {
    // Exact-size copy, so a read past the value's bytes is a fault under ASan.
    std::vector<uint8_t> exact(s.begin(), s.end());
    const uint32_t code = si::CodeFromText(exact.data(), static_cast<int64_t>(exact.size()));
    ASSERT_EQ(code, BigEndian(slicing_ref::CodeText(s))) << "length " << s.size();
    uint8_t back[4];
    si::CodeToText(code, back);
    ASSERT_EQ(std::string(back, back + 4), slicing_ref::CodeText(s));
  }
  // A null pointer is fine with length 0 and must give four spaces (0x20 each) without a read. It
  // is passed explicitly because data() of an empty vector may or may not be null.
  EXPECT_EQ(si::CodeFromText(nullptr, 0), 0x20202020u);
}

// ---------------------------------------------------------------- through the host

constexpr const char* kAddress = jqx::decl::AddressJQX;
constexpr const char* kAddressPtr = jqx::decl::AddressPtrJQX;
constexpr const char* kOSType = jqx::decl::getOSType;
constexpr const char* kGetString = jqx::decl::getString;
constexpr const char* kSetString = jqx::decl::setString;
constexpr const char* kMid1 = jqx::decl::getMid1;
constexpr const char* kMid2 = jqx::decl::getMid2;
constexpr const char* kLeft = jqx::decl::getLeft;
constexpr const char* kRight = jqx::decl::getRight;
constexpr const char* kAppend = jqx::decl::getAppend;

// Looks up every method once per test by its declaration and keeps it as a typed callable, so test
// bodies call the plugin as if it were plain functions. The signature given at each lookup has to
// agree with the member's type and with the registered declaration.
class Slicing : public HostTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first, before the lookups below make their first use of h().
    HostTest::SetUp();
    address = h().method<uint64_t(REALmemoryBlock, int64_t)>("MemoryBlock", kAddress);
    addressPtr = h().method<void*(REALmemoryBlock, int64_t)>("MemoryBlock", kAddressPtr);
    getOSType = h().method<REALstring(REALmemoryBlock, int64_t)>("MemoryBlock", kOSType);
    // The setter is found under the same declaration as the getter; only the lookup call, setter
    // instead of method, tells them apart.
    setOSType = h().setter<void(REALmemoryBlock, int64_t, REALstring)>("MemoryBlock", kOSType);
    getString =
        h().method<REALstring(REALmemoryBlock, int64_t, int64_t)>("MemoryBlock", kGetString);
    // Here the string comes before the offset, unlike the OSType setter, which takes the offset
    // first.
    setString = h().method<void(REALmemoryBlock, REALstring, int64_t)>("MemoryBlock", kSetString);
    mid1 = h().method<REALmemoryBlock(REALmemoryBlock, int64_t)>("MemoryBlock", kMid1);
    mid2 = h().method<REALmemoryBlock(REALmemoryBlock, int64_t, int64_t)>("MemoryBlock", kMid2);
    left = h().method<REALmemoryBlock(REALmemoryBlock, int64_t)>("MemoryBlock", kLeft);
    right = h().method<REALmemoryBlock(REALmemoryBlock, int64_t)>("MemoryBlock", kRight);
    append = h().method<REALmemoryBlock(REALmemoryBlock, REALmemoryBlock)>("MemoryBlock", kAppend);
  }

  // A nil string is the empty string.
  std::string Text(REALstring s) { return s == nullptr ? std::string() : h().string_bytes(s); }
  // Keeps a nil result (nullopt) distinct from a block with no bytes, so a test can demand nil and
  // a failure shows which of the two came back.
  std::optional<Bytes> Contents(REALmemoryBlock b) {
    if (b == nullptr) return std::nullopt;
    return h().bytes(b);
  }

  host::Fn<uint64_t(REALmemoryBlock, int64_t)> address;
  host::Fn<void*(REALmemoryBlock, int64_t)> addressPtr;
  host::Fn<REALstring(REALmemoryBlock, int64_t)> getOSType;
  host::Fn<void(REALmemoryBlock, int64_t, REALstring)> setOSType;
  host::Fn<REALstring(REALmemoryBlock, int64_t, int64_t)> getString;
  host::Fn<void(REALmemoryBlock, REALstring, int64_t)> setString;
  host::Fn<REALmemoryBlock(REALmemoryBlock, int64_t)> mid1;
  host::Fn<REALmemoryBlock(REALmemoryBlock, int64_t, int64_t)> mid2;
  host::Fn<REALmemoryBlock(REALmemoryBlock, int64_t)> left;
  host::Fn<REALmemoryBlock(REALmemoryBlock, int64_t)> right;
  host::Fn<REALmemoryBlock(REALmemoryBlock, REALmemoryBlock)> append;
};

// The end itself counts as a valid address: in an 8-byte block offset 8 gives base + 8, while 9,
// negative offsets and both extremes give 0. The results are only compared, never dereferenced.
TEST_F(Slicing, AddressesUpToTheEndOfAKnownBlock) {
  REALmemoryBlock mb = h().guarded_block(8);
  const auto base = reinterpret_cast<uint64_t>(h().data(mb));
  struct Case {
    int64_t offset;
    uint64_t expected;
  } cases[] = {{0, base}, {3, base + 3}, {8, base + 8}, {9, 0}, {-1, 0}, {kMin, 0}, {kMax, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(address(mb, c.offset), c.expected);
    EXPECT_EQ(reinterpret_cast<uint64_t>(addressPtr(mb, c.offset)), c.expected);
  }
}

// Without a known size there is no upper limit, so offset 1000 on a 16-byte array is simply added
// to its start; a negative offset is still refused. A dataless block has no address but does have
// a size, so 10 passes as 0 + 10 and 11 is refused with 0.
TEST_F(Slicing, AddressesOfUnknownSizeNilAndDatalessBlocks) {
  uint8_t foreign[16] = {};
  REALmemoryBlock f = h().foreign_block(foreign);
  EXPECT_EQ(address(f, 1000), reinterpret_cast<uint64_t>(foreign) + 1000);
  EXPECT_EQ(address(f, -1), 0u);
  // No address counts as 0, so the result is the offset itself.
  EXPECT_EQ(address(nullptr, 5), 5u);
  EXPECT_EQ(addressPtr(nullptr, 0), nullptr);
  REALmemoryBlock dataless = h().dataless_block(10);
  EXPECT_EQ(address(dataless, 10), 10u);
  EXPECT_EQ(address(dataless, 11), 0u);
}

TEST_F(Slicing, GetStringTakesRawBytesClippedToTheBlock) {
  REALmemoryBlock mb = h().guarded_block(Bytes{'a', 'b', 0, 'c', 'd'});
  // The length is passed because the zero byte would otherwise end the expected text after "ab".
  EXPECT_EQ(Text(getString(mb, 0, 5)), std::string("ab\0cd", 5));
  EXPECT_EQ(Text(getString(mb, 2, 100)), std::string("\0cd", 3));
  // Offset 4 plus kMax would overflow, so the count has to be clipped against the bytes left, 5 -
  // 4 = 1.
  EXPECT_EQ(Text(getString(mb, 4, kMax)), "d");
  for (auto [offset, count] :
       {std::pair<int64_t, int64_t>{5, 1}, {6, 1}, {-1, 2}, {1, -1}, {1, 0}}) {
    SCOPED_TRACE(testing::Message() << offset << ", " << count);
    // Compared with nullptr directly, since Text() turns nil into an empty string and would hide
    // the difference.
    EXPECT_EQ(getString(mb, offset, count), nullptr);
  }
  EXPECT_EQ(getString(nullptr, 0, 4), nullptr);
  EXPECT_EQ(getString(h().dataless_block(8), 0, 4), nullptr);
}

// The same block is read twice: two bytes below 0x80 come back marked as ASCII, and taking in the
// third, 0xE9, makes the encoding unknown. The bytes themselves are not changed.
TEST_F(Slicing, GetStringEncodingIsAsciiOnlyForAsciiBytes) {
  REALmemoryBlock mb = h().block(Bytes{'o', 'k', 0xE9});
  REALstring ascii = getString(mb, 0, 2);
  EXPECT_EQ(h().encoding(ascii), kREALTextEncodingASCII);
  REALstring raw = getString(mb, 0, 3);
  EXPECT_EQ(h().string_bytes(raw), "ok\xE9");
  EXPECT_EQ(h().encoding(raw), kREALTextEncodingUnknown);
}

TEST_F(Slicing, GetStringOnUnknownSizeTakesExactlyTheCount) {
  uint8_t foreign[8] = {'x', 'y', 'z', 'w', 'v', 'u', 't', 's'};
  REALmemoryBlock f = h().foreign_block(foreign);
  EXPECT_EQ(Text(getString(f, 2, 3)), "zwv");
}

// From offset 8 of 12 there is room for four bytes, so only "0123" is stored and the block keeps
// its size. The 0xAA fill makes any byte written beyond the text visible.
TEST_F(Slicing, SetStringClipsToTheBlockAndWritesNoTerminator) {
  REALmemoryBlock mb = h().guarded_block(12, 0xAA);
  setString(mb, h().string("0123456789"), 8);
  Bytes expected(12, 0xAA);
  for (int i = 0; i < 4; ++i) expected[8 + i] = static_cast<uint8_t>('0' + i);
  EXPECT_EQ(h().bytes(mb), expected);
  EXPECT_EQ(h().size(mb), 12);

  // Ends well inside the block, so byte 3 must still be 0xAA; a terminator would have turned it
  // into 0.
  setString(mb, h().string("xy"), 1);
  expected[1] = 'x';
  expected[2] = 'y';
  EXPECT_EQ(h().bytes(mb), expected);

  // Refused silently: offset at or past the end, negative, nothing to write.
  setString(mb, h().string("zz"), 12);
  setString(mb, h().string("zz"), -1);
  setString(mb, h().string(""), 0);
  setString(mb, nullptr, 0);
  setString(nullptr, h().string("zz"), 0);
  EXPECT_EQ(h().bytes(mb), expected);
}

TEST_F(Slicing, SetStringOnUnknownSizeWritesTheWholeString) {
  uint8_t foreign[12] = {};
  setString(h().foreign_block(foreign), h().string("0123456789"), 1);
  // The literal is split because an octal escape takes up to three digits: joined, the escape and
  // the digits 01 would become the single byte 1. The twelve bytes are the untouched first one,
  // ten digits and the untouched last one.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(foreign), 12), std::string("\0"
                                                                           "0123456789\0",
                                                                           12));
}

// The last stored byte becomes the first character: 54 58 45 54 in the block is T, X, E, T, which
// reads back to front as "TEXT".
TEST_F(Slicing, OSTypeReadsTheCodeMostSignificantByteFirst) {
  REALmemoryBlock mb = h().guarded_block(Bytes{0x54, 0x58, 0x45, 0x54});
  REALstring code = getOSType(mb, 0);
  EXPECT_EQ(h().string_bytes(code), "TEXT");
  EXPECT_EQ(h().encoding(code), kREALTextEncodingASCII);
  // Assigning the code again puts back the bytes that were there.
  h().data(mb)[0] = 0;
  setOSType(mb, 0, code);
  EXPECT_EQ(h().bytes(mb), (Bytes{0x54, 0x58, 0x45, 0x54}));
}

// The code is the first four bytes reversed, with the zero kept as a character and the fifth byte
// left out. The high byte 0xA5 makes the result MacRoman, where a purely ASCII code is marked
// ASCII.
TEST_F(Slicing, OSTypeKeepsZeroAndHighBytes) {
  REALmemoryBlock mb = h().block(Bytes{0xA5, 0, 'b', 'a', 0x99});
  REALstring code = getOSType(mb, 0);
  EXPECT_EQ(h().string_bytes(code), std::string("ab\0\xA5", 4));
  EXPECT_EQ(h().encoding(code), kREALTextEncodingMacRoman);
}

TEST_F(Slicing, OSTypeOutsideAKnownBlockIsRefused) {
  REALmemoryBlock mb = h().guarded_block(Bytes{1, 2, 3, 4, 5, 6});
  EXPECT_EQ(h().string_bytes(getOSType(mb, 2)), std::string("\6\5\4\3", 4));
  // In six bytes the last offset with room for a code is 2. Offset 3 lacks one byte, and kMax - 2
  // would wrap if 4 were added to it. The setter is tried at the same offsets, and the comparison
  // after the loop shows that it wrote nothing.
  for (int64_t offset : {int64_t{3}, int64_t{6}, int64_t{-1}, kMax - 2}) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(getOSType(mb, offset), nullptr);
    setOSType(mb, offset, h().string("WXYZ"));
  }
  EXPECT_EQ(h().bytes(mb), (Bytes{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(getOSType(h().guarded_block(3), 0), nullptr);
  EXPECT_EQ(getOSType(nullptr, 0), nullptr);
  setOSType(nullptr, 0, h().string("WXYZ"));
}

// Padding comes first, then the reversal: "abc" becomes " abc" and is stored as c, b, a, space. Of
// a longer value the first four characters count, so "ABCDEF" is stored as D, C, B, A. Nil acts
// like the empty string and writes four spaces rather than being refused.
TEST_F(Slicing, OSTypeSetterPadsShortValuesWithLeadingSpaces) {
  struct Case {
    const char* name;
    REALstring value;
    Bytes stored;  // the block's bytes afterwards
  } cases[] = {
      {"empty", h().string(""), {' ', ' ', ' ', ' '}},
      {"nil", nullptr, {' ', ' ', ' ', ' '}},
      {"one", h().string("A"), {'A', ' ', ' ', ' '}},
      {"three", h().string("abc"), {'c', 'b', 'a', ' '}},
      {"six", h().string("ABCDEF"), {'D', 'C', 'B', 'A'}},
      // UTF-8 text converted to MacRoman by the host: é is 0x8E there.
      {"utf8", h().string("Caf\xC3\xA9"), {0x8E, 'f', 'a', 'C'}},
      {"utf8 short", h().string("\xC3\xA9"), {0x8E, ' ', ' ', ' '}},
      // A string whose encoding the host does not know: its bytes as they are.
      {"unknown", h().string("\xA5\xA5xy", kREALTextEncodingUnknown), {'y', 'x', 0xA5, 0xA5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fill 0x11 occurs in none of the expected results, so a byte the setter skipped would
    // show.
    REALmemoryBlock mb = h().guarded_block(4, 0x11);
    setOSType(mb, 0, c.value);
    EXPECT_EQ(h().bytes(mb), c.stored);
  }
}

// A short value comes back with its padding, "  ab" and not "ab". The code fills bytes 3 to 6, and
// the zeros on both sides check that its neighbours stay untouched.
TEST_F(Slicing, OSTypeRoundTripOfAShortValue) {
  REALmemoryBlock mb = h().block(8, 0);
  setOSType(mb, 3, h().string("ab"));
  EXPECT_EQ(h().string_bytes(getOSType(mb, 3)), "  ab");
  EXPECT_EQ(h().bytes(mb), (Bytes{0, 0, 0, 'b', 'a', ' ', ' ', 0}));
}

TEST_F(Slicing, OSTypeOnUnknownSizeUsesTheNamedBytes) {
  uint8_t foreign[8] = {};
  REALmemoryBlock f = h().foreign_block(foreign);
  setOSType(f, 4, h().string("QRST"));
  EXPECT_EQ(h().string_bytes(getOSType(f, 4)), "QRST");
  // The last character lies at the lowest address, as in a block of known size.
  EXPECT_EQ(foreign[4], 'T');
}

// One row of the slice table. The field b is passed on only for "mid2", and an expected value of
// nullopt means the method must return nil.
struct SliceCase {
  const char* name;
  const char* method;
  int64_t a;
  int64_t b;
  std::optional<Bytes> expected;
};

// By name: gtest would otherwise print the raw bytes, padding included.
void PrintTo(const SliceCase& c, std::ostream* os) { *os << c.name; }

class SliceTable : public Slicing, public testing::WithParamInterface<SliceCase> {};

TEST_P(SliceTable, CopiesTheNamedBytes) {
  const SliceCase& c = GetParam();
  REALmemoryBlock mb = h().guarded_block(Bytes{1, 2, 3, 4, 5});
  // Held as std::string so that the comparisons below look at the text and not at pointers. A name
  // other than the first three falls through to right.
  const std::string m = c.method;
  REALmemoryBlock r = m == "mid1"   ? mid1(mb, c.a)
                      : m == "mid2" ? mid2(mb, c.a, c.b)
                      : m == "left" ? left(mb, c.a)
                                    : right(mb, c.a);
  EXPECT_EQ(Contents(r), c.expected);
  EXPECT_EQ(h().bytes(mb), (Bytes{1, 2, 3, 4, 5}));
}

// The rows run on the block 1 to 5. Too long a request is clipped, as with offset 2 and length
// kMax, where only 5 - 2 = 3 bytes remain; a range that names no bytes gives nil, not an empty
// block. Each row's name becomes part of the test's name, so it must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Slicing, SliceTable,
    testing::Values(SliceCase{"Mid_from_2", "mid1", 2, 0, Bytes{3, 4, 5}},
                    SliceCase{"Mid_from_0", "mid1", 0, 0, Bytes{1, 2, 3, 4, 5}},
                    SliceCase{"Mid_last", "mid1", 4, 0, Bytes{5}},
                    SliceCase{"Mid_at_end", "mid1", 5, 0, std::nullopt},
                    SliceCase{"Mid_negative", "mid1", -1, 0, std::nullopt},
                    SliceCase{"Mid2_inside", "mid2", 1, 2, Bytes{2, 3}},
                    SliceCase{"Mid2_clipped", "mid2", 3, 100, Bytes{4, 5}},
                    SliceCase{"Mid2_overflowing_length", "mid2", 2, kMax, Bytes{3, 4, 5}},
                    SliceCase{"Mid2_zero_length", "mid2", 0, 0, std::nullopt},
                    SliceCase{"Mid2_negative_length", "mid2", 0, -1, std::nullopt},
                    SliceCase{"Mid2_at_end", "mid2", 5, 1, std::nullopt},
                    SliceCase{"Mid2_negative_offset", "mid2", -1, 3, std::nullopt},
                    SliceCase{"Left_2", "left", 2, 0, Bytes{1, 2}},
                    SliceCase{"Left_longer", "left", 9, 0, Bytes{1, 2, 3, 4, 5}},
                    SliceCase{"Left_zero", "left", 0, 0, std::nullopt},
                    SliceCase{"Left_negative", "left", -1, 0, std::nullopt},
                    SliceCase{"Right_2", "right", 2, 0, Bytes{4, 5}},
                    SliceCase{"Right_longer", "right", kMax, 0, Bytes{1, 2, 3, 4, 5}},
                    SliceCase{"Right_zero", "right", 0, 0, std::nullopt}),
    [](const testing::TestParamInfo<SliceCase>& info) { return std::string(info.param.name); });

TEST_F(Slicing, SlicesAreCopies) {
  REALmemoryBlock mb = h().block(Bytes{1, 2, 3, 4, 5});
  // All four slices are non-empty, so writing byte 0 is valid, and left(mb, 5) shows that even a
  // slice of the whole block is a new one. If any shared memory with the source, the 99 would turn
  // up in the final comparison.
  for (REALmemoryBlock r : {mid1(mb, 2), mid2(mb, 2, 3), left(mb, 5), right(mb, 3)}) {
    ASSERT_NE(r, nullptr);
    EXPECT_NE(h().data(r), h().data(mb));
    h().data(r)[0] = 99;
  }
  EXPECT_EQ(h().bytes(mb), (Bytes{1, 2, 3, 4, 5}));
}

TEST_F(Slicing, SlicesOfUnknownSizeOrWithoutDataAreNil) {
  uint8_t foreign[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Two different reasons lead to nil: the foreign block has bytes but no known size to slice
  // within, the dataless one a size but no bytes to copy.
  for (REALmemoryBlock mb : {h().foreign_block(foreign), h().dataless_block(8)}) {
    EXPECT_EQ(mid1(mb, 0), nullptr);
    EXPECT_EQ(mid2(mb, 0, 4), nullptr);
    EXPECT_EQ(left(mb, 4), nullptr);
    EXPECT_EQ(right(mb, 4), nullptr);
  }
}

// Every call is followed at once by its own exception check, so a raise is matched to the method
// that caused it. For append, nil is tried on each side in turn.
TEST_F(Slicing, SlicingANilBlockRaises) {
  EXPECT_EQ(mid1(nullptr, 0), nullptr);
  ExpectException("NilObjectException", "memoryblock is nil");
  EXPECT_EQ(mid2(nullptr, 0, 1), nullptr);
  ExpectException("NilObjectException", "memoryblock is nil");
  EXPECT_EQ(left(nullptr, 1), nullptr);
  ExpectException("NilObjectException", "memoryblock is nil");
  EXPECT_EQ(right(nullptr, 1), nullptr);
  ExpectException("NilObjectException", "memoryblock is nil");
  REALmemoryBlock mb = h().block(3);
  EXPECT_EQ(append(nullptr, mb), nullptr);
  ExpectException("NilObjectException", "memoryblock is nil");
  EXPECT_EQ(append(mb, nullptr), nullptr);
  ExpectException("NilObjectException", "memoryblock is nil");
}

TEST_F(Slicing, SliceTheHostCannotMakeRaisesOutOfMemory) {
  REALmemoryBlock mb = h().block(Bytes{1, 2, 3, 4, 5});
  h().fail_creation(1);
  // From offset 2 of five bytes the slice needs 3, which is the number the message must carry.
  EXPECT_EQ(mid1(mb, 2), nullptr);
  ExpectException("OutOfMemoryException", "Failed to allocate a memoryblock with 3 bytes in size.");
}

TEST_F(Slicing, AppendJoinsInOrder) {
  REALmemoryBlock a = h().guarded_block(Bytes{1, 2, 3});
  REALmemoryBlock b = h().guarded_block(Bytes{4, 5});
  EXPECT_EQ(Contents(append(a, b)), (Bytes{1, 2, 3, 4, 5}));
  EXPECT_EQ(Contents(append(b, a)), (Bytes{4, 5, 1, 2, 3}));
  // One block may stand on both sides; it is copied twice and not changed.
  EXPECT_EQ(Contents(append(a, a)), (Bytes{1, 2, 3, 1, 2, 3}));
}

TEST_F(Slicing, AppendWithEmptySides) {
  REALmemoryBlock a = h().block(Bytes{1, 2, 3});
  REALmemoryBlock empty = h().block(Bytes{});
  uint8_t foreign[4] = {9, 9, 9, 9};
  REALmemoryBlock f = h().foreign_block(foreign);
  // An empty side does not short-circuit to handing back the other block: the result holds its own
  // copy, as the differing data pointers show.
  REALmemoryBlock copy = append(empty, a);
  EXPECT_EQ(Contents(copy), (Bytes{1, 2, 3}));
  EXPECT_NE(h().data(copy), h().data(a));
  EXPECT_EQ(Contents(append(a, empty)), (Bytes{1, 2, 3}));
  // Unknown size counts as empty.
  EXPECT_EQ(Contents(append(f, a)), (Bytes{1, 2, 3}));
  // With nothing to join on either side the result is nil, not a block of size 0.
  EXPECT_EQ(append(empty, empty), nullptr);
  EXPECT_EQ(append(empty, f), nullptr);
  // A side with a size but no bytes cannot be joined.
  EXPECT_EQ(append(a, h().dataless_block(4)), nullptr);
}

// Unlike the slices, append reports this failure only by its nil result. The count of failed
// creations proves that the nil came from the refused block and not from some other refusal.
TEST_F(Slicing, AppendWhoseBlockTheHostCannotMakeIsNilWithoutException) {
  REALmemoryBlock a = h().block(Bytes{1, 2, 3});
  REALmemoryBlock b = h().block(Bytes{4, 5});
  h().fail_creation(1);
  EXPECT_EQ(append(a, b), nullptr);
  EXPECT_EQ(h().failed_creations(), 1);
  EXPECT_FALSE(h().take_exception().has_value());
}

// A new block that comes back with its size but no memory is given back:
// the join is nil, the slice raises, and no reference stays behind (the
// fixture checks the balance after each call).
TEST_F(Slicing, NewBlockWithoutMemoryIsGivenBack) {
  REALmemoryBlock a = h().block(Bytes{1, 2, 3});
  REALmemoryBlock b = h().block(Bytes{4, 5});
  append(a, b);
  // An undisturbed join comes first, and the creations counted so far set how far the loop goes in
  // making one creation after another come back without memory.
  const int64_t made = h().creations();
  ASSERT_GT(made, 0);
  for (int k = 1; k <= made; ++k) {
    SCOPED_TRACE(testing::Message() << "creation " << k);
    const int64_t before = h().failed_creations();
    h().leave_without_memory(k);
    REALmemoryBlock joined = append(a, b);
    // No failure was recorded, so the chosen creation was not one that this join ran into; the
    // join must then be complete.
    if (h().failed_creations() == before) {
      EXPECT_EQ(Contents(joined), (Bytes{1, 2, 3, 4, 5}));
      continue;
    }
    EXPECT_EQ(joined, nullptr);
    EXPECT_FALSE(h().take_exception().has_value());
    // Set again for the slice, which has to raise where the join stayed silent. From offset 1 of
    // three bytes it asks for 2.
    h().leave_without_memory(k);
    EXPECT_EQ(mid1(a, 1), nullptr);
    ExpectException("OutOfMemoryException",
                    "Failed to allocate a memoryblock with 2 bytes in size.");
  }
  // Without this the test could pass with every round taking the undisturbed branch.
  EXPECT_GT(h().failed_creations(), 0);
}

// The class-extension form carries the setter in the same record as the getter.
class SlicingOldHost : public Slicing {
  // This version makes the host load the class-extension form; the test asserts the form first, so
  // it cannot pass on another one unnoticed.
  host::Options options() const override { return {.version = 3000.0}; }
};

TEST_F(SlicingOldHost, OSTypeGetterAndSetterInTheClassExtension) {
  ASSERT_EQ(h().form(), "class-extension");
  REALmemoryBlock mb = h().block(4);
  setOSType(mb, 0, h().string("JQX!"));
  EXPECT_EQ(h().string_bytes(getOSType(mb, 0)), "JQX!");
}

}  // namespace
