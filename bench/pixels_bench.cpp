// Colour key, channel sums, the sweep table and polar conversion through the
// host beside the plain loops of their rules.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "plugin/declarations.h"

namespace jqxanchor {
// These loops take raw pointers and counts of pixels or entries, not bytes, so the benchmarks
// below divide their byte size by 4 or by 8 before calling them.
void Calc3teLoop(uint8_t* p, size_t pixels, const int64_t lo[4], const int64_t hi[4],
                 const uint8_t dest[4]);
void Calc2teCMYLoop(uint8_t* p, size_t pixels, int64_t byte_max, bool with_sum0);
void SweepLoop(uint8_t* out, size_t n, int64_t lw1, int64_t lw2, double per_unit);
void PolarLoop(uint8_t* dst, const uint8_t* src, size_t n);
}  // namespace jqxanchor

namespace {

constexpr const char* kCalc3te = jqx::decl::Calc3te;
constexpr const char* kCalc2teCMY = jqx::decl::Calc2teCMY;
constexpr const char* kSweep = jqx::decl::CalcLogSweepTable;
constexpr const char* kPolar = jqx::decl::ConvertPolarToCartesian;

// Random pixels: about one in sixteen matches the key 128 +- 50%.
void Calc3tePlugin(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  // The template argument must spell out the plugin function's exact parameter types, since raw()
  // yields something called directly with them. The lookup sits before the loop, so it is not part
  // of the measured time.
  const auto fn =
      h.method<void(REALmemoryBlock, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t,
                    int64_t, double, int64_t, int64_t)>("MemoryBlock", kCalc3te)
          .raw();
  // Returning here keeps the loop from calling through a null function; the row is reported as an
  // error instead.
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  REALmemoryBlock mb = jqxbench::Shared(static_cast<size_t>(n), 5);
  for (auto _ : state) {
    // The key is 128 for all four channels and the tolerance 0.5, so a channel matches from 128 -
    // 64 = 64 to 128 + 64 = 192. That is 129 of 256 byte values, and (129/256)^4 is about 1/16.
    // The size goes in as n undivided, unlike the anchor's pixel count.
    fn(mb, 128, 128, 128, 128, 1, 2, 3, 4, 0.5, 0, n);
    // Makes the compiler treat the written memory as observed, so the stores of an iteration
    // cannot be dropped as unused.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

void Calc3teAnchor(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  REALmemoryBlock mb = jqxbench::Shared(static_cast<size_t>(n), 5);
  // The plugin's 128 and 0.5 worked out beforehand as bounds: 128 - 64 and 128 + 64. Change them
  // together with the plugin call, or the two rows stop measuring the same match.
  const int64_t lo[4] = {64, 64, 64, 64}, hi[4] = {192, 192, 192, 192};
  const uint8_t dest[4] = {1, 2, 3, 4};
  for (auto _ : state) {
    // A pixel is four bytes, so a size of 4096 gives 1024 pixels.
    jqxanchor::Calc3teLoop(h.data(mb), static_cast<size_t>(n) / 4, lo, hi, dest);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

void Calc2teCMYPlugin(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto fn =
      h.method<void(REALmemoryBlock, int64_t, int64_t, int64_t, bool)>("MemoryBlock", kCalc2teCMY)
          .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  REALmemoryBlock mb = jqxbench::Shared(static_cast<size_t>(n), 5);
  for (auto _ : state) {
    // The limit 600 and the flag true must equal the anchor's last two arguments for the rows to
    // be comparable.
    fn(mb, 600, 0, n, true);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

void Calc2teCMYAnchor(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  REALmemoryBlock mb = jqxbench::Shared(static_cast<size_t>(n), 5);
  for (auto _ : state) {
    jqxanchor::Calc2teCMYLoop(h.data(mb), static_cast<size_t>(n) / 4, 600, true);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

// Sizes are table bytes (eight per entry).
void SweepPlugin(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto fn = h.method<void(REALmemoryBlock, int64_t, int64_t, int64_t, int64_t, double)>(
                       "MemoryBlock", kSweep)
                      .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  REALmemoryBlock mb = jqxbench::Shared(static_cast<size_t>(n), 0);
  for (auto _ : state) {
    // The entry count and the final double are the same number: 4096 bytes give 512 entries and
    // 512.0. The division is done in integers before the cast, so the two agree for any n.
    fn(mb, 0, n / 8, 20, 20000, static_cast<double>(n / 8));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

void SweepAnchor(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  REALmemoryBlock mb = jqxbench::Shared(static_cast<size_t>(n), 0);
  for (auto _ : state) {
    jqxanchor::SweepLoop(h.data(mb), static_cast<size_t>(n / 8), 20, 20000,
                         static_cast<double>(n / 8));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

// Random floats as (radius, angle) pairs, angles within a few turns.
std::vector<uint8_t> PolarInput(size_t n) {
  // Makes n random bytes although only the first n / 4 are used, one for each float.
  std::vector<uint8_t> bytes = jqxbench::RandomBytes(n);
  std::vector<float> f(n / 4);
  // Maps a byte to a multiple of 1/16: 0 becomes -8.0, 128 becomes 0.0 and 255 becomes 7.9375.
  // Radii can therefore be negative too, and 8 radians is about 1.27 turns.
  for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<float>(bytes[i]) / 16.0f - 8.0f;
  std::vector<uint8_t> out(n);
  // Copies whole floats only; if n is not a multiple of 4, the last one to three bytes of out stay
  // zero.
  std::memcpy(out.data(), f.data(), 4 * f.size());
  return out;
}

void PolarPlugin(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto fn =
      h.method<void(REALmemoryBlock, int64_t, int64_t, REALmemoryBlock)>("MemoryBlock", kPolar)
          .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  // Source and destination are separate blocks, so each iteration converts the same untouched
  // input. They are created after the check of fn, so the early return has nothing to release.
  REALmemoryBlock src = h.block(PolarInput(static_cast<size_t>(n)));
  REALmemoryBlock dst = h.block(static_cast<size_t>(n));
  for (auto _ : state) {
    // A pair is two four-byte floats, hence n / 8 pairs.
    fn(dst, 0, n / 8, src);
    benchmark::ClobberMemory();
  }
  // Counts the n source bytes once, not the n written as well; the anchor counts alike.
  state.SetBytesProcessed(state.iterations() * n);
  h.release(src);
  h.release(dst);
}

void PolarAnchor(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  REALmemoryBlock src = h.block(PolarInput(static_cast<size_t>(n)));
  REALmemoryBlock dst = h.block(static_cast<size_t>(n));
  for (auto _ : state) {
    jqxanchor::PolarLoop(h.data(dst), h.data(src), static_cast<size_t>(n / 8));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
  // These blocks belong to this run alone, so they are released once the loop has ended.
  h.release(src);
  h.release(dst);
}

}  // namespace

// Both rows of a pair share the name before the slash and the same Sizes, so each plugin row has
// an anchor row of equal size beside it.
BENCHMARK(Calc3tePlugin)->Name("_Calc3te/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(Calc3teAnchor)->Name("_Calc3te/anchor")->Apply(jqxbench::Sizes);
BENCHMARK(Calc2teCMYPlugin)->Name("_Calc2teCMY/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(Calc2teCMYAnchor)->Name("_Calc2teCMY/anchor")->Apply(jqxbench::Sizes);
BENCHMARK(SweepPlugin)->Name("_CalcLogSweepTableJQX/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(SweepAnchor)->Name("_CalcLogSweepTableJQX/anchor")->Apply(jqxbench::Sizes);
BENCHMARK(PolarPlugin)->Name("_ConvertPolarToCartesian/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(PolarAnchor)->Name("_ConvertPolarToCartesian/anchor")->Apply(jqxbench::Sizes);
