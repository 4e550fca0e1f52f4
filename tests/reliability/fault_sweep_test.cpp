// Every registered method again, now with the host refusing its 1st, 2nd, ...
// creation of an object, block or string (once, and from then on), or handing
// back that block without memory, until the call completes without meeting a
// fault: no crash, balanced references, at most a standard exception, nothing
// held afterwards.
#include <gtest/gtest.h>

#include <cstdio>

#include "reliability/sweep_support.h"
#include "support/host_test.h"

namespace {

struct Totals {
  int64_t calls = 0;
  int64_t injections_hit = 0;
  int64_t methods_with_creations = 0;
  std::vector<std::string> faults;
};

void Check(host::Instance& h, const std::string& what, Totals& t) {
  if (auto e = h.take_exception()) {
    if (!sweep::IsStandardException(e->cls) || e->number != 0) {
      t.faults.push_back(what + " raised " + e->cls);
    }
  }
}

void ReleaseResult(host::Instance& h, sweep::Type ret, uint64_t r) {
  if (r == 0) return;
  if (ret == sweep::Type::MemoryBlock) h.release(reinterpret_cast<REALmemoryBlock>(r));
  if (ret == sweep::Type::String) h.release(reinterpret_cast<REALstring>(r));
  if (ret == sweep::Type::Object) h.release(reinterpret_cast<REALobject>(r));
}

// Runs `call` with each creation refused in turn, both modes, and with each
// block made left without memory, and counts.
template <class Call>
void Inject(host::Instance& h, const std::string& what, Totals& t, Call call) {
  h.clear_faults();
  call();
  Check(h, what, t);
  ++t.calls;
  const int64_t made = h.creations();
  if (made == 0) return;
  ++t.methods_with_creations;
  enum class Fault { kRefuseOne, kRefuseFromThenOn, kNoMemory };
  const struct {
    Fault fault;
    const char* name;
  } kFaults[] = {{Fault::kRefuseOne, " failing creation "},
                 {Fault::kRefuseFromThenOn, " failing from creation "},
                 {Fault::kNoMemory, " without memory at creation "}};
  for (const auto& f : kFaults) {
    for (int k = 1; k <= made; ++k) {
      const int64_t hit_before = h.failed_creations();
      if (f.fault == Fault::kNoMemory) {
        h.leave_without_memory(k);
      } else {
        h.fail_creation(k, f.fault == Fault::kRefuseFromThenOn);
      }
      call();
      t.injections_hit += h.failed_creations() - hit_before;
      ++t.calls;
      Check(h, what + f.name + std::to_string(k), t);
    }
  }
  h.clear_faults();
  h.take_log();
}

void Report(const char* name, const Totals& t) {
  std::printf("%s: %lld calls, %lld with creations, %lld injections hit\n", name,
              static_cast<long long>(t.calls), static_cast<long long>(t.methods_with_creations),
              static_cast<long long>(t.injections_hit));
  for (size_t i = 0; i < t.faults.size() && i < 20; ++i) ADD_FAILURE() << t.faults[i];
  EXPECT_TRUE(t.faults.empty());
  EXPECT_GT(t.injections_hit, 0);
}

TEST(FaultSweep, ExtensionMethodsSurviveRefusedCreations) {
  host::Options o;
  auto h = host::Instance::load(o);
  sweep::InstallCrashReporter();
  const auto methods = sweep::ExtensionMethods(*h);
  std::mt19937_64 rng(7);
  Totals t;
  for (bool debugging : {false, true}) {
    h->set_debugging(debugging);
    for (size_t n : {size_t{5}, size_t{16}, size_t{4096}}) {
      REALmemoryBlock receiver = h->guarded_block(n, 0x81);
      const sweep::Pool pool = sweep::MakePool(*h, receiver, static_cast<int64_t>(n));
      for (const auto& m : methods) {
        auto lists = sweep::ArgumentLists(m, pool, rng, 4);
        for (const auto& args : lists) {
          const std::string what = sweep::Describe(m, static_cast<int64_t>(n), args);
          sweep::SetCurrentCall(what);
          Inject(*h, what, t,
                 [&] { ReleaseResult(*h, m.ret, sweep::Invoke(*h, m, receiver, args)); });
        }
        for (REALmemoryBlock nil_receiver : {static_cast<REALmemoryBlock>(nullptr)}) {
          const std::string what = sweep::Describe(m, -1, lists[0]);
          Inject(*h, what, t,
                 [&] { ReleaseResult(*h, m.ret, sweep::Invoke(*h, m, nil_receiver, lists[0])); });
        }
      }
    }
  }
  h->set_debugging(false);
  Report("fault sweep (extension methods)", t);
  EXPECT_EQ(h->plugin_references(), 0);
}

TEST(FaultSweep, ClassMethodsLeaveNothingBehind) {
  host::Options o;
  o.capture_log = false;
  auto h = host::Instance::load(o);
  const auto methods = sweep::ClassMethods(*h, "MemoryBlockJQX");
  ASSERT_FALSE(methods.empty());
  std::mt19937_64 rng(11);
  Totals t;
  REALmemoryBlock source = h->guarded_block(12, 0x42);
  sweep::Pool pool = sweep::MakePool(*h, source, 12);
  // Sizes of 2 to 4 GiB are valid requests that the allocator grants; they
  // only slow the sweep down. Sizes it must refuse (2^62 and up) stay.
  std::erase_if(pool.integers,
                [](int64_t v) { return v >= (int64_t{1} << 31) && v < (int64_t{1} << 62); });
  for (const auto& m : methods) {
    for (const auto& args : sweep::ArgumentLists(m, pool, rng, 4)) {
      const std::string what = sweep::Describe(m, 12, args);
      sweep::SetCurrentCall(what);
      Inject(*h, what, t, [&] {
        // The object keeps its view between calls, so balance is judged
        // once the object is gone.
        const int64_t before = h->plugin_references();
        REALobject obj = h->new_object("MemoryBlockJQX");
        {
          ScopedHostFailures quiet;
          ReleaseResult(*h, m.ret, sweep::Invoke(*h, m, obj, args));
          for (const auto& msg : quiet.messages()) {
            if (msg.find("references not balanced") == std::string::npos)
              t.faults.push_back(what + ": " + msg);
          }
        }
        h->release(obj);
        if (h->plugin_references() != before) t.faults.push_back(what + " left references behind");
      });
    }
  }
  Report("fault sweep (MemoryBlockJQX)", t);
}

}  // namespace
