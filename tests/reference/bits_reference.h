// Plain references for bit access, mirroring, strided copies, bit expansion
// and bitwise combination, one bit or byte at a time from the element rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace jqx_ref {

// Bit n lies in byte n / 8 at weight 2^(7 - n % 8).
inline int Bit(const uint8_t* p, uint64_t n) { return (p[n / 8] >> (7 - n % 8)) & 1; }

inline void SetBitTo(uint8_t* p, uint64_t n, int v) {
  const uint8_t w = static_cast<uint8_t>(1u << (7 - n % 8));
  p[n / 8] = static_cast<uint8_t>(v ? (p[n / 8] | w) : (p[n / 8] & ~w));
}

// b's bits read from the low end up and written from the top down.
inline uint8_t MirrorByte(uint8_t b) {
  uint8_t r = 0;
  for (int k = 0; k < 8; ++k) {
    if (b & (1u << k)) r = static_cast<uint8_t>(r | (1u << (7 - k)));
  }
  return r;
}

inline void MirrorBitsInBytes(uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) p[i] = MirrorByte(p[i]);
}

// Byte k exchanges with byte n - 1 - k.
inline void MirrorBytes(uint8_t* p, size_t n) {
  for (size_t k = 0; k < n / 2; ++k) {
    const uint8_t t = p[k];
    p[k] = p[n - 1 - k];
    p[n - 1 - k] = t;
  }
}

// lo and hi move towards each other; the old lo goes to hi first, then the old
// hi to lo.
inline void MirrorBits(uint8_t* p, uint64_t offsetBit, uint64_t lengthBit) {
  uint64_t lo = offsetBit, hi = offsetBit + lengthBit - 1;
  for (uint64_t k = 0; k < lengthBit / 2; ++k, ++lo, --hi) {
    const int a = Bit(p, lo), b = Bit(p, hi);
    SetBitTo(p, hi, a);
    SetBitTo(p, lo, b);
  }
}

// Group j (byteCount bytes from s + j * step) goes to d + j * byteCount, groups
// in ascending order, each copied as a whole (read before written).
inline void CopyNthBytes(uint8_t* d, const uint8_t* s, size_t byteCount, ptrdiff_t step,
                         size_t steps) {
  for (size_t j = 0; j < steps; ++j) {
    std::vector<uint8_t> group(s + static_cast<ptrdiff_t>(j) * step,
                               s + static_cast<ptrdiff_t>(j) * step + byteCount);
    for (size_t k = 0; k < byteCount; ++k) d[j * byteCount + k] = group[k];
  }
}

// Source bit sOff + j * (bitCount + skip) + k goes to destination bit
// dOff + j * bitCount + k. Destination bytes are written whole, each when its
// last bit is placed (or the run ends), with 0 in the bits before dOff and
// after the run; source bits are read when they are copied.
inline void CopyNthBits(uint8_t* d, uint64_t dOff, const uint8_t* s, uint64_t sOff,
                        uint64_t bitCount, uint64_t skip, uint64_t steps) {
  uint8_t pending = 0;  // the destination byte being filled
  uint64_t out = dOff;
  for (uint64_t j = 0; j < steps; ++j) {
    for (uint64_t k = 0; k < bitCount; ++k) {
      const int v = Bit(s, sOff + j * (bitCount + skip) + k);
      if (v) pending = static_cast<uint8_t>(pending | (0x80u >> (out % 8)));
      ++out;
      if (out % 8 == 0) {
        d[out / 8 - 1] = pending;
        pending = 0;
      }
    }
  }
  if (out % 8 != 0) d[out / 8] = pending;
}

// Destination byte 8i + j is high when bit 7 - j of source byte i is set.
inline void ExpandBits(const uint8_t* s, size_t n, uint8_t* d, uint8_t low, uint8_t high) {
  for (size_t i = 0; i < n; ++i) {
    for (int j = 0; j < 8; ++j) d[8 * i + j] = ((s[i] >> (7 - j)) & 1) ? high : low;
  }
}

enum class BitOp { kAnd, kOr, kXor };

inline uint64_t Apply(BitOp op, uint64_t a, uint64_t b) {
  return op == BitOp::kAnd ? (a & b) : op == BitOp::kOr ? (a | b) : (a ^ b);
}

// The combination order: n / 8 words of 64 bits ascending, then the n % 8
// bytes ascending; t nil means the mask byte in every position.
inline void CombineWords(BitOp op, const uint8_t* s, const uint8_t* t, uint8_t mask, uint8_t* d,
                         size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t a, b = mask * 0x0101010101010101ull;
    std::memcpy(&a, s + i, 8);
    if (t != nullptr) std::memcpy(&b, t + i, 8);
    const uint64_t r = Apply(op, a, b);
    std::memcpy(d + i, &r, 8);
  }
  for (; i < n; ++i) d[i] = static_cast<uint8_t>(Apply(op, s[i], t != nullptr ? t[i] : mask));
}

// Per word, then per byte: c from s, t and the mask; store c to d; read s
// again and store s AND NOT c; read t again and store t AND NOT c.
inline void AndBitsWords(uint8_t* s, uint8_t* t, uint8_t* d, size_t n, uint8_t mask) {
  size_t i = 0;
  const uint64_t m = mask * 0x0101010101010101ull;
  for (; i + 8 <= n; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, s + i, 8);
    std::memcpy(&b, t + i, 8);
    const uint64_t c = a & b & m;
    std::memcpy(d + i, &c, 8);
    std::memcpy(&a, s + i, 8);
    a &= ~c;
    std::memcpy(s + i, &a, 8);
    std::memcpy(&b, t + i, 8);
    b &= ~c;
    std::memcpy(t + i, &b, 8);
  }
  for (; i < n; ++i) {
    const uint8_t c = static_cast<uint8_t>(s[i] & t[i] & mask);
    d[i] = c;
    s[i] = static_cast<uint8_t>(s[i] & ~c);
    t[i] = static_cast<uint8_t>(t[i] & ~c);
  }
}

}  // namespace jqx_ref
