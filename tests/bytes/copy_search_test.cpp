// Copy, compare and search through the host, the way Xojo calls them: main
// paths, the failure table, the range rule on blocks of known and unknown
// size, and a sweep of offsets and counts around every edge on guarded
// blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/declarations.h"
#include "reference/copy_search_reference.h"
#include "simd/cache.h"
#include "support/bytes.h"
#include "support/host_test.h"

namespace {

using namespace std::string_literals;

// These two extremes go in as offsets and counts because adding them to anything but zero can pass
// the ends of the 64-bit range: 6 + kMax does not fit, so a range check built on a plain sum would
// go wrong there.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

constexpr const char* kFindValues = jqx::decl::FindByteArray;
constexpr const char* kBytesEqual = jqx::decl::BytesEqualJQX;
constexpr const char* kBytesZero = jqx::decl::BytesZeroJQX;
constexpr const char* kFindNotByte = jqx::decl::FindNotByteJQX;
constexpr const char* kFindByte = jqx::decl::FindByteJQX;
constexpr const char* kCopyWithin = jqx::decl::copyBytes1;
constexpr const char* kCopyBlocks = jqx::decl::copyBytes2;
constexpr const char* kToPtr = jqx::decl::toMacPtr;
constexpr const char* kFromPtr = jqx::decl::fromMacPtr;
constexpr const char* kToHandle = jqx::decl::toMacHdl;
constexpr const char* kFromHandle = jqx::decl::fromMacHdl;
constexpr const char* kFindString = jqx::decl::findBytes1;
constexpr const char* kFindBytes = jqx::decl::findBytes2;

// The length comes from the string_view, so a plain literal stops at its first zero byte. Text
// with embedded zeros has to be passed with the s suffix, as FindStringSearchesTheStoredBytes
// does.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A handle here is the address of a pointer variable, passed as an integer, and the bytes copied
// are those the variable points to. The variable must therefore still exist, and hold the intended
// address, when the method is called.
int64_t HandleOf(void** pointer) {
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(pointer));
}

// Fixture that resolves the plugin's methods through the host by class and declaration, so that
// tests call them like plain functions. The signature given to method() is repeated in the field
// that receives it, so a changed declaration has to be changed in both places. Tests then read the
// outcome from the return value, from the pending exception, or from the block's bytes.
class CopySearch : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    find_values =
        h().method<int64_t(REALmemoryBlock, REALarray, int64_t)>("MemoryBlock", kFindValues);
    bytes_equal = h().method<bool(REALmemoryBlock, int64_t, int64_t, REALmemoryBlock, int64_t)>(
        "MemoryBlock", kBytesEqual);
    bytes_zero = h().method<bool(REALmemoryBlock, int64_t, int64_t)>("MemoryBlock", kBytesZero);
    find_not_byte = h().method<int64_t(REALmemoryBlock, int64_t, int64_t, int64_t)>("MemoryBlock",
                                                                                    kFindNotByte);
    find_byte =
        h().method<int64_t(REALmemoryBlock, int64_t, int64_t, int64_t)>("MemoryBlock", kFindByte);
    copy_within =
        h().method<void(REALmemoryBlock, int64_t, int64_t, int64_t)>("MemoryBlock", kCopyWithin);
    copy_blocks = h().method<void(REALmemoryBlock, int64_t, int64_t, REALmemoryBlock, int64_t)>(
        "MemoryBlock", kCopyBlocks);
    to_ptr = h().method<void(REALmemoryBlock, int64_t, int64_t, void*)>("MemoryBlock", kToPtr);
    // The argument order turns round for the copies into a block: memory first, then the count,
    // then the block's offset. So from_ptr(dst, p, 3, 3) moves three bytes to offset 3, whereas
    // to_ptr(src, 3, 2, p) reads two bytes from offset 3. from_handle follows from_ptr, though its
    // signature is the same as to_handle's and the compiler will not notice a mix-up.
    from_ptr = h().method<void(REALmemoryBlock, void*, int64_t, int64_t)>("MemoryBlock", kFromPtr);
    to_handle =
        h().method<void(REALmemoryBlock, int64_t, int64_t, int64_t)>("MemoryBlock", kToHandle);
    from_handle =
        h().method<void(REALmemoryBlock, int64_t, int64_t, int64_t)>("MemoryBlock", kFromHandle);
    find_string = h().method<int64_t(REALmemoryBlock, int64_t, int64_t, REALstring)>("MemoryBlock",
                                                                                     kFindString);
    find_bytes =
        h().method<int64_t(REALmemoryBlock, int64_t, int64_t, REALmemoryBlock, int64_t, int64_t)>(
            "MemoryBlock", kFindBytes);
  }

  // Out-of-bounds text for a parameter of a method.
  static std::string Oob(const char* param, const char* method, int64_t value, int64_t last) {
    // The limit is the largest value accepted in that position: size - 1 for an offset, the bytes
    // left for a count. With 7 bytes and offset 5, a count of 3 gives "too big. Range is 0 to 2,
    // but value is 3". The word depends on the sign alone, so a negative value reads "too small"
    // whatever the limit is.
    return std::string("The parameter ") + param + " to method " + method + " is too " +
           (value < 0 ? "small" : "big") + ". Range is 0 to " + std::to_string(last) +
           ", but value is " + std::to_string(value) + ".";
  }

  host::Fn<int64_t(REALmemoryBlock, REALarray, int64_t)> find_values;
  host::Fn<bool(REALmemoryBlock, int64_t, int64_t, REALmemoryBlock, int64_t)> bytes_equal;
  host::Fn<bool(REALmemoryBlock, int64_t, int64_t)> bytes_zero;
  // Both searches share one signature, which lets a table-driven test bind either of them to the
  // same reference.
  host::Fn<int64_t(REALmemoryBlock, int64_t, int64_t, int64_t)> find_not_byte, find_byte;
  host::Fn<void(REALmemoryBlock, int64_t, int64_t, int64_t)> copy_within;
  host::Fn<void(REALmemoryBlock, int64_t, int64_t, REALmemoryBlock, int64_t)> copy_blocks;
  host::Fn<void(REALmemoryBlock, int64_t, int64_t, void*)> to_ptr;
  host::Fn<void(REALmemoryBlock, void*, int64_t, int64_t)> from_ptr;
  host::Fn<void(REALmemoryBlock, int64_t, int64_t, int64_t)> to_handle, from_handle;
  host::Fn<int64_t(REALmemoryBlock, int64_t, int64_t, REALstring)> find_string;
  host::Fn<int64_t(REALmemoryBlock, int64_t, int64_t, REALmemoryBlock, int64_t, int64_t)>
      find_bytes;
};

// ---------------------------------------------------------------- sequences

struct FindBytesCase {
  const char* name;
  int64_t srcOfs, maxBytes;
  // Turned into bytes by B(), so a target in this table cannot contain a zero byte.
  const char* target;
  int64_t targOfs, targLen;
  // Three kinds of answer: an offset counted from the block's start, -1 when valid arguments find
  // no match, and -2 when the arguments themselves are refused. None of the refusals raises an
  // exception.
  int64_t want;
};

