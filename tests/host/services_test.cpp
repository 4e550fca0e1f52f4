// The host's services as the plugin meets them: references and destruction,
// exceptions, the balance check, fault injection, withdrawn entries, the
// exception handler and log capture. The "plugin" here is a set of small
// functions that call the services through the resolver inside checked calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "plugin/declarations.h"
#include "support/host_test.h"

namespace {

// Small functions play the plugin: they fetch entries through gR and Svc and use the services,
// often inside a host::Fn made by Call, after which balanced() tells whether their references came
// out even. SetUp points gR at the current test's host, so Build, New and the unlock helpers work
// only once it has run. Functions given to Call take no arguments and capture nothing, which is
// why values pass through statics and globals such as gWork and gCaught. Tests that provoke a
// complaint hold a ScopedHostFailures and look through the messages it collects.
REALResolver gR = nullptr;

template <class F>
F Svc(const char* entry) {
  // The cast is unchecked, so F has to match the entry. A missing entry is recorded as a failure
  // but still returned as null, and calling that would crash.
  auto f = reinterpret_cast<F>(gR(entry));
  EXPECT_NE(f, nullptr) << entry;
  return f;
}

REALstring Build(const char* text) {
  // The length stops at the first zero byte. The caller owns one reference to the result and has
  // to unlock it, keep it knowingly or return it.
  return Svc<REALBuildStringProc>("REALBuildString")(text, static_cast<int32_t>(std::strlen(text)));
}
void UnlockString(REALstring s) { Svc<REALLockStringProc>("REALUnlockString")(s); }
// Takes any pointer so that blocks and objects can be passed without a cast at each call.
void UnlockObject(const void* o) {
  Svc<REALLockObjectProc>("REALUnlockObject")(static_cast<REALobject>(const_cast<void*>(o)));
}
REALobject New(const char* cls) { return Svc<REALnewInstanceProc>("PluginNewInstance")(cls); }

// A small class of our own, registered the way a plugin does.
int gDestroyed = 0;
REALobject gDestroyedObject = nullptr;
void TestThingDestructor(REALobject obj) {
  ++gDestroyed;
  gDestroyedObject = obj;
}
// Static because the address matters too: the test passes the same definition to
// PluginGetClassData to reach the instance data.
REALclassDefinition gThing = [] {
  REALclassDefinition d{};
  d.name = "TestThing";
  d.dataSize = 40;
  d.destructor = reinterpret_cast<REALproc>(&TestThingDestructor);
  return d;
}();

class HostServices : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // Needs the host that the base SetUp provides, so it comes second.
    gR = h().resolver();
  }
  // R has to be named at the call, as in Call<void>, when f is a lambda: it converts to a function
  // pointer, but R cannot be deduced from it.
  template <class R>
  host::Fn<R()> Call(R (*f)()) {
    return host::Fn<R()>(&h(), f);
  }
};

// ---------------------------------------------------------------- references

TEST_F(HostServices, ObjectsAreFreedAtZeroAndDestructorsRunOnce) {
  Svc<REALRegisterClassProc>("PluginRegisterClass")(&gThing);
  // The counter is a global and would otherwise carry over when the test is repeated.
  gDestroyed = 0;
  REALobject obj = h().new_object("TestThing");
  ASSERT_NE(obj, nullptr);
  // Instance data: zero-filled, of the registered size, reachable by the plugin.
  auto* data = static_cast<uint8_t*>(Svc<REALGetClassDataProc>("PluginGetClassData")(obj, &gThing));
  ASSERT_EQ(data, h().instance_data(obj));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(data[i], 0) << i;

  Svc<REALLockObjectProc>("REALLockObject")(obj);
  EXPECT_EQ(h().refcount(obj), 2);
  UnlockObject(obj);
  EXPECT_EQ(h().refcount(obj), 1);
  EXPECT_EQ(gDestroyed, 0);
  // The count goes from 1 to 2 and back with the lock and unlock above; this gives up the test's
  // own reference, the last one, and so runs the destructor.
  h().release(obj);
  EXPECT_EQ(gDestroyed, 1);
  EXPECT_EQ(gDestroyedObject, obj);
  // The host can be asked about an object already freed: it is not alive and its count is 0.
  EXPECT_FALSE(h().alive(obj));
  EXPECT_EQ(h().refcount(obj), 0);
}

