// The shell run against the plugin in the host: every construct of the
// language it runs, with the exact output; every script it refuses, with
// the exact message and nothing run; calls of every kind in both
// registration forms; the log of Debugging; inputs that must neither crash
// nor hang it.
#include "tools/shell/shell.h"

#include <sstream>
#include <string>

#include "support/host_test.h"

namespace {

// status is what shell::Run returns. The tests here see 0 for a script that ran, 1 for an
// exception nothing caught, and 2 for a script refused or stopped at the step limit.
struct Ran {
  int status = 0;
  std::string out, err;
};

// Runs a script from a text and captures both streams. Each call builds its own streams and passes
// the host of the test, so several scripts can run on one host in turn. Limits left out take their
// default values.
Ran RunScript(host::Instance& h, const std::string& script, shell::Limits limits = {}) {
  std::ostringstream out, err;
  Ran r;
  r.status = shell::Run(h, script, out, err, limits);
  r.out = out.str();
  r.err = err.str();
  return r;
}

class ShellTest : public HostTest {};

// One script and the exact text it must print. what describes the construct in failure messages,
// and its wording also decides the expected status in the loop below.
struct Case {
  const char* what;
  const char* script;
  const char* out;
};

// Each construct, run as Xojo runs it.
TEST_F(ShellTest, RunsEachConstructAsXojoDoes) {
  const Case cases[] = {
      {"Print writes a String and a line end; a block converts to one",
       "Print(\"a\" + \"b\")\nPrint \"c\"\nVar mb As MemoryBlock = "
       "DecodeHex(\"4142\")\nPrint(mb)\n",
       "ab\nc\nAB\n"},
      {"Var with several names, As New, an initial value",
       "Var a, b As Integer\nVar s As String = \"x\", n As Integer = 4\nDim mb As New "
       "MemoryBlock(2)\n"
       "a = n + 1\nPrint(Str(a) + Str(b) + s + Str(mb.Size))\n",
       "50x2\n"},
      {"If, ElseIf, Else, and the one-line If",
       "For i As Integer = 1 To 3\n  If i = 1 Then\n    Print(\"one\")\n  ElseIf i = 2 Then\n"
       "    Print(\"two\")\n  Else\n    Print(\"many\")\n  End If\nNext\n"
       "If 1 > 2 Then Print(\"no\") Else Print(\"yes\")\n",
       "one\ntwo\nmany\nyes\n"},
      {"For To, DownTo and Step; Next with the counter's name",
       "For i As Integer = 0 To 6 Step 3\n  Print(i.ToString)\nNext i\n"
       "For j As Integer = 3 DownTo 1\n  Print(j.ToString)\nNext\n"
       "Var k As Integer\nFor k = 10 To 1 Step -4\n  Print(k.ToString)\nNext\nPrint(k.ToString)\n",
       "0\n3\n6\n3\n2\n1\n10\n6\n2\n-2\n"},
      {"Exit and Continue in every loop",
       "For i As Integer = 1 To 10\n  If i Mod 2 = 0 Then Continue\n  If i > 5 Then Exit\n"
       "  Print(i.ToString)\nNext\nVar n As Integer\nWhile True\n  n = n + 1\n"
       "  If n < 3 Then Continue While\n  Exit While\nWend\nPrint(n.ToString)\n"
       "Do\n  n = n - 1\n  If n = 1 Then Exit Do\nLoop\nPrint(n.ToString)\n",
       "1\n3\n5\n3\n1\n"},
      {"Exit For from an inner While leaves both",
       "For i As Integer = 1 To 3\n  While True\n    Exit For\n  Wend\n  Print(\"never\")\nNext\n"
       "Print(\"out\")\n",
       "out\n"},
      {"Do Until, Do While, Loop Until, Loop While",
       "Var n As Integer\nDo Until n = 3\n  n = n + 1\nLoop\nPrint(n.ToString)\n"
       "Do While n > 0\n  n = n - 2\nLoop\nPrint(n.ToString)\n"
       "Do\n  n = n + 5\nLoop Until n > 7\nPrint(n.ToString)\n"
       "Do\n  n = n - 1\nLoop While n > 100\nPrint(n.ToString)\n",
       "3\n-1\n9\n8\n"},
      {"For Each over an array, Add, LastIndex, Ubound, Count, Array()",
       "Var a() As Integer = Array(5, 6)\na.Add(7)\na.AddRow(8)\na.Append(9)\nVar sum As Integer\n"
       "For Each x As Integer In a\n  sum = sum + x\nNext\n"
       "Print(Str(sum) + \" \" + Str(a.LastIndex) + \" \" + Str(Ubound(a)) + \" \" + "
       "Str(a.Count))\n"
       "Var names(1) As String\nnames(0) = \"x\"\nnames(1) = \"y\"\nPrint(names(0) + names(1))\n",
       "35 4 4 5\nxy\n"},
      {"An array is shared, not copied, by assignment",
       "Var a() As Integer = Array(1)\nVar b() As Integer = a\nb.Add(2)\nPrint(Str(a.Count))\n",
       "2\n"},
      {"Select Case: values, ranges, Is, Case Else; strings ignore case",
       "For Each v As Integer In Array(1, 4, 9, 20, -3)\n  Select Case v\n  Case 1, 2\n"
       "    Print(\"small\")\n  Case 3 To 9\n    Print(\"middle\")\n  Case Is >= 20\n"
       "    Print(\"large\")\n  Case Else\n    Print(\"other\")\n  End Select\nNext\n"
       "Select Case \"Abc\"\nCase \"ABC\"\n  Print(\"same\")\nEnd Select\n",
       "small\nmiddle\nmiddle\nlarge\nother\nsame\n"},
      {"Try around a plugin exception: Message, ErrorNumber, Finally",
       "Var mb As New MemoryBlock(2)\nTry\n  Call mb.GetBitJQX(16)\n  Print(\"not here\")\n"
       "Catch e As OutOfBoundsException\n  Print(e.Message)\n  Print(e.ErrorNumber.ToString)\n"
       "Finally\n  Print(\"finally\")\nEnd Try\n",
       "The parameter Bit to method GetBitJQX is too big. Range is 0 to 15, but value is 16.\n0\n"
       "finally\n"},
      {"Catch picks the first matching class; RuntimeException catches all",
       "Var none As MemoryBlock\nTry\n  Call none.GetBitJQX(0)\nCatch e As OutOfBoundsException\n"
       "  Print(\"bounds\")\nCatch e As RuntimeException\n  Print(\"runtime: \" + e.Message)\n"
       "End Try\n",
       "runtime: Memoryblock is nil?\n"},
      {"Raise of an exception of the script's own, caught outside a Sub",
       "Sub Check(n As Integer)\n  If n < 0 Then\n    Var e As New RuntimeException\n"
       "    e.Message = \"negative\"\n    e.ErrorNumber = 7\n    Raise e\n  End If\n"
       "  Print(\"fine\")\nEnd Sub\nCheck(1)\nTry\n  Check(-1)\nCatch err As RuntimeException\n"
       "  Print(err.Message + \" \" + Str(err.ErrorNumber))\nEnd Try\n"
       "Try\n  Raise New OutOfBoundsException(\"made\")\nCatch x As OutOfBoundsException\n"
       "  Print(x.Message)\nEnd Try\n",
       "fine\nnegative 7\nmade\n"},
      {"A recursive Function called before its definition",
       "Print(Fib(20).ToString)\nFunction Fib(n As Integer) As Integer\n  If n < 2 Then Return n\n"
       "  Return Fib(n - 1) + Fib(n - 2)\nEnd Function\n",
       "6765\n"},
      {"ByRef, defaults, Optional; Exit Sub",
       "Sub Bump(ByRef n As Integer, by As Integer = 2, Optional quiet As Boolean)\n"
       "  n = n + by\n  If quiet Then Exit Sub\n  Print(\"now \" + n.ToString)\nEnd Sub\n"
       "Var k As Integer = 1\nBump(k)\nBump(k, 10, True)\nPrint(k.ToString)\n",
       "now 3\n13\n"},
      {"Arithmetic: / gives a Double, \\ and Mod integers, ^ a power",
       "Print(Str(7 / 2) + \" \" + Str(7 \\ 2) + \" \" + Str(-7 \\ 2) + \" \" + Str(7 Mod 3) + \" "
       "\" +"
       " Str(-7 Mod 3) + \" \" + Str(2 ^ 10))\n",
       "3.5 3 -3 1 -1 1024\n"},
      {"And, Or, Xor, Not: logical on Booleans, bitwise on integers",
       "Print(Str(True And False) + \" \" + Str(True Or False) + \" \" + Str(True Xor True) + \" "
       "\" +"
       " Str(Not False))\nPrint(Str(&hF0 And &h3C) + \" \" + Str(&hF0 Or &h0F) + \" \" +"
       " Str(&hFF Xor &h0F) + \" \" + Str(Not 0))\n",
       "False True False True\n48 255 240 -1\n"},
      {"And and Or stop at the left side when it settles the result",
       "Var a() As Integer\nIf a.Count > 0 And a(0) = 1 Then Print(\"no\")\n"
       "If a.Count = 0 Or a(0) = 1 Then Print(\"yes\")\n",
       "yes\n"},
      {"Literals: &h, &b, &o; precedence",
       "Print(Str(&hFF + &b101 + &o17))\nPrint(Str(1 + 2 * 3 - 4 \\ 2))\nPrint(Str(-2 ^ 2))\n",
       "275\n5\n-4\n"},
      {"Comparisons of strings ignore case; numbers compare across types",
       "Print(Str(\"abc\" = \"ABC\") + Str(\"a\" < \"B\") + Str(3 = 3.0) + Str(1 <> 2))\n",
       "TrueTrueTrueTrue\n"},
      {"Integer overflow wraps as Xojo wraps it",
       "Var b As UInt8 = 255\nb = b + 1\nVar i As Int16 = 32767\ni = i + 1\n"
       "Var n As Integer = &h7FFFFFFFFFFFFFFF\nn = n + 1\n"
       "Print(b.ToString + \" \" + i.ToString + \" \" + n.ToString)\n",
       "0 -32768 -9223372036854775808\n"},
      {"A Double becomes an Integer by dropping its fraction, also as an argument",
       "Var i As Integer = 5.1 * 100\nVar j As Integer = -2.9\nPrint(i.ToString + \" \" + "
       "j.ToString)\n"
       "Var mb As New MemoryBlock(4)\nmb.FillBytesJQX(0, 4, 1.5)\nPrint(EncodeHex(mb, True))\n",
       "509 -2\n01 01 01 01\n"},
      {"Str, ToString, Val, Hex, Chr, Asc, ChrB, AscB",
       "Print(Str(42) + \" \" + (-7).ToString + \" \" + Str(1.5) + \" \" + True.ToString)\n"
       "Print(Str(Val(\"12.5abc\")) + \" \" + Str(Val(\"&hFF\")) + \" \" + Str(Val(\"x\")) + \" \" "
       "+ Str(Val(\"&h1\" + ChrB(16) + \"2\")) + \" \" + Str(Val(\"&b12\")))\n"
       "Print(Hex(255) + \" \" + Hex(-1) + \" \" + Chr(65) + Chr(233) + \" \" + Str(Asc(\"é\")) + "
       "\" \" +"
       " Str(AscB(\"é\")) + \" \" + EncodeHex(ChrB(200)))\n",
       "42 -7 1.5 True\n12.5 255 0 1 1\nFF FFFFFFFFFFFFFFFF Aé 233 195 C8\n"},
      {"String members count characters; IndexOf ignores case",
       "Var s As String = \"héllo\"\nPrint(Str(s.Length) + \" \" + Str(s.Bytes) + \" \" + "
       "s.Left(2) + \" \" +"
       " s.Middle(1, 3) + \" \" + s.Right(2) + \" \" + Str(s.IndexOf(\"LL\")) + \" \" +"
       " Str(s.IndexOf(\"z\")) + \" \" + Str(s.IndexOf(3, \"l\")))\n",
       "5 6 hé éll lo 2 -1 3\n"},
      {"EncodeHex with and without spaces; DecodeHex passes over what is not a digit",
       "Print(EncodeHex(\"The cake\"))\nPrint(EncodeHex(\"ab\", True))\n"
       "Print(EncodeHex(DecodeHex(\"0a 0B\" + Chr(9) + \"0c-0d\" + Chr(10) + \"zz\"), True))\n"
       "Print(EncodeHex(DecodeHex(\"123\")))\nPrint(Str(DecodeHex(\"\").Bytes))\n",
       "5468652063616B65\n61 62\n0A 0B 0C 0D\n12\n0\n"},
      {"MemoryBlock members, LittleEndian, LeftB, MidB, RightB, StringValue",
       "Var mb As New MemoryBlock(8)\nmb.UInt16Value(0) = &h0102\nPrint(EncodeHex(mb.LeftB(2), "
       "True))\n"
       "mb.LittleEndian = False\nmb.UInt32Value(2) = &h0A0B0C0D\nPrint(Str(mb.LittleEndian))\n"
       "Print(EncodeHex(mb.MidB(2, 4), True) + \" / \" + EncodeHex(mb.RightB(1)))\n"
       "mb.StringValue(6, 2) = \"hi\"\nPrint(mb.StringValue(6, 2) + Str(mb.Byte(7)))\n"
       "mb.DoubleValue(0) = 1.5\nPrint(Str(mb.DoubleValue(0)))\n",
       "02 01\nFalse\n0A 0B 0C 0D / 00\nhi105\n1.5\n"},
      {"A String passes where a MemoryBlock is declared, and back",
       "Var s As String = \"AB\"\nVar mb As MemoryBlock = s\nPrint(Str(mb.FindByteJQX(0, 2, 66)))\n"
       "Var back As String = mb\nPrint(back)\n",
       "1\nAB\n"},
      {"Show writes the display form",
       "Var mb As MemoryBlock = DecodeHex(\"00FF\")\nShow mb\nShow \"q\" + Chr(34) + Chr(0)\nShow "
       "0.1\n"
       "Show New MemoryBlockJQX(3)\nVar none As MemoryBlock\nShow none\nShow Array(1, 2)\n",
       "MemoryBlock(2)\n  00 ff\n\"q\\x22\\x00\"\n0.1\nMemoryBlockJQX(Size 3)\nNil\nArray(1, 2)\n"},
      {"Comments, line continuation, blank lines, a byte-order mark",
       "\xEF\xBB\xBFVar n As Integer = 1 + _\n  2 // three\n\n' a comment\nRem another\n"
       "Print(n.ToString)\n",
       "3\n"},
      {"An exception no Try catches ends the run",
       "Print(\"before\")\nVar mb As New MemoryBlock(1)\nCall mb.GetBitJQX(9)\nPrint(\"after\")\n",
       "before\nOutOfBoundsException: The parameter Bit to method GetBitJQX is too big. Range is 0 "
       "to 7, but value is 9.\n"},
  };
  for (const Case& c : cases) {
    // Many scripts declare mb or n again on the same host, which works only because no variable
    // outlives its run.
    const Ran r = RunScript(h(), c.script);
    // Only the last case has these words in its description, and it is the one that must end with
    // status 1. Rewording it, or using the words in another description, changes the expected
    // status.
    const bool raises = std::string(c.what).find("ends the run") != std::string::npos;
    EXPECT_EQ(r.status, raises ? 1 : 0) << c.what << "\n" << r.err;
    // An uncaught exception is reported on the output stream after what the script printed, so the
    // error stream stays empty in every case.
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
  }
}

// A script that does not check is refused whole, with the message Xojo's
// compiler would give in the shell's words: nothing of it runs.
TEST_F(ShellTest, RefusesWhatXojoRefusesBeforeRunningAnything) {
  // Several scripts print before the line that is refused, so an empty output proves that the
  // whole text is checked first. Lines and columns count from 1: Print("x" is nine characters
  // long, and the missing bracket is reported at column 10. A control character quoted in a
  // message comes back escaped, as \x01.
  const struct {
    const char* script;
    const char* err;
  } cases[] = {
      {"Print(\"x\")\nPrint(1)\n", "line 2: Print takes a String, not an Integer\n"},
      {"Print(\"x\")\nVar b As Boolean\nPrint(b)\n",
       "line 3: Print takes a String, not a Boolean\n"},
      {"Print(\"x\")\nPrint(nothing)\n", "line 2: unknown name nothing\n"},
      {"Var i As Integer = \"5\"\n", "line 1: type mismatch: i is an Integer, not a String\n"},
      {"Var s As String = 5\n", "line 1: type mismatch: s is a String, not an Integer\n"},
      {"Var b As Boolean = 1\n", "line 1: type mismatch: b is a Boolean, not an Integer\n"},
      {"Var n As Integer\nn = \"a\" + 1\n",
       "line 2: '+' cannot apply to a String and an Integer\n"},
      {"If 1 Then Print(\"x\")\n",
       "line 1: type mismatch: an If condition is a Boolean, not an Integer\n"},
      {"Var x As Integer\nVar x As Integer\n", "line 2: x is declared already\n"},
      {"Var q As Quux\n", "line 1: unknown type Quux\n"},
      {"Var mb As New MemoryBlock(2)\nmb.NoSuchJQX(1)\n",
       "line 2: MemoryBlock has no member NoSuchJQX\n"},
      {"Print(NoSuchGlobalJQX(1))\n", "line 1: unknown name NoSuchGlobalJQX\n"},
      {"Var mb As New MemoryBlock(2)\nmb.Size\n",
       "line 2: the value of that expression is not used\n"},
      {"Str(1)\n", "line 1: the value of that expression is not used\n"},
      {"Exit\n", "line 1: Exit outside a loop\n"},
      {"For i As Integer = 1 To 2\n  Continue While\nNext\n",
       "line 2: Continue while outside such a loop\n"},
      {"Sub S()\n  Return 1\nEnd Sub\n", "line 2: a Sub returns no value\n"},
      {"Function F() As Integer\n  Return \"x\"\nEnd Function\n",
       "line 2: type mismatch: F's result is an Integer, not a String\n"},
      {"Sub S(ByRef n As Integer)\nEnd Sub\nS(1 + 2)\n",
       "line 3: ByRef parameter n of S takes a variable\n"},
      {"Sub S(a As Integer)\nEnd Sub\nS()\n", "line 3: S needs its parameter a\n"},
      {"Raise 5\n", "line 1: Raise takes an exception, not an Integer\n"},
      {"Try\nCatch e As Integer\nEnd Try\n",
       "line 2: Catch takes an exception class, not Integer\n"},
      {"For Each x As Integer In 5\nNext\n",
       "line 1: For Each goes through an array, not an Integer\n"},
      {"If True Then\n  Print(\"x\")\n", "line 1: If without its end\n"},
      {"Next\n",
       "line 1: 'Next' without the statement that opens its block, found 'Next' (column 1)\n"},
      {"Print(\"x\"\n", "line 1: expected ')', found the end of the line (column 10)\n"},
      {"Var x As Integer = 1 +\n",
       "line 1: expected a value, found the end of the line (column 23)\n"},
      {"Print(\"a\" ? \"b\")\n", "line 1: unexpected character \"?\" at column 11\n"},
      {"Const k = 1\n", "line 1: the shell does not run Const\n"},
      {"#If DebugBuild\n#EndIf\n", "line 1: the shell does not run #If\n"},
      {"Var o As Object\n", "line 1: unknown type Object\n"},
      {"Print(Format(1.5, \"0.0\"))\n", "line 1: the shell does not run Format\n"},
      {"Var m(2, 3) As Integer\n",
       "line 1: the shell does not run arrays of more than one dimension\n"},
      {"Var s As String = If(True, \"a\", \"b\")\n",
       "line 1: the shell does not run the If() operator\n"},
      {"Print(\"x\" + Chr(0))\nZap(\"\x01\x1b[2J\")\n", "line 2: unknown name Zap\n"},
      {"Print(\"\x01\" \x01)\n", "line 1: unexpected character \"\\x01\" at column 11\n"},
  };
  for (const auto& c : cases) {
    const Ran r = RunScript(h(), c.script);
    // Status 2 together with no output separates a refusal from an uncaught exception, which gives
    // 1 and keeps the text printed so far.
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_EQ(r.out, "") << c.script;
    EXPECT_EQ(r.err, c.err) << c.script;
  }
}

// Nesting and length a long line can reach: a message, never a crash.
TEST_F(ShellTest, RefusesDeepNestingWithAMessage) {
  // Builds the long scripts by repetition; a count of zero gives an empty string.
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  // Six ways to nest: brackets, a chain of additions, a chain of member calls, minus signs, Not,
  // and If blocks. The chains count although they have no nested brackets, since each operation
  // takes all before it as its left operand. The repeats, from 5000 to 50000, are far above the
  // limit of 200 levels.
  const std::string cases[] = {
      "Var x As Integer = " + repeat("(", 10000) + "1" + repeat(")", 10000) + "\n",
      "Var x As Integer = 1" + repeat(" + 1", 20000) + "\n",
      "Var mb As New MemoryBlock(1)\nVar y As MemoryBlock = mb" + repeat(".MidJQX(0)", 10000) +
          "\n",
      "Var x As Integer = " + repeat("-", 50000) + "1\n",
      "Var x As Boolean = " + repeat("Not ", 50000) + "True\n",
      repeat("If True Then\n", 5000) + repeat("End If\n", 5000),
  };
  for (const std::string& script : cases) {
    const Ran r = RunScript(h(), script);
    // Shows only the first 60 characters, as the scripts run to many thousands.
    EXPECT_EQ(r.status, 2) << script.substr(0, 60);
    // The message is searched for, not compared whole, so the line named with it is left open.
    EXPECT_NE(r.err.find("nests deeper than 200 levels"), std::string::npos) << r.err;
  }
  // Recursion without end: StackOverflowException, which a Try catches.
  const Ran r = RunScript(h(),
                          "Sub Down(n As Integer)\n  Down(n + 1)\nEnd Sub\nTry\n  Down(0)\n"
                          "Catch e As StackOverflowException\n  Print(\"deep\")\nEnd Try\n");
  // Down has no end condition, so only the limit on depth stops it. The script's own Catch handles
  // the exception, so the run counts as completed with status 0 and prints deep once.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "deep\n");
  // A loop without end stops at the step limit the caller sets.
  shell::Limits limits;
  // A small limit ends the empty loop quickly; RunScript hands it on to shell::Run.
  limits.steps = 1000;
  const Ran loop = RunScript(h(), "While True\nWend\n", limits);
  EXPECT_EQ(loop.status, 2);
  EXPECT_EQ(loop.err, "line 1: the run took more than 1000 steps\n");
}

// The same script in every form: methods with defaults and overloads, the
// assigning form, globals, the class through its constructors and methods
// (which keep a reference to their view from call to call).
class ShellCallsTest : public HostVersionTest {};

// The block holds the bytes 54 45 58 54 01, which is TEXT and a 1. OSTypeJQX reads the first four
// in reverse as TXET and stores abcd as 64 63 62 61. The 1 is found at offset 4. Five bytes have
// bits 0 to 39, so bit 40 raises; bit 39 is set, being the lowest bit of the last byte when bits
// are counted from the high end.
TEST_P(ShellCallsTest, CallsEveryKindOfRegistration) {
  const Ran r = RunScript(h(), R"(Var mb As MemoryBlock = DecodeHex("5445585401")
Print(mb.OSTypeJQX(0))
mb.OSTypeJQX(0) = "abcd"
Print(EncodeHex(mb, True))
Print(Str(mb.FindByteJQX(0, 5, &h01)))
Try
  Call mb.GetBitJQX(40)
Catch e As OutOfBoundsException
  Print(e.Message)
End Try
Print(Str(mb.IsBitSetJQX(39)))
Print(Str(EndianSwap16JQX(&h1234) = &h3412))
Print(EncodeHex(NewMemoryBlockWithBytesJQX(mb, 2)))
Var buffer As New MemoryBlockJQX(mb, 2, 3)
Print(Str(buffer.Resize(3)))
buffer.Memory.UInt8Value(2) = 7
Print(EncodeHex(NewMemoryBlockWithBytesJQX(buffer.Memory, buffer.Size)))
buffer.Close
Print(Str(buffer.Create(1)))
Try
  Var bad As New MemoryBlockJQX(0)
Catch e As UnsupportedOperationException
  Print(e.Message)
End Try
Print(Str(buffer.Size))
)");
  EXPECT_EQ(r.status, 0) << r.err;
  // The buffer takes 2 bytes from offset 3 of the block, 61 01. Resize(3) adds a byte that is then
  // set to 7, giving 610107. After Close, Create(1) makes the buffer usable again, and the
  // constructor that raises leaves it alone, so its size is still 1.
  EXPECT_EQ(r.out,
            "TXET\n"
            "64 63 62 61 01\n"
            "4\n"
            "The parameter Bit to method GetBitJQX is too big. Range is 0 to 39, but value is 40.\n"
            "True\nTrue\n"
            "6463\n"
            "True\n"
            "610107\n"
            "True\n"
            "Size must be greater than zero.\n"
            "1\n");
}

// The same script must print the same text on three host versions, so a difference between
// registration forms fails in the instance for that version. 3000.0 stands for the class-extension
// form.
INSTANTIATE_TEST_SUITE_P(Forms, ShellCallsTest, ::testing::Values(2012.0, 2019.1, 3000.0),
                         HostVersionName);

TEST_F(ShellTest, DebuggingLinesAppearAsTheCallWritesThem) {
  // mask is valid, so the nil source is the only thing wrong with the call. Debugging is set
  // through its bare name, cleared through one module and read through the other: the last line
  // expects a value cleared in MemoryGlobalsJQX to be seen in MemoryBlockMemoryExtensionJQX.
  const Ran r = RunScript(h(), R"(Var none As MemoryBlock
Var mask As MemoryBlock = DecodeHex("FF")
Debugging = True
Try
  Call none.AndBitsJQX(mask)
Catch e As NilObjectException
  Print(e.Message)
End Try
MemoryGlobalsJQX.Debugging = False
Print(Str(MemoryBlockMemoryExtensionJQX.Debugging))
)");
  EXPECT_EQ(r.status, 0) << r.err;
  // The log lines share the output stream with Print and come first, because the call writes them
  // before it raises. The logged name is AndBits64JQX though the script calls AndBitsJQX.
  EXPECT_EQ(r.out,
            "JQX Debug: AndBits64JQX\n"
            "JQX Debug: source is nil\n"
            "Source Memoryblock is nil\n"
            "False\n");
}

// A host of version 3000.0, where the plugin registers in the class-extension form and the modules
// with their Debugging property are absent.
class ShellClassExtensionTest : public HostTest {
 protected:
  // Overrides what HostTest uses to set up its host; just the version changes, and the other
  // options keep their defaults.
  host::Options options() const override {
    host::Options o;
    o.version = 3000.0;
    return o;
  }
};

TEST_F(ShellClassExtensionTest, DebuggingIsUnknownWithoutTheModules) {
  // The name is refused during checking, so the Print before it produces nothing. The message
  // names the registration form and the host, since the same assignment is valid where the modules
  // exist.
  const Ran r = RunScript(h(), "Print(\"x\")\nDebugging = True\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "line 2: Debugging is not registered in the class-extension form (host 3000)\n");
}

// Interactive use: a prompt a line, blocks gathered until they end, a bare
// expression shown, errors reported and the session going on.
TEST_F(ShellTest, InteractiveUseRunsLineByLine) {
  // Eight input lines make six entries, as the For block is gathered over three lines. Print(n) is
  // wrong on purpose, and the n at the end shows that the variable survives the failed entry.
  std::istringstream in(
      "Var n As Integer = 2\nn * 21\nFor i As Integer = 1 To 2\n  Print(i.ToString)\nNext\n"
      "Print(n)\nDecodeHex(\"0102\")\nn\n");
  std::ostringstream out, err;
  // The end of the input returns 0 even though one entry failed.
  EXPECT_EQ(shell::Interact(h(), in, out, err, "> "), 0);
  // Each read writes a prompt first, the given one for a new entry and three dots while a block is
  // open. The Var line and the failing Print add nothing here, so two prompts follow each other in
  // two places; the final prompt meets the end of the input and gets a line end.
  EXPECT_EQ(out.str(), "> > 42\n> ... ... 1\n2\n> > \"\\x01\\x02\"\n> 2\n> \n");
  EXPECT_EQ(err.str(), "line 1: Print takes a String, not an Integer\n");
}

}  // namespace
