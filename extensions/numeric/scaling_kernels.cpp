// The scaling kernels' common front, their portable forms, the byte plan,
// and the choice of table.
#include <cmath>
#include <cstring>

#include "extensions/numeric/scaling_internal.h"
#include "simd/dispatch.h"

namespace jqx::scaling_internal {
namespace {

// ---------------------------------------------------------------- 16 bits
// The factor reaching the loops lies in [0, 65536]: from 65536 on every
// non-zero element saturates, so larger factors (and infinity, whose product
// with 0 has no value) behave exactly like 65536. Products then stay finite
// and every conversion is defined.

template <bool kSaturate, bool kThreshold>
void Scale16Portable(uint8_t* p, size_t count, double f, uint16_t over) {
  Scale16Tail<kSaturate, kThreshold>(p, 0, count, f, over);
}

// ---------------------------------------------------------------- 8 bits
// The table's factor is taken into [0, 256]; from 256 on every non-zero
// byte saturates, as with the factor itself.

// Below these many bytes the plan, and without one the table, costs more
// than each byte scaled for itself.
constexpr size_t kPlanFrom = 512;
constexpr size_t kPortableTableFrom = 128;

inline double TableFactor(double factor) {
  return factor > 0.0 ? (factor < 256.0 ? factor : 256.0) : 0.0;
}

void BuildTablePortable(double f, uint8_t table[256]) {
  for (unsigned v = 0; v < 256; ++v) table[v] = ScaledByte(v, f);
}

template <bool kThreshold>
void DirectPortable(uint8_t* p, size_t n, double f, uint8_t over) {
  ScaleBytesTail<kThreshold>(p, 0, n, f, over);
}

template <bool kThreshold>
void ApplyPortable(uint8_t* p, size_t n, const BytePlan& plan, uint8_t over) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t v = p[i];
    if (kThreshold && v <= over) continue;
    const uint64_t h = (uint64_t{v} * plan.multiplier) >> plan.shift;
    uint8_t r = h > 255 ? uint8_t{255} : static_cast<uint8_t>(h);
    for (int k = 0; k < plan.patches; ++k) {
      if (v == plan.patch_at[k]) r = plan.patch_value[k];
    }
    p[i] = r;
  }
}

void TableBytes(uint8_t* p, size_t n, const uint8_t table[256], int64_t over) {
  uint8_t t[256];
  std::memcpy(t, table, sizeof t);
  // Bytes at or below the threshold map to themselves.
  for (int64_t v = 0; v <= over && v < 256; ++v) t[v] = static_cast<uint8_t>(v);
  for (size_t i = 0; i < n; ++i) p[i] = t[p[i]];
}

// The plan of one multiplier: the entries where it misses the table are
// patched; no plan when they are more than a plan holds.
BytePlan PlanWith(const ScalingKernels& k, const uint8_t table[256], uint32_t multiplier,
                  unsigned shift) {
  BytePlan plan;
  plan.multiplier = multiplier;
  plan.shift = shift;
  plan.arithmetic = true;
  uint8_t got[256];
  for (int v = 0; v < 256; ++v) got[v] = static_cast<uint8_t>(v);
  k.apply[false](got, sizeof got, plan, 0);
  // Eight entries a step: most steps have no miss.
  for (int v0 = 0; v0 < 256; v0 += 8) {
    uint64_t a, b;
    std::memcpy(&a, got + v0, sizeof a);
    std::memcpy(&b, table + v0, sizeof b);
    if (a == b) continue;
    for (int v = v0; v < v0 + 8; ++v) {
      if (got[v] == table[v]) continue;
      if (plan.patches == BytePlan::kMaxPatches) return BytePlan{};
      plan.patch_at[plan.patches] = static_cast<uint8_t>(v);
      plan.patch_value[plan.patches] = table[v];
      ++plan.patches;
    }
  }
  return plan;
}

constexpr ScalingKernels kPortable = {
    .scale16 = {{&Scale16Portable<false, false>, &Scale16Portable<false, true>},
                {&Scale16Portable<true, false>, &Scale16Portable<true, true>}},
    .build_table = &BuildTablePortable,
    .apply = {&ApplyPortable<false>, &ApplyPortable<true>},
    .direct = {&DirectPortable<false>, &DirectPortable<true>},
    .plans = false,
};

}  // namespace

void ScalingKernels::ScaleU16(uint8_t* p, size_t count, double factor, int64_t over) const {
  if (count == 0 || std::isnan(factor) || over >= 65535) return;
  const double f = factor < 65536.0 ? factor : 65536.0;
  if (f == 1.0) return;
  const bool threshold = over >= 0;
  scale16[f >= 1.0][threshold](p, count, f, threshold ? static_cast<uint16_t>(over) : 0);
}

void ScalingKernels::BuildTable(double factor, uint8_t table[256]) const {
  if (std::isnan(factor)) {
    for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(v);
    return;
  }
  build_table(TableFactor(factor), table);
}

BytePlan ScalingKernels::PlanBytes(const uint8_t table[256], double factor) const {
  if (std::isnan(factor)) return BytePlan{};
  const double f = TableFactor(factor);
  // The finest step whose multiplier stays below 2^22. Rounded up, products
  // that land on an integer are not cut below it; rounded down, products of
  // a factor stored just below a fraction (15/13 at multiples of 13) stay
  // below the integer as they do in double precision. The one with fewer
  // misses wins.
  // Halving is exact here, so `scaled` is f * 2^shift throughout.
  constexpr double kLimit = (1u << 22) - 1;
  int shift = 31;
  double scaled = f * 2147483648.0;
  while (shift > 0 && scaled > kLimit) {
    scaled *= 0.5;
    --shift;
  }
  const double up = std::ceil(scaled);
  if (up > kLimit) return BytePlan{};
  const auto s = static_cast<unsigned>(shift);
  const BytePlan ceiled = PlanWith(*this, table, static_cast<uint32_t>(up), s);
  if (ceiled.arithmetic && ceiled.patches == 0) return ceiled;
  const BytePlan floored = PlanWith(*this, table, static_cast<uint32_t>(std::floor(scaled)), s);
  if (!floored.arithmetic) return ceiled;
  if (!ceiled.arithmetic) return floored;
  return floored.patches < ceiled.patches ? floored : ceiled;
}

void ScalingKernels::ApplyPlan(uint8_t* p, size_t n, const BytePlan& plan, int64_t over) const {
  if (over >= 255) return;
  if (over >= 0) return apply[true](p, n, plan, static_cast<uint8_t>(over));
  apply[false](p, n, plan, 0);
}

void ScalingKernels::ScaleU8(uint8_t* p, size_t n, double factor, int64_t over) const {
  if (n == 0 || over >= 255 || std::isnan(factor)) return;
  // A byte through doubles costs about twice a lookup; the table costs about
  // 256 of those bytes to build.
  if (n < (plans ? kPlanFrom : kPortableTableFrom)) {
    const bool threshold = over >= 0;
    return direct[threshold](p, n, TableFactor(factor), threshold ? static_cast<uint8_t>(over) : 0);
  }
  uint8_t table[256];
  BuildTable(factor, table);
  if (plans) {
    const BytePlan plan = PlanBytes(table, factor);
    if (plan.arithmetic) return ApplyPlan(p, n, plan, over);
  }
  TableBytes(p, n, table, over);
}

const ScalingKernels& ScalingKernelsFor(simd::Level level) {
  return simd::PickTable(level, &ScalingVectorKernels, kPortable);
}

const simd::ChosenTable<ScalingKernels> gScalings(&ScalingKernelsFor);

}  // namespace jqx::scaling_internal
