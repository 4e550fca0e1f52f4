// The module form in the static library: declaration rewriting, the module
// builders on small fixture tables, MarkProtected, and every allocation of
// the builders failing in turn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/errors.h"
#include "frame/frame_support.h"
#include "frame/glue.h"
#include "frame/plugin_state.h"
#include "plugin/declarations.h"
#include "plugin/module_form.h"
#include "plugin/tables.h"

// Calls the rewriters and builders directly and steers them through globals such as gResolver and
// gModuleCalloc. The rewrite tests compare text in with text out. The builder tests reset the
// shared counters in a fixture, call a Register function, then read what reached recorder(), the
// captured log and the requested sizes in gSizes. The failure tests repeat such a call with
// gFailAt moved on by one each time. One test runs REALPluginMain on the real method table with
// one row altered, and has to put that row back.
extern "C" void REALPluginMain(REALResolver resolver);

namespace {

using frame_test::recorder;
using jqx::frame_internal::RewriteAssigns;
using jqx::frame_internal::RewriteExtends;

// Takes ownership of a rewriter's malloc'd result: the text is copied before it is freed. A null
// result becomes "<nil>", because building a std::string from null is undefined, and the
// comparison then fails with readable text.
std::string Take(char* text) {
  std::string s = text != nullptr ? text : "<nil>";
  std::free(text);
  return s;
}

struct RewriteCase {
  const char* in;
  const char* out;
};

TEST(ModuleRewriteTest, Extends) {
  // The receiver goes right after an opening parenthesis, in new parentheses before a blank, or at
  // the end when there is neither. In "Foo as Bar(x)" the blank at index 3 comes before the
  // parenthesis at index 10, so the parenthesis of the result type is left alone.
  const RewriteCase cases[] = {
      {jqx::decl::fillbytes,
       "FillBytesJQX(extends ref as MemoryBlock, offset as integer, count as integer, value as "
       "integer)"},
      {jqx::decl::getOSType, "OSTypeJQX(extends ref as MemoryBlock, offset as Integer) as String"},
      {"Foo as Integer", "Foo(extends ref as MemoryBlock) as Integer"},
      {"Foo", "Foo(extends ref as MemoryBlock)"},
      // The first blank or parenthesis decides.
      {"Foo as Bar(x)", "Foo(extends ref as MemoryBlock) as Bar(x)"},
      {jqx::decl::MemClose, "Close(extends ref as MemoryBlock)"},
  };
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Take(RewriteExtends(c.in, "MemoryBlock")), c.out);
  }
}

TEST(ModuleRewriteTest, Assigns) {
  // The result type moves into the parameter list as the type of the assigned value. A declaration
  // without a result type gets an untyped value, and one without parentheses gets a list of its
  // own.
  const RewriteCase cases[] = {
      {"OSTypeJQX(extends ref as MemoryBlock, offset as Integer) as String",
       "OSTypeJQX(extends ref as MemoryBlock, offset as Integer, assigns value as String)"},
      {"Foo(extends ref as MemoryBlock)", "Foo(extends ref as MemoryBlock, assigns value)"},
      {"Foo as Integer", "Foo(assigns value as Integer)"},
  };
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.in);
    // Starts as the opposite of the expected value, so the check fails if the rewriter leaves the
    // flag unwritten. The "Foo" case below does the same the other way round.
    bool malformed = true;
    EXPECT_EQ(Take(RewriteAssigns(c.in, &malformed)), c.out);
    EXPECT_FALSE(malformed);
  }
  bool malformed = false;
  EXPECT_EQ(RewriteAssigns("Foo", &malformed), nullptr);
  EXPECT_TRUE(malformed);
}

