// REALPluginMain and FixFlags in the static library, against a resolver that
// records what is registered; and one fresh copy of the plugin file for the
// service that appears while the globals are being registered.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "frame/frame_support.h"
#include "frame/glue.h"
#include "frame/plugin_state.h"
#include "plugin/registration.h"
#include "plugin/tables.h"

// Declared by hand with C linkage, the same unmangled name that FreshPlugin::main looks up with
// dlsym.
extern "C" void REALPluginMain(REALResolver resolver);

namespace {

using frame_test::recorder;

struct FlagCase {
  uint32_t flags;
  double version;
  uint32_t expected;
};

TEST(FixFlagsTest, FlagWordRule) {
  const FlagCase cases[] = {
      {0x308, 2019.1, 0x4},                                // the old combination becomes plain 4
      {0x308, 2020.01, 0x4},     {0x308, 2020.02, 0x308},  // newer hosts know it
      {0x30B, 2019.1, 0x7},                                // only 0x30C is cleared
      {0x1308, 2019.1, 0x1004},                            // bits outside 0x708 do not matter
      {0x708, 2019.1, 0x708},                              // 0x400 set: not the combination
      {0x300, 2019.1, 0x300},                              // 0x8 missing
      {0x40000, 0, 0x0},                                   // unknown host: cleared, no 4
      {0x40000, 2010.028, 0x0},  {0x40000, 2010.029, 0x4},
      {0x40001, 2021.0, 0x5},    {0x40308, 2019.1, 0x4},  // both steps
      {0x40308, 2020.02, 0x30C}, {0x4, 0, 0x4},
      {0x6, 2019.1, 0x6},        {0x26, 2019.1, 0x26},
      {0x14, 2013.0, 0x14},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << "flags 0x" << c.flags << " at " << std::dec << c.version);
    EXPECT_EQ(FixFlagWord(c.flags, c.version), c.expected);
  }
}

TEST(FixFlagsTest, TablesAndClassDefinition) {
  frame_test::FrameStateGuard guard;
  // These FixFlags overloads take no version argument, so the test sets the global. At 2019.1 both
  // 0x308 and 0x40000 become 4.
  rbversion_rbversion = 2019.1;

  // Nil tables and counts below 1 are left alone.
  FixFlags(static_cast<REALmethodDefinition*>(nullptr), 5);
  // The cast picks the overload; a bare nullptr would fit the method and the property table
  // equally.
  FixFlags(static_cast<REALproperty*>(nullptr), 5);
  REALmethodDefinition one[1] = {{nullptr, nullptr, "A", 0x308, 0, nullptr}};
  // A real row holding 0x308 is passed, so a loop that ran even once would show as 4.
  FixFlags(one, 0);
  FixFlags(one, -1);
  EXPECT_EQ(one[0].mFlags, 0x308u);

  // Each table of a class with its own count.
  REALmethodDefinition methods[2] = {{nullptr, nullptr, "A", 0x308, 0, nullptr},
                                     {nullptr, nullptr, "B", 0x308, 0, nullptr}};
  REALmethodDefinition shared[2] = {{nullptr, nullptr, "C", 0x40000, 0, nullptr},
                                    {nullptr, nullptr, "D", 0x40000, 0, nullptr}};
  REALproperty props[2] = {};
  props[0].flags = props[1].flags = 0x308;
  REALproperty sharedProps[1] = {};
  sharedProps[0].flags = 0x40000;
  REALclassDefinition cls = {};
  cls.mFlags = 0x308;
  cls.methods = methods;
  // One less than the array holds, so the second row shows that the count ends the walk.
  cls.methodCount = 1;
  cls.sharedMethods = shared;
  cls.sharedMethodCount = 2;
  cls.properties = props;
  cls.propertyCount = 2;
  cls.sharedProperties = sharedProps;
  cls.sharedPropertyCount = 1;
  FixFlags(&cls);
  EXPECT_EQ(cls.mFlags, 0x4u);
  EXPECT_EQ(methods[0].mFlags, 0x4u);
  EXPECT_EQ(methods[1].mFlags, 0x308u) << "beyond the method count";
  EXPECT_EQ(shared[0].mFlags, 0x4u);
  EXPECT_EQ(shared[1].mFlags, 0x4u);
  EXPECT_EQ(props[0].flags, 0x4u);
  EXPECT_EQ(props[1].flags, 0x4u);
  EXPECT_EQ(sharedProps[0].flags, 0x4u);
}

