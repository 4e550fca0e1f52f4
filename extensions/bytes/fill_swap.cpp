// Fill, invert and byte swapping of a byte range in place.
#include "extensions/bytes/fill_swap.h"

#include <cstring>
#include <limits>

#include "extensions/bits/byte_order_internal.h"
#include "extensions/bytes/fill_swap_internal.h"
#include "frame/errors.h"
#include "frame/glue.h"
#include "frame/range.h"
#include "plugin/cpu.h"
#include "plugin/simd.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace jqx::fill_swap_internal {
namespace {

using jqx::simd::Load64;
using jqx::simd::Store64;

void InvertPortable(uint8_t* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) Store64(p + i, ~Load64(p + i));
  for (; i < n; ++i) p[i] = static_cast<uint8_t>(~p[i]);
}

// Reverses a range of fewer than 16 bytes. Each step loads a window at both
// ends before storing either; the windows may overlap, and the stored values
// agree where they do, because each is the exact mirror of the other.
void ReverseShort(uint8_t* p, size_t m) {
  if (m >= 8) {
    const uint64_t a = Load64(p), b = Load64(p + m - 8);
    Store64(p, __builtin_bswap64(b));
    Store64(p + m - 8, __builtin_bswap64(a));
  } else if (m >= 4) {
    uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + m - 4, 4);
    a = __builtin_bswap32(a);
    b = __builtin_bswap32(b);
    std::memcpy(p, &b, 4);
    std::memcpy(p + m - 4, &a, 4);
  } else if (m >= 2) {
    const uint8_t t = p[0];
    p[0] = p[m - 1];
    p[m - 1] = t;
  }
}

void ReversePortable(uint8_t* p, size_t n) {
  size_t i = 0, j = n;  // [i, j) is still to be reversed
  for (; j - i >= 16; i += 8, j -= 8) {
    const uint64_t a = Load64(p + i), b = Load64(p + j - 8);
    Store64(p + i, __builtin_bswap64(b));
    Store64(p + j - 8, __builtin_bswap64(a));
  }
  ReverseShort(p + i, j - i);
}

#if defined(__x86_64__)

using jqx::simd::Load128;
using jqx::simd::Load256;
using jqx::simd::Store128;
using jqx::simd::Store256;

void InvertSse2(uint8_t* p, size_t n) {
  if (n < 16) return InvertPortable(p, n);
  jqx::simd::MapInPlace128(p, n, [](__m128i v) { return _mm_xor_si128(v, _mm_set1_epi32(-1)); });
}

using jqx::simd::PeelTo32;

struct Invert256 {
  __attribute__((target("avx2"))) __m256i operator()(__m256i v) const {
    return _mm256_xor_si256(v, _mm256_set1_epi32(-1));
  }
};

__attribute__((target("avx2"))) void InvertAvx2(uint8_t* p, size_t n) {
  if (n < 32) return InvertSse2(p, n);
  jqx::simd::MapInPlace256(p, n, 1, Invert256{});
}

inline __m128i Reverse16Sse2(__m128i x) {
  x = _mm_shuffle_epi32(x, _MM_SHUFFLE(0, 1, 2, 3));
  x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(2, 3, 0, 1));
  x = _mm_shufflehi_epi16(x, _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
}

alignas(16) constexpr uint8_t kReversePattern[16] = {15, 14, 13, 12, 11, 10, 9, 8,
                                                     7,  6,  5,  4,  3,  2,  1, 0};

// The reversals swap a vector from the front with one from the back, each
// reversed by op. The windows are disjoint while at least two vectors remain;
// a remainder of one to two vectors is done by one overlapping step, like
// ReverseShort's. Always inlined, like jqx::simd::MapInPlace128, so that an
// SSSE3 op is inlined into its SSSE3 caller.
template <class Op>
__attribute__((always_inline)) inline void ReverseWith128(uint8_t* p, size_t n, Op op) {
  size_t i = 0, j = n;
  for (; j - i >= 64; i += 32, j -= 32) {
    const __m128i a0 = Load128(p + i), a1 = Load128(p + i + 16);
    const __m128i b0 = Load128(p + j - 16), b1 = Load128(p + j - 32);
    Store128(p + i, op(b0));
    Store128(p + i + 16, op(b1));
    Store128(p + j - 16, op(a0));
    Store128(p + j - 32, op(a1));
  }
  for (; j - i >= 16; i += 16, j -= 16) {
    const __m128i a = Load128(p + i), b = Load128(p + j - 16);
    Store128(p + i, op(b));
    Store128(p + j - 16, op(a));
    if (j - i < 32) return;
  }
  ReverseShort(p + i, j - i);
}

void ReverseSse2(uint8_t* p, size_t n) { ReverseWith128(p, n, Reverse16Sse2); }

struct Reverse16Ssse3 {
  __m128i pattern;
  __attribute__((target("ssse3"))) __m128i operator()(__m128i v) const {
    return _mm_shuffle_epi8(v, pattern);
  }
};

__attribute__((target("ssse3"))) void ReverseSsse3(uint8_t* p, size_t n) {
  ReverseWith128(p, n, Reverse16Ssse3{Load128(kReversePattern)});
}

__attribute__((target("avx2"))) inline __m256i Reverse32Avx2(__m256i x, __m256i m) {
  // Exchange the 128-bit lanes, then reverse within each.
  return _mm256_shuffle_epi8(_mm256_permute2x128_si256(x, x, 1), m);
}

