// Kernels behind mirroring, strided copies and bit expansion. Bits are
// numbered as in bit_access_internal.h: the top bit of a byte comes first.
// No host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "extensions/common/swap_internal.h"
#include "simd/dispatch.h"
#include "simd/level.h"
#include "simd/scalar.h"
#include "simd/target.h"

namespace jqx::mirror_internal {

// swap[b] is b with its bits mirrored: swap[0x01] == 0x80, swap[0xF0] == 0x0F.
extern const uint8_t swap[256];

struct MirrorKernels {
  // Replaces each of the n bytes at p by its bit mirror (swap[p[i]]). Any
  // alignment.
  void (*bits_in_bytes)(uint8_t* p, size_t n);
  // d[8i + j] = bit 7 - j of s[i] ? high : low, for i < n. The ranges
  // [s, s + n) and [d, d + 8n) must not overlap.
  void (*expand)(const uint8_t* s, size_t n, uint8_t* d, uint8_t low, uint8_t high);
};

// The table of a level this processor runs.
const MirrorKernels& MirrorKernelsFor(simd::Level level);
// The table of simd::Chosen(), settled while the library loads.
extern JQX_LOCAL const simd::ChosenTable<MirrorKernels> gMirrors;
inline const MirrorKernels& Mirrors() { return *gMirrors; }

inline void MirrorBitsInBytes(uint8_t* p, size_t n) { Mirrors().bits_in_bytes(p, n); }
inline void ExpandBits(const uint8_t* s, size_t n, uint8_t* d, uint8_t low, uint8_t high) {
  Mirrors().expand(s, n, d, low, high);
}

// Reverses the order of `count` bits that start at bit `first` (0..7) of p[0]:
// bit first + k exchanges with bit first + count - 1 - k. count below 2
// changes nothing. Whole bytes go through the byte reversal of `swaps` and
// the bit mirror of `mirrors`.
void MirrorBits(const MirrorKernels& mirrors, const swap_internal::SwapKernels& swaps, uint8_t* p,
                unsigned first, size_t count);
inline void MirrorBits(uint8_t* p, unsigned first, size_t count) {
  MirrorBits(Mirrors(), swap_internal::Swaps(), p, first, count);
}

// Copies `steps` groups of `byteCount` bytes whose starts lie `step` bytes
// apart from s into one run at d. Groups are copied in ascending order, each
// as if through a buffer, so an overlapping run compacts like memmove.
void CopyNthBytes(uint8_t* d, const uint8_t* s, size_t byteCount, ptrdiff_t step, size_t steps);

// Copies `steps` groups of `bitCount` bits from the bits of s that start at
// bit sFirst (0..7), skipping `skip` bits after each group, into one run at
// bit dFirst (0..7) of d. The destination is written in whole bytes through a
// one-byte accumulator: bits of the first byte before dFirst and of the last
// byte after the run become 0, also when nothing is copied. Source bits are
// read one at a time as they are copied, so an overlap has a defined result.
void CopyNthBits(uint8_t* d, unsigned dFirst, const uint8_t* s, unsigned sFirst, uint64_t bitCount,
                 uint64_t skip, uint64_t steps);

// ---------------------------------------------------------------- word steps

constexpr uint64_t kEveryByte = 0x0101010101010101ull;

// Mirrors the bits of each byte of a word: nibbles, then pairs, then bits.
inline uint64_t MirrorWord(uint64_t x) {
  x = ((x >> 4) & (0x0F * kEveryByte)) | ((x & (0x0F * kEveryByte)) << 4);
  x = ((x >> 2) & (0x33 * kEveryByte)) | ((x & (0x33 * kEveryByte)) << 2);
  return ((x >> 1) & (0x55 * kEveryByte)) | ((x & (0x55 * kEveryByte)) << 1);
}

// Eight bytes a step, then the table.
inline void MirrorShort(uint8_t* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) simd::Store64(p + i, MirrorWord(simd::Load64(p + i)));
  for (; i < n; ++i) p[i] = swap[p[i]];
}

// The eight bytes for one source byte: byte j is low, flipped to high where
// bit 7 - j is set (flip = low ^ high, both in every byte).
inline uint64_t ExpandByte(uint8_t b, uint64_t low, uint64_t flip) {
  uint64_t x = (b * kEveryByte) & 0x0102040810204080ull;              // byte j keeps bit 7 - j
  x = (((x + 0x7F * kEveryByte) & (0x80 * kEveryByte)) >> 7) * 0xFF;  // non-zero bytes: 0xFF
  return low ^ (x & flip);
}

// The expansion of n source bytes, a word of output each.
inline void ExpandShort(const uint8_t* s, size_t n, uint8_t* d, uint8_t low, uint8_t high) {
  const uint64_t lo = low * kEveryByte, flip = (low ^ high) * kEveryByte;
  for (size_t i = 0; i < n; ++i) simd::Store64(d + 8 * i, ExpandByte(s[i], lo, flip));
}

// The portable expansion, which the vector forms use for the bytes after
// their last whole step.
void ExpandBitsPortable(const uint8_t* s, size_t n, uint8_t* d, uint8_t low, uint8_t high);

// The vector tables this architecture has (the entry files'), or nullptr.
const MirrorKernels* MirrorVectorKernels(simd::Level level);

}  // namespace jqx::mirror_internal