// The receiver "zzabcabcab": "abc" at 2 and 5, "ab" also at 8.
TEST_F(CopySearch, FindBytesCases) {
  // The positions are z0 z1 a2 b3 c4 a5 b6 c7 a8 b9. A match has to lie wholly inside the range:
  // "abc" at 2 ends at 5, so maxBytes 5 finds it and 4 does not. An overlong maxBytes is clipped
  // to the block, but an overlong targLen is refused with -2, so the two counts follow different
  // rules.
  const FindBytesCase cases[] = {
      {"everything zero: the whole target, from the start", 0, 0, "abc", 0, 0, 2},
      {"offset from the block's start, not from srcOfs", 3, 0, "abc", 0, 0, 5},
      {"targLen 0: the rest of the target from targOfs", 0, 0, "xabc", 1, 0, 2},
      {"negative targLen: the rest as well", 0, 0, "xabc", 1, -5, 2},
      {"targLen picks a prefix", 7, 0, "abc", 0, 2, 8},
      {"match ending past maxBytes", 0, 4, "abc", 0, 0, -1},
      {"match ending at maxBytes", 0, 5, "abc", 0, 0, 2},
      {"match ending at the block's end", 6, 0, "cab", 0, 0, 7},
      {"maxBytes past the end is clipped", 6, 100, "cab", 0, 0, 7},
      {"maxBytes that wraps is clipped", 6, kMax, "cab", 0, 0, 7},
      {"range shorter than the pattern", 8, 0, "abc", 0, 0, -1},
      {"no match", 0, 0, "abd", 0, 0, -1},
      {"srcOfs negative", -1, 0, "abc", 0, 0, -2},
      {"srcOfs the smallest integer", kMin, 0, "abc", 0, 0, -2},
      {"srcOfs at the end", 10, 0, "abc", 0, 0, -2},
      {"maxBytes negative", 0, -1, "abc", 0, 0, -2},
      {"targOfs negative", 0, 0, "abc", -1, 0, -2},
      {"targOfs the smallest integer", 0, 0, "abc", kMin, 0, -2},
      {"targOfs at the target's end", 0, 0, "abc", 3, 0, -2},
      {"targOfs + targLen past the target", 0, 0, "abc", 1, 3, -2},
      {"targLen the largest integer", 0, 0, "abc", 0, kMax, -2},
  };
  // One receiver serves the whole table, since searching must not alter it. It has exactly ten
  // bytes, so a load past the last of them meets the guard.
  REALmemoryBlock mb = h().guarded_block(B("zzabcabcab"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    REALmemoryBlock target = h().guarded_block(B(c.target));
    EXPECT_EQ(find_bytes(mb, c.srcOfs, c.maxBytes, target, c.targOfs, c.targLen), c.want);
    ExpectNoException();
    // The same bytes guarded in front must not change a thing.
    REALmemoryBlock front = h().guarded_block(B(c.target), host::Guard::Before);
    EXPECT_EQ(find_bytes(mb, c.srcOfs, c.maxBytes, front, c.targOfs, c.targLen), c.want);
    ExpectNoException();
  }
}

// Nil blocks and blocks without data get the same quiet -2 as bad arguments, on either side of the
// call. The variants with explicit lengths show that the refusal does not depend on having to work
// out a length from the missing block.
TEST_F(CopySearch, FindBytesRejectsNilAndDatalessBlocks) {
  REALmemoryBlock mb = h().block(B("abcabc"));
  REALmemoryBlock target = h().block(B("bc"));
  EXPECT_EQ(find_bytes(nullptr, 0, 0, target, 0, 0), -2);
  EXPECT_EQ(find_bytes(nullptr, 0, 5, target, 0, 2), -2);
  EXPECT_EQ(find_bytes(mb, 0, 0, nullptr, 0, 0), -2);
  EXPECT_EQ(find_bytes(mb, 0, 0, nullptr, 0, 2), -2);
  EXPECT_EQ(find_bytes(h().dataless_block(6), 0, 0, target, 0, 0), -2);
  EXPECT_EQ(find_bytes(mb, 0, 0, h().dataless_block(2), 0, 2), -2);
  // The pattern is the block's own tail from offset 4, "bc". The answer is 1 and not 4, because
  // the first occurrence wins even when the pattern's own position lies in the searched range.
  EXPECT_EQ(find_bytes(mb, 0, 0, mb, 4, 0), 1);  // the receiver as its own target
  ExpectNoException();
}

// Size 0: the range ends maxBytes after srcOfs, and a pattern needs a length.
TEST_F(CopySearch, FindBytesOnBlocksOfUnknownSize) {
  Bytes text = B("....xyz..xy");
  // The block refers to the vector's memory and carries no size, so the vector must outlive it.
  // With no end to fall back on, maxBytes 0 cannot mean "to the end" and is refused.
  REALmemoryBlock mb = h().foreign_block(text.data());
  REALmemoryBlock target = h().block(B("xyz"));
  EXPECT_EQ(find_bytes(mb, 0, 0, target, 0, 0), -2);
  // The positions are x4 y5 z6 and x9 y10. "xyz" occupies 4 to 6 and ends at 7, which is why 7 is
  // the smallest maxBytes from offset 0 that finds it.
  EXPECT_EQ(find_bytes(mb, 0, 7, target, 0, 0), 4);   // ends exactly at 7
  EXPECT_EQ(find_bytes(mb, 0, 6, target, 0, 0), -1);  // would end past 6
  EXPECT_EQ(find_bytes(mb, 5, 5, target, 0, 2), -1);  // "xy" at 9 ends past 10
  EXPECT_EQ(find_bytes(mb, 5, 6, target, 0, 2), 9);
  // A one-byte pattern "x" matches at 9 and ends at 10, inside the range that ends at 11.
  EXPECT_EQ(find_bytes(mb, 5, 6, target, 0, 1), 9);
  EXPECT_EQ(find_bytes(mb, 1, kMax, target, 0, 0), -2);  // an end past every address
  Bytes pattern = B("xy");
  REALmemoryBlock foreign_target = h().foreign_block(pattern.data());
  // The unknown size now sits on the target's side: targLen 0 would mean the rest of the target,
  // which has no known end. Giving the length 2 makes the same target usable.
  EXPECT_EQ(find_bytes(mb, 0, 11, foreign_target, 0, 0), -2);
  EXPECT_EQ(find_bytes(mb, 0, 11, foreign_target, 0, 2), 4);
  // With a receiver of known size, maxBytes 0 works again and means up to the end, even though the
  // target's size is still unknown.
  EXPECT_EQ(find_bytes(h().block(text), 5, 0, foreign_target, 0, 2), 9);
  ExpectNoException();
}

TEST_F(CopySearch, FindStringSearchesTheStoredBytes) {
  // The s suffix keeps the embedded zeros, giving 13 bytes: x0 C3 at 1, A9 at 2, y3 a4 x5 b6, then
  // a at 8, b at 10 and c at 12 with zeros at 7, 9 and 11. Offsets in the answers count bytes, not
  // characters.
  REALmemoryBlock mb = h().guarded_block(B("x\xC3\xA9yaxb\0a\0b\0c"s));
  EXPECT_EQ(find_string(mb, 0, 0, h().string("\xC3\xA9y")), 1);            // UTF-8 bytes as stored
  EXPECT_EQ(find_string(mb, 4, 0, h().string("a\0b\0"s, 0x14000100)), 8);  // UTF-16LE bytes
  EXPECT_EQ(find_string(mb, 2, 0, h().string("a")), 4);
  EXPECT_EQ(find_string(mb, 5, 0, h().string("a")), 8);
  // One byte remains from offset 12 and the pattern has two, so this is an ordinary miss (-1).
  // Starting one byte later, at the block's end, is a refused offset (-2).
  EXPECT_EQ(find_string(mb, 12, 0, h().string("c\0"s)), -1);  // shorter range than pattern
  EXPECT_EQ(find_string(mb, 12, 0, h().string("c")), 12);
  EXPECT_EQ(find_string(mb, 0, 0, h().string("")), -2);
  EXPECT_EQ(find_string(mb, 0, 0, nullptr), -2);
  EXPECT_EQ(find_string(mb, 13, 0, h().string("a")), -2);  // srcOfs at the end
  EXPECT_EQ(find_string(mb, -1, 0, h().string("a")), -2);
  EXPECT_EQ(find_string(mb, 0, -1, h().string("a")), -2);
  EXPECT_EQ(find_string(nullptr, 0, 0, h().string("a")), -2);
  Bytes text = B("..ab");
  EXPECT_EQ(find_string(h().foreign_block(text.data()), 0, 0, h().string("ab")), -2);
  // The range runs from 1 to 4 and "ab" occupies 2 and 3, so it ends exactly at the limit.
  EXPECT_EQ(find_string(h().foreign_block(text.data()), 1, 3, h().string("ab")), 2);
  ExpectNoException();
}

// Periodic texts of every length whose starts fit a few vectors at any level,
// and one past that, with no match or a last match at the very end: every
// lane a candidate, the last vector of starts overlapping the one before, a
// pattern longer than the bytes compared for all starts at once, one whose
// last byte is its first (so not a filter byte), a text that repeats with the
// pattern's period but not its bytes ("abd" for "abc"), a pattern shorter than
// a word.
TEST_F(CopySearch, FindBytesOnShortPeriodicTexts) {
  struct Periodic {
    std::string unit;
    // A break every period bytes (no more than m, so that no window of the
    // text is the pattern, m bytes of unit).
    size_t period, m;
    std::string text_unit = "";  // the text's unit when not unit
  };
  auto repeat = [](const std::string& unit, size_t n) {
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(unit[i % unit.size()]);
    return out;
  };
  for (const Periodic& c :
       {Periodic{"a", 16, 16}, Periodic{"abc", 17, 17}, Periodic{"a", 40, 40},
        Periodic{"abc", 19, 19}, Periodic{"abc", 20, 20, "abd"}, Periodic{"ab", 7, 7}}) {
    const Bytes pattern = repeat(c.unit, c.m);
    REALmemoryBlock target = h().guarded_block(pattern);
    // The number of possible starts is n - m + 1, so this loop runs from 16 starts to 258.
    for (size_t n = c.m + 15; n <= c.m + 4 * 64 + 1; ++n) {
      Bytes text = repeat(c.text_unit.empty() ? c.unit : c.text_unit, n);
      // Breaks fall at period - 1, 2 * period - 1 and so on. As period is not larger than m, a
      // window of m bytes always covers one of them, and no unit contains 'x'. With period 7 the
      // breaks are at 6, 13 and 20, so the window from 7 to 13 still contains one.
      for (size_t i = c.period - 1; i < n; i += c.period) text[i] = 'x';
      for (bool planted : {false, true}) {
        // The unplanted pass has to come first because planting overwrites the same text, breaks
        // included.
        if (planted) std::copy(pattern.begin(), pattern.end(), text.end() - c.m);
        // The answer is searched for and not taken as n - m, since planting can create an earlier
        // match. With unit "a", m 16 and n 31, the one break at 15 is overwritten, the text is all
        // 'a', and the first match is at 0.
        const auto at = std::search(text.begin(), text.end(), pattern.begin(), pattern.end());
        const int64_t want = at == text.end() ? -1 : at - text.begin();
        REALmemoryBlock mb = h().guarded_block(text);
        EXPECT_EQ(find_bytes(mb, 0, 0, target, 0, 0), want)
            << "unit " << c.unit << ", length " << n << (planted ? ", planted" : "");
        h().release(mb);
      }
    }
    h().release(target);
  }
  ExpectNoException();
}

// ---------------------------------------------------------------- byte sets

TEST_F(CopySearch, FindValuesFindsTheLowestPositionOfAnyValue) {
  // The lowest position in the block decides, not the order of the values: both {7, 9} and {9, 7}
  // give 1. Answers stay offsets from the block's start when the search begins later, so {7, 9}
  // from 3 gives 3.
  REALmemoryBlock mb = h().guarded_block(Bytes{5, 9, 7, 9, 0, 255});
  struct Case {
    Bytes values;
    int64_t start, want;
  } cases[] = {
      {{7, 9}, 0, 1}, {{9, 7}, 0, 1}, {{7, 9}, 2, 2},     {{7, 9}, 3, 3},   {{5}, 1, -1},
      {{0}, 0, 4},    {{255}, 0, 5},  {{1, 2, 3}, 0, -1}, {{255, 0}, 5, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << HexBytes(c.values) << " from " << c.start);
    EXPECT_EQ(find_values(mb, h().uint8_array(c.values), c.start), c.want);
    ExpectNoException();
  }
  // More elements than byte values: the last one counts as much as the first.
  Bytes many(599, 200);
  // The array now has 600 elements and the one value that occurs in the block comes last, so a
  // search that used a limited number of elements would answer -1.
  many.push_back(9);
  EXPECT_EQ(find_values(mb, h().uint8_array(many), 0), 1);
  // An empty set matches nothing, which is a normal -1 without an exception.
  EXPECT_EQ(find_values(mb, h().uint8_array(Bytes{}), 0), -1);
  ExpectNoException();
}

// The expectations fix the order of the checks as well as their results: a nil array first, then a
// nil or dataless block, then the offset, and an empty array last. The return values differ too: 0
// with the array and offset exceptions, -1 with the block exception.
TEST_F(CopySearch, FindValuesFailures) {
  REALmemoryBlock mb = h().block(Bytes{1, 2, 3, 4, 5});
  REALarray values = h().uint8_array(Bytes{3});
  EXPECT_EQ(find_values(mb, nullptr, 0), 0);
  ExpectException("NilObjectException", "values array is nil");
  EXPECT_EQ(find_values(nullptr, nullptr, 0), 0);  // values first
  ExpectException("NilObjectException", "values array is nil");
  EXPECT_EQ(find_values(nullptr, values, 0), -1);
  ExpectException("NilObjectException", "Memoryblock is nil?");
  EXPECT_EQ(find_values(h().dataless_block(5), values, 0), -1);
  ExpectException("NilObjectException", "Memoryblock is nil?");
  EXPECT_EQ(find_values(mb, values, -1), 0);
  // The message names FindByteJQX although the call goes through the array method, so the expected
  // text must not be "corrected" to another name.
  ExpectException("OutOfBoundsException", Oob("offset", "FindByteJQX", -1, 4));
  EXPECT_EQ(find_values(mb, values, 5), 0);
  ExpectException("OutOfBoundsException", Oob("offset", "FindByteJQX", 5, 4));
  EXPECT_EQ(find_values(mb, h().uint8_array(Bytes{}), 5), 0);  // the offset before the array
  ExpectException("OutOfBoundsException", Oob("offset", "FindByteJQX", 5, 4));
  Bytes foreign = {3, 3, 3};
  // An unknown size counts as 0 here, so the highest offset is -1 and even offset 0 is refused.
  // The methods that take a count behave differently and accept the caller's range on such a
  // block.
  EXPECT_EQ(find_values(h().foreign_block(foreign.data()), values, 0), 0);
  ExpectException("OutOfBoundsException",
                  "The parameter offset to method FindByteJQX is too big. Range is 0 to -1, but "
                  "value is 0.");
}

// The probe passes on the host's layout under both version ranges, runs
// once, and logs only while Debugging is on.
class CopySearchVersions : public HostVersionTest {};

TEST_P(CopySearchVersions, FindValuesProbesTheArrayLayoutOnce) {
  auto find = h().method<int64_t(REALmemoryBlock, REALarray, int64_t)>("MemoryBlock", kFindValues);
  REALmemoryBlock mb = h().block(Bytes{4, 8, 15, 16, 23, 42});
  // Taking the log also empties it, so whatever was logged before this point cannot be counted as
  // the probe's output.
  h().take_log();
  h().set_debugging(true);
  // Both values occur, 16 at 3 and 42 at 5, and the lower position wins. This first call is also
  // the one that runs the probe, hence Debugging is switched on before it.
  EXPECT_EQ(find(mb, h().uint8_array(Bytes{42, 16}), 0), 3);
  ExpectNoException();
  const auto log = h().take_log();
  ASSERT_EQ(log.size(), 1u);
  // rfind with position 0 can match at the start of the string alone, so this tests for a prefix.
  EXPECT_EQ(log[0].rfind("JQX Debug: TestArray ", 0), 0u) << log[0];
  EXPECT_EQ(find(mb, h().uint8_array(Bytes{23}), 2), 4);
  ExpectNoException();
  // Debugging is still on, so an empty log shows that the second call did not probe again and was
  // not just silent.
  EXPECT_TRUE(h().take_log().empty());
}

INSTANTIATE_TEST_SUITE_P(Hosts, CopySearchVersions, ::testing::Values(2019.1, 2023.1),
                         HostVersionName);

// Arrays laid out where the probe does not look: the probe fails, and the
// values array counts as nil from then on.
class CopySearchForeignArrays : public HostTest {
 protected:
  // Options are supplied through this override so that the foreign layout is in force for the
  // tests of this fixture.
  host::Options options() const override {
    host::Options o;
    o.foreign_array_layout = true;
    return o;
  }
};

TEST_F(CopySearchForeignArrays, FindValuesReportsTheArrayAsNil) {
  auto find = h().method<int64_t(REALmemoryBlock, REALarray, int64_t)>("MemoryBlock", kFindValues);
  REALmemoryBlock mb = h().block(Bytes{1, 2, 3});
  h().take_log();
  // The array is real and its value is in the block at offset 1. The answer 0 with the nil
  // exception therefore comes from the failed probe and not from the data.
  EXPECT_EQ(find(mb, h().uint8_array(Bytes{2}), 0), 0);
  ExpectException("NilObjectException", "values array is nil");
  EXPECT_TRUE(h().take_log().empty());  // silent without Debugging
  h().set_debugging(true);
  EXPECT_EQ(find(mb, h().uint8_array(Bytes{2}), 0), 0);
  ExpectException("NilObjectException", "values array is nil");
  EXPECT_TRUE(h().take_log().empty());                   // not probed again
  // An empty array still gives -1 after a failed probe, because emptiness is decided before the
  // probe's answer is looked at. Swapping those two checks would turn this call into an exception.
  EXPECT_EQ(find(mb, h().uint8_array(Bytes{}), 0), -1);  // empty before the probe's answer
  ExpectNoException();
}

// This needs a test of its own: the probe runs once, so Debugging must be on before the first
// call, while the test above has its first call made without it.
TEST_F(CopySearchForeignArrays, AFailedProbeLogsWhileDebugging) {
  auto find = h().method<int64_t(REALmemoryBlock, REALarray, int64_t)>("MemoryBlock", kFindValues);
  REALmemoryBlock mb = h().block(Bytes{1, 2, 3});
  h().set_debugging(true);
  h().take_log();
  EXPECT_EQ(find(mb, h().uint8_array(Bytes{2}), 0), 0);
  ExpectException("NilObjectException", "values array is nil");
  const auto log = h().take_log();
  ASSERT_GE(log.size(), 2u);  // the probe's start and the check that failed
  EXPECT_EQ(log[0].rfind("JQX Debug: TestArray ", 0), 0u) << log[0];
}

// ---------------------------------------------------------------- single bytes

TEST_F(CopySearch, FindByteAndFindNotByteOnARange) {
  // The value is reduced to its low 8 bits: 256 acts as 0, while -1 and 511 act as 255. For
  // example, FindNotByteJQX(4, 3, 511) skips the two 255s at 4 and 5 and stops at the 3 at offset
  // 6. A count of zero or less is a quiet -1 for both searches, even for kMin.
  REALmemoryBlock mb = h().guarded_block(Bytes{0, 255, 7, 0, 255, 255, 3});
  struct Case {
    bool differ;
    int64_t srcOfs, numBytes, value, want;
  } cases[] = {
      {false, 0, 7, 256, 0},  // low 8 bits only: 256 is 0
      {false, 1, 6, 256, 3},  // offsets from the block's start
      {false, 0, 7, -1, 1},   // -1 is 255
      {false, 2, 1, 7, 2},   {false, 3, 4, 7, -1},    {false, 6, 1, 3, 6},  {false, 0, 0, 0, -1},
      {false, 0, -1, 0, -1}, {false, 0, kMin, 0, -1}, {true, 1, 2, -1, 2},  {true, 4, 2, 255, -1},
      {true, 4, 3, 511, 6},  {true, 0, 1, 0, -1},     {true, 0, 2, 256, 1}, {true, 0, 0, 9, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.differ ? "FindNotByteJQX(" : "FindByteJQX(") << c.srcOfs
                                      << ", " << c.numBytes << ", " << c.value << ")");
    const auto& fn = c.differ ? find_not_byte : find_byte;
    EXPECT_EQ(fn(mb, c.srcOfs, c.numBytes, c.value), c.want);
    ExpectNoException();
  }
  EXPECT_EQ(find_byte(nullptr, 0, 1, 0), -1);
  EXPECT_EQ(find_not_byte(h().dataless_block(7), 0, 1, 0), -1);
  ExpectNoException();
}

