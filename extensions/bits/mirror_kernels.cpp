// The portable mirroring and expansion, the choice of table, and the kernels
// that have no vector form: bit ranges, strided copies.
#include <cstring>

#include "extensions/bits/bit_access_internal.h"
#include "extensions/bits/mirror_internal.h"
#include "simd/dispatch.h"

namespace jqx::mirror_internal {

namespace {

void MirrorBitsInBytesPortable(uint8_t* p, size_t n) { MirrorShort(p, n); }

const MirrorKernels kPortable = {
    .bits_in_bytes = &MirrorBitsInBytesPortable,
    .expand = &ExpandBitsPortable,
};

// K is a compile-time constant, so both memcpy calls have a fixed size. The whole group is read
// into a local before the first byte is written, which keeps a group intact when its source and
// destination overlap.
template <size_t K>
void CopyGroups(uint8_t* d, const uint8_t* s, ptrdiff_t step, size_t steps) {
  for (size_t j = 0; j < steps; ++j) {
    uint8_t group[K];
    // step may be negative, so j is made signed before the multiplication: with step -4, group 2
    // is read from s - 8.
    std::memcpy(group, s + static_cast<ptrdiff_t>(j) * step, K);
    std::memcpy(d + j * K, group, K);
  }
}

}  // namespace

// The row is the high nibble and the column the low one: 0x13 is found in row 1, column 3 and
// gives 0xC8. MirrorShort mixes this table with MirrorWord in one buffer, so the two must agree
// for every byte.
const uint8_t swap[256] = {
    0x00, 0x80, 0x40, 0xC0, 0x20, 0xA0, 0x60, 0xE0, 0x10, 0x90, 0x50, 0xD0, 0x30, 0xB0, 0x70, 0xF0,
    0x08, 0x88, 0x48, 0xC8, 0x28, 0xA8, 0x68, 0xE8, 0x18, 0x98, 0x58, 0xD8, 0x38, 0xB8, 0x78, 0xF8,
    0x04, 0x84, 0x44, 0xC4, 0x24, 0xA4, 0x64, 0xE4, 0x14, 0x94, 0x54, 0xD4, 0x34, 0xB4, 0x74, 0xF4,
    0x0C, 0x8C, 0x4C, 0xCC, 0x2C, 0xAC, 0x6C, 0xEC, 0x1C, 0x9C, 0x5C, 0xDC, 0x3C, 0xBC, 0x7C, 0xFC,
    0x02, 0x82, 0x42, 0xC2, 0x22, 0xA2, 0x62, 0xE2, 0x12, 0x92, 0x52, 0xD2, 0x32, 0xB2, 0x72, 0xF2,
    0x0A, 0x8A, 0x4A, 0xCA, 0x2A, 0xAA, 0x6A, 0xEA, 0x1A, 0x9A, 0x5A, 0xDA, 0x3A, 0xBA, 0x7A, 0xFA,
    0x06, 0x86, 0x46, 0xC6, 0x26, 0xA6, 0x66, 0xE6, 0x16, 0x96, 0x56, 0xD6, 0x36, 0xB6, 0x76, 0xF6,
    0x0E, 0x8E, 0x4E, 0xCE, 0x2E, 0xAE, 0x6E, 0xEE, 0x1E, 0x9E, 0x5E, 0xDE, 0x3E, 0xBE, 0x7E, 0xFE,
    0x01, 0x81, 0x41, 0xC1, 0x21, 0xA1, 0x61, 0xE1, 0x11, 0x91, 0x51, 0xD1, 0x31, 0xB1, 0x71, 0xF1,
    0x09, 0x89, 0x49, 0xC9, 0x29, 0xA9, 0x69, 0xE9, 0x19, 0x99, 0x59, 0xD9, 0x39, 0xB9, 0x79, 0xF9,
    0x05, 0x85, 0x45, 0xC5, 0x25, 0xA5, 0x65, 0xE5, 0x15, 0x95, 0x55, 0xD5, 0x35, 0xB5, 0x75, 0xF5,
    0x0D, 0x8D, 0x4D, 0xCD, 0x2D, 0xAD, 0x6D, 0xED, 0x1D, 0x9D, 0x5D, 0xDD, 0x3D, 0xBD, 0x7D, 0xFD,
    0x03, 0x83, 0x43, 0xC3, 0x23, 0xA3, 0x63, 0xE3, 0x13, 0x93, 0x53, 0xD3, 0x33, 0xB3, 0x73, 0xF3,
    0x0B, 0x8B, 0x4B, 0xCB, 0x2B, 0xAB, 0x6B, 0xEB, 0x1B, 0x9B, 0x5B, 0xDB, 0x3B, 0xBB, 0x7B, 0xFB,
    0x07, 0x87, 0x47, 0xC7, 0x27, 0xA7, 0x67, 0xE7, 0x17, 0x97, 0x57, 0xD7, 0x37, 0xB7, 0x77, 0xF7,
    0x0F, 0x8F, 0x4F, 0xCF, 0x2F, 0xAF, 0x6F, 0xEF, 0x1F, 0x9F, 0x5F, 0xDF, 0x3F, 0xBF, 0x7F, 0xFF,
};

void ExpandBitsPortable(const uint8_t* s, size_t n, uint8_t* d, uint8_t low, uint8_t high) {
  ExpandShort(s, n, d, low, high);
}

const MirrorKernels& MirrorKernelsFor(simd::Level level) {
  return simd::PickTable(level, &MirrorVectorKernels, kPortable);
}

const simd::ChosenTable<MirrorKernels> gMirrors(&MirrorKernelsFor);

void MirrorBits(const MirrorKernels& mirrors, const swap_internal::SwapKernels& swaps, uint8_t* p,
                unsigned first, size_t count) {
  if (count < 2) return;
  // When the partial bits at the two ends are equally many, whole bytes map
  // to whole bytes: reverse them and mirror each, and exchange the ends.
  const size_t ends = (8 - first) & 7;
  // The test holds when the bits used in the last byte, (first + count) & 7, equal ends. For first
  // 3 and count 66, 6 + 66 = 72 passes, with 5 bits at each end and m = (66 - 10) / 8 = 7 whole
  // bytes. The minimum of 64 keeps count - 2 * ends positive, since ends is at most 7.
  if (count >= 64 && ((2 * first + count) & 7) == 0) {
    for (size_t k = 0; k < ends; ++k) {
      const uint64_t lo = first + k, hi = first + count - 1 - k;
      const int a = bits_internal::GetBit(p, lo), b = bits_internal::GetBit(p, hi);
      bits_internal::PutBit(p, hi, static_cast<unsigned>(a));
      bits_internal::PutBit(p, lo, static_cast<unsigned>(b));
    }
    // With first non-zero, p[0] is a partial byte that the exchange above has already finished.
    uint8_t* whole = p + (first != 0 ? 1 : 0);
    const size_t m = (count - 2 * ends) / 8;
    swaps.reverse(whole, m);
    mirrors.bits_in_bytes(whole, m);
    return;
  }
  // Here lo and hi may meet in one byte, so both bits are read before either is written. An odd
  // count leaves its middle bit in place: first 2 and count 5 exchange 2 with 6 and 3 with 5.
  uint64_t lo = first, hi = first + count - 1;
  for (size_t k = count / 2; k > 0; --k, ++lo, --hi) {
    const int a = bits_internal::GetBit(p, lo), b = bits_internal::GetBit(p, hi);
    bits_internal::PutBit(p, hi, static_cast<unsigned>(a));
    bits_internal::PutBit(p, lo, static_cast<unsigned>(b));  // re-reads the byte just written
  }
}

void CopyNthBytes(uint8_t* d, const uint8_t* s, size_t byteCount, ptrdiff_t step, size_t steps) {
  switch (byteCount) {
    case 1:
      return CopyGroups<1>(d, s, step, steps);
    case 2:
      return CopyGroups<2>(d, s, step, steps);
    case 3:
      return CopyGroups<3>(d, s, step, steps);
    case 4:
      return CopyGroups<4>(d, s, step, steps);
    case 8:
      return CopyGroups<8>(d, s, step, steps);
    default:
      for (size_t j = 0; j < steps; ++j) {
        // One group may overlap its own destination, hence memmove, which matches the buffered
        // copy in CopyGroups.
        std::memmove(d + j * byteCount, s + static_cast<ptrdiff_t>(j) * step, byteCount);
      }
  }
}

void CopyNthBits(uint8_t* d, unsigned dFirst, const uint8_t* s, unsigned sFirst, uint64_t bitCount,
                 uint64_t skip, uint64_t steps) {
  // pos is a shift count: dFirst 3 starts at shift 4, leaving the three bits above it zero.
  unsigned acc = 0, pos = 7 - dFirst;  // next bit of the accumulator to fill
  size_t out = 0;
  uint64_t in = sFirst;
  // With sFirst 2, bitCount 3 and skip 5, the bits read are 2, 3, 4, then 10, 11, 12.
  for (uint64_t j = 0; j < steps; ++j, in += skip) {
    for (uint64_t k = 0; k < bitCount; ++k, ++in) {
      acc |= static_cast<unsigned>(bits_internal::GetBit(s, in)) << pos;
      if (pos == 0) {
        d[out++] = static_cast<uint8_t>(acc);
        acc = 0;
        pos = 7;
      } else {
        --pos;
      }
    }
  }
  // At pos 7 no bits are pending, and d[out] may lie past the destination, so it is left alone.
  if (pos != 7) d[out] = static_cast<uint8_t>(acc);
}

}  // namespace jqx::mirror_internal
