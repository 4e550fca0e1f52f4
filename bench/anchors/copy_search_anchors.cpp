// Copy, compare and search anchors: glibc's memchr, memcmp, memmove and
// memmem, and the set search as the plain loop a compiler makes the most of
// (built with -O3 -march=x86-64-v3).
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace jqxanchor {

const void* Memchr(const uint8_t* p, size_t n, int value) { return std::memchr(p, value, n); }

int Memcmp(const uint8_t* a, const uint8_t* b, size_t n) { return std::memcmp(a, b, n); }

void Memmove(uint8_t* dest, const uint8_t* src, size_t n) { std::memmove(dest, src, n); }

const void* Memmem(const uint8_t* hay, size_t n, const uint8_t* pat, size_t m) {
  return memmem(hay, n, pat, m);
}

// First byte that is one of values[0, count), through a 256-entry table.
size_t FindAnyLoop(const uint8_t* p, size_t n, const uint8_t* values, size_t count) {
  bool in[256] = {};
  for (size_t k = 0; k < count; ++k) in[values[k]] = true;
  for (size_t i = 0; i < n; ++i) {
    if (in[p[i]]) return i;
  }
  return n;
}

}  // namespace jqxanchor
