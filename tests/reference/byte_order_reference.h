// Plain references for byte-order conversion: one byte at a time, straight
// from the rule, never from the fast path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jqx_ref {

// The value with its two bytes exchanged, by digits base 256.
inline uint16_t ManualReverse16(uint16_t v) {
  const unsigned lo = v % 256, hi = v / 256;
  return static_cast<uint16_t>(lo * 256 + hi);
}

// The value with its four bytes in reverse order, by digits base 256.
inline uint32_t ManualReverse32(uint32_t v) {
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    out = out * 256 + v % 256;
    v /= 256;
  }
  return out;
}

// Reverses the bytes of each of `count` elements of `width` bytes at p.
inline void ReverseElements(uint8_t* p, size_t count, size_t width) {
  for (size_t e = 0; e < count; ++e) {
    uint8_t* q = p + e * width;
    for (size_t a = 0, b = width - 1; a < b; ++a, --b) {
      const uint8_t t = q[a];
      q[a] = q[b];
      q[b] = t;
    }
  }
}

// What an in-place member leaves in `block`: a reversing member reverses each
// of `count` elements of `width` bytes from `offset`; nothing changes for a
// count below 1, a negative offset, or a range past the end of a block whose
// size is known. With an unknown size the range is the caller's to keep.
inline void InPlaceMember(std::vector<uint8_t>& block, bool size_known, bool reverses, size_t width,
                          int64_t offset, int64_t count) {
  if (!reverses || count <= 0 || offset < 0) return;
  const __int128 end = static_cast<__int128>(offset) + static_cast<__int128>(count) * width;
  if (size_known && end > static_cast<__int128>(block.size())) return;
  ReverseElements(block.data() + offset, static_cast<size_t>(count), width);
}

}  // namespace jqx_ref
