// The system log on macOS: NSLog, found at run time (Foundation is loaded in
// every Xojo app, and the plugin links against nothing but the system's C
// library), else syslog.
#include <dlfcn.h>
#include <syslog.h>

#include <cstdint>

#include "frame/log.h"

namespace {

// CFStringRef and NSString * are the same object.
using StringRef = const void*;

struct Foundation {
  void (*log)(StringRef format, ...) = nullptr;
  StringRef (*make)(const void* allocator, const char* text, uint32_t encoding) = nullptr;
  void (*release)(const void* object) = nullptr;
  bool usable() const { return log != nullptr && make != nullptr && release != nullptr; }
};

const Foundation& Find() {
  static const Foundation f = [] {
    Foundation r;
    r.log = reinterpret_cast<decltype(r.log)>(dlsym(RTLD_DEFAULT, "NSLog"));
    r.make = reinterpret_cast<decltype(r.make)>(dlsym(RTLD_DEFAULT, "CFStringCreateWithCString"));
    r.release = reinterpret_cast<decltype(r.release)>(dlsym(RTLD_DEFAULT, "CFRelease"));
    return r;
  }();
  return f;
}

constexpr uint32_t kUTF8 = 0x08000100;  // kCFStringEncodingUTF8

}  // namespace

void SystemLogLine(const char* text) {
  const Foundation& f = Find();
  if (f.usable()) {
    if (StringRef format = f.make(nullptr, "%s", kUTF8)) {
      f.log(format, text);
      f.release(format);
      return;
    }
  }
  syslog(LOG_NOTICE, "%s", text);
}
