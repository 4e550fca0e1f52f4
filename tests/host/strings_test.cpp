// Host strings as the plugin's views and builders rely on them: stored bytes
// with a trailing zero, their count through the framework's LenB, encodings
// kept and converted, and string data records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/bytes.h"
#include "support/host_test.h"

namespace {

// Checks how the host stores, measures, converts and hands out string bytes. The fixture saves the
// resolver here before each test, and Svc fetches services through it by name. Conversions are
// driven from one table and run through two services, one filling a record that must be disposed
// of and one returning a new string, which have to agree. The remaining tests cover record
// disposal, stored bytes and refused arguments.
REALResolver gR = nullptr;

template <class F>
F Svc(const char* entry) {
  auto f = reinterpret_cast<F>(gR(entry));
  EXPECT_NE(f, nullptr) << entry;
  return f;
}

// Passing a char array or pointer stops at its first zero byte; a string or view keeps its full
// length.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

class HostStrings : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    gR = h().resolver();
  }
  // The text of s in `to`, as PluginGetStringData hands it out; also checks
  // the bytes after the text and gives the record back.
  std::optional<Bytes> Data(REALstring s, uint32_t to, uint8_t after = 0) {
    REALstringData d{};
    // A refusal fills no record, so this path has nothing to dispose of.
    if (!Svc<REALGetStringDataProc>("PluginGetStringData")(s, to, &d)) return std::nullopt;
    EXPECT_EQ(d.encoding, to);
    EXPECT_EQ(h().plugin_references(), 1);  // the record counts until disposed
    const auto* p = static_cast<const uint8_t*>(d.data);
    // The bytes are copied out because the record's data must not be used after disposal.
    Bytes out(p, p + d.length);
    // Four bytes are enough for a terminator of the widest encoding here, UTF-32.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p[d.length + i], after) << i;
    Svc<REALDisposeStringDataProc>("PluginDisposeStringData")(&d);
    EXPECT_EQ(h().plugin_references(), 0);
    return out;
  }
};

struct Conversion {
  const char* name;
  Bytes text;
  uint32_t from, to;
  std::optional<Bytes> want;  // nullopt: refused
};

const char kE[] = "\xC3\xA9";         // é in UTF-8
const char kEuro[] = "\xE2\x82\xAC";  // €

TEST_F(HostStrings, ConvertsBetweenTheHostsEncodings) {
  // The rows fix three rules. A character the target lacks, or a byte that is broken in the
  // source, becomes a question mark. Plain UTF-16 and UTF-32 come out with the low byte first.
  // Text of unknown encoding converts only if it is ASCII, and an unknown target is refused.
  const Conversion cases[] = {
      {"e acute to MacRoman", B(kE), kREALTextEncodingUTF8, kREALTextEncodingMacRoman, Bytes{0x8E}},
      {"e acute to Latin 1", B(kE), kREALTextEncodingUTF8, kREALTextEncodingISOLatin1, Bytes{0xE9}},
      {"e acute to UTF-16", B(kE), kREALTextEncodingUTF8, kREALTextEncodingUTF16, Bytes{0xE9, 0}},
      {"e acute to UTF-16BE", B(kE), kREALTextEncodingUTF8, kREALTextEncodingUTF16BE,
       Bytes{0, 0xE9}},
      {"e acute to UTF-32", B(kE), kREALTextEncodingUTF8, kREALTextEncodingUTF32,
       Bytes{0xE9, 0, 0, 0}},
      {"e acute to UTF-32BE", B(kE), kREALTextEncodingUTF8, kREALTextEncodingUTF32BE,
       Bytes{0, 0, 0, 0xE9}},
      {"e acute to ASCII", B(kE), kREALTextEncodingUTF8, kREALTextEncodingASCII, B("?")},
      {"euro to MacRoman", B(kEuro), kREALTextEncodingUTF8, kREALTextEncodingMacRoman, Bytes{0xDB}},
      {"euro to Windows Latin 1", B(kEuro), kREALTextEncodingUTF8, kREALTextEncodingWindowsLatin1,
       Bytes{0x80}},
      {"euro to Latin 1", B(kEuro), kREALTextEncodingUTF8, kREALTextEncodingISOLatin1, B("?")},
      {"euro to UTF-16LE", B(kEuro), kREALTextEncodingUTF8, kREALTextEncodingUTF16LE,
       Bytes{0xAC, 0x20}},
      {"MacRoman to UTF-8", Bytes{'a', 0x8E, 0xDB}, kREALTextEncodingMacRoman,
       kREALTextEncodingUTF8, B(std::string("a") + kE + kEuro)},
      {"UTF-16 to MacRoman", Bytes{0xE9, 0, 0xAC, 0x20}, kREALTextEncodingUTF16,
       kREALTextEncodingMacRoman, Bytes{0x8E, 0xDB}},
      {"UTF-32LE to UTF-16BE", Bytes{0xAC, 0x20, 0, 0}, kREALTextEncodingUTF32LE,
       kREALTextEncodingUTF16BE, Bytes{0x20, 0xAC}},
      {"broken UTF-8", Bytes{'a', 0xFF, 'b'}, kREALTextEncodingUTF8, kREALTextEncodingMacRoman,
       B("a?b")},
      {"unknown, ASCII", B("abc"), kREALTextEncodingUnknown, kREALTextEncodingUTF16,
       Bytes{'a', 0, 'b', 0, 'c', 0}},
      {"unknown, not ASCII", Bytes{0xE9}, kREALTextEncodingUnknown, kREALTextEncodingUTF8,
       std::nullopt},
      {"to an unknown number", B("abc"), kREALTextEncodingUTF8, 0x1234, std::nullopt},
      {"empty", Bytes{}, kREALTextEncodingUTF8, kREALTextEncodingUTF16, Bytes{}},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.name);
    // The view is given an explicit size because several of the inputs contain zero bytes.
    REALstring s = h().string(
        std::string_view(reinterpret_cast<const char*>(c.text.data()), c.text.size()), c.from);
    auto got = Data(s, c.to);
    // Fatal on a mismatch, so that wanted bytes are not read below for a case that should have
    // been refused.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_BYTES_EQ(*got, *c.want);
    }

    // The same conversion through the service that returns a new string; it must accept and refuse
    // the same cases.
    REALstring converted = Svc<REALConvertStringProc>("REALConvertString")(s, c.to);
    ASSERT_EQ(converted != nullptr, c.want.has_value());
    if (converted != nullptr) {
      EXPECT_BYTES_EQ(B(h().string_bytes(converted)), *c.want);
      EXPECT_EQ(h().encoding(converted), c.to);
      // Without this the next case would fail in Data, which expects the record to be the plugin's
      // only reference.
      Svc<REALLockStringProc>("REALUnlockString")(converted);
    }
  }
}