// A refused range gives the method's negative answer, -1 or False, plus an exception, so the
// return value alone does not tell a refusal from a miss. When both the offset and the count could
// be blamed, the offset is reported, as BytesZeroJQX(7, 1) shows.
TEST_F(CopySearch, RangeMethodsRefuseRangesOutsideTheBlock) {
  REALmemoryBlock mb = h().guarded_block(Bytes(7, 0));
  EXPECT_EQ(find_byte(mb, -1, 2, 0), -1);
  ExpectException("OutOfBoundsException", Oob("srcOfs", "FindByteJQX", -1, 6));
  EXPECT_EQ(find_byte(mb, 7, 1, 0), -1);
  ExpectException("OutOfBoundsException", Oob("srcOfs", "FindByteJQX", 7, 6));
  EXPECT_EQ(find_not_byte(mb, 5, 3, 1), -1);
  ExpectException("OutOfBoundsException", Oob("numBytes", "FindNotByteJQX", 3, 2));
  // 1 + kMax overflows, yet the reported limit is the ordinary 6 bytes left after offset 1. The
  // check has to compare the count with the remaining room and not form the end of the range
  // first.
  EXPECT_EQ(find_not_byte(mb, 1, kMax, 1), -1);
  ExpectException("OutOfBoundsException", Oob("numBytes", "FindNotByteJQX", kMax, 6));
  EXPECT_FALSE(bytes_zero(mb, 5, 6));
  ExpectException("OutOfBoundsException", Oob("numBytes", "BytesZeroJQX", 6, 2));
  EXPECT_FALSE(bytes_zero(mb, 7, 1));
  ExpectException("OutOfBoundsException", Oob("srcOfs", "BytesZeroJQX", 7, 6));
  REALmemoryBlock other = h().guarded_block(Bytes(3, 0));
  EXPECT_FALSE(bytes_equal(mb, 0, 4, other, 0));
  // The source has room for 7 bytes and the other block for 3, so the count is measured against
  // the smaller room.
  ExpectException("OutOfBoundsException", Oob("numBytes", "BytesEqualJQX", 4, 3));
  EXPECT_FALSE(bytes_equal(mb, 0, 2, other, 3));
  ExpectException("OutOfBoundsException", Oob("destOfs", "BytesEqualJQX", 3, 2));
  EXPECT_FALSE(bytes_equal(mb, 0, -1, other, 0));
  // A negative count is reported with the receiver's limit of 7, not with the 3 bytes of the other
  // block.
  ExpectException("OutOfBoundsException", Oob("numBytes", "BytesEqualJQX", -1, 7));
  // Unknown size: the range is the caller's, negative offsets included.
  Bytes text = {1, 2, 0, 4, 5, 6};
  // The block starts at the third byte of text, so offset -2 reaches text[0]. Three bytes from
  // there include the zero at block offset 0, while two bytes stop just before it.
  REALmemoryBlock foreign = h().foreign_block(text.data() + 2);
  EXPECT_EQ(find_byte(foreign, -2, 3, 0), 0);
  EXPECT_EQ(find_byte(foreign, -2, 2, 0), -1);
  EXPECT_EQ(find_not_byte(foreign, 0, 3, 0), 1);
  EXPECT_EQ(find_byte(foreign, 1, 3, 6), 3);
  ExpectNoException();
  EXPECT_EQ(find_byte(foreign, 1, kMax, 0), -1);  // an end past every address
  ExpectException("OutOfBoundsException", Oob("numBytes", "FindByteJQX", kMax, kMax - 1));
}