TEST(ModuleRewriteTest, ResultsAreCutToTheBuffer) {
  const std::string longName(1200, 'A');
  // The cut falls inside the name, so the inserted receiver is lost entirely and no parenthesis or
  // blank remains. The abandoned-module tests below build on this.
  EXPECT_EQ(Take(RewriteExtends(longName.c_str(), "MemoryBlock")), std::string(999, 'A'));
  const std::string longParams = "F(" + std::string(1200, 'x') + ")";
  const std::string out = Take(RewriteExtends(longParams.c_str(), "MemoryBlock"));
  // The prefix up to the first x takes 30 characters, so 969 of the 1200 x's fit and the closing
  // parenthesis is cut off.
  EXPECT_EQ(out.size(), 999u);
  EXPECT_EQ(out.substr(0, 31), "F(extends ref as MemoryBlock, x");
}

// Separate functions, so that a record can be recognised by its address. No test here calls them.
void FnA() {}
void FnB() {}
void FnC() {}
void FnD() {}
#define P(f) reinterpret_cast<REALproc>(&(f))

REALattribute gAttr[] = {{"Hidden", ""}};

// Rows in the shapes the real table has: a getter with a setter, a
// declaration without parentheses, a row with no function, a bare name.
REALmethodDefinition gRows[] = {
    {P(FnA), P(FnB), "Prop(offset as Integer) as String", 4, 1, gAttr},
    {P(FnC), nullptr, "Foo as Integer", 4, 0, nullptr},
    {nullptr, nullptr, "Missing(x as Integer)", 4, 0, nullptr},
    {P(FnD), nullptr, "Bar", 0x24, 0, nullptr},
};

// The returned copy points at the static gRows, so it stays valid after the return. The
// methodCount has to match the number of rows there.
REALclassDefinition FixtureClass() {
  REALclassDefinition cls = {};
  cls.name = "Thing";
  cls.methods = gRows;
  cls.methodCount = 4;
  return cls;
}

// Counts the builders' allocations and fails the n-th (0: none).
int gAllocations = 0;
// Compared after the counter is raised, so 1 means the first call and 0 never matches.
int gFailAt = 0;
std::vector<size_t> gSizes;
// The size is recorded before the failure check, so gSizes also holds the request that was
// refused.
void* CountingCalloc(size_t count, size_t size) {
  ++gAllocations;
  gSizes.push_back(count * size);
  if (gAllocations == gFailAt) return nullptr;
  return std::calloc(count, size);
}

class ModuleBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Most tests call the builders without REALPluginMain, so the state they read is set by hand.
    // The 13 comes back as the module's version, and 2019.1 decides how flags are adjusted.
    gResolver.store(&frame_test::RecordingResolver);
    CurrentREALControlVersion = 13;
    rbversion_rbversion = 2019.1;
    DebuggingEnabled.store(false);
    gAllocations = 0;
    gFailAt = 0;
    gSizes.clear();
    jqx::frame_internal::gModuleCalloc = &CountingCalloc;
  }
  // As a member it is constructed before SetUp changes the globals and destroyed only after the
  // test has ended.
  frame_test::FrameStateGuard guard_;
};

