// Sample-width conversion: 16-bit samples to bytes and back, packed 12-bit
// samples to bytes in place.
#include "extensions/numeric/sample_width.h"

#include <cstring>

#include "extensions/numeric/sample_width_internal.h"
#include "extensions/numeric/stream_store_internal.h"
#include "frame/errors.h"
#include "frame/glue.h"
#include "frame/marshal.h"
#include "frame/range.h"
#include "plugin/cpu.h"
#include "plugin/simd.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace jqx::sample_width_internal {
namespace {

using jqx::simd::Load16;
using jqx::simd::Store16;

template <Divider::Kind K>
inline uint16_t DivideAs(const Divider& d, uint16_t x) {
  if constexpr (K == Divider::kShift) {
    return static_cast<uint16_t>(x >> d.shift);
  } else if constexpr (K == Divider::kBy257) {
    return static_cast<uint16_t>((x * 0xFF01u) >> 24);
  } else {
    const unsigned t = (x * unsigned{d.multiplier}) >> 16;
    return static_cast<uint16_t>((t + ((x - t) >> 1)) >> d.shift);
  }
}

// The vector loops read a whole step before writing it. That equals the
// ascending loop as long as no write lands on a source byte of a later
// sample: for narrowing, whenever the destination starts at or before the
// source (in-place compaction included) or lies past it; for widening only
// when the two ranges keep a sample's distance apart.
inline bool NarrowingMayReadAhead(const uint8_t* src, const uint8_t* dst, size_t count) {
  const auto s = reinterpret_cast<uintptr_t>(src), d = reinterpret_cast<uintptr_t>(dst);
  return d <= s || d - s >= 2 * count;
}
inline bool WideningMayReadAhead(const uint8_t* src, const uint8_t* dst, size_t count) {
  const auto s = reinterpret_cast<uintptr_t>(src), d = reinterpret_cast<uintptr_t>(dst);
  return d >= s ? d - s >= count : s - d >= count;
}

template <Divider::Kind K>
void NarrowTail(const uint8_t* src, uint8_t* dst, size_t i, size_t count, const Divider& d) {
  for (; i < count; ++i) dst[i] = static_cast<uint8_t>(DivideAs<K>(d, Load16(src + 2 * i)));
}

void WidenTail(const uint8_t* src, uint8_t* dst, size_t i, size_t count, uint16_t m) {
  for (; i < count; ++i) Store16(dst + 2 * i, static_cast<uint16_t>(src[i] * unsigned{m}));
}

#if defined(__x86_64__)

using jqx::simd::Load128;
using jqx::simd::Store128;

// Eight quotients at a time; `mul` and `count` are the divider's multiplier
// and shift in vector form.
template <Divider::Kind K>
inline __m128i Divide8(__m128i x, __m128i mul, __m128i count) {
  if constexpr (K == Divider::kShift) {
    return _mm_srl_epi16(x, count);
  } else if constexpr (K == Divider::kBy257) {
    return _mm_srli_epi16(_mm_mulhi_epu16(x, mul), 8);
  } else {
    const __m128i t = _mm_mulhi_epu16(x, mul);
    return _mm_srl_epi16(_mm_add_epi16(t, _mm_srli_epi16(_mm_sub_epi16(x, t), 1)), count);
  }
}

inline uint16_t VectorMultiplier(const Divider& d) {
  return d.kind == Divider::kBy257 ? uint16_t{0xFF01} : d.multiplier;
}

// The quotient's low byte. Quotients of 257 and of shifts by 8 or more fit a
// byte already, so those skip the mask.
template <bool kMask>
inline __m128i Low8(__m128i v, __m128i low) {
  return kMask ? _mm_and_si128(v, low) : v;
}

template <Divider::Kind K, bool kMask>
void NarrowSse2(const uint8_t* src, uint8_t* dst, size_t count, const Divider& d) {
  const __m128i mul = _mm_set1_epi16(static_cast<short>(VectorMultiplier(d)));
  const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(d.shift));
  const __m128i low = _mm_set1_epi16(0x00FF);
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const uint8_t* s = src + 2 * i;
    const __m128i a = Low8<kMask>(Divide8<K>(Load128(s), mul, shift), low);
    const __m128i b = Low8<kMask>(Divide8<K>(Load128(s + 16), mul, shift), low);
    const __m128i c = Low8<kMask>(Divide8<K>(Load128(s + 32), mul, shift), low);
    const __m128i e = Low8<kMask>(Divide8<K>(Load128(s + 48), mul, shift), low);
    Store128(dst + i, _mm_packus_epi16(a, b));
    Store128(dst + i + 16, _mm_packus_epi16(c, e));
  }
  if (i + 16 <= count) {
    const __m128i a = Low8<kMask>(Divide8<K>(Load128(src + 2 * i), mul, shift), low);
    const __m128i b = Low8<kMask>(Divide8<K>(Load128(src + 2 * i + 16), mul, shift), low);
    Store128(dst + i, _mm_packus_epi16(a, b));
    i += 16;
  }
  NarrowTail<K>(src, dst, i, count, d);
}

