// Threads on their own blocks: MinJQX (u8) and FindByteJQX at 4 KiB from 1
// to 8 threads beside their anchor loops in the same run. The report's
// scaling table divides each row's throughput at N threads by its own at one
// thread; the plugin should scale as its anchor does, since neither it nor
// the host's lean services share anything between the threads.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "bench_support.h"
#include "plugin/declarations.h"

namespace jqxanchor {
const void* Memchr(const uint8_t* p, size_t n, int value);
using MinMaxAnchor = void (*)(uint8_t*, const uint8_t*, const uint8_t*, size_t);
MinMaxAnchor MinMaxAnchors(int width_index, bool is_signed, bool is_max);
}  // namespace jqxanchor

namespace {

constexpr int64_t kBytes = 4096;

// Blocks per thread (MinJQX's destination and two sources, zeros for the
// scan, which finds nothing), made once and kept for the run, so a plugin row
// and its anchor row see the same addresses.
struct Own {
  REALmemoryBlock d, a, b, zeros;
};

const Own& OwnBlocks(int thread) {
  static std::mutex mu;
  static std::map<int, Own> blocks;
  std::lock_guard<std::mutex> lock(mu);
  auto [it, fresh] = blocks.emplace(thread, Own{});
  if (fresh) {
    host::Instance& h = jqxbench::Host();
    const auto n = static_cast<size_t>(kBytes);
    it->second = {h.guarded_block(std::vector<uint8_t>(n), host::Guard::Before, 0),
                  h.guarded_block(jqxbench::RandomBytes(n, 3), host::Guard::Before, 1024),
                  h.guarded_block(jqxbench::RandomBytes(n, 4), host::Guard::Before, 2048),
                  h.guarded_block(std::vector<uint8_t>(n), host::Guard::Before, 0)};
  }
  return it->second;
}

using MinFn = bool (*)(REALmemoryBlock, void*, void*, int64_t, bool, int64_t, int64_t);
using FindFn = int64_t (*)(REALmemoryBlock, int64_t, int64_t, int64_t);

void MinPlugin(benchmark::State& state) {
  static const MinFn fn =
      jqxbench::Host()
          .method<bool(REALmemoryBlock, void*, void*, int64_t, bool, int64_t, int64_t)>(
              "MemoryBlock", jqx::decl::MinJQX)
          .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const Own& k = OwnBlocks(state.thread_index());
  host::Instance& h = jqxbench::Host();
  void* const first = h.data(k.a);
  void* const second = h.data(k.b);
  for (auto _ : state) {
    benchmark::DoNotOptimize(fn(k.d, first, second, 8, false, 0, kBytes));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 3 * kBytes);
}

void MinAnchor(benchmark::State& state) {
  static const jqxanchor::MinMaxAnchor loop = jqxanchor::MinMaxAnchors(0, false, false);
  const Own& k = OwnBlocks(state.thread_index());
  host::Instance& h = jqxbench::Host();
  uint8_t* const out = h.data(k.d);
  const uint8_t* const first = h.data(k.a);
  const uint8_t* const second = h.data(k.b);
  for (auto _ : state) {
    loop(out, first, second, static_cast<size_t>(kBytes));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 3 * kBytes);
}

void FindPlugin(benchmark::State& state) {
  static const FindFn fn = jqxbench::Host()
                               .method<int64_t(REALmemoryBlock, int64_t, int64_t, int64_t)>(
                                   "MemoryBlock", jqx::decl::FindByteJQX)
                               .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const Own& k = OwnBlocks(state.thread_index());
  for (auto _ : state) benchmark::DoNotOptimize(fn(k.zeros, 0, kBytes, 1));
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void FindAnchor(benchmark::State& state) {
  const Own& k = OwnBlocks(state.thread_index());
  const uint8_t* const p = jqxbench::Host().data(k.zeros);
  for (auto _ : state) {
    benchmark::DoNotOptimize(jqxanchor::Memchr(p, static_cast<size_t>(kBytes), 1));
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void Threads(benchmark::internal::Benchmark* b) {
  b->Arg(kBytes)->ThreadRange(1, 8)->UseRealTime();
}

BENCHMARK(MinPlugin)->Name("Threads.MinJQX/plugin")->Apply(Threads);
BENCHMARK(MinAnchor)->Name("Threads.MinJQX/anchor")->Apply(Threads);
BENCHMARK(FindPlugin)->Name("Threads.FindByteJQX/plugin")->Apply(Threads);
BENCHMARK(FindAnchor)->Name("Threads.FindByteJQX/anchor")->Apply(Threads);

}  // namespace
