#include "simd/level.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#include <cpuid.h>
#endif

namespace jqx::simd {
namespace {

#if defined(__x86_64__) || defined(_M_X64)
constexpr Level kLevels[] = {kScalar, kSSE2, kSSSE3, kSSE41, kAVX2, kAVX512};

// cpuid and xgetbv directly: every toolchain has them, where the compiler
// runtime's processor model is not always linked in.
Level Detect() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return kSSE2;
  const bool ssse3 = (c & (1u << 9)) != 0;
  const bool sse41 = (c & (1u << 19)) != 0;
  const bool osxsave = (c & (1u << 27)) != 0;
  const bool avx = (c & (1u << 28)) != 0;
  bool avx2 = false, avx512 = false;
  if (osxsave && avx) {
    unsigned lo = 0, hi = 0;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    // The system saves both the 128-bit and the 256-bit halves of the registers,
    // and for AVX-512 the mask registers and the upper 256 bits of all 32.
    const bool ymm_saved = (lo & 6u) == 6u;
    const bool zmm_saved = ymm_saved && (lo & 0xE0u) == 0xE0u;
    unsigned a7 = 0, b7 = 0, c7 = 0, d7 = 0;
    if (ymm_saved && __get_cpuid_count(7, 0, &a7, &b7, &c7, &d7) != 0) {
      avx2 = (b7 & (1u << 5)) != 0;
      // F (16), DQ (17), BW (30), VL (31); VBMI (ecx 1), GFNI (ecx 8).
      constexpr unsigned kFDqBwVl = (1u << 16) | (1u << 17) | (1u << 30) | (1u << 31);
      constexpr unsigned kVbmiGfni = (1u << 1) | (1u << 8);
      avx512 = zmm_saved && (b7 & kFDqBwVl) == kFDqBwVl && (c7 & kVbmiGfni) == kVbmiGfni;
    }
  }
  if (avx512 && avx2 && sse41 && ssse3) return kAVX512;
  if (avx2 && sse41 && ssse3) return kAVX2;
  if (sse41 && ssse3) return kSSE41;
  if (ssse3) return kSSSE3;
  return kSSE2;
}
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr Level kLevels[] = {kScalar, kNEON};
Level Detect() { return kNEON; }
#else
constexpr Level kLevels[] = {kScalar};
Level Detect() { return kScalar; }
#endif

bool OfThisArchitecture(int l) {
  for (Level k : kLevels) {
    if (k == l) return true;
  }
  return false;
}

}  // namespace

LevelList ArchitectureLevels() { return {kLevels, sizeof kLevels / sizeof kLevels[0]}; }

Level Detected() {
  static const Level d = Detect();
  return d;
}

bool Runs(Level l) { return OfThisArchitecture(l) && l <= Detected(); }

Level Chosen() {
  static const Level chosen = [] {
    const int named = LevelNamed(std::getenv("JQX_CPU_LEVEL"));
    const Level d = Detected();
    return OfThisArchitecture(named) && named < d ? static_cast<Level>(named) : d;
  }();
  return chosen;
}

namespace {

const struct {
  const char* name;
  Level level;
} kNames[] = {{"scalar", kScalar}, {"sse2", kSSE2},     {"ssse3", kSSSE3}, {"sse41", kSSE41},
              {"avx2", kAVX2},     {"avx512", kAVX512}, {"neon", kNEON}};

}  // namespace

int LevelNamed(const char* name) {
  if (name == nullptr) return -1;
  for (const auto& n : kNames) {
    if (std::strcmp(name, n.name) == 0) return n.level;
  }
  return -1;
}

const char* LevelName(Level l) {
  for (const auto& n : kNames) {
    if (n.level == l) return n.name;
  }
  return "?";
}

}  // namespace jqx::simd
