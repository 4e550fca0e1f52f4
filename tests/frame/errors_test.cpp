// Raising host exceptions and the debug log: the static library's helpers
// bound to a host, and the failure paths through the plugin the host loaded.
#include "frame/errors.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame/errors_internal.h"
#include "frame/glue.h"
#include "frame/plugin_state.h"
#include "frame_support.h"
#include "plugin/declarations.h"
#include "support/host_test.h"

namespace {

// The static library's copy of the frame, bound to this test's host; each
// raise runs as one checked call.
class StaticErrorsTest : public HostTest {
 protected:
  // The base fixture is set up first, because binding reads the resolver and version of h() into
  // the static library's globals.
  void SetUp() override {
    HostTest::SetUp();
    frame_test::BindStaticPlugin(h());
  }
  // Takes the exception out of the host, so a test can raise several times and each result belongs
  // to its own call. When nothing was raised, it records a failure and returns an empty Exception,
  // and the caller's comparisons still run.
  host::Exception Raised(const std::function<void()>& f) {
    frame_test::CheckedCall(h(), f);
    EXPECT_TRUE(h().balanced());
    auto e = h().take_exception();
    EXPECT_TRUE(e.has_value()) << "nothing raised";
    return e.value_or(host::Exception{});
  }
  // As a member it is built before SetUp binds the host and destroyed after the test body, so the
  // values it saves and restores are those from before the binding.
  frame_test::FrameStateGuard guard_;
};

TEST_F(StaticErrorsTest, RaisesTheNamedClassWithMessageAndNumberZero) {
  host::Exception e = Raised([] { RaiseException("NilObjectException", "Memoryblock is nil"); });
  EXPECT_EQ(e.cls, "NilObjectException");
  EXPECT_EQ(e.message, "Memoryblock is nil");
  EXPECT_FALSE(e.message_nil);
  EXPECT_EQ(e.number, 0);

  // A null text pointer must arrive as a nil message, which message_nil tells apart from an empty
  // one.
  e = Raised([] { RaiseException("UnsupportedOperationException", nullptr); });
  EXPECT_EQ(e.cls, "UnsupportedOperationException");
  EXPECT_TRUE(e.message_nil);
  EXPECT_EQ(e.number, 0);

  // A UTF-8 message keeps its characters.
  e = Raised([] {
    // The literal is split because a hex escape takes in every hex digit that follows: joined up,
    // the final e would be read as part of \x9F.
    RaiseException("RuntimeException",
                   "Gr\xC3\xB6\xC3\x9F"
                   "e");
  });
  EXPECT_EQ(e.message,
            "Gr\xC3\xB6\xC3\x9F"
            "e");
}

// Only the class is replaced when the host cannot make the one named; the text has to survive the
// change.
TEST_F(StaticErrorsTest, UnmakeableClassBecomesRuntimeException) {
  const host::Exception e = Raised([] { RaiseException("NoSuchExceptionClass", "it failed"); });
  EXPECT_EQ(e.cls, "RuntimeException");
  EXPECT_EQ(e.message, "it failed");
  EXPECT_EQ(e.number, 0);
}

struct BoundsCase {
  int64_t value, count;
  const char* parameter;
  const char* method;
  const char* message;
};

// The upper limit in the text is count - 1, so 12 with a count of 8 reads "0 to 7". A null
// parameter name shows as "?", and a null or empty method drops "to method" but leaves two spaces.
// In the last row, one less than the smallest 64-bit count wraps to 9223372036854775807.
TEST_F(StaticErrorsTest, OutOfBoundsMessages) {
  const BoundsCase cases[] = {
      {12, 8, "Bit", "GetBitJQX",
       "The parameter Bit to method GetBitJQX is too big. Range is 0 to 7, but value is 12."},
      {-1, 0, nullptr, nullptr,
       "The parameter ?  is too small. Range is 0 to -1, but value is -1."},
      {5, 3, "index", "", "The parameter index  is too big. Range is 0 to 2, but value is 5."},
      {LLONG_MIN, LLONG_MIN, "offset", "MidJQX",
       "The parameter offset to method MidJQX is too small. Range is 0 to 9223372036854775807, "
       "but value is -9223372036854775808."},
  };
  for (const BoundsCase& c : cases) {
    SCOPED_TRACE(c.message);
    const host::Exception e =
        Raised([&] { RaiseOutOfBoundsException(c.value, c.count, c.parameter, c.method); });
    EXPECT_EQ(e.cls, "OutOfBoundsException");
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(e.number, 0);
  }
}

// Has the signature of calloc, so it can take its place in the hook and make the allocation of the
// text fail.
void* NoMemory(size_t, size_t) { return nullptr; }

TEST_F(StaticErrorsTest, OutOfBoundsWithoutMemoryForTheText) {
  // FrameStateGuard does not cover this hook, so it is saved here and put back right after the
  // raise, before the checks. With no memory for the formatted text, the exception keeps its class
  // and carries a fixed message without numbers.
  auto saved = jqx::frame_internal::gErrorTextCalloc;
  jqx::frame_internal::gErrorTextCalloc = &NoMemory;
  const host::Exception e = Raised([] { RaiseOutOfBoundsException(12, 8, "Bit", "GetBitJQX"); });
  jqx::frame_internal::gErrorTextCalloc = saved;
  EXPECT_EQ(e.cls, "OutOfBoundsException");
  EXPECT_EQ(e.message, "Out of Bounds");
}

// An empty what() selects the message that ends in a full stop instead of a colon and the text.
struct EmptyBadAlloc : std::bad_alloc {
  const char* what() const noexcept override { return ""; }
};
// Derives straight from std::exception, so it matches none of the more specific kinds and reaches
// the general message.
struct Custom : std::exception {
  const char* what() const noexcept override { return "custom"; }
};

// The kind is told by the dynamic type. Both std::range_error and std::out_of_range give "range
// error", although the first derives from std::runtime_error and the second from std::logic_error,
// while a plain std::logic_error falls through to RuntimeException.
TEST_F(StaticErrorsTest, RuntimeExceptionKinds) {
  struct Case {
    // A reference keeps the dynamic type; a std::exception held by value would be sliced and lose
    // its what(). The objects must therefore be locals that outlive the table.
    const std::exception& e;
    const char* cls;
    const char* message;
  };
  const EmptyBadAlloc emptyAlloc;
  // The standard leaves this what() to the library; the expected text is the wording of libstdc++
  // and libc++.
  const std::bad_alloc alloc;
  const std::range_error range("r");
  const std::range_error emptyRange("");
  const std::out_of_range outOfRange("at(7)");
  const std::overflow_error overflow("");
  const std::underflow_error underflow("tiny");
  const std::logic_error logic("");
  const Custom custom;
  const Case cases[] = {
      {emptyAlloc, "OutOfMemoryException", "Failed to allocate memory."},
      {alloc, "OutOfMemoryException", "Failed to allocate memory: std::bad_alloc"},
      {range, "OutOfBoundsException", "C++ reports range error: r"},
      {emptyRange, "OutOfBoundsException", "C++ reports range error."},
      {outOfRange, "OutOfBoundsException", "C++ reports range error: at(7)"},
      {overflow, "OutOfBoundsException", "C++ reports overflow error."},
      {underflow, "OutOfBoundsException", "C++ reports underflow error: tiny"},
      {logic, "RuntimeException", "C++ Exception."},
      {custom, "RuntimeException", "C++ Exception: custom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const host::Exception e = Raised([&] { RaiseRuntimeException(c.e); });
    EXPECT_EQ(e.cls, c.cls);
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(e.number, 0);
  }
}

// The prefix takes 11 of the 4095 characters, leaving 4084 of the 5000 x's. The rest is dropped,
// and the count of two lines shows that it does not run on into another.
TEST(DebugLogTest, LinesAreCutNotSplit) {
  const std::string longText(5000, 'x');
  frame_test::LogCapture log;
  LogMessageX("%s%s", kLogPrefix, longText.c_str());
  LogMessageX("%s%s %lld, %lld", kLogPrefix, "two values", -1LL, 2LL);
  // Reading ends the capture, so it comes after both messages; a second call would return nothing.
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 4095u);
  EXPECT_EQ(lines[0], "JQX Debug: " + std::string(4095 - 11, 'x'));
  EXPECT_EQ(lines[1], "JQX Debug: two values -1, 2");
}

// 2 and -128 have a clear lowest bit, so a setter that looked at that bit alone would fail here.
// Each round starts from 0, so a true left by the round before cannot pass for a result.
TEST(DebugLogTest, SetterTakesAnyNonZeroByteAsTrue) {
  const bool saved = DebugOn();
  for (int8_t v : {int8_t{2}, int8_t{1}, int8_t{-1}, int8_t{-128}}) {
    setDebugging(0);
    setDebugging(v);
    EXPECT_TRUE(getDebugging()) << int{v};
  }
  setDebugging(0);
  EXPECT_FALSE(getDebugging());
  DebuggingEnabled.store(saved);
}

// Failure paths through the plugin the host loaded: a block that cannot be
// made raises OutOfMemoryException, unless nothing can be raised at all.
class FailingBlockTest : public HostTest {
 protected:
  // The method is looked up before the failure is armed, leaving the one failure for the block
  // itself. An exception stays pending in the host for the calling test to take.
  REALmemoryBlock MakeFailingBlock() {
    auto make = h().method<REALmemoryBlock(void*, int64_t)>("", jqx::decl::newMemoryblockPtrCopy);
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    h().fail_creation(1);
    return make(bytes, 8);
  }
};

class NoExceptionClassTest : public FailingBlockTest {
 protected:
  host::Options options() const override {
    host::Options o;
    // Both names are needed: with RuntimeException still makeable, the raise would fall back to
    // it.
    o.unmakeable = {"OutOfMemoryException", "RuntimeException"};
    return o;
  }
};

TEST_F(NoExceptionClassTest, NothingIsRaised) {
  EXPECT_EQ(MakeFailingBlock(), nullptr);
  EXPECT_FALSE(h().take_exception());
  EXPECT_TRUE(h().balanced());
}

class NoRaiseServiceTest : public FailingBlockTest {
 protected:
  host::Options options() const override {
    host::Options o;
    // Here the exception class can be made, but the service that raises it is absent.
    o.withdrawn = {"RuntimeRaiseException"};
    return o;
  }
};

TEST_F(NoRaiseServiceTest, NothingIsRaised) {
  EXPECT_EQ(MakeFailingBlock(), nullptr);
  EXPECT_FALSE(h().take_exception());
  // Anything created on the way to the missing service must have been released again.
  EXPECT_TRUE(h().balanced());
}

// The message text is a host string of either host generation.
struct GenerationCase {
  const char* name;
  double version;
  const char* withdrawn;
  // True where this generation can build the text without the withdrawn service.
  bool message;
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const GenerationCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the one from HostTest.
class MessageGenerationTest : public FailingBlockTest,
                              public testing::WithParamInterface<GenerationCase> {
 protected:
  host::Options options() const override {
    host::Options o;
    o.version = GetParam().version;
    o.withdrawn = {GetParam().withdrawn};
    return o;
  }
};

// The exception is due in every case; a missing string service may cost it only its text. The 8
// bytes named are the count MakeFailingBlock asks for.
TEST_P(MessageGenerationTest, MessageBuiltByTheGenerationsService) {
  EXPECT_EQ(MakeFailingBlock(), nullptr);
  const auto e = h().take_exception();
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->cls, "OutOfMemoryException");
  if (GetParam().message) {
    EXPECT_EQ(e->message, "Failed to allocate a memoryblock with 8 bytes in size.");
  } else {
    EXPECT_TRUE(e->message_nil);
  }
  EXPECT_TRUE(h().balanced());
}

// Each generation is run once without each service. The 2011.4 host needs REALBuildString and the
// 2012.0 and 2019.1 hosts need REALBuildStringWithEncoding, so the change falls between 2011.4 and
// 2012.0.
INSTANTIATE_TEST_SUITE_P(
    Generations, MessageGenerationTest,
    testing::Values(GenerationCase{"OldHostWithoutEncodingService", 2011.4,
                                   "REALBuildStringWithEncoding", true},
                    GenerationCase{"OldHostWithoutBuildString", 2011.4, "REALBuildString", false},
                    GenerationCase{"NewHostWithoutBuildString", 2019.1, "REALBuildString", true},
                    GenerationCase{"NewHostWithoutEncodingService", 2012.0,
                                   "REALBuildStringWithEncoding", false}),
    [](const testing::TestParamInfo<GenerationCase>& i) { return std::string(i.param.name); });

}  // namespace
