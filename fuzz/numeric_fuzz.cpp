// Differential fuzzer for sample-width conversion, scaling and min/max.
// Kernels: at a random processor level, with source and destination placed
// anywhere in one arena (apart or overlapping) and run on exact-size guarded
// copies of their ranges, the bytes after the narrowing, widening, 16-bit
// scaling, byte scaling (table and, when the factor has one, the arithmetic
// plan) and min/max kernels equal the arena after the reference's ascending
// loop, and nothing beside the ranges changes.
// Methods: CopyUShortToByteJQX, CopyByteToUShortJQX, MultiplyUInt16JQX,
// MultiplyUInt8JQX, MinJQX and MaxJQX on guarded blocks with offsets and
// counts around the block's ends never fault, keep references balanced,
// raise only where the range rule refuses, and leave exactly the bytes the
// element rule gives on the part of the range that lies inside the block.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "extensions/numeric/minmax_internal.h"
#include "extensions/numeric/sample_width_internal.h"
#include "extensions/numeric/scaling_internal.h"
#include "fuzz/fuzz_support.h"
#include "host/host.h"
#include "reference/numeric_reference.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Aborts instead of returning an error, since the fuzzing engine treats an abort as a crash and
// keeps the input that caused it. The message goes to stderr first, because abort flushes and
// explains nothing.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "numeric fuzz: %s\n", what);
    std::abort();
  }
}

using Copy = void(REALmemoryBlock, REALmemoryBlock, int64_t, int64_t, int64_t, int64_t);
using Multiply = void(REALmemoryBlock, double, int64_t, int64_t, int64_t);
using MinMaxFn = bool(REALmemoryBlock, void*, void*, int64_t, bool, int64_t, int64_t);

// Host instance and the six bound methods, built once and shared by every later input. `h` is
// declared first, so it is destroyed after the handles obtained from it.
struct Methods {
  std::unique_ptr<host::Instance> h;
  host::Fn<Copy> to_byte, to_ushort;
  host::Fn<Multiply> m16, m8;
  host::Fn<MinMaxFn> min, max;
  Methods() {
    // Installed before the load, so a failure the host reports while loading also ends in an abort
    // with its message.
    host::set_failure_reporter([](const std::string& m) {
      std::fprintf(stderr, "host: %s\n", m.c_str());
      std::abort();
    });
    h = host::Instance::load({.version = 2019.1, .capture_log = false});
    const std::string copy_args =
        "(dest as memoryblock, SourceOffset as integer, DestinationOffset as integer, ByteCount "
        "as integer, divisor as integer)";
    // The lookup string is the method name followed directly by its parameter list. Both copy
    // directions have the same signature and so share one list.
    to_byte = h->method<Copy>("MemoryBlock", "CopyUShortToByteJQX" + copy_args);
    to_ushort = h->method<Copy>("MemoryBlock", "CopyByteToUShortJQX" + copy_args);
    const std::string scale_args =
        "(Factor as double, offsetByte as Integer = 0, lengthBytes as integer = 0, "
        "MultiplyOnlyOver as Integer = -1)";
    m16 = h->method<Multiply>("MemoryBlock", "MultiplyUInt16JQX" + scale_args);
    m8 = h->method<Multiply>("MemoryBlock", "MultiplyUInt8JQX" + scale_args);
    const std::string minmax_args =
        "(firstMem as Ptr, secondMem as Ptr, BitSize as integer = 8, Signed as Boolean = "
        "false, offsetByte as Integer = 0, lengthBytes as integer = 0) as boolean";
    min = h->method<MinMaxFn>("MemoryBlock", "MinJQX" + minmax_args);
    max = h->method<MinMaxFn>("MemoryBlock", "MaxJQX" + minmax_args);
  }
};