// Runs the static library's REALPluginMain against the recording resolver.
class StaticEntryTest : public ::testing::Test {
 protected:
  // The recorder is set up before the call because the version is asked for during it. Nothing is
  // emptied here, so a second Run in the same test adds to the lists of the first.
  void Run(double version, bool offerVersion = true) {
    recorder().version = version;
    recorder().offer_version = offerVersion;
    REALPluginMain(&frame_test::RecordingResolver);
  }
  frame_test::FrameStateGuard guard_;
};

TEST_F(StaticEntryTest, NoResolverRegistersNothing) {
  // Stale values, so that the 0 and 9 expected below prove a reset and not just an untouched
  // start.
  rbversion_rbversion = 2019.1;
  CurrentREALControlVersion = 13;
  REALPluginMain(nullptr);
  EXPECT_EQ(gResolver.load(), nullptr);
  EXPECT_EQ(rbversion_rbversion, 0.0);
  EXPECT_EQ(CurrentREALControlVersion, 9);
  EXPECT_TRUE(recorder().classes.empty());
  EXPECT_TRUE(recorder().extensions.empty());
  EXPECT_TRUE(recorder().modules.empty());
  EXPECT_TRUE(recorder().methods.empty());
  EXPECT_EQ(recorder().plugin_version, 0);
}

TEST_F(StaticEntryTest, WithoutVersionServiceTheClassExtensionFormAtNine) {
  // A retired bit on two rows shows FixFlags at host version 0.
  const uint32_t savedMem = MemMethods[1].mFlags;
  const uint32_t savedGlobal = globalsMethods[0].mFlags;
  MemMethods[1].mFlags = 0x40000;
  // Here 4 is already set and must survive the clearing of 0x40000, while the row above holds
  // 0x40000 alone and must end at 0.
  globalsMethods[0].mFlags = 0x40004;
  Run(2019.1, /*offerVersion=*/false);
  const uint32_t fixedMem = MemMethods[1].mFlags;
  const uint32_t fixedGlobal = globalsMethods[0].mFlags;
  // The tables are globals shared with the other tests, so the rows are put back before the first
  // ASSERT, which would leave the test early on failure.
  MemMethods[1].mFlags = savedMem;
  globalsMethods[0].mFlags = savedGlobal;

  // The recorder was given 2019.1, but without the service that number never arrives.
  EXPECT_EQ(rbversion_rbversion, 0.0);
  EXPECT_EQ(recorder().plugin_version, 9);
  ASSERT_EQ(recorder().extensions.size(), 1u);
  EXPECT_EQ(recorder().extensions[0], &memBlkClassM);
  EXPECT_EQ(memBlkClassM.version, 9u);
  EXPECT_EQ(memBlkClassM.methodCount, kMemoryblockMethodCount);
  ASSERT_EQ(recorder().classes.size(), 1u);
  EXPECT_EQ(recorder().classes[0], &MemClass);
  EXPECT_EQ(MemClass.version, 9u);
  EXPECT_EQ(MemClass.dataSize, 32u);
  EXPECT_TRUE(recorder().modules.empty());
  ASSERT_EQ(recorder().methods.size(), kGlobalsMethodCount);
  for (size_t i = 0; i < kGlobalsMethodCount; ++i) {
    // Addresses are compared, so the table's own rows must be registered, in table order.
    EXPECT_EQ(recorder().methods[i], &globalsMethods[i]) << "record " << i;
  }
  EXPECT_EQ(fixedMem, 0u) << "0x40000 cleared without 4 at version 0";
  EXPECT_EQ(fixedGlobal, 0x4u);
}

