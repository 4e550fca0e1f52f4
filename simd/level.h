// Which instruction sets the kernels may use. Found once from the processor
// (cpuid and xgetbv on x86; NEON is part of every AArch64 processor) and
// lowered by the environment variable JQX_CPU_LEVEL (scalar, sse2, ssse3,
// sse41, avx2, avx512; scalar, neon), read once, for isolating a suspected
// fault in one path. Each family keeps a table of kernels per level; tests and
// benchmarks take any level's table directly.
#pragma once

#include <cstddef>

namespace jqx::simd {

// kAVX512: AVX-512 F, BW, DQ, VL and VBMI, and GFNI, with the system saving
// the 512-bit registers: the processors that run 512-bit vectors at full
// clock (the first AVX-512 generations, without VBMI, slow the whole core
// down for a while after them, and stay at kAVX2, as does the one generation
// with VBMI but no GFNI).
enum Level : int {
  kScalar = 0,
  kSSE2 = 1,
  kSSSE3 = 2,
  kSSE41 = 3,
  kAVX2 = 4,
  kNEON = 5,
  kAVX512 = 6
};

// The levels of this architecture, lowest (kScalar) first.
struct LevelList {
  const Level* first;
  size_t count;
  const Level* begin() const { return first; }
  const Level* end() const { return first + count; }
};
LevelList ArchitectureLevels();

// The highest level this processor runs.
Level Detected();
// Detected() lowered by JQX_CPU_LEVEL: the level the kernels use.
Level Chosen();
// Whether l is a level of this architecture that this processor runs.
bool Runs(Level l);

// The level a JQX_CPU_LEVEL value names (exactly "scalar", "sse2", "ssse3",
// "sse41", "avx2", "avx512" or "neon"), or -1.
int LevelNamed(const char* name);
const char* LevelName(Level l);

}  // namespace jqx::simd
