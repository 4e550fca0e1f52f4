// When the element loops that write large destinations store past the caches.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jqx::numeric_internal {

// From this many destination bytes on, the vector loops write around the
// caches: such ranges do not stay cached anyway, and a streaming store saves
// reading every destination line before it is overwritten.
constexpr size_t kStreamFrom = size_t{4} << 20;

// Elements of `width` bytes to write one at a time before stores to dst can
// start on a boundary of `vector` bytes (a power of two), or SIZE_MAX when dst
// never reaches such an address at element steps.
inline size_t ElementsToAlign(const uint8_t* dst, size_t width, size_t vector) {
  const auto a = static_cast<size_t>(reinterpret_cast<uintptr_t>(dst) & (vector - 1));
  if (a % width != 0) return SIZE_MAX;
  return ((vector - a) & (vector - 1)) / width;
}

}  // namespace jqx::numeric_internal
