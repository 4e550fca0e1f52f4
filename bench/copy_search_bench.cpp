// Copy, compare and search through the host beside glibc's memchr, memcmp,
// memmove and memmem. Every search scans the whole range (nothing to find).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "plugin/declarations.h"

namespace jqxanchor {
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
  // zeros serves the single-value scans and threes the value set. a and b hold equal bytes for the
  // compare, a is also the source of the copies and dst their target, and twice has room for 2n
  // bytes.
  REALmemoryBlock zeros, threes, a, b, dst, twice;
};

// Builds the blocks on the first request for a size and returns the same entry afterwards. Entries
// are not removed, and a std::map does not move its nodes, so a returned reference stays valid
// while other sizes are added.
const Blocks& BlocksOf(int64_t n) {
  static std::map<int64_t, Blocks> cache;
  auto it = cache.find(n);
  if (it != cache.end()) return it->second;
  const auto size = static_cast<size_t>(n);
  // One vector fills both a and b, so a compare finds no early difference and has to go through
  // all n bytes before it can answer.
  const auto bytes = jqxbench::RandomBytes(size);
  const std::vector<uint8_t> zeros(size), threes(size, 3);
  using jqxbench::Lead, jqxbench::Placed;
  // The initialisers follow the field order zeros, threes, a, b, dst, twice. Since all the fields
  // have the same type, swapping two of them would still compile and change what the rows measure.
  Blocks k{Placed(zeros, 0),       Placed(threes, 0),
           Placed(bytes, Lead(1)), Placed(bytes, Lead(2)),
           Placed(zeros, Lead(0)), Placed(jqxbench::RandomBytes(2 * size), 0)};
  return cache.emplace(n, k).first->second;
}

using Range3 = int64_t (*)(REALmemoryBlock, int64_t, int64_t, int64_t);

constexpr const char* kFindByte = jqx::decl::FindByteJQX;
constexpr const char* kFindNotByte = jqx::decl::FindNotByteJQX;

// ---------------------------------------------------------------- scans

void ScanPlugin(benchmark::State& state, const char* declaration, int64_t value) {
  // The caller picks a value the zeros cannot satisfy: 1 when looking for a byte, 0 when looking
  // for a byte that differs. Either way there is no hit, and the scan runs to the end.
  host::Instance& h = jqxbench::Host();
  const Range3 fn =
      h.method<int64_t(REALmemoryBlock, int64_t, int64_t, int64_t)>("MemoryBlock", declaration)
          .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  REALmemoryBlock mb = BlocksOf(n).zeros;
  // The result is not used otherwise, so DoNotOptimize makes the compiler treat it as needed.
  for (auto _ : state) benchmark::DoNotOptimize(fn(mb, 0, n, value));
  state.SetBytesProcessed(state.iterations() * n);
}

void MemchrAnchor(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  // The cached block is the one the plugin rows scan, and its address is resolved before timing
  // starts.
  const uint8_t* p = h.data(BlocksOf(n).zeros);
  for (auto _ : state) benchmark::DoNotOptimize(jqxanchor::Memchr(p, static_cast<size_t>(n), 1));
  state.SetBytesProcessed(state.iterations() * n);
}

void FindBytePlugin(benchmark::State& state) { ScanPlugin(state, kFindByte, 1); }
void FindNotBytePlugin(benchmark::State& state) { ScanPlugin(state, kFindNotByte, 0); }

// This method takes no value to look for. Over zeros it can only answer true after reading the
// whole range, which makes it comparable with a memchr that finds nothing.
void BytesZeroPlugin(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto fn =
      h.method<bool(REALmemoryBlock, int64_t, int64_t)>("MemoryBlock", jqx::decl::BytesZeroJQX)
          .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  REALmemoryBlock mb = BlocksOf(n).zeros;
  for (auto _ : state) benchmark::DoNotOptimize(fn(mb, 0, n));
  state.SetBytesProcessed(state.iterations() * n);
}