TEST_F(ModuleBuilderTest, ExtensionModuleFromFixture) {
  const REALclassDefinition cls = FixtureClass();
  frame_test::LogCapture log;
  RegisterExtensionModule(&cls);
  EXPECT_TRUE(log.lines().empty());

  ASSERT_EQ(recorder().modules.size(), 1u);
  const REALmoduleDefinition* m = recorder().modules[0];
  EXPECT_EQ(m, NewModule);
  EXPECT_STREQ(m->name, "ThingMemoryExtensionJQX");
  EXPECT_EQ(m->version, 13u);
  EXPECT_EQ(m->mFlags, 4u);
  EXPECT_EQ(m->properties, DebuggingSharedProperties);
  EXPECT_EQ(m->propertyCount, 1u);
  EXPECT_EQ(m->constants, nullptr);
  EXPECT_EQ(m->enums, nullptr);
  EXPECT_EQ(m->structures, nullptr);
  // This is not the methodCount of the class, which also happens to be 4: the Prop row gives two
  // records, Foo and Bar one each, and Missing none.
  ASSERT_EQ(m->methodCount, 4u);
  // The setter before its getter; the row without a function gives nothing.
  struct Want {
    REALproc fn;
    const char* decl;
    // The flags of the source row with 0x10 added: 4 becomes 0x14 and 0x24 becomes 0x34.
    uint32_t flags;
    uint32_t attrs;
  } want[] = {
      {P(FnB), "Prop(extends ref as Thing, offset as Integer, assigns value as String)", 0x14, 1},
      {P(FnA), "Prop(extends ref as Thing, offset as Integer) as String", 0x14, 1},
      {P(FnC), "Foo(extends ref as Thing) as Integer", 0x14, 0},
      {P(FnD), "Bar(extends ref as Thing)", 0x34, 0},
  };
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const REALmethodDefinition& r = m->methods[i];
    EXPECT_EQ(r.function, want[i].fn);
    // A setter has become the function of its own record, so this field is empty even for Prop.
    EXPECT_EQ(r.setterFunction, nullptr);
    EXPECT_STREQ(r.declaration, want[i].decl);
    EXPECT_EQ(r.mFlags, want[i].flags);
    EXPECT_EQ(r.attributeCount, want[i].attrs);
    EXPECT_EQ(r.attributes, want[i].attrs ? gAttr : nullptr);
  }
  // Name buffer, definition, then one table of n records and 16 spare bytes.
  ASSERT_GE(gSizes.size(), 3u);
  EXPECT_EQ(gSizes[0], 100u);
  EXPECT_EQ(gSizes[1], sizeof(REALmoduleDefinition));
  // The size depends on the number of records, so the rows have to be counted before the table is
  // requested.
  EXPECT_EQ(gSizes[2], 4 * sizeof(REALmethodDefinition) + 16);
}

TEST_F(ModuleBuilderTest, GlobalsModuleSharesTheDeclarations) {
  REALmethodDefinition rows[3] = {
      {P(FnA), nullptr, "One(n as Int32) as Int32", 4, 0, nullptr},
      {P(FnB), P(FnC), "Two(ptr as integer) as MemoryBlock", 4, 1, gAttr},
      {P(FnD), nullptr, "Three", 0x40000, 0, nullptr},
  };
  RegisterGlobalsModule(rows, 3);
  ASSERT_EQ(recorder().modules.size(), 1u);
  const REALmoduleDefinition* m = recorder().modules[0];
  EXPECT_STREQ(m->name, "MemoryGlobalsJQX");
  EXPECT_EQ(m->mFlags, 4u);
  EXPECT_EQ(m->properties, DebuggingSharedProperties);
  ASSERT_EQ(m->methodCount, 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m->methods[i].function, rows[i].function);
    // Unlike in the extension module, a setter stays in the row of its getter, so three rows give
    // three records.
    EXPECT_EQ(m->methods[i].setterFunction, rows[i].setterFunction);
    EXPECT_EQ(m->methods[i].declaration, rows[i].declaration) << "the same text, not a copy";
    EXPECT_EQ(m->methods[i].attributes, rows[i].attributes);
  }
  EXPECT_EQ(m->methods[0].mFlags, 0x14u);
  // The bit 0x40000 is gone and 4 has taken its place, while the added 0x10 stays.
  EXPECT_EQ(m->methods[2].mFlags, 0x14u) << "0x40010 after FixFlags at 2019.1";
  EXPECT_EQ(rows[0].mFlags, 4u) << "the source table is not changed";
  // The record table is the last request because no declaration is rewritten here. It has no spare
  // bytes, unlike the extension table.
  EXPECT_EQ(gSizes.back(), 3 * sizeof(REALmethodDefinition));
}

