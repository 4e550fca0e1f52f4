// Mirroring, strided copies and bit expansion, two ways.
// Kernels: at every instruction-set level, on exact-size guarded copies of
// the bytes the arguments name (apart ranges each against its own
// inaccessible page, overlapping ones in one block), the bytes after a kernel
// equal the arena after the plain reference and nothing beside them changes;
// strided copies may overlap their source, expansion never does (the method
// copies first).
// Methods: on guarded blocks (guard page before or after) with arguments
// around 0, the size, -1 and the 64-bit extremes, no call faults, references
// balance, and a call either raises OutOfBoundsException and changes nothing
// or does exactly what the reference does to copies of the blocks.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "extensions/bits/mirror_internal.h"
#include "extensions/common/swap_internal.h"
#include "fuzz/fuzz_support.h"
#include "host/host.h"
#include "plugin/declarations.h"
#include "reference/bits_reference.h"
#include "simd/level.h"

namespace {

namespace mi = jqx::mirror_internal;
using Bytes = std::vector<uint8_t>;

constexpr size_t kArena = 1024;
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

struct Input : jqxfuzz::ByteReader {
  // An argument near 0, near `size`, near the extremes, or small negative.
  int64_t argument(int64_t size) {
    const uint8_t k = byte();
    const int64_t delta = static_cast<int8_t>(byte()) % 9;
    const int64_t mag = delta < 0 ? -delta : delta;
    switch (k % 6) {
      case 0:
        return mag;
      case 1:
        return size + delta;
      case 2:
        return size / 2 + delta;
      case 3:
        return kMax - mag;
      case 4:
        return kMin + mag;
      default:
        return -1 - mag;
    }
  }
};

using jqxfuzz::Check;
using jqxfuzz::Host;

using jqxfuzz::GuardedRanges;

void Kernels(Input& in) {
  const uint8_t which_byte = in.byte();
  const unsigned which = which_byte % 5;
  const Flush side = which_byte & 0x80 ? Flush::kStart : Flush::kEnd;
  const jqx::simd::LevelList levels = jqx::simd::ArchitectureLevels();
  jqx::simd::Level level = levels.first[in.byte() % levels.count];
  if (!jqx::simd::Runs(level)) level = jqx::simd::Detected();
  const mi::MirrorKernels& k = mi::MirrorKernelsFor(level);
  const unsigned a = in.word(), b = in.word(), c = in.word(), e = in.byte(), f = in.byte();
  Bytes start(kArena);
  for (auto& x : start) x = in.byte();
  Bytes expected = start;
  uint8_t* r = expected.data();

  // Each kernel on exact-size guarded copies of the bytes its arguments
  // name; the copies written back over the arena must equal the reference's.
  bool same = false, around = false;
  const auto finish = [&](const GuardedRanges& g) {
    same = g.Result(start) == expected;
    around = g.AroundUntouched();
  };
  switch (which) {
    case 0: {  // bits in bytes: offset a, length b
      const size_t off = a % kArena, len = b % (kArena - off + 1);
      GuardedRanges g(start, {{off, len}}, side);
      k.bits_in_bytes(g[0], len);
      jqx_ref::MirrorBitsInBytes(r + off, len);
      finish(g);
      break;
    }
    case 1: {  // bit range: start bit a, count b
      const size_t first = a % (8 * kArena), count = b % (8 * kArena - first + 1);
      GuardedRanges g(start, {{first / 8, (first % 8 + count + 7) / 8}}, side);
      mi::MirrorBits(k, jqx::swap_internal::SwapKernelsFor(level), g[0],
                     static_cast<unsigned>(first % 8), count);
      if (count > 1) jqx_ref::MirrorBits(r, first, count);
      finish(g);
      break;
    }
    case 2: {  // nth bytes within the arena, source and destination may overlap
      const size_t byteCount = 1 + e % 24, steps = f % 24;
      const ptrdiff_t step = static_cast<int8_t>(c & 0xFF) % 16;
      const size_t d = a % 256, s = 384 + b % 128;  // s +/- 15 * 22 stays inside
      // The source groups span from the lowest group start to the highest end.
      const ptrdiff_t last = steps > 0 ? static_cast<ptrdiff_t>(steps - 1) * step : 0;
      const size_t lo = s - static_cast<size_t>(last < 0 ? -last : 0);
      const size_t hi = steps > 0 ? s + static_cast<size_t>(last > 0 ? last : 0) + byteCount : s;
      GuardedRanges g(start, {{d, steps * byteCount}, {lo, hi - lo}}, side);
      mi::CopyNthBytes(g[0], g[1] + (s - lo), byteCount, step, steps);
      jqx_ref::CopyNthBytes(r + d, r + s, byteCount, step, steps);
      finish(g);
      break;
    }
    case 3: {  // nth bits, overlapping when the starts are close
      const uint64_t bitCount = e % 40, skip = f % 17, steps = c % 20;
      const uint64_t d = a % 2048, s = b % 2048;
      // Whole bytes of the destination run, and of the source bits read.
      const size_t dBytes = static_cast<size_t>((d % 8 + bitCount * steps + 7) / 8);
      const uint64_t lastBit = s + (steps > 0 ? (steps - 1) * (bitCount + skip) + bitCount : 0);
      const size_t sBytes =
          bitCount * steps > 0 ? static_cast<size_t>((lastBit - 1) / 8 - s / 8 + 1) : 0;
      GuardedRanges g(start, {{d / 8, dBytes}, {s / 8, sBytes}}, side);
      mi::CopyNthBits(g[0], d % 8, g[1], s % 8, bitCount, skip, steps);
      jqx_ref::CopyNthBits(r, d, r, s, bitCount, skip, steps);
      finish(g);
      break;
    }
    default: {  // expansion, apart
      const size_t n = a % 100, s = b % (101 - n), d = 100 + c % (kArena - 100 - 8 * n);
      GuardedRanges g(start, {{s, n}, {d, 8 * n}}, side);
      k.expand(g[0], n, g[1], static_cast<uint8_t>(e), static_cast<uint8_t>(f));
      jqx_ref::ExpandBits(r + s, n, r + d, static_cast<uint8_t>(e), static_cast<uint8_t>(f));
      finish(g);
      break;
    }
  }
  Check(same, "kernel differs from the reference");
  Check(around, "kernel wrote beside its ranges");
}

using Range = void(REALmemoryBlock, int64_t, int64_t);
using Nth = bool(REALmemoryBlock, REALmemoryBlock, int64_t, int64_t, int64_t, int64_t, int64_t);
using Expand = bool(REALmemoryBlock, REALmemoryBlock, int64_t, int64_t, int64_t);

void Methods(Input& in) {
  host::Instance& h = Host();
  const unsigned which = in.byte() % 6;
  const bool same = in.byte() % 4 == 0;  // the source is the receiver
  const host::Guard guard = in.byte() & 1 ? host::Guard::After : host::Guard::Before;
  Bytes dest(1 + in.byte() % 40), source(1 + in.byte() % 40);
  for (auto& x : dest) x = in.byte();
  for (auto& x : source) x = in.byte();
  if (same) source = dest;
  REALmemoryBlock d = h.guarded_block(dest, guard);
  REALmemoryBlock s = same ? d : h.guarded_block(source, guard);
  const auto dn = static_cast<int64_t>(dest.size()), sn = static_cast<int64_t>(source.size());

  Bytes ed = dest, es = source;  // the reference's copies
  Bytes& rs = same ? ed : es;
  bool result = true, expectedResult = true;
  if (which < 3) {
    const int64_t unit = which == 2 ? 8 * dn : dn;
    const int64_t off = in.argument(unit), len = in.argument(unit);
    static const char* const kDecl[] = {jqx::decl::MirrorBitsInBytesJQX, jqx::decl::MirrorBytesJQX,
                                        jqx::decl::MirrorBitsJQX};
    h.method<Range>("MemoryBlock", kDecl[which])(d, off, len);
    result = !h.exception_pending();
    if (result) {
      if (which == 0 && len > 0)
        jqx_ref::MirrorBitsInBytes(ed.data() + off, static_cast<size_t>(len));
      if (which == 1 && len != 0) {
        const int64_t l = len < 0 ? dn - off : len;
        jqx_ref::MirrorBytes(ed.data() + off, static_cast<size_t>(l));
      }
      if (which == 2 && len > 1)
        jqx_ref::MirrorBits(ed.data(), static_cast<uint64_t>(off), static_cast<uint64_t>(len));
    }
  } else if (which < 5) {
    const int64_t du = which == 4 ? 8 * dn : dn, su = which == 4 ? 8 * sn : sn;
    const int64_t so = in.argument(su), dof = in.argument(du), count = in.argument(du / 2);
    const int64_t step = in.argument(su / 4), steps = in.argument(4);
    if (which == 3) {
      result =
          h.method<Nth>("MemoryBlock", jqx::decl::CopyNthBytes)(d, s, so, dof, count, step, steps);
      if (!h.exception_pending() && count > 0 && steps > 0) {
        // Group by group from the copies, as the method defines overlap.
        jqx_ref::CopyNthBytes(ed.data() + dof, rs.data() + so, static_cast<size_t>(count),
                              static_cast<ptrdiff_t>(step), static_cast<size_t>(steps));
      }
    } else {
      result =
          h.method<Nth>("MemoryBlock", jqx::decl::CopyNthBits)(d, s, so, dof, count, step, steps);
      const bool copies = count > 0 && steps > 0;
      if (!h.exception_pending() && (copies || dof % 8 != 0)) {
        jqx_ref::CopyNthBits(ed.data(), static_cast<uint64_t>(dof), rs.data(),
                             static_cast<uint64_t>(so), copies ? static_cast<uint64_t>(count) : 0,
                             step > 0 ? static_cast<uint64_t>(step) : 0,
                             copies ? static_cast<uint64_t>(steps) : 0);
      }
    }
  } else {
    const int64_t count = in.argument(sn);
    const int64_t low = in.argument(255), high = in.argument(255);
    // Receiver s is read, d written.
    result = h.method<Expand>("MemoryBlock", jqx::decl::ExpandBitsJQX)(s, d, count, low, high);
    expectedResult = count >= 1;
    if (!h.exception_pending() && count >= 1) {
      int64_t n = (count + 3) / 4 * 4;
      if (n > sn) n = sn;
      if (n > dn / 8) n = dn / 8;
      const Bytes snapshot = rs;
      jqx_ref::ExpandBits(snapshot.data(), static_cast<size_t>(n), ed.data(),
                          static_cast<uint8_t>(low), static_cast<uint8_t>(high));
    }
  }
  if (auto e = h.take_exception()) {
    Check(e->cls == "OutOfBoundsException", "unexpected exception class");
    Check(!result, "raised but returned true");
    Check(h.bytes(d) == dest && h.bytes(s) == source, "refused call changed a block");
  } else {
    Check(result == expectedResult, "wrong result");
    Check(h.bytes(d) == ed, "destination differs from the reference");
    if (!same) Check(h.bytes(s) == es, "source changed");
  }
  h.release(d);
  if (!same) h.release(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{{data, size}};
  if (in.byte() & 1) {
    Kernels(in);
  } else {
    Methods(in);
  }
  return 0;
}