using jqx::simd::Load256;

template <Divider::Kind K>
__attribute__((target("avx2"))) inline __m256i Divide16(__m256i x, __m256i mul, __m128i count) {
  if constexpr (K == Divider::kShift) {
    return _mm256_srl_epi16(x, count);
  } else if constexpr (K == Divider::kBy257) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, mul), 8);
  } else {
    const __m256i t = _mm256_mulhi_epu16(x, mul);
    return _mm256_srl_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(_mm256_sub_epi16(x, t), 1)),
                            count);
  }
}

template <bool kMask>
__attribute__((target("avx2"))) inline __m256i Low8(__m256i v, __m256i low) {
  return kMask ? _mm256_and_si256(v, low) : v;
}

// 32 bytes from 32 samples at s. packus works per 128-bit lane; the permute
// puts the quarters in order.
template <Divider::Kind K, bool kMask>
__attribute__((target("avx2"))) inline __m256i Narrow32(const uint8_t* s, __m256i mul,
                                                        __m128i shift, __m256i low) {
  const __m256i a = Low8<kMask>(Divide16<K>(Load256(s), mul, shift), low);
  const __m256i b = Low8<kMask>(Divide16<K>(Load256(s + 32), mul, shift), low);
  return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
}

template <Divider::Kind K, bool kMask, bool kStream>
__attribute__((target("avx2"))) void NarrowAvx2(const uint8_t* src, uint8_t* dst, size_t count,
                                                const Divider& d, size_t head) {
  using jqx::numeric_internal::Put256;
  const __m256i mul = _mm256_set1_epi16(static_cast<short>(VectorMultiplier(d)));
  const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(d.shift));
  const __m256i low = _mm256_set1_epi16(0x00FF);
  NarrowTail<K>(src, dst, 0, head, d);
  size_t i = head;
  for (; i + 64 <= count; i += 64) {
    const __m256i ab = Narrow32<K, kMask>(src + 2 * i, mul, shift, low);
    const __m256i ce = Narrow32<K, kMask>(src + 2 * i + 64, mul, shift, low);
    Put256<kStream>(dst + i, ab);
    Put256<kStream>(dst + i + 32, ce);
  }
  if (kStream) _mm_sfence();
  for (; i + 32 <= count; i += 32) {
    Put256<false>(dst + i, Narrow32<K, kMask>(src + 2 * i, mul, shift, low));
  }
  NarrowTail<K>(src, dst, i, count, d);
}

