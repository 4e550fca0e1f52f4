// The _Calc methods: each four-byte pixel of a range rewritten where it
// stands, by its key colour's replacement or by its channel sums.
#include "extensions/numeric/pixels.h"

#include <cmath>
#include <cstring>

#include "extensions/numeric/pixels_internal.h"
#include "extensions/numeric/receiver_range.h"
#include "frame/errors.h"
#include "frame/marshal.h"
#include "plugin/cpu.h"
#include "plugin/simd.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace jqx::pixels_internal {
namespace {

using jqx::simd::Load32;

inline uint32_t Pack(const uint8_t b[4]) { return Load32(b); }

void ReplaceKeyPortable(uint8_t* p, size_t n, const uint8_t lo[4], const uint8_t hi[4],
                        const uint8_t dest[4]) {
  for (size_t i = 0; i < n; ++i, p += 4) {
    bool match = true;
    for (int c = 0; c < 4; ++c) match = match && p[c] >= lo[c] && p[c] <= hi[c];
    if (match) std::memcpy(p, dest, 4);
  }
}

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

// byte_max matters only within 0 .. 1275: at or below 0 every pixel gets 0,
// and from 1275 on byte_max - s is at least 255 for every sum.
inline int16_t ClampByteMax(int64_t byte_max) {
  return static_cast<int16_t>(byte_max < 0 ? 0 : byte_max > 1275 ? 1275 : byte_max);
}

#if defined(__x86_64__)

// Four pixels per vector. A byte is inside its channel's range when neither
// lo - b nor b - hi saturates above 0; a pixel matches when its 32-bit lane of
// those excesses is all zero.
inline __m128i ReplaceKey4(__m128i v, __m128i lo, __m128i hi, __m128i dest) {
  const __m128i out = _mm_or_si128(_mm_subs_epu8(lo, v), _mm_subs_epu8(v, hi));
  const __m128i match = _mm_cmpeq_epi32(out, _mm_setzero_si128());
  return _mm_or_si128(_mm_and_si128(match, dest), _mm_andnot_si128(match, v));
}

void ReplaceKeySse2(uint8_t* p, size_t n, const uint8_t lo[4], const uint8_t hi[4],
                    const uint8_t dest[4]) {
  const __m128i vlo = _mm_set1_epi32(static_cast<int>(Pack(lo)));
  const __m128i vhi = _mm_set1_epi32(static_cast<int>(Pack(hi)));
  const __m128i vd = _mm_set1_epi32(static_cast<int>(Pack(dest)));
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i* q = reinterpret_cast<__m128i*>(p + 4 * i);
    _mm_storeu_si128(q, ReplaceKey4(_mm_loadu_si128(q), vlo, vhi, vd));
  }
  ReplaceKeyPortable(p + 4 * i, n - i, lo, hi, dest);
}

__attribute__((target("avx2"))) size_t ReplaceKeyAvx2(uint8_t* p, size_t n, const uint8_t lo[4],
                                                      const uint8_t hi[4], const uint8_t dest[4]) {
  const __m256i vlo = _mm256_set1_epi32(static_cast<int>(Pack(lo)));
  const __m256i vhi = _mm256_set1_epi32(static_cast<int>(Pack(hi)));
  const __m256i vd = _mm256_set1_epi32(static_cast<int>(Pack(dest)));
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i* q = reinterpret_cast<__m256i*>(p + 4 * i);
    const __m256i v = _mm256_loadu_si256(q);
    const __m256i out = _mm256_or_si256(_mm256_subs_epu8(vlo, v), _mm256_subs_epu8(v, vhi));
    const __m256i match = _mm256_cmpeq_epi32(out, _mm256_setzero_si256());
    _mm256_storeu_si256(q, _mm256_blendv_epi8(v, vd, match));
  }
  return i;
}

// Four pixels per vector, in 16-bit lanes: the even bytes plus the odd ones
// (byte 3 masked off for the three-channel sum) give b0+b1 in the low and
// b2+b3 in the high half of each pixel; adding the low half into the high
// one leaves the sum there, where byte_max - sum is clamped to 0 .. 255 and
// shifted up into byte 3.
struct SumConsts {
  __m128i even, odd, keep, top, max;
};

inline __m128i FourthFromSum4(__m128i v, const SumConsts& k, bool with_sum0) {
  const __m128i e = _mm_and_si128(v, k.even);
  const __m128i o = _mm_and_si128(_mm_srli_epi16(v, 8), k.odd);
  const __m128i t = _mm_add_epi16(e, o);
  const __m128i s = _mm_add_epi16(t, _mm_slli_epi32(t, 16));
  __m128i r = _mm_sub_epi16(k.max, s);
  r = _mm_min_epi16(_mm_max_epi16(r, _mm_setzero_si128()), _mm_set1_epi16(255));
  if (with_sum0) r = _mm_andnot_si128(_mm_cmpeq_epi16(s, _mm_setzero_si128()), r);
  return _mm_or_si128(_mm_and_si128(v, k.keep), _mm_and_si128(_mm_slli_epi16(r, 8), k.top));
}

void FourthFromSumSse2(uint8_t* p, size_t n, bool with_byte3, int64_t byte_max, bool with_sum0) {
  const SumConsts k = {_mm_set1_epi32(0x00FF00FF),
                       _mm_set1_epi32(with_byte3 ? 0x00FF00FF : 0x000000FF),
                       _mm_set1_epi32(0x00FFFFFF), _mm_set1_epi32(static_cast<int>(0xFF000000u)),
                       _mm_set1_epi16(ClampByteMax(byte_max))};
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i* q = reinterpret_cast<__m128i*>(p + 4 * i);
    _mm_storeu_si128(q, FourthFromSum4(_mm_loadu_si128(q), k, with_sum0));
  }
  if (i < n) {
    // The last one to three pixels through a copy, so the vector stays inside.
    uint8_t tail[16] = {};
    std::memcpy(tail, p + 4 * i, 4 * (n - i));
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(tail),
        FourthFromSum4(_mm_loadu_si128(reinterpret_cast<__m128i*>(tail)), k, with_sum0));
    std::memcpy(p + 4 * i, tail, 4 * (n - i));
  }
}

