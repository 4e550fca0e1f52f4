// The services' share of a call at 64 B: stand-ins that make only the host
// calls of a kind of method, in its order (anchors/floor_anchors.cpp), called
// as the method is, beside a memcpy of the same 64 bytes, the yardstick of the
// 64-byte targets. The "plugin" column of these rows holds the stand-in: no
// plugin code runs in them.
//
// The "Bound." rows put the same calls before the row's own anchor (glibc's
// function or the plain loop built for the level) and compare with that
// anchor alone: the ratio is the most any method making those calls can
// reach against it, at 64 B and 4 KiB.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "anchors/floor_anchors.h"
#include "bench_support.h"

namespace jqxanchor {
const void* Memchr(const uint8_t* p, size_t n, int value);
int Memcmp(const uint8_t* a, const uint8_t* b, size_t n);
using MinMaxAnchor = void (*)(uint8_t*, const uint8_t*, const uint8_t*, size_t);
MinMaxAnchor MinMaxAnchors(int width_index, bool is_signed, bool is_max);
}  // namespace jqxanchor

namespace {

host::Instance& Resolve(host::Instance& h) {
  auto& s = jqxanchor::gFloorServices;
  s.ptr = reinterpret_cast<decltype(s.ptr)>(h.resolver()("memoryBlockGetPtr"));
  s.size = reinterpret_cast<decltype(s.size)>(h.resolver()("memoryBlockGetSize"));
  s.lock = reinterpret_cast<decltype(s.lock)>(h.resolver()("REALLockObject"));
  return h;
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

template <auto kFloor>
void CombineFloor(benchmark::State& state) {
  Resolve(jqxbench::Host());
  jqxbench::CombineLoop(state, Opaque(kFloor));
}

template <auto kFloor>
void TwoBlocksFloor(benchmark::State& state) {
  Resolve(jqxbench::Host());
  jqxbench::SampleCopyLoop(state, Opaque(kFloor), true, 257);
}

void WidenFloor(benchmark::State& state) {
  Resolve(jqxbench::Host());
  jqxbench::SampleCopyLoop(state, Opaque(&jqxanchor::FloorWiden), false, 257);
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

// n zeros at the start of a page, held for the run and written by no row.
REALmemoryBlock ZerosOf(int64_t n) {
  static std::map<int64_t, REALmemoryBlock> blocks;
  auto it = blocks.find(n);
  if (it == blocks.end()) {
    const std::vector<uint8_t> zeros(static_cast<size_t>(n));
    it = blocks.emplace(n, jqxbench::Placed(zeros, 0)).first;
  }
  return it->second;
}

// A scan's calls and memchr over zeros for a 1, as FindByteJQX's row.
void ScanFloor(benchmark::State& state, int64_t (*fn)(REALmemoryBlock, int64_t, int64_t, int64_t)) {
  Resolve(jqxbench::Host());
  fn = Opaque(fn);
  const int64_t n = state.range(0);
  REALmemoryBlock mb = ZerosOf(n);
  for (auto _ : state) benchmark::DoNotOptimize(fn(mb, 0, n, 1));
  state.SetBytesProcessed(state.iterations() * n);
}

void MemchrAlone(benchmark::State& state) {
  const int64_t n = state.range(0);
  const uint8_t* p = jqxbench::Host().data(ZerosOf(n));
  const auto scan = Opaque(&jqxanchor::Memchr);
  for (auto _ : state) benchmark::DoNotOptimize(scan(p, static_cast<size_t>(n), 1));
  state.SetBytesProcessed(state.iterations() * n);
}

// MinJQX's row: the receiver and both sources n bytes each, unsigned bytes.
void MinFloor(benchmark::State& state) {
  host::Instance& h = Resolve(jqxbench::Host());
  const auto fn = Opaque(&jqxanchor::FloorMin);
  const int64_t n = state.range(0);
  REALmemoryBlock d = jqxbench::Shared(static_cast<size_t>(n), 0);
  void* const first = h.data(jqxbench::Shared(static_cast<size_t>(n), 3));
  void* const second = h.data(jqxbench::Shared(static_cast<size_t>(n), 4));
  for (auto _ : state) {
    benchmark::DoNotOptimize(fn(d, first, second, 8, false, 0, n));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 3 * n);
}

void MinAlone(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto n = static_cast<size_t>(state.range(0));
  uint8_t* const out = h.data(jqxbench::Shared(n, 0));
  const uint8_t* const first = h.data(jqxbench::Shared(n, 3));
  const uint8_t* const second = h.data(jqxbench::Shared(n, 4));
  const auto loop = Opaque(jqxanchor::MinMaxAnchors(0, false, false));
  for (auto _ : state) {
    loop(out, first, second, n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 3 * state.range(0));
}

void XorAlone(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto n = static_cast<size_t>(state.range(0));
  const uint8_t* s = h.data(jqxbench::Shared(n, 1));
  const uint8_t* t = h.data(jqxbench::Shared(n, 2));
  uint8_t* d = h.data(jqxbench::Shared(n, 0));
  const auto loop = Opaque(&jqxanchor::XorLoop);
  for (auto _ : state) {
    loop(s, t, d, n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// BytesEqualJQX's row: the same random bytes 1 KiB and 2 KiB into a page.
struct EqualPair {
  REALmemoryBlock a, b;
};
EqualPair EqualOf(int64_t n) {
  static std::map<int64_t, EqualPair> pairs;
  auto it = pairs.find(n);
  if (it == pairs.end()) {
    const auto bytes = jqxbench::RandomBytes(static_cast<size_t>(n));
    it = pairs
             .emplace(n, EqualPair{jqxbench::Placed(bytes, jqxbench::Lead(1)),
                                   jqxbench::Placed(bytes, jqxbench::Lead(2))})
             .first;
  }
  return it->second;
}

void EqualFloor(benchmark::State& state) {
  Resolve(jqxbench::Host());
  const auto fn = Opaque(&jqxanchor::FloorEqual);
  const int64_t n = state.range(0);
  const EqualPair k = EqualOf(n);
  for (auto _ : state) benchmark::DoNotOptimize(fn(k.a, 0, n, k.b, 0));
  state.SetBytesProcessed(state.iterations() * n);
}

void EqualAlone(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  const EqualPair k = EqualOf(n);
  const uint8_t* a = h.data(k.a);
  const uint8_t* b = h.data(k.b);
  const auto compare = Opaque(&jqxanchor::Memcmp);
  for (auto _ : state) benchmark::DoNotOptimize(compare(a, b, static_cast<size_t>(n)));
  state.SetBytesProcessed(state.iterations() * n);
}

// CopyByteToUShortJQX's row: n / 2 bytes (seed 2) into n (seed 1).
void WidenAlone(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0), samples = n / 2;
  uint8_t* const w = h.data(jqxbench::Shared(static_cast<size_t>(n), 1));
  const uint8_t* const b = h.data(jqxbench::Shared(static_cast<size_t>(samples), 2));
  const auto loop = Opaque(&jqxanchor::WidenBy257);
  for (auto _ : state) {
    loop(b, w, static_cast<size_t>(samples));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * (n + samples));
}

// EndianU32_BtoNJQX's row: in place (seed 5), n / 4 words.
void Swap32Floor(benchmark::State& state) {
  Resolve(jqxbench::Host());
  const auto fn = Opaque(&jqxanchor::FloorSwap32);
  const int64_t n = state.range(0);
  REALmemoryBlock mb = jqxbench::Shared(static_cast<size_t>(n), 5);
  for (auto _ : state) {
    fn(mb, 0, n / 4);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

void Swap32Alone(benchmark::State& state) {
  const int64_t n = state.range(0);
  uint8_t* p = jqxbench::Host().data(jqxbench::Shared(static_cast<size_t>(n), 5));
  const auto loop = Opaque(&jqxanchor::BswapLoop32);
  for (auto _ : state) {
    loop(p, static_cast<size_t>(n / 4));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

BENCHMARK(OneBlockFloor<&jqxanchor::FloorOneBlock>)->Name("Floor.SwapBytesJQX/plugin")->Arg(64);
BENCHMARK_CAPTURE(Memcpy, reverse, 5, 0)->Name("Floor.SwapBytesJQX/anchor")->Arg(64);
BENCHMARK(CombineFloor<&jqxanchor::FloorCombine>)->Name("Floor.BitwiseXOrJQX/plugin")->Arg(64);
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

BENCHMARK_CAPTURE(ScanFloor, both, &jqxanchor::FloorBoth)
    ->Name("Floor.FindByteJQX/plugin")
    ->Arg(64);
BENCHMARK_CAPTURE(Memcpy, both, 1, 0)->Name("Floor.FindByteJQX/anchor")->Arg(64);

BENCHMARK_CAPTURE(ScanFloor, memchr, &jqxanchor::FloorMemchr)
    ->Name("Bound.FindByteJQX/plugin")
    ->Arg(64)
    ->Arg(4096);
BENCHMARK(MemchrAlone)->Name("Bound.FindByteJQX/anchor")->Arg(64)->Arg(4096);
BENCHMARK(MinFloor)->Name("Bound.MinJQX/u8/plugin")->Arg(64)->Arg(4096);
BENCHMARK(MinAlone)->Name("Bound.MinJQX/u8/anchor")->Arg(64)->Arg(4096);
BENCHMARK(CombineFloor<&jqxanchor::FloorXor>)
    ->Name("Bound.BitwiseXOrJQX/plugin")
    ->Arg(64)
    ->Arg(4096);
BENCHMARK(XorAlone)->Name("Bound.BitwiseXOrJQX/anchor")->Arg(64)->Arg(4096);
BENCHMARK(EqualFloor)->Name("Bound.BytesEqualJQX/plugin")->Arg(64)->Arg(4096);
BENCHMARK(EqualAlone)->Name("Bound.BytesEqualJQX/anchor")->Arg(64)->Arg(4096);
BENCHMARK(WidenFloor)->Name("Bound.CopyByteToUShortJQX/257/plugin")->Arg(64)->Arg(4096);
BENCHMARK(WidenAlone)->Name("Bound.CopyByteToUShortJQX/257/anchor")->Arg(64)->Arg(4096);
BENCHMARK(Swap32Floor)->Name("Bound.EndianU32_BtoNJQX/plugin")->Arg(64)->Arg(4096);
BENCHMARK(Swap32Alone)->Name("Bound.EndianU32_BtoNJQX/anchor")->Arg(64)->Arg(4096);

}  // namespace
