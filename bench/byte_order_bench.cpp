// In-place byte-order conversion through the host beside a bswap loop.
#include <cstddef>
#include <cstdint>

#include "bench_support.h"
#include "plugin/declarations.h"

namespace jqxanchor {
void BswapLoop16(uint8_t* p, size_t count);
void BswapLoop32(uint8_t* p, size_t count);
}  // namespace jqxanchor

namespace {

// The method counts elements, not bytes, so width is the element size in bytes and divides the
// block: 4096 bytes at width 4 give a call with a count of 1024.
void Plugin(benchmark::State& state, const char* declaration, int64_t width) {
  host::Instance& h = jqxbench::Host();
  const auto fn =
      h.method<void(REALmemoryBlock, int64_t, int64_t)>("MemoryBlock", declaration).raw();
  // A failed lookup ends the row with an error before the block is fetched, so a null pointer is
  // never called.
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  REALmemoryBlock mb = jqxbench::Shared(static_cast<size_t>(n), 5);
  for (auto _ : state) {
    fn(mb, 0, n / width);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

void Anchor(benchmark::State& state, void (*loop)(uint8_t*, size_t), int64_t width) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  REALmemoryBlock mb = jqxbench::Shared(static_cast<size_t>(n), 5);
  // The address is taken once, outside the timed loop, so an iteration of the anchor contains no
  // host call. Both sides ask Shared for the same size and number, and credit n bytes per
  // iteration.
  uint8_t* p = h.data(mb);
  for (auto _ : state) {
    loop(p, static_cast<size_t>(n / width));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

BENCHMARK_CAPTURE(Plugin, u32, jqx::decl::memEndianU32_BtoN, 4)
    ->Name("EndianU32_BtoNJQX/plugin")
    ->Apply(jqxbench::Sizes);
BENCHMARK_CAPTURE(Anchor, u32, jqxanchor::BswapLoop32, 4)
    ->Name("EndianU32_BtoNJQX/anchor")
    ->Apply(jqxbench::Sizes);
BENCHMARK_CAPTURE(Plugin, u16, jqx::decl::memEndianU16_BtoN, 2)
    ->Name("EndianU16_BtoNJQX/plugin")
    ->Apply(jqxbench::Sizes);
BENCHMARK_CAPTURE(Anchor, u16, jqxanchor::BswapLoop16, 2)
    ->Name("EndianU16_BtoNJQX/anchor")
    ->Apply(jqxbench::Sizes);

}  // namespace