__attribute__((target("avx2"))) void ReverseAvx2Loop(uint8_t* p, size_t n, __m256i m) {
  size_t i = 0, j = n;
  for (; j - i >= 128; i += 64, j -= 64) {
    const __m256i a0 = Load256(p + i), a1 = Load256(p + i + 32);
    const __m256i b0 = Load256(p + j - 32), b1 = Load256(p + j - 64);
    Store256(p + i, Reverse32Avx2(b0, m));
    Store256(p + i + 32, Reverse32Avx2(b1, m));
    Store256(p + j - 32, Reverse32Avx2(a0, m));
    Store256(p + j - 64, Reverse32Avx2(a1, m));
  }
  for (; j - i >= 32; i += 32, j -= 32) {
    const __m256i a = Load256(p + i), b = Load256(p + j - 32);
    Store256(p + i, Reverse32Avx2(b, m));
    Store256(p + j - 32, Reverse32Avx2(a, m));
    if (j - i < 64) return;
  }
  if (j - i >= 16) {
    const __m128i m128 = _mm256_castsi256_si128(m);
    const __m128i a = Load128(p + i), b = Load128(p + j - 16);
    Store128(p + i, _mm_shuffle_epi8(b, m128));
    Store128(p + j - 16, _mm_shuffle_epi8(a, m128));
    return;
  }
  ReverseShort(p + i, j - i);
}

// With the front stores on a 32-byte boundary: the outer `peel` bytes at each
// end come from the end windows loaded first and stored last, which hold the
// final bytes wherever they overlap the inner range.
__attribute__((target("avx2"))) void ReverseAvx2(uint8_t* p, size_t n) {
  const __m256i m = _mm256_broadcastsi128_si256(Load128(kReversePattern));
  const size_t peel = PeelTo32(p, n);
  if (peel == 0) return ReverseAvx2Loop(p, n, m);
  const __m256i front = Load256(p), back = Load256(p + n - 32);
  ReverseAvx2Loop(p + peel, n - 2 * peel, m);
  Store256(p, Reverse32Avx2(back, m));
  Store256(p + n - 32, Reverse32Avx2(front, m));
}

#endif  // __x86_64__

}  // namespace

// Below one vector the word paths are as fast and skip the dispatch.
void InvertRange(uint8_t* p, size_t n) {
#if defined(__x86_64__)
  const jqx::cpu::Level level = n < 16 ? jqx::cpu::kScalar : jqx::cpu::level();
  if (level >= jqx::cpu::kAVX2) return InvertAvx2(p, n);
  if (level >= jqx::cpu::kSSE2) return InvertSse2(p, n);
#endif
  InvertPortable(p, n);
}

void ReverseRange(uint8_t* p, size_t n) {
#if defined(__x86_64__)
  const jqx::cpu::Level level = n < 16 ? jqx::cpu::kScalar : jqx::cpu::level();
  if (level >= jqx::cpu::kAVX2) return ReverseAvx2(p, n);
  if (level >= jqx::cpu::kSSSE3) return ReverseSsse3(p, n);
  if (level >= jqx::cpu::kSSE2) return ReverseSse2(p, n);
#endif
  ReversePortable(p, n);
}

}  // namespace jqx::fill_swap_internal

namespace {

// The receiver's bytes from `offset` that a method may rewrite, cut at a
// known end, or nil when there are none.
uint8_t* WritableRange(REALmemoryBlock mb, int64_t offset, int64_t count, size_t* length) {
  auto* base = static_cast<uint8_t*>(REALMemoryBlockGetPtr(mb));
  if (base == nullptr) return nullptr;
  const int64_t n = jqx::range::Clipped(REALMemoryBlockGetSize(mb), offset, count);
  if (n == 0) return nullptr;
  *length = static_cast<size_t>(n);
  return base + offset;
}

}  // namespace

void swapBytes(REALmemoryBlock mb, int64_t offset, int64_t numBytes) {
  size_t n = 0;
  if (uint8_t* p = WritableRange(mb, offset, numBytes, &n)) {
    jqx::fill_swap_internal::ReverseRange(p, n);
  }
}

void swapBytes16(REALmemoryBlock mb, int64_t offset, int64_t numBytes) {
  size_t n = 0;
  if (uint8_t* p = WritableRange(mb, offset, numBytes, &n)) {
    jqx::byte_order_internal::SwapUnits16(p, n / 2);
  }
}

void swapBytes32(REALmemoryBlock mb, int64_t offset, int64_t numBytes) {
  size_t n = 0;
  if (uint8_t* p = WritableRange(mb, offset, numBytes, &n)) {
    jqx::byte_order_internal::SwapUnits32(p, n / 4);
  }
}

void fillbytes(REALmemoryBlock mb, int64_t offset, int64_t count, int64_t value) {
  if (mb == nullptr) {
    RaiseException("NilObjectException", "memoryblock is nil");
    return;
  }
  if (offset < 0) return;
  auto* base = static_cast<uint8_t*>(REALMemoryBlockGetPtr(mb));
  if (base == nullptr) return;
  const int64_t size = REALMemoryBlockGetSize(mb);
  // count <= 0 fills to the end of the block, which needs a known size.
  if (count <= 0) count = size > 0 ? size - offset : 0;
  const int64_t n = jqx::range::Clipped(size, offset, count);
  if (n == 0) return;
  std::memset(base + offset, static_cast<uint8_t>(value), static_cast<size_t>(n));
}

void InvertBytesJQX(REALmemoryBlock mb, int64_t offset, int64_t count) {
  size_t n = 0;
  if (uint8_t* p = WritableRange(mb, offset, count, &n)) {
    jqx::fill_swap_internal::InvertRange(p, n);
  }
}
