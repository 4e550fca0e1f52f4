// The plugin writes its log lines to the debug output stream, one line per
// OutputDebugString call; the helpers' static library and the tests write
// theirs to standard error. While the host captures, it takes the plugin's
// lines ("JQX Debug: ...") from both and lets everything else go on:
// - the debug output stream: OutputDebugString raises a debug-print
//   exception before a debugger or a viewer gets the text; a vectored
//   handler takes the plugin's lines out there and passes every other text.
// - standard error: file descriptor 2 goes to a file of the host's for the
//   time of the capture (Windows cannot swap the C stream itself); at the end
//   the plugin's lines are taken out and the rest is written where standard
//   error went before. So is what has reached the file when a call faults,
//   before the fault ends the process.
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "host/internal.h"

namespace host::internal {

namespace {

const std::string kPrefix = "JQX Debug: ";

std::atomic<bool> gBusy{false};
std::mutex gMutex;  // the plugin may log from several threads
std::vector<std::string>* gLines = nullptr;
int gFile = -1;   // where descriptor 2 writes while capturing
long gRead = 0;   // how much of it has been passed on
int gSaved = -1;  // descriptor 2 before

bool Ours(const char* text) { return std::string(text).compare(0, kPrefix.size(), kPrefix) == 0; }

void WriteAll(int fd, const std::string& s) {
  size_t at = 0;
  while (at < s.size()) {
    const int n = _write(fd, s.data() + at, static_cast<unsigned>(s.size() - at));
    if (n <= 0) return;
    at += static_cast<size_t>(n);
  }
}

// What reached the capture file since the last call, line by line: the
// plugin's lines to gLines, the rest (a last line without its end as well)
// written where standard error went before. Needs gMutex.
void PassOn() {
  // Nothing written, the common case: no more system calls.
  const long end = _lseek(gFile, 0, SEEK_END);
  if (end <= gRead) return;
  std::string text;
  _lseek(gFile, gRead, SEEK_SET);
  char buf[4096];
  for (int n; (n = _read(gFile, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  gRead = _lseek(gFile, 0, SEEK_END);
  std::string rest;
  size_t from = 0;
  while (from < text.size()) {
    size_t at = text.find('\n', from);
    const bool whole = at != std::string::npos;
    if (!whole) at = text.size();
    std::string line = text.substr(from, at - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Ours(line.c_str())) {
      gLines->push_back(line);
    } else {
      rest += line + (whole ? "\n" : "");
    }
    from = at + 1;
  }
  WriteAll(gSaved, rest);
}

// An error exception (an access violation, an illegal instruction, a stack
// overflow): the process may be about to end.
bool Fault(DWORD code) { return (code & 0xC0000000u) == 0xC0000000u; }

LONG CALLBACK Handler(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* r = info->ExceptionRecord;
  if (Fault(r->ExceptionCode)) {
    // The C stream's lock is one the faulting thread may hold: it takes it
    // again. Not so ours.
    std::fflush(stderr);
    if (gMutex.try_lock()) {
      if (gLines != nullptr) PassOn();
      gMutex.unlock();
    }
    return EXCEPTION_CONTINUE_SEARCH;
  }
  if (r->ExceptionCode != DBG_PRINTEXCEPTION_C || r->NumberParameters < 2) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const char* text = reinterpret_cast<const char*>(r->ExceptionInformation[1]);
  if (text == nullptr || !Ours(text)) return EXCEPTION_CONTINUE_SEARCH;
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

// The capture file, made once, read on from where the last capture ended
// (emptied when it grows large), removed at exit.
int CaptureFile() {
  static const int fd = [] {
    char folder[MAX_PATH + 1] = {};
    char path[MAX_PATH + 1] = {};
    if (GetTempPathA(sizeof folder, folder) == 0 || GetTempFileNameA(folder, "jqx", 0, path) == 0) {
      return -1;
    }
    return _open(path, _O_RDWR | _O_BINARY | _O_TRUNC | _O_TEMPORARY, 0600);
  }();
  return fd;
}

}  // namespace

bool CaptureBegin(std::vector<std::string>* lines) {
  static PVOID handler = AddVectoredExceptionHandler(1, &Handler);
  if (handler == nullptr || CaptureFile() < 0) return false;
  bool expected = false;
  if (!gBusy.compare_exchange_strong(expected, true)) return false;
  std::fflush(stderr);
  gFile = CaptureFile();
  if (gRead > (1L << 20)) {
    _chsize(gFile, 0);
    _lseek(gFile, 0, SEEK_SET);
    gRead = 0;
  }
  gSaved = _dup(2);
  _dup2(gFile, 2);
  std::lock_guard<std::mutex> lock(gMutex);
  gLines = lines;
  return true;
}

void CaptureEnd() {
  std::fflush(stderr);
  _dup2(gSaved, 2);
  {
    std::lock_guard<std::mutex> lock(gMutex);
    PassOn();
    gLines = nullptr;
  }
  _close(gSaved);
  gSaved = -1;
  gBusy.store(false);
}

}  // namespace host::internal
