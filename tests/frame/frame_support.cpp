/*
 * Ties the static library's process-wide state to one test at a time. A FrameStateGuard must exist
 * before a test binds its host or installs the recording resolver, so that the earlier values come
 * back. The resolver hands out stubs that append registrations to one shared recorder, CheckedCall
 * passes a function object through a host call, and LogCapture diverts standard error into a
 * temporary file until its lines are read.
 */
#include "frame_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/errors.h"
#include "frame/glue.h"
#include "frame/plugin_state.h"
#include "plugin/module_form.h"

namespace frame_test {

Recorder& recorder() {
  static Recorder r;
  return r;
}

namespace {

double Version() { return recorder().version; }
void PluginVersion(int32_t v) { recorder().plugin_version = v; }
void RegisterClass(REALclassDefinition* d) { recorder().classes.push_back(d); }
void RegisterExtension(REALclassDefinition* d) { recorder().extensions.push_back(d); }
void RegisterModule(REALmoduleDefinition* d) { recorder().modules.push_back(d); }
void RegisterMethod(REALmethodDefinition* d) { recorder().methods.push_back(d); }

}  // namespace

void* RecordingResolver(const char* entry) {
  Recorder& r = recorder();
  const std::string e = entry;
  if (e == "REALGetRBVersion") return r.offer_version ? reinterpret_cast<void*>(&Version) : nullptr;
  if (e == "RegisterPluginVersion") {
    return r.offer_plugin_version ? reinterpret_cast<void*>(&PluginVersion) : nullptr;
  }
  if (e == "PluginRegisterClass") return reinterpret_cast<void*>(&RegisterClass);
  if (e == "PluginRegisterClassExtension") return reinterpret_cast<void*>(&RegisterExtension);
  if (e == "PluginRegisterModule") return reinterpret_cast<void*>(&RegisterModule);
  if (e == "PluginRegisterMethod") return reinterpret_cast<void*>(&RegisterMethod);
  return nullptr;
}

namespace {
// RunHeld is a plain function and cannot carry captures, so the function to run is passed through
// this pointer.
const std::function<void()>* gHeld = nullptr;
void RunHeld() { (*gHeld)(); }
}  // namespace

void BindStaticPlugin(host::Instance& h) {
  gResolver.store(h.resolver());
  rbversion_rbversion = h.version();
  DebuggingEnabled.store(false);
}

void CheckedCall(host::Instance& h, const std::function<void()>& f) {
  // Kept so that a checked call made inside another gives the outer one its function back.
  const std::function<void()>* outer = gHeld;
  gHeld = &f;
  host::Fn<void()>(&h, &RunHeld)();
  gHeld = outer;
}

FrameStateGuard::FrameStateGuard()
    : resolver_(gResolver.load()),
      version_(rbversion_rbversion),
      control_(CurrentREALControlVersion),
      module_(NewModule),
      debugging_(DebugOn()),
      calloc_(jqx::frame_internal::gModuleCalloc) {
  recorder() = Recorder{};
}

FrameStateGuard::~FrameStateGuard() {
  gResolver.store(resolver_);
  rbversion_rbversion = version_;
  CurrentREALControlVersion = control_;
  NewModule = module_;
  DebuggingEnabled.store(debugging_);
  jqx::frame_internal::gModuleCalloc = calloc_;
  recorder() = Recorder{};
}

LogCapture::LogCapture() {
  std::fflush(stderr);
  char path[] = "/tmp/jqx_log_XXXXXX";
  file_ = mkstemp(path);
  if (file_ < 0) return;
  // The open descriptor keeps the file usable, and nothing is left behind once it is closed.
  unlink(path);
  saved_ = dup(STDERR_FILENO);
  dup2(file_, STDERR_FILENO);
}

LogCapture::~LogCapture() { lines(); }

std::vector<std::string> LogCapture::lines() {
  std::vector<std::string> out;
  // Makes a second call harmless, including the destructor's after a test has read the lines.
  if (stopped_ || file_ < 0) return out;
  stopped_ = true;
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  std::string text;
  char buf[4096];
  // The duplicated descriptor shares its offset with file_, so after the writes it stands at the
  // end and a read would find nothing.
  lseek(file_, 0, SEEK_SET);
  for (ssize_t n; (n = read(file_, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(file_);
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    out.push_back(text.substr(start, nl - start));
  }
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

}  // namespace frame_test
