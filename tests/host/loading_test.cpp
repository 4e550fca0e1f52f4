// Loading the plugin and finding what it registered, in both registration
// forms: the lookups the other suites rely on, and their failure reports.
#include <gtest/gtest.h>

#include <cstdint>

#include "plugin/declarations.h"
#include "support/bytes.h"
#include "support/host_test.h"

namespace {

// Looks up registered functions through the host by class name and declaration, with an empty
// class name for a global, and calls what it finds. The same lookup has to work whether the plugin
// registered a module or a class extension, which depends on the host's version. The signature
// given as template argument is compared with the declared types, and a failed lookup reports its
// reason and gives an object that tests false. The second half registers a getter and a setter of
// its own in both forms and finds both by the getter's declaration.
class HostLoading : public HostVersionTest {};

TEST_P(HostLoading, FindsMethodsAndGlobalsInEitherForm) {
  // Of the versions run, 2012.0 and 3000.0 lie outside this range on either side and 2019.1 inside
  // it.
  const bool module = GetParam() >= 2013.0 && GetParam() < 3000.0;
  EXPECT_EQ(h().form(), module ? "module" : "class-extension");
  EXPECT_TRUE(h().registration_errors().empty());

  auto swap16 = h().method<uint16_t(uint16_t)>("", jqx::decl::rbEndianSwap16);
  ASSERT_TRUE(swap16);
  EXPECT_EQ(swap16(0x1234), 0x3412);

  auto inPlace = h().method<void(REALmemoryBlock, int64_t, int64_t)>("MemoryBlock",
                                                                     jqx::decl::memEndianSwap16);
  ASSERT_TRUE(inPlace);
  REALmemoryBlock mb = h().guarded_block({1, 2, 3, 4});
  // The last argument counts 16-bit values, not bytes: 2 swaps all four bytes.
  inPlace(mb, 0, 2);
  EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{2, 1, 4, 3}));
  EXPECT_TRUE(h().balanced());
}

INSTANTIATE_TEST_SUITE_P(Versions, HostLoading, ::testing::Values(2012.0, 2019.1, 3000.0),
                         HostVersionName);

class HostLookups : public HostTest {};

TEST_F(HostLookups, ReportsAMissingMethodWithItsNamesakes) {
  ScopedHostFailures failures;
  auto f = h().method<uint16_t(uint16_t)>("", "EndianSwap16JQX(x as UInt16) as UInt16");
  EXPECT_FALSE(f);
  EXPECT_TRUE(failures.Has("no registered method"));
  EXPECT_TRUE(failures.Has(jqx::decl::rbEndianSwap16));
  f(1);  // a call through a method that was not found is a failure, not a crash
  // One message comes from the lookup, which also lists the namesake, and one from the call.
  EXPECT_EQ(failures.messages().size(), 2u);
}

TEST_F(HostLookups, ReportsASignatureThatDoesNotFitTheDeclaration) {
  ScopedHostFailures failures;
  auto wrongWidth = h().method<uint32_t(uint16_t)>("", jqx::decl::rbEndianSwap16);
  EXPECT_FALSE(wrongWidth);
  // The receiver is part of the signature, as the first parameter, although this declaration is
  // looked up under its class.
  auto noReceiver = h().method<void(int64_t, int64_t)>("MemoryBlock", jqx::decl::memEndianSwap16);
  EXPECT_FALSE(noReceiver);
  ASSERT_EQ(failures.messages().size(), 2u);
  EXPECT_TRUE(failures.Has("declared as uint16(uint16), looked up as uint32(uint16)"));
  EXPECT_TRUE(failures.Has("declared as void(memoryblock, int64, int64)"));
}

}  // namespace

namespace {

// A getter with an assigning form, registered in each form the way the
// plugin does, found by the getter's declaration.
int64_t gLastOffset = 0;
// The sign of gLastOffset tells which function ran: offset 3 leaves 3 here, offset 2 leaves -2 in
// SetCode. Offset 0 would not tell them apart.
REALstring GetCode(REALmemoryBlock, int64_t offset) {
  gLastOffset = offset;
  return nullptr;
}
void SetCode(REALmemoryBlock, int64_t offset, REALstring) { gLastOffset = -offset; }

// Here one entry carries both functions, and its single declaration is the getter's; the module
// table needs an entry and a full declaration for each.
REALmethodDefinition gExtensionMethods[] = {
    {reinterpret_cast<REALproc>(&GetCode), reinterpret_cast<REALproc>(&SetCode),
     "CodeJQX(offset as Integer) as String", 4, 0, nullptr},
};
REALmethodDefinition gModuleMethods[] = {
    {reinterpret_cast<REALproc>(&SetCode), nullptr,
     "CodeJQX(extends ref as MemoryBlock, offset as Integer, assigns value as String)", 0x14, 0,
     nullptr},
    {reinterpret_cast<REALproc>(&GetCode), nullptr,
     "CodeJQX(extends ref as MemoryBlock, offset as Integer) as String", 0x14, 0, nullptr},
};

class HostSetterLookups : public HostVersionTest {};

TEST_P(HostSetterLookups, FindGetterAndSetterInEitherForm) {
  // An exact comparison, good for the two versions instantiated below; another version needs its
  // form decided here.
  const bool module = GetParam() == 2019.1;
  if (module) {
    // This definition is gone before the lookups run, while the method table it points to is
    // static.
    REALmoduleDefinition m{};
    m.name = "MemoryBlockMemoryExtensionJQX";
    m.methods = gModuleMethods;
    m.methodCount = 2;
    reinterpret_cast<REALRegisterModuleProc>(h().resolver()("PluginRegisterModule"))(&m);
  } else {
    REALclassDefinition c{};
    c.name = "MemoryBlock";
    c.methods = gExtensionMethods;
    c.methodCount = 1;
    reinterpret_cast<REALRegisterClassProc>(h().resolver()("PluginRegisterClassExtension"))(&c);
  }
  // The same text serves both forms, though the module's own declaration also spells out the
  // extends parameter.
  auto get = h().method<REALstring(REALmemoryBlock, int64_t)>(
      "MemoryBlock", "CodeJQX(offset as Integer) as String");
  auto set = h().setter<void(REALmemoryBlock, int64_t, REALstring)>(
      "MemoryBlock", "CodeJQX(offset as Integer) as String");
  ASSERT_TRUE(get);
  ASSERT_TRUE(set);
  REALmemoryBlock mb = h().block(4);
  get(mb, 3);
  EXPECT_EQ(gLastOffset, 3);
  set(mb, 2, h().string("abcd"));
  EXPECT_EQ(gLastOffset, -2);

  ScopedHostFailures failures;
  auto wrong = h().setter<void(REALmemoryBlock, int64_t, int64_t)>(
      "MemoryBlock", "CodeJQX(offset as Integer) as String");
  EXPECT_FALSE(wrong);
  EXPECT_TRUE(failures.Has("declared as void(memoryblock, int64, string)"));
}

INSTANTIATE_TEST_SUITE_P(Forms, HostSetterLookups, ::testing::Values(2012.0, 2019.1),
                         HostVersionName);

}  // namespace
