// Differential fuzzer for the search and compare methods. Invariants:
//  - the sequence search kernel (with its default allowance, with none, and
//    the two-way matcher alone) gives the naive first match at every
//    processor level, on exact-size guarded copies of text and pattern;
//  - FindBytesJQX, FindStringJQX, FindByteJQX, FindNotByteJQX, BytesZeroJQX
//    and BytesEqualJQX, called through the host on guarded blocks with
//    arbitrary offsets and counts, touch nothing outside the blocks (a fault
//    aborts), return what the element rules and the range rule say, raise
//    OutOfBoundsException exactly when a range is refused, and give back
//    every reference they take.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "extensions/bytes/copy_search_internal.h"
#include "fuzz/fuzz_support.h"
#include "host/host.h"
#include "plugin/declarations.h"
#include "reference/copy_search_reference.h"
#include "simd/level.h"

namespace {

namespace bi = jqx::bytes_internal;
using Bytes = std::vector<uint8_t>;

// The extreme offsets and counts that Arg hands out. With either of them, a bounds test that
// simply adds offset and count can overflow.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Aborting, rather than returning an error, is what makes the fuzzer record the current input as a
// failure.
[[noreturn]] void Fail(const char* what, long long got, long long want) {
  std::fprintf(stderr, "%s: got %lld, want %lld\n", what, got, want);
  std::abort();
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
  }
}

struct Methods {
  std::unique_ptr<host::Instance> h;
  host::Fn<int64_t(REALmemoryBlock, int64_t, int64_t, REALmemoryBlock, int64_t, int64_t)>
      find_bytes;
  host::Fn<int64_t(REALmemoryBlock, int64_t, int64_t, REALstring)> find_string;
  host::Fn<int64_t(REALmemoryBlock, int64_t, int64_t, int64_t)> find_byte, find_not_byte;
  host::Fn<bool(REALmemoryBlock, int64_t, int64_t)> bytes_zero;
  host::Fn<bool(REALmemoryBlock, int64_t, int64_t, REALmemoryBlock, int64_t)> bytes_equal;

  Methods() {
    host::set_failure_reporter([](const std::string& m) {
      std::fprintf(stderr, "host: %s\n", m.c_str());
      std::abort();
    });
    h = host::Instance::load({});
    find_bytes =
        h->method<int64_t(REALmemoryBlock, int64_t, int64_t, REALmemoryBlock, int64_t, int64_t)>(
            "MemoryBlock", jqx::decl::findBytes2);
    find_string = h->method<int64_t(REALmemoryBlock, int64_t, int64_t, REALstring)>(
        "MemoryBlock", jqx::decl::findBytes1);
    find_byte = h->method<int64_t(REALmemoryBlock, int64_t, int64_t, int64_t)>(
        "MemoryBlock", jqx::decl::FindByteJQX);
    find_not_byte = h->method<int64_t(REALmemoryBlock, int64_t, int64_t, int64_t)>(
        "MemoryBlock", jqx::decl::FindNotByteJQX);
    bytes_zero =
        h->method<bool(REALmemoryBlock, int64_t, int64_t)>("MemoryBlock", jqx::decl::BytesZeroJQX);
    bytes_equal = h->method<bool(REALmemoryBlock, int64_t, int64_t, REALmemoryBlock, int64_t)>(
        "MemoryBlock", jqx::decl::BytesEqualJQX);
    Check(find_bytes && find_string && find_byte && find_not_byte && bytes_zero && bytes_equal,
          "a method is not registered");
  }
};

// The static is built on the first call, so a run that only exercises the kernels never loads the
// host; afterwards all inputs share the instance.
Methods& M() {
  static Methods m;
  return m;
}

