// Differential fuzzer for the pixel and signal kernels. Invariants, at every
// processor level the pixel kernels dispatch on:
// - ReplaceKey with the bounds of KeyBounds, and FourthFromSum, leave exactly
//   the bytes of the per-pixel rules, and nothing outside their run changes;
// - PixelCount never counts a pixel reaching past a block of known size;
// - SweepTable gives the entry-by-entry rule's bits;
// - both conversions give the ascending loop's bits, also in place and when
//   the arrays overlap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "extensions/numeric/pixels_internal.h"
#include "extensions/numeric/sweep_polar_internal.h"
#include "fuzz/fuzz_support.h"
#include "reference/pixels_reference.h"
#include "simd/level.h"

namespace {

struct Input {
  const uint8_t* p;
  size_t n;
  template <class T>
  T take() {
    T v{};
    const size_t k = n < sizeof v ? n : sizeof v;
    std::memcpy(&v, p, k);
    p += k;
    n -= k;
    return v;
  }
};

void Check(bool ok) {
  if (!ok) std::abort();
}

// The arrays equal bit for bit, except that two NaNs among the n written
// floats from `at` are equal: which NaN a product of two NaNs gives depends on
// the operand order the compiler picks.
bool SameFloats(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t at, size_t n) {
  std::vector<uint8_t> x = a, y = b;
  for (size_t i = at; i + 4 <= at + 4 * n; i += 4) {
    float u, v;
    std::memcpy(&u, &x[i], 4);
    std::memcpy(&v, &y[i], 4);
    if (u != u && v != v) std::memcpy(&x[i], &y[i], 4);
  }
  return x == y;
}

void FuzzPixels(Input& in, bool sums, jqx::simd::Level level) {
  const uint8_t align_byte = in.take<uint8_t>();
  const size_t align = align_byte % 64;
  const Flush side = align_byte & 0x40 ? Flush::kStart : Flush::kEnd;
  int64_t byte_max = 0, key[4] = {}, dest[4] = {};
  uint8_t flags = 0;
  double tolerance = 0;
  if (sums) {
    byte_max = in.take<int16_t>();
    flags = in.take<uint8_t>();
  } else {
    for (auto& k : key) k = in.take<int16_t>();
    for (auto& d : dest) d = in.take<int16_t>();
    tolerance = in.take<double>();
  }
  const size_t pixels = in.n / 4;
  const std::vector<uint8_t> start(in.p, in.p + 4 * pixels);
  // The pixels start `align` bytes past a multiple of 64, their end as near
  // an inaccessible page as that allows (or their start right after one).
  jqxfuzz::GuardedRanges got(start, {{0, 4 * pixels}}, side, align);
  std::vector<uint8_t> want = start;
  uint8_t* g = got[0];
  uint8_t* w = want.data();
  if (sums) {
    jqx::pixels_internal::PixelKernelsFor(level).fourth_from_sum(g, pixels, flags & 1, byte_max,
                                                                 flags & 2);
    jqx_ref::FourthFromSum(w, pixels, flags & 1, byte_max, flags & 2);
  } else {
    uint8_t lo[4], hi[4];
    const uint8_t db[4] = {static_cast<uint8_t>(dest[0]), static_cast<uint8_t>(dest[1]),
                           static_cast<uint8_t>(dest[2]), static_cast<uint8_t>(dest[3])};
    if (jqx::pixels_internal::KeyBounds(key, tolerance, lo, hi))
      jqx::pixels_internal::PixelKernelsFor(level).replace_key(g, pixels, lo, hi, db);
    jqx_ref::ReplaceKey(w, pixels, key, dest, tolerance);
  }
  Check(got.Result(start) == want && got.AroundUntouched());
}

void FuzzPixelCount(Input& in) {
  const int64_t size = in.take<int64_t>();
  const int64_t offset = in.take<int64_t>() & INT64_MAX;
  const int64_t length = in.take<int64_t>();
  if (size < 0) return;
  const size_t n = jqx::pixels_internal::PixelCount(size, offset, length);
  if (size > 0 && n > 0)
    Check(offset <= size - 4 && static_cast<int64_t>(n) <= (size - offset) / 4);
}

void FuzzSweep(Input& in) {
  const int64_t lw1 = in.take<int32_t>();
  const int64_t lw2 = in.take<int32_t>();
  const double per_unit = in.take<double>();
  const size_t n = in.take<uint8_t>() % 96;
  const uint8_t align_byte = in.take<uint8_t>();
  const size_t align = align_byte % 16;
  const Flush side = align_byte & 0x10 ? Flush::kStart : Flush::kEnd;
  const std::vector<uint8_t> start(8 * n, 0x3C);
  jqxfuzz::GuardedRanges got(start, {{0, 8 * n}}, side, align);
  std::vector<uint8_t> want = start;
  jqx::sweep_polar_internal::SweepTable(got[0], n, lw1, lw2, per_unit);
  jqx_ref::SweepTable(want.data(), n, lw1, lw2, per_unit);
  Check(got.Result(start) == want && got.AroundUntouched());
}

void FuzzConversion(Input& in, bool to_cartesian) {
  const uint8_t shift_byte = in.take<uint8_t>();
  const int shift = static_cast<int>(shift_byte % 97) - 48;  // receiver against source
  const Flush side = shift_byte / 97 == 1 ? Flush::kStart : Flush::kEnd;
  const size_t n = in.n / 8;
  // Source at 48, receiver at 48 + shift, on guarded pages: in one block
  // where they overlap.
  std::vector<uint8_t> start(48 + 8 * n + 48, 0);
  std::memcpy(start.data() + 48, in.p, 8 * n);
  const size_t to = static_cast<size_t>(48 + shift);
  jqxfuzz::GuardedRanges g(start, {{to, 8 * n}, {48, 8 * n}}, side);
  std::vector<uint8_t> want = start;
  auto kernel = to_cartesian ? jqx::sweep_polar_internal::PolarToCartesian
                             : jqx::sweep_polar_internal::CartesianToPolar;
  auto reference = to_cartesian ? jqx_ref::PolarToCartesian : jqx_ref::CartesianToPolar;
  kernel(g[0], g[1], n);
  const std::vector<uint8_t> got = g.Result(start);
  Check(g.AroundUntouched());
  if (shift > 0 && static_cast<size_t>(shift) < 8 * n) {
    // A receiver just above its source reads results of earlier entries, so
    // a NaN's payload (see SameFloats) feeds into later values: compare with
    // the kernel taken one entry at a time, the order the pairs must keep.
    for (size_t i = 0; i < n; ++i) kernel(want.data() + to + 8 * i, want.data() + 48 + 8 * i, 1);
    Check(got == want);
    return;
  }
  reference(want.data() + to, want.data() + 48, n);
  Check(SameFloats(got, want, to, 2 * n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const uint8_t head = in.take<uint8_t>();
  // Any level of this architecture, or the highest one where the processor
  // lacks it.
  const jqx::simd::LevelList levels = jqx::simd::ArchitectureLevels();
  jqx::simd::Level level = levels.first[(head >> 4) % levels.count];
  if (!jqx::simd::Runs(level)) level = jqx::simd::Detected();
  switch (head % 6) {
    case 0:
      FuzzPixels(in, false, level);
      break;
    case 1:
      FuzzPixels(in, true, level);
      break;
    case 2:
      FuzzPixelCount(in);
      break;
    case 3:
      FuzzSweep(in);
      break;
    case 4:
      FuzzConversion(in, true);
      break;
    default:
      FuzzConversion(in, false);
      break;
  }
  return 0;
}