// Mostly small values near the block's ends, sometimes anything.
int64_t Around(FuzzedDataProvider& in, int64_t size) {
  const int64_t raw = in.ConsumeIntegral<int64_t>();
  // One raw value in eight, those with three zero low bits, passes through as any 61-bit signed
  // number. The shift drops the bits that made this choice.
  if ((raw & 7) == 0) return raw >> 3;
  // The remainder keeps the sign of `raw`, so results run from -(size + 12) to size + 4. With size
  // 10, raw 81 gives 10 % 19 - 4 = 6 and raw -7 gives -1 - 4 = -5. `size` must not be negative, or
  // the modulus could reach zero.
  return (raw >> 3) % (size + 9) - 4;
}

// Only the first source can give a negative factor. Callers must handle that case: the kernel
// check skips it, the method check expects an exception.
double Factor(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return in.ConsumeFloatingPoint<double>();  // any bits, NaN and infinities included
    case 1:
      return in.ConsumeFloatingPointInRange(0.0, 2.0);
    case 2:
      // Quotients of small integers, from 1/300 to 300; two equal draws give exactly 1.0.
      return static_cast<double>(in.ConsumeIntegralInRange(1, 300)) /
             static_cast<double>(in.ConsumeIntegralInRange(1, 300));
    default:
      return in.ConsumeFloatingPointInRange(0.0, 70000.0);
  }
}

// ---------------------------------------------------------------- kernels

