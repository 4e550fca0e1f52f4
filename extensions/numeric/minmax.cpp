// Element-wise minimum and maximum of two raw arrays into the receiver.
#include "extensions/numeric/minmax.h"

#include <cstring>
#include <type_traits>

#include "extensions/numeric/minmax_internal.h"
#include "extensions/numeric/receiver_range_internal.h"
#include "extensions/numeric/stream_store_internal.h"
#include "frame/errors.h"
#include "frame/marshal.h"
#include "plugin/cpu.h"
#include "plugin/simd.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace jqx::minmax_internal {
namespace {

template <class T, bool kMax>
void PlainLoop(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t i, size_t count) {
  for (; i < count; ++i) {
    T x, y;
    std::memcpy(&x, a + i * sizeof(T), sizeof(T));
    std::memcpy(&y, b + i * sizeof(T), sizeof(T));
    const T r = kMax ? (x > y ? x : y) : (x < y ? x : y);
    std::memcpy(d + i * sizeof(T), &r, sizeof(T));
  }
}

// The vector loops read a step of both sources before writing it. A write
// can then only change what a later step reads if the destination starts
// inside a source range, after its start.
inline bool MayReadAhead(const uint8_t* d, const uint8_t* s, size_t bytes) {
  const auto dv = reinterpret_cast<uintptr_t>(d), sv = reinterpret_cast<uintptr_t>(s);
  return dv <= sv || dv - sv >= bytes;
}

#if defined(__x86_64__)

template <class T>
constexpr bool kIs64 = sizeof(T) == 8;

// mask ? a : b
inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// The 32-bit lanes of `bias` are flipped first: lanes with the sign bit set
// compare as unsigned. Per 64-bit lane: the high halves decide unless they
// are equal, then the low halves do.
inline __m128i Greater64(__m128i a, __m128i b, __m128i bias) {
  const __m128i x = _mm_xor_si128(a, bias), y = _mm_xor_si128(b, bias);
  const __m128i gt = _mm_cmpgt_epi32(x, y), eq = _mm_cmpeq_epi32(x, y);
  const __m128i r =
      _mm_or_si128(gt, _mm_and_si128(eq, _mm_shuffle_epi32(gt, _MM_SHUFFLE(2, 2, 0, 0))));
  return _mm_shuffle_epi32(r, _MM_SHUFFLE(3, 3, 1, 1));
}

template <class T>
inline __m128i Bias64() {
  if constexpr (std::is_signed_v<T>) {
    return _mm_set_epi32(0, INT32_MIN, 0, INT32_MIN);
  } else {
    return _mm_set1_epi32(INT32_MIN);
  }
}

// SSE2 lacks the signed 8-bit, unsigned 16-bit and all 32/64-bit forms: flip
// the sign bit to borrow the other signedness, or compare and select.
template <class T, bool kMax>
inline __m128i Sse2(__m128i a, __m128i b) {
  if constexpr (std::is_same_v<T, uint8_t>) {
    return kMax ? _mm_max_epu8(a, b) : _mm_min_epu8(a, b);
  } else if constexpr (std::is_same_v<T, int8_t>) {
    const __m128i s = _mm_set1_epi8(-128);
    return _mm_xor_si128(Sse2<uint8_t, kMax>(_mm_xor_si128(a, s), _mm_xor_si128(b, s)), s);
  } else if constexpr (std::is_same_v<T, int16_t>) {
    return kMax ? _mm_max_epi16(a, b) : _mm_min_epi16(a, b);
  } else if constexpr (std::is_same_v<T, uint16_t>) {
    const __m128i s = _mm_set1_epi16(-32768);
    return _mm_xor_si128(Sse2<int16_t, kMax>(_mm_xor_si128(a, s), _mm_xor_si128(b, s)), s);
  } else if constexpr (sizeof(T) == 4) {
    const __m128i s = _mm_set1_epi32(std::is_signed_v<T> ? 0 : INT32_MIN);
    const __m128i gt = _mm_cmpgt_epi32(_mm_xor_si128(a, s), _mm_xor_si128(b, s));
    return kMax ? Select(gt, a, b) : Select(gt, b, a);
  } else {
    const __m128i gt = Greater64(a, b, Bias64<T>());
    return kMax ? Select(gt, a, b) : Select(gt, b, a);
  }
}

template <class T, bool kMax>
__attribute__((target("sse4.1"))) inline __m128i Sse41(__m128i a, __m128i b) {
  if constexpr (std::is_same_v<T, int8_t>) {
    return kMax ? _mm_max_epi8(a, b) : _mm_min_epi8(a, b);
  } else if constexpr (std::is_same_v<T, uint16_t>) {
    return kMax ? _mm_max_epu16(a, b) : _mm_min_epu16(a, b);
  } else if constexpr (std::is_same_v<T, int32_t>) {
    return kMax ? _mm_max_epi32(a, b) : _mm_min_epi32(a, b);
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    return kMax ? _mm_max_epu32(a, b) : _mm_min_epu32(a, b);
  } else if constexpr (kIs64<T>) {
    const __m128i gt = Greater64(a, b, Bias64<T>());
    return kMax ? _mm_blendv_epi8(b, a, gt) : _mm_blendv_epi8(a, b, gt);
  } else {
    return Sse2<T, kMax>(a, b);
  }
}

template <class T, bool kMax>
__attribute__((target("avx2"))) inline __m256i Avx2(__m256i a, __m256i b) {
  if constexpr (std::is_same_v<T, uint8_t>) {
    return kMax ? _mm256_max_epu8(a, b) : _mm256_min_epu8(a, b);
  } else if constexpr (std::is_same_v<T, int8_t>) {
    return kMax ? _mm256_max_epi8(a, b) : _mm256_min_epi8(a, b);
  } else if constexpr (std::is_same_v<T, uint16_t>) {
    return kMax ? _mm256_max_epu16(a, b) : _mm256_min_epu16(a, b);
  } else if constexpr (std::is_same_v<T, int16_t>) {
    return kMax ? _mm256_max_epi16(a, b) : _mm256_min_epi16(a, b);
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    return kMax ? _mm256_max_epu32(a, b) : _mm256_min_epu32(a, b);
  } else if constexpr (std::is_same_v<T, int32_t>) {
    return kMax ? _mm256_max_epi32(a, b) : _mm256_min_epi32(a, b);
  } else {
    const __m256i s = _mm256_set1_epi64x(std::is_signed_v<T> ? 0 : INT64_MIN);
    const __m256i gt = _mm256_cmpgt_epi64(_mm256_xor_si256(a, s), _mm256_xor_si256(b, s));
    return kMax ? _mm256_blendv_epi8(b, a, gt) : _mm256_blendv_epi8(a, b, gt);
  }
}

using jqx::simd::Load128;
using jqx::simd::Store128;

// Two vectors a step, then one, then the element loop; op is Sse2 or Sse41.
// Always inlined, so that the SSE4.1 op is inlined into its SSE4.1 caller.
template <class T, bool kMax, class Op>
__attribute__((always_inline)) inline void Loop128(uint8_t* d, const uint8_t* a, const uint8_t* b,
                                                   size_t count, Op op) {
  constexpr size_t kLanes = 16 / sizeof(T);
  size_t i = 0;
  for (; i + 2 * kLanes <= count; i += 2 * kLanes) {
    const size_t o = i * sizeof(T);
    const __m128i a0 = Load128(a + o), a1 = Load128(a + o + 16);
    const __m128i b0 = Load128(b + o), b1 = Load128(b + o + 16);
    Store128(d + o, op(a0, b0));
    Store128(d + o + 16, op(a1, b1));
  }
  if (i + kLanes <= count) {
    const size_t o = i * sizeof(T);
    Store128(d + o, op(Load128(a + o), Load128(b + o)));
    i += kLanes;
  }
  PlainLoop<T, kMax>(d, a, b, i, count);
}

template <class T, bool kMax>
void LoopSse2(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t count) {
  Loop128<T, kMax>(d, a, b, count, Sse2<T, kMax>);
}

template <class T, bool kMax>
__attribute__((target("sse4.1"))) void LoopSse41(uint8_t* d, const uint8_t* a, const uint8_t* b,
                                                 size_t count) {
  Loop128<T, kMax>(d, a, b, count, Sse41<T, kMax>);
}

template <class T, bool kMax, bool kStream>
__attribute__((target("avx2"))) void LoopAvx2(uint8_t* d, const uint8_t* a, const uint8_t* b,
                                              size_t count, size_t head) {
  using jqx::numeric_internal::Put256;
  constexpr size_t kLanes = 32 / sizeof(T);
  PlainLoop<T, kMax>(d, a, b, 0, head);
  size_t i = head;
  for (; i + 2 * kLanes <= count; i += 2 * kLanes) {
    const size_t o = i * sizeof(T);
    const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + o));
    const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + o + 32));
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + o));
    const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + o + 32));
    Put256<kStream>(d + o, Avx2<T, kMax>(a0, b0));
    Put256<kStream>(d + o + 32, Avx2<T, kMax>(a1, b1));
  }
  if (kStream) _mm_sfence();
  if (i + kLanes <= count) {
    const size_t o = i * sizeof(T);
    const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + o));
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + o));
    Put256<false>(d + o, Avx2<T, kMax>(a0, b0));
    i += kLanes;
  }
  PlainLoop<T, kMax>(d, a, b, i, count);
}

