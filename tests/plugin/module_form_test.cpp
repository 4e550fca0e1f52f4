// The two modules as the host receives them (default host version 2019.1).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugin/declarations.h"
#include "plugin/tables.h"
#include "support/host_test.h"

namespace {

// Loads the plugin into a test host and examines the registrations that arrived there. Find picks
// them by kind and owner, and the tests compare them with the plugin's tables and counts, or call
// the functions behind them. A second instance in the class-extension form supplies an independent
// record count. Another fixture takes PluginRegisterModule away from the host, and a last test
// compares the README with the table counts.
const char kExtension[] = "MemoryBlockMemoryExtensionJQX";
const char kGlobals[] = "MemoryGlobalsJQX";

// The pointers refer to entries inside the host's own list, so they are usable only while that
// instance lives and the list is unchanged. Registration order is kept, and the tests on table
// order rely on it.
std::vector<const host::Registration*> Find(host::Instance& h, const std::string& kind,
                                            const std::string& owner) {
  std::vector<const host::Registration*> out;
  for (const host::Registration& r : h.registrations()) {
    if (r.kind == kind && r.owner == owner) out.push_back(&r);
  }
  return out;
}

// Rows of the extension table as the module counts them, one record per
// function and one per setter, read from the same plugin file registered in
// the class-extension form.
size_t ExtensionRecords() {
  auto classForm = host::Instance::load({.version = 2011.4});
  size_t n = 0;
  for (const host::Registration& r : classForm->registrations()) {
    if (r.kind != "method" || r.owner != "MemoryBlock") continue;
    // In the class form a getter and its setter share one registration, so such a row adds 2 here,
    // matching its two records in the module.
    n += r.function != nullptr;
    n += r.setter != nullptr;
  }
  return n;
}

using ModuleFormTest = HostTest;

TEST_F(ModuleFormTest, EveryRecordIsAProtectedModuleMethodThatParses) {
  EXPECT_TRUE(h().registration_errors().empty());
  const auto ext = Find(h(), "method", kExtension);
  // Each assigning form (OSTypeJQX's) is a method of its own here.
  EXPECT_EQ(ext.size(), jqx::decl::kExtensionMethods + jqx::decl::kAssigningForms);
  EXPECT_EQ(ext.size(), ExtensionRecords());
  for (const auto* r : ext) {
    SCOPED_TRACE(r->text);
    EXPECT_EQ(r->flags, 0x14u);
    // The first parenthesis has to be the one that opens the receiver, which makes the receiver
    // the first parameter.
    EXPECT_EQ(r->text.find("(extends ref as MemoryBlock"), r->text.find('('));
    EXPECT_EQ(r->setter, nullptr);
  }
  const auto globals = Find(h(), "method", kGlobals);
  ASSERT_EQ(globals.size(), jqx::decl::kGlobalMethods);
  for (size_t i = 0; i < kGlobalsMethodCount; ++i) {
    // Compared index by index, so a change of order fails as well as a change of text.
    EXPECT_EQ(globals[i]->text, globalsMethods[i].declaration);
    EXPECT_EQ(globals[i]->flags, 0x14u);
  }
  const auto* def =
      static_cast<const REALmoduleDefinition*>(Find(h(), "module", kGlobals)[0]->record);
  EXPECT_EQ(def->mFlags, 4u);
  EXPECT_EQ(def->methodCount, kGlobalsMethodCount);
}

TEST_F(ModuleFormTest, RewrittenDeclarationsInTableOrder) {
  const auto ext = Find(h(), "method", kExtension);
  std::vector<std::string> texts;
  for (const auto* r : ext) texts.push_back(r->text);
  // Gives the position of an exact text, or -1. Both returns are int64_t because a lambda with a
  // deduced return type needs them to agree.
  auto at = [&](const std::string& t) {
    for (size_t i = 0; i < texts.size(); ++i) {
      if (texts[i] == t) return static_cast<int64_t>(i);
    }
    return int64_t{-1};
  };
  EXPECT_GE(at("FillBytesJQX(extends ref as MemoryBlock, offset as integer, count as integer, "
               "value as integer)"),
            0);
  // Table order is kept: the first row comes first.
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0],
            "FindByteJQX(extends ref as MemoryBlock, values() as UInt8, StartByteOffset as Integer "
            "= 0) as Integer");
  const int64_t setter =
      at("OSTypeJQX(extends ref as MemoryBlock, offset as Integer, assigns value as String)");
  const int64_t getter = at("OSTypeJQX(extends ref as MemoryBlock, offset as Integer) as String");
  ASSERT_GE(setter, 0);
  EXPECT_EQ(getter, setter + 1) << "setter first, then its getter";
  EXPECT_NE(ext[static_cast<size_t>(setter)]->function, ext[static_cast<size_t>(getter)]->function);
  // The setter can still be looked up under the class name and the original declaration, although
  // it was registered as a separate module method.
  EXPECT_TRUE(
      h().setter<void(REALmemoryBlock, int64_t, REALstring)>("MemoryBlock", jqx::decl::getOSType));
}

