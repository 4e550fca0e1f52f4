// Shared pieces of the benchmark suite. Every plugin kernel is measured
// through the emulated host, the way Xojo calls it, beside an anchor in the
// same run: register "<Name>/plugin" and "<Name>/anchor" with the same sizes,
// and the report prints the ratio anchor time / plugin time (above 1: the
// plugin is faster).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <vector>

#include "host/host.h"

namespace jqxbench {

// The kernels' level this executable measures at ("sse2", "avx2", "avx512";
// empty: the processor's own, glibc as it chooses) and the compiler flags its
// anchors were built with (bench/level/bench_level.cpp).
extern const char* const kBenchLevel;
extern const char* const kAnchorArch;

// One host for the whole run (version 2019.1, module form), its services at a
// real runtime's cost (Options::lean_services).
host::Instance& Host();

// 64 B, 4 KiB, 256 KiB and 16 MiB.
inline void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t n : {int64_t{64}, int64_t{4096}, int64_t{256} << 10, int64_t{16} << 20}) b->Arg(n);
}

// The same, 64 KiB and 64 MiB (beyond any cache), for the copies and the fill.
inline void LargeSizes(benchmark::internal::Benchmark* b) {
  Sizes(b);
  b->Arg(int64_t{64} << 10);
  b->Arg(int64_t{64} << 20);
}

// Random bytes, seeded, for the same inputs on every run.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed = 1);

// A block of n bytes held for the whole run: random bytes of the seed, or
// zeros for seed 0. A method and its anchor ask for the same (n, seed) and so
// work on the same addresses. Where a block starts within its page is fixed
// per seed: 0 for seed 0 (the destinations) and from 5 on (in place), 1024
// for seeds 1 and 3, 2048 for seeds 2 and 4. A store to the destination then
// never sits just below a pending load of a source modulo 4 KiB (4 KiB
// aliasing), which at 4 KiB moves timings more than most kernels differ.
REALmemoryBlock Shared(size_t n, uint32_t seed);

// The page offset of Shared's blocks of a seed, and a block held for the run
// with its bytes `lead` bytes into a fresh page.
size_t Lead(uint32_t seed);
REALmemoryBlock Placed(std::span<const uint8_t> bytes, size_t lead);

// The timed loops a method's row and its stand-ins share: fn(mb, 0, n) on
// the in-place block of n bytes (seed 5); and fn(s, t, d) on three blocks of
// n bytes (seeds 1, 2, 0), whose returned reference is given back inside the
// loop, as Xojo code does when it drops the result.
template <class Fn>
void InPlaceLoop(benchmark::State& state, Fn fn) {
  const int64_t n = state.range(0);
  REALmemoryBlock mb = Shared(static_cast<size_t>(n), 5);
  for (auto _ : state) {
    fn(mb, 0, n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

// The sample-width copies' loop: fn(from, to, 0, 0, n / 2, divisor) between
// the n bytes of 16-bit samples (seed 1) and the n / 2 bytes (seed 2), from
// the samples when narrowing. Both sides count as processed.
template <class Fn>
void SampleCopyLoop(benchmark::State& state, Fn fn, bool narrowing, int64_t divisor) {
  const int64_t n = state.range(0), samples = n / 2;
  REALmemoryBlock wide = Shared(static_cast<size_t>(n), 1);
  REALmemoryBlock narrow = Shared(static_cast<size_t>(samples), 2);
  for (auto _ : state) {
    if (narrowing) {
      fn(wide, narrow, 0, 0, samples, divisor);
    } else {
      fn(narrow, wide, 0, 0, samples, divisor);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * (n + samples));
}

template <class Fn>
void CombineLoop(benchmark::State& state, Fn fn) {
  using Unlock = void (*)(REALobject);
  const auto unlock = reinterpret_cast<Unlock>(Host().resolver()("REALUnlockObject"));
  const auto n = static_cast<size_t>(state.range(0));
  REALmemoryBlock s = Shared(n, 1);
  REALmemoryBlock t = Shared(n, 2);
  REALmemoryBlock d = Shared(n, 0);
  for (auto _ : state) {
    unlock(reinterpret_cast<REALobject>(fn(s, t, d)));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace jqxbench