void CheckKernels(FuzzedDataProvider& in) {
  // Large enough for the worst placement: ranges start at 200 at most and the longest is 2 * 200
  // bytes, so they end by 600.
  constexpr size_t kArena = 640;
  // Any level of this architecture, or the highest one where the processor
  // lacks it.
  const jqx::simd::LevelList levels = jqx::simd::ArchitectureLevels();
  jqx::simd::Level level = levels.first[in.ConsumeIntegralInRange<size_t>(0, levels.count - 1)];
  if (!jqx::simd::Runs(level)) level = jqx::simd::Detected();
  const auto& scaling = jqx::scaling_internal::ScalingKernelsFor(level);
  const int op = in.ConsumeIntegralInRange(0, 4);
  // Element width in bytes: 1, 2, 4 or 8.
  const unsigned width = 1u << in.ConsumeIntegralInRange(0, 3);  // min/max elements
  // Counts around whole vector steps, or anything.
  size_t n = in.ConsumeIntegralInRange<size_t>(0, 200);
  // Turns n into a multiple of 16 plus 0, 1 or 2, so that vector loops end with no tail or a very
  // short one. For example n = 30 gives 16 * 4 + 2 = 66.
  if (in.ConsumeBool()) n = std::min<size_t>(200, 16 * (n % 13) + n / 13 % 3);
  const size_t a = in.ConsumeIntegralInRange<size_t>(0, 200);
  const size_t b = in.ConsumeIntegralInRange<size_t>(0, 200);
  // The destination anywhere, or just around the start or the end of the
  // source range, where overlaps decide what a later element reads.
  const size_t span = op == 0 ? 2 * n : op == 4 ? n / width * width : n;
  size_t d = in.ConsumeIntegralInRange<size_t>(0, 200);
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 1:
      // Starts the destination 0 to 8 bytes before the end of the source. With a = 10, span = 40
      // and d = 25 this is 50 - 7 = 43. The inner min keeps the unsigned subtraction from
      // wrapping, the outer one keeps the range inside the arena.
      d = std::min<size_t>(200, a + span - std::min<size_t>(a + span, d % 9));
      break;
    case 2:
      // From 8 bytes below the source start to 8 above it: a = 100 and d = 40 give 100 + 6 - 8 =
      // 98. When a is under 8, the lowest start is 0.
      d = std::min<size_t>(200, a + d % 17 - std::min<size_t>(a, 8));
      break;
    default:
      break;
  }
  Bytes start(kArena);
  for (auto& x : start) x = in.ConsumeIntegral<uint8_t>();
  const Flush side = in.ConsumeBool() ? Flush::kStart : Flush::kEnd;
  // The reference works in this full copy of the arena at the original offsets, so overlapping
  // ranges affect it just as they do the kernel.
  Bytes want = start;
  // Each kernel on exact-size guarded copies of its ranges (apart ones each
  // against its own inaccessible page, overlapping ones in one block).
  bool same = true, around = true;
  // Both flags start true and change only here, so a case that breaks out before running a kernel
  // passes the final checks.
  const auto finish = [&](const jqxfuzz::GuardedRanges& g) {
    same = g.Result(start) == want;
    around = g.AroundUntouched();
  };
  switch (op) {
    case 0: {
      const int64_t divisor = in.ConsumeIntegralInRange<int64_t>(-2, 70000);
      // The order of the ranges fixes the indices: g[0] is the source and g[1] the destination.
      jqxfuzz::GuardedRanges g(start, {{a, 2 * n}, {d, n}}, side);
      jqx::sample_width_internal::SampleWidthKernelsFor(level).UShortToByte(g[0], g[1], n, divisor);
      jqx_ref::UShortToByte(want, a, d, n, divisor);
      finish(g);
      break;
    }
    case 1: {
      const int64_t divisor = in.ConsumeIntegral<int64_t>();
      jqxfuzz::GuardedRanges g(start, {{a, n}, {d, 2 * n}}, side);
      jqx::sample_width_internal::SampleWidthKernelsFor(level).ByteToUShort(g[0], g[1], n, divisor);
      jqx_ref::ByteToUShort(want, a, d, n, divisor);
      finish(g);
      break;
    }
    case 2: {
      const double f = Factor(in);
      const int64_t over = in.ConsumeIntegralInRange<int64_t>(-2, 66000);
      // The methods refuse a negative factor before any scaling is expected, so the kernels are
      // not tried with one.
      if (f < 0.0) break;
      jqxfuzz::GuardedRanges g(start, {{a, 2 * n}}, side);
      scaling.ScaleU16(g[0], n, f, over);
      jqx_ref::Scale(&want[a], n, 2, f, over);
      finish(g);
      break;
    }
    case 3: {
      const double f = Factor(in);
      const int64_t over = in.ConsumeIntegralInRange<int64_t>(-2, 300);
      if (f < 0.0) break;
      uint8_t table[256];
      scaling.BuildTable(f, table);
      const auto plan = scaling.PlanBytes(table, f);
      jqxfuzz::GuardedRanges g(start, {{a, 2 * n}}, side);
      // The boolean is drawn only if an arithmetic plan exists, so such factors exercise both
      // routes. Either route must match the same reference call below.
      if (plan.arithmetic && in.ConsumeBool()) {
        scaling.ApplyPlan(g[0], 2 * n, plan, over);
      } else {
        scaling.ScaleU8(g[0], 2 * n, f, over);
      }
      jqx_ref::Scale(&want[a], 2 * n, 1, f, over);
      finish(g);
      break;
    }
    default: {
      const bool is_signed = in.ConsumeBool(), is_max = in.ConsumeBool();
      // Only whole elements take part: n = 30 with width 8 gives 3 elements and 24 bytes.
      const size_t count = n / width, bytes = count * width;
      jqxfuzz::GuardedRanges g(start, {{d, bytes}, {a, bytes}, {b, bytes}}, side);
      jqx::minmax_internal::MinMaxKernelsFor(level).MinMax(g[0], g[1], g[2], count, width,
                                                           is_signed, is_max);
      jqx_ref::MinMax(want, d, a, b, count, width, is_signed, is_max);
      finish(g);
      break;
    }
  }
  Check(same, "kernel differs from the reference");
  Check(around, "kernel wrote beside its ranges");
}

// ---------------------------------------------------------------- methods

// [offset, offset + width * count) inside a block of `size` bytes.
bool Fits(int64_t size, int64_t offset, int64_t count, int64_t width) {
  // Dividing the remaining bytes avoids the overflow that offset + width * count could hit with
  // extreme arguments. With size 10, offset 3 and width 2, 7 / 2 = 3 elements fit and a fourth
  // does not. An offset equal to the size is out of range.
  return offset >= 0 && offset < size && count <= (size - offset) / width;
}

