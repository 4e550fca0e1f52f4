// Byte-order conversion of single values and of element runs in place.
#include "extensions/bits/byte_order.h"

#include <cstring>
#include <limits>
#include <type_traits>

#include "extensions/bits/byte_order_internal.h"
#include "frame/glue.h"
#include "frame/range.h"
#include "plugin/cpu.h"
#include "plugin/simd.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace jqx::byte_order_internal {
namespace {

using jqx::simd::Load64;
using jqx::simd::Store64;

// Exchanges neighbouring bytes, then (for 4-byte units) neighbouring byte
// pairs. Both steps are symmetric in byte significance, so the result does not
// depend on the machine's byte order.
template <size_t kUnit>
inline uint64_t SwapUnitsIn64(uint64_t x) {
  constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
  constexpr uint64_t kEvenPairs = 0x0000FFFF0000FFFFull;
  x = ((x >> 8) & kEvenBytes) | ((x & kEvenBytes) << 8);
  if constexpr (kUnit == 4) x = ((x >> 16) & kEvenPairs) | ((x & kEvenPairs) << 16);
  return x;
}

// Portable path: 8 bytes a step, then unit by unit. n is a multiple of kUnit.
template <size_t kUnit>
void SwapPortable(uint8_t* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) Store64(p + i, SwapUnitsIn64<kUnit>(Load64(p + i)));
  for (; i < n; i += kUnit) {
    if constexpr (kUnit == 2) {
      const uint8_t t = p[i];
      p[i] = p[i + 1];
      p[i + 1] = t;
    } else {
      uint32_t v;
      std::memcpy(&v, p + i, 4);
      v = __builtin_bswap32(v);
      std::memcpy(p + i, &v, 4);
    }
  }
}

#if defined(__x86_64__)

using jqx::simd::Load128;
using jqx::simd::Load256;
using jqx::simd::Store128;
using jqx::simd::Store256;

template <size_t kUnit>
inline __m128i SwapSse2(__m128i x) {
  if constexpr (kUnit == 4) {
    x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(2, 3, 0, 1));
    x = _mm_shufflehi_epi16(x, _MM_SHUFFLE(2, 3, 0, 1));
  }
  return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
}

// The in-place maps (jqx::simd) may store a vector twice where the last one
// overlaps the loop's: that rewrites whole units with the same values,
// because n and the vector width are both multiples of the unit.
template <size_t kUnit>
void SwapSse2Loop(uint8_t* p, size_t n) {
  if (n < 16) return SwapPortable<kUnit>(p, n);
  jqx::simd::MapInPlace128(p, n, [](__m128i v) { return SwapSse2<kUnit>(v); });
}

using TailFn = void (*)(uint8_t*, size_t);

struct Shuffle128 {
  __m128i pattern;
  __attribute__((target("ssse3"))) __m128i operator()(__m128i v) const {
    return _mm_shuffle_epi8(v, pattern);
  }
};

__attribute__((target("ssse3"))) void ShuffleSsse3(uint8_t* p, size_t n, const uint8_t* pattern,
                                                   TailFn tail) {
  if (n < 16) return tail(p, n);
  jqx::simd::MapInPlace128(p, n, Shuffle128{Load128(pattern)});
}

struct Shuffle256 {
  __m256i pattern;
  __attribute__((target("avx2"))) __m256i operator()(__m256i v) const {
    return _mm256_shuffle_epi8(v, pattern);
  }
};

__attribute__((target("avx2"))) void ShuffleAvx2(uint8_t* p, size_t n, size_t unit,
                                                 const uint8_t* pattern, TailFn tail) {
  if (n < 32) return ShuffleSsse3(p, n, pattern, tail);
  jqx::simd::MapInPlace256(p, n, unit, Shuffle256{_mm256_broadcastsi128_si256(Load128(pattern))});
}

alignas(16) constexpr uint8_t kSwap16Pattern[16] = {1, 0, 3,  2,  5,  4,  7,  6,
                                                    9, 8, 11, 10, 13, 12, 15, 14};
alignas(16) constexpr uint8_t kSwap32Pattern[16] = {3,  2,  1, 0, 7,  6,  5,  4,
                                                    11, 10, 9, 8, 15, 14, 13, 12};

#endif  // __x86_64__

