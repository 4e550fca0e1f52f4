// Streaming stores for the element loops that write large destinations.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/simd.h"

namespace jqx::numeric_internal {

// From this many destination bytes on, the AVX2 loops write around the
// caches: such ranges do not stay cached anyway, and a streaming store saves
// reading every destination line before it is overwritten.
constexpr size_t kStreamFrom = size_t{4} << 20;

// Elements of `width` bytes to write one at a time before dst + 2^5-aligned
// stores can start, or SIZE_MAX when dst never reaches such an address at
// element steps.
inline size_t ElementsToAlign32(const uint8_t* dst, size_t width) {
  const auto a = static_cast<size_t>(reinterpret_cast<uintptr_t>(dst) & 31);
  if (a % width != 0) return SIZE_MAX;
  return ((32 - a) & 31) / width;
}

#if defined(__x86_64__)
using jqx::simd::Put256;
#endif

}  // namespace jqx::numeric_internal
