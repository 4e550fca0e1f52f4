// Scaling unsigned 8- and 16-bit elements in place by a factor, saturating.
#include "extensions/numeric/scaling.h"

#include <cmath>
#include <cstring>

#include "extensions/numeric/receiver_range.h"
#include "extensions/numeric/scaling_internal.h"
#include "frame/errors.h"
#include "frame/marshal.h"
#include "plugin/cpu.h"
#include "plugin/simd.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace jqx::scaling_internal {
namespace {

using jqx::simd::Load16;
using jqx::simd::Store16;

// ---------------------------------------------------------------- 16 bits
// The factor reaching these loops lies in [0, 65536]: from 65536 on every
// non-zero element saturates, so larger factors (and infinity, whose product
// with 0 has no value) behave exactly like 65536. Products then stay finite
// and every conversion is defined.

template <bool kSaturate>
inline uint16_t Scaled16(uint16_t v, double f) {
  const double p = v * f;
  if (kSaturate && p >= 65535.0) return 65535;
  return static_cast<uint16_t>(p);
}

template <bool kSaturate, bool kThreshold>
void Scale16Tail(uint8_t* p, size_t i, size_t count, double f, uint16_t over) {
  for (; i < count; ++i) {
    const uint16_t v = Load16(p + 2 * i);
    if (!kThreshold || v > over) Store16(p + 2 * i, Scaled16<kSaturate>(v, f));
  }
}

#if defined(__x86_64__)

using jqx::simd::Load128;
using jqx::simd::Load256;
using jqx::simd::Store128;
using jqx::simd::Store256;

// Two products from the low two 32-bit lanes of q, truncated.
template <bool kSaturate>
inline __m128i Scale2Sse2(__m128i q, __m128d f, __m128d top) {
  __m128d d = _mm_mul_pd(_mm_cvtepi32_pd(q), f);
  if (kSaturate) d = _mm_min_pd(d, top);
  return _mm_cvttpd_epi32(d);
}

template <bool kSaturate>
inline __m128i Scale8Sse2(__m128i x, __m128d f, __m128d top) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_unpacklo_epi16(x, zero), hi = _mm_unpackhi_epi16(x, zero);
  const __m128i r0 = _mm_unpacklo_epi64(Scale2Sse2<kSaturate>(lo, f, top),
                                        Scale2Sse2<kSaturate>(_mm_srli_si128(lo, 8), f, top));
  const __m128i r1 = _mm_unpacklo_epi64(Scale2Sse2<kSaturate>(hi, f, top),
                                        Scale2Sse2<kSaturate>(_mm_srli_si128(hi, 8), f, top));
  // No unsigned 32-to-16 pack before SSE4.1: shift into the signed range.
  const __m128i bias = _mm_set1_epi32(32768);
  const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(r0, bias), _mm_sub_epi32(r1, bias));
  return _mm_xor_si128(packed, _mm_set1_epi16(-32768));
}

// x where x <= over, else r.
inline __m128i KeepAtOrBelow16(__m128i x, __m128i r, __m128i over) {
  const __m128i keep = _mm_cmpeq_epi16(_mm_subs_epu16(x, over), _mm_setzero_si128());
  return _mm_or_si128(_mm_and_si128(keep, x), _mm_andnot_si128(keep, r));
}

template <bool kSaturate, bool kThreshold>
void Scale16Sse2(uint8_t* p, size_t count, double factor, uint16_t over) {
  const __m128d f = _mm_set1_pd(factor), top = _mm_set1_pd(65535.0);
  const __m128i vover = _mm_set1_epi16(static_cast<short>(over));
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    uint8_t* q = p + 2 * i;
    const __m128i a = Load128(q), b = Load128(q + 16);
    __m128i ra = Scale8Sse2<kSaturate>(a, f, top), rb = Scale8Sse2<kSaturate>(b, f, top);
    if (kThreshold) {
      ra = KeepAtOrBelow16(a, ra, vover);
      rb = KeepAtOrBelow16(b, rb, vover);
    }
    Store128(q, ra);
    Store128(q + 16, rb);
  }
  if (i + 8 <= count) {
    const __m128i a = Load128(p + 2 * i);
    __m128i ra = Scale8Sse2<kSaturate>(a, f, top);
    if (kThreshold) ra = KeepAtOrBelow16(a, ra, vover);
    Store128(p + 2 * i, ra);
    i += 8;
  }
  Scale16Tail<kSaturate, kThreshold>(p, i, count, factor, over);
}

