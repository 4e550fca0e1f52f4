// Kernels of the compare and search methods: plain functions on pointers and
// lengths, no host. A table of them per processor level; the methods use the
// one chosen while the library loads, tests and benchmarks ask for any
// level's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "extensions/bytes/pair_skip_internal.h"
#include "simd/dispatch.h"
#include "simd/level.h"
#include "simd/scalar.h"
#include "simd/target.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "word scans take the low byte as first");

namespace jqx::bytes_internal {

inline constexpr size_t kNotFound = static_cast<size_t>(-1);

// A set of byte values: one bit per value, and the same bits as the rows the
// vector search looks up. For b = 16·hi + lo, the rows indexed by lo give one
// bit per hi, split in hi < 8 (looked up with b) and hi >= 8 (looked up with
// b ^ 0x80); a lookup whose index has its top bit set gives 0, so exactly one
// of the two answers, and kRowBit[hi] picks hi's bit. The rows live here,
// not in the kernel's frame, so the kernel needs no stack of its own.
struct ByteSet {
  uint64_t bits[4] = {0, 0, 0, 0};
  alignas(16) uint8_t low_rows[16] = {};   // bit h: 16·h + lo is in the set, h < 8
  alignas(16) uint8_t high_rows[16] = {};  // bit h: 16·(h + 8) + lo is in the set
  void Add(uint8_t v) {
    bits[v >> 6] |= uint64_t{1} << (v & 63);
    uint8_t* rows = v < 128 ? low_rows : high_rows;
    rows[v & 15] = static_cast<uint8_t>(rows[v & 15] | 1u << (v >> 4 & 7));
  }
  bool Has(uint8_t v) const { return (bits[v >> 6] >> (v & 63)) & 1; }
};
alignas(16) inline constexpr uint8_t kRowBit[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                    1, 2, 4, 8, 16, 32, 64, 128};

struct CopySearchKernels {
  // Offset from p of the first byte equal to v in p[from, from + n), or -1:
  // the answer of the method, which hands the call on and returns it as is.
  int64_t (*find_byte)(const uint8_t* p, int64_t from, size_t n, uint8_t v);
  // Offset from p of the first byte different from v there, or -1.
  int64_t (*find_not_byte)(const uint8_t* p, int64_t from, size_t n, uint8_t v);
  // True when every byte of p[0, n) is zero; true for n == 0.
  bool (*all_zero)(const uint8_t* p, size_t n);
  // True when a[0, n) and b[0, n) hold the same bytes; true for n == 0.
  bool (*equal)(const uint8_t* a, const uint8_t* b, size_t n);
  // Index of the first byte of p[0, n) that is in the set, or kNotFound.
  size_t (*find_in_set)(const uint8_t* p, size_t n, const ByteSet& set);
  // Index of the first occurrence of pat[0, m) wholly inside hay[0, n), or
  // kNotFound; 0 for m == 0. Linear in n + m whatever the contents.
  size_t (*search)(const uint8_t* hay, size_t n, const uint8_t* pat, size_t m);
  // search with a chosen allowance of failed candidate work before a stretch
  // of text goes to the two-way matcher (0: at every failed candidate);
  // search uses a default allowance. On the vector levels a text of only a
  // few vectors of starts is searched with vectors alone, whatever the
  // allowance: it applies to longer texts (and to every text of the portable
  // table).
  size_t (*search_with_slack)(const uint8_t* hay, size_t n, const uint8_t* pat, size_t m,
                              size_t slack);
  // The two-way matcher alone: same result as search, constant extra space.
  size_t (*two_way)(const uint8_t* hay, size_t n, const uint8_t* pat, size_t m);
};

// The table of a level this processor runs.
const CopySearchKernels& CopySearchKernelsFor(simd::Level level);
// The table of simd::Chosen(), settled while the library loads.
extern JQX_LOCAL const simd::ChosenTable<CopySearchKernels> gCopySearches;
inline const CopySearchKernels& CopySearches() { return *gCopySearches; }

inline int64_t FindByteFrom(const uint8_t* p, int64_t from, size_t n, uint8_t v) {
  return CopySearches().find_byte(p, from, n, v);
}
inline int64_t FindNotByteFrom(const uint8_t* p, int64_t from, size_t n, uint8_t v) {
  return CopySearches().find_not_byte(p, from, n, v);
}

// An index or kNotFound as the offset from `from`, or -1.
inline int64_t OffsetFrom(int64_t from, size_t found) {
  return found == kNotFound ? -1 : from + static_cast<int64_t>(found);
}
inline bool AllZero(const uint8_t* p, size_t n) { return CopySearches().all_zero(p, n); }
inline bool Equal(const uint8_t* a, const uint8_t* b, size_t n) {
  return CopySearches().equal(a, b, n);
}
inline size_t FindInSet(const uint8_t* p, size_t n, const ByteSet& set) {
  return CopySearches().find_in_set(p, n, set);
}
inline size_t Search(const uint8_t* hay, size_t n, const uint8_t* pat, size_t m) {
  return CopySearches().search(hay, n, pat, m);
}

// ---------------------------------------------------------------- word steps
// The portable forms' pieces, which the vector forms use below one vector.

inline constexpr uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr uint64_t kHighs = 0x8080808080808080ULL;

// Index of the lowest marked byte of a word's hit bits.
inline size_t FirstHit(uint64_t hits) { return static_cast<size_t>(__builtin_ctzll(hits)) >> 3; }

// Word predicates: non-zero bits in a byte mark a hit, and the lowest marked
// byte is always a true hit (borrows of the zero-byte test only run upward).
struct EqualWord {
  uint64_t rep;
  uint64_t operator()(uint64_t w) const {
    const uint64_t x = w ^ rep;
    return (x - kOnes) & ~x & kHighs;
  }
  bool Byte(uint8_t b) const { return b == static_cast<uint8_t>(rep); }
};

struct DifferWord {
  uint64_t rep;
  uint64_t operator()(uint64_t w) const { return w ^ rep; }
  bool Byte(uint8_t b) const { return b != static_cast<uint8_t>(rep); }
};

// Ranges too short for a vector: two overlapping words from 8 bytes on.
template <class W>
JQX_INLINE size_t ScanShort(const uint8_t* p, size_t n, const W& pred) {
  if (n >= 8) {
    uint64_t h = pred(simd::Load64(p));
    if (h != 0) return FirstHit(h);
    h = pred(simd::Load64(p + n - 8));
    if (h != 0) return n - 8 + FirstHit(h);
    return kNotFound;
  }
  for (size_t i = 0; i < n; ++i) {
    if (pred.Byte(p[i])) return i;
  }
  return kNotFound;
}

// Equality of ranges too short for a vector.
inline bool EqualShort(const uint8_t* a, const uint8_t* b, size_t n) {
  using simd::Load64;
  if (n >= 8) return ((Load64(a) ^ Load64(b)) | (Load64(a + n - 8) ^ Load64(b + n - 8))) == 0;
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Length of the common prefix of a[0, m) and b[0, m), a word at a time.
// Inline: the vector searches call it for short tails while their vectors
// are live, and a call would make them save those to the stack.
inline size_t CommonPrefixWords(const uint8_t* a, const uint8_t* b, size_t m) {
  using simd::Load64;
  size_t i = 0;
  for (; i + 8 <= m; i += 8) {
    const uint64_t x = Load64(a + i), y = Load64(b + i);
    if (x != y) return i + FirstHit(x ^ y);
  }
  if (i == m) return m;
  if (m < 8) {
    while (i < m && a[i] == b[i]) ++i;
    return i;
  }
  // The last word overlaps bytes already found equal.
  const uint64_t x = Load64(a + m - 8), y = Load64(b + m - 8);
  return x == y ? m : m - 8 + FirstHit(x ^ y);
}

// The value of a set that holds exactly one, for a plain byte search.
inline bool SingleValue(const ByteSet& set, uint8_t* value) {
  int count = 0;
  for (int w = 0; w < 4; ++w) {
    count += __builtin_popcountll(set.bits[w]);
    if (set.bits[w] != 0) *value = static_cast<uint8_t>(w * 64 + __builtin_ctzll(set.bits[w]));
  }
  return count == 1;
}

// The portable set search, which the vector forms use for short ranges.
size_t FindInSetPortable(const uint8_t* p, size_t n, const ByteSet& set);

// The sequence search's set-up on the pattern, the same at every level.
//
// Start (minus one) of the maximal suffix of x[0, m) under the byte order, or
// under the reversed order; *period receives that suffix's period.
ptrdiff_t MaxSuffix(const uint8_t* x, ptrdiff_t m, bool reversed, ptrdiff_t* period);
// The second filter byte: the last one, unless it equals the first; then the
// last that differs from the first ('a…aba' filters on 'b'), so runs of the
// first byte do not make every position a candidate.
JQX_INLINE size_t SecondFilterPosition(const uint8_t* pat, size_t m) {
  if (pat[m - 1] != pat[0]) return m - 1;
  // Backwards a word at a time: the highest byte of a word that differs
  // from pat[0] is the last such position in it.
  const uint64_t fill = 0x0101010101010101ull * pat[0];
  size_t k = m - 1;
  for (; k >= 8; k -= 8) {
    if (const uint64_t d = simd::Load64(pat + k - 8) ^ fill)
      return k - 8 + static_cast<size_t>(63 - __builtin_clzll(d)) / 8;
  }
  if (m >= 8) {
    // Positions [1, k) from the first word, of which byte 0 is always equal.
    const uint64_t d = (simd::Load64(pat) ^ fill) & ((uint64_t{1} << (8 * k)) - 1);
    return d != 0 ? static_cast<size_t>(63 - __builtin_clzll(d)) / 8 : m - 1;
  }
  while (k > 1) {
    --k;
    if (pat[k] != pat[0]) return k;
  }
  return m - 1;
}

// The vector tables this architecture has (the entry files'), or nullptr.
const CopySearchKernels* CopySearchVectorKernels(simd::Level level);

}  // namespace jqx::bytes_internal