TEST_F(CopySearch, DatalessBlocksAnswerQuietlyWhateverTheRange) {
  // A block without bytes gives the nil answer before any range is judged,
  // even a range outside it.
  REALmemoryBlock none = h().dataless_block(4);
  REALmemoryBlock mb = h().guarded_block(Bytes(4, 0));
  EXPECT_EQ(find_byte(none, 3, 5, 0), -1);
  EXPECT_EQ(find_not_byte(none, -1, 2, 0), -1);
  // The offset and count are outside the block but not negative. BytesZeroJQX raises for negative
  // values even on a block without data, so such values would break the expectation of no
  // exception here.
  EXPECT_FALSE(bytes_zero(none, 2, 9));
  EXPECT_FALSE(bytes_equal(none, 0, 9, mb, 0));
  EXPECT_FALSE(bytes_equal(mb, 0, 2, none, 7));
  copy_blocks(mb, 0, 9, none, 0);
  copy_blocks(none, 5, 1, mb, 0);
  ExpectNoException();
  EXPECT_BYTES_EQ(h().bytes(mb), Bytes(4, 0));
}

// ---------------------------------------------------------------- zeros

TEST_F(CopySearch, BytesZeroAtEveryAlignment) {
  // Zeros in [s, s + n) between non-zero bytes; with the guard before, s is
  // the start's alignment, with the guard after, s + n + 1 decides it.
  for (host::Guard g : {host::Guard::Before, host::Guard::After}) {
    for (int64_t s = 0; s < 16; ++s) {
      for (int64_t n = 0; n <= 40; ++n) {
        // The layout is s leading bytes, n zeros and one closing byte. Where s is not 0, the byte
        // just before the range is 1, and the closing byte is 0x80, so a scan that starts too
        // early or runs too far answers False for a range that is all zero.
        Bytes b(static_cast<size_t>(s + n + 1), 0);
        if (s > 0) b[static_cast<size_t>(s - 1)] = 1;
        b.back() = 0x80;
        REALmemoryBlock mb = h().guarded_block(b, g);
        EXPECT_TRUE(bytes_zero(mb, s, n)) << s << ", " << n;
        if (n > 0) {
          // Extending the count by one takes in the closing 0x80, which shows that the last byte
          // of a range is really examined.
          EXPECT_FALSE(bytes_zero(mb, s, n + 1)) << s << ", " << n;
          // One set bit anywhere in the range.
          for (int64_t k = 0; k < n; ++k) {
            // The bit moves with k, so every bit position within a byte gets its turn once n
            // reaches 8. The byte is cleared again afterwards so that the next k is tested alone.
            h().data(mb)[s + k] = static_cast<uint8_t>(1u << (k % 8));
            EXPECT_FALSE(bytes_zero(mb, s, n)) << s << ", " << n << " at " << k;
            h().data(mb)[s + k] = 0;
          }
        }
        h().release(mb);
      }
    }
  }
  ExpectNoException();
}

