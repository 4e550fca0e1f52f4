// Kernels behind the scaling methods, on plain pointers and counts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jqx::scaling_internal {

// Replaces each of the `count` 16-bit elements at p (any alignment) that is
// above `over` (every element when `over` is negative) by v * factor in double
// precision, truncated, at most 65535. factor is at least 0 (or -0.0); an
// element whose product is not a number (any, for a factor that is not a
// number) keeps its value.
void ScaleU16(uint8_t* p, size_t count, double factor, int64_t over);

// Entry v: v * factor in double precision, truncated, at most 255; v itself
// where the product is not a number.
void BuildTable(double factor, uint8_t table[256]);

// Replaces each of the n bytes at p that is above `over` (every byte when
// `over` is negative) by its entry in BuildTable(factor).
void ScaleU8(uint8_t* p, size_t n, double factor, int64_t over);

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
BytePlan PlanBytes(const uint8_t table[256], double factor);

// ScaleU8's arithmetic path: each of the n bytes at p above `over` (every
// byte for a negative `over`) becomes min(255, (b * multiplier) >> shift), or
// its patch. Needs plan.arithmetic.
void ApplyPlan(uint8_t* p, size_t n, const BytePlan& plan, int64_t over);

}  // namespace jqx::scaling_internal
