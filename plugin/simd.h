// Unaligned scalar and vector loads and stores on byte addresses, shared by
// the kernels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace jqx::simd {

inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, sizeof v); }
inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, sizeof v); }

}  // namespace jqx::simd

#if defined(__x86_64__)
#include <immintrin.h>

namespace jqx::simd {

inline __m128i Load128(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store128(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

__attribute__((target("avx2"))) inline __m256i Load256(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) inline void Store256(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Replaces each byte of p[0, n), n >= 16, by op applied to the 16-byte vector
// holding it, where op maps every group of a unit dividing 16 on its own.
// Four vectors a step; the last vector is computed up front from the bytes as
// they were and stored after the loop, so the overlap is rewritten with the
// same values and no scalar tail is needed. Always inlined and without a
// target of its own: an op built for SSSE3 is inlined into a caller built for
// SSSE3, and the SSE2 callers stay SSE2.
template <class Op>
__attribute__((always_inline)) inline void MapInPlace128(uint8_t* p, size_t n, Op op) {
  const __m128i last = op(Load128(p + n - 16));
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m128i a = Load128(p + i), b = Load128(p + i + 16);
    const __m128i c = Load128(p + i + 32), d = Load128(p + i + 48);
    Store128(p + i, op(a));
    Store128(p + i + 16, op(b));
    Store128(p + i + 32, op(c));
    Store128(p + i + 48, op(d));
  }
  for (; i + 16 <= n; i += 16) Store128(p + i, op(Load128(p + i)));
  if (i < n) Store128(p + n - 16, last);
}

// A store, or (kStream) a streaming store past the caches, which needs a
// 32-byte aligned p and _mm_sfence() once the loop is done.
template <bool kStream>
__attribute__((target("avx2"))) inline void Put256(uint8_t* p, __m256i v) {
  if constexpr (kStream) {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
  } else {
    Store256(p, v);
  }
}

// Bytes from p to the next 32-byte boundary, or 0 for short ranges. Stores
// that straddle cache lines cost about half the speed, so long AVX2 loops
// start on a boundary; short ranges do without, since overlapping stores
// would defeat store-to-load forwarding when the same bytes are rewritten
// again right away.
inline size_t PeelTo32(const uint8_t* p, size_t n) {
  constexpr size_t kWorthPeeling = 256;
  return n < kWorthPeeling ? 0 : static_cast<size_t>(-reinterpret_cast<uintptr_t>(p) & 31);
}

// Replaces each byte of p[0, n), n >= 32, by op applied to the 32-byte vector
// holding it, where op maps every `unit`-byte group on its own. Four vectors
// a step; the first and the last vector are computed up front from the bytes
// as they were and stored after the loop, so overlaps are rewritten with the
// same values and no scalar tail is needed. Long ranges store on 32-byte
// boundaries when the boundary lies a whole number of units in.
// `op` comes by value: a copy the stores to p cannot alias stays in registers.
template <class Op>
__attribute__((target("avx2"))) inline void MapInPlace256(uint8_t* p, size_t n, size_t unit,
                                                          Op op) {
  const __m256i first = op(Load256(p));
  const __m256i last = op(Load256(p + n - 32));
  size_t i = PeelTo32(p, n);
  if (i % unit != 0) i = 0;
  const size_t peel = i;
  for (; i + 128 <= n; i += 128) {
    const __m256i a = Load256(p + i), b = Load256(p + i + 32);
    const __m256i c = Load256(p + i + 64), d = Load256(p + i + 96);
    Store256(p + i, op(a));
    Store256(p + i + 32, op(b));
    Store256(p + i + 64, op(c));
    Store256(p + i + 96, op(d));
  }
  for (; i + 32 <= n; i += 32) Store256(p + i, op(Load256(p + i)));
  if (i < n) Store256(p + n - 32, last);
  if (peel != 0) Store256(p, first);
}

}  // namespace jqx::simd

#endif