BENCHMARK(FindBytePlugin)->Name("FindByteJQX/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(MemchrAnchor)->Name("FindByteJQX/anchor")->Apply(jqxbench::Sizes);
BENCHMARK(FindNotBytePlugin)->Name("FindNotByteJQX/plugin")->Apply(jqxbench::Sizes);
// The same memchr for a 1 stands beside the inverted search too, since both read n zeros without a
// hit.
BENCHMARK(MemchrAnchor)->Name("FindNotByteJQX/anchor")->Apply(jqxbench::Sizes);
BENCHMARK(BytesZeroPlugin)->Name("BytesZeroJQX/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(MemchrAnchor)->Name("BytesZeroJQX/anchor")->Apply(jqxbench::Sizes);

// A set of four values, none in the text, against the table loop.
const uint8_t kValues[] = {1, 77, 128, 255};

void FindValuesPlugin(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto fn = h.method<int64_t(REALmemoryBlock, REALarray, int64_t)>("MemoryBlock",
                                                                         jqx::decl::FindByteArray)
                      .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  // The text is all 3, and 3 is not in kValues, so no position can end the search early.
  REALmemoryBlock mb = BlocksOf(n).threes;
  // The host array is made once before the loop, so building it is not part of the measured time.
  REALarray values = h.uint8_array(kValues);
  for (auto _ : state) benchmark::DoNotOptimize(fn(mb, values, 0));
  state.SetBytesProcessed(state.iterations() * n);
}

void FindValuesAnchor(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  // The anchor reads the same threes block, but takes the four values straight from kValues
  // instead of through a host array.
  const uint8_t* p = h.data(BlocksOf(n).threes);
  for (auto _ : state) {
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
                       "MemoryBlock", jqx::decl::BytesEqualJQX)
                      .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  const Blocks& k = BlocksOf(n);
  // The arguments are a block, its offset and the byte count, then the other block and its offset.
  // Both offsets are 0, so the distance between the two ranges comes only from how the blocks were
  // placed.
  for (auto _ : state) benchmark::DoNotOptimize(fn(k.a, 0, n, k.b, 0));
  state.SetBytesProcessed(state.iterations() * n);
}

void MemcmpAnchor(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  // Both lookups return the same cache entry, so these are the two addresses the plugin row
  // compares.
  const uint8_t* pa = h.data(BlocksOf(n).a);
  const uint8_t* pb = h.data(BlocksOf(n).b);
  for (auto _ : state) benchmark::DoNotOptimize(jqxanchor::Memcmp(pa, pb, static_cast<size_t>(n)));
  state.SetBytesProcessed(state.iterations() * n);
}

BENCHMARK(BytesEqualPlugin)->Name("BytesEqualJQX/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(MemcmpAnchor)->Name("BytesEqualJQX/anchor")->Apply(jqxbench::Sizes);

// ---------------------------------------------------------------- copies

void CopyBlocksPlugin(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto fn = h.method<void(REALmemoryBlock, int64_t, int64_t, REALmemoryBlock, int64_t)>(
                       "MemoryBlock", jqx::decl::copyBytes2)
                      .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  const Blocks& k = BlocksOf(n);
  for (auto _ : state) {
    // Source block, offset and count come first, then the destination and its offset. The source
    // is never written, so every iteration copies the same bytes.
    fn(k.a, 0, n, k.dst, 0);
    // Nothing here reads the copied bytes, so the clobber tells the compiler that memory may be
    // observed and the stores have to be made.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

// Within one block of 2n bytes: the first half onto the second.
void CopyWithinPlugin(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto fn = h.method<void(REALmemoryBlock, int64_t, int64_t, int64_t)>("MemoryBlock",
                                                                             jqx::decl::copyBytes1)
                      .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  REALmemoryBlock mb = BlocksOf(n).twice;
  for (auto _ : state) {
    // The first n is the byte count and the second the destination offset. With n = 64, bytes 0 to
    // 63 go to 64 to 127, so the ranges touch but do not overlap.
    fn(mb, 0, n, n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

void CopyWithinAnchor(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  // The 2n-byte block is needed here: the copy below writes up to p + 2n, which would run past a
  // block of n bytes.
  uint8_t* p = h.data(BlocksOf(n).twice);
  for (auto _ : state) {
    jqxanchor::Memmove(p + n, p, static_cast<size_t>(n));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

void ToPtrPlugin(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const auto fn =
      h.method<void(REALmemoryBlock, int64_t, int64_t, void*)>("MemoryBlock", jqx::decl::toMacPtr)
          .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  const Blocks& k = BlocksOf(n);
  // The raw address of dst is passed, so this row copies between the same two addresses as the
  // block-to-block copy and can share its anchor.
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
      h.method<void(REALmemoryBlock, void*, int64_t, int64_t)>("MemoryBlock", jqx::decl::fromMacPtr)
          .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  const Blocks& k = BlocksOf(n);
  void* from = h.data(k.a);
  for (auto _ : state) {
    // The receiver is the destination here, and the count comes before the offset, the reverse of
    // the order in the methods above. Both are int64_t, so exchanging them would compile and ask
    // for 0 bytes.
    fn(k.dst, from, n, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

// Stands beside three plugin rows: block to block, to a pointer and from a pointer. All of them
// copy n bytes from a to dst, so one loop over those addresses fits each.
void MemmoveAnchor(benchmark::State& state) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  const uint8_t* from = h.data(BlocksOf(n).a);
  uint8_t* to = h.data(BlocksOf(n).dst);
  for (auto _ : state) {
    jqxanchor::Memmove(to, from, static_cast<size_t>(n));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

BENCHMARK(CopyBlocksPlugin)->Name("CopyBytesJQX/plugin")->Apply(jqxbench::LargeSizes);
// An anchor has to run over the same sizes as its plugin row. That is why MemmoveAnchor is
// registered with LargeSizes here and with Sizes for the two pointer rows.
BENCHMARK(MemmoveAnchor)->Name("CopyBytesJQX/anchor")->Apply(jqxbench::LargeSizes);
BENCHMARK(CopyWithinPlugin)->Name("CopyBytesJQX.within/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(CopyWithinAnchor)->Name("CopyBytesJQX.within/anchor")->Apply(jqxbench::Sizes);
BENCHMARK(ToPtrPlugin)->Name("CopyBytesToMacPtrJQX/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(MemmoveAnchor)->Name("CopyBytesToMacPtrJQX/anchor")->Apply(jqxbench::Sizes);
BENCHMARK(FromPtrPlugin)->Name("CopyBytesFromMacPtrJQX/plugin")->Apply(jqxbench::Sizes);
BENCHMARK(MemmoveAnchor)->Name("CopyBytesFromMacPtrJQX/anchor")->Apply(jqxbench::Sizes);

// ---------------------------------------------------------------- sequences

// A text of n bytes and a pattern that is not in it.
struct Case {
  // Becomes part of the row's name and is also the cache key in SearchedOf, so two cases must not
  // share a name.
  const char* name;
  int kind;  // 0: 16 random bytes in random data; 1: runs of 'a' (see below); 2: periodic
  // Its meaning depends on kind: the distance between the 'b's for kind 2, the index of the single
  // 'b' in the pattern for kind 1, and unused for kind 0.
  size_t period;
};

// Random: 16 random bytes in random data. The 'a' runs: a 64-byte pattern of
// 'a' with one 'b' (last, second to last or first) in a text of 'a'.
// Periodic: a 'b' every P bytes of 'a', the pattern P times 'a' (every window
// a candidate that fails at its end).
void MakeCase(const Case& c, size_t n, std::vector<uint8_t>* text, std::vector<uint8_t>* pat) {
  // Text and pattern are drawn with different numbers, 1 and 2, so the pattern is not simply the
  // start of the text.
  if (c.kind == 0) {
    *text = jqxbench::RandomBytes(n, 1);
    *pat = jqxbench::RandomBytes(16, 2);
    return;
  }
  text->assign(n, 'a');
  if (c.kind == 2) {
    pat->assign(c.period, 'a');
    // With a period of 16 the 'b's fall at 15, 31, 47 and so on. The longest run of 'a' is then 15
    // bytes, one short of the pattern, so no window can match.
    for (size_t i = c.period - 1; i < n; i += c.period) (*text)[i] = 'b';
    return;
  }
  // The text holds no 'b', so a pattern with one cannot occur in it. An index of 63 puts the 'b'
  // last, 62 second to last and 0 first.
  pat->assign(64, 'a');
  (*pat)[c.period] = 'b';
}

// The text and pattern blocks of a case and size, made once, so the plugin
// and memmem search the same bytes at the same addresses.
struct Searched {
  REALmemoryBlock text, pattern;
  // The pattern's length in bytes: 16 for random data, 64 for the runs of 'a', and the period for
  // the periodic cases.
  int64_t length;
};

const Searched& SearchedOf(const Case& c, int64_t n) {
  static std::map<std::pair<std::string, int64_t>, Searched> cache;
  // An empty entry is inserted first, and fresh tells whether this name and size are new. Only
  // then are the blocks made, so repeated runs of a row reuse them.
  auto [it, fresh] = cache.emplace(std::make_pair(std::string(c.name), n), Searched{});
  if (fresh) {
    std::vector<uint8_t> text, pat;
    MakeCase(c, static_cast<size_t>(n), &text, &pat);
    host::Instance& h = jqxbench::Host();
    it->second = {jqxbench::Placed(text, 0), h.block(pat), static_cast<int64_t>(pat.size())};
  }
  return it->second;
}

void FindBytesPlugin(benchmark::State& state, const Case& c) {
  host::Instance& h = jqxbench::Host();
  const auto fn =
      h.method<int64_t(REALmemoryBlock, int64_t, int64_t, REALmemoryBlock, int64_t, int64_t)>(
           "MemoryBlock", jqx::decl::findBytes2)
          .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  const Searched& k = SearchedOf(c, n);
  // The call does not pass n, yet the row is credited with n bytes per iteration, the length that
  // the memmem side is given outright.
  for (auto _ : state) benchmark::DoNotOptimize(fn(k.text, 0, 0, k.pattern, 0, k.length));
  state.SetBytesProcessed(state.iterations() * n);
}

// The same search with the pattern as a string (the same block search).
void FindStringPlugin(benchmark::State& state, const Case& c) {
  host::Instance& h = jqxbench::Host();
  const auto fn = h.method<int64_t(REALmemoryBlock, int64_t, int64_t, REALstring)>(
                       "MemoryBlock", jqx::decl::findBytes1)
                      .raw();
  if (fn == nullptr) return state.SkipWithError("not registered");
  const int64_t n = state.range(0);
  const Searched& k = SearchedOf(c, n);
  // The view carries an explicit length, so the pattern block needs no terminating zero. The
  // string is built from the very bytes the block search uses, before the timed loop.
  const REALstring pat = h.string(std::string_view(reinterpret_cast<const char*>(h.data(k.pattern)),
                                                   static_cast<size_t>(k.length)),
                                  kREALTextEncodingASCII);
  for (auto _ : state) benchmark::DoNotOptimize(fn(k.text, 0, 0, pat));
  // The string belongs to this function, unlike the cached blocks, so it is released once the last
  // timed call has returned.
  h.release(pat);
  state.SetBytesProcessed(state.iterations() * n);
}

void MemmemAnchor(benchmark::State& state, const Case& c) {
  host::Instance& h = jqxbench::Host();
  const int64_t n = state.range(0);
  const Searched& k = SearchedOf(c, n);
  const uint8_t* p = h.data(k.text);
  const uint8_t* pat = h.data(k.pattern);
  // Pattern length and both addresses are settled before the loop, leaving only the memmem call to
  // be timed.
  const auto m = static_cast<size_t>(k.length);
  for (auto _ : state) {
    benchmark::DoNotOptimize(jqxanchor::Memmem(p, static_cast<size_t>(n), pat, m));
  }
  state.SetBytesProcessed(state.iterations() * n);
}

// The third number is read according to kind, as MakeCase does. The registered callbacks keep
// references to these entries, so the table needs static storage.
const Case kCases[] = {{"random16", 0, 0},     {"aaab64", 1, 63},     {"aaba64", 1, 62},
                       {"baaa64", 1, 0},       {"periodic16", 2, 16}, {"periodic64", 2, 64},
                       {"periodic256", 2, 256}};

// The initialiser runs for its side effect: it registers the rows during static initialisation.
// The value itself carries no information.
const bool kRegistered = [] {
  for (const Case& c : kCases) {
    const std::string name = std::string("FindBytesJQX.") + c.name;
    // The callback runs long after this loop has ended. Capturing by reference works because c
    // names an element of kCases; looping over copies would leave it dangling.
    benchmark::RegisterBenchmark((name + "/plugin").c_str(), [&c](benchmark::State& s) {
      FindBytesPlugin(s, c);
    })->Apply(jqxbench::Sizes);
    benchmark::RegisterBenchmark((name + "/anchor").c_str(), [&c](benchmark::State& s) {
      MemmemAnchor(s, c);
    })->Apply(jqxbench::Sizes);
    // Only the periodic cases get string rows. Their patterns consist of 'a' alone, which fits the
    // ASCII encoding that FindStringPlugin declares, while random bytes may exceed 127.
    if (c.kind != 2) continue;
    const std::string string_name = std::string("FindStringJQX.") + c.name;
    benchmark::RegisterBenchmark((string_name + "/plugin").c_str(), [&c](benchmark::State& s) {
      FindStringPlugin(s, c);
    })->Apply(jqxbench::Sizes);
    // The anchor is the same memmem search as in the block rows, registered again so that the
    // string row has a partner under its own name.
    benchmark::RegisterBenchmark((string_name + "/anchor").c_str(), [&c](benchmark::State& s) {
      MemmemAnchor(s, c);
    })->Apply(jqxbench::Sizes);
  }
  return true;
}();

}  // namespace
