#include "simd/cache.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <cpuid.h>
#endif

namespace jqx::simd {
namespace {

#if defined(__x86_64__) || defined(_M_X64)
// The data or unified caches of one deterministic-parameters leaf, by level
// (1 to 3; 0 the largest of all): ways × partitions × line size × sets for
// each subleaf until type 0.
struct Caches {
  size_t at[4] = {0, 0, 0, 0};
};

Caches CachesOfLeaf(unsigned leaf) {
  Caches out;
  for (unsigned sub = 0; sub < 16; ++sub) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid_count(leaf, sub, &a, &b, &c, &d) == 0) break;
    const unsigned type = a & 31u;
    if (type == 0) break;
    if (type == 2) continue;  // instructions only
    const size_t ways = ((b >> 22) & 1023u) + 1, parts = ((b >> 12) & 1023u) + 1;
    const size_t line = (b & 4095u) + 1, sets = size_t{c} + 1;
    const size_t bytes = ways * parts * line * sets;
    const unsigned level = (a >> 5) & 7u;
    if (level >= 1 && level <= 3 && bytes > out.at[level]) out.at[level] = bytes;
    if (bytes > out.at[0]) out.at[0] = bytes;
  }
  return out;
}

// "AuthenticAMD" or "HygonGenuine" in the vendor words of leaf 0.
bool AmdLike(unsigned b, unsigned c, unsigned d) {
  return (b == 0x68747541u && d == 0x69746e65u && c == 0x444d4163u) ||
         (b == 0x6f677948u && d == 0x6e65476eu && c == 0x656e6975u);
}

Caches Ask() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(0, &a, &b, &c, &d) == 0) return {};
  const unsigned max_leaf = a;
  // AMD and Hygon describe their caches in the extended leaf.
  if (AmdLike(b, c, d)) {
    if (__get_cpuid(0x80000000u, &a, &b, &c, &d) == 0 || a < 0x8000001Du) return {};
    unsigned a1 = 0, b1 = 0, c1 = 0, d1 = 0;
    // Topology extensions: the leaf exists.
    if (__get_cpuid(0x80000001u, &a1, &b1, &c1, &d1) == 0 || (c1 & (1u << 22)) == 0) return {};
    return CachesOfLeaf(0x8000001Du);
  }
  return max_leaf >= 4 ? CachesOfLeaf(4) : Caches{};
}

bool AskVectorsBeatStringCopies() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(0, &a, &b, &c, &d) == 0 || a < 7 || !AmdLike(b, c, d)) return false;
  unsigned a7 = 0, b7 = 0, c7 = 0, d7 = 0;
  if (__get_cpuid_count(7, 0, &a7, &b7, &c7, &d7) == 0) return false;
  return (b7 & (1u << 9)) != 0;  // ERMS
}
#else
struct Caches {
  size_t at[4] = {0, 0, 0, 0};
};
Caches Ask() { return {}; }
bool AskVectorsBeatStringCopies() { return false; }
#endif

const Caches& Asked() {
  static const Caches caches = Ask();
  return caches;
}

}  // namespace

size_t LargestCacheBytes() { return Asked().at[0]; }

size_t CacheBytes(int level) { return level >= 1 && level <= 3 ? Asked().at[level] : 0; }

bool VectorsBeatStringCopies() {
  static const bool beat = AskVectorsBeatStringCopies();
  return beat;
}

}  // namespace jqx::simd