template <bool kSaturate>
__attribute__((target("avx2"))) inline __m128i Scale4Avx2(__m128i q, __m256d f, __m256d top) {
  __m256d d = _mm256_mul_pd(_mm256_cvtepi32_pd(q), f);
  if (kSaturate) d = _mm256_min_pd(d, top);
  return _mm256_cvttpd_epi32(d);
}

template <bool kSaturate, bool kThreshold>
__attribute__((target("avx2"))) inline __m128i Scale8Avx2(__m128i x, __m256d f, __m256d top,
                                                          __m128i over) {
  const __m128i a = Scale4Avx2<kSaturate>(_mm_cvtepu16_epi32(x), f, top);
  const __m128i b = Scale4Avx2<kSaturate>(_mm_cvtepu16_epi32(_mm_srli_si128(x, 8)), f, top);
  const __m128i r = _mm_packus_epi32(a, b);
  if (!kThreshold) return r;
  const __m128i keep = _mm_cmpeq_epi16(_mm_subs_epu16(x, over), _mm_setzero_si128());
  return _mm_blendv_epi8(r, x, keep);
}

template <bool kSaturate, bool kThreshold>
__attribute__((target("avx2"))) void Scale16Avx2(uint8_t* p, size_t count, double factor,
                                                 uint16_t over) {
  const __m256d f = _mm256_set1_pd(factor), top = _mm256_set1_pd(65535.0);
  const __m128i vover = _mm_set1_epi16(static_cast<short>(over));
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    uint8_t* q = p + 2 * i;
    const __m128i a = Load128(q), b = Load128(q + 16), c = Load128(q + 32), d = Load128(q + 48);
    Store128(q, Scale8Avx2<kSaturate, kThreshold>(a, f, top, vover));
    Store128(q + 16, Scale8Avx2<kSaturate, kThreshold>(b, f, top, vover));
    Store128(q + 32, Scale8Avx2<kSaturate, kThreshold>(c, f, top, vover));
    Store128(q + 48, Scale8Avx2<kSaturate, kThreshold>(d, f, top, vover));
  }
  for (; i + 8 <= count; i += 8) {
    uint8_t* q = p + 2 * i;
    Store128(q, Scale8Avx2<kSaturate, kThreshold>(Load128(q), f, top, vover));
  }
  Scale16Tail<kSaturate, kThreshold>(p, i, count, factor, over);
}

#endif  // __x86_64__

template <bool kSaturate, bool kThreshold>
void Scale16(uint8_t* p, size_t count, double f, uint16_t over) {
#if defined(__x86_64__)
  const jqx::cpu::Level level = jqx::cpu::level();
  if (level >= jqx::cpu::kAVX2) return Scale16Avx2<kSaturate, kThreshold>(p, count, f, over);
  if (level >= jqx::cpu::kSSE2) return Scale16Sse2<kSaturate, kThreshold>(p, count, f, over);
#endif
  Scale16Tail<kSaturate, kThreshold>(p, 0, count, f, over);
}

// ---------------------------------------------------------------- 8 bits
// The table's factor is taken into [0, 256]; from 256 on every non-zero
// byte saturates, as with the factor itself.

inline double TableFactor(double factor) {
  return factor > 0.0 ? (factor < 256.0 ? factor : 256.0) : 0.0;
}

inline uint8_t Scaled8(unsigned v, double f) {
  const double p = v * f;
  return p >= 255.0 ? uint8_t{255} : static_cast<uint8_t>(p);
}

void TableBytes(uint8_t* p, size_t n, const uint8_t table[256], int64_t over) {
  uint8_t t[256];
  std::memcpy(t, table, sizeof t);
  // Bytes at or below the threshold map to themselves.
  for (int64_t v = 0; v <= over && v < 256; ++v) t[v] = static_cast<uint8_t>(v);
  for (size_t i = 0; i < n; ++i) p[i] = t[p[i]];
}

#if defined(__x86_64__)