#endif  // __x86_64__

template <class T, bool kMax>
void Run(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t count) {
#if defined(__x86_64__)
  const size_t bytes = count * sizeof(T);
  if (MayReadAhead(d, a, bytes) && MayReadAhead(d, b, bytes)) {
    const jqx::cpu::Level level = jqx::cpu::level();
    if (level >= jqx::cpu::kAVX2) {
      const size_t head = jqx::numeric_internal::ElementsToAlign32(d, sizeof(T));
      if (bytes >= jqx::numeric_internal::kStreamFrom && head < count) {
        return LoopAvx2<T, kMax, true>(d, a, b, count, head);
      }
      return LoopAvx2<T, kMax, false>(d, a, b, count, 0);
    }
    if (level >= jqx::cpu::kSSE41) return LoopSse41<T, kMax>(d, a, b, count);
    if (level >= jqx::cpu::kSSE2) return LoopSse2<T, kMax>(d, a, b, count);
  }
#endif
  PlainLoop<T, kMax>(d, a, b, 0, count);
}

template <bool kMax>
void RunWidth(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t count, unsigned width,
              bool is_signed) {
  switch (width) {
    case 1:
      return is_signed ? Run<int8_t, kMax>(d, a, b, count) : Run<uint8_t, kMax>(d, a, b, count);
    case 2:
      return is_signed ? Run<int16_t, kMax>(d, a, b, count) : Run<uint16_t, kMax>(d, a, b, count);
    case 4:
      return is_signed ? Run<int32_t, kMax>(d, a, b, count) : Run<uint32_t, kMax>(d, a, b, count);
    case 8:
      return is_signed ? Run<int64_t, kMax>(d, a, b, count) : Run<uint64_t, kMax>(d, a, b, count);
    default:
      return;
  }
}

}  // namespace

