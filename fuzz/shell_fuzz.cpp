// The whole shell on arbitrary text: lexer, parser, checker and evaluator,
// with the plugin loaded in the host. A bounded run: its steps, the blocks,
// strings and arrays it makes are limited, and raw memory (Ptr arguments,
// blocks of unknown size) is refused, since the plugin trusts the caller's
// addresses. Invariants: no fault and no hang; the status is 0, 1 or 2, and
// 2 comes with one "line N: ..." message without control bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "host/host.h"
#include "tools/shell/shell.h"

// A request for more memory than the run allows fails (the plugin then
// raises OutOfMemoryException) instead of ending the process.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

host::Instance& ShellHost() {
  static std::unique_ptr<host::Instance> h = [] {
    host::set_failure_reporter([](const std::string& m) { jqxfuzz::Check(false, m.c_str()); });
    host::Options o;
    o.max_block_bytes = int64_t{1} << 24;
    return host::Instance::load(o);
  }();
  return *h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  host::Instance& h = ShellHost();
  shell::Limits limits;
  limits.steps = 20000;
  limits.bytes = int64_t{1} << 16;
  limits.raw_memory = false;
  std::ostringstream out, err;
  const int status =
      shell::Run(h, std::string(reinterpret_cast<const char*>(data), size), out, err, limits);
  jqxfuzz::Check(status == 0 || status == 1 || status == 2, "a status other than 0, 1, 2");
  const std::string e = err.str();
  if (status == 2) {
    jqxfuzz::Check(e.rfind("line ", 0) == 0 && e.find('\n') == e.size() - 1,
                   "status 2 without one line N: message");
    for (char c : e.substr(0, e.size() - 1)) {
      jqxfuzz::Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
                     "a control byte in a message");
    }
  } else {
    jqxfuzz::Check(e.empty(), "a message without status 2");
  }
  h.release_all();
  return 0;
}