// Sixteen entries from v0: four pairs of products, packed to bytes.
void BuildTableSse2(double f, uint8_t table[256]) {
  const __m128d vf = _mm_set1_pd(f), top = _mm_set1_pd(255.0);
  const __m128i step = _mm_set_epi32(3, 2, 1, 0);
  for (int v0 = 0; v0 < 256; v0 += 16) {
    __m128i quad[4];
    for (int k = 0; k < 4; ++k) {
      const __m128i idx = _mm_add_epi32(step, _mm_set1_epi32(v0 + 4 * k));
      const __m128i a = _mm_cvttpd_epi32(_mm_min_pd(_mm_mul_pd(_mm_cvtepi32_pd(idx), vf), top));
      const __m128i b = _mm_cvttpd_epi32(
          _mm_min_pd(_mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(idx, 8)), vf), top));
      quad[k] = _mm_unpacklo_epi64(a, b);
    }
    const __m128i w0 = _mm_packs_epi32(quad[0], quad[1]), w1 = _mm_packs_epi32(quad[2], quad[3]);
    Store128(table + v0, _mm_packus_epi16(w0, w1));
  }
}

// The pairs (b << 7, b) against (multiplier >> 7, multiplier & 127) make
// pmaddwd yield b * multiplier in 32 bits; every factor stays below 2^15 so
// the signed multiply is exact.
inline int32_t MaddPair(uint32_t multiplier) {
  return static_cast<int32_t>((multiplier >> 7) | ((multiplier & 127u) << 16));
}

struct ByteArithSse2 {
  __m128i pair, shift, over1;
  __m128i at[BytePlan::kMaxPatches], value[BytePlan::kMaxPatches];
  int patches;
};

inline __m128i Products8Sse2(__m128i w, const ByteArithSse2& c) {
  const __m128i w7 = _mm_slli_epi16(w, 7);
  const __m128i a = _mm_srl_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(w7, w), c.pair), c.shift);
  const __m128i b = _mm_srl_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(w7, w), c.pair), c.shift);
  return _mm_packs_epi32(a, b);  // saturates at 32767, then the byte pack at 255
}

template <bool kThreshold>
inline __m128i Arith16Sse2(__m128i v, const ByteArithSse2& c) {
  const __m128i zero = _mm_setzero_si128();
  __m128i r = _mm_packus_epi16(Products8Sse2(_mm_unpacklo_epi8(v, zero), c),
                               Products8Sse2(_mm_unpackhi_epi8(v, zero), c));
  for (int k = 0; k < c.patches; ++k) {
    const __m128i m = _mm_cmpeq_epi8(v, c.at[k]);
    r = _mm_or_si128(_mm_and_si128(m, c.value[k]), _mm_andnot_si128(m, r));
  }
  if (kThreshold) {
    const __m128i sel = _mm_cmpeq_epi8(_mm_max_epu8(v, c.over1), v);  // v >= over + 1
    r = _mm_or_si128(_mm_and_si128(sel, r), _mm_andnot_si128(sel, v));
  }
  return r;
}

template <bool kThreshold>
void ApplySse2(uint8_t* p, size_t n, const BytePlan& plan, uint8_t over) {
  ByteArithSse2 c;
  c.pair = _mm_set1_epi32(MaddPair(plan.multiplier));
  c.shift = _mm_cvtsi32_si128(static_cast<int>(plan.shift));
  c.over1 = _mm_set1_epi8(static_cast<char>(over + 1));
  c.patches = plan.patches;
  for (int k = 0; k < plan.patches; ++k) {
    c.at[k] = _mm_set1_epi8(static_cast<char>(plan.patch_at[k]));
    c.value[k] = _mm_set1_epi8(static_cast<char>(plan.patch_value[k]));
  }
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m128i a = Load128(p + i), b = Load128(p + i + 16);
    Store128(p + i, Arith16Sse2<kThreshold>(a, c));
    Store128(p + i + 16, Arith16Sse2<kThreshold>(b, c));
  }
  if (i + 16 <= n) {
    Store128(p + i, Arith16Sse2<kThreshold>(Load128(p + i), c));
    i += 16;
  }
  if (i < n) {
    // The last bytes go through a full vector on the stack.
    alignas(16) uint8_t buf[16] = {};
    std::memcpy(buf, p + i, n - i);
    Store128(buf, Arith16Sse2<kThreshold>(Load128(buf), c));
    std::memcpy(p + i, buf, n - i);
  }
}