void MinMax(uint8_t* dst, const uint8_t* a, const uint8_t* b, size_t count, unsigned width,
            bool is_signed, bool is_max) {
  if (is_max) return RunWidth<true>(dst, a, b, count, width, is_signed);
  RunWidth<false>(dst, a, b, count, width, is_signed);
}

}  // namespace jqx::minmax_internal

namespace {

bool MinMaxInto(bool is_max, REALmemoryBlock mb, void* firstMem, void* secondMem, int64_t bitSize,
                bool isSigned, int64_t offsetByte, int64_t lengthBytes) {
  if (mb == nullptr) {
    RaiseException("NilObjectException", "memoryblock is nil");
    return false;
  }
  if (firstMem == nullptr || secondMem == nullptr) {
    RaiseException("NilObjectException", "ptr is nil");
    return false;
  }
  if (offsetByte < 0) {
    RaiseException("UnsupportedOperationException", "offset < 0");
    return false;
  }
  rbData block(mb);
  unsigned width = 0;
  switch (bitSize) {
    case 8:
      width = 1;
      break;
    case 16:
      width = 2;
      break;
    case 32:
      width = 4;
      break;
    case 64:
      width = 8;
      break;
    default:
      return false;
  }
  size_t n = 0;
  if (block.data() == nullptr ||
      !jqx::numeric_internal::ReceiverRange(block.length(), offsetByte, lengthBytes, &n) ||
      n < width) {
    return true;
  }
  jqx::minmax_internal::MinMax(block.data() + offsetByte, static_cast<const uint8_t*>(firstMem),
                               static_cast<const uint8_t*>(secondMem), n / width, width, isSigned,
                               is_max);
  return true;
}

}  // namespace

bool MinJQX(REALmemoryBlock mb, void* firstMem, void* secondMem, int64_t bitSize, bool isSigned,
            int64_t offsetByte, int64_t lengthBytes) {
  return MinMaxInto(false, mb, firstMem, secondMem, bitSize, isSigned, offsetByte, lengthBytes);
}

bool MaxJQX(REALmemoryBlock mb, void* firstMem, void* secondMem, int64_t bitSize, bool isSigned,
            int64_t offsetByte, int64_t lengthBytes) {
  return MinMaxInto(true, mb, firstMem, secondMem, bitSize, isSigned, offsetByte, lengthBytes);
}