// The calls pin down an order: a nil block gives False quietly even for offset and count -1, then
// a negative offset raises, then a negative count, and after that a block without data gives
// False. Unlike the other range methods, the negative cases use short fixed messages.
TEST_F(CopySearch, BytesZeroFailures) {
  REALmemoryBlock mb = h().block(Bytes(4, 0));
  EXPECT_TRUE(bytes_zero(mb, 4, 0));  // count 0 at the end
  // Offset 9 lies beyond the 4 bytes, but with count 0 the range is empty and counts as all zero.
  EXPECT_TRUE(bytes_zero(mb, 9, 0));  // touches nothing
  EXPECT_FALSE(bytes_zero(nullptr, -1, -1));
  EXPECT_FALSE(bytes_zero(nullptr, 0, 1));
  EXPECT_FALSE(bytes_zero(h().dataless_block(4), 0, 1));
  ExpectNoException();
  EXPECT_FALSE(bytes_zero(mb, -1, -1));
  ExpectException("OutOfBoundsException", "source offset < 0");
  EXPECT_FALSE(bytes_zero(mb, 0, -1));
  ExpectException("OutOfBoundsException", "length < 0");
  EXPECT_FALSE(bytes_zero(h().dataless_block(4), kMin, 0));  // offsets before data
  ExpectException("OutOfBoundsException", "source offset < 0");
  Bytes text = {0, 0, 0, 9};
  EXPECT_TRUE(bytes_zero(h().foreign_block(text.data()), 0, 3));
  EXPECT_FALSE(bytes_zero(h().foreign_block(text.data()), 1, 3));
  ExpectNoException();
}

// ---------------------------------------------------------------- equality

TEST_F(CopySearch, BytesEqualComparesTwoRanges) {
  // The 36 characters are all different, so a comparison shifted by a single byte fails at its
  // first byte. That is why offset 2 in the other block is equal for n == 0 alone.
  const Bytes pattern = B("0123456789abcdefghijklmnopqrstuvwxyz");
  REALmemoryBlock a = h().guarded_block(pattern);
  Bytes shifted = B("...");
  shifted.insert(shifted.end(), pattern.begin(), pattern.end());
  REALmemoryBlock b = h().guarded_block(shifted, host::Guard::Before);
  for (int64_t n = 0; n <= 36; ++n) {
    EXPECT_TRUE(bytes_equal(a, 0, n, b, 3)) << n;
    EXPECT_EQ(bytes_equal(a, 0, n, b, 2), n == 0) << n;
  }
  for (size_t k = 0; k < pattern.size(); ++k) {
    h().data(b)[3 + k] ^= 0x40;
    EXPECT_FALSE(bytes_equal(a, 0, 36, b, 3)) << k;
    // The changed byte is the first one after this shorter range, so the answer must stay True.
    // Together with the line above, this shows that a difference counts exactly when it is inside
    // the range.
    EXPECT_TRUE(bytes_equal(a, 0, static_cast<int64_t>(k), b, 3)) << k;
    h().data(b)[3 + k] ^= 0x40;
  }
  REALmemoryBlock ones = h().block(Bytes(5, 1));
  EXPECT_TRUE(bytes_equal(ones, 0, 4, ones, 1));  // overlapping ranges of one block
  // With count 0 neither offset is judged, so 99 and -5 are accepted. The nil and dataless checks
  // still come first, as the calls below give False with the same count.
  EXPECT_TRUE(bytes_equal(a, 99, 0, b, -5));      // count 0
  EXPECT_FALSE(bytes_equal(nullptr, 0, 0, b, 0));
  EXPECT_FALSE(bytes_equal(a, 0, 0, nullptr, 0));
  EXPECT_FALSE(bytes_equal(h().dataless_block(3), 0, 0, b, 0));
  EXPECT_FALSE(bytes_equal(a, 0, 0, h().dataless_block(3), 0));
  ExpectNoException();
}

// ---------------------------------------------------------------- copies

