// Which instruction set the kernels may use, decided once from the processor
// and lowered by the environment variable JQX_CPU_LEVEL (scalar, sse2, ssse3,
// sse41, avx2), read once, for isolating a suspected fault in one path; tests
// and benchmarks can cap it to reach every path on one machine.
#pragma once

#include <atomic>

#include "simd/level.h"

namespace jqx::cpu {

// The levels are simd/'s; families move onto its tables one by one.
using Level = simd::Level;
using simd::kAVX2;
using simd::kScalar;
using simd::kSSE2;
using simd::kSSE41;
using simd::kSSSE3;

namespace detail {
// The level in force, or -1 before the processor has been asked.
extern std::atomic<int> gLevel;
Level Refresh();
}  // namespace detail

// The highest level this processor runs, lowered by JQX_CPU_LEVEL and set_cap. One relaxed load
// on the hot path: kernels ask on every call.
inline Level level() {
  const int l = detail::gLevel.load(std::memory_order_relaxed);
  return l >= 0 ? static_cast<Level>(l) : detail::Refresh();
}
// The level a JQX_CPU_LEVEL value names (exactly "scalar", "sse2", "ssse3",
// "sse41" or "avx2"), or -1.
int LevelNamed(const char* name);
// What the processor offers, ignoring the cap.
Level detected();
// Caps level() (kAVX2 lifts the cap). Not for use while kernels run on other threads.
void set_cap(Level cap);

}  // namespace jqx::cpu
