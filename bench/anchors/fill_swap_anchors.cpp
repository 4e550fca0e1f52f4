// Fill, invert and swap anchors: glibc's memset, and each byte rule as the
// plain loop a compiler makes the most of (built with -O3 -march=x86-64-v3).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace jqxanchor {

void Memset(uint8_t* p, size_t n, int value) { std::memset(p, value, n); }

void InvertLoop(uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(~p[i]);
}

void Swap16Loop(uint8_t* p, size_t n) {
  for (size_t i = 0; i + 2 <= n; i += 2) std::swap(p[i], p[i + 1]);
}

void Swap32Loop(uint8_t* p, size_t n) {
  for (size_t i = 0; i + 4 <= n; i += 4) {
    std::swap(p[i], p[i + 3]);
    std::swap(p[i + 1], p[i + 2]);
  }
}

void ReverseStd(uint8_t* p, size_t n) { std::reverse(p, p + n); }

}  // namespace jqxanchor
