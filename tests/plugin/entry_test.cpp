// REALPluginMain as the host sees it: control version, registration form and
// what is registered at each host generation.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "plugin/tables.h"
#include "support/host_test.h"

namespace {

// Starts a host at a chosen version, lets the plugin register itself and reads back what the host
// received. The expected control version climbs from 9 to 13 with the host version. From 2013.0,
// but no longer at 3000.0, the plugin registers two modules; otherwise it registers a class
// extension and separate global methods. The fixtures differ only in the options they give the
// host, and further tests cover a host without a resolver and the flag words that arrive.
struct VersionCase {
  const char* name;
  double version;  // 0: no REALGetRBVersion
  int32_t control;
  bool module_form;
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

// Neighbouring rows enclose the steps: 2012.5 and 2013.0 differ in both form and control version,
// while 2013.0, 2013.03 and 2013.04 move from 11 to 13. The last row keeps 13 but returns to the
// class form.
const VersionCase kVersions[] = {
    {"none", 0, 9, false},           {"v2011_4", 2011.4, 9, false},
    {"v2012_0", 2012.0, 10, false},  {"v2012_5", 2012.5, 10, false},
    {"v2013_0", 2013.0, 11, true},   {"v2013_03", 2013.03, 12, true},
    {"v2013_04", 2013.04, 13, true}, {"v2020_01", 2020.01, 13, true},
    {"v2020_02", 2020.02, 13, true}, {"v2021_0", 2021.0, 13, true},
    {"v3000_0", 3000.0, 13, false},
};

// An empty owner matches any. The results keep registration order and point into the host's list,
// so they hold only while that list is unchanged.
std::vector<const host::Registration*> Find(host::Instance& h, const std::string& kind,
                                            const std::string& owner = "") {
  std::vector<const host::Registration*> out;
  for (const host::Registration& r : h.registrations()) {
    if (r.kind == kind && (owner.empty() || r.owner == owner)) out.push_back(&r);
  }
  return out;
}

class EntryVersionTest : public HostTest, public testing::WithParamInterface<VersionCase> {
 protected:
  host::Options options() const override {
    host::Options o;
    o.version = GetParam().version;
    return o;
  }
};

TEST_P(EntryVersionTest, ControlVersionFormAndTables) {
  const VersionCase& c = GetParam();
  EXPECT_EQ(h().control_version(), c.control);
  EXPECT_EQ(h().form(), c.module_form ? "module" : "class-extension");
  EXPECT_TRUE(h().registration_errors().empty());

  // The class is registered in both forms, so it is checked before the branch.
  const auto classes = Find(h(), "class", "MemoryBlockJQX");
  ASSERT_EQ(classes.size(), 1u);
  EXPECT_EQ(classes[0]->data_size, 32u);
  // The record is untyped and its kind decides the cast: classes and class extensions are
  // REALclassDefinition, modules are REALmoduleDefinition.
  EXPECT_EQ(static_cast<const REALclassDefinition*>(classes[0]->record)->version,
            static_cast<uint32_t>(c.control));

  const auto modules = Find(h(), "module");
  const auto extensions = Find(h(), "class-extension");
  const auto globals = Find(h(), "global");
  if (c.module_form) {
    // ASSERT rather than EXPECT, because the lines below index both entries.
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(modules[0]->owner, "MemoryBlockMemoryExtensionJQX");
    EXPECT_EQ(modules[1]->owner, "MemoryGlobalsJQX");
    for (const auto* m : modules) {
      EXPECT_EQ(static_cast<const REALmoduleDefinition*>(m->record)->version,
                static_cast<uint32_t>(c.control));
    }
    EXPECT_TRUE(extensions.empty());
    EXPECT_TRUE(globals.empty());
  } else {
    EXPECT_TRUE(modules.empty());
    ASSERT_EQ(extensions.size(), 1u);
    const auto* ext = static_cast<const REALclassDefinition*>(extensions[0]->record);
    EXPECT_STREQ(ext->name, "MemoryBlock");
    EXPECT_EQ(ext->version, static_cast<uint32_t>(c.control));
    EXPECT_EQ(ext->methodCount, kMemoryblockMethodCount);
    ASSERT_EQ(globals.size(), kGlobalsMethodCount);
    for (size_t i = 0; i < kGlobalsMethodCount; ++i) {
      EXPECT_EQ(globals[i]->text, globalsMethods[i].declaration) << "record " << i;
    }
    // Debugging exists only in the module form.
    for (const auto* p : Find(h(), "property")) EXPECT_NE(p->text.rfind("Debugging", 0), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(HostVersions, EntryVersionTest, testing::ValuesIn(kVersions),
                         [](const testing::TestParamInfo<VersionCase>& i) {
                           return std::string(i.param.name);
                         });

class EntryWithoutResolverTest : public HostTest {
 protected:
  host::Options options() const override {
    host::Options o;
    o.with_resolver = false;
    return o;
  }
};

TEST_F(EntryWithoutResolverTest, RegistersNothing) {
  EXPECT_TRUE(h().registrations().empty());
  // A host that merely lacks the version service would show 9 here, so 0 means the entry point
  // stopped earlier.
  EXPECT_EQ(h().control_version(), 0) << "RegisterPluginVersion is never reached";
  EXPECT_TRUE(h().load_log().empty());
}

class EntryClassFormFlagsTest : public HostTest {
 protected:
  host::Options options() const override {
    host::Options o;
    // A version of the class form, so that global and class-extension records are among those
    // checked.
    o.version = 2011.4;
    return o;
  }
};

// The flag words of the tables pass FixFlags unchanged on their way to the host.
TEST_F(EntryClassFormFlagsTest, TableFlagsReachTheHostUnchanged) {
  for (const host::Registration& r : h().registrations()) {
    SCOPED_TRACE(r.kind + " " + r.owner + " " + r.text);
    if (r.kind == "method" || r.kind == "global" || r.kind == "class" ||
        r.kind == "class-extension") {
      // Neither 4 nor 6 contains 0x40000 or the 0x308 combination, so FixFlags has nothing to
      // change in them.
      EXPECT_EQ(r.flags, 4u);
    } else if (r.kind == "property") {
      EXPECT_EQ(r.flags, 6u);
    }
  }
}

}  // namespace
