// Kernels behind the invert method: plain functions on pointers and lengths,
// no host. The byte reversal and the 16/32-bit unit swaps are the shared ones
// (extensions/common/swap_internal.h); fills are memset.
#pragma once

#include <cstddef>
#include <cstdint>

#include "simd/dispatch.h"
#include "simd/level.h"
#include "simd/target.h"

namespace jqx::fill_swap_internal {

struct FillSwapKernels {
  // Replaces each of the n bytes at p by its complement. Any alignment.
  void (*invert)(uint8_t* p, size_t n);
};

// The table of a level this processor runs.
const FillSwapKernels& FillSwapKernelsFor(simd::Level level);
// The table of simd::Chosen(), settled while the library loads. Held by
// value, so that a method reaches its entry with one load.
extern JQX_LOCAL const FillSwapKernels gFillSwaps;
inline const FillSwapKernels& FillSwaps() { return gFillSwaps; }

inline void InvertRange(uint8_t* p, size_t n) { FillSwaps().invert(p, n); }

// The portable form, which the vector forms use below one vector.
void InvertPortable(uint8_t* p, size_t n);

// The vector tables this architecture has (the entry files'), or nullptr.
const FillSwapKernels* FillSwapVectorKernels(simd::Level level);

}  // namespace jqx::fill_swap_internal