TEST_F(HostServices, EveryHostObjectKeepsItsCountAtOffset24) {
  // Reads the object's memory directly, not through refcount(), to pin the offset itself.
  auto count = [](const void* p) {
    int64_t n;
    std::memcpy(&n, static_cast<const char*>(p) + 24, 8);
    return n;
  };
  REALmemoryBlock b = h().block(4);
  REALstring s = h().string("x");
  Svc<REALLockObjectProc>("REALLockObject")(reinterpret_cast<REALobject>(b));
  Svc<REALLockStringProc>("REALLockString")(s);
  EXPECT_EQ(count(b), 2);
  EXPECT_EQ(count(s), 2);
  UnlockObject(b);
  UnlockString(s);
  EXPECT_EQ(count(b), 1);
}

TEST_F(HostServices, UnknownAndUnmakeableClassesGiveNil) {
  EXPECT_EQ(New("NoSuchClass"), nullptr);
  REALobject e = New("outofboundsexception");  // class names are case-insensitive
  EXPECT_NE(e, nullptr);
  UnlockObject(e);
}

class HostUnmakeable : public HostServices {
  host::Options options() const override {
    host::Options o;
    o.unmakeable = {"OutOfBoundsException"};
    return o;
  }
};

TEST_F(HostUnmakeable, RefusesTheClass) {
  // A known class that cannot be made gives the same null as an unknown one.
  EXPECT_EQ(New("OutOfBoundsException"), nullptr);
  REALobject other = New("RuntimeException");
  EXPECT_NE(other, nullptr);
  UnlockObject(other);
}

// ---------------------------------------------------------------- balance

TEST_F(HostServices, BalanceCatchesALeakAndNamesIt) {
  ScopedHostFailures failures;
  // Static, so that the lambda can reach it without a capture.
  static REALstring leaked;
  auto leak = Call<void>([] { leaked = Build("leaked"); });
  leak();
  EXPECT_FALSE(h().balanced());
  ASSERT_EQ(failures.messages().size(), 1u);
  EXPECT_TRUE(failures.Has("references not balanced"));
  EXPECT_TRUE(failures.Has("\"leaked\""));
  EXPECT_EQ(h().plugin_references(), 1);

  auto tidy = Call<void>([] { UnlockString(Build("tidy")); });
  tidy();
  // Each call is judged by itself: the string leaked earlier is still outstanding, yet this call
  // balances.
  EXPECT_TRUE(h().balanced());
  // The leak survives the test's own releases, so the fixture would see it.
  h().release_all();
  EXPECT_EQ(h().plugin_references(), 1);
  EXPECT_TRUE(h().alive(leaked));
  h().release(leaked);  // settled by hand here
  EXPECT_EQ(h().plugin_references(), 0);
  EXPECT_EQ(failures.messages().size(), 1u);
}

TEST_F(HostServices, ResultsBecomeTheTestsAndExpectRetainedIsOneShot) {
  auto make = Call<REALstring>([] { return Build("result"); });
  REALstring s = make();
  EXPECT_TRUE(h().balanced());
  // The returned reference has moved from the plugin's account to the test's, so the plugin holds
  // 0 while the string's own count is 1.
  EXPECT_EQ(h().plugin_references(), 0);
  EXPECT_EQ(h().string_bytes(s), "result");
  EXPECT_EQ(h().refcount(s), 1);

  ScopedHostFailures failures;
  static std::vector<REALstring> kept;
  // The vector is static and outlives the test, so pointers from an earlier run have to go first.
  kept.clear();
  auto keep = Call<void>([] { kept.push_back(Build("kept")); });
  h().expect_retained(1);
  keep();
  EXPECT_TRUE(h().balanced());
  EXPECT_TRUE(failures.messages().empty());
  keep();  // the allowance was for one call only
  EXPECT_FALSE(h().balanced());
  EXPECT_EQ(failures.messages().size(), 1u);
  // The allowance silences the report but does not settle the reference: both kept strings still
  // count until they are released below.
  EXPECT_EQ(h().plugin_references(), 2);
  for (REALstring k : kept) h().release(k);
  EXPECT_EQ(h().plugin_references(), 0);
}

