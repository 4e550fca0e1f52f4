// Plain references for copy, compare and search, byte by byte from the
// element rules, and the argument rules of the two sequence searches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jqx_ref {

inline constexpr size_t kNone = static_cast<size_t>(-1);

// First i in [0, n) with p[i] == v, or kNone.
inline size_t FindByte(const uint8_t* p, size_t n, uint8_t v) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == v) return i;
  }
  return kNone;
}

// First i in [0, n) with p[i] != v, or kNone.
inline size_t FindNotByte(const uint8_t* p, size_t n, uint8_t v) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != v) return i;
  }
  return kNone;
}

inline bool AllZero(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}

// Each position in turn, each value in array order at that position.
inline size_t FindAnyOf(const uint8_t* p, size_t n, const uint8_t* values, size_t count) {
  for (size_t i = 0; i < n; ++i) {
    for (size_t k = 0; k < count; ++k) {
      if (p[i] == values[k]) return i;
    }
  }
  return kNone;
}

// Candidates in ascending order: the first byte, then the following ones in
// order up to the first difference. kNone when the text is shorter.
inline size_t Search(const uint8_t* hay, size_t n, const uint8_t* pat, size_t m) {
  if (m == 0) return 0;
  if (m > n) return kNone;
  for (size_t c = 0; c + m <= n; ++c) {
    if (hay[c] != pat[0]) continue;
    size_t k = 1;
    while (k < m && hay[c + k] == pat[k]) ++k;
    if (k == m) return c;
  }
  return kNone;
}

// Whether a copy, compare or find may touch count (!= 0) bytes from ofs in
// a block of this size: inside it when the size is known (0 <= ofs < size,
// count <= size - ofs); when it is not (0), any offset, with a count that is
// not negative and an end that does not wrap.
inline bool RangeAccepted(int64_t size, int64_t ofs, int64_t count) {
  if (count < 0) return false;
  if (size > 0) return ofs >= 0 && ofs < size && count <= size - ofs;
  return ofs <= 0 || count <= INT64_MAX - ofs;
}

// FindBytesJQX/FindStringJQX on a receiver holding `block`, reported as size
// 0 when !known (the bytes past srcOfs + maxBytes are then out of reach).
// -2 rejected, -1 no match, else the offset from the block's start.
inline int64_t SearchRange(const std::vector<uint8_t>& block, bool known, int64_t srcOfs,
                           int64_t maxBytes, const uint8_t* pat, int64_t len) {
  int64_t size = known ? static_cast<int64_t>(block.size()) : 0;
  if (maxBytes == 0) maxBytes = size;
  if (srcOfs < 0 || len <= 0 || maxBytes <= 0) return -2;
  const int64_t end = srcOfs > INT64_MAX - maxBytes ? INT64_MAX : srcOfs + maxBytes;
  if (size == 0) {
    if (srcOfs > INT64_MAX - maxBytes) return -2;
    size = end;
  }
  if (size <= srcOfs) return -2;
  const int64_t limit = end < size ? end : size;
  if (limit - srcOfs < len) return -1;
  const size_t r = Search(block.data() + srcOfs, static_cast<size_t>(limit - srcOfs), pat,
                          static_cast<size_t>(len));
  return r == kNone ? -1 : srcOfs + static_cast<int64_t>(r);
}

// The pattern of FindBytesJQX: start and length in the target, or false when
// the call is rejected (also when it would reach past a known target end).
inline bool TargetPattern(int64_t targetSize, bool known, int64_t targOfs, int64_t targLen,
                          int64_t* start, int64_t* len) {
  const int64_t size = known ? targetSize : 0;
  if (targOfs < 0) return false;
  const int64_t l = targLen > 0 ? targLen : size - targOfs;
  if (l <= 0) return false;
  if (size != 0 && (targOfs >= size || l > size - targOfs)) return false;
  *start = targOfs;
  *len = l;
  return true;
}

}  // namespace jqx_ref
