// Copies that write around the caches, for ranges larger than the largest
// cache, where the destination would not stay cached anyway: a streaming
// store saves reading each destination line before it is overwritten. Both
// directions of overlap are handled. No host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "simd/dispatch.h"
#include "simd/level.h"
#include "simd/target.h"

namespace jqx::copy_around_internal {

struct CopyAroundKernels {
  // Moves n bytes from s to d as memmove does (the ranges may overlap), with
  // streaming stores for the destination's aligned middle.
  void (*move)(uint8_t* d, const uint8_t* s, size_t n);
  // Destination bytes from which move() pays off, SIZE_MAX for never.
  size_t from;
};

// The table of a level this processor runs (the portable one only ever
// memmoves).
const CopyAroundKernels& CopyAroundKernelsFor(simd::Level level);
// The table of simd::Chosen(), settled while the library loads.
extern JQX_LOCAL const simd::ChosenTable<CopyAroundKernels> gCopiesAround;
inline const CopyAroundKernels& CopiesAround() { return *gCopiesAround; }

// No table's threshold is below this: shorter copies go straight to memmove
// without asking for the table.
inline constexpr size_t kNeverAroundBelow = size_t{1} << 20;

// memmove, around the caches when n is larger than the largest cache.
inline void MoveBytes(void* d, const void* s, size_t n) {
  if (n >= kNeverAroundBelow) {
    const CopyAroundKernels& k = CopiesAround();
    if (n >= k.from) return k.move(static_cast<uint8_t*>(d), static_cast<const uint8_t*>(s), n);
  }
  std::memmove(d, s, n);
}

// The vector tables this architecture has, or nullptr.
const CopyAroundKernels* CopyAroundVectorKernels(simd::Level level);

}  // namespace jqx::copy_around_internal