template <size_t kUnit>
void SwapUnits(uint8_t* p, size_t n) {
#if defined(__x86_64__)
  // Below one vector the word loop is as fast and skips the dispatch.
  if (n < 16) return SwapPortable<kUnit>(p, n);
  const uint8_t* pattern = kUnit == 2 ? kSwap16Pattern : kSwap32Pattern;
  switch (jqx::cpu::level()) {
    case jqx::cpu::kAVX2:
      return ShuffleAvx2(p, n, kUnit, pattern, &SwapPortable<kUnit>);
    case jqx::cpu::kSSE41:
    case jqx::cpu::kSSSE3:
      return ShuffleSsse3(p, n, pattern, &SwapPortable<kUnit>);
    case jqx::cpu::kSSE2:
      return SwapSse2Loop<kUnit>(p, n);
    case jqx::cpu::kScalar:
      break;
  }
#endif
  SwapPortable<kUnit>(p, n);
}

}  // namespace

void SwapUnits16(uint8_t* p, size_t units) { SwapUnits<2>(p, units * 2); }
void SwapUnits32(uint8_t* p, size_t units) { SwapUnits<4>(p, units * 4); }

}  // namespace jqx::byte_order_internal

namespace {

using jqx::byte_order_internal::SwapUnits16;
using jqx::byte_order_internal::SwapUnits32;

enum class Order { kBig, kLittle, kNative };

constexpr bool kNativeIsLittle = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

constexpr bool IsLittle(Order o) {
  return o == Order::kLittle || (o == Order::kNative && kNativeIsLittle);
}

// Two orders that agree on this host leave a value as it is.
constexpr bool Reverses(Order from, Order to) { return IsLittle(from) != IsLittle(to); }

template <class T>
T ReverseBytes(T v) {
  using U = std::make_unsigned_t<T>;
  U u;
  std::memcpy(&u, &v, sizeof u);
  if constexpr (sizeof(T) == 2) {
    u = __builtin_bswap16(u);
  } else {
    static_assert(sizeof(T) == 4);
    u = __builtin_bswap32(u);
  }
  std::memcpy(&v, &u, sizeof v);
  return v;
}

template <class T, Order kFrom, Order kTo>
T Convert(T v) {
  if constexpr (Reverses(kFrom, kTo)) {
    return ReverseBytes(v);
  } else {
    return v;
  }
}

// `count` elements of kWidth bytes from `offset`. Refused without a word when
// the receiver is nil or has no data, when offset is negative, or when the
// range leaves a block of known size; on a block of unknown size the caller's
// range is trusted. Members whose two orders agree look at nothing.
template <size_t kWidth, Order kFrom, Order kTo>
void ConvertInPlace([[maybe_unused]] REALmemoryBlock mb, [[maybe_unused]] int64_t offset,
                    [[maybe_unused]] int64_t count) {
  if constexpr (Reverses(kFrom, kTo)) {
    if (count <= 0 || offset < 0) return;
    auto* base = static_cast<uint8_t*>(REALMemoryBlockGetPtr(mb));
    if (base == nullptr) return;
    // A range not wholly inside a known block is left alone.
    const int64_t size = REALMemoryBlockGetSize(mb);
    if (!jqx::range::Decide(size, offset, count, jqx::range::Policy::kRefuse, kWidth == 2 ? 1 : 2)
             .ok) {
      return;
    }
    uint8_t* p = base + offset;
    if constexpr (kWidth == 2) {
      SwapUnits16(p, static_cast<size_t>(count));
    } else {
      SwapUnits32(p, static_cast<size_t>(count));
    }
  }
}

// The swap members always reverse: big and little order differ on any host.
constexpr Order B = Order::kBig;
constexpr Order L = Order::kLittle;
constexpr Order N = Order::kNative;

}  // namespace

