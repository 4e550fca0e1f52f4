// Unaligned vector loads and stores on byte addresses, shared by the kernels.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Bytes from p to the next 32-byte boundary, or 0 for short ranges. Stores
// that straddle cache lines cost about half the speed, so long AVX2 loops
// start on a boundary; short ranges do without, since overlapping stores
// would defeat store-to-load forwarding when the same bytes are rewritten
// again right away.
inline size_t PeelTo32(const uint8_t* p, size_t n) {
  constexpr size_t kWorthPeeling = 256;
  return n < kWorthPeeling ? 0 : static_cast<size_t>(-reinterpret_cast<uintptr_t>(p) & 31);
}

}  // namespace jqx::simd

#endif
