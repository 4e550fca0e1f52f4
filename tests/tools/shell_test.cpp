// The shell run against the plugin in the host: what Print writes for each
// kind of value, calls of every kind in both registration forms, exceptions
// in place of a statement's output, the log of Debugging, and the scripts it
// refuses before running anything.
#include "tools/shell/shell.h"

#include <sstream>
#include <string>

#include "support/host_test.h"

namespace {

struct Ran {
  int status = 0;
  std::string out, err;
};

Ran RunScript(host::Instance& h, const std::string& script) {
  std::ostringstream out, err;
  Ran r;
  r.status = shell::Run(h, script, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

class ShellTest : public HostTest {};

TEST_F(ShellTest, PrintWritesEachKindOfValue) {
  const Ran r = RunScript(h(), R"(Print 42
Print -7
Print &hFF
Var b As UInt8 = 300
Print b
Print 0.1
Print 1e300
Var s As Single = 0.1
Print s
Print "say ""hi"" \ é" + DecodeHex("0A7F")
Print True
Print Nil
Var mb As New MemoryBlock(17)
mb.UInt8Value(16) = &hA5
Print mb
Print New MemoryBlock(0)
Print NewMemoryBlockFromPtrJQX(mb.AddressJQX(0))
Print New MemoryBlockJQX(3)
Var none As MemoryBlockJQX
Print none
)");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "42\n-7\n255\n44\n0.1\n1e+300\n0.1\n"
            "\"say \\x22hi\\x22 \\x5c \\xc3\\xa9\\x0a\\x7f\"\n"
            "True\nNil\n"
            "MemoryBlock(17)\n"
            "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
            "  a5\n"
            "MemoryBlock(0)\n"
            "MemoryBlock(size unknown)\n"
            "MemoryBlockJQX(Size 3)\n"
            "Nil\n");
}

// The same script in every form: methods with defaults and overloads, the
// assigning form, globals, the class through its constructors and methods
// (which keep a reference to their view from call to call), and exceptions
// printed where the statement's output would be, the script going on.
class ShellCallsTest : public HostVersionTest {};

TEST_P(ShellCallsTest, CallsEveryKindOfRegistration) {
  const Ran r = RunScript(h(), R"(Var mb As MemoryBlock = DecodeHex("5445585401")
Print mb.OSTypeJQX(0)
mb.OSTypeJQX(0) = "abcd"
Print mb
Print mb.FindByteJQX(0, 5, &h01)
Print mb.GetBitJQX(40)
Print mb.IsBitSetJQX(39)
Print EndianSwap16JQX(&h1234) = &h3412
Print NewMemoryBlockWithBytesJQX(mb, 2)
Var buffer As New MemoryBlockJQX(mb, 2, 3)
Print buffer.Resize(3)
buffer.Memory.UInt8Value(2) = 7
Print NewMemoryBlockWithBytesJQX(buffer.Memory, buffer.Size)
buffer.Close
Print buffer.Create(1)
Var bad As New MemoryBlockJQX(0)
Print buffer.Size
)");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "\"TXET\"\n"
            "MemoryBlock(5)\n  64 63 62 61 01\n"
            "4\n"
            "OutOfBoundsException: The parameter Bit to method GetBitJQX is too big. Range is 0 to "
            "39, but value is 40.\n"
            "True\nTrue\n"
            "MemoryBlock(2)\n  64 63\n"
            "True\n"
            "MemoryBlock(3)\n  61 01 07\n"
            "True\n"
            "UnsupportedOperationException: Size must be greater than zero.\n"
            "1\n");
}

INSTANTIATE_TEST_SUITE_P(Forms, ShellCallsTest, ::testing::Values(2012.0, 2019.1, 3000.0),
                         HostVersionName);

TEST_F(ShellTest, DebuggingLinesAppearAsTheCallWritesThem) {
  const Ran r = RunScript(h(), R"(Var none As MemoryBlock
Var mask As MemoryBlock = DecodeHex("FF")
Print none.AndBitsJQX(mask)
Debugging = True
Print none.AndBitsJQX(mask)
MemoryGlobalsJQX.Debugging = False
Print MemoryBlockMemoryExtensionJQX.Debugging
)");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "NilObjectException: Source Memoryblock is nil\n"
            "JQX Debug: AndBits64JQX\n"
            "JQX Debug: source is nil\n"
            "NilObjectException: Source Memoryblock is nil\n"
            "False\n");
}

class ShellClassExtensionTest : public HostTest {
 protected:
  host::Options options() const override {
    host::Options o;
    o.version = 3000.0;
    return o;
  }
};

TEST_F(ShellClassExtensionTest, DebuggingIsUnknownWithoutTheModules) {
  const Ran r = RunScript(h(), "Print 1\nDebugging = True\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("line 2: ", 0), 0u) << r.err;
}

// A script that does not check is refused whole: nothing of it runs.
TEST_F(ShellTest, RefusesScriptsItCannotCheckBeforeRunningThem) {
  const struct {
    const char* script;
    const char* err;
  } cases[] = {
      {"Print 1\nPrint (\n", "line 2: expected a value"},
      {"Print 1\nVar mb As New MemoryBlock(2)\nmb.NoSuchJQX(1)\n",
       "line 3: MemoryBlock has no method NoSuchJQX"},
      {"Print 1\nPrint NoSuchGlobalJQX(1)\n", "line 2: unknown function NoSuchGlobalJQX"},
      {"Var mb As New MemoryBlock(2)\nPrint mb.FillBytesJQX(0, 1, 0)\n",
       "line 2: that call gives no value to print"},
      {"Var mb As New MemoryBlock(2)\nPrint mb.GetBitJQX(\"x\")\n", "line 2: "},
  };
  for (const auto& c : cases) {
    const Ran r = RunScript(h(), c.script);
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_EQ(r.out, "") << c.script;
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << c.script << "\n" << r.err;
  }
}

}  // namespace
