// Kernels behind the scaling methods, on plain pointers and counts. No host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "simd/dispatch.h"
#include "simd/level.h"
#include "simd/scalar.h"
#include "simd/target.h"

namespace jqx::scaling_internal {

// How ScaleU8 produces the table's entries. Most tables are exactly
// min(255, (v * multiplier) >> shift) for every v, up to a few entries that
// are patched; the others are looked up.
struct BytePlan {
  static constexpr int kMaxPatches = 8;
  bool arithmetic = false;
  uint32_t multiplier = 0;  // below 2^22
  unsigned shift = 0;
  int patches = 0;
  uint8_t patch_at[kMaxPatches] = {};
  uint8_t patch_value[kMaxPatches] = {};
};

// The loops behind the entry points below. 16 bits: the factor lies in
// [0, 65536]; kSaturate stops products at 65535, kThreshold keeps elements
// at or below `over`. 8 bits: the table's factor lies in [0, 256]; the plan's
// loop keeps bytes at or below `over` with kThreshold.
using Scale16Fn = void (*)(uint8_t* p, size_t count, double factor, uint16_t over);
using ApplyFn = void (*)(uint8_t* p, size_t n, const BytePlan& plan, uint8_t over);
// Each of the n bytes at p (above `over` with kThreshold) replaced by its
// entry in the table of `factor`, a table factor in [0, 256], computed
// for the byte itself: below a few hundred bytes that costs less than
// building the table.
using DirectFn = void (*)(uint8_t* p, size_t n, double factor, uint8_t over);

struct ScalingKernels {
  Scale16Fn scale16[2][2];  // by kSaturate, then kThreshold
  void (*build_table)(double factor, uint8_t table[256]);
  ApplyFn apply[2];    // by kThreshold
  DirectFn direct[2];  // by kThreshold
  // Whether ScaleU8 takes the plan on long ranges (the vector tables do).
  bool plans;

  // Replaces each of the `count` 16-bit elements at p (any alignment) that
  // is above `over` (every element when `over` is negative) by v * factor in
  // double precision, truncated, at most 65535. factor is at least 0 (or
  // -0.0); an element whose product is not a number (any, for a factor that
  // is not a number) keeps its value.
  void ScaleU16(uint8_t* p, size_t count, double factor, int64_t over) const;

  // Entry v: v * factor in double precision, truncated, at most 255; v
  // itself where the product is not a number.
  void BuildTable(double factor, uint8_t table[256]) const;

  // The plan for BuildTable(factor)'s table, or one that is not arithmetic.
  BytePlan PlanBytes(const uint8_t table[256], double factor) const;

  // ScaleU8's arithmetic path: each of the n bytes at p above `over` (every
  // byte for a negative `over`) becomes min(255, (b * multiplier) >> shift),
  // or its patch. Needs plan.arithmetic.
  void ApplyPlan(uint8_t* p, size_t n, const BytePlan& plan, int64_t over) const;

  // Replaces each of the n bytes at p that is above `over` (every byte when
  // `over` is negative) by its entry in BuildTable(factor).
  void ScaleU8(uint8_t* p, size_t n, double factor, int64_t over) const;
};

// The table of a level this processor runs.
const ScalingKernels& ScalingKernelsFor(simd::Level level);
// The table of simd::Chosen(), settled while the library loads.
extern JQX_LOCAL const simd::ChosenTable<ScalingKernels> gScalings;
inline const ScalingKernels& Scalings() { return *gScalings; }

inline void ScaleU16(uint8_t* p, size_t count, double factor, int64_t over) {
  Scalings().ScaleU16(p, count, factor, over);
}
inline void ScaleU8(uint8_t* p, size_t n, double factor, int64_t over) {
  Scalings().ScaleU8(p, n, factor, over);
}

template <bool kSaturate>
inline uint16_t Scaled16(uint16_t v, double f) {
  const double p = v * f;
  if (kSaturate && p >= 65535.0) return 65535;
  return static_cast<uint16_t>(p);
}

// The table's entry for byte v: v * f truncated, at most 255, for a table
// factor f.
inline uint8_t ScaledByte(unsigned v, double f) {
  const double p = v * f;
  return p >= 255.0 ? uint8_t{255} : static_cast<uint8_t>(p);
}

// Bytes [i, n) by ScaledByte one at a time: the portable direct form and the
// vector forms' short ranges.
template <bool kThreshold>
inline void ScaleBytesTail(uint8_t* p, size_t i, size_t n, double f, uint8_t over) {
  for (; i < n; ++i) {
    const uint8_t v = p[i];
    if (!kThreshold || v > over) p[i] = ScaledByte(v, f);
    JQX_KEEP_SCALAR(i);
  }
}

// Elements [i, count) one at a time: the portable form and the vector forms'
// tails.
template <bool kSaturate, bool kThreshold>
inline void Scale16Tail(uint8_t* p, size_t i, size_t count, double f, uint16_t over) {
  for (; i < count; ++i) {
    const uint16_t v = simd::Load16(p + 2 * i);
    if (!kThreshold || v > over) simd::Store16(p + 2 * i, Scaled16<kSaturate>(v, f));
  }
}

// The pairs (b << 7, b) against (multiplier >> 7, multiplier & 127) make a
// multiply-add of 16-bit pairs yield b * multiplier in 32 bits; every factor
// stays below 2^15 so the signed multiply is exact.
inline int32_t MaddPair(uint32_t multiplier) {
  return static_cast<int32_t>((multiplier >> 7) | ((multiplier & 127u) << 16));
}

// The vector tables this architecture has (the entry files'), or nullptr.
const ScalingKernels* ScalingVectorKernels(simd::Level level);

}  // namespace jqx::scaling_internal