struct ByteArithAvx2 {
  __m256i pair, over1;
  __m128i shift;
  __m256i at[BytePlan::kMaxPatches], value[BytePlan::kMaxPatches];
  int patches;
};

__attribute__((target("avx2"))) inline __m256i Products16Avx2(__m256i w, const ByteArithAvx2& c) {
  const __m256i w7 = _mm256_slli_epi16(w, 7);
  const __m256i a =
      _mm256_srl_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(w7, w), c.pair), c.shift);
  const __m256i b =
      _mm256_srl_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(w7, w), c.pair), c.shift);
  return _mm256_packs_epi32(a, b);
}

// The unpacks and packs work within 128-bit lanes and undo each other, so the
// bytes come back in order.
template <bool kThreshold>
__attribute__((target("avx2"))) inline __m256i Arith32Avx2(__m256i v, const ByteArithAvx2& c) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i r = _mm256_packus_epi16(Products16Avx2(_mm256_unpacklo_epi8(v, zero), c),
                                  Products16Avx2(_mm256_unpackhi_epi8(v, zero), c));
  for (int k = 0; k < c.patches; ++k) {
    r = _mm256_blendv_epi8(r, c.value[k], _mm256_cmpeq_epi8(v, c.at[k]));
  }
  if (kThreshold) {
    const __m256i sel = _mm256_cmpeq_epi8(_mm256_max_epu8(v, c.over1), v);
    r = _mm256_blendv_epi8(v, r, sel);
  }
  return r;
}

template <bool kThreshold>
__attribute__((target("avx2"))) void ApplyAvx2(uint8_t* p, size_t n, const BytePlan& plan,
                                               uint8_t over) {
  ByteArithAvx2 c;
  c.pair = _mm256_set1_epi32(MaddPair(plan.multiplier));
  c.shift = _mm_cvtsi32_si128(static_cast<int>(plan.shift));
  c.over1 = _mm256_set1_epi8(static_cast<char>(over + 1));
  c.patches = plan.patches;
  for (int k = 0; k < plan.patches; ++k) {
    c.at[k] = _mm256_set1_epi8(static_cast<char>(plan.patch_at[k]));
    c.value[k] = _mm256_set1_epi8(static_cast<char>(plan.patch_value[k]));
  }
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m256i a = Load256(p + i);
    const __m256i b = Load256(p + i + 32);
    Store256(p + i, Arith32Avx2<kThreshold>(a, c));
    Store256(p + i + 32, Arith32Avx2<kThreshold>(b, c));
  }
  for (; i + 32 <= n; i += 32) {
    const __m256i a = Load256(p + i);
    Store256(p + i, Arith32Avx2<kThreshold>(a, c));
  }
  if (i < n) {
    alignas(32) uint8_t buf[32] = {};
    std::memcpy(buf, p + i, n - i);
    const __m256i a = _mm256_load_si256(reinterpret_cast<const __m256i*>(buf));
    _mm256_store_si256(reinterpret_cast<__m256i*>(buf), Arith32Avx2<kThreshold>(a, c));
    std::memcpy(p + i, buf, n - i);
  }
}

#endif  // __x86_64__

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

template <bool kThreshold>
void Apply(uint8_t* p, size_t n, const BytePlan& plan, uint8_t over) {
#if defined(__x86_64__)
  const jqx::cpu::Level level = jqx::cpu::level();
  if (level >= jqx::cpu::kAVX2) return ApplyAvx2<kThreshold>(p, n, plan, over);
  if (level >= jqx::cpu::kSSE2) return ApplySse2<kThreshold>(p, n, plan, over);
#endif
  ApplyPortable<kThreshold>(p, n, plan, over);
}

// Below this many bytes the plan costs more than it saves.
constexpr size_t kPlanFrom = 512;

}  // namespace

void ScaleU16(uint8_t* p, size_t count, double factor, int64_t over) {
  if (count == 0 || std::isnan(factor) || over >= 65535) return;
  const double f = factor < 65536.0 ? factor : 65536.0;
  if (f == 1.0) return;
  if (over >= 0) {
    if (f < 1.0) return Scale16<false, true>(p, count, f, static_cast<uint16_t>(over));
    return Scale16<true, true>(p, count, f, static_cast<uint16_t>(over));
  }
  if (f < 1.0) return Scale16<false, false>(p, count, f, 0);
  Scale16<true, false>(p, count, f, 0);
}

