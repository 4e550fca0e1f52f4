// The portable scans, equality test, set search and sequence search, the
// pattern set-up every level shares, and the choice of table.
#include <algorithm>
#include <cstring>
#include <optional>

#include "extensions/bytes/copy_search_internal.h"
#include "simd/dispatch.h"
#include "simd/scalar.h"
#include "simd/target.h"

namespace jqx::bytes_internal {

using jqx::simd::Load64;

size_t FindInSetPortable(const uint8_t* p, size_t n, const ByteSet& set) {
  for (size_t i = 0; i < n; ++i) {
    if (set.Has(p[i])) return i;
  }
  return kNotFound;
}

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first differing byte of a word");

// How many bytes from t on repeat the byte p before them, up to m; a word at
// a time.
ptrdiff_t RepeatLength(const uint8_t* x, ptrdiff_t t, ptrdiff_t p, ptrdiff_t m) {
  ptrdiff_t i = t;
  for (; i + 8 <= m; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, x + i, 8);
    std::memcpy(&b, x + i - p, 8);
    if (a != b) return i - t + __builtin_ctzll(a ^ b) / 8;
  }
  if (i == m) return m - t;
  if (m - t >= 8) {
    // The last word overlaps bytes already found to repeat, so its first
    // difference lies at i or later.
    uint64_t a, b;
    std::memcpy(&a, x + m - 8, 8);
    std::memcpy(&b, x + m - 8 - p, 8);
    return a == b ? m - t : m - 8 - t + __builtin_ctzll(a ^ b) / 8;
  }
  while (i < m && x[i] == x[i - p]) ++i;
  return i - t;
}

}  // namespace

ptrdiff_t MaxSuffix(const uint8_t* x, ptrdiff_t m, bool reversed, ptrdiff_t* period) {
  ptrdiff_t ms = -1, j = 0, k = 1, p = 1;
  while (j + k < m) {
    const uint8_t a = x[j + k];
    const uint8_t b = x[ms + k];
    if (reversed ? a > b : a < b) {
      j += k;
      k = 1;
      p = j - ms;
    } else if (a == b) {
      // x is p-periodic from ms + 1 up to j + k, and j - ms is a multiple of
      // p, so x[ms + k] is the byte p before x[j + k]: each equal step moves
      // j + k on by one with k cycling through 1..p. A run of such steps is
      // taken at once.
      const ptrdiff_t t = j + k;
      const ptrdiff_t run = RepeatLength(x, t, p, m);
      // A division only when the run wraps past a period (never for p = 1).
      const ptrdiff_t r = k - 1 + run;
      k = (r < p ? r : p == 1 ? 0 : r % p) + 1;
      j = t + run - k;
    } else {
      ms = j;
      j = ms + 1;
      k = p = 1;
    }
  }
  *period = p;
  return ms;
}

namespace portable {

// Bytes up to an 8-byte boundary, aligned words two at a time, a byte tail.
template <class W>
size_t ScanWords(const uint8_t* p, size_t n, const W& pred) {
  size_t i = 0;
  while (i < n && (reinterpret_cast<uintptr_t>(p + i) & 7) != 0) {
    if (pred.Byte(p[i])) return i;
    ++i;
  }
  for (; i + 16 <= n; i += 16) {
    const uint64_t h0 = pred(Load64(p + i));
    const uint64_t h1 = pred(Load64(p + i + 8));
    if ((h0 | h1) != 0) return h0 != 0 ? i + FirstHit(h0) : i + 8 + FirstHit(h1);
  }
  for (; i + 8 <= n; i += 8) {
    const uint64_t h = pred(Load64(p + i));
    if (h != 0) return i + FirstHit(h);
  }
  for (; i < n; ++i) {
    if (pred.Byte(p[i])) return i;
  }
  return kNotFound;
}

size_t FindByte(const uint8_t* p, size_t n, uint8_t v) {
  return ScanWords(p, n, EqualWord{kOnes * v});
}
size_t FindNotByte(const uint8_t* p, size_t n, uint8_t v) {
  return ScanWords(p, n, DifferWord{kOnes * v});
}
bool AllZero(const uint8_t* p, size_t n) { return ScanWords(p, n, DifferWord{0}) == kNotFound; }

bool Equal(const uint8_t* a, const uint8_t* b, size_t n) {
  if (n < 16) return EqualShort(a, b, n);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    if (((Load64(a + i) ^ Load64(b + i)) | (Load64(a + i + 8) ^ Load64(b + i + 8))) != 0) {
      return false;
    }
  }
  return i == n || EqualShort(a + n - 16, b + n - 16, 16);
}

size_t FindInSet(const uint8_t* p, size_t n, const ByteSet& set) {
  uint8_t only = 0;
  if (SingleValue(set, &only)) return FindByte(p, n, only);
  return FindInSetPortable(p, n, set);
}

// The engine of the sequence search: words, and the filter's first byte by
// the word scan.
struct Words {};

inline size_t FindFirstByte(Words, const uint8_t* p, size_t n, uint8_t v) {
  return FindByte(p, n, v);
}
inline size_t CommonPrefix(Words, const uint8_t* a, const uint8_t* b, size_t m) {
  return CommonPrefixWords(a, b, m);
}

#include "extensions/bytes/copy_search_find-inl.h"

Outcome FilterPass(Words w, Searcher& s, size_t from) {
  const uint8_t first = s.pat[0], other = s.pat[s.second];
  size_t c = from;
  while (c < s.count) {
    const size_t f = FindByte(s.hay + c, s.count - c, first);
    if (f == kNotFound) break;
    c += f;
    s.credit += f + 1;
    if (s.hay[c + s.second] == other) {
      bool match;
      if (!s.Affordable(w, c, &match)) return {c + 1, true};
      if (match) return {c, false};
    }
    ++c;
  }
  return {kNotFound, false};
}

int64_t FindByteFrom(const uint8_t* p, int64_t from, size_t n, uint8_t v) {
  return OffsetFrom(from, FindByte(p + from, n, v));
}
int64_t FindNotByteFrom(const uint8_t* p, int64_t from, size_t n, uint8_t v) {
  return OffsetFrom(from, FindNotByte(p + from, n, v));
}

const CopySearchKernels kKernels = {
    .find_byte = &FindByteFrom,
    .find_not_byte = &FindNotByteFrom,
    .all_zero = &AllZero,
    .equal = &Equal,
    .find_in_set = &FindInSet,
    .search = &Search<Words>,
    .search_with_slack = &SearchWithSlack<Words>,
    .two_way = &TwoWaySearch<Words>,
};

}  // namespace portable

const CopySearchKernels& CopySearchKernelsFor(simd::Level level) {
  return simd::PickTable(level, &CopySearchVectorKernels, portable::kKernels);
}

const simd::ChosenTable<CopySearchKernels> gCopySearches(&CopySearchKernelsFor);

}  // namespace jqx::bytes_internal