// An offset or count: mostly near the block's edges, sometimes anything.
int64_t Arg(FuzzedDataProvider& in, int64_t n) {
  // Values 5 to 7 share the default, so three draws in eight give a small value from 0 to 8, or to
  // n if that is less. Case 4 can fall below zero on tiny blocks: n = 1 less 3 gives -2.
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
      return in.ConsumeIntegralInRange<int64_t>(-2, n + 2);
    case 1:
      return in.ConsumeIntegralInRange<int64_t>(0, n);
    case 2:
      return in.ConsumeBool() ? kMin : kMax;
    case 3:
      return in.ConsumeIntegral<int64_t>();
    case 4:
      return n - in.ConsumeIntegralInRange<int64_t>(0, 3);
    default:
      return in.ConsumeIntegralInRange<int64_t>(0, n < 8 ? n : 8);
  }
}

// True when the pending exception (if any) is exactly what `refused` says.
void ExpectRefusal(bool refused, const char* what) {
  auto e = M().h->take_exception();
  // Catches both directions, a missing exception and an unexpected one. The pending exception was
  // taken just above, so this must run after each call and before the next one.
  if (e.has_value() != refused) Fail(what, e.has_value(), refused);
  if (e && e->cls != "OutOfBoundsException") Fail(what, 0, 1);
}

// The search kernels at every level on exact-size guarded copies of text and
// pattern (each against its own inaccessible page, after and then before).
void Kernels(const Bytes& hay, const Bytes& pat) {
  const size_t n = hay.size(), m = pat.size();
  const size_t want = jqx_ref::Search(hay.data(), n, pat.data(), m);
  Bytes both = hay;
  both.insert(both.end(), pat.begin(), pat.end());
  for (Flush side : {Flush::kEnd, Flush::kStart}) {
    const jqxfuzz::GuardedRanges g(both, {{0, n}, {n, m}}, side);
    for (jqx::simd::Level level : jqx::simd::ArchitectureLevels()) {
      if (!jqx::simd::Runs(level)) continue;
      const bi::CopySearchKernels& k = bi::CopySearchKernelsFor(level);
      const size_t got[] = {k.search(g[0], n, g[1], m), k.search_with_slack(g[0], n, g[1], m, 0),
                            k.two_way(g[0], n, g[1], m)};
      for (size_t x : got) {
        if (x != want)
          Fail("search kernel", static_cast<long long>(x), static_cast<long long>(want));
      }
    }
  }
}

