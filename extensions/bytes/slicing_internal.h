// Range and code rules of the slicing methods, as plain functions on sizes.
// A size of 0 is a block whose size the host does not know.
#pragma once

#include <cstdint>

#include "frame/range.h"

namespace jqx::slicing_internal {

// True when `offset` names a byte of the block or the place just past its end;
// any offset >= 0 on a block of unknown size.
inline bool AddressInRange(int64_t size, int64_t offset) {
  return range::Decide(size, offset, 0, range::Policy::kRefuse).ok;
}

// Bytes to take from `offset` for a string of `numBytes`, clipped to a known
// size; 0 when nothing is to be taken.
inline int64_t StringReadCount(int64_t size, int64_t offset, int64_t numBytes) {
  return range::Clipped(size, offset, numBytes);
}

// Bytes of a `length`-byte string to write at `offset`, clipped to a known
// size; 0 when nothing is to be written.
inline int64_t StringWriteCount(int64_t size, int64_t offset, int64_t length) {
  return range::Clipped(size, offset, length);
}

// True when four bytes at `offset` lie inside a known size (any offset >= 0
// when the size is unknown).
inline bool CodeFits(int64_t size, int64_t offset) {
  return range::Decide(size, offset, 4, range::Policy::kRefuse).ok;
}

// Bytes of a middle slice: `length` from `offset`, clipped to the block; 0
// for an unknown size, an offset outside the block or a length <= 0.
inline int64_t MidCount(int64_t size, int64_t offset, int64_t length) {
  return size > 0 ? range::Clipped(size, offset, length) : 0;
}

// Bytes of a left or right slice: the smaller of `length` and the size.
inline int64_t EdgeCount(int64_t size, int64_t length) {
  if (length <= 0 || size <= 0) return 0;
  return length < size ? length : size;
}

// s1 + s2 in *total; false when the sum does not fit.
inline bool JoinedSize(int64_t s1, int64_t s2, int64_t* total) {
  return !__builtin_add_overflow(s1, s2, total);
}

// The four-character code of `n` MacRoman bytes: the first four bytes from the
// most significant down; shorter text is right-aligned behind spaces, so the
// code never depends on bytes past `n`; no text is four spaces.
inline uint32_t CodeFromText(const uint8_t* text, int64_t n) {
  const int take = n >= 4 ? 4 : static_cast<int>(n);
  uint32_t code = 0x20202020u;
  for (int i = 0; i < take; ++i) code = (code << 8) | text[i];
  return code;
}

// The code's bytes from the most significant to the least significant.
inline void CodeToText(uint32_t code, uint8_t out[4]) {
  out[0] = static_cast<uint8_t>(code >> 24);
  out[1] = static_cast<uint8_t>(code >> 16);
  out[2] = static_cast<uint8_t>(code >> 8);
  out[3] = static_cast<uint8_t>(code);
}

}  // namespace jqx::slicing_internal
