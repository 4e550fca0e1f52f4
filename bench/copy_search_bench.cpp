// Copy, compare and search through the host beside glibc's memchr, memcmp,
// memmove and memmem. Every search scans the whole range (nothing to find).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"

namespace jqxanchor {
// Three groups of benchmarks, for scans and compares, copies, and sequence searches, each set a
// host method beside a library call or a table loop. The first two groups draw their data from
// BlocksOf, which builds a set of blocks once per size, so both sides touch the same addresses.
// Sequence searches build their own text and pattern through MakeCase and release the blocks after
// timing. Inputs are chosen so that no search or compare can end early.
const void* Memchr(const uint8_t* p, size_t n, int value);
int Memcmp(const uint8_t* a, const uint8_t* b, size_t n);
void Memmove(uint8_t* dest, const uint8_t* src, size_t n);
const void* Memmem(const uint8_t* hay, size_t n, const uint8_t* pat, size_t m);
size_t FindAnyLoop(const uint8_t* p, size_t n, const uint8_t* values, size_t count);
}  // namespace jqxanchor

namespace {

// The blocks of one size, shared by a method and its anchor so that both
// see the same addresses (a copy's speed depends on the distance between
// source and destination).
struct Blocks {
  // a and b hold the same bytes at different page offsets; dst is the target of copies between
  // blocks, and twice has room for two halves of n bytes.
  REALmemoryBlock zeros, threes, a, b, dst, twice;
};

const Blocks& BlocksOf(int64_t n) {
  static std::map<int64_t, Blocks> cache;
  auto it = cache.find(n);
  // Inserting into a std::map leaves references to its other entries valid, so callers may keep
  // the returned reference while other sizes are added.
  if (it != cache.end()) return it->second;
  const auto size = static_cast<size_t>(n);
  // Uses the default seed, 1, so the contents repeat from run to run.
  const auto bytes = jqxbench::RandomBytes(size);
  const std::vector<uint8_t> zeros(size), threes(size, 3);
  using jqxbench::Lead, jqxbench::Placed;
  // Leads put a 1024 and b 2048 bytes into a page, with dst at 0. A copy from a to dst thus keeps
  // source and destination apart modulo 4 KiB, as Shared's blocks do.
  Blocks k{Placed(zeros, 0),       Placed(threes, 0),
           Placed(bytes, Lead(1)), Placed(bytes, Lead(2)),
           Placed(zeros, Lead(0)), Placed(jqxbench::RandomBytes(2 * size), 0)};
  return cache.emplace(n, k).first->second;
}

using Range3 = int64_t (*)(REALmemoryBlock, int64_t, int64_t, int64_t);

constexpr const char* kFindByte =
    "FindByteJQX(srcOfs as Integer, numBytes as Integer, byteValue as integer) as integer";
constexpr const char* kFindNotByte =
    "FindNotByteJQX(srcOfs as Integer, numBytes as Integer, byteValue as integer) as integer";

// ---------------------------------------------------------------- scans

void ScanPlugin(benchmark::State& state, const char* declaration, int64_t value) {
  host::Instance& h = jqxbench::Host();
  // A single signature covers both scans, since they take an offset, a length and a byte value and
  // return a position; only the declaration and value differ.
  const Range3 fn =
      h.method<int64_t(REALmemoryBlock, int64_t, int64_t, int64_t)>("MemoryBlock", declaration)
          .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  REALmemoryBlock mb = BlocksOf(n).zeros;
  // The scan's result is its only output, so DoNotOptimize on it is enough to keep the call; no
  // buffer is written that would need a clobber.
  for (auto _ : state) benchmark::DoNotOptimize(fn(mb, 0, n, value));
  state.SetBytesProcessed(state.iterations() * n);
}

void MemchrAnchor(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  const uint8_t* p = h.data(BlocksOf(n).zeros);
  // Looks for 1 in a block of zeros, so memchr must go through all n bytes before it returns null.
  for (auto _ : state) benchmark::DoNotOptimize(jqxanchor::Memchr(p, static_cast<size_t>(n), 1));
  state.SetBytesProcessed(state.iterations() * n);
}

// The values make both scans run to the end of a block of zeros: one seeks a 1, the other the
// first byte that differs from 0.
void FindBytePlugin(benchmark::State& state) { ScanPlugin(state, kFindByte, 1); }
void FindNotBytePlugin(benchmark::State& state) { ScanPlugin(state, kFindNotByte, 0); }

void BytesZeroPlugin(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto fn =
      h.method<bool(REALmemoryBlock, int64_t, int64_t)>(
           "MemoryBlock", "BytesZeroJQX(srcOfs as Integer, numBytes as Integer) as Boolean")
          .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  REALmemoryBlock mb = BlocksOf(n).zeros;
  // A block of zeros is the case in which the answer depends on every byte; a nonzero byte would
  // allow an early false.
  for (auto _ : state) benchmark::DoNotOptimize(fn(mb, 0, n));
  state.SetBytesProcessed(state.iterations() * n);
}

BENCHMARK(FindBytePlugin)->Name("FindByteJQX/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(MemchrAnchor)->Name("FindByteJQX/anchor")->Apply(jqxbench::Sizes);
BENCHMARK(FindNotBytePlugin)->Name("FindNotByteJQX/plugin")->Apply(jqxbench::Sizes);
// The same memchr scan is registered again under this name and the next anchor's, because the
// report finds an anchor by name only. It is a fair measure for these methods too, as they also
// have to read n bytes.
BENCHMARK(MemchrAnchor)->Name("FindNotByteJQX/anchor")->Apply(jqxbench::Sizes);
BENCHMARK(BytesZeroPlugin)->Name("BytesZeroJQX/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(MemchrAnchor)->Name("BytesZeroJQX/anchor")->Apply(jqxbench::Sizes);

// A set of four values, none in the text, against the table loop.
const uint8_t kValues[] = {1, 77, 128, 255};

void FindValuesPlugin(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto fn = h.method<int64_t(REALmemoryBlock, REALarray, int64_t)>(
                       "MemoryBlock",
                       "FindByteJQX(values() as UInt8, StartByteOffset as Integer = 0) as Integer")
                      .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  REALmemoryBlock mb = BlocksOf(n).threes;
  // Built before the loop, so that making the array is not part of the timing.
  REALarray values = h.uint8_array(kValues);
  // The method takes a start offset but no length, so the n bytes counted below rest on the block
  // being exactly n bytes long. It is filled with 3, which is not among the values.
  for (auto _ : state) benchmark::DoNotOptimize(fn(mb, values, 0));
  state.SetBytesProcessed(state.iterations() * n);
}

void FindValuesAnchor(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  const uint8_t* p = h.data(BlocksOf(n).threes);
  for (auto _ : state) {
    // FindAnyLoop clears and fills its 256-entry table on every call. That setup weighs on the
    // 64-byte case and vanishes in the 16 MiB one.
    benchmark::DoNotOptimize(
        jqxanchor::FindAnyLoop(p, static_cast<size_t>(n), kValues, std::size(kValues)));
  }
  state.SetBytesProcessed(state.iterations() * n);
}

BENCHMARK(FindValuesPlugin)->Name("FindByteJQX.values/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(FindValuesAnchor)->Name("FindByteJQX.values/anchor")->Apply(jqxbench::Sizes);

// ---------------------------------------------------------------- compare

void BytesEqualPlugin(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto fn = h.method<bool(REALmemoryBlock, int64_t, int64_t, REALmemoryBlock, int64_t)>(
                       "MemoryBlock",
                       "BytesEqualJQX(srcOfs as Integer, numBytes as Integer, destBlk as "
                       "MemoryBlock, destOfs as Integer) as Boolean")
                      .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  const Blocks& k = BlocksOf(n);
  // The contents are equal, so no difference can end the comparison before byte n. Passing a twice
  // would compare a block with itself, which needs no reading at all.
  for (auto _ : state) benchmark::DoNotOptimize(fn(k.a, 0, n, k.b, 0));
  state.SetBytesProcessed(state.iterations() * n);
}

void MemcmpAnchor(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  const uint8_t* pa = h.data(BlocksOf(n).a);
  const uint8_t* pb = h.data(BlocksOf(n).b);
  // Fetches the same two blocks as the plugin side, and memcmp returns 0 only after covering all n
  // bytes.
  for (auto _ : state) benchmark::DoNotOptimize(jqxanchor::Memcmp(pa, pb, static_cast<size_t>(n)));
  state.SetBytesProcessed(state.iterations() * n);
}

BENCHMARK(BytesEqualPlugin)->Name("BytesEqualJQX/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(MemcmpAnchor)->Name("BytesEqualJQX/anchor")->Apply(jqxbench::Sizes);

// ---------------------------------------------------------------- copies

void CopyBlocksPlugin(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto fn = h.method<void(REALmemoryBlock, int64_t, int64_t, REALmemoryBlock, int64_t)>(
                       "MemoryBlock",
                       "CopyBytesJQX(srcOfs as Integer, numBytes as Integer, destBlk as "
                       "MemoryBlock, destOfs as Integer)")
                      .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  const Blocks& k = BlocksOf(n);
  for (auto _ : state) {
    // Argument order is source offset, byte count, destination block, destination offset; the
    // block the method is called on is the source.
    fn(k.a, 0, n, k.dst, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

// Within one block of 2n bytes: the first half onto the second.
void CopyWithinPlugin(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto fn = h.method<void(REALmemoryBlock, int64_t, int64_t, int64_t)>(
                       "MemoryBlock",
                       "CopyBytesJQX(srcOfs as Integer, numBytes as Integer, destOfs as Integer)")
                      .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  REALmemoryBlock mb = BlocksOf(n).twice;
  for (auto _ : state) {
    // Copies [0, n) onto [n, 2n). The ranges touch but don't overlap, and after the first pass
    // both halves are equal, so later passes write the same bytes again.
    fn(mb, 0, n, n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

void CopyWithinAnchor(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  uint8_t* p = h.data(BlocksOf(n).twice);
  for (auto _ : state) {
    // The same two halves as in CopyWithinPlugin, with the destination n bytes past the source, so
    // distance and alignment match.
    jqxanchor::Memmove(p + n, p, static_cast<size_t>(n));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

void ToPtrPlugin(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto fn =
      h.method<void(REALmemoryBlock, int64_t, int64_t, void*)>(
           "MemoryBlock",
           "CopyBytesToMacPtrJQX(srcOfs as Integer, numBytes as Integer, destPtr as Ptr)")
          .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  const Blocks& k = BlocksOf(n);
  // The method gets a bare address with no size attached, so the block behind it must hold at
  // least n bytes; dst is made with exactly n.
  void* dest = h.data(k.dst);
  for (auto _ : state) {
    fn(k.a, 0, n, dest);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

void FromPtrPlugin(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto fn =
      h.method<void(REALmemoryBlock, void*, int64_t, int64_t)>(
           "MemoryBlock",
           "CopyBytesFromMacPtrJQX(srcPtr as Ptr, numBytes as Integer, destOfs as Integer)")
          .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  const Blocks& k = BlocksOf(n);
  void* from = h.data(k.a);
  for (auto _ : state) {
    // Here the block the method is called on is the destination, and the source is the bare
    // pointer. The count comes before the destination offset.
    fn(k.dst, from, n, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

void MemmoveAnchor(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  // Copies a to dst, the same pair and direction as the block, to-pointer and from-pointer
  // methods, so one function can be the anchor of all three.
  const uint8_t* from = h.data(BlocksOf(n).a);
  uint8_t* to = h.data(BlocksOf(n).dst);
  for (auto _ : state) {
    jqxanchor::Memmove(to, from, static_cast<size_t>(n));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

BENCHMARK(CopyBlocksPlugin)->Name("CopyBytesJQX/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(MemmoveAnchor)->Name("CopyBytesJQX/anchor")->Apply(jqxbench::Sizes);
BENCHMARK(CopyWithinPlugin)->Name("CopyBytesJQX.within/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(CopyWithinAnchor)->Name("CopyBytesJQX.within/anchor")->Apply(jqxbench::Sizes);
BENCHMARK(ToPtrPlugin)->Name("CopyBytesToMacPtrJQX/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(MemmoveAnchor)->Name("CopyBytesToMacPtrJQX/anchor")->Apply(jqxbench::Sizes);
BENCHMARK(FromPtrPlugin)->Name("CopyBytesFromMacPtrJQX/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(MemmoveAnchor)->Name("CopyBytesFromMacPtrJQX/anchor")->Apply(jqxbench::Sizes);

// ---------------------------------------------------------------- sequences

enum class Text { kRandom, kAaab, kAaba, kBaaa, kPeriodic };

// The text and a pattern that is not in it: 16 random bytes in random data,
// a 64-byte pattern of runs of 'a' in a text of 'a', or 64 'a' in runs of 63
// (every window a candidate that fails at its end).
void MakeCase(Text kind, size_t n, std::vector<uint8_t>* text, std::vector<uint8_t>* pat) {
  // Text and pattern come from different seeds; the same seed would make the pattern the first 16
  // bytes of the text and end the search at once.
  if (kind == Text::kRandom) {
    *text = jqxbench::RandomBytes(n, 1);
    *pat = jqxbench::RandomBytes(16, 2);
    return;
  }
  text->assign(n, 'a');
  // At the smallest size, 64, the pattern is as long as the text, which leaves a single window to
  // test. At 4096 there are 4096 - 64 + 1 = 4033.
  pat->assign(64, 'a');
  if (kind == Text::kPeriodic) {
    // Puts a 'b' at 63, 127, 191 and so on. No run of 'a' is longer than 63, so the pattern of 64
    // never fits.
    for (size_t i = 63; i < n; i += 64) (*text)[i] = 'b';
    return;
  }
  // The place of the 'b' decides how far a comparison gets in a text of 'a'. At index 63, a
  // front-to-back comparison matches 63 bytes before it fails. At 62, the last byte matches as
  // well, so a check of first and last byte rejects nothing. At 0, the front fails at once, but a
  // back-to-front comparison matches 63 bytes first.
  if (kind == Text::kAaab) pat->back() = 'b';
  if (kind == Text::kAaba) (*pat)[62] = 'b';
  if (kind == Text::kBaaa) pat->front() = 'b';
}

void FindBytesPlugin(benchmark::State& state, Text kind) {
  host::Instance& h = jqxbench::Host();
  const auto fn =
      h.method<int64_t(REALmemoryBlock, int64_t, int64_t, REALmemoryBlock, int64_t, int64_t)>(
           "MemoryBlock",
           "FindBytesJQX(srcOfs as Integer, maxBytes as Integer, target as MemoryBlock, targOfs "
           "as Integer, targLen as Integer) as Integer")
          .raw();
  // Leaves before any block is made, so there is nothing to release on this path.
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  std::vector<uint8_t> text, pat;
  MakeCase(kind, static_cast<size_t>(n), &text, &pat);
  // These blocks belong to this call rather than to the cache, since text and pattern change with
  // the kind.
  REALmemoryBlock mb = h.block(text);
  REALmemoryBlock target = h.block(pat);
  const auto len = static_cast<int64_t>(pat.size());
  for (auto _ : state) benchmark::DoNotOptimize(fn(mb, 0, 0, target, 0, len));
  state.SetBytesProcessed(state.iterations() * n);
  // The library may call a benchmark function several times while it settles the iteration count.
  // Without these releases, each call would leave a text of up to 16 MiB behind.
  h.release(mb);
  h.release(target);
}

void MemmemAnchor(benchmark::State& state, Text kind) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  std::vector<uint8_t> text, pat;
  MakeCase(kind, static_cast<size_t>(n), &text, &pat);
  REALmemoryBlock mb = h.block(text);
  const uint8_t* p = h.data(mb);
  for (auto _ : state) {
    // The text lies in a host block as on the plugin side, while the pattern is read straight from
    // the vector. The result is null, because the pattern is absent.
    benchmark::DoNotOptimize(jqxanchor::Memmem(p, static_cast<size_t>(n), pat.data(), pat.size()));
  }
  state.SetBytesProcessed(state.iterations() * n);
  h.release(mb);
}

// The number in these names is the pattern length: 16 for random data, 64 for the others. The
// captured kind picks the case in MakeCase, and must be the same in a plugin and its anchor for
// the ratio to mean anything.
BENCHMARK_CAPTURE(FindBytesPlugin, random, Text::kRandom)
    ->Name("FindBytesJQX.random16/plugin")
    ->Apply(jqxbench::Sizes);
BENCHMARK_CAPTURE(MemmemAnchor, random, Text::kRandom)
    ->Name("FindBytesJQX.random16/anchor")
    ->Apply(jqxbench::Sizes);
BENCHMARK_CAPTURE(FindBytesPlugin, aaab, Text::kAaab)
    ->Name("FindBytesJQX.aaab64/plugin")
    ->Apply(jqxbench::Sizes);
BENCHMARK_CAPTURE(MemmemAnchor, aaab, Text::kAaab)
    ->Name("FindBytesJQX.aaab64/anchor")
    ->Apply(jqxbench::Sizes);
BENCHMARK_CAPTURE(FindBytesPlugin, aaba, Text::kAaba)
    ->Name("FindBytesJQX.aaba64/plugin")
    ->Apply(jqxbench::Sizes);
BENCHMARK_CAPTURE(MemmemAnchor, aaba, Text::kAaba)
    ->Name("FindBytesJQX.aaba64/anchor")
    ->Apply(jqxbench::Sizes);
BENCHMARK_CAPTURE(FindBytesPlugin, baaa, Text::kBaaa)
    ->Name("FindBytesJQX.baaa64/plugin")
    ->Apply(jqxbench::Sizes);
BENCHMARK_CAPTURE(MemmemAnchor, baaa, Text::kBaaa)
    ->Name("FindBytesJQX.baaa64/anchor")
    ->Apply(jqxbench::Sizes);
BENCHMARK_CAPTURE(FindBytesPlugin, periodic, Text::kPeriodic)
    ->Name("FindBytesJQX.periodic64/plugin")
    ->Apply(jqxbench::Sizes);
BENCHMARK_CAPTURE(MemmemAnchor, periodic, Text::kPeriodic)
    ->Name("FindBytesJQX.periodic64/anchor")
    ->Apply(jqxbench::Sizes);

}  // namespace
