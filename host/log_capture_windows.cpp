// The plugin writes its log lines to the debug output stream, one line per
// OutputDebugString call. That call raises a debug-print exception before a
// debugger or a viewer gets the text; while the host captures, a vectored
// handler takes the plugin's lines out there and lets every other text go on.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>

#include "host/internal.h"

namespace host::internal {

namespace {

const std::string kPrefix = "JQX Debug: ";

std::atomic<bool> gBusy{false};
std::mutex gMutex;  // the plugin may log from several threads
std::vector<std::string>* gLines = nullptr;

LONG CALLBACK Handler(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* r = info->ExceptionRecord;
  if (r->ExceptionCode != DBG_PRINTEXCEPTION_C || r->NumberParameters < 2) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const char* text = reinterpret_cast<const char*>(r->ExceptionInformation[1]);
  if (text == nullptr || std::string(text).compare(0, kPrefix.size(), kPrefix) != 0) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  std::lock_guard<std::mutex> lock(gMutex);
  if (gLines == nullptr) return EXCEPTION_CONTINUE_SEARCH;
  std::string s = text;
  size_t from = 0, at;
  while ((at = s.find('\n', from)) != std::string::npos) {
    gLines->push_back(s.substr(from, at - from));
    from = at + 1;
  }
  if (from < s.size()) gLines->push_back(s.substr(from));
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

bool CaptureBegin(std::vector<std::string>* lines) {
  static PVOID handler = AddVectoredExceptionHandler(1, &Handler);
  if (handler == nullptr) return false;
  bool expected = false;
  if (!gBusy.compare_exchange_strong(expected, true)) return false;
  std::lock_guard<std::mutex> lock(gMutex);
  gLines = lines;
  return true;
}

void CaptureEnd() {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    gLines = nullptr;
  }
  gBusy.store(false);
}

}  // namespace host::internal
