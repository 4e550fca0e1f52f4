// Logarithmic sweep table and polar/cartesian conversion of float pairs.
#include "extensions/numeric/sweep_polar.h"

#include <cstring>

#include "extensions/numeric/sweep_polar_internal.h"
#include "frame/errors.h"
#include "frame/glue.h"
#include "frame/maths.h"

namespace jqx::sweep_polar_internal {
namespace {

constexpr double kTwoPi = 6.28318530718;        // 2 pi to eleven decimals, as the table has it
constexpr double kTimeScale = 100.53096491488;  // 16 * kTwoPi
constexpr float kAmplitude = 0.944f;

inline void LoadPair(const uint8_t* p, float* a, float* b) {
  std::memcpy(a, p, 4);
  std::memcpy(b, p + 4, 4);
}
inline void StorePair(uint8_t* p, float a, float b) {
  std::memcpy(p, &a, 4);
  std::memcpy(p + 4, &b, 4);
}

struct Sweep {
  double r;  // ln(lw2 / lw1)
  double k;  // phase scale
  double per_unit;
};

// The single-precision steps of one entry, from the double product R * t.
inline float SweepSample(const Sweep& w, float rt) {
  const float e = maths::exp(rt) - 1.0f;
  const float phase = static_cast<float>(static_cast<double>(e) * w.k);
  return maths::sin(phase) * kAmplitude;
}

inline void SweepEntry(const Sweep& w, uint8_t* out, size_t i) {
  const double t = static_cast<double>(i) / w.per_unit;
  StorePair(out + 8 * i, SweepSample(w, static_cast<float>(w.r * t)),
            static_cast<float>(t * kTimeScale));
}

// The exponential and the sine dominate and are library calls per value, so
// the pairs stay scalar: packed double steps measured no faster.
void SweepPairs(const Sweep& w, uint8_t* out, size_t n) {
  size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const double t0 = static_cast<double>(i) / w.per_unit;
    const double t1 = static_cast<double>(i + 1) / w.per_unit;
    const float s0 = SweepSample(w, static_cast<float>(w.r * t0));
    const float s1 = SweepSample(w, static_cast<float>(w.r * t1));
    const float v[4] = {s0, static_cast<float>(t0 * kTimeScale), s1,
                        static_cast<float>(t1 * kTimeScale)};
    std::memcpy(out + 8 * i, v, sizeof v);
  }
  if (i < n) SweepEntry(w, out, i);
}

inline void PolarEntry(uint8_t* dst, const uint8_t* src) {
  float r, theta, s, c;
  LoadPair(src, &r, &theta);
  maths::sincos(theta, &s, &c);
  StorePair(dst, r * c, r * s);
}

inline void CartesianEntry(uint8_t* dst, const uint8_t* src) {
  float x, y;
  LoadPair(src, &x, &y);
  StorePair(dst, maths::sqrt(x * x + y * y), maths::atan2(y, x));
}

// Two entries per step read both before writing either; that matches the
// entry-by-entry loop unless dst lies above src inside the source array, where
// an entry's result lands on source bytes of a later entry.
inline bool PairsSafe(const uint8_t* dst, const uint8_t* src, size_t n) {
  const uintptr_t d = reinterpret_cast<uintptr_t>(dst);
  const uintptr_t s = reinterpret_cast<uintptr_t>(src);
  return d <= s || d - s >= 8 * n;
}

template <void (*Entry)(uint8_t*, const uint8_t*)>
void Convert(uint8_t* dst, const uint8_t* src, size_t n) {
  size_t i = 0;
  if (PairsSafe(dst, src, n)) {
    for (; i + 2 <= n; i += 2) {
      uint8_t in[16];
      std::memcpy(in, src + 8 * i, 16);
      uint8_t res[16];
      Entry(res, in);
      Entry(res + 8, in + 8);
      std::memcpy(dst + 8 * i, res, 16);
    }
  }
  for (; i < n; ++i) Entry(dst + 8 * i, src + 8 * i);
}

}  // namespace

size_t EntriesFit(int64_t size, int64_t offset, int64_t z) {
  if (size <= 0) return static_cast<size_t>(z);
  if (offset < 0 || offset >= size) return 0;
  const int64_t fit = (size - offset) / 8;
  return static_cast<size_t>(z < fit ? z : fit);
}

void SweepTable(uint8_t* out, size_t n, int64_t lw1, int64_t lw2, double per_unit) {
  Sweep w;
  w.r = maths::log(static_cast<double>(lw2) / static_cast<double>(lw1));
  w.k = (static_cast<double>(lw1) * kTwoPi) / w.r;
  w.per_unit = per_unit;
  SweepPairs(w, out, n);
}

void PolarToCartesian(uint8_t* dst, const uint8_t* src, size_t n) {
  Convert<PolarEntry>(dst, src, n);
}

void CartesianToPolar(uint8_t* dst, const uint8_t* src, size_t n) {
  Convert<CartesianEntry>(dst, src, n);
}

}  // namespace jqx::sweep_polar_internal

namespace {

namespace sp = jqx::sweep_polar_internal;

// The receiver's array and the source's, both of n entries that fit their
// blocks; false when nothing is to be done.
bool ConversionArrays(REALmemoryBlock mb, int64_t offsetByte, int64_t z, REALmemoryBlock source,
                      uint8_t** dst, const uint8_t** src, size_t* n) {
  if (mb == nullptr) {
    RaiseException("NilObjectException", "memoryblock is nil");
    return false;
  }
  if (source == nullptr) return false;
  auto* a = static_cast<uint8_t*>(REALMemoryBlockGetPtr(mb));
  auto* s = static_cast<const uint8_t*>(REALMemoryBlockGetPtr(source));
  if (z <= 0 || a == nullptr || s == nullptr) return false;
  const size_t fit_dst = sp::EntriesFit(REALMemoryBlockGetSize(mb), offsetByte, z);
  const size_t fit_src = sp::EntriesFit(REALMemoryBlockGetSize(source), 0, z);
  *n = fit_dst < fit_src ? fit_dst : fit_src;
  if (*n == 0) return false;  // also keeps a + offsetByte from pointing anywhere
  *dst = a + offsetByte;
  *src = s;
  return true;
}

}  // namespace

void CalcLogSweepTable(REALmemoryBlock mb, int64_t offsetByte, int64_t z, int64_t lw1, int64_t lw2,
                       double t) {
  if (mb == nullptr) {
    RaiseException("NilObjectException", "memoryblock is nil");
    return;
  }
  auto* a = static_cast<uint8_t*>(REALMemoryBlockGetPtr(mb));
  if (z <= 0 || a == nullptr) return;
  const size_t n = sp::EntriesFit(REALMemoryBlockGetSize(mb), offsetByte, z);
  if (n == 0) return;
  sp::SweepTable(a + offsetByte, n, lw1, lw2, t);
}

void ConvertPolarToCartesian(REALmemoryBlock mb, int64_t offsetByte, int64_t z,
                             REALmemoryBlock polarData) {
  uint8_t* dst;
  const uint8_t* src;
  size_t n;
  if (ConversionArrays(mb, offsetByte, z, polarData, &dst, &src, &n))
    sp::PolarToCartesian(dst, src, n);
}

void ConvertCartesianToPolar(REALmemoryBlock mb, int64_t offsetByte, int64_t z,
                             REALmemoryBlock cartesianData) {
  uint8_t* dst;
  const uint8_t* src;
  size_t n;
  if (ConversionArrays(mb, offsetByte, z, cartesianData, &dst, &src, &n))
    sp::CartesianToPolar(dst, src, n);
}