TEST(HostCounts, LocksOutsideCheckedCallsCountAndRefuseWhatIsNotHeld) {
  // Outside checked calls locks and unlocks skip the host's mutex: with
  // atomic counts, or plain ones for a runtime of one thread.
  for (bool one_thread : {false, true}) {
    SCOPED_TRACE(one_thread ? "one thread" : "atomic counts");
    auto inst = host::Instance::load({.one_thread = one_thread});
    ASSERT_NE(inst, nullptr);
    const REALResolver r = inst->resolver();
    const auto lock = reinterpret_cast<REALLockObjectProc>(r("REALLockObject"));
    const auto unlock = reinterpret_cast<REALLockObjectProc>(r("REALUnlockObject"));
    REALobject b = reinterpret_cast<REALobject>(inst->block(8));
    lock(b);
    lock(b);
    // One reference is the test's, from block(), and two are the plugin's locks.
    EXPECT_EQ(inst->refcount(b), 3);
    EXPECT_EQ(inst->plugin_references(), 2);
    unlock(b);
    unlock(b);
    EXPECT_EQ(inst->refcount(b), 1);
    EXPECT_EQ(inst->plugin_references(), 0);
    ScopedHostFailures failures;
    // The plugin holds nothing now, so this third unlock is refused and does not use up the test's
    // own reference; the count stays at 1.
    unlock(b);
    EXPECT_TRUE(failures.Has("does not hold"));
    EXPECT_EQ(inst->refcount(b), 1);
    EXPECT_TRUE(inst->alive(b));
  }
}

TEST(HostCounts, LeanServicesTouchOnlyTheObjectAndCheckedCallsStillRecord) {
  auto inst = host::Instance::load({.lean_services = true});
  ASSERT_NE(inst, nullptr);
  const REALResolver r = inst->resolver();
  const auto lock = reinterpret_cast<REALLockObjectProc>(r("REALLockObject"));
  const auto unlock = reinterpret_cast<REALLockObjectProc>(r("REALUnlockObject"));
  const auto size = reinterpret_cast<int64_t (*)(REALmemoryBlock)>(r("memoryBlockGetSize"));
  const auto ptr = reinterpret_cast<void* (*)(REALmemoryBlock)>(r("memoryBlockGetPtr"));
  REALmemoryBlock mb = inst->block(std::vector<uint8_t>{1, 2, 3});
  auto* b = reinterpret_cast<REALobject>(mb);
  lock(b);
  // The lock shows in the object's own count alone; with the usual services the instance would now
  // count one plugin reference.
  EXPECT_EQ(inst->refcount(b), 2);
  EXPECT_EQ(inst->plugin_references(), 0);  // no instance-wide count
  EXPECT_EQ(size(mb), 3);
  EXPECT_EQ(static_cast<uint8_t*>(ptr(mb))[2], 3);
  EXPECT_EQ(size(nullptr), 0);
  EXPECT_EQ(ptr(nullptr), nullptr);
  unlock(b);
  EXPECT_EQ(inst->refcount(b), 1);

  // A checked call keeps every record: a method that locks and unlocks its
  // receiver leaves the balance even.
  auto find = inst->method<int64_t(REALmemoryBlock, int64_t, int64_t, int64_t)>(
      "MemoryBlock", jqx::decl::FindByteJQX);
  // Byte 3 lies at offset 2 of {1, 2, 3}.
  EXPECT_EQ(find(mb, 0, 3, 3), 2);
  EXPECT_TRUE(inst->balanced());

  // The last unlock frees the object.
  lock(b);
  // The count falls from 2 to 1: the test's reference is gone and the plugin's lock keeps the
  // block alive until the unlock.
  inst->release(b);
  EXPECT_TRUE(inst->alive(b));
  unlock(b);
  EXPECT_FALSE(inst->alive(b));
}

TEST_F(HostServices, GivingUpAReferenceNotHeldIsReported) {
  ScopedHostFailures failures;
  static REALstring s;
  // The one reference is the test's, so the unlock in the call gives up something the plugin never
  // took.
  s = h().string("the test's");
  auto over = Call<void>([] { UnlockString(s); });
  over();
  EXPECT_FALSE(h().balanced());
  EXPECT_TRUE(failures.Has("does not hold"));
}

