// Helpers for tests that drive the frame in the static library: a resolver
// that records what the plugin registers, a guard that restores the frame's
// process-wide values, and a capture of the lines the system log receives.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"
#include "sdk/plugin_sdk.h"

namespace frame_test {

// What the recording resolver answers and what it saw. The static library
// caches registration services once resolved, so those entries are always
// answered; only the two entries REALPluginMain asks for directly can be
// withheld.
struct Recorder {
  double version = 2019.1;
  bool offer_version = true;
  bool offer_plugin_version = true;
  int32_t plugin_version = 0;  // 0: RegisterPluginVersion never called
  std::vector<REALclassDefinition*> classes;
  std::vector<REALclassDefinition*> extensions;
  std::vector<REALmoduleDefinition*> modules;
  std::vector<REALmethodDefinition*> methods;
};

Recorder& recorder();
void* RecordingResolver(const char* entry);

// Saves the static library's frame state and puts it back afterwards.
class FrameStateGuard {
 public:
  FrameStateGuard();
  ~FrameStateGuard();

 private:
  REALResolver resolver_;
  double version_;
  int32_t control_;
  REALmoduleDefinition* module_;
  bool debugging_;
  void* (*calloc_)(size_t, size_t);
};

// Points the static library at this test's host: its resolver and version,
// with Debugging off. Pair with a FrameStateGuard.
void BindStaticPlugin(host::Instance& h);

// Runs `f` (calls into the static library) as one checked call of the host,
// the way the host calls a registered function: the exception it leaves, its
// reference balance and its log lines are then the host's to show.
void CheckedCall(host::Instance& h, const std::function<void()>& f);

// Lines written to standard error (the system log of this platform) while
// the capture lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> lines();  // stops the capture

 private:
  int saved_ = -1;
  int file_ = -1;
  bool stopped_ = false;
};

}  // namespace frame_test