// The clipped receiver range of the scaling and min/max methods; -1 for none.
int64_t Clipped(int64_t size, int64_t offset, int64_t length) {
  // Needs an offset of at least 0. A length of 0 or less means up to the end of the block. With
  // size 10 and offset 4, length 3 gives 3, while lengths 0 and 9 both give 6; offset 10 gives -1.
  int64_t n = length > 0 ? length : size - offset;
  if (n <= 0 || offset >= size) return -1;
  return n > size - offset ? size - offset : n;
}

// Runs one copy between two separate blocks and models it in a single array, source first and
// destination after it, because the reference takes one buffer and two offsets.
void CheckCopy(Methods& m, FuzzedDataProvider& in) {
  const bool narrowing = in.ConsumeBool();
  const Bytes src = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(1, 96));
  // A constant fill is enough here, since the bytes outside the written range must simply keep
  // their value.
  const Bytes dst(in.ConsumeIntegralInRange(1, 96), 0xEE);
  const int64_t so = Around(in, static_cast<int64_t>(src.size()));
  const int64_t dof = Around(in, static_cast<int64_t>(dst.size()));
  const int64_t count = Around(in, 60);
  const int64_t divisor = in.ConsumeIntegralInRange<int64_t>(-1, 70000);
  // The provider returns fewer bytes than asked once the input runs out, possibly none.
  if (src.empty()) return;
  auto s = m.h->guarded_block(src, in.ConsumeBool() ? host::Guard::Before : host::Guard::After);
  auto t = m.h->guarded_block(dst, in.ConsumeBool() ? host::Guard::Before : host::Guard::After);
  (narrowing ? m.to_byte : m.to_ushort)(s, t, so, dof, count, divisor);
  const int64_t in_width = narrowing ? 2 : 1;
  // A count of 0 or less is never refused, whatever the offsets. The widths of the two sides add
  // up to 3, so 3 - in_width is the output width: 1 when narrowing, 2 when widening.
  const bool refused =
      count > 0 && (!Fits(static_cast<int64_t>(src.size()), so, count, in_width) ||
                    !Fits(static_cast<int64_t>(dst.size()), dof, count, 3 - in_width));
  const auto e = m.h->take_exception();
  Check(refused == (e.has_value() && e->cls == "OutOfBoundsException"), "copy refusal");
  Bytes want = src;
  want.insert(want.end(), dst.begin(), dst.end());
  if (!refused && count > 0) {
    // Shifts the destination offset past the source bytes: a 10-byte source and dof = 3 give index
    // 13.
    const size_t n = static_cast<size_t>(count), to = src.size() + static_cast<size_t>(dof);
    if (narrowing) {
      jqx_ref::UShortToByte(want, static_cast<size_t>(so), to, n, divisor);
    } else {
      jqx_ref::ByteToUShort(want, static_cast<size_t>(so), to, n, divisor);
    }
  }
  Check(m.h->bytes(t) == Bytes(want.begin() + static_cast<long>(src.size()), want.end()),
        "copy destination");
  Check(m.h->bytes(s) == src && m.h->balanced(), "copy source or balance");
  m.h->release(s);
  m.h->release(t);
}