TEST_F(HostServices, AResultWithoutAReferenceIsReported) {
  ScopedHostFailures failures;
  static REALmemoryBlock b;
  b = h().block(3);
  // The block is returned without a lock. A result has to bring a reference for the caller, since
  // the host enters it on the test's account.
  auto borrowed = Call<REALmemoryBlock>([] { return b; });
  borrowed();
  EXPECT_FALSE(h().balanced());
  EXPECT_TRUE(failures.Has("without a reference for the caller"));
}

// ---------------------------------------------------------------- exceptions

void RaiseOutOfBounds() {
  REALobject e = New("OutOfBoundsException");
  REALstring m = Svc<REALBuildStringWithEncodingProc>("REALBuildStringWithEncoding")(
      "too big", 7, kREALTextEncodingUTF8);
  Svc<REALSetPropValueStringProc>("REALSetPropValueString")(e, "Message", m);
  Svc<REALSetPropValueIntegerProc>("REALSetPropValueInteger")(e, "ErrorNumber", 0);
  Svc<REALRaiseExceptionProc>("RuntimeRaiseException")(e);
  // Neither setting the property nor raising takes over these references, so both are given back
  // here; the balance check in the next test relies on it.
  UnlockObject(e);
  UnlockString(m);
}

TEST_F(HostServices, ARaisedExceptionIsTakenOnceAfterTheCall) {
  auto raise = Call<void>(&RaiseOutOfBounds);
  raise();
  EXPECT_TRUE(h().balanced());
  ASSERT_TRUE(h().exception_pending());
  auto e = h().take_exception();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->cls, "OutOfBoundsException");
  EXPECT_EQ(e->message, "too big");
  EXPECT_FALSE(e->message_nil);
  // An error number set to 0 is told apart from one that was not set, which reads as -1 in the
  // next test.
  EXPECT_EQ(e->number, 0);
  EXPECT_FALSE(h().take_exception());
}

TEST_F(HostServices, AnExceptionWithoutMessageOrNumber) {
  auto raise = Call<void>([] {
    REALobject e = New("NilObjectException");
    Svc<REALRaiseExceptionProc>("RuntimeRaiseException")(e);
    UnlockObject(e);
  });
  raise();
  auto e = h().take_exception();
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->message_nil);
  EXPECT_EQ(e->number, -1);
}

TEST_F(HostServices, AnUntakenExceptionIsReportedAtTheNextCall) {
  ScopedHostFailures failures;
  auto raise = Call<void>(&RaiseOutOfBounds);
  raise();
  // The first exception is still pending when this call begins and is reported then; the second is
  // left for the take below.
  raise();
  EXPECT_TRUE(failures.Has("unexpected exception OutOfBoundsException: too big"));
  EXPECT_TRUE(h().take_exception());
}

TEST_F(HostServices, ARaiseOfANonExceptionIsReported) {
  ScopedHostFailures failures;
  auto raise = Call<void>([] {
    REALobject b = New("MemoryBlock");
    Svc<REALRaiseExceptionProc>("RuntimeRaiseException")(b);
    UnlockObject(b);
  });
  raise();
  EXPECT_TRUE(failures.Has("RuntimeRaiseException given MemoryBlock"));
  // The refused raise leaves nothing pending.
  EXPECT_FALSE(h().take_exception());
}

// ---------------------------------------------------------------- blocks

void* gWork = nullptr;
// The handler passes on a single pointer, so arg carries the place for the result and the size
// comes through gWork.
void MakeBlockWork(void* arg) {
  auto* out = static_cast<REALmemoryBlock*>(arg);
  REALobject obj = New("MemoryBlock");
  auto ctor = reinterpret_cast<void (*)(REALobject, int64_t)>(
      Svc<REALLoadObjectMethodProc>("REALLoadObjectMethod")(obj, "Constructor(bytes as Integer)"));
  // The result is stored after the constructor returns. If the constructor raises, that line is
  // not reached and the caller's null stands.
  ctor(obj, *reinterpret_cast<int64_t*>(gWork));
  *out = reinterpret_cast<REALmemoryBlock>(obj);
}