void WidenSse2(const uint8_t* src, uint8_t* dst, size_t count, uint16_t m) {
  const __m128i mul = _mm_set1_epi16(static_cast<short>(m));
  const __m128i zero = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m128i v = Load128(src + i), w = Load128(src + i + 16);
    uint8_t* o = dst + 2 * i;
    Store128(o, _mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), mul));
    Store128(o + 16, _mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), mul));
    Store128(o + 32, _mm_mullo_epi16(_mm_unpacklo_epi8(w, zero), mul));
    Store128(o + 48, _mm_mullo_epi16(_mm_unpackhi_epi8(w, zero), mul));
  }
  if (i + 16 <= count) {
    const __m128i v = Load128(src + i);
    Store128(dst + 2 * i, _mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), mul));
    Store128(dst + 2 * i + 16, _mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), mul));
    i += 16;
  }
  WidenTail(src, dst, i, count, m);
}

template <bool kStream>
__attribute__((target("avx2"))) void WidenAvx2(const uint8_t* src, uint8_t* dst, size_t count,
                                               uint16_t m, size_t head) {
  using jqx::numeric_internal::Put256;
  const __m256i mul = _mm256_set1_epi16(static_cast<short>(m));
  WidenTail(src, dst, 0, head, m);
  size_t i = head;
  for (; i + 32 <= count; i += 32) {
    const __m256i a = _mm256_cvtepu8_epi16(Load128(src + i));
    const __m256i b = _mm256_cvtepu8_epi16(Load128(src + i + 16));
    Put256<kStream>(dst + 2 * i, _mm256_mullo_epi16(a, mul));
    Put256<kStream>(dst + 2 * i + 32, _mm256_mullo_epi16(b, mul));
  }
  if (kStream) _mm_sfence();
  if (i + 16 <= count) {
    const __m256i a = _mm256_cvtepu8_epi16(Load128(src + i));
    Put256<false>(dst + 2 * i, _mm256_mullo_epi16(a, mul));
    i += 16;
  }
  WidenTail(src, dst, i, count, m);
}

#endif  // __x86_64__

template <Divider::Kind K, bool kMask>
void NarrowAs(const uint8_t* src, uint8_t* dst, size_t count, const Divider& d) {
#if defined(__x86_64__)
  if (NarrowingMayReadAhead(src, dst, count)) {
    const jqx::cpu::Level level = jqx::cpu::level();
    if (level >= jqx::cpu::kAVX2) {
      if (count >= jqx::numeric_internal::kStreamFrom) {
        const size_t head = jqx::numeric_internal::ElementsToAlign32(dst, 1);
        return NarrowAvx2<K, kMask, true>(src, dst, count, d, head);
      }
      return NarrowAvx2<K, kMask, false>(src, dst, count, d, 0);
    }
    if (level >= jqx::cpu::kSSE2) return NarrowSse2<K, kMask>(src, dst, count, d);
  }
#endif
  NarrowTail<K>(src, dst, 0, count, d);
}

template <Divider::Kind K>
void Narrow(const uint8_t* src, uint8_t* dst, size_t count, const Divider& d) {
  if (K == Divider::kBy257 || (K == Divider::kShift && d.shift >= 8)) {
    return NarrowAs<K, false>(src, dst, count, d);
  }
  NarrowAs<K, true>(src, dst, count, d);
}

}  // namespace

Divider MakeDivider(uint16_t divisor) {
  if ((divisor & (divisor - 1)) == 0) {
    return {Divider::kShift, static_cast<unsigned>(__builtin_ctz(divisor)), 0};
  }
  if (divisor == 257) return {Divider::kBy257, 0, 0};
  // l = ceil(log2 d); the multiplier 2^16 (2^l - d) / d + 1 stays below 2^16
  // because d > 2^(l-1), and makes the quotient exact for every 16-bit x.
  const unsigned l = 32u - static_cast<unsigned>(__builtin_clz(divisor - 1u));
  const uint32_t m = (((1u << l) - divisor) << 16) / divisor + 1u;
  return {Divider::kMagic, l - 1, static_cast<uint16_t>(m)};
}

