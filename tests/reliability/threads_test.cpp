// Eight threads call every registered MemoryBlock method at once, each on its
// own blocks, while another switches Debugging: the plugin's shared state
// (cached services, the debug switch, the array probe) must stay race-free
// (the tsan preset runs this), and every reference comes back.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "reliability/sweep_support.h"
#include "support/host_test.h"

namespace {

TEST(Threads, EveryMethodFromEightThreadsAtOnce) {
  host::Options o;
  o.capture_log = false;  // fd 2 is process-wide; the lines go to standard error
  auto h = host::Instance::load(o);
  const auto methods = sweep::ExtensionMethods(*h);
  ASSERT_FALSE(methods.empty());
  const int64_t before = h->plugin_references();

  constexpr int kThreads = 8;
  struct Work {
    REALmemoryBlock receiver;
    sweep::Pool pool;
    std::vector<std::vector<std::vector<sweep::Value>>> lists;  // per method
  };
  std::vector<Work> work;
  std::mt19937_64 rng(99);
  for (int t = 0; t < kThreads; ++t) {
    const size_t n = 24 + 8 * static_cast<size_t>(t);
    REALmemoryBlock receiver = h->guarded_block(n, static_cast<uint8_t>(t));
    Work w{receiver, sweep::MakePool(*h, receiver, static_cast<int64_t>(n)), {}};
    for (const auto& m : methods) {
      auto all = sweep::ArgumentLists(m, w.pool, rng, 8);
      all.resize(std::min<size_t>(all.size(), 24));
      w.lists.push_back(std::move(all));
    }
    work.push_back(std::move(w));
  }

  auto set_debugging =
      reinterpret_cast<void (*)(int8_t)>(h->property_setter("MemoryGlobalsJQX", "Debugging"));
  ASSERT_NE(set_debugging, nullptr);

  std::atomic<int64_t> calls{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const Work& w = work[static_cast<size_t>(t)];
      for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < methods.size(); ++i) {
          for (const auto& args : w.lists[i]) {
            const uint64_t r = sweep::InvokeRaw(methods[i], w.receiver, args);
            ++calls;
            if (r != 0 && (methods[i].ret == sweep::Type::MemoryBlock ||
                           methods[i].ret == sweep::Type::String)) {
              h->adopt(reinterpret_cast<void*>(r));
              if (methods[i].ret == sweep::Type::MemoryBlock)
                h->release(reinterpret_cast<REALmemoryBlock>(r));
              else
                h->release(reinterpret_cast<REALstring>(r));
            }
          }
        }
      }
    });
  }
  std::thread toggler([&] {
    for (int i = 0; i < 200 && !done; ++i) {
      set_debugging(static_cast<int8_t>(i & 1));
      std::this_thread::yield();
    }
    set_debugging(0);
  });
  for (auto& th : threads) th.join();
  done = true;
  toggler.join();

  EXPECT_GT(calls.load(), 0);
  EXPECT_EQ(h->plugin_references(), before);
  std::printf("threads: %d threads, %lld calls\n", kThreads, static_cast<long long>(calls.load()));
}

}  // namespace
