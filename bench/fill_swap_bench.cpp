// Fill, invert and byte swapping through the host beside memset, the plain
// loops and std::reverse.
#include <cstddef>
#include <cstdint>

#include "bench_support.h"
#include "plugin/declarations.h"

namespace jqxanchor {
// The lengths here are byte counts for all five functions, also for the 16-bit and 32-bit swaps.
void Memset(uint8_t* p, size_t n, int value);
void InvertLoop(uint8_t* p, size_t n);
void Swap16Loop(uint8_t* p, size_t n);
void Swap32Loop(uint8_t* p, size_t n);
void ReverseStd(uint8_t* p, size_t n);
}  // namespace jqxanchor

namespace {

// Methods taking (offset, byte count).
void Plugin(benchmark::State& state, const char* declaration) {
  host::Instance& h = jqxbench::Host();
  const auto fn =
      h.method<void(REALmemoryBlock, int64_t, int64_t)>("MemoryBlock", declaration).raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  // The helper owns the timed loop, so this function only has to look up the method and check it.
  jqxbench::InPlaceLoop(state, fn);
}

// Hands n undivided to whichever loop was captured, whatever its element width.
void Anchor(benchmark::State& state, void (*loop)(uint8_t*, size_t)) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  REALmemoryBlock mb = jqxbench::Shared(static_cast<size_t>(n), 5);
  uint8_t* p = h.data(mb);
  for (auto _ : state) {
    // The loop works in place on the shared block, so each iteration starts from the bytes the
    // previous one left. Inverting or swapping twice brings the old bytes back.
    loop(p, static_cast<size_t>(n));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

void FillPlugin(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto fn = h.method<void(REALmemoryBlock, int64_t, int64_t, int64_t)>("MemoryBlock",
                                                                             jqx::decl::fillbytes)
                      .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  REALmemoryBlock mb = jqxbench::Shared(static_cast<size_t>(n), 0);
  int64_t value = 0;
  for (auto _ : state) {
    // The value grows by one per call, so consecutive fills differ and no call just repeats the
    // bytes already there. It is passed unmasked and exceeds 255 in longer runs.
    fn(mb, 0, n, ++value);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

void FillAnchor(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  REALmemoryBlock mb = jqxbench::Shared(static_cast<size_t>(n), 0);
  uint8_t* p = h.data(mb);
  int value = 0;
  for (auto _ : state) {
    // The counter steps as in the plugin row, but is cut to one byte here: 255 stays 255, 256
    // becomes 0 and 257 becomes 1.
    jqxanchor::Memset(p, static_cast<size_t>(n), ++value & 0xFF);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

BENCHMARK(FillPlugin)->Name("FillBytesJQX/plugin")->Apply(jqxbench::LargeSizes);
// Uses the size list of the plugin row above, which differs from the one the other pairs in this
// file use.
BENCHMARK(FillAnchor)->Name("FillBytesJQX/anchor")->Apply(jqxbench::LargeSizes);

BENCHMARK_CAPTURE(Plugin, invert, jqx::decl::InvertBytesJQX)
    ->Name("InvertBytesJQX/plugin")
    ->Apply(jqxbench::Sizes);
BENCHMARK_CAPTURE(Anchor, invert, jqxanchor::InvertLoop)
    ->Name("InvertBytesJQX/anchor")
    ->Apply(jqxbench::Sizes);

BENCHMARK_CAPTURE(Plugin, swap16, jqx::decl::swapBytes16)
    ->Name("SwapBytes16JQX/plugin")
    ->Apply(jqxbench::Sizes);
BENCHMARK_CAPTURE(Anchor, swap16, jqxanchor::Swap16Loop)
    ->Name("SwapBytes16JQX/anchor")
    ->Apply(jqxbench::Sizes);

BENCHMARK_CAPTURE(Plugin, swap32, jqx::decl::swapBytes32)
    ->Name("SwapBytes32JQX/plugin")
    ->Apply(jqxbench::Sizes);
BENCHMARK_CAPTURE(Anchor, swap32, jqxanchor::Swap32Loop)
    ->Name("SwapBytes32JQX/anchor")
    ->Apply(jqxbench::Sizes);

BENCHMARK_CAPTURE(Plugin, reverse, jqx::decl::swapBytes)
    ->Name("SwapBytesJQX/plugin")
    ->Apply(jqxbench::Sizes);
BENCHMARK_CAPTURE(Anchor, reverse, jqxanchor::ReverseStd)
    ->Name("SwapBytesJQX/anchor")
    ->Apply(jqxbench::Sizes);

}  // namespace