TEST_F(CopySearch, CopiesWithinABlockAreOverlapSafe) {
  const Bytes ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const Bytes forward = {1, 2, 1, 2, 3, 4, 5, 6, 7, 8};
  const Bytes backward = {3, 4, 5, 6, 7, 8, 9, 10, 9, 10};
  REALmemoryBlock mb = h().guarded_block(ten);
  copy_within(mb, 0, 8, 2);
  EXPECT_BYTES_EQ(h().bytes(mb), forward);
  // The block is put back before the next copy, since each expected result assumes the bytes 1 to
  // 10.
  std::memcpy(h().data(mb), ten.data(), 10);
  copy_within(mb, 2, 8, 0);
  EXPECT_BYTES_EQ(h().bytes(mb), backward);
  std::memcpy(h().data(mb), ten.data(), 10);
  copy_blocks(mb, 0, 8, mb, 2);
  EXPECT_BYTES_EQ(h().bytes(mb), forward);
  std::memcpy(h().data(mb), ten.data(), 10);
  to_ptr(mb, 2, 8, h().data(mb));  // a pointer into the block itself
  EXPECT_BYTES_EQ(h().bytes(mb), backward);
  std::memcpy(h().data(mb), ten.data(), 10);
  from_ptr(mb, h().data(mb), 8, 2);
  EXPECT_BYTES_EQ(h().bytes(mb), forward);
  std::memcpy(h().data(mb), ten.data(), 10);
  // The handle's pointer leads into the block itself, so the method cannot rely on a handle being
  // separate memory. The same variable then serves as the source of the opposite copy.
  void* inside = h().data(mb) + 2;
  to_handle(mb, 0, 8, HandleOf(&inside));
  EXPECT_BYTES_EQ(h().bytes(mb), forward);
  std::memcpy(h().data(mb), ten.data(), 10);
  from_handle(mb, HandleOf(&inside), 8, 0);
  EXPECT_BYTES_EQ(h().bytes(mb), backward);
  ExpectNoException();
}

// Lengths on both sides of where the copies change loops: the C library's
// below 2 KiB, the plugin's own through the first level's cache where the
// processor's string instructions lose to its vectors, the C library's above.
TEST_F(CopySearch, LongCopiesMatchMemmoveWhereverTheLoopChanges) {
  const size_t half_l1 = jqx::simd::CacheBytes(1) / 2;
  std::vector<size_t> lengths = {2047, 2048, 2049, 4096 + 37, 9001};
  // The added lengths sit just below, at and just above half the first-level cache. They are left
  // out when that half is 2048 or less, where the fixed lengths already lie around or beyond it.
  if (half_l1 > 2048) lengths.insert(lengths.end(), {half_l1 - 1, half_l1, half_l1 + 1});
  for (size_t n : lengths) {
    // The 300 spare bytes hold the largest shifts in both directions: with shift -257 the source
    // starts at 257 and the destination at 0, and with shift 33 the destination ends at n + 33.
    const Bytes src = Random(n + 300, static_cast<uint32_t>(n));
    for (int64_t shift : {-257, -1, 1, 33}) {
      SCOPED_TRACE(testing::Message() << "length " << n << ", destination at source + " << shift);
      REALmemoryBlock mb = h().guarded_block(src);
      const int64_t from = shift < 0 ? 257 : 0;
      copy_within(mb, from, static_cast<int64_t>(n), from + shift);
      Bytes want = src;
      std::memmove(want.data() + from + shift, want.data() + from, n);
      ASSERT_BYTES_EQ(h().bytes(mb), want);
      h().release(mb);
    }
    SCOPED_TRACE(testing::Message() << "length " << n << " between blocks");
    REALmemoryBlock a = h().guarded_block(src);
    // The destination ends exactly at offset 3 + n, the block's last byte, and the three bytes
    // before it keep 0xEE, so a copy that starts early changes the result.
    REALmemoryBlock b = h().guarded_block(Bytes(n + 3, 0xEE), host::Guard::Before);
    copy_blocks(a, 5, static_cast<int64_t>(n), b, 3);
    Bytes want(3, 0xEE);
    want.insert(want.end(), src.begin() + 5, src.begin() + 5 + static_cast<ptrdiff_t>(n));
    ASSERT_BYTES_EQ(h().bytes(b), want);
    h().release(a);
    h().release(b);
  }
  ExpectNoException();
}

TEST_F(CopySearch, CopiesBetweenBlocksAndMemory) {
  REALmemoryBlock src = h().guarded_block(Bytes{1, 2, 3, 4, 5});
  REALmemoryBlock dst = h().guarded_block(Bytes(6, 0), host::Guard::Before);
  copy_blocks(src, 1, 4, dst, 2);
  EXPECT_BYTES_EQ(h().bytes(dst), (Bytes{0, 0, 2, 3, 4, 5}));
  // The 0xEE bytes on both sides of the two copied ones show a write outside the requested range.
  Bytes out(4, 0xEE);
  to_ptr(src, 3, 2, out.data() + 1);
  EXPECT_BYTES_EQ(out, (Bytes{0xEE, 4, 5, 0xEE}));
  Bytes in = {9, 8, 7};
  from_ptr(dst, in.data(), 3, 3);
  EXPECT_BYTES_EQ(h().bytes(dst), (Bytes{0, 0, 2, 9, 8, 7}));
  void* target = out.data();
  to_handle(src, 0, 3, HandleOf(&target));
  EXPECT_BYTES_EQ(out, (Bytes{1, 2, 3, 0xEE}));
  void* source = in.data() + 1;
  from_handle(dst, HandleOf(&source), 2, 0);
  EXPECT_BYTES_EQ(h().bytes(dst), (Bytes{8, 7, 2, 9, 8, 7}));
  // Blocks of unknown size take the caller's range.
  Bytes foreign = {0, 0, 0, 0};
  copy_blocks(src, 0, 3, h().foreign_block(foreign.data()), 1);
  EXPECT_BYTES_EQ(foreign, (Bytes{0, 1, 2, 3}));
  // The block starts at the third byte of foreign, so offset -2 names its first byte. Copying 0 1
  // from there to block offset 0 turns 0 1 2 3 into 0 1 0 1.
  copy_within(h().foreign_block(foreign.data() + 2), -2, 2, 0);
  EXPECT_BYTES_EQ(foreign, (Bytes{0, 1, 0, 1}));
  ExpectNoException();
}

// Missing blocks, nil pointers, a zero handle and a handle whose pointer is nil all make a copy a
// quiet no-op, with no exception. A count of 0 does the same before the offsets 9 and -9 are
// judged.
TEST_F(CopySearch, CopiesThatDoNothing) {
  const Bytes five = {1, 2, 3, 4, 5};
  REALmemoryBlock mb = h().guarded_block(five);
  Bytes out(5, 0);
  void* nil = nullptr;
  copy_within(mb, 9, 0, -9);  // count 0 touches nothing
  copy_within(nullptr, 0, 2, 1);
  copy_within(h().dataless_block(5), 0, 2, 1);
  copy_blocks(mb, 0, 2, nullptr, 0);
  copy_blocks(nullptr, 0, 2, mb, 0);
  copy_blocks(mb, 0, 2, h().dataless_block(5), 0);
  to_ptr(mb, 0, 2, nullptr);
  from_ptr(mb, nullptr, 2, 0);
  to_handle(mb, 0, 2, 0);
  to_handle(mb, 0, 2, HandleOf(&nil));
  from_handle(mb, 0, 2, 0);
  from_handle(mb, HandleOf(&nil), 2, 0);
  to_ptr(nullptr, 0, 2, out.data());
  EXPECT_BYTES_EQ(h().bytes(mb), five);
  EXPECT_BYTES_EQ(out, Bytes(5, 0));
  ExpectNoException();
}