void CheckScale(Methods& m, FuzzedDataProvider& in) {
  const bool wide = in.ConsumeBool();
  const double f = Factor(in);
  const Bytes start = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(1, 200));
  if (start.empty()) return;
  const auto size = static_cast<int64_t>(start.size());
  const int64_t offset = Around(in, size), length = Around(in, size);
  const int64_t over = in.ConsumeIntegralInRange<int64_t>(-3, 66000);
  auto mb = m.h->guarded_block(start, in.ConsumeBool() ? host::Guard::Before : host::Guard::After);
  (wide ? m.m16 : m.m8)(mb, f, offset, length, over);
  const auto e = m.h->take_exception();
  // Exactly two arguments cause a refusal, a negative offset or a negative factor. An offset past
  // the end raises nothing and leaves the block unchanged.
  Check(e.has_value() == (offset < 0 || f < 0.0), "scale refusal");
  Bytes want = start;
  const int64_t n = e ? -1 : Clipped(size, offset, length);
  if (n > 0) {
    const size_t width = wide ? 2 : 1;
    // The division drops a trailing partial sample: 7 clipped bytes in wide mode are 3 samples,
    // and the last byte must stay as it was.
    jqx_ref::Scale(&want[static_cast<size_t>(offset)], static_cast<size_t>(n) / width, width, f,
                   over);
  }
  Check(m.h->bytes(mb) == want && m.h->balanced(), "scaled bytes or balance");
  m.h->release(mb);
}

void CheckMinMax(Methods& m, FuzzedDataProvider& in) {
  const bool is_max = in.ConsumeBool(), is_signed = in.ConsumeBool();
  // Half the draws are a supported size of 8, 16, 32 or 64 bits; the rest range over -8 to 72 and
  // mostly hit unsupported ones.
  const int64_t bits = in.ConsumeBool() ? int64_t{8} << in.ConsumeIntegralInRange(0, 3)
                                        : in.ConsumeIntegralInRange<int64_t>(-8, 72);
  const Bytes start = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(1, 200));
  if (start.empty()) return;
  const auto size = static_cast<int64_t>(start.size());
  const int64_t offset = Around(in, size), length = Around(in, size);
  // The sign test comes first because Clipped requires a non-negative offset.
  const int64_t n = offset < 0 ? -1 : Clipped(size, offset, length);
  // Sources exactly as long as the range reads, against an inaccessible page.
  const size_t span = n > 0 ? static_cast<size_t>(n) : 1;
  Bytes first(span), second(span);
  for (auto& x : first) x = in.ConsumeIntegral<uint8_t>();
  for (auto& x : second) x = in.ConsumeIntegral<uint8_t>();
  auto mb = m.h->guarded_block(start);
  auto ba = m.h->guarded_block(first), bb = m.h->guarded_block(second);
  // The method receives bare pointers, so `ba` and `bb` are held until after the call and the
  // comparison.
  void* pa = m.h->data(ba);
  void* pb = m.h->data(bb);
  const bool r = (is_max ? m.max : m.min)(mb, pa, pb, bits, is_signed, offset, length);
  const bool supported = bits == 8 || bits == 16 || bits == 32 || bits == 64;
  const auto e = m.h->take_exception();
  Check(e.has_value() == (offset < 0), "min/max refusal");
  // An empty range still returns true if the size is supported. An unsupported size returns false
  // without an exception.
  Check(r == (!e && supported), "min/max result");
  Bytes want = start;
  if (r && n > 0) {
    const size_t w = static_cast<size_t>(bits / 8), o = static_cast<size_t>(offset);
    // Lays receiver, first and second source end to end, so the sources begin at start.size() and
    // start.size() + span. Only the receiver's part is copied back into `want`.
    Bytes arena = start;
    arena.insert(arena.end(), first.begin(), first.end());
    arena.insert(arena.end(), second.begin(), second.end());
    jqx_ref::MinMax(arena, o, start.size(), start.size() + span, static_cast<size_t>(n) / w, w,
                    is_signed, is_max);
    want.assign(arena.begin(), arena.begin() + static_cast<long>(start.size()));
  }
  Check(m.h->bytes(mb) == want && m.h->balanced(), "min/max bytes or balance");
  m.h->release(mb);
  m.h->release(ba);
  m.h->release(bb);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and kept for the life of the process, so the host is loaded once.
  // Each check therefore releases the blocks it created.
  static Methods m;
  FuzzedDataProvider in(data, size);
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      CheckKernels(in);
      break;
    case 1:
      CheckCopy(m, in);
      break;
    case 2:
      CheckScale(m, in);
      break;
    default:
      CheckMinMax(m, in);
      break;
  }
  return 0;
}