uint16_t Divide(const Divider& d, uint16_t x) {
  switch (d.kind) {
    case Divider::kShift:
      return DivideAs<Divider::kShift>(d, x);
    case Divider::kBy257:
      return DivideAs<Divider::kBy257>(d, x);
    case Divider::kMagic:
      break;
  }
  return DivideAs<Divider::kMagic>(d, x);
}

void UShortToByte(const uint8_t* src, uint8_t* dst, size_t count, int64_t divisor) {
  if (count == 0) return;
  // The divisor as an unsigned 64-bit number exceeds every sample.
  if (divisor <= 0 || divisor > 65535) {
    std::memset(dst, 0, count);
    return;
  }
  const Divider d = MakeDivider(static_cast<uint16_t>(divisor));
  switch (d.kind) {
    case Divider::kShift:
      return Narrow<Divider::kShift>(src, dst, count, d);
    case Divider::kBy257:
      return Narrow<Divider::kBy257>(src, dst, count, d);
    case Divider::kMagic:
      return Narrow<Divider::kMagic>(src, dst, count, d);
  }
}

void ByteToUShort(const uint8_t* src, uint8_t* dst, size_t count, int64_t divisor) {
  if (count == 0) return;
  const auto m = static_cast<uint16_t>(static_cast<uint64_t>(divisor));
  if (m == 0) {
    std::memset(dst, 0, 2 * count);
    return;
  }
#if defined(__x86_64__)
  if (WideningMayReadAhead(src, dst, count)) {
    const jqx::cpu::Level level = jqx::cpu::level();
    if (level >= jqx::cpu::kAVX2) {
      const size_t head = jqx::numeric_internal::ElementsToAlign32(dst, 2);
      if (2 * count >= jqx::numeric_internal::kStreamFrom && head < count) {
        return WidenAvx2<true>(src, dst, count, m, head);
      }
      return WidenAvx2<false>(src, dst, count, m, 0);
    }
    if (level >= jqx::cpu::kSSE2) return WidenSse2(src, dst, count, m);
  }
#endif
  WidenTail(src, dst, 0, count, m);
}

void Pack12To8(uint8_t* p, size_t groups) {
  for (size_t k = 0; k < groups; ++k) {
    uint8_t b[9];
    std::memcpy(b, p + 9 * k, 9);
    uint8_t* out = p + 6 * k;
    for (int s = 0; s < 3; ++s) {
      out[2 * s] = b[3 * s];
      out[2 * s + 1] = static_cast<uint8_t>((b[3 * s + 1] << 4) | (b[3 * s + 2] >> 4));
    }
  }
}

}  // namespace jqx::sample_width_internal

