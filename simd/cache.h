// The sizes of the processor's caches, from cpuid's cache descriptions (leaf
// 4 on Intel, 0x8000001D on AMD), asked once. Copies and fills larger than
// the largest cannot stay cached, so they write around the caches; the
// smaller ones choose their loop by the first two levels.
#pragma once

#include <cstddef>

namespace jqx::simd {

// Bytes of the last-level cache, or 0 when the processor does not say.
size_t LargestCacheBytes();
// Bytes of one core's data (level 1) or unified cache of a level (1 to 3),
// or 0 when the processor does not say.
size_t CacheBytes(int level);

// Whether copies and fills of a few KiB run faster as vector loads and stores
// than as the string instructions (rep movsb, rep stosb) that the C library
// uses from about 2 KiB on where the processor reports fast ones (ERMS): AMD's
// and Hygon's processors that report ERMS, whose string instructions move
// about half as many bytes a cycle as their vector stores in that range.
bool VectorsBeatStringCopies();

}  // namespace jqx::simd