TEST_F(ModuleBuilderTest, EachFailedAllocationSkipsTheExtensionModule) {
  const REALclassDefinition cls = FixtureClass();
  RegisterExtensionModule(&cls);
  // A first run without failures measures how many allocations there are, so the loop covers them
  // all even when the fixture rows change. More than 3 are needed to reach the branch for the
  // rewritten texts.
  const int total = gAllocations;
  ASSERT_GT(total, 3);
  for (int n = 1; n <= total; ++n) {
    SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << total);
    recorder().modules.clear();
    // Counting has to restart in each round, since gFailAt is compared with the running count.
    gAllocations = 0;
    gFailAt = n;
    // Cleared so that a pointer left by an earlier round cannot satisfy the check for the third
    // allocation.
    NewModule = nullptr;
    frame_test::LogCapture log;
    RegisterExtensionModule(&cls);
    const auto lines = log.lines();
    EXPECT_TRUE(recorder().modules.empty());
    // Allocations 1 and 2 are the name buffer and the definition, which share one message. The
    // third is the record table, and the later ones are declaration texts.
    if (n <= 2) {
      EXPECT_EQ(lines, std::vector<std::string>{
                           "JQX Debug: Warning: Failed to allocate memory for module definition."});
    } else if (n == 3) {
      EXPECT_EQ(lines,
                std::vector<std::string>{
                    "JQX Debug: Warning: Failed to allocate memory for method definitions."});
      EXPECT_NE(NewModule, nullptr) << "the definition stays allocated";
    } else {
      EXPECT_TRUE(lines.empty()) << "a text that cannot be made is not logged";
    }
  }
}

TEST_F(ModuleBuilderTest, EachFailedAllocationSkipsTheGlobalsModule) {
  REALmethodDefinition rows[2] = {{P(FnA), nullptr, "One", 4, 0, nullptr},
                                  {P(FnB), nullptr, "Two", 4, 0, nullptr}};
  const char* warnings[] = {
      "JQX Debug: Warning: Failed to allocate memory for module definition.",
      "JQX Debug: Warning: Failed to allocate memory for module definition.",
      "JQX Debug: Warning: Failed to allocate memory for method definitions."};
  // Three rounds are enough here: name, definition and table, with no texts to allocate.
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    recorder().modules.clear();
    gAllocations = 0;
    gFailAt = n;
    frame_test::LogCapture log;
    RegisterGlobalsModule(rows, 2);
    EXPECT_EQ(log.lines(), std::vector<std::string>{warnings[n - 1]});
    EXPECT_TRUE(recorder().modules.empty());
  }
}

TEST_F(ModuleBuilderTest, SetterWithoutParenthesisOrBlankAbandonsTheExtensionModule) {
  // A name longer than the rewrite buffer leaves neither in the cut text.
  const std::string longName(1200, 'A');
  // A valid row stands beside the bad one, to show that a single bad row drops the whole module
  // and not just its own records.
  REALmethodDefinition rows[2] = {{P(FnC), nullptr, "Fine(x as Integer)", 4, 0, nullptr},
                                  {P(FnA), P(FnB), longName.c_str(), 4, 0, nullptr}};
  REALclassDefinition cls = {};
  cls.name = "MemoryBlock";
  cls.methods = rows;
  cls.methodCount = 2;
  frame_test::LogCapture log;
  RegisterExtensionModule(&cls);
  // The message quotes the declaration after the receiver rewrite, hence 999 characters and not
  // 1200.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"JQX Debug: Error: Keine Klammer in der "
                                                  "Deklaration " +
                                                  std::string(999, 'A')});
  EXPECT_TRUE(recorder().modules.empty());
}

