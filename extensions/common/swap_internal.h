// Kernels two families share: reversing a byte range (swapping and mirroring
// bytes) and reversing the bytes of each 16- or 32-bit unit of a range (unit
// swaps and the in-place byte-order methods). No host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "simd/dispatch.h"
#include "simd/level.h"
#include "simd/scalar.h"
#include "simd/target.h"

namespace jqx::swap_internal {

struct SwapKernels {
  // Reverses the order of the n bytes at p (first with last, towards the
  // middle). Any alignment; n below 2 changes nothing.
  void (*reverse)(uint8_t* p, size_t n);
  // Reverses the bytes of each unit of the n bytes at p, n a multiple of the
  // unit (2 or 4). Any alignment; nothing outside [p, p + n) is touched.
  void (*units16)(uint8_t* p, size_t n);
  void (*units32)(uint8_t* p, size_t n);
};

// The table of a level this processor runs.
const SwapKernels& SwapKernelsFor(simd::Level level);
// The table of simd::Chosen(), settled while the library loads. Held by
// value, so that a method reaches its entry with one load.
extern JQX_LOCAL const SwapKernels gSwaps;
inline const SwapKernels& Swaps() { return gSwaps; }

inline void ReverseRange(uint8_t* p, size_t n) { Swaps().reverse(p, n); }
inline void SwapUnits16(uint8_t* p, size_t units) { Swaps().units16(p, units * 2); }
inline void SwapUnits32(uint8_t* p, size_t units) { Swaps().units32(p, units * 4); }

// Reverses a range of fewer than 16 bytes. Each step loads a window at both
// ends before storing either; the windows may overlap, and the stored values
// agree where they do, because each is the exact mirror of the other.
inline void ReverseShort(uint8_t* p, size_t m) {
  if (m >= 8) {
    const uint64_t a = simd::Load64(p), b = simd::Load64(p + m - 8);
    simd::Store64(p, __builtin_bswap64(b));
    simd::Store64(p + m - 8, __builtin_bswap64(a));
  } else if (m >= 4) {
    const uint32_t a = simd::Load32(p), b = simd::Load32(p + m - 4);
    simd::Store32(p, __builtin_bswap32(b));
    simd::Store32(p + m - 4, __builtin_bswap32(a));
  } else if (m >= 2) {
    const uint8_t t = p[0];
    p[0] = p[m - 1];
    p[m - 1] = t;
  }
}

// The portable forms, which the vector forms use below one vector.
void ReversePortable(uint8_t* p, size_t n);
template <size_t kUnit>
void SwapUnitsPortable(uint8_t* p, size_t n);

// The vector tables this architecture has (the entry files'), or nullptr.
const SwapKernels* SwapVectorKernels(simd::Level level);

}  // namespace jqx::swap_internal
