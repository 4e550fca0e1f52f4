// rbText in the static library, bound to a host: which views each kind of
// string fills, when the host is asked for MacRoman data, and destruction.
#include "frame/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frame/errors.h"
#include "frame/glue.h"
#include "frame/plugin_state.h"
#include "frame_support.h"
#include "support/host_test.h"

namespace {

// Builds rbText objects from host strings, and from nullptr, and compares their state, source,
// encoding and views before and after ConvertMacRoman. SetUp binds the static plugin copy to the
// fixture's host, and Call then runs a test body as one checked call and expects its references to
// balance. The rbText is a local of that body, so its destructor has run by the time the balance
// is looked at. A view's length is -1 while the view is not filled and 0 when it is filled but
// empty, a difference that View hides and the tests therefore check through length().
class TextViewTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    frame_test::BindStaticPlugin(h());
  }
  static std::string View(const rbText& t, int view) {
    if (t.length(view) <= 0) return "";
    return std::string(static_cast<const char*>(t.address(view)),
                       static_cast<size_t>(t.length(view)));
  }
  // A view obtained by ConvertMacRoman is followed by a zero byte.
  static bool ZeroAfter(const rbText& t, int view) {
    // Reads one byte past the view's length, so the view must be filled: at length -1 the index
    // would fall before the buffer.
    return static_cast<const char*>(t.address(view))[t.length(view)] == 0;
  }
  void Call(const std::function<void()>& f) {
    frame_test::CheckedCall(h(), f);
    EXPECT_TRUE(h().balanced());
  }
  // As a member it is constructed before SetUp binds the plugin and destroyed after TearDown, so
  // it spans whatever a test stores in the frame's globals.
  frame_test::FrameStateGuard guard_;
};

TEST_F(TextViewTest, NilString) {
  Call([&] {
    rbText t(nullptr);
    EXPECT_EQ(t.state(), rbText::kAscii);
    // With no string there is nothing to convert, so the views are filled from the start: length 0
    // and a usable address, not -1.
    for (int v = 0; v < rbText::kViews; ++v) {
      EXPECT_EQ(t.length(v), 0) << v;
      EXPECT_NE(t.address(v), nullptr) << v;
    }
    t.ConvertMacRoman();
    EXPECT_EQ(t.length(rbText::kMacRoman), 0);
    EXPECT_EQ(t.address(rbText::kMacRoman), EmptyBuffer);
    EXPECT_EQ(t.address(rbText::kUTF16), static_cast<const void*>(EmptyBufferUInt16));
    EXPECT_EQ(t.address(rbText::kUTF32), static_cast<const void*>(EmptyBufferUInt32));
  });
}

TEST_F(TextViewTest, AsciiStringNeedsNoConversion) {
  REALstring s = h().string("OSTy", kREALTextEncodingASCII);
  Call([&] {
    // Counted before the constructor runs, so that neither construction nor conversion can ask for
    // data unnoticed.
    const int64_t before = h().creations();
    rbText t(s);
    EXPECT_EQ(t.state(), rbText::kUnchecked);
    EXPECT_EQ(t.encoding(), kREALTextEncodingASCII);
    EXPECT_EQ(View(t, rbText::kAsciiView), "OSTy");
    EXPECT_EQ(View(t, rbText::kUTF8), "OSTy");
    EXPECT_EQ(t.length(rbText::kMacRoman), -1);
    EXPECT_EQ(t.length(rbText::kUTF16), -1);
    t.ConvertMacRoman();
    EXPECT_EQ(t.state(), rbText::kAscii);
    EXPECT_EQ(View(t, rbText::kMacRoman), "OSTy");
    EXPECT_EQ(t.address(rbText::kMacRoman), t.address(rbText::kAsciiView)) << "the stored bytes";
    for (int v : {0, 4}) EXPECT_EQ(View(t, v), "OSTy") << v;
    EXPECT_EQ(h().creations(), before) << "no MacRoman data asked for";
    // A second call shows the same bytes again.
    t.ConvertMacRoman();
    EXPECT_EQ(View(t, rbText::kMacRoman), "OSTy");
  });
}

