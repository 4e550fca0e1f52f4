// Kernels of the copy, compare and search methods: plain functions on
// pointers and lengths, no host. Each picks its widest path from
// jqx::cpu::level() on every call, so a capped level reaches every path.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jqx::bytes_internal {

inline constexpr size_t kNotFound = static_cast<size_t>(-1);

// Index of the first byte equal to v in p[0, n), or kNotFound.
size_t FindByte(const uint8_t* p, size_t n, uint8_t v);

// Index of the first byte different from v in p[0, n), or kNotFound.
size_t FindNotByte(const uint8_t* p, size_t n, uint8_t v);

// True when every byte of p[0, n) is zero; true for n == 0.
bool AllZero(const uint8_t* p, size_t n);

// True when a[0, n) and b[0, n) hold the same bytes; true for n == 0.
bool Equal(const uint8_t* a, const uint8_t* b, size_t n);

// A set of byte values, one bit per value.
struct ByteSet {
  uint64_t bits[4] = {0, 0, 0, 0};
  void Add(uint8_t v) { bits[v >> 6] |= uint64_t{1} << (v & 63); }
  bool Has(uint8_t v) const { return (bits[v >> 6] >> (v & 63)) & 1; }
};

// Index of the first byte of p[0, n) that is in the set, or kNotFound.
size_t FindInSet(const uint8_t* p, size_t n, const ByteSet& set);

// Index of the first occurrence of pat[0, m) wholly inside hay[0, n), or
// kNotFound; 0 for m == 0. Linear in n + m whatever the contents.
size_t Search(const uint8_t* hay, size_t n, const uint8_t* pat, size_t m);

// Search with a chosen allowance of failed candidate work before a stretch
// of text goes to the two-way matcher (0: at every failed candidate). Search
// uses a default allowance.
size_t SearchWithSlack(const uint8_t* hay, size_t n, const uint8_t* pat, size_t m, size_t slack);

// The two-way matcher alone: same result as Search, constant extra space.
size_t TwoWaySearch(const uint8_t* hay, size_t n, const uint8_t* pat, size_t m);

}  // namespace jqx::bytes_internal
