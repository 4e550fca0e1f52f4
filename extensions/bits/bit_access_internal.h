// Bit addressing shared by the bit methods: bit n lies in byte n / 8 at
// weight 0x80 >> (n % 8), so bit 0 is the top bit of byte 0.
#pragma once

#include <cstdint>
#include <limits>

namespace jqx::bits_internal {

// Bit n of the bytes at p, 0 or 1.
inline int GetBit(const uint8_t* p, uint64_t n) { return (p[n >> 3] >> (7 - (n & 7))) & 1; }

// Sets bit n of the bytes at p to the low bit of v; no other bit changes.
inline void PutBit(uint8_t* p, uint64_t n, unsigned v) {
  const unsigned s = 7 - static_cast<unsigned>(n & 7);
  uint8_t& b = p[n >> 3];
  b = static_cast<uint8_t>((b & ~(1u << s)) | ((v & 1u) << s));
}

// length * 8, saturated, for messages and bit-range checks.
inline int64_t BitsIn(int64_t length) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  return length > kMax / 8 ? kMax : length * 8;
}

}  // namespace jqx::bits_internal
