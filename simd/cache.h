// The size of the processor's largest cache, from cpuid's cache descriptions
// (leaf 4 on Intel, 0x8000001D on AMD), asked once. Copies and fills larger
// than it cannot stay cached, so they write around the caches.
#pragma once

#include <cstddef>

namespace jqx::simd {

// Bytes of the last-level cache, or 0 when the processor does not say.
size_t LargestCacheBytes();

}  // namespace jqx::simd