namespace {

using jqx::sample_width_internal::ByteToUShort;
using jqx::sample_width_internal::UShortToByte;

void TraceEntry(const char* start, REALmemoryBlock source, REALmemoryBlock dest,
                int64_t sourceOffset, int64_t destinationOffset, int64_t byteCount,
                int64_t divisor) {
  LogMessageX("%s%s", kLogPrefix, start);
  LogMessageX("%s%s %p", kLogPrefix, "source", static_cast<void*>(source));
  LogMessageX("%s%s %p", kLogPrefix, "dest", static_cast<void*>(dest));
  LogMessageX("%s%s %lld", kLogPrefix, "SourceOffset", static_cast<long long>(sourceOffset));
  LogMessageX("%s%s %lld", kLogPrefix, "DestinationOffset",
              static_cast<long long>(destinationOffset));
  LogMessageX("%s%s %lld", kLogPrefix, "ByteCount", static_cast<long long>(byteCount));
  LogMessageX("%s%s %lld", kLogPrefix, "divisor", static_cast<long long>(divisor));
}

void NilBlock(const char* which, const char* message) {
  if (DebugOn()) LogMessageX("%s%s %s", kLogPrefix, which, "is nil");
  RaiseException("NilObjectException", message);
}

// False, after raising the out-of-bounds exception, when `count` elements of
// 1 << widthShift bytes from `offset` do not fit in a block whose size the host
// knows. A block of unknown size (0) leaves the range to the caller.
bool FitsBlock(REALmemoryBlock mb, int64_t offset, int64_t count, unsigned widthShift,
               const char* offsetName, const char* method) {
  const int64_t size = REALMemoryBlockGetSize(mb);
  return size <= 0 ||
         jqx::range::InBlock(size, offset, count, offsetName, "ByteCount", method, widthShift);
}

// Both copy methods after their nil-receiver checks: the data addresses, the
// ranges, then the kernel. `narrowing` reads 16-bit samples and writes bytes.
void CopySamples(const char* method, bool narrowing, REALmemoryBlock mb, REALmemoryBlock dest,
                 int64_t sourceOffset, int64_t destinationOffset, int64_t byteCount,
                 int64_t divisor) {
  auto* sp = static_cast<uint8_t*>(REALMemoryBlockGetPtr(mb));
  auto* dp = static_cast<uint8_t*>(REALMemoryBlockGetPtr(dest));
  if (sp == nullptr) return NilBlock("sp", "Source Memoryblock is nil");
  if (dp == nullptr) return NilBlock("dp", "Destination Memoryblock is nil");
  if (byteCount > 0) {
    const unsigned sourceShift = narrowing ? 1 : 0;
    if (!FitsBlock(mb, sourceOffset, byteCount, sourceShift, "SourceOffset", method)) return;
    if (!FitsBlock(dest, destinationOffset, byteCount, 1 - sourceShift, "DestinationOffset",
                   method)) {
      return;
    }
    const auto n = static_cast<size_t>(byteCount);
    if (narrowing) {
      UShortToByte(sp + sourceOffset, dp + destinationOffset, n, divisor);
    } else {
      ByteToUShort(sp + sourceOffset, dp + destinationOffset, n, divisor);
    }
  }
  if (DebugOn()) {
    LogMessageX("%s%s", kLogPrefix,
                narrowing ? "CopyUShortToByteJQX end" : "CopyByteToUShortJQX end");
  }
}

}  // namespace

void Convert12BitTo8Bit(REALmemoryBlock mb, int64_t width) {
  rbData block(mb);
  if (width <= 0 || block.data() == nullptr) return;
  if (block.length() > 0 && width > block.length() / 9) {
    RaiseOutOfBoundsException(width, block.length() / 9 + 1, "Width", "ConvertRGB12BitTo8BitJQX");
    return;
  }
  jqx::sample_width_internal::Pack12To8(block.data(), static_cast<size_t>(width));
}

void CopyByteToUShortJQX(REALmemoryBlock mb, REALmemoryBlock dest, int64_t sourceOffset,
                         int64_t destinationOffset, int64_t byteCount, int64_t divisor) {
  if (DebugOn()) {
    TraceEntry("CopyByteToUShortJQX start", mb, dest, sourceOffset, destinationOffset, byteCount,
               divisor);
  }
  if (mb == nullptr || dest == nullptr) {
    if (DebugOn()) LogMessageX("%s%s", kLogPrefix, "CopyByteToUShortJQX end");
    return;
  }
  CopySamples("CopyByteToUShortJQX", false, mb, dest, sourceOffset, destinationOffset, byteCount,
              divisor);
}

void CopyUShortToByteJQX(REALmemoryBlock mb, REALmemoryBlock dest, int64_t sourceOffset,
                         int64_t destinationOffset, int64_t byteCount, int64_t divisor) {
  if (DebugOn()) {
    TraceEntry("CopyUShortToByteJQX start", mb, dest, sourceOffset, destinationOffset, byteCount,
               divisor);
  }
  if (mb == nullptr) return NilBlock("source", "Source Memoryblock is nil");
  if (dest == nullptr) return NilBlock("dest", "Destination Memoryblock is nil");
  CopySamples("CopyUShortToByteJQX", true, mb, dest, sourceOffset, destinationOffset, byteCount,
              divisor);
}