// clang-format off
int32_t rbEndianS32_BtoN(int32_t n) { return Convert<int32_t, B, N>(n); }
int32_t rbEndianS32_BtoL(int32_t n) { return Convert<int32_t, B, L>(n); }
int32_t rbEndianS32_NtoB(int32_t n) { return Convert<int32_t, N, B>(n); }
int32_t rbEndianS32_NtoL(int32_t n) { return Convert<int32_t, N, L>(n); }
int32_t rbEndianS32_LtoN(int32_t n) { return Convert<int32_t, L, N>(n); }
int32_t rbEndianS32_LtoB(int32_t n) { return Convert<int32_t, L, B>(n); }
uint32_t rbEndianU32_BtoN(uint32_t n) { return Convert<uint32_t, B, N>(n); }
uint32_t rbEndianU32_BtoL(uint32_t n) { return Convert<uint32_t, B, L>(n); }
uint32_t rbEndianU32_NtoB(uint32_t n) { return Convert<uint32_t, N, B>(n); }
uint32_t rbEndianU32_NtoL(uint32_t n) { return Convert<uint32_t, N, L>(n); }
uint32_t rbEndianU32_LtoN(uint32_t n) { return Convert<uint32_t, L, N>(n); }
uint32_t rbEndianU32_LtoB(uint32_t n) { return Convert<uint32_t, L, B>(n); }
int16_t rbEndianS16_BtoN(int16_t n) { return Convert<int16_t, B, N>(n); }
int16_t rbEndianS16_BtoL(int16_t n) { return Convert<int16_t, B, L>(n); }
int16_t rbEndianS16_NtoB(int16_t n) { return Convert<int16_t, N, B>(n); }
int16_t rbEndianS16_NtoL(int16_t n) { return Convert<int16_t, N, L>(n); }
int16_t rbEndianS16_LtoN(int16_t n) { return Convert<int16_t, L, N>(n); }
int16_t rbEndianS16_LtoB(int16_t n) { return Convert<int16_t, L, B>(n); }
uint16_t rbEndianU16_BtoN(uint16_t n) { return Convert<uint16_t, B, N>(n); }
uint16_t rbEndianU16_BtoL(uint16_t n) { return Convert<uint16_t, B, L>(n); }
uint16_t rbEndianU16_NtoB(uint16_t n) { return Convert<uint16_t, N, B>(n); }
uint16_t rbEndianU16_NtoL(uint16_t n) { return Convert<uint16_t, N, L>(n); }
uint16_t rbEndianU16_LtoN(uint16_t n) { return Convert<uint16_t, L, N>(n); }
uint16_t rbEndianU16_LtoB(uint16_t n) { return Convert<uint16_t, L, B>(n); }
uint16_t rbEndianSwap16(uint16_t n) { return Convert<uint16_t, B, L>(n); }
uint32_t rbEndianSwap32(uint32_t n) { return Convert<uint32_t, B, L>(n); }

void memEndianS32_BtoN(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, B, N>(mb, offset, count); }
void memEndianS32_BtoL(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, B, L>(mb, offset, count); }
void memEndianS32_NtoB(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, N, B>(mb, offset, count); }
void memEndianS32_NtoL(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, N, L>(mb, offset, count); }
void memEndianS32_LtoN(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, L, N>(mb, offset, count); }
void memEndianS32_LtoB(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, L, B>(mb, offset, count); }
void memEndianU32_BtoN(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, B, N>(mb, offset, count); }
void memEndianU32_BtoL(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, B, L>(mb, offset, count); }
void memEndianU32_NtoB(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, N, B>(mb, offset, count); }
void memEndianU32_NtoL(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, N, L>(mb, offset, count); }
void memEndianU32_LtoN(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, L, N>(mb, offset, count); }
void memEndianU32_LtoB(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, L, B>(mb, offset, count); }
void memEndianS16_BtoN(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, B, N>(mb, offset, count); }
void memEndianS16_BtoL(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, B, L>(mb, offset, count); }
void memEndianS16_NtoB(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, N, B>(mb, offset, count); }
void memEndianS16_NtoL(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, N, L>(mb, offset, count); }
void memEndianS16_LtoN(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, L, N>(mb, offset, count); }
void memEndianS16_LtoB(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, L, B>(mb, offset, count); }
void memEndianU16_BtoN(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, B, N>(mb, offset, count); }
void memEndianU16_BtoL(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, B, L>(mb, offset, count); }
void memEndianU16_NtoB(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, N, B>(mb, offset, count); }
void memEndianU16_NtoL(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, N, L>(mb, offset, count); }
void memEndianU16_LtoN(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, L, N>(mb, offset, count); }
void memEndianU16_LtoB(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, L, B>(mb, offset, count); }
void memEndianSwap16(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, B, L>(mb, offset, count); }
void memEndianSwap32(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, B, L>(mb, offset, count); }
// clang-format on