TEST_F(HostStrings, StringDataCanBeLeftWithoutATerminator) {
  REALstring s = h().string(kE);
  h().set_string_data_unterminated(true);
  // In this mode the bytes after the text are 0x5A instead of zero, so code that relies on a
  // terminator would read on into them.
  EXPECT_EQ(Data(s, kREALTextEncodingMacRoman, 0x5A), Bytes{0x8E});
  h().set_string_data_unterminated(false);
  EXPECT_EQ(Data(s, kREALTextEncodingMacRoman, 0), Bytes{0x8E});
}

TEST_F(HostStrings, DisposingARecordTwiceIsReported) {
  ScopedHostFailures failures;
  REALstringData d{};
  ASSERT_TRUE(Svc<REALGetStringDataProc>("PluginGetStringData")(h().string("x"), 0, &d));
  // The copy keeps the record's original fields, whatever the first disposal does to d.
  REALstringData copy = d;
  Svc<REALDisposeStringDataProc>("PluginDisposeStringData")(&d);
  Svc<REALDisposeStringDataProc>("PluginDisposeStringData")(&copy);
  EXPECT_TRUE(failures.Has("did not fill, or twice"));
  // The repeated disposal is reported without being counted a second time.
  EXPECT_EQ(h().plugin_references(), 0);
}

TEST_F(HostStrings, StoredBytesEncodingsAndLength) {
  // LenB is a framework function found by its declaration, not an entry of the resolver. The null
  // argument stands where an object would go.
  auto lenB = reinterpret_cast<REALStringLenBProc>(Svc<REALLoadGlobalMethodProc>(
      "REALLoadGlobalMethod")(nullptr, "LenB( s as string ) as integer"));
  ASSERT_NE(lenB, nullptr);
  // A declaration the host does not offer gives null rather than a near match.
  EXPECT_EQ(
      Svc<REALLoadGlobalMethodProc>("REALLoadGlobalMethod")(nullptr, "Len(s as string) as integer"),
      nullptr);

  // Zero bytes inside are kept; one more follows the bytes.
  const char raw[] = {'a', 0, 'b'};
  REALstring built = Svc<REALBuildStringProc>("REALBuildString")(raw, 3);
  // This service takes no encoding argument, so the string is marked as unknown.
  EXPECT_EQ(h().encoding(built), kREALTextEncodingUnknown);
  EXPECT_EQ(lenB(built), 3);
  const char* stored = Svc<REALGetStringContentsProc>("StringGetCString")(built);
  EXPECT_EQ(std::memcmp(stored, raw, 3), 0);
  EXPECT_EQ(stored[3], 0);
  // Sets the string's encoding in place; it is the same string that is read back.
  Svc<REALSetStringEncodingProc>("REALSetStringEncoding")(built, kREALTextEncodingISOLatin1);
  EXPECT_EQ(Svc<REALGetStringEncodingProc>("REALGetStringEncoding")(built),
            kREALTextEncodingISOLatin1);
  Svc<REALLockStringProc>("REALUnlockString")(built);

  // A null pointer is accepted when the length is 0 and gives a real empty string that still has
  // its trailing zero. With a length of 2, below, it is refused.
  REALstring empty = Svc<REALBuildStringWithEncodingProc>("REALBuildStringWithEncoding")(
      nullptr, 0, kREALTextEncodingUTF8);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(lenB(empty), 0);
  EXPECT_EQ(Svc<REALGetStringContentsProc>("StringGetCString")(empty)[0], 0);
  EXPECT_EQ(h().encoding(empty), kREALTextEncodingUTF8);
  Svc<REALLockStringProc>("REALUnlockString")(empty);

  // A refused length returns null, so there is nothing to unlock.
  EXPECT_EQ(Svc<REALBuildStringProc>("REALBuildString")("x", -1), nullptr);
  EXPECT_EQ(Svc<REALBuildStringProc>("REALBuildString")(nullptr, 2), nullptr);
}

}  // namespace