// Besides the messages, the checks at the end show that a refused copy moves nothing at all: it is
// not shortened to the part that would fit.
TEST_F(CopySearch, CopiesRefuseRangesOutsideTheBlock) {
  const Bytes ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  REALmemoryBlock mb = h().guarded_block(ten);
  REALmemoryBlock small = h().guarded_block(Bytes(3, 0));
  Bytes out(16, 0);
  void* target = out.data();
  // The source has room for 10 bytes and the destination, starting at 3, for 7, so the smaller
  // number is the reported limit.
  copy_within(mb, 0, 8, 3);
  ExpectException("OutOfBoundsException", Oob("numBytes", "CopyBytesJQX", 8, 7));
  copy_within(mb, -1, 2, 0);
  ExpectException("OutOfBoundsException", Oob("srcOfs", "CopyBytesJQX", -1, 9));
  copy_within(mb, 0, -1, 0);
  ExpectException("OutOfBoundsException", Oob("numBytes", "CopyBytesJQX", -1, 10));
  copy_blocks(mb, 0, 4, small, 0);
  ExpectException("OutOfBoundsException", Oob("numBytes", "CopyBytesJQX", 4, 3));
  copy_blocks(mb, 0, 1, small, kMin);
  ExpectException("OutOfBoundsException", Oob("destOfs", "CopyBytesJQX", kMin, 2));
  to_ptr(mb, 9, 2, out.data());
  ExpectException("OutOfBoundsException", Oob("numBytes", "CopyBytesToMacPtrJQX", 2, 1));
  from_ptr(mb, out.data(), kMax, 1);
  ExpectException("OutOfBoundsException", Oob("numBytes", "CopyBytesFromMacPtrJQX", kMax, 9));
  to_handle(mb, 10, 1, HandleOf(&target));
  ExpectException("OutOfBoundsException", Oob("srcOfs", "CopyBytesToMacHandleJQX", 10, 9));
  from_handle(mb, HandleOf(&target), 11, 0);
  ExpectException("OutOfBoundsException", Oob("numBytes", "CopyBytesFromMacHandleJQX", 11, 10));
  // A negative count is refused on a block of unknown size too.
  Bytes foreign(4, 0);
  copy_within(h().foreign_block(foreign.data()), 0, -4, 2);
  ExpectException("OutOfBoundsException", Oob("numBytes", "CopyBytesJQX", -4, kMax - 1));
  EXPECT_BYTES_EQ(h().bytes(mb), ten);
  EXPECT_BYTES_EQ(h().bytes(small), Bytes(3, 0));
  EXPECT_BYTES_EQ(out, Bytes(16, 0));
  EXPECT_BYTES_EQ(foreign, Bytes(4, 0));
}

// Two ranges at every pair of start offsets 0..15 and every length 0..80,
// against byte loops: equality (and one differing byte), copies between two
// blocks, and overlapping copies within one block.
TEST_F(CopySearch, TwoRangeMethodsAtEveryAlignment) {
  // The largest offset is 15 and the largest length 80, so a range ends at 95 at the latest and
  // fits in these 96 bytes.
  constexpr int64_t kSpan = 16 + 80;
  Bytes base(kSpan);
  // 37 is odd, so multiples of it repeat modulo 256 only after 256 steps and all 96 bytes differ.
  // A copy or comparison from the wrong offset therefore cannot pass by chance.
  for (int64_t i = 0; i < kSpan; ++i) base[size_t(i)] = static_cast<uint8_t>(i * 37 + 11);
  REALmemoryBlock a = h().guarded_block(base);
  REALmemoryBlock b = h().guarded_block(base, host::Guard::Before);
  for (int64_t x = 0; x < 16; ++x) {
    for (int64_t y = 0; y < 16; ++y) {
      for (int64_t n = 0; n <= 80; ++n) {
        SCOPED_TRACE(::testing::Message() << "offsets " << x << ", " << y << " length " << n);
        // b holds a's bytes from x at y.
        Bytes other = base;
        for (int64_t i = 0; i < n; ++i) other[size_t(y + i)] = base[size_t(x + i)];
        std::memcpy(h().data(b), other.data(), other.size());
        ASSERT_TRUE(bytes_equal(a, x, n, b, y));
        if (n > 0) {
          // The changed position reduces to x * 7 modulo n, so it stays inside the range and moves
          // with the offset. For x 3 and n 10 it is (21 + 10) % 10 = 1.
          h().data(b)[y + (x * 7 + n) % n] ^= 1;
          ASSERT_FALSE(bytes_equal(a, x, n, b, y));
        }
        // Copy a's range into b as it was.
        std::memcpy(h().data(b), base.data(), base.size());
        copy_blocks(a, x, n, b, y);
        Bytes want = base;
        // Reading from the untouched base, not from want, gives the result of a copy through a
        // temporary buffer. The same expectation then holds for the copy within b, whose ranges
        // may overlap.
        for (int64_t i = 0; i < n; ++i) want[size_t(y + i)] = base[size_t(x + i)];
        ASSERT_BYTES_EQ(h().bytes(b), want);
        // Within one block, as through a temporary buffer.
        std::memcpy(h().data(b), base.data(), base.size());
        copy_within(b, x, n, y);
        ASSERT_BYTES_EQ(h().bytes(b), want);
      }
    }
  }
  ExpectNoException();
}

// ---------------------------------------------------------------- guarded sweep

// Offsets and counts around every edge of a block of n bytes.
std::vector<int64_t> Edges(int64_t n) {
  // For small n some entries coincide, such as n / 2 and n - 1 at size 1, which merely repeats a
  // case. Pairing these values as offset and count gives sums that overflow as well as ranges that
  // end just before, at and just after the block's end.
  return {kMin, kMin + 1, -n - 1, -2, -1, 0, 1, n / 2, n - 1, n, n + 1, 2 * n, kMax - 1, kMax};
}

// Fewer, for the target's offset and length.
std::vector<int64_t> FewEdges(int64_t n) { return {kMin, -1, 0, 1, n - 1, n, n + 1, kMax}; }

