// Kernels behind the sample-width methods, on plain pointers and counts. No
// host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "simd/dispatch.h"
#include "simd/level.h"
#include "simd/scalar.h"
#include "simd/target.h"

namespace jqx::sample_width_internal {

// How UShortToByte divides by a divisor in 1..65535: by a shift for powers of
// two, by 0xFF01 multiply-high for 257, else by a 16-bit multiply-high with
// the rounding step of exact division by invariant integers. Vector forms
// whose shift by a count is slow shift by s >= 1 as the high half of a
// multiply by `post` = 2^(16 - s). The vector forms take divisor 1 (shift 0)
// as kKeep and 256 (shift 8) as kHighByte, kinds only their loops use.
struct Divider {
  enum Kind { kShift, kBy257, kMagic, kKeep, kHighByte } kind;
  unsigned shift;       // kShift: the power; kMagic: the final shift
  uint16_t multiplier;  // kMagic
  uint16_t post;        // 2^(16 - shift), 0 for shift 0
};
Divider MakeDivider(uint16_t divisor);
uint16_t Divide(const Divider& d, uint16_t x);

// A divider's fields in one word, so that it travels in a register: the
// vector multiplier in bits 0-15, `post` in bits 16-31, `shift` from bit 32.
// The kind is the loop's own.
using PackedDivider = uint64_t;

// The narrowing loop for one kind of divider; kMask keeps the quotient's low
// byte (quotients of 257 and of shifts by 8 or more fit a byte already).
using NarrowFn = void (*)(const uint8_t* src, uint8_t* dst, size_t count, PackedDivider d);
using WidenFn = void (*)(const uint8_t* src, uint8_t* dst, size_t count, uint16_t multiplier);

struct SampleWidthKernels {
  NarrowFn narrow[3][2];  // by Divider::Kind, then kMask
  WidenFn widen;

  // For i ascending below count: reads the 16-bit sample x at src + 2i and
  // writes the low byte of q to dst + i, where q = x / divisor for a divisor
  // in 1..65535 and q = 0 for any other divisor (the source is then not
  // read). Ranges may overlap; the result is always that of the ascending
  // loop.
  void UShortToByte(const uint8_t* src, uint8_t* dst, size_t count, int64_t divisor) const;

  // For i ascending below count: writes the low 16 bits of src[i] * divisor
  // (two's complement) as a 16-bit sample at dst + 2i. A divisor that is 0
  // modulo 65536 writes zeros without reading the source. Ranges may
  // overlap; the result is always that of the ascending loop.
  void ByteToUShort(const uint8_t* src, uint8_t* dst, size_t count, int64_t divisor) const;
};

// The table of a level this processor runs.
const SampleWidthKernels& SampleWidthKernelsFor(simd::Level level);
// The table of simd::Chosen(), settled while the library loads.
extern JQX_LOCAL const simd::ChosenTable<SampleWidthKernels> gSampleWidths;
inline const SampleWidthKernels& SampleWidths() { return *gSampleWidths; }

inline void UShortToByte(const uint8_t* src, uint8_t* dst, size_t count, int64_t divisor) {
  SampleWidths().UShortToByte(src, dst, count, divisor);
}
inline void ByteToUShort(const uint8_t* src, uint8_t* dst, size_t count, int64_t divisor) {
  SampleWidths().ByteToUShort(src, dst, count, divisor);
}

// Compacts `groups` packed 12-bit groups of nine bytes at p to six bytes each
// (the top 8 bits of every sample), in place from p; bytes from p + 6 * groups
// on keep their values.
void Pack12To8(uint8_t* p, size_t groups);

template <Divider::Kind K>
inline uint16_t DivideAs(const Divider& d, uint16_t x) {
  if constexpr (K == Divider::kKeep) {
    return x;
  } else if constexpr (K == Divider::kHighByte) {
    return static_cast<uint16_t>(x >> 8);
  } else if constexpr (K == Divider::kShift) {
    return static_cast<uint16_t>(x >> d.shift);
  } else if constexpr (K == Divider::kBy257) {
    return static_cast<uint16_t>((x * 0xFF01u) >> 24);
  } else {
    const unsigned t = (x * unsigned{d.multiplier}) >> 16;
    return static_cast<uint16_t>((t + ((x - t) >> 1)) >> d.shift);
  }
}

// The multiplier the vector forms take for a divider.
inline uint16_t VectorMultiplier(const Divider& d) {
  return d.kind == Divider::kBy257 ? uint16_t{0xFF01} : d.multiplier;
}

inline PackedDivider Pack(const Divider& d) {
  return uint64_t{VectorMultiplier(d)} | uint64_t{d.post} << 16 | uint64_t{d.shift} << 32;
}
template <Divider::Kind K>
inline Divider Unpack(PackedDivider p) {
  return {K, static_cast<unsigned>(p >> 32), static_cast<uint16_t>(p),
          static_cast<uint16_t>(p >> 16)};
}

// Samples [i, count) one at a time: the portable forms and the vector forms'
// heads and tails.
template <Divider::Kind K>
inline void NarrowTail(const uint8_t* src, uint8_t* dst, size_t i, size_t count, const Divider& d) {
  for (; i < count; ++i) {
    dst[i] = static_cast<uint8_t>(DivideAs<K>(d, simd::Load16(src + 2 * i)));
    JQX_KEEP_SCALAR(i);
  }
}
inline void WidenTail(const uint8_t* src, uint8_t* dst, size_t i, size_t count, uint16_t m) {
  for (; i < count; ++i) {
    simd::Store16(dst + 2 * i, static_cast<uint16_t>(src[i] * unsigned{m}));
    JQX_KEEP_SCALAR(i);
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

// The vector tables this architecture has (the entry files'), or nullptr.
const SampleWidthKernels* SampleWidthVectorKernels(simd::Level level);

}  // namespace jqx::sample_width_internal
