// Host arrays where the plugin's probe looks for them: the fields read the
// way the probe reads them, the probe itself passing on both layouts, and
// failing on a host that lays its arrays out elsewhere.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/array_probe.h"
#include "frame/glue.h"
#include "frame/plugin_state.h"
#include "support/host_test.h"

namespace {

// Checks that arrays made by the host keep their fields at the byte offsets from which the
// plugin's TestArray reads them, for versions on both sides of 2021.0. Field copies a value out of
// an object with memcpy, which needs no aligned or matching type at that address, and Probe runs
// TestArray against the fixture's host. HostForeignArrays repeats the probe on a host with another
// layout, where it has to fail while the element procs, which go through the host, keep working.
template <class T>
T Field(const void* obj, size_t offset) {
  T v;
  std::memcpy(&v, static_cast<const char*>(obj) + offset, sizeof v);
  return v;
}

class HostArrays : public HostVersionTest {
 protected:
  // The probe of the static plugin copy, run against this host.
  bool Probe(REALarray arr) {
    // The resolver and the version are globals of the static copy, so both are set before
    // TestArray and put back after it. ArrayAccessSuccess is not put back and holds the outcome of
    // the latest probe.
    const REALResolver saved = gResolver.load();
    const double savedVersion = rbversion_rbversion;
    gResolver.store(h().resolver());
    rbversion_rbversion = GetParam();
    TestArray(arr);
    gResolver.store(saved);
    rbversion_rbversion = savedVersion;
    return ArrayAccessSuccess.load();
  }
};

TEST_P(HostArrays, FieldsLieWhereTheProbeReadsThem) {
  const bool from2021 = GetParam() >= 2021.0;
  const std::vector<int64_t> ints = {12345, -7, 123456};
  REALarray a = h().integer_array(ints);
  EXPECT_EQ(Field<int64_t>(a, 24), 1);
  // The field at 64 is read as 8 bytes from 2021.0 on and as 4 before; reading 8 from the older
  // layout would take in its neighbour.
  const int64_t dims = from2021 ? Field<int64_t>(a, 64) : Field<int32_t>(a, 64);
  EXPECT_EQ(dims, 1);
  // This is the upper bound, not the count: three elements give 2.
  EXPECT_EQ(Field<int32_t>(a, from2021 ? 84 : 76), 2);
  const auto* storage = Field<const int64_t*>(a, 56);
  ASSERT_NE(storage, nullptr);
  EXPECT_EQ(std::vector<int64_t>(storage, storage + 3), ints);

  const std::vector<uint8_t> bytes = {9, 8, 7, 6, 5};
  REALarray u = h().uint8_array(bytes);
  EXPECT_EQ(Field<int32_t>(u, from2021 ? 84 : 76), 4);
  const auto* ustorage = Field<const uint8_t*>(u, 56);
  EXPECT_EQ(std::vector<uint8_t>(ustorage, ustorage + 5), bytes);
}

TEST_P(HostArrays, TheProbePassesOnAnArrayTheHostMade) {
  auto create = reinterpret_cast<REALCreateArrayProc>(
      h().resolver()("RuntimeArrayCreateSingleDimBoundedArray"));
  // The argument is an upper bound too, so this array has 1235 elements.
  REALarray arr = create(kREALArrayTypeInteger, 1234);
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(reinterpret_cast<REALGetArrayUBoundProc>(h().resolver()("RuntimeUBound"))(arr), 1234);
  EXPECT_TRUE(Probe(arr));
  reinterpret_cast<REALLockObjectProc>(h().resolver()("REALUnlockObject"))(
      reinterpret_cast<REALobject>(arr));
}

TEST_P(HostArrays, ReaderAndWriterTakeTheirArgumentsInOrder) {
  REALarray a = h().integer_array(std::vector<int64_t>(4, 0));
  // The resolver's entry does not read elements itself: given an array, it returns the proc that
  // does.
  auto reader = reinterpret_cast<REALGetArrayValueIntegerProc>(
      h().resolver()("PluginIntegerArrayGetProc"))(a);
  auto writer = reinterpret_cast<REALSetArrayValueIntegerProc>(
      h().resolver()("PluginIntegerArraySetProc"))(a);
  // The value comes before the index: 77 goes into element 3.
  writer(a, 77, 3);
  EXPECT_EQ(reader(a, 3), 77);
  EXPECT_EQ(reader(a, 0), 0);
  ScopedHostFailures failures;
  EXPECT_EQ(reader(a, 4), 0);
  EXPECT_TRUE(failures.Has("index 4 outside 0..3"));
  // No Integer procs for a UInt8 array.
  REALarray u = h().uint8_array(std::vector<uint8_t>{1});
  EXPECT_EQ(reinterpret_cast<REALGetArrayValueIntegerProc>(
                h().resolver()("PluginIntegerArrayGetProc"))(u),
            nullptr);
}

INSTANTIATE_TEST_SUITE_P(Versions, HostArrays, ::testing::Values(2019.1, 2020.02, 2021.0, 2023.1),
                         HostVersionName);

class HostForeignArrays : public HostArrays {
  host::Options options() const override {
    host::Options o = HostArrays::options();
    o.foreign_array_layout = true;
    return o;
  }
};

TEST_P(HostForeignArrays, TheProbeFailsButTheProcsStillWork) {
  // 1235 elements give the upper bound 1234 of the passing test.
  REALarray a = h().integer_array(std::vector<int64_t>(1235, 0));
  EXPECT_FALSE(Probe(a));
  auto reader = reinterpret_cast<REALGetArrayValueIntegerProc>(
      h().resolver()("PluginIntegerArrayGetProc"))(a);
  EXPECT_EQ(reader(a, 0), 12345);  // the probe's write went through the host
}

INSTANTIATE_TEST_SUITE_P(Versions, HostForeignArrays, ::testing::Values(2019.1, 2021.0),
                         HostVersionName);

}  // namespace
