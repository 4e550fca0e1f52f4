// Views of host strings and blocks, new blocks and strings from bytes: the
// static library's helpers bound to a host, and the two globals through it.
#include "frame/marshal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frame/errors.h"
#include "frame/glue.h"
#include "frame/plugin_state.h"
#include "frame_support.h"
#include "plugin/declarations.h"
#include "support/bytes.h"
#include "support/host_test.h"

namespace {

class StaticMarshalTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    frame_test::BindStaticPlugin(h());
  }
  // The balance is checked after every call, so a function that returns a new reference must have
  // it adopted by the test inside f.
  void Call(const std::function<void()>& f) {
    frame_test::CheckedCall(h(), f);
    EXPECT_TRUE(h().balanced());
  }
  // What a built string holds; the test takes the plugin's reference to it.
  struct Built {
    // Tells a null string from one that was built but holds no bytes.
    bool nil = true;
    std::string bytes;
    uint32_t encoding = 0;
  };
  // The string is adopted inside the call, before the balance check, or its reference would count
  // as one the plugin left behind. Bytes and encoding are copied out before the release, so the
  // result does not depend on the string's life.
  Built Build(const void* bytes, int64_t count, uint32_t encoding) {
    REALstring s = nullptr;
    Call([&] {
      s = REALBuildUnicodeString(bytes, count, encoding);
      if (s != nullptr) h().adopt(s);
    });
    Built b;
    if (s == nullptr) return b;
    b.nil = false;
    b.bytes = h().string_bytes(s);
    b.encoding = h().encoding(s);
    h().release(s);
    return b;
  }
  // The reference passes to the test, which releases the block when done; a refused or failed
  // build comes back as null.
  REALmemoryBlock BuildBlock(const void* bytes, int64_t count) {
    REALmemoryBlock b = nullptr;
    Call([&] {
      b = REALBuildMemoryblock(bytes, count);
      if (b != nullptr) h().adopt(b);
    });
    return b;
  }
  // Also undoes the direct changes that tests below make to the version and the debugging switch.
  frame_test::FrameStateGuard guard_;
};

// Each rbData holds a reference for as long as it lives. The views die when the lambda returns, so
// the balance check in Call then shows that they gave their references back.
TEST_F(StaticMarshalTest, DataViews) {
  // \xE9 is one byte in this encoding, which makes 4 bytes in all; converted to UTF-8 it would
  // take two and the length would be 5.
  REALstring s = h().string("abc\xE9", kREALTextEncodingWindowsLatin1);
  REALstring empty = h().string("");
  REALmemoryBlock b = h().block({1, 2, 3, 4, 5});
  REALmemoryBlock dataless = h().dataless_block(16);
  uint8_t foreign[4] = {9, 8, 7, 6};
  REALmemoryBlock over = h().foreign_block(foreign);
  Call([&] {
    rbData none(static_cast<REALstring>(nullptr));
    EXPECT_EQ(none.data(), nullptr);
    EXPECT_EQ(none.length(), 0);
    rbData noBlock(static_cast<REALmemoryBlock>(nullptr));
    EXPECT_EQ(noBlock.data(), nullptr);
    EXPECT_EQ(noBlock.length(), 0);
    EXPECT_EQ(h().plugin_references(), 0);

    rbData str(s);
    EXPECT_EQ(str.string(), s);
    // An ASSERT, since the memcmp below reads 4 bytes; on failure it leaves only the lambda, not
    // the test.
    ASSERT_EQ(str.length(), 4);
    EXPECT_EQ(std::memcmp(str.data(), "abc\xE9", 4), 0) << "stored bytes, not converted";
    rbData blk(b);
    EXPECT_EQ(blk.block(), b);
    EXPECT_EQ(blk.data(), h().data(b));
    EXPECT_EQ(blk.length(), 5);
    rbData noAddress(dataless);
    EXPECT_EQ(noAddress.data(), nullptr);
    EXPECT_EQ(noAddress.length(), 0) << "no address, no length";
    rbData unknownSize(over);
    EXPECT_EQ(unknownSize.data(), foreign);
    EXPECT_EQ(unknownSize.length(), 0);
    rbData nothing(empty);
    EXPECT_NE(nothing.data(), nullptr);
    EXPECT_EQ(nothing.length(), 0);
    // The five are str, blk, noAddress, unknownSize and nothing. The two views of null hold none,
    // as the count of 0 above shows.
    EXPECT_EQ(h().plugin_references(), 5) << "one reference per view";
  });
}

