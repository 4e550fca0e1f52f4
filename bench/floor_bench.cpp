// The services' share of a call at 64 B: stand-ins that make only the host
// calls of a kind of method, in its order (anchors/floor_anchors.cpp), called
// as the method is, beside a memcpy of the same 64 bytes, the yardstick of the
// 64-byte targets. The "plugin" column of these rows holds the stand-in: no
// plugin code runs in them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "anchors/floor_anchors.h"
#include "bench_support.h"

namespace {

void Resolve(host::Instance& h) {
  auto& s = jqxanchor::gFloorServices;
  s.ptr = reinterpret_cast<decltype(s.ptr)>(h.resolver()("memoryBlockGetPtr"));
  s.size = reinterpret_cast<decltype(s.size)>(h.resolver()("memoryBlockGetSize"));
  s.lock = reinterpret_cast<decltype(s.lock)>(h.resolver()("REALLockObject"));
}

// Called through a pointer the compiler cannot see through, as the host
// calls a registered function.
template <class F>
F Opaque(F f) {
  benchmark::DoNotOptimize(f);
  return f;
}

template <auto kFloor>
void OneBlockFloor(benchmark::State& state) {
  Resolve(jqxbench::Host());
  jqxbench::InPlaceLoop(state, Opaque(kFloor));
}

void CombineFloor(benchmark::State& state) {
  Resolve(jqxbench::Host());
  jqxbench::CombineLoop(state, Opaque(&jqxanchor::FloorCombine));
}

template <auto kFloor>
void TwoBlocksFloor(benchmark::State& state) {
  Resolve(jqxbench::Host());
  jqxbench::SampleCopyLoop(state, Opaque(kFloor), true, 257);
}

// memcpy of n bytes between two of the run's blocks, through a pointer.
void Memcpy(benchmark::State& state, uint32_t from, uint32_t to) {
  host::Instance& h = jqxbench::Host();
  const auto n = static_cast<size_t>(state.range(0));
  const uint8_t* src = h.data(jqxbench::Shared(n, from));
  uint8_t* dst = h.data(jqxbench::Shared(n, to));
  const auto copy = Opaque(&std::memcpy);
  for (auto _ : state) {
    copy(dst, src, n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(OneBlockFloor<&jqxanchor::FloorOneBlock>)->Name("Floor.SwapBytesJQX/plugin")->Arg(64);
BENCHMARK_CAPTURE(Memcpy, reverse, 5, 0)->Name("Floor.SwapBytesJQX/anchor")->Arg(64);
BENCHMARK(CombineFloor)->Name("Floor.BitwiseXOrJQX/plugin")->Arg(64);
BENCHMARK_CAPTURE(Memcpy, xor, 1, 0)->Name("Floor.BitwiseXOrJQX/anchor")->Arg(64);
BENCHMARK(TwoBlocksFloor<&jqxanchor::FloorTwoBlocks>)
    ->Name("Floor.CopyUShortToByteJQX/plugin")
    ->Arg(64);
BENCHMARK_CAPTURE(Memcpy, narrow, 1, 2)->Name("Floor.CopyUShortToByteJQX/anchor")->Arg(64);
BENCHMARK(OneBlockFloor<&jqxanchor::FloorReverse>)->Name("Floor.SwapBytesJQX.loop/plugin")->Arg(64);
BENCHMARK_CAPTURE(Memcpy, reverse_loop, 5, 0)->Name("Floor.SwapBytesJQX.loop/anchor")->Arg(64);
BENCHMARK(TwoBlocksFloor<&jqxanchor::FloorNarrow>)
    ->Name("Floor.CopyUShortToByteJQX.loop/plugin")
    ->Arg(64);
BENCHMARK_CAPTURE(Memcpy, narrow_loop, 1, 2)
    ->Name("Floor.CopyUShortToByteJQX.loop/anchor")
    ->Arg(64);

}  // namespace
