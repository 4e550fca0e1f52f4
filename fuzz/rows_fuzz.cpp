// Every registered function, chosen by the input among the typed rows
// (calls/, made from plugin/rows.h), so that a new row is fuzzed without an
// edit here: the MemoryBlock methods on a guarded receiver of 1 .. 70 bytes
// (a block of size 0 is one of unknown size, whose ranges the caller vouches
// for),
// the methods of MemoryBlockJQX on a fresh object, the globals. Each argument
// is a value of its parameter's pool (the boundary sweep's: extremes, the
// receiver's size and its neighbours, guarded blocks, strings, arrays, the
// handles) or, for an integer that is not a handle, a raw 64-bit value. Invariants: no fault (a
// byte past a guarded block traps), references balanced after each call (for an object, once it is
// gone), a refusal raises a standard exception with error number 0, and nothing of the plugin's
// stays referenced.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/host.h"
#include "reliability/sweep_support.h"

namespace {

using jqxfuzz::Check;

// Failures the host reports during a call, kept for the caller to judge.
std::vector<std::string>& Reported() {
  static std::vector<std::string> messages;
  return messages;
}

struct Session {
  std::unique_ptr<host::Instance> h;
  std::vector<sweep::Method> methods;  // the receiver's kind tells the three apart
  // A receiver of each size and guard with its pool, made once: the input
  // only rewrites the receiver's bytes.
  struct Receiver {
    REALmemoryBlock block = nullptr;
    std::unique_ptr<sweep::Pool> pool;
  };
  Receiver receivers[71][2];
};

Session& TheSession() {
  static Session s = [] {
    host::set_failure_reporter([](const std::string& m) { Reported().push_back(m); });
    sweep::InstallCrashReporter();
    host::Options o;
    o.capture_log = false;
    Session t{host::Instance::load(o), {}};
    for (auto list : {sweep::ExtensionMethods(*t.h), sweep::ClassMethods(*t.h, "MemoryBlockJQX"),
                      sweep::GlobalMethods(*t.h)}) {
      t.methods.insert(t.methods.end(), list.begin(), list.end());
    }
    Check(!t.methods.empty() && Reported().empty(), "the rows did not load");
    return t;
  }();
  return s;
}

bool IsInteger(sweep::Type t) {
  using T = sweep::Type;
  return t == T::Int64 || t == T::UInt64 || t == T::Int32 || t == T::UInt32 || t == T::Int16 ||
         t == T::UInt16 || t == T::UInt8 || t == T::Int8;
}

// A global trusts an address it is given (a Ptr, or an Integer named ptr)
// and a count of bytes beside it: those come from the pool's raw memory of n
// bytes and from 0 .. n.
bool TakesAddress(const sweep::Method& m) {
  if (m.receiver != sweep::Type::Void) return false;
  for (size_t i = 0; i < m.params.size(); ++i) {
    if (m.params[i] == sweep::Type::Ptr || m.names[i] == "ptr") return true;
  }
  return false;
}

void ReleaseResult(host::Instance& h, const sweep::Method& m, uint64_t r) {
  if (r == 0) return;
  if (m.ret == sweep::Type::MemoryBlock) h.release(reinterpret_cast<REALmemoryBlock>(r));
  if (m.ret == sweep::Type::String) h.release(reinterpret_cast<REALstring>(r));
}

}  // namespace

// The class asks the allocator for whatever size it is given and reports a
// refusal as OutOfMemoryException: the allocator must be let to refuse.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Session& s = TheSession();
  host::Instance& h = *s.h;
  jqxfuzz::ByteReader in{data, size};
  const sweep::Method& m = s.methods[in.word() % s.methods.size()];
  const size_t n = 1 + in.byte() % 70;
  const int side = in.byte() & 1;
  Session::Receiver& r = s.receivers[n][side];
  if (r.block == nullptr) {
    r.block = h.guarded_block(n, 0, side != 0 ? host::Guard::Before : host::Guard::After);
    r.pool = std::make_unique<sweep::Pool>(sweep::MakePool(h, r.block, static_cast<int64_t>(n)));
  }
  REALmemoryBlock block = r.block;
  const sweep::Pool& pool = *r.pool;
  auto* bytes = static_cast<uint8_t*>(h.data(block));
  for (size_t k = 0; k < n; ++k) bytes[k] = in.byte();
  const bool trusting = TakesAddress(m);

  std::vector<sweep::Value> args(m.params.size());
  for (size_t i = 0; i < args.size(); ++i) {
    const uint8_t how = in.byte();
    if (trusting && m.names[i] == "ptr") {
      args[i].p = pool.pointers[how % pool.pointers.size()];
    } else if (trusting && IsInteger(m.params[i])) {
      args[i].i = how % (static_cast<int64_t>(n) + 1);
    } else if (IsInteger(m.params[i]) && (how & 0xC0) == 0xC0 &&
               m.names[i].find("Handle") == std::string::npos) {
      uint64_t raw = 0;
      for (int k = 0; k < 8; ++k) raw = raw << 8 | in.byte();
      args[i].u = raw;
    } else {
      args[i] = sweep::Pick(m, i, pool, in.word());
    }
    // Sizes of 16 MiB to 2^62 are requests the class's allocator grants:
    // they only slow the run down, and from 2 GiB on pass the fuzzer's
    // memory limit, so they shrink below 16 MiB (those it must refuse, 2^62
    // and up, stay).
    if (m.receiver == sweep::Type::Object && IsInteger(m.params[i]) &&
        args[i].i >= (int64_t{1} << 24) && args[i].i < (int64_t{1} << 62)) {
      args[i].i &= (int64_t{1} << 24) - 1;
    }
  }

  const std::string what = sweep::Describe(m, static_cast<int64_t>(n), args);
  sweep::SetCurrentCall(what);
  const int64_t before = h.plugin_references();
  Reported().clear();
  if (m.receiver == sweep::Type::Object) {
    // The object keeps its view between calls: its balance shows once it is gone.
    REALobject obj = h.new_object("MemoryBlockJQX");
    ReleaseResult(h, m, sweep::Invoke(h, m, obj, args));
    h.release(obj);
    for (const std::string& msg : Reported()) {
      if (msg.find("references not balanced") == std::string::npos) Check(false, msg.c_str());
    }
  } else {
    ReleaseResult(h, m,
                  sweep::Invoke(h, m, m.receiver == sweep::Type::Void ? nullptr : block, args));
    if (!Reported().empty()) Check(false, Reported().front().c_str());
  }
  if (auto e = h.take_exception()) {
    const bool standard = sweep::IsStandardException(e->cls) && e->number == 0 && !e->message_nil;
    if (!standard) std::fprintf(stderr, "%s raised %s\n", what.c_str(), e->cls.c_str());
    Check(standard, "a refusal that is not a standard exception");
  }
  if (h.plugin_references() != before) {
    std::fprintf(stderr, "%s\n", what.c_str());
    Check(false, "references left behind");
  }
  return 0;
}