__attribute__((target("avx2"))) size_t FourthFromSumAvx2(uint8_t* p, size_t n, bool with_byte3,
                                                         int64_t byte_max, bool with_sum0) {
  const __m256i even = _mm256_set1_epi32(0x00FF00FF);
  const __m256i odd = _mm256_set1_epi32(with_byte3 ? 0x00FF00FF : 0x000000FF);
  const __m256i keep = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i top = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i max = _mm256_set1_epi16(ClampByteMax(byte_max));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ceiling = _mm256_set1_epi16(255);
  const __m256i sum0 = with_sum0 ? _mm256_set1_epi8(-1) : zero;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i* q = reinterpret_cast<__m256i*>(p + 4 * i);
    const __m256i v = _mm256_loadu_si256(q);
    const __m256i t =
        _mm256_add_epi16(_mm256_and_si256(v, even), _mm256_and_si256(_mm256_srli_epi16(v, 8), odd));
    const __m256i s = _mm256_add_epi16(t, _mm256_slli_epi32(t, 16));
    __m256i r = _mm256_min_epi16(_mm256_max_epi16(_mm256_sub_epi16(max, s), zero), ceiling);
    r = _mm256_andnot_si256(_mm256_and_si256(_mm256_cmpeq_epi16(s, zero), sum0), r);
    _mm256_storeu_si256(q, _mm256_or_si256(_mm256_and_si256(v, keep),
                                           _mm256_and_si256(_mm256_slli_epi16(r, 8), top)));
  }
  return i;
}

#endif  // __x86_64__

}  // namespace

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

void ReplaceKey(uint8_t* p, size_t n, const uint8_t lo[4], const uint8_t hi[4],
                const uint8_t dest[4]) {
#if defined(__x86_64__)
  const cpu::Level level = cpu::level();
  if (level >= cpu::kSSE2) {
    // The wide loop returns before the rest runs in legacy SSE code, so the
    // upper register halves are clean again by then.
    const size_t done = level >= cpu::kAVX2 ? ReplaceKeyAvx2(p, n, lo, hi, dest) : 0;
    return ReplaceKeySse2(p + 4 * done, n - done, lo, hi, dest);
  }
#endif
  ReplaceKeyPortable(p, n, lo, hi, dest);
}

void FourthFromSum(uint8_t* p, size_t n, bool with_byte3, int64_t byte_max, bool with_sum0) {
#if defined(__x86_64__)
  const cpu::Level level = cpu::level();
  if (level >= cpu::kSSE2) {
    const size_t done =
        level >= cpu::kAVX2 ? FourthFromSumAvx2(p, n, with_byte3, byte_max, with_sum0) : 0;
    return FourthFromSumSse2(p + 4 * done, n - done, with_byte3, byte_max, with_sum0);
  }
#endif
  FourthFromSumPortable(p, n, with_byte3, byte_max, with_sum0);
}

}  // namespace jqx::pixels_internal

namespace {

using jqx::pixels_internal::PixelCount;

// The checks every pixel method makes before it looks at the bytes.
using jqx::numeric_internal::ReceiverAndOffsetPass;

void Calc2te(REALmemoryBlock mb, int64_t iByteMax, int64_t offsetByte, int64_t length,
             bool withSum0, bool withByte3) {
  if (!ReceiverAndOffsetPass(mb, offsetByte)) return;
  rbData view(mb);
  if (view.data() == nullptr) return;
  const size_t n = PixelCount(view.length(), offsetByte, length);
  if (n == 0) return;
  jqx::pixels_internal::FourthFromSum(view.data() + offsetByte, n, withByte3, iByteMax, withSum0);
}

}  // namespace

void Calc3te(REALmemoryBlock mb, int64_t source1, int64_t source2, int64_t source3, int64_t source4,
             int64_t dest1, int64_t dest2, int64_t dest3, int64_t dest4, double tolerance,
             int64_t offsetByte, int64_t length) {
  if (!ReceiverAndOffsetPass(mb, offsetByte)) return;
  rbData view(mb);
  if (view.data() == nullptr) return;
  const size_t n = PixelCount(view.length(), offsetByte, length);
  if (n == 0) return;
  const int64_t key[4] = {source1, source2, source3, source4};
  uint8_t lo[4], hi[4];
  if (!jqx::pixels_internal::KeyBounds(key, tolerance, lo, hi)) return;
  const uint8_t dest[4] = {static_cast<uint8_t>(dest1), static_cast<uint8_t>(dest2),
                           static_cast<uint8_t>(dest3), static_cast<uint8_t>(dest4)};
  jqx::pixels_internal::ReplaceKey(view.data() + offsetByte, n, lo, hi, dest);
}

void Calc2teCMY(REALmemoryBlock mb, int64_t iByteMax, int64_t offsetByte, int64_t length,
                bool withSum0) {
  Calc2te(mb, iByteMax, offsetByte, length, withSum0, false);
}

void Calc2teCMYK(REALmemoryBlock mb, int64_t iByteMax, int64_t offsetByte, int64_t length,
                 bool withSum0) {
  Calc2te(mb, iByteMax, offsetByte, length, withSum0, true);
}
