// The array access probe of the static library against the host's arrays:
// both layouts of the array object, a foreign layout, once per process.
#include "frame/array_probe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "frame/errors.h"
#include "frame/glue.h"
#include "frame/plugin_state.h"
#include "frame_support.h"
#include "support/host_test.h"

namespace {

// Checks that the array probe recognises the host's array layout and that element access gives the
// same results whether it does or not. A case sets the host version and whether the layout is
// foreign; the fixture clears the process-wide flags so that the probe runs afresh. The first
// element access or an explicit ArrayProbeStep then runs it, leaving its outcome in
// ArrayAccessSuccess. The mismatch tests change the version after set-up, so the probe looks in
// the wrong place.
struct ProbeCase {
  const char* name;
  double version;
  bool foreign;
};
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class ArrayProbeTest : public HostTest, public testing::WithParamInterface<ProbeCase> {
 protected:
  host::Options options() const override {
    host::Options o;
    o.version = GetParam().version;
    o.foreign_array_layout = GetParam().foreign;
    return o;
  }
  void SetUp() override {
    HostTest::SetUp();
    frame_test::BindStaticPlugin(h());
    // The flags outlive a single test, so their values are saved here and put back in TearDown.
    // Clearing ArrayAccessTested is what lets the probe run again.
    savedTested_ = ArrayAccessTested.load();
    savedSuccess_ = ArrayAccessSuccess.load();
    ArrayAccessTested.store(false);
    ArrayAccessSuccess.store(false);
  }
  void TearDown() override {
    ArrayAccessTested.store(savedTested_);
    ArrayAccessSuccess.store(savedSuccess_);
    HostTest::TearDown();
  }
  bool Passes() const { return !GetParam().foreign; }
  // Runs a step as a checked plugin call, then requires the host's references to balance, so a
  // leaked test array shows up at the step that caused it.
  void Call(const std::function<void()>& f) {
    frame_test::CheckedCall(h(), f);
    EXPECT_TRUE(h().balanced());
  }

  frame_test::FrameStateGuard guard_;
  bool savedTested_ = false;
  bool savedSuccess_ = false;
};

TEST_P(ArrayProbeTest, OutcomeAndElementAccess) {
  const int64_t values[] = {10, -20, 30, INT64_MIN, INT64_MAX};
  REALarray arr = h().integer_array(values);
  Call([&] {
    // The first access triggers the probe, which is why both flags can be checked right after it.
    EXPECT_EQ(ArrayReadInteger(arr, 1), -20);
    EXPECT_TRUE(ArrayAccessTested.load());
    EXPECT_EQ(ArrayAccessSuccess.load(), Passes());
    EXPECT_EQ(h().plugin_references(), 0) << "the test array was released";

    const void* storage = ArrayElementStorage(arr);
    if (Passes()) {
      ASSERT_NE(storage, nullptr);
      // Reads the raw storage at index 3, so a wrong element offset would not yield INT64_MIN.
      EXPECT_EQ(static_cast<const int64_t*>(storage)[3], INT64_MIN);
    } else {
      EXPECT_EQ(storage, nullptr);
    }
    // Expected to work in a foreign layout too, where no direct storage is available. Index 3 is
    // read afterwards to show that its neighbours' writes left it alone.
    ArrayWriteInteger(arr, 4, 44);
    ArrayWriteInteger(arr, 0, -1);
    EXPECT_EQ(ArrayReadInteger(arr, 4), 44);
    EXPECT_EQ(ArrayReadInteger(arr, 0), -1);
    EXPECT_EQ(ArrayReadInteger(arr, 3), INT64_MIN);
  });
  EXPECT_FALSE(h().exception_pending());

  // Beyond the upper bound, and before index 0: raised, nothing written.
  Call([&] { ArrayWriteInteger(arr, 5, 7); });
  EXPECT_TRUE(TookException("OutOfBoundsException",
                            "The parameter index  is too big. Range is 0 to 4, but value is 5."));
  // Starts at -1 so that the 0 returned by a failed read can be told from a variable never
  // assigned.
  int64_t read = -1;
  Call([&] { read = ArrayReadInteger(arr, 5); });
  EXPECT_EQ(read, 0);
  EXPECT_TRUE(TookException("OutOfBoundsException",
                            "The parameter index  is too big. Range is 0 to 4, but value is 5."));
  Call([&] { ArrayWriteInteger(arr, -1, 7); });
  EXPECT_TRUE(
      TookException("OutOfBoundsException",
                    "The parameter index  is too small. Range is 0 to 4, but value is -1."));
  // The last valid index still holds 44, so the rejected writes of 7 did not spill into it.
  Call([&] { read = ArrayReadInteger(arr, 4); });
  EXPECT_EQ(read, 44);
}

TEST_P(ArrayProbeTest, RunsOnceAndLogsOnlyWithDebugging) {
  DebuggingEnabled.store(true);
  Call([] {
    ArrayProbeStep();
    ArrayProbeStep();
  });
  char head[64];
  // The %f format prints six decimals, so 2019.1 appears as 2019.100000.
  std::snprintf(head, sizeof head, "JQX Debug: TestArray %f", GetParam().version);
  std::vector<std::string> want = {head};
  // In a foreign layout the probe reads 0 as the dimension count and logs that as its reason to
  // fail.
  if (!Passes()) want.push_back("JQX Debug: DimensionCount wrong 0");
  EXPECT_EQ(h().take_log(), want);

  // Once tested, the probe does not run again.
  const int64_t before = h().creations();
  Call([] { ArrayProbeStep(); });
  EXPECT_EQ(h().creations(), before);
  EXPECT_TRUE(h().take_log().empty());
}

TEST_P(ArrayProbeTest, SilentWithoutDebugging) {
  Call([] { ArrayProbeStep(); });
  EXPECT_EQ(ArrayAccessSuccess.load(), Passes());
  EXPECT_TRUE(h().take_log().empty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, ArrayProbeTest,
                         testing::Values(ProbeCase{"Before2021", 2019.1, false},
                                         ProbeCase{"From2021", 2021.0, false},
                                         ProbeCase{"ForeignBefore2021", 2019.1, true},
                                         ProbeCase{"ForeignFrom2021", 2023.1, true}),
                         [](const testing::TestParamInfo<ProbeCase>& i) {
                           return std::string(i.param.name);
                         });

// The host version decides where the probe looks: the other range's offsets
// fail on the same host.
class ArrayProbeVersionMismatchTest : public ArrayProbeTest {};

TEST_P(ArrayProbeVersionMismatchTest, WrongOffsetsFail) {
  // The host has already been built with its own version, so this changes just what the probe
  // believes: a 2019.1 host is searched with the offsets for 2021.0 and the other way round. It
  // must come before the first probe, whose result is kept.
  rbversion_rbversion = GetParam().version >= 2021.0 ? 2019.1 : 2021.0;
  Call([] { ArrayProbeStep(); });
  EXPECT_FALSE(ArrayAccessSuccess.load());
}

INSTANTIATE_TEST_SUITE_P(Layouts, ArrayProbeVersionMismatchTest,
                         testing::Values(ProbeCase{"Before2021", 2019.1, false},
                                         ProbeCase{"From2021", 2021.0, false}),
                         [](const testing::TestParamInfo<ProbeCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
