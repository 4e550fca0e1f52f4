/*
 * Ties the emulated host to GoogleTest: what the host reports through its failure reporter becomes
 * a test failure, unless a ScopedHostFailures is collecting it. The fixture loads an instance
 * before each test and, afterwards, looks for a pending exception, releases the test's references
 * and then counts those the plugin still holds. The exception helpers take the pending exception
 * out of the instance, so one they have examined is not reported again at teardown.
 */
#include "support/host_test.h"

#include <cstdio>
#include <string>

namespace {

void ReportAsFailure(const std::string& message) { ADD_FAILURE() << message; }

// Host failures become test failures, also outside the fixture.
const bool kReporterInstalled = [] {
  // Runs during static initialization, so tests that load a host without the fixture are covered
  // too.
  host::set_failure_reporter(ReportAsFailure);
  return true;
}();

std::string Describe(const host::Exception& e) {
  return e.cls + " \"" + (e.message_nil ? std::string("(nil)") : e.message) + "\" number " +
         std::to_string(e.number);
}

}  // namespace

void HostTest::SetUp() {
  (void)kReporterInstalled;
  host::set_failure_reporter(ReportAsFailure);
  instance_ = host::Instance::load(options());
  // A declaration the host cannot read is a fault of the plugin's tables.
  for (const std::string& e : instance_->registration_errors()) {
    ADD_FAILURE() << "registration error: " << e;
  }
}

void HostTest::TearDown() {
  // GoogleTest calls TearDown even after a fatal failure in SetUp, so there may be no instance.
  if (!instance_) return;
  if (auto e = instance_->take_exception()) {
    ADD_FAILURE() << "exception left untaken: " << Describe(*e);
  }
  // The test's own references first: destructors of plugin objects give
  // theirs back then.
  instance_->release_all();
  // Counted only after release_all; earlier, references held through objects the test still owns
  // would look like leaks.
  const int64_t held = instance_->plugin_references();
  if (held != 0) ADD_FAILURE() << "the plugin still holds " << held << " references";
  instance_.reset();
}

::testing::AssertionResult HostTest::TookException(std::string_view cls, std::string_view message) {
  auto e = h().take_exception();
  if (!e) {
    return ::testing::AssertionFailure()
           << "no exception; expected " << cls << " \"" << message << "\"";
  }
  // A nil message never matches, not even an expected "", so the two stay distinct.
  if (e->cls != cls || e->message_nil || e->message != message || e->number != 0) {
    return ::testing::AssertionFailure()
           << "got " << Describe(*e) << "; expected " << cls << " \"" << message << "\" number 0";
  }
  return ::testing::AssertionSuccess();
}

bool HostTest::ExpectException(std::string_view cls, std::string_view message) {
  auto r = TookException(cls, message);
  EXPECT_TRUE(r);
  return static_cast<bool>(r);
}

bool HostTest::ExpectNoException() {
  auto e = h().take_exception();
  if (e) ADD_FAILURE() << "unexpected exception " << Describe(*e);
  return !e;
}

std::string HostVersionName(const ::testing::TestParamInfo<double>& info) {
  char buf[32];
  // %g drops trailing zeros: 2019.1 gives "v2019.1" and 3000.0 gives "v3000". The dot is then
  // replaced because GoogleTest allows only letters, digits and underscores in parameter names.
  std::snprintf(buf, sizeof buf, "v%g", info.param);
  std::string s = buf;
  for (char& c : s) {
    if (c == '.') c = '_';
  }
  return s;
}

ScopedHostFailures::ScopedHostFailures() {
  host::set_failure_reporter([this](const std::string& m) { messages_.push_back(m); });
}

// The collecting lambda holds this, so the reporter must be replaced before messages_ is
// destroyed.
ScopedHostFailures::~ScopedHostFailures() { host::set_failure_reporter(ReportAsFailure); }

bool ScopedHostFailures::Has(std::string_view part) const {
  for (const auto& m : messages_) {
    if (m.find(part) != std::string::npos) return true;
  }
  return false;
}