// A count of zero or less and a null address are refused quietly with null. Only a failed creation
// raises, and its message gives the size asked for.
TEST_F(StaticMarshalTest, BuildMemoryblock) {
  const uint8_t bytes[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(BuildBlock(bytes, 0), nullptr);
  EXPECT_EQ(BuildBlock(bytes, -1), nullptr);
  EXPECT_EQ(BuildBlock(nullptr, 5), nullptr);
  EXPECT_FALSE(h().exception_pending());

  REALmemoryBlock b = BuildBlock(bytes, 5);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(h().bytes(b), (Bytes{1, 2, 3, 4, 5}));
  // A different address shows that the block has its own copy of the bytes.
  EXPECT_NE(h().data(b), bytes);
  h().release(b);

  for (bool debugging : {false, true}) {
    SCOPED_TRACE(debugging);
    DebuggingEnabled.store(debugging);
    // Armed anew in each round, because the failure covers one creation. The exception must be the
    // same with debugging on or off; only the log line depends on the switch.
    h().fail_creation(1);
    EXPECT_EQ(BuildBlock(bytes, 5), nullptr);
    EXPECT_TRUE(TookException("OutOfMemoryException",
                              "Failed to allocate a memoryblock with 5 bytes in size."));
    if (debugging) {
      EXPECT_EQ(h().take_log(),
                std::vector<std::string>{"JQX Debug: Error: Failed to allocate memoryblock 5"});
    } else {
      EXPECT_TRUE(h().take_log().empty());
    }
  }
}

struct StringCase {
  const char* name;
  // A std::string with an explicit length, because the UTF-16 case contains zero bytes that would
  // end a C string.
  std::string bytes;
  uint32_t encoding;
  std::string want_bytes;
  uint32_t want_encoding;
};

// Pure ASCII bytes in the single-byte encodings, or under 0xFFFF, come out marked 0x600, while a
// byte above 0x7F keeps the encoding given. UTF-16 is converted: the little-endian units 68 00 and
// E9 00 become h and C3 A9, so 4 bytes turn into 3.
TEST_F(StaticMarshalTest, BuildUnicodeStringEncodings) {
  const uint32_t kUTF8 = kREALTextEncodingUTF8;
  const StringCase cases[] = {
      {"ascii as MacRoman", "abc", 0, "abc", 0x600},
      {"ascii as Latin 1", "abc", 0x201, "abc", 0x600},
      {"ascii as Windows Latin 1", "abc", 0x500, "abc", 0x600},
      {"ascii as unknown", "abc", 0xFFFF, "abc", 0x600},
      {"non-ascii keeps Windows Latin 1", "caf\xE9", 0x500, "caf\xE9", 0x500},
      {"non-ascii keeps MacRoman", "caf\x8E", 0, "caf\x8E", 0},
      {"UTF-8 stays UTF-8", "abc", kUTF8, "abc", kUTF8},
      {"ASCII stays ASCII", "abc", 0x600, "abc", 0x600},
      {"UTF-16 becomes UTF-8", std::string("h\0\xE9\0", 4), 0x100, "h\xC3\xA9", kUTF8},
  };
  for (double version : {2019.1, 2011.4}) {
    // Changes only the version the library believes in; the host stays the same. Results must
    // match on both sides of the change in string services.
    rbversion_rbversion = version;
    for (const StringCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << version);
      const Built b = Build(c.bytes.data(), static_cast<int64_t>(c.bytes.size()), c.encoding);
      ASSERT_FALSE(b.nil);
      EXPECT_EQ(b.bytes, c.want_bytes);
      EXPECT_EQ(b.encoding, c.want_encoding);
    }
  }
}

TEST_F(StaticMarshalTest, BuildUnicodeStringRefusals) {
  const char text[] = "abc";
  DebuggingEnabled.store(true);
  // An empty or null input is an ordinary nil result, so it logs nothing even with debugging on.
  EXPECT_TRUE(Build(text, 0, 0).nil);
  EXPECT_TRUE(Build(nullptr, 3, 0).nil);
  EXPECT_TRUE(h().take_log().empty());
  // The bytes are not read: the count alone refuses.
  EXPECT_TRUE(Build(text, int64_t{1} << 31, 0).nil);
  // The count is 2147483648, one more than the largest signed 32-bit number.
  EXPECT_EQ(h().take_log(),
            std::vector<std::string>{"JQX Debug: Count too big for REALBuildUnicodeString."});
  // Unlike 0xFFFF in the table above, this number is kept even though the text is ASCII. The log
  // shows it in decimal: 0x12345 is 74565.
  const Built unknown = Build(text, 3, 0x12345);
  EXPECT_FALSE(unknown.nil);
  EXPECT_EQ(unknown.encoding, 0x12345u) << "an unknown number is kept";
  EXPECT_EQ(h().take_log(), std::vector<std::string>{
                                "JQX Debug: Unknown encoding in REALBuildUnicodeString 74565"});
}

// The globals through the plugin the host loaded.
using MarshalGlobalsTest = HostVersionTest;

// One global wraps memory the caller still owns, so bytes must outlive the block over it; the
// other copies and needs a positive count.
TEST_P(MarshalGlobalsTest, NewBlocksFromAddresses) {
  auto fromPtr = h().method<REALmemoryBlock(int64_t)>("", jqx::decl::newMemoryblockPtr);
  auto withBytes =
      h().method<REALmemoryBlock(void*, int64_t)>("", jqx::decl::newMemoryblockPtrCopy);
  uint8_t bytes[6] = {6, 5, 4, 3, 2, 1};

  EXPECT_EQ(fromPtr(0), nullptr);
  REALmemoryBlock over = fromPtr(reinterpret_cast<int64_t>(bytes));
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(h().data(over), bytes) << "over the memory, not a copy";
  EXPECT_EQ(h().size(over), 0) << "size unknown";

  EXPECT_EQ(withBytes(nullptr, 6), nullptr);
  EXPECT_EQ(withBytes(bytes, 0), nullptr);
  EXPECT_EQ(withBytes(bytes, -3), nullptr);
  REALmemoryBlock copy = withBytes(bytes, 6);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(h().bytes(copy), (Bytes{6, 5, 4, 3, 2, 1}));
  EXPECT_NE(h().data(copy), bytes);

  // Armed only now, after the refusals and the good copy, so that it hits the next block made.
  h().fail_creation(1);
  EXPECT_EQ(withBytes(bytes, 6), nullptr);
  EXPECT_TRUE(TookException("OutOfMemoryException",
                            "Failed to allocate a memoryblock with 6 bytes in size."));
}

// Runs the same checks on a host older than the change in string services and on two newer ones,
// as the exception's text is built differently there.
INSTANTIATE_TEST_SUITE_P(Versions, MarshalGlobalsTest, testing::Values(2011.4, 2019.1, 3000.0),
                         HostVersionName);

}  // namespace