void CallMethods(FuzzedDataProvider& in) {
  host::Instance& h = *M().h;
  const Bytes content = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(1, 300));
  // ConsumeBytes returns fewer bytes than asked for once the input runs out, even none. An empty
  // block would also make content.size() - 1 wrap around below.
  if (content.empty()) return;
  const auto n = static_cast<int64_t>(content.size());
  const host::Guard guard = in.ConsumeBool() ? host::Guard::After : host::Guard::Before;
  REALmemoryBlock mb = h.guarded_block(content, guard);
  const int64_t ofs = Arg(in, n), count = Arg(in, n);
  const auto value = in.ConsumeIntegral<int64_t>();
  // A count of zero is accepted at any offset, even one far outside the block.
  const bool inside = count == 0 || jqx_ref::RangeAccepted(n, ofs, count);
  // For a refused or empty range p stays at the start and len at 0, so the reference never sees a
  // pointer outside content.
  const uint8_t* p = content.data() + (inside && count > 0 ? ofs : 0);
  const auto len = static_cast<size_t>(inside && count > 0 ? count : 0);
  // Turns a position within the range into one within the block: with ofs 5, a hit at 3 becomes 8,
  // and no hit becomes -1.
  auto at = [&](size_t r) { return r == jqx_ref::kNone ? -1 : ofs + static_cast<int64_t>(r); };

  // Only the low byte of the argument matters, so 0x141 searches for 0x41.
  const auto v = static_cast<uint8_t>(value);
  // A zero or negative count expects -1 without an exception; a positive count that does not fit
  // expects -1 with one.
  int64_t want = count > 0 && inside ? at(jqx_ref::FindByte(p, len, v)) : -1;
  int64_t got = M().find_byte(mb, ofs, count, value);
  if (got != want) Fail("FindByteJQX", got, want);
  ExpectRefusal(count > 0 && !inside, "FindByteJQX refusal");
  want = count > 0 && inside ? at(jqx_ref::FindNotByte(p, len, v)) : -1;
  got = M().find_not_byte(mb, ofs, count, value);
  if (got != want) Fail("FindNotByteJQX", got, want);
  ExpectRefusal(count > 0 && !inside, "FindNotByteJQX refusal");

  const bool zero = M().bytes_zero(mb, ofs, count);
  // Stricter than the byte searches: a negative offset is refused even when the count is zero,
  // although inside is true then.
  if (ofs < 0 || count < 0) {
    Check(!zero, "BytesZeroJQX of a negative argument");
    ExpectRefusal(true, "BytesZeroJQX negative argument");
  } else {
    if (zero != (inside && jqx_ref::AllZero(p, len))) Fail("BytesZeroJQX", zero, !zero);
    ExpectRefusal(!inside, "BytesZeroJQX refusal");
  }

  // The other block: a copy of a slice, compared at an arbitrary offset.
  const size_t cut = in.ConsumeIntegralInRange<size_t>(0, content.size() - 1);
  // Never empty, because cut is at most the last index. Ranges match when ofs equals dofs + cut:
  // with cut 4, offset 2 here is offset 6 in content.
  const Bytes slice(content.begin() + static_cast<ptrdiff_t>(cut), content.end());
  REALmemoryBlock other = h.guarded_block(slice, guard);
  const auto sn = static_cast<int64_t>(slice.size());
  const int64_t dofs = Arg(in, sn);
  const bool both = count == 0 || (inside && jqx_ref::RangeAccepted(sn, dofs, count));
  // The order of the tests matters: memcmp is reached only once both ranges are accepted, and a
  // zero count is equal whatever the offsets.
  const bool equal =
      count == 0 || (both && std::memcmp(p, slice.data() + dofs, static_cast<size_t>(count)) == 0);
  if (M().bytes_equal(mb, ofs, count, other, dofs) != equal) Fail("BytesEqualJQX", !equal, equal);
  ExpectRefusal(!both, "BytesEqualJQX refusal");

  // Sequences: the slice (or a part of it) as target and as string.
  const int64_t tofs = Arg(in, sn), tlen = Arg(in, sn);
  int64_t start = 0, plen = 0;
  // TargetPattern fills start and plen for the search. A target range it rejects is expected as
  // -2, distinct from the -1 of no match, and without an exception.
  want = jqx_ref::TargetPattern(sn, true, tofs, tlen, &start, &plen)
             ? jqx_ref::SearchRange(content, true, ofs, count, slice.data() + start, plen)
             : -2;
  got = M().find_bytes(mb, ofs, count, other, tofs, tlen);
  if (got != want) Fail("FindBytesJQX", got, want);
  ExpectRefusal(false, "FindBytesJQX raised");
  // Built from iterators, so zero bytes in the slice stay part of the string instead of ending it.
  REALstring text = h.string(std::string(slice.begin(), slice.end()), 0);
  want = jqx_ref::SearchRange(content, true, ofs, count, slice.data(), sn);
  got = M().find_string(mb, ofs, count, text);
  if (got != want) Fail("FindStringJQX", got, want);
  ExpectRefusal(false, "FindStringJQX raised");

  // The host lives on across inputs, so each block and string made here is released before
  // returning.
  h.release(text);
  h.release(other);
  h.release(mb);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool()) {
    // Small alphabets make repetitive texts, where the filter hands over.
    const int alphabet = in.ConsumeIntegralInRange<int>(1, 4);
    // Maps bytes onto alphabet + 1 letters from 'a': with alphabet 2, byte 100 gives 100 % 3 = 1,
    // hence 'b'. Alphabet 4 keeps the raw bytes.
    auto text = [&](size_t max) {
      Bytes b = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, max));
      if (alphabet < 4) {
        for (auto& x : b) x = static_cast<uint8_t>('a' + x % (alphabet + 1));
      }
      return b;
    };
    // Drawn before the text, so a short input still yields a pattern. Either may come out empty,
    // and the pattern may be longer than the text.
    const Bytes pat = text(80);
    const Bytes hay = text(4000);
    Kernels(hay, pat);
  } else {
    CallMethods(in);
  }
  return 0;
}