// Every method on guarded blocks (the guard after and before the bytes) of
// sizes up to 17 with offsets and counts from Edges: nothing outside the block
// is touched (a fault ends the test), and each call does exactly what the
// range rule and the element rule say.
class CopySearchSweep : public CopySearch, public ::testing::WithParamInterface<host::Guard> {
 protected:
  // Every third byte is 0 and the others run through 1 to 5 by position, so nine bytes read 1 2 0
  // 4 5 0 2 3 0. Sizes 1 and 2 contain no zero, which gives the search for 0 a miss on a full
  // range.
  Bytes Content(int64_t n) {
    Bytes b(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
      b[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 3 == 2 ? 0 : 1 + i % 5);
    return b;
  }
  // Taking the exception also clears it, so this has to follow each call whose outcome matters.
  // Otherwise an exception left from one call would be blamed on the next.
  bool Raised() {
    auto e = h().take_exception();
    if (e) {
      EXPECT_EQ(e->cls, "OutOfBoundsException") << e->message;
    }
    return e.has_value();
  }
};

TEST_P(CopySearchSweep, FindsAndZeros) {
  for (int64_t n = 1; n <= 17; ++n) {
    const Bytes content = Content(n);
    REALmemoryBlock mb = h().guarded_block(content, GetParam());
    REALmemoryBlock other = h().guarded_block(content, GetParam());
    for (int64_t ofs : Edges(n)) {
      for (int64_t count : Edges(n)) {
        SCOPED_TRACE(::testing::Message() << "size " << n << " ofs " << ofs << " count " << count);
        const bool inside = count == 0 || jqx_ref::RangeAccepted(n, ofs, count);
        // The reference pointer is moved only for an accepted, non-empty range. With an offset
        // such as kMax the sum would not be a valid pointer, so refused cases keep the start and a
        // length of 0.
        const uint8_t* p = content.data() + (inside && count > 0 ? ofs : 0);
        const auto len = static_cast<size_t>(inside && count > 0 ? count : 0);
        auto found = [&](size_t r) { return r == jqx_ref::kNone ? -1 : ofs + int64_t(r); };
        // For the byte searches a negative count is a quiet -1, so an exception is expected only
        // when the count is positive and the range does not fit. The methods further down do raise
        // for negative counts.
        const bool searched = count > 0;
        EXPECT_EQ(find_byte(mb, ofs, count, 0),
                  searched && inside ? found(jqx_ref::FindByte(p, len, 0)) : -1);
        EXPECT_EQ(Raised(), searched && !inside);
        EXPECT_EQ(find_not_byte(mb, ofs, count, 1),
                  searched && inside ? found(jqx_ref::FindNotByte(p, len, 1)) : -1);
        EXPECT_EQ(Raised(), searched && !inside);
        const bool zero = bytes_zero(mb, ofs, count);
        // Raised() would discard the message, and here it matters: a negative offset or count has
        // its own text, with the offset taking precedence.
        auto e = h().take_exception();
        if (ofs < 0 || count < 0) {
          ASSERT_TRUE(e);
          EXPECT_EQ(e->message, ofs < 0 ? "source offset < 0" : "length < 0");
          EXPECT_FALSE(zero);
        } else {
          EXPECT_EQ(e.has_value(), !inside);
          EXPECT_EQ(zero, inside && jqx_ref::AllZero(p, len));
        }
        // Both blocks hold the same bytes and are compared at the same offset, so the answer is
        // True exactly when the range is accepted or the count is 0.
        EXPECT_EQ(bytes_equal(mb, ofs, count, other, ofs), inside);
        EXPECT_EQ(Raised(), !inside);
        // Now the block's start is compared with the bytes at ofs, so both ranges must be accepted
        // and the contents decide. The order of the conditions keeps memcmp away from refused
        // ranges.
        EXPECT_EQ(bytes_equal(mb, 0, count, other, ofs),
                  count == 0 || (jqx_ref::RangeAccepted(n, 0, count) && inside &&
                                 std::memcmp(content.data(), p, len) == 0));
        // The exception is dropped unchecked so that it cannot reach the next round's first
        // Raised().
        h().take_exception();
      }
    }
    EXPECT_BYTES_EQ(h().bytes(mb), content);
    EXPECT_BYTES_EQ(h().bytes(other), content);
    h().release(mb);
    h().release(other);
  }
}

TEST_P(CopySearchSweep, Copies) {
  // Three nested lists of 14 edges make 2744 combinations per size, so this sweep takes selected
  // sizes instead of all up to 17.
  for (int64_t n : {1, 2, 3, 7, 8, 9, 16, 17}) {
    const Bytes content = Content(n);
    REALmemoryBlock mb = h().guarded_block(content, GetParam());
    REALmemoryBlock dst = h().guarded_block(Bytes(static_cast<size_t>(n), 0xEE), GetParam());
    for (int64_t src : Edges(n)) {
      for (int64_t count : Edges(n)) {
        for (int64_t dest : Edges(n)) {
          SCOPED_TRACE(::testing::Message()
                       << "size " << n << " src " << src << " count " << count << " dest " << dest);
          // One condition predicts everything that follows: if it holds, the bytes move and
          // nothing is raised; if not, the contents stay as they were, and an exception is due
          // unless the count is 0.
          const bool moves = count != 0 && jqx_ref::RangeAccepted(n, src, count) &&
                             jqx_ref::RangeAccepted(n, dest, count);
          Bytes want = content;
          if (moves)
            std::memmove(want.data() + dest, want.data() + src, static_cast<size_t>(count));
          copy_within(mb, src, count, dest);
          EXPECT_EQ(Raised(), count != 0 && !moves);
          EXPECT_BYTES_EQ(h().bytes(mb), want);
          // The source block is restored before the copy between blocks, because want2 is built
          // from the original content.
          std::memcpy(h().data(mb), content.data(), content.size());
          Bytes want2(static_cast<size_t>(n), 0xEE);
          if (moves)
            std::memcpy(want2.data() + dest, content.data() + src, static_cast<size_t>(count));
          copy_blocks(mb, src, count, dst, dest);
          EXPECT_EQ(Raised(), count != 0 && !moves);
          EXPECT_BYTES_EQ(h().bytes(dst), want2);
          std::memset(h().data(dst), 0xEE, static_cast<size_t>(n));
        }
        // One end raw memory: only the block's range is checked.
        Bytes raw(static_cast<size_t>(n), 0xAA);
        const bool moves = count != 0 && jqx_ref::RangeAccepted(n, src, count);
        to_ptr(mb, src, count, raw.data());
        EXPECT_EQ(Raised(), count != 0 && !moves);
        if (moves) {
          EXPECT_EQ(std::memcmp(raw.data(), content.data() + src, size_t(count)), 0);
        }
        // This copies back what to_ptr has just taken from the same offset, so the block must
        // equal content whether the copy took place or was refused. The handle pair below repeats
        // the round trip.
        from_ptr(mb, raw.data(), count, src);
        EXPECT_EQ(Raised(), count != 0 && !moves);
        EXPECT_BYTES_EQ(h().bytes(mb), content);
        void* handle_target = raw.data();
        to_handle(mb, src, count, HandleOf(&handle_target));
        EXPECT_EQ(Raised(), count != 0 && !moves);
        from_handle(mb, HandleOf(&handle_target), count, src);
        EXPECT_EQ(Raised(), count != 0 && !moves);
        EXPECT_BYTES_EQ(h().bytes(mb), content);
      }
    }
    h().release(mb);
    h().release(dst);
  }
}

TEST_P(CopySearchSweep, Sequences) {
  for (int64_t n = 1; n <= 9; ++n) {
    const Bytes content = Content(n);
    REALmemoryBlock mb = h().guarded_block(content, GetParam());
    for (int64_t t : {1, 2, 4}) {
      const Bytes pattern(content.end() - t < content.begin() ? content.begin() : content.end() - t,
                          content.end());
      // The pattern is the last t bytes of the content, or all of it when the content is shorter,
      // so this length can be smaller than t. The offsets and lengths below must be built from it
      // and not from t.
      const auto tn = static_cast<int64_t>(pattern.size());
      REALmemoryBlock target = h().guarded_block(pattern, GetParam());
      REALstring text = h().string(std::string(pattern.begin(), pattern.end()), 0);
      for (int64_t src : FewEdges(n)) {
        for (int64_t max : FewEdges(n)) {
          SCOPED_TRACE(::testing::Message() << "size " << n << " src " << src << " max " << max);
          // The reference result includes the refusals, so -2, -1 and real offsets are all
          // compared in one expectation.
          EXPECT_EQ(find_string(mb, src, max, text),
                    jqx_ref::SearchRange(content, true, src, max, pattern.data(), tn));
          for (int64_t tofs : FewEdges(tn)) {
            for (int64_t tlen : FewEdges(tn)) {
              // The reference first resolves targOfs and targLen to a start and length within the
              // pattern. If it rejects them, the answer is -2 whatever the receiver's range is;
              // otherwise the receiver's range is judged with that part as the pattern.
              int64_t start = 0, len = 0;
              const int64_t want =
                  jqx_ref::TargetPattern(tn, true, tofs, tlen, &start, &len)
                      ? jqx_ref::SearchRange(content, true, src, max, pattern.data() + start, len)
                      : -2;
              EXPECT_EQ(find_bytes(mb, src, max, target, tofs, tlen), want)
                  << "targOfs " << tofs << " targLen " << tlen;
            }
          }
        }
      }
      h().release(target);
      h().release(text);
    }
    h().release(mb);
  }
  // A single check at the end is enough: the sequence searches report all their refusals through
  // the return value, so no combination may have left an exception.
  ExpectNoException();
}

// With the guard after the bytes a load past the end faults, and with the guard before them a load
// ahead of the start does. One block placement cannot show both, so the sweeps run twice.
INSTANTIATE_TEST_SUITE_P(Guards, CopySearchSweep,
                         ::testing::Values(host::Guard::After, host::Guard::Before),
                         [](const auto& info) {
                           return std::string(info.param == host::Guard::After ? "After"
                                                                               : "Before");
                         });

}  // namespace