TEST_F(ModuleBuilderTest, AbandonedExtensionStillRegistersClassAndGlobals) {
  REALmethodDefinition* osType = nullptr;
  for (size_t i = 0; i < kMemoryblockMethodCount; ++i) {
    // The ten characters compared include the parenthesis, so a longer name with the same
    // beginning does not match.
    if (std::strncmp(memoryblockMethods[i].declaration, "OSTypeJQX(", 10) == 0) {
      osType = &memoryblockMethods[i];
    }
  }
  ASSERT_NE(osType, nullptr);
  const std::string longName(1200, 'O');
  const char* saved = osType->declaration;
  REALproc savedFn = osType->function;
  REALproc savedSetter = osType->setterFunction;
  // The row may not be built yet; any function makes it count.
  osType->declaration = longName.c_str();
  osType->function = P(FnA);
  // The setter is what sends the cut text through the assigns rewrite, where the missing
  // parenthesis is noticed.
  osType->setterFunction = P(FnB);
  recorder().version = 2019.1;
  frame_test::LogCapture log;
  REALPluginMain(&frame_test::RecordingResolver);
  const auto lines = log.lines();
  // Restored before the first assertion that can leave the test early. Otherwise the global table
  // would keep a pointer into longName after that string is destroyed.
  osType->declaration = saved;
  osType->function = savedFn;
  osType->setterFunction = savedSetter;

  ASSERT_EQ(lines.size(), 1u);
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(lines[0].rfind("JQX Debug: Error: Keine Klammer in der Deklaration OOO", 0), 0u);
  ASSERT_EQ(recorder().modules.size(), 1u);
  EXPECT_STREQ(recorder().modules[0]->name, "MemoryGlobalsJQX");
  EXPECT_EQ(recorder().modules[0]->methodCount, kGlobalsMethodCount);
  ASSERT_EQ(recorder().classes.size(), 1u);
  EXPECT_EQ(recorder().classes[0], &MemClass);
  EXPECT_TRUE(recorder().extensions.empty());
  EXPECT_TRUE(recorder().methods.empty());
}

TEST(MarkProtectedTest, SetsBit0x40WhereNoneOfTheHighBitsIsSet) {
  REALmethodDefinition methods[5] = {};
  // Each value after the first carries one of 0x10, 0x20, 0x40 and 0x80 beside the 4, and each of
  // these bits alone is enough to leave the flags unchanged.
  const uint32_t in[5] = {0x4, 0x14, 0x24, 0x44, 0x84};
  for (int i = 0; i < 5; ++i) methods[i].mFlags = in[i];
  REALproperty props[1] = {};
  props[0].flags = 0x6;
  // The first entry keeps flags of 0, which count as unprotected and become 0x40.
  REALenum enums[2] = {};
  enums[1].mFlags = 0x20;
  REALmoduleDefinition m = {};
  m.methods = methods;
  m.methodCount = 5;
  m.properties = props;
  m.propertyCount = 1;
  m.enums = enums;
  m.enumCount = 2;
  MarkProtected(&m);
  const uint32_t out[5] = {0x44, 0x14, 0x24, 0x44, 0x84};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(methods[i].mFlags, out[i]) << i;
  EXPECT_EQ(props[0].flags, 0x46u);
  EXPECT_EQ(enums[0].mFlags, 0x40u);
  EXPECT_EQ(enums[1].mFlags, 0x20u);
}

TEST(MarkProtectedTest, NilTablesWithCountsAreLogged) {
  REALmoduleDefinition m = {};
  {
    frame_test::LogCapture log;
    MarkProtected(&m);
    EXPECT_TRUE(log.lines().empty()) << "nil tables with count 0 are fine";
  }
  m.methodCount = 2;
  m.propertyCount = 1;
  m.enumCount = 3;
  frame_test::LogCapture log;
  MarkProtected(&m);
  // One missing table does not stop the check of the next. The extra parentheses keep the macro
  // from splitting the list at its commas.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "JQX Debug: Error: method array is nil while count is not zero!",
                             "JQX Debug: Error: property array is nil while count is not zero!",
                             "JQX Debug: Error: enum array is nil while count is not zero!"}));
}

}  // namespace