REALobject gCaught = nullptr;
REALmemoryBlock MakeBlockUnderHandler() {
  REALmemoryBlock b = nullptr;
  gCaught = Svc<REALCallFunctionWithExceptionHandlerProc>("PluginCallFunctionWithExceptionHandler")(
      &MakeBlockWork, &b);
  // The caught exception comes with a reference, given back within the call to keep it balanced.
  // After that gCaught serves only for comparison with null.
  if (gCaught != nullptr) UnlockObject(gCaught);
  return b;
}

TEST_F(HostServices, BlockConstructorAllocatesZeroFilledStorage) {
  int64_t n = 24;
  // Points at a local, which is enough because make() runs before the test returns.
  gWork = &n;
  auto make = Call<REALmemoryBlock>(&MakeBlockUnderHandler);
  REALmemoryBlock b = make();
  EXPECT_EQ(gCaught, nullptr);
  EXPECT_EQ(h().size(b), 24);
  EXPECT_EQ(h().bytes(b), std::vector<uint8_t>(24, 0));
  EXPECT_EQ(Svc<REALMemoryBlockGetPtrProc>("memoryBlockGetPtr")(b), h().data(b));
}

TEST_F(HostServices, AFailedConstructorLeavesAnEmptyBlockOrRaisesUnderTheHandler) {
  int64_t n = 16;
  gWork = &n;
  auto make = Call<REALmemoryBlock>(&MakeBlockUnderHandler);
  h().fail_creation(2);  // 1: the object, 2: its storage
  REALmemoryBlock b = make();
  // Without set_constructor_raises the failure is silent: no exception, just a block of size 0
  // with null data.
  EXPECT_EQ(gCaught, nullptr);
  EXPECT_EQ(h().size(b), 0);
  EXPECT_EQ(h().data(b), nullptr);
  EXPECT_EQ(h().failed_creations(), 1);

  // From here on a failing constructor raises, and the size -1 makes it fail without any injected
  // fault.
  h().set_constructor_raises(true);
  n = -1;
  REALmemoryBlock c = make();
  EXPECT_NE(gCaught, nullptr);  // the handler's exception, given back in the call
  EXPECT_TRUE(h().balanced());
  EXPECT_EQ(h().size(c), 0);
  // The handler has consumed the exception, so none is left for the caller.
  EXPECT_FALSE(h().exception_pending());
}

TEST_F(HostServices, ForeignAndDatalessBlocks) {
  uint8_t raw[4] = {1, 2, 3, 4};
  auto ptr = Svc<REALMemoryBlockGetPtrProc>("memoryBlockGetPtr");
  auto size = Svc<REALMemoryBlockGetSizeProc>("memoryBlockGetSize");
  REALmemoryBlock f = h().foreign_block(raw);
  EXPECT_EQ(ptr(f), raw);
  // Pointer and size do not imply each other: a foreign block has an address but size 0, a
  // dataless one size 12 but no address.
  EXPECT_EQ(size(f), 0);
  REALmemoryBlock d = h().dataless_block(12);
  EXPECT_EQ(ptr(d), nullptr);
  EXPECT_EQ(size(d), 12);
  EXPECT_EQ(Svc<REALPtrToMemoryBlockProc>("PtrToMemoryBlock")(nullptr), nullptr);
}

// ---------------------------------------------------------------- faults

TEST_F(HostServices, TheNthCreationFailsOnceOrFromThenOn) {
  struct Case {
    int n;
    bool from_then_on;
    const char* made;  // of five creations, '+' made, '-' refused
  };
  // The count starts at 1 with the first creation after fail_creation: 3 refuses the third alone,
  // while 2 with from_then_on lets one through and refuses the other four.
  for (const Case c : {Case{1, false, "-++++"}, Case{3, false, "++-++"}, Case{2, true, "+----"}}) {
    SCOPED_TRACE(c.made);
    h().fail_creation(c.n, c.from_then_on);
    // failed_creations() runs on over the cases, so the difference is compared.
    const int64_t before = h().failed_creations();
    std::string made;
    for (int i = 0; i < 5; ++i) {
      REALstring s = Build("x");
      made += s != nullptr ? '+' : '-';
      if (s != nullptr) UnlockString(s);
    }
    EXPECT_EQ(made, c.made);
    EXPECT_EQ(h().failed_creations() - before,
              static_cast<int64_t>(std::count(made.begin(), made.end(), '-')));
    // A fault that lasts from then on would otherwise reach past its own case.
    h().clear_faults();
  }
}