TEST_F(TextViewTest, Utf8WithNonAsciiIsConverted) {
  REALstring s = h().string("\xC3\xA9t\xC3\xA9", kREALTextEncodingUTF8);  // "été"
  Call([&] {
    rbText t(s);
    EXPECT_EQ(t.state(), rbText::kUnchecked);
    EXPECT_EQ(t.length(rbText::kAsciiView), -1) << "UTF-8 is not ASCII until checked";
    EXPECT_EQ(View(t, rbText::kUTF8), "\xC3\xA9t\xC3\xA9");
    const int64_t before = h().creations();
    t.ConvertMacRoman();
    EXPECT_EQ(t.state(), rbText::kNotAscii);
    // Five UTF-8 bytes become three: each C3 A9 pair turns into the single byte 8E and the t
    // stays.
    EXPECT_EQ(View(t, rbText::kMacRoman), "\x8Et\x8E");
    EXPECT_TRUE(ZeroAfter(t, rbText::kMacRoman));
    EXPECT_EQ(h().creations(), before + 1) << "one string data record";
  });
}

TEST_F(TextViewTest, Utf16IsNotAsciiFromTheStart) {
  // The length is passed because the literal holds zero bytes; without it the string would end
  // after the a.
  REALstring s = h().string(std::string("a\0b\0", 4), kREALTextEncodingUTF16);
  Call([&] {
    rbText t(s);
    EXPECT_EQ(t.state(), rbText::kNotAscii);
    EXPECT_EQ(t.length(rbText::kUTF8), -1);
    t.ConvertMacRoman();
    EXPECT_EQ(t.state(), rbText::kNotAscii);
    EXPECT_EQ(View(t, rbText::kMacRoman), "ab");
  });
}

TEST_F(TextViewTest, UnknownEncodingIsTakenAsMacRoman) {
  REALstring s = h().string("\x8E\xA5x", kREALTextEncodingUnknown);
  for (bool debugging : {false, true}) {
    SCOPED_TRACE(debugging);
    DebuggingEnabled.store(debugging);
    Call([&] {
      rbText t(s);
      EXPECT_EQ(t.state(), rbText::kNotAscii);
      // The source is replaced, so the new string is one more reference that the balance check in
      // Call expects back.
      EXPECT_NE(t.source(), s) << "a new MacRoman string";
      EXPECT_EQ(t.encoding(), kREALTextEncodingMacRoman);
      t.ConvertMacRoman();
      EXPECT_EQ(View(t, rbText::kMacRoman), "\x8E\xA5x");
    });
    // Taken in each round because take_log empties the log; the state, encoding and bytes are the
    // same with and without debugging.
    const auto lines = h().take_log();
    if (debugging) {
      EXPECT_EQ(lines, std::vector<std::string>{"JQX Debug: REALBuildUnicodeString failed"});
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
  // Pure ASCII of unknown encoding is simply ASCII.
  REALstring ascii = h().string("abc", kREALTextEncodingUnknown);
  Call([&] {
    rbText t(ascii);
    EXPECT_EQ(t.state(), rbText::kAscii);
    EXPECT_EQ(t.source(), ascii);
    t.ConvertMacRoman();
    EXPECT_EQ(View(t, rbText::kMacRoman), "abc");
  });
}

TEST_F(TextViewTest, UnterminatedHostDataIsCopied) {
  h().set_string_data_unterminated(true);
  REALstring s = h().string("caf\xC3\xA9", kREALTextEncodingUTF8);
  DebuggingEnabled.store(true);
  Call([&] {
    rbText t(s);
    t.ConvertMacRoman();
    // The assertion leaves the body on a mismatch, so the loop below does not read past a view of
    // another size.
    ASSERT_EQ(View(t, rbText::kMacRoman), "caf\x8E");
    const auto* p = static_cast<const uint8_t*>(t.address(rbText::kMacRoman));
    // The four text bytes are followed by four zero bytes, not just one.
    for (int i = 4; i < 8; ++i) EXPECT_EQ(p[i], 0) << "byte " << i;
  });
  EXPECT_EQ(h().take_log(),
            std::vector<std::string>{"JQX Debug: String is not zero terminated. Fixed."});
  h().set_string_data_unterminated(false);
}

TEST_F(TextViewTest, DestructionGivesEverythingBack) {
  REALstring s = h().string("\xC3\xA9", kREALTextEncodingUTF8);
  Call([&] {
    {
      rbText t(s);
      t.ConvertMacRoman();
      t.ConvertMacRoman();  // the first record goes back before the second comes
      // A count of 3 would mean that the second conversion had kept the first record as well.
      EXPECT_EQ(h().plugin_references(), 2) << "the source and one data record";
    }
    EXPECT_EQ(h().plugin_references(), 0);
  });
}

}  // namespace
