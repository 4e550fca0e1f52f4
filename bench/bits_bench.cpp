// Bitwise combination, bit mirroring and bit expansion through the host,
// beside the plain loops of their rules and the 256-entry mirror table.
#include <cstddef>
#include <cstdint>

#include "bench_support.h"
#include "plugin/declarations.h"

namespace jqxanchor {
// Registers pairs of benchmark rows whose names differ only in "plugin" or "anchor", which is how
// the reporter finds the two times it divides. A plugin row looks up a raw function pointer in the
// host by its declaration, then calls it in the timed loop. An anchor row fetches the data
// addresses before timing starts, so its loop pays for no host service. Both rows of a pair ask
// Shared for the same sizes and seeds, so they work on the same memory, and what one run writes
// there stays for the next.
void XorLoop(const uint8_t* s, const uint8_t* t, uint8_t* d, size_t n);
void AndLoop(const uint8_t* s, const uint8_t* t, uint8_t* d, size_t n);
void OrLoop(const uint8_t* s, const uint8_t* t, uint8_t* d, size_t n);
// The sources are not const because this rule also clears the common bits from both: 12 and 10
// give 8 in d and leave 4 and 2. A second pass over the same bytes finds no common bits.
void AndBitsLoop(uint8_t* s, uint8_t* t, uint8_t* d, size_t n);
void MirrorTableLoop(uint8_t* p, size_t n);
// n counts source bytes, so d must hold 8 * n; the highest bit of each byte comes out first.
void ExpandLoop(const uint8_t* s, size_t n, uint8_t* d, uint8_t low, uint8_t high);
}  // namespace jqxanchor

namespace {

// Members taking (Second, Dest) with a passed Dest of the same size. Each call
// hands D back with one more reference, which the caller gives back, as Xojo
// code does when it drops the result.
void CombinePlugin(benchmark::State& state, const char* declaration) {
  host::Instance& h = jqxbench::Host();
  const auto fn = h.method<REALmemoryBlock(REALmemoryBlock, REALmemoryBlock, REALmemoryBlock)>(
                       "MemoryBlock", declaration)
                      .raw();
  // A row that ends in an error is left out of the reporter's table, so its anchor then prints no
  // ratio.
  if (fn == nullptr) return state.SkipWithError("not registered");
  jqxbench::CombineLoop(state, fn);
}

// A template, since AndBitsLoop takes writable sources and the other loops const ones.
template <class Loop>
void CombineAnchor(benchmark::State& state, Loop loop) {
  host::Instance& h = jqxbench::Host();
  const auto n = static_cast<size_t>(state.range(0));
  REALmemoryBlock s = jqxbench::Shared(n, 1);
  REALmemoryBlock t = jqxbench::Shared(n, 2);
  REALmemoryBlock d = jqxbench::Shared(n, 0);
  uint8_t *sp = h.data(s), *tp = h.data(t), *dp = h.data(d);
  for (auto _ : state) {
    loop(sp, tp, dp, n);
    // Makes the compiler treat the stored bytes as read, so no pass can be dropped as dead.
    benchmark::ClobberMemory();
  }
  // Counts n once per pass although three blocks are touched, as CombineLoop does, so both
  // throughputs compare.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void XorPlugin(benchmark::State& state) { CombinePlugin(state, jqx::decl::BitwiseXOrJQX); }
void XorAnchor(benchmark::State& state) { CombineAnchor(state, jqxanchor::XorLoop); }
void AndPlugin(benchmark::State& state) { CombinePlugin(state, jqx::decl::BitwiseAndJQX); }
void AndAnchor(benchmark::State& state) { CombineAnchor(state, jqxanchor::AndLoop); }
void OrPlugin(benchmark::State& state) { CombinePlugin(state, jqx::decl::BitwiseOrJQX); }
void OrAnchor(benchmark::State& state) { CombineAnchor(state, jqxanchor::OrLoop); }
void AndBitsPlugin(benchmark::State& state) { CombinePlugin(state, jqx::decl::AndBits64JQX); }
void AndBitsAnchor(benchmark::State& state) { CombineAnchor(state, jqxanchor::AndBitsLoop); }

BENCHMARK(XorPlugin)->Name("BitwiseXOrJQX/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(XorAnchor)->Name("BitwiseXOrJQX/anchor")->Apply(jqxbench::Sizes);
BENCHMARK(AndPlugin)->Name("BitwiseAndJQX/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(AndAnchor)->Name("BitwiseAndJQX/anchor")->Apply(jqxbench::Sizes);
BENCHMARK(OrPlugin)->Name("BitwiseOrJQX/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(OrAnchor)->Name("BitwiseOrJQX/anchor")->Apply(jqxbench::Sizes);
// The row name is only a label, but it must match the anchor's up to the slash for the two to be
// paired.
BENCHMARK(AndBitsPlugin)->Name("AndBitsJQX/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(AndBitsAnchor)->Name("AndBitsJQX/anchor")->Apply(jqxbench::Sizes);

void MirrorPlugin(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto fn = h.method<void(REALmemoryBlock, int64_t, int64_t)>("MemoryBlock",
                                                                    jqx::decl::MirrorBitsInBytesJQX)
                      .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  // Works in place, so each pass undoes the one before: 1 becomes 128, then 1 again.
  REALmemoryBlock mb = jqxbench::Shared(static_cast<size_t>(n), 5);
  for (auto _ : state) {
    fn(mb, 0, n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

void MirrorAnchor(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  REALmemoryBlock mb = jqxbench::Shared(static_cast<size_t>(n), 5);
  uint8_t* p = h.data(mb);
  for (auto _ : state) {
    jqxanchor::MirrorTableLoop(p, static_cast<size_t>(n));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

BENCHMARK(MirrorPlugin)->Name("MirrorBitsInBytesJQX/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(MirrorAnchor)->Name("MirrorBitsInBytesJQX/anchor")->Apply(jqxbench::Sizes);

// The size is the destination's; the source holds an eighth of it.
void ExpandPlugin(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto fn = h.method<bool(REALmemoryBlock, REALmemoryBlock, int64_t, int64_t, int64_t)>(
                       "MemoryBlock", jqx::decl::ExpandBitsJQX)
                      .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const auto n = static_cast<size_t>(state.range(0));
  // Every size in Sizes divides by 8, so the expansion fills the destination exactly: 64 bytes
  // come from 8.
  REALmemoryBlock s = jqxbench::Shared(n / 8, 1);
  REALmemoryBlock d = jqxbench::Shared(n, 0);
  for (auto _ : state) {
    // The returned bool is kept alive; 0 and 255 are the same low and high values the anchor
    // writes.
    benchmark::DoNotOptimize(fn(s, d, static_cast<int64_t>(n / 8), 0, 255));
    benchmark::ClobberMemory();
  }
  // Only destination bytes count as processed, here and in the anchor.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void ExpandAnchor(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto n = static_cast<size_t>(state.range(0));
  REALmemoryBlock s = jqxbench::Shared(n / 8, 1);
  REALmemoryBlock d = jqxbench::Shared(n, 0);
  const uint8_t* sp = h.data(s);
  uint8_t* dp = h.data(d);
  for (auto _ : state) {
    jqxanchor::ExpandLoop(sp, n / 8, dp, 0, 255);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(ExpandPlugin)->Name("ExpandBitsJQX/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(ExpandAnchor)->Name("ExpandBitsJQX/anchor")->Apply(jqxbench::Sizes);

}  // namespace
