// Kernels behind mirroring, strided copies and bit expansion. Bits are
// numbered as in bit_access_internal.h: the top bit of a byte comes first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jqx::mirror_internal {

// swap[b] is b with its bits mirrored: swap[0x01] == 0x80, swap[0xF0] == 0x0F.
extern const uint8_t swap[256];

// Replaces each of the n bytes at p by its bit mirror (swap[p[i]]). Any
// alignment.
void MirrorBitsInBytes(uint8_t* p, size_t n);

// Reverses the order of `count` bits that start at bit `first` (0..7) of p[0]:
// bit first + k exchanges with bit first + count - 1 - k. count below 2
// changes nothing.
void MirrorBits(uint8_t* p, unsigned first, size_t count);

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

// d[8i + j] = bit 7 - j of s[i] ? high : low, for i < n. The ranges
// [s, s + n) and [d, d + 8n) must not overlap.
void ExpandBits(const uint8_t* s, size_t n, uint8_t* d, uint8_t low, uint8_t high);

}  // namespace jqx::mirror_internal
