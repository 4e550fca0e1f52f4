// Declarations in Xojo syntax as the host reads what plugins register.
#include "host/declaration.h"

#include <gtest/gtest.h>

#include <cstring>

#include "plugin/declarations.h"
#include "support/host_test.h"

namespace {

// Feeds declaration texts to host::ParseDeclaration and checks what it accepts and what it turns
// down. An accepted text is written out again by FormatDeclaration and compared with its normal
// form, so one comparison covers names, parameters, modifiers, defaults and return type. A
// rejected text has to give an error that contains the expected words. The last test sends
// declarations through a module registration, where a bad one becomes a registration error that
// names the module and the text.
struct Good {
  const char* text;
  const char* normalised;  // FormatDeclaration of the parse
};

TEST(HostDeclarations, ParsesWhatPluginsRegister) {
  // Normalising changes spacing and puts extends and assigns in lower case; names, types and
  // literals keep their spelling, as &hFF and TRUE show. Empty parentheses are kept as well, so
  // "Foo()" and "Foo as Integer" each come back as written.
  const Good cases[] = {
      {jqx::decl::MemClose, jqx::decl::MemClose},
      {jqx::decl::Constructor, jqx::decl::Constructor},
      {"Foo()", "Foo()"},
      {"Foo as Integer", "Foo as Integer"},
      {"_Calc3te(Tolerance as double, offsetByte as Integer = 0)",
       "_Calc3te(Tolerance as double, offsetByte as Integer = 0)"},
      {jqx::decl::memEndianS32_BtoN, "EndianS32_BtoNJQX(offset as integer, count as integer)"},
      {jqx::decl::FindByteArray, jqx::decl::FindByteArray},
      {"OSTypeJQX(EXTENDS ref as MemoryBlock, offset as Integer, Assigns value as String)",
       "OSTypeJQX(extends ref as MemoryBlock, offset as Integer, assigns value as String)"},
      {"  LenB( s as string ) as integer ", "LenB(s as string) as integer"},
      {"F(a as Integer = -1, b as Integer = &hFF, c as Double = 2.5e-3, d as Boolean = TRUE)",
       "F(a as Integer = -1, b as Integer = &hFF, c as Double = 2.5e-3, d as Boolean = TRUE)"},
      {"F(m as Memoryblock = nil, s as String = \"say \"\"hi\"\"\")",
       "F(m as Memoryblock = nil, s as String = \"say \"\"hi\"\"\")"},
      {"F(p as Ptr) as Xojo.Core.MemoryBlock", "F(p as Ptr) as Xojo.Core.MemoryBlock"},
      {"F(optional as Integer)", "F(optional as Integer)"},
  };
  for (const Good& c : cases) {
    std::string error;
    auto d = host::ParseDeclaration(c.text, &error);
    // An assertion, since the next line dereferences d.
    ASSERT_TRUE(d) << c.text << ": " << error;
    EXPECT_EQ(host::FormatDeclaration(*d), c.normalised);
  }
  auto d = host::ParseDeclaration("Get(extends ref as MemoryBlock, n() as Int32) as UInt64");
  ASSERT_TRUE(d);
  ASSERT_EQ(d->params.size(), 2u);
  EXPECT_TRUE(d->params[0].extends);
  // The parentheses after n set the array flag and leave the type alone, so BoundaryTypeFor below
  // still sees Int32.
  EXPECT_TRUE(d->params[1].array);
  EXPECT_EQ(host::BoundaryTypeFor(d->params[1].type), BoundaryType::Int32);
  EXPECT_EQ(host::BoundaryTypeFor(d->return_type), BoundaryType::UInt64);
}

struct Bad {
  const char* text;
  const char* why;  // part of the error
};

TEST(HostDeclarations, RejectsWhatXojoWouldNot) {
  // The first rows break the syntax, the middle ones give a default that the type cannot hold, and
  // the last ones break rules between parameters. Parameter names are compared without regard to
  // case, so a and A clash.
  const Bad cases[] = {
      {"", "expected a method name"},
      {"1Foo", "expected a method name"},
      {"Foo(", "expected a parameter name"},
      {"Foo(a as Integer", "expected ',' or ')'"},
      {"Foo(a Integer)", "expected 'as Type'"},
      {"Foo(a as)", "expected a type"},
      {"Foo(a as Integer,)", "expected a parameter name"},
      {"Foo(a as Integer) as", "expected a return type"},
      {"Foo(a asInteger)", "expected 'as Type'"},
      {"Foo(a as Integer) junk", "unexpected text"},
      {"Foo(a as Integer = )", "expected a literal"},
      {"Foo(a as Integer = 1.5)", "does not fit"},
      {"Foo(a as UInt8 = -1)", "does not fit"},
      {"Foo(a as Boolean = 1)", "does not fit"},
      {"Foo(a as String = nil)", "does not fit"},
      {"Foo(m as MemoryBlock = 0)", "does not fit"},
      {"Foo(s as String = \"open)", "expected a literal"},
      {"Foo(a as Integer, A as Integer)", "twice"},
      {"Foo(a as Integer, extends r as MemoryBlock)", "not the first"},
      {"Foo(assigns v as Integer, a as Integer)", "not the last"},
      {"Foo(assigns v as Integer) as Integer", "assigns in a method with a return type"},
  };
  for (const Bad& c : cases) {
    std::string error;
    EXPECT_FALSE(host::ParseDeclaration(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.text << ": " << error;
  }
}

// What the host finds wrong in a registration reaches the test.
REALmethodDefinition gBadMethods[] = {
    {nullptr, nullptr, "Good(a as Integer)", 4, 0, nullptr},
    {nullptr, nullptr, "Bad(a as)", 4, 0, nullptr},
    {nullptr, nullptr, "Good(b as Int64)", 4, 0, nullptr},
};
// The braces zero the fields not set here; methodCount has to follow the length of gBadMethods.
REALmoduleDefinition gBadModule = [] {
  REALmoduleDefinition m{};
  m.name = "BadModule";
  m.methods = gBadMethods;
  m.methodCount = 3;
  return m;
}();

class HostRegistrationErrors : public HostTest {};

TEST_F(HostRegistrationErrors, AreKeptForTheTest) {
  // The count is taken first so that the test measures just what its own module adds: one error
  // for three methods.
  const size_t before = h().registration_errors().size();
  reinterpret_cast<REALRegisterModuleProc>(h().resolver()("PluginRegisterModule"))(&gBadModule);
  const auto& errors = h().registration_errors();
  ASSERT_EQ(errors.size(), before + 1);
  EXPECT_NE(errors.back().find("BadModule: Bad(a as)"), std::string::npos) << errors.back();
  const auto& regs = h().registrations();
  // The module's record is followed by one for each of its three methods, hence the fourth from
  // the end. The bad declaration does not stop the one after it from being registered.
  EXPECT_EQ(regs[regs.size() - 4].kind, "module");
  EXPECT_EQ(regs.back().text, "Good(b as Int64)");
}

}  // namespace