class HostWithdrawn : public HostServices {
  host::Options options() const override {
    host::Options o;
    o.withdrawn = {"REALBuildString"};
    o.version = 0;
    return o;
  }
};

TEST_F(HostWithdrawn, EntriesComeAndGo) {
  // Asks gR directly, since Svc would record a failure for the null expected here.
  EXPECT_EQ(gR("REALBuildString"), nullptr);
  EXPECT_EQ(gR("REALGetRBVersion"), nullptr);  // version 0: not offered
  EXPECT_EQ(gR("NoSuchEntry"), nullptr);
  EXPECT_NE(gR("REALLockString"), nullptr);
  // Both changes take effect on a loaded host, at the next lookup of the name.
  h().restore("REALBuildString");
  EXPECT_NE(gR("REALBuildString"), nullptr);
  h().withdraw("REALLockString");
  EXPECT_EQ(gR("REALLockString"), nullptr);
}

TEST_F(HostServices, OffersEveryEntryOfTheSdk) {
  for (const char* e : {"REALGetRBVersion",
                        "RegisterPluginVersion",
                        "PluginRegisterClass",
                        "PluginRegisterClassExtension",
                        "PluginRegisterModule",
                        "PluginRegisterMethod",
                        "PluginNewInstance",
                        "REALLoadObjectMethod",
                        "REALLoadGlobalMethod",
                        "REALSetPropValueString",
                        "REALSetPropValueInteger",
                        "RuntimeRaiseException",
                        "REALLockObject",
                        "REALUnlockObject",
                        "REALLockString",
                        "REALUnlockString",
                        "memoryBlockGetPtr",
                        "memoryBlockGetSize",
                        "PtrToMemoryBlock",
                        "StringGetCString",
                        "PluginGetStringData",
                        "PluginDisposeStringData",
                        "REALBuildString",
                        "REALBuildStringWithEncoding",
                        "REALGetStringEncoding",
                        "REALSetStringEncoding",
                        "REALConvertString",
                        "PluginCallFunctionWithExceptionHandler",
                        "RuntimeArrayCreateSingleDimBoundedArray",
                        "RuntimeUBound",
                        "PluginIntegerArrayGetProc",
                        "PluginIntegerArraySetProc",
                        "PluginGetClassData"}) {
    EXPECT_NE(gR(e), nullptr) << e;
  }
  // 2019.1 is the version that the plain HostTest fixture reports.
  EXPECT_EQ(Svc<REALGetRBVersionProc>("REALGetRBVersion")(), 2019.1);
}

// ---------------------------------------------------------------- log

TEST_F(HostServices, CapturesThePluginsLinesAndPassesTheRestOn) {
  auto write = Call<void>([] {
    std::fputs("JQX Debug: first 1\n", stderr);
    std::fputs("not ours\n", stderr);
    // The prefix arrives as an argument here: the written line decides, not the format string.
    std::fprintf(stderr, "%s\n", "JQX Debug: second");
  });
  // Started before the call, so that lines the host passes on end up in this capture.
  testing::internal::CaptureStderr();
  write();
  const std::string passed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(h().take_log(), (std::vector<std::string>{"JQX Debug: first 1", "JQX Debug: second"}));
  // Taking the log empties it.
  EXPECT_TRUE(h().take_log().empty());
  EXPECT_EQ(passed, "not ours\n");
}

}  // namespace

namespace {

using HostCaptureDeathTest = HostTest;

// Capturing must not hold back what is not the plugin's log when a call crashes.
TEST_F(HostCaptureDeathTest, ACrashDuringACallStillShowsOtherOutput) {
  // Built directly because this fixture is a plain HostTest, without the Call helper.
  auto crash = host::Fn<void()>(&h(), [] {
    std::fputs("JQX Debug: kept for the log\n", stderr);
    std::fputs("report of the crash\n", stderr);
    *static_cast<volatile int*>(nullptr) = 1;
  });
  // The statement runs in a child process, so the null write ends that process alone, and the
  // pattern is matched against what the child wrote to stderr before it died.
  EXPECT_DEATH(crash(), "report of the crash");
}

}  // namespace
