// The plugin writes its log lines to the C stream stderr. While the host
// captures, stderr is a stream of our own that keeps the plugin's lines and
// passes every other line on at once. File descriptor 2 is never touched, so
// sanitizer reports and crash output go out as usual.
#include <atomic>
#include <cstdio>
#include <string>

#include "host/internal.h"

namespace host::internal {

namespace {

const std::string kPrefix = "JQX Debug: ";

std::atomic<bool> gBusy{false};
FILE* gReal = nullptr;    // the stream stderr was before
FILE* gStream = nullptr;  // ours
std::string gPartial;
std::vector<std::string>* gLines = nullptr;

void Line(const std::string& line) {
  if (line.compare(0, kPrefix.size(), kPrefix) == 0) {
    gLines->push_back(line);
  } else {
    std::fputs((line + "\n").c_str(), gReal);
    std::fflush(gReal);
  }
}

ssize_t Write(void*, const char* buf, size_t n) {
  gPartial.append(buf, n);
  size_t at;
  while ((at = gPartial.find('\n')) != std::string::npos) {
    const std::string line = gPartial.substr(0, at);
    gPartial.erase(0, at + 1);
    Line(line);
  }
  return static_cast<ssize_t>(n);
}

FILE* Stream() {
  static FILE* s = [] {
    cookie_io_functions_t io = {};
    io.write = &Write;
    FILE* f = fopencookie(nullptr, "w", io);
    if (f != nullptr) setvbuf(f, nullptr, _IONBF, 0);
    return f;
  }();
  return s;
}

}  // namespace

bool CaptureBegin(std::vector<std::string>* lines) {
  FILE* s = Stream();
  if (s == nullptr) return false;
  bool expected = false;
  if (!gBusy.compare_exchange_strong(expected, true)) return false;
  std::fflush(stderr);
  gLines = lines;
  gPartial.clear();
  gReal = stderr;
  gStream = s;
  stderr = gStream;
  return true;
}

void CaptureEnd() {
  std::fflush(gStream);
  stderr = gReal;
  if (!gPartial.empty()) Line(gPartial);
  gPartial.clear();
  gLines = nullptr;
  gBusy.store(false);
}

}  // namespace host::internal