TEST_F(StaticEntryTest, OldCombinationFixedOnTheRegisteredClassBelow2020_02) {
  const uint32_t saved = MemMethods[0].mFlags;
  MemMethods[0].mFlags = 0x308;
  Run(2019.1);
  const uint32_t below = MemMethods[0].mFlags;
  // Set again because the first run rewrote the row in place; otherwise the second would start
  // from 4.
  MemMethods[0].mFlags = 0x308;
  Run(2020.02);
  const uint32_t from = MemMethods[0].mFlags;
  MemMethods[0].mFlags = saved;
  EXPECT_EQ(below, 0x4u);
  EXPECT_EQ(from, 0x308u);
  // One class from each run; index 1 belongs to the run at 2020.02.
  ASSERT_EQ(recorder().classes.size(), 2u);
  EXPECT_EQ(recorder().classes[1]->version, 13u);
}

// A copy of the plugin this build made, loaded afresh so that none of its
// services is cached yet.
class FreshPlugin {
 public:
  // The process id in the name keeps test processes running at once apart, and a leftover file is
  // overwritten. Two objects in one process would share the path, so only one may live at a time.
  FreshPlugin() {
    namespace fs = std::filesystem;
    const fs::path original = JQX_BUILT_PLUGIN;
    copy_ = fs::temp_directory_path() /
            ("jqx_fresh_" + std::to_string(getpid()) + original.extension().string());
    std::error_code ec;
    fs::copy_file(original, copy_, fs::copy_options::overwrite_existing, ec);
    // On failure the handle stays null, main() then returns null, and the test reports it through
    // its ASSERT_NE.
    if (ec) return;
    // The loader recognises a library it already has by its file, so only a separate copy gets its
    // own globals. RTLD_LOCAL keeps its symbols from resolving those of libraries loaded later.
    handle_ = dlopen(copy_.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  ~FreshPlugin() {
    if (handle_ != nullptr) dlclose(handle_);
    std::error_code ec;
    // The error_code form does not throw, which matters in a destructor.
    std::filesystem::remove(copy_, ec);
  }
  using Main = void (*)(REALResolver);
  Main main() const {
    return handle_ ? reinterpret_cast<Main>(dlsym(handle_, "REALPluginMain")) : nullptr;
  }

 private:
  std::filesystem::path copy_;
  void* handle_ = nullptr;
};

// Globals because the resolver is a plain function pointer and has no other way to carry state.
// The test sets both before each use.
int gMethodAsks = 0;
int gMissingAsks = 0;

void* LateMethodResolver(const char* entry) {
  if (std::strcmp(entry, "PluginRegisterMethod") == 0) {
    ++gMethodAsks;
    if (gMethodAsks <= gMissingAsks) return nullptr;
  }
  if (std::strcmp(entry, "REALGetRBVersion") == 0) {
    // The unary plus turns the captureless lambda into a function pointer, which reinterpret_cast
    // needs.
    return reinterpret_cast<void*>(+[]() { return 2011.4; });
  }
  return frame_test::RecordingResolver(entry);
}

TEST_F(StaticEntryTest, MissingMethodServiceIsAskedForAgainBeforeEachRecord) {
  // Must outlive the checks below: the recorded rows lie in the copy's own tables, which go away
  // with dlclose.
  FreshPlugin plugin;
  auto main = plugin.main();
  ASSERT_NE(main, nullptr) << "no fresh copy of " << JQX_BUILT_PLUGIN;
  gMethodAsks = 0;
  gMissingAsks = 3;
  main(&LateMethodResolver);
  // Asks 1 to 3 return null and records 0 to 2 are skipped. Ask 4 succeeds for record 3, and the
  // later records use the kept pointer.
  EXPECT_EQ(gMethodAsks, 4) << "asked until found, then kept";
  ASSERT_EQ(recorder().methods.size(), kGlobalsMethodCount - 3);
  // Text is compared, not addresses, since the copy has its own table apart from the static
  // library's.
  EXPECT_STREQ(recorder().methods[0]->declaration, globalsMethods[3].declaration);
  EXPECT_EQ(recorder().plugin_version, 9);
  EXPECT_EQ(recorder().extensions.size(), 1u);
}

}  // namespace
