// The fixture every host-driven test uses: a fresh host per test, and after
// the test a check that no exception was left untaken and that the plugin
// gave back every reference it took.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

class HostTest : public ::testing::Test {
 protected:
  // Override to load another host version or with other options.
  virtual host::Options options() const { return host::Options{}; }

  void SetUp() override;
  void TearDown() override;

  host::Instance& h() { return *instance_; }

  // Takes the pending exception and compares class, message and error number 0.
  ::testing::AssertionResult TookException(std::string_view cls, std::string_view message);
  // The same as an expectation; false when it failed.
  bool ExpectException(std::string_view cls, std::string_view message);
  bool ExpectNoException();

 private:
  std::unique_ptr<host::Instance> instance_;
};

// The same tests under several host versions: INSTANTIATE_TEST_SUITE_P(...,
// ::testing::Values(2012.0, 2019.1, 3000.0)).
class HostVersionTest : public HostTest, public ::testing::WithParamInterface<double> {
 protected:
  host::Options options() const override {
    host::Options o;
    o.version = GetParam();
    return o;
  }
};

// Collects what the host reports instead of failing the test, for tests of
// the failure reports themselves.
class ScopedHostFailures {
 public:
  ScopedHostFailures();
  ~ScopedHostFailures();
  const std::vector<std::string>& messages() const { return messages_; }
  // True when some message contains `part`.
  bool Has(std::string_view part) const;

 private:
  std::vector<std::string> messages_;
};

// Readable test names for version parameters: "v2019_1".
std::string HostVersionName(const ::testing::TestParamInfo<double>& info);
