// Sample-width conversion, scaling and element-wise min/max through the host,
// each beside its element rule as a plain loop.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "bench_support.h"
#include "plugin/declarations.h"

namespace jqxanchor {
// In the three narrowing loops and the widening one, count is a number of samples. The 16-bit side
// is therefore 2 * count bytes long, although both pointers are uint8_t.
void NarrowBy257(const uint8_t* src, uint8_t* dst, size_t count);
void NarrowBy256(const uint8_t* src, uint8_t* dst, size_t count);
void NarrowBy16(const uint8_t* src, uint8_t* dst, size_t count);
void WidenBy257(const uint8_t* src, uint8_t* dst, size_t count);
void Scale16(uint8_t* p, size_t count, double factor, int64_t over);
void TableScale8(uint8_t* p, size_t n, double factor);
using MinMaxAnchor = void (*)(uint8_t*, const uint8_t*, const uint8_t*, size_t);
// width_index runs from 0 to 3 for 8, 16, 32 and 64 bits. The loop it returns is given a length in
// bytes at every width.
MinMaxAnchor MinMaxAnchors(int width_index, bool is_signed, bool is_max);
}  // namespace jqxanchor

namespace {

using Copy = void(REALmemoryBlock, REALmemoryBlock, int64_t, int64_t, int64_t, int64_t);
using Multiply = void(REALmemoryBlock, double, int64_t, int64_t, int64_t);
using MinMaxFn = bool(REALmemoryBlock, void*, void*, int64_t, bool, int64_t, int64_t);

constexpr const char* kToByte = jqx::decl::CopyUShortToByteJQX;
constexpr const char* kToUShort = jqx::decl::CopyByteToUShortJQX;
constexpr const char* kMultiply16 = jqx::decl::MultiplyUInt16JQX;
constexpr const char* kMultiply8 = jqx::decl::MultiplyUInt8JQX;
constexpr const char* kMin = jqx::decl::MinJQX;
constexpr const char* kMax = jqx::decl::MaxJQX;

// The size is that of the 16-bit side; both sides count as processed.
void CopyPlugin(benchmark::State& state, const char* declaration, bool narrowing, int64_t divisor) {
  host::Instance& h = jqxbench::Host();
  const auto fn = h.method<Copy>("MemoryBlock", declaration).raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  // The narrowing flag has to agree with the declaration looked up above, because both directions
  // share one signature and a mismatch would still compile.
  jqxbench::SampleCopyLoop(state, fn, narrowing, divisor);
}

void CopyAnchor(benchmark::State& state, void (*loop)(const uint8_t*, uint8_t*, size_t),
                bool narrowing) {
  host::Instance& h = jqxbench::Host();
  // n is the length of the 16-bit side: 64 bytes are 32 samples, so the 8-bit block has 32 bytes
  // and an iteration is credited with 96.
  const int64_t n = state.range(0), samples = n / 2;
  REALmemoryBlock wide = jqxbench::Shared(static_cast<size_t>(n), 1);
  REALmemoryBlock narrow = jqxbench::Shared(static_cast<size_t>(samples), 2);
  uint8_t* const w = h.data(wide);
  uint8_t* const b = h.data(narrow);
  for (auto _ : state) {
    // The direction only decides which block is read and which is written. It is fixed for the
    // whole run, so the branch goes the same way each time.
    if (narrowing) {
      loop(w, b, static_cast<size_t>(samples));
    } else {
      loop(b, w, static_cast<size_t>(samples));
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * (n + samples));
}

void MultiplyPlugin(benchmark::State& state, const char* declaration, double factor, int64_t over) {
  host::Instance& h = jqxbench::Host();
  const auto fn = h.method<Multiply>("MemoryBlock", declaration).raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  REALmemoryBlock mb = jqxbench::Shared(static_cast<size_t>(n), 6);
  for (auto _ : state) {
    // Scaling happens in place, so each call multiplies the result of the one before, and the
    // values drift during a run. The anchor behaves alike, working on the same shared block.
    fn(mb, factor, 0, 0, over);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

void Multiply16Anchor(benchmark::State& state, double factor, int64_t over) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  REALmemoryBlock mb = jqxbench::Shared(static_cast<size_t>(n), 6);
  uint8_t* const p = h.data(mb);
  for (auto _ : state) {
    // Scale16 counts samples, so the byte length is halved: 4096 bytes are 2048 samples.
    jqxanchor::Scale16(p, static_cast<size_t>(n / 2), factor, over);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

// Takes no over argument, unlike the 16-bit anchor. The 8-bit plugin rows it stands beside all
// pass -1 for it.
void Multiply8Anchor(benchmark::State& state, double factor) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  REALmemoryBlock mb = jqxbench::Shared(static_cast<size_t>(n), 6);
  uint8_t* const p = h.data(mb);
  for (auto _ : state) {
    jqxanchor::TableScale8(p, static_cast<size_t>(n), factor);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

// The receiver and both sources are n bytes each.
void MinMaxPlugin(benchmark::State& state, bool is_max, int64_t bits, bool is_signed) {
  host::Instance& h = jqxbench::Host();
  // Both methods have the same signature, so one function serves them and the flag only selects
  // the declaration.
  const auto fn = h.method<MinMaxFn>("MemoryBlock", is_max ? kMax : kMin).raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  REALmemoryBlock d = jqxbench::Shared(static_cast<size_t>(n), 0);
  REALmemoryBlock a = jqxbench::Shared(static_cast<size_t>(n), 3);
  REALmemoryBlock b = jqxbench::Shared(static_cast<size_t>(n), 4);
  // The method takes its sources as raw pointers and only the receiver as a block. The addresses
  // are fetched before the loop to keep that cost out of the timing.
  void* const first = h.data(a);
  void* const second = h.data(b);
  for (auto _ : state) {
    benchmark::DoNotOptimize(fn(d, first, second, bits, is_signed, 0, n));
    benchmark::ClobberMemory();
  }
  // Two sources are read and one result is written, so 64-byte blocks count as 192 bytes per
  // iteration.
  state.SetBytesProcessed(state.iterations() * 3 * n);
}

// The qualified jqxanchor::MinMaxAnchor is a function pointer type, distinct from this function of
// the same name.
void MinMaxAnchor(benchmark::State& state, jqxanchor::MinMaxAnchor loop) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  REALmemoryBlock d = jqxbench::Shared(static_cast<size_t>(n), 0);
  REALmemoryBlock a = jqxbench::Shared(static_cast<size_t>(n), 3);
  REALmemoryBlock b = jqxbench::Shared(static_cast<size_t>(n), 4);
  uint8_t* const out = h.data(d);
  const uint8_t* const first = h.data(a);
  const uint8_t* const second = h.data(b);
  for (auto _ : state) {
    loop(out, first, second, static_cast<size_t>(n));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 3 * n);
}

// Registers both halves with one name and one size list, so the two cannot drift apart. The
// suffixes /plugin and /anchor tell them apart.
void Pair(const std::string& name, std::function<void(benchmark::State&)> plugin,
          std::function<void(benchmark::State&)> anchor) {
  benchmark::RegisterBenchmark((name + "/plugin").c_str(), plugin)->Apply(jqxbench::Sizes);
  benchmark::RegisterBenchmark((name + "/anchor").c_str(), anchor)->Apply(jqxbench::Sizes);
}

const bool kRegistered = [] {
  const struct {
    int64_t divisor;
    void (*anchor)(const uint8_t*, uint8_t*, size_t);
  } narrow[] = {
      {257, jqxanchor::NarrowBy257}, {256, jqxanchor::NarrowBy256}, {16, jqxanchor::NarrowBy16}};
  // The callbacks below capture c by value because the table is local to this initialiser and is
  // gone by the time the benchmarks run.
  for (const auto& c : narrow) {
    Pair(
        "CopyUShortToByteJQX/" + std::to_string(c.divisor),
        [c](benchmark::State& s) { CopyPlugin(s, kToByte, true, c.divisor); },
        [c](benchmark::State& s) { CopyAnchor(s, c.anchor, true); });
  }
  Pair(
      "CopyByteToUShortJQX/257", [](benchmark::State& s) { CopyPlugin(s, kToUShort, false, 257); },
      [](benchmark::State& s) { CopyAnchor(s, jqxanchor::WidenBy257, false); });

  const struct {
    const char* label;
    double factor;
    int64_t over;
  } scale[] = {{"1.5", 1.5, -1}, {"0.7", 0.7, -1}, {"1.5_over_1000", 1.5, 1000}};
  // The label only names the row, while factor and over go to both sides unchanged. The first two
  // entries pass -1 for over, the third 1000.
  for (const auto& c : scale) {
    Pair(
        std::string("MultiplyUInt16JQX/") + c.label,
        [c](benchmark::State& s) { MultiplyPlugin(s, kMultiply16, c.factor, c.over); },
        [c](benchmark::State& s) { Multiply16Anchor(s, c.factor, c.over); });
  }
  // 1.5 is exact in fixed point, 0.7 takes patches, 15/13 is looked up.
  const struct {
    const char* label;
    double factor;
  } bytes[] = {{"1.5", 1.5}, {"0.7", 0.7}, {"15_13", 15.0 / 13.0}};
  for (const auto& c : bytes) {
    Pair(
        std::string("MultiplyUInt8JQX/") + c.label,
        [c](benchmark::State& s) { MultiplyPlugin(s, kMultiply8, c.factor, -1); },
        [c](benchmark::State& s) { Multiply8Anchor(s, c.factor); });
  }

  // Four widths, two signednesses and two operations give 16 pairs, from MinJQX/u8 to MaxJQX/s64.
  // The shift turns w = 0, 1, 2, 3 into 8, 16, 32 and 64 bits.
  for (int w = 0; w < 4; ++w) {
    for (bool is_signed : {false, true}) {
      for (bool is_max : {false, true}) {
        const int64_t bits = int64_t{8} << w;
        const std::string name = std::string(is_max ? "MaxJQX/" : "MinJQX/") +
                                 (is_signed ? "s" : "u") + std::to_string(bits);
        Pair(
            name, [=](benchmark::State& s) { MinMaxPlugin(s, is_max, bits, is_signed); },
            [=](benchmark::State& s) {
              // The loop is looked up when the row runs, but as an argument, so the lookup is over
              // before timing starts.
              MinMaxAnchor(s, jqxanchor::MinMaxAnchors(w, is_signed, is_max));
            });
      }
    }
  }
  return true;
}();

}  // namespace