void BuildTable(double factor, uint8_t table[256]) {
  if (std::isnan(factor)) {
    for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(v);
    return;
  }
  const double f = TableFactor(factor);
#if defined(__x86_64__)
  if (jqx::cpu::level() >= jqx::cpu::kSSE2) return BuildTableSse2(f, table);
#endif
  for (unsigned v = 0; v < 256; ++v) table[v] = Scaled8(v, f);
}

namespace {

// The plan of one multiplier: the entries where it misses the table are
// patched; no plan when they are more than a plan holds.
BytePlan PlanWith(const uint8_t table[256], uint32_t multiplier, unsigned shift) {
  BytePlan plan;
  plan.multiplier = multiplier;
  plan.shift = shift;
  plan.arithmetic = true;
  uint8_t got[256];
  for (int v = 0; v < 256; ++v) got[v] = static_cast<uint8_t>(v);
  Apply<false>(got, sizeof got, plan, 0);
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

}  // namespace

BytePlan PlanBytes(const uint8_t table[256], double factor) {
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
  const BytePlan ceiled = PlanWith(table, static_cast<uint32_t>(up), s);
  if (ceiled.arithmetic && ceiled.patches == 0) return ceiled;
  const BytePlan floored = PlanWith(table, static_cast<uint32_t>(std::floor(scaled)), s);
  if (!floored.arithmetic) return ceiled;
  if (!ceiled.arithmetic) return floored;
  return floored.patches < ceiled.patches ? floored : ceiled;
}

void ApplyPlan(uint8_t* p, size_t n, const BytePlan& plan, int64_t over) {
  if (over >= 255) return;
  if (over >= 0) return Apply<true>(p, n, plan, static_cast<uint8_t>(over));
  Apply<false>(p, n, plan, 0);
}

void ScaleU8(uint8_t* p, size_t n, double factor, int64_t over) {
  uint8_t table[256];
  BuildTable(factor, table);
  if (n == 0 || over >= 255 || std::isnan(factor)) return;
  if (n >= kPlanFrom && jqx::cpu::level() >= jqx::cpu::kSSE2) {
    const BytePlan plan = PlanBytes(table, factor);
    if (plan.arithmetic) return ApplyPlan(p, n, plan, over);
  }
  TableBytes(p, n, table, over);
}

}  // namespace jqx::scaling_internal

namespace {

// The checks both methods make, in their order; false after raising.
bool ScaleArgumentsPass(REALmemoryBlock mb, double factor, int64_t offsetByte) {
  if (!jqx::numeric_internal::ReceiverAndOffsetPass(mb, offsetByte)) return false;
  if (factor < 0.0) {
    RaiseException("UnsupportedOperationException", "Percentage < 0.0");
    return false;
  }
  return true;
}

}  // namespace

void MultiplyUInt16JQX(REALmemoryBlock mb, double factor, int64_t offsetByte, int64_t lengthBytes,
                       int64_t multiplyOnlyOver) {
  if (!ScaleArgumentsPass(mb, factor, offsetByte)) return;
  rbData block(mb);
  size_t n = 0;
  if (block.data() == nullptr ||
      !jqx::numeric_internal::ReceiverRange(block.length(), offsetByte, lengthBytes, &n)) {
    return;
  }
  jqx::scaling_internal::ScaleU16(block.data() + offsetByte, n / 2, factor, multiplyOnlyOver);
}

void MultiplyUInt8JQX(REALmemoryBlock mb, double factor, int64_t offsetByte, int64_t lengthBytes,
                      int64_t multiplyOnlyOver) {
  if (!ScaleArgumentsPass(mb, factor, offsetByte)) return;
  rbData block(mb);
  size_t n = 0;
  if (block.data() == nullptr ||
      !jqx::numeric_internal::ReceiverRange(block.length(), offsetByte, lengthBytes, &n)) {
    return;
  }
  jqx::scaling_internal::ScaleU8(block.data() + offsetByte, n, factor, multiplyOnlyOver);
}
