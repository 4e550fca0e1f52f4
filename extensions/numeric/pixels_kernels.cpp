// The portable colour key and channel sums, the pixel range and key bounds,
// and the choice of table.
#include <cmath>
#include <cstring>

#include "extensions/numeric/pixels_internal.h"
#include "simd/dispatch.h"

namespace jqx::pixels_internal {

size_t PixelCount(int64_t size, int64_t offset, int64_t length) {
  const int64_t range = length > 0 ? length : size - offset;
  if (range <= 0) return 0;
  int64_t pixels = range / 4 + (range % 4 != 0);
  if (size > 0) {
    if (offset >= size) return 0;
    const int64_t fit = (size - offset) / 4;
    if (pixels > fit) pixels = fit;
  }
  return static_cast<size_t>(pixels);
}

bool KeyBounds(const int64_t key[4], double tolerance, uint8_t lo[4], uint8_t hi[4]) {
  for (int c = 0; c < 4; ++c) {
    const double k = static_cast<double>(key[c]);
    const double l = k * (1.0 - tolerance);
    const double h = k * (1.0 + tolerance);
    if (std::isnan(l) || std::isnan(h)) return false;
    // A byte b satisfies trunc(l) <= b <= trunc(h). Only the part of each
    // bound that can meet a byte is converted, so no conversion leaves the
    // range of its integer type.
    if (l >= 256.0 || h <= -1.0) return false;
    const int lower = l < 0.0 ? 0 : static_cast<int>(l);
    const int upper = h >= 255.0 ? 255 : static_cast<int>(h);
    if (lower > upper) return false;
    lo[c] = static_cast<uint8_t>(lower);
    hi[c] = static_cast<uint8_t>(upper);
  }
  return true;
}

void ReplaceKeyPortable(uint8_t* p, size_t n, const uint8_t lo[4], const uint8_t hi[4],
                        const uint8_t dest[4]) {
  for (size_t i = 0; i < n; ++i, p += 4) {
    bool match = true;
    for (int c = 0; c < 4; ++c) match = match && p[c] >= lo[c] && p[c] <= hi[c];
    if (match) std::memcpy(p, dest, 4);
  }
}

namespace {

// The new byte 3 for every possible sum (0 .. 1020).
struct SumTable {
  uint8_t value[1021];
};

SumTable MakeSumTable(int64_t byte_max, bool with_sum0) {
  SumTable t;
  for (int64_t s = 0; s <= 1020; ++s) {
    int64_t v = 0;
    if (!(with_sum0 && s == 0) && s < byte_max) v = byte_max - s > 255 ? 255 : byte_max - s;
    t.value[s] = static_cast<uint8_t>(v);
  }
  return t;
}

void FourthFromSumPortable(uint8_t* p, size_t n, bool with_byte3, int64_t byte_max,
                           bool with_sum0) {
  const SumTable t = MakeSumTable(byte_max, with_sum0);
  for (size_t i = 0; i < n; ++i, p += 4) {
    const int s = p[0] + p[1] + p[2] + (with_byte3 ? p[3] : 0);
    p[3] = t.value[s];
  }
}

const PixelKernels kPortable = {
    .replace_key = &ReplaceKeyPortable,
    .fourth_from_sum = &FourthFromSumPortable,
};

}  // namespace

const PixelKernels& PixelKernelsFor(simd::Level level) {
  return simd::PickTable(level, &PixelVectorKernels, kPortable);
}

const simd::ChosenTable<PixelKernels> gPixels(&PixelKernelsFor);

}  // namespace jqx::pixels_internal