TEST_F(ModuleFormTest, DebuggingInBothModulesSwitchesTheLog) {
  for (const char* owner : {kExtension, kGlobals}) {
    SCOPED_TRACE(owner);
    const auto props = Find(h(), "property", owner);
    ASSERT_EQ(props.size(), 1u);
    EXPECT_EQ(props[0]->flags, 0x26u);
    EXPECT_EQ(props[0]->text.rfind("Debugging as Boolean", 0), 0u) << props[0]->text;
    const auto* def =
        static_cast<const REALmoduleDefinition*>(Find(h(), "module", owner)[0]->record);
    ASSERT_EQ(def->propertyCount, 1u);
    EXPECT_STREQ(def->properties[0].attributes[0].name, "Hidden");
    EXPECT_STREQ(def->properties[0].attributes[0].value, "");
  }
  auto get = h().property<bool()>(kGlobals, "Debugging");
  ASSERT_TRUE(get);
  EXPECT_FALSE(get());

  // A block that cannot be made: its error line is a diagnostic.
  auto make = h().method<REALmemoryBlock(void*, int64_t)>("", jqx::decl::newMemoryblockPtrCopy);
  uint8_t bytes[16] = {};
  // Makes the next block creation fail. It is set again before the second call below, so both
  // calls fail in the same way and differ only in the Debugging flag.
  h().fail_creation(1);
  EXPECT_EQ(make(bytes, 16), nullptr);
  // The exception is raised whether Debugging is on or off; only the log line depends on the flag.
  EXPECT_TRUE(h().take_exception());
  EXPECT_TRUE(h().take_log().empty());

  // Any non-zero byte switches it on, through either module.
  h().property_assign<void(int8_t)>(kExtension, "Debugging")(2);
  // This getter came from the globals module while the value was set through the extension module,
  // so both work on one flag. The 2 reads back as true.
  EXPECT_TRUE(get());
  EXPECT_TRUE(h().property<bool()>(kExtension, "Debugging")());
  h().fail_creation(1);
  EXPECT_EQ(make(bytes, 16), nullptr);
  EXPECT_TRUE(h().take_exception());
  EXPECT_EQ(h().take_log(),
            std::vector<std::string>{"JQX Debug: Error: Failed to allocate memoryblock 16"});
  // Leaves the flag as the test found it, since it expects false at its start.
  h().set_debugging(false);
}

class ModuleFormWithoutRegisterModuleTest : public HostTest {
 protected:
  host::Options options() const override {
    host::Options o;
    // The host no longer offers this entry point, while its version still calls for the module
    // form.
    o.withdrawn = {"PluginRegisterModule"};
    return o;
  }
};

TEST_F(ModuleFormWithoutRegisterModuleTest, BuildsButRegistersNoModule) {
  EXPECT_EQ(h().control_version(), 13);
  for (const host::Registration& r : h().registrations()) {
    // Only the plugin's own class may remain: no module, and no fallback to class extensions or
    // loose global methods.
    EXPECT_TRUE(r.owner == "MemoryBlockJQX") << r.kind << " " << r.owner << " " << r.text;
  }
  EXPECT_FALSE(Find(h(), "class", "MemoryBlockJQX").empty());
  // The absent entry point is passed over without a log line.
  EXPECT_TRUE(h().load_log().empty());
}

}  // namespace

// The README's summary of what the plugin adds gives the counts of the tables.
TEST(RegistrationCounts, TheReadmeStatesThoseOfTheTables) {
  const char* dir = std::getenv("JQX_SOURCE_DIR");
  // Without the source directory there is nothing to compare, so the test is skipped and not
  // failed.
  if (dir == nullptr) GTEST_SKIP() << "JQX_SOURCE_DIR not set";
  std::ifstream in(std::string(dir) + "/README.md");
  ASSERT_TRUE(in) << dir << "/README.md";
  // The braces keep this from being parsed as a function declaration. The iterators read the whole
  // file, blanks and line ends included.
  const std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The phrase has to stand in the README exactly like this, with plain digits and no line break
  // inside it.
  const std::string summary = std::to_string(jqx::decl::kExtensionMethods) +
                              " extension methods on `MemoryBlock`, " +
                              std::to_string(jqx::decl::kGlobalMethods) + " global functions";
  EXPECT_NE(readme.find(summary), std::string::npos) << "the README should say: " << summary;
}
