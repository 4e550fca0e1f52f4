// Mirroring bits and bytes in place, strided copies of bytes and bits, and
// expansion of bits into bytes.
#include "extensions/bits/mirror.h"

#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "extensions/bits/bit_access_internal.h"
#include "extensions/bits/mirror_internal.h"
#include "extensions/bytes/fill_swap_internal.h"
#include "frame/errors.h"
#include "frame/glue.h"
#include "frame/range.h"
#include "plugin/cpu.h"
#include "plugin/simd.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace jqx::mirror_internal {

namespace {

using jqx::simd::Load64;
using jqx::simd::Store64;

constexpr uint64_t kBytes = 0x0101010101010101ull;

// Mirrors the bits of each byte of a word: nibbles, then pairs, then bits.
inline uint64_t MirrorWord(uint64_t x) {
  x = ((x >> 4) & (0x0F * kBytes)) | ((x & (0x0F * kBytes)) << 4);
  x = ((x >> 2) & (0x33 * kBytes)) | ((x & (0x33 * kBytes)) << 2);
  return ((x >> 1) & (0x55 * kBytes)) | ((x & (0x55 * kBytes)) << 1);
}

void MirrorBitsInBytesPortable(uint8_t* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) Store64(p + i, MirrorWord(Load64(p + i)));
  for (; i < n; ++i) p[i] = swap[p[i]];
}

// The eight bytes for one source byte: byte j is high where bit 7 - j is set.
inline uint64_t ExpandByte(uint8_t b, uint64_t low, uint64_t flip) {
  uint64_t x = (b * kBytes) & 0x0102040810204080ull;          // byte j keeps bit 7 - j
  x = (((x + 0x7F * kBytes) & (0x80 * kBytes)) >> 7) * 0xFF;  // non-zero bytes become 0xFF
  return low ^ (x & flip);
}

void ExpandBitsPortable(const uint8_t* s, size_t n, uint8_t* d, uint8_t low, uint8_t high) {
  const uint64_t lo = low * kBytes, flip = (low ^ high) * kBytes;
  for (size_t i = 0; i < n; ++i) Store64(d + 8 * i, ExpandByte(s[i], lo, flip));
}

#if defined(__x86_64__)

using jqx::simd::Load128;
using jqx::simd::Load256;
using jqx::simd::Store128;
using jqx::simd::Store256;

inline __m128i MirrorSse2(__m128i x) {
  const __m128i m4 = _mm_set1_epi8(0x0F), m2 = _mm_set1_epi8(0x33), m1 = _mm_set1_epi8(0x55);
  // 16-bit shifts carry bits across bytes; the masks drop them.
  x = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 4), m4),
                   _mm_slli_epi16(_mm_and_si128(x, m4), 4));
  x = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 2), m2),
                   _mm_slli_epi16(_mm_and_si128(x, m2), 2));
  return _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 1), m1),
                      _mm_slli_epi16(_mm_and_si128(x, m1), 1));
}

void MirrorBitsInBytesSse2(uint8_t* p, size_t n) {
  if (n < 16) return MirrorBitsInBytesPortable(p, n);
  jqx::simd::MapInPlace128(p, n, MirrorSse2);
}

// Mirror of a nibble, in the high nibble (kHigh) or the low nibble (kLow).
alignas(16) constexpr uint8_t kNibbleHigh[16] = {0x00, 0x80, 0x40, 0xC0, 0x20, 0xA0, 0x60, 0xE0,
                                                 0x10, 0x90, 0x50, 0xD0, 0x30, 0xB0, 0x70, 0xF0};
alignas(16) constexpr uint8_t kNibbleLow[16] = {0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE,
                                                0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF};

__attribute__((target("ssse3"))) inline __m128i MirrorSsse3(__m128i x, __m128i high, __m128i low) {
  const __m128i m = _mm_set1_epi8(0x0F);
  return _mm_or_si128(_mm_shuffle_epi8(high, _mm_and_si128(x, m)),
                      _mm_shuffle_epi8(low, _mm_and_si128(_mm_srli_epi16(x, 4), m)));
}

struct Mirror128 {
  __m128i high, low;
  __attribute__((target("ssse3"))) __m128i operator()(__m128i v) const {
    return MirrorSsse3(v, high, low);
  }
};

__attribute__((target("ssse3"))) void MirrorBitsInBytesSsse3(uint8_t* p, size_t n) {
  if (n < 16) return MirrorBitsInBytesPortable(p, n);
  jqx::simd::MapInPlace128(p, n, Mirror128{Load128(kNibbleHigh), Load128(kNibbleLow)});
}

__attribute__((target("avx2"))) inline __m256i MirrorAvx2(__m256i x, __m256i high, __m256i low) {
  const __m256i m = _mm256_set1_epi8(0x0F);
  return _mm256_or_si256(_mm256_shuffle_epi8(high, _mm256_and_si256(x, m)),
                         _mm256_shuffle_epi8(low, _mm256_and_si256(_mm256_srli_epi16(x, 4), m)));
}

struct Mirror256 {
  __m256i high, low;
  __attribute__((target("avx2"))) __m256i operator()(__m256i v) const {
    return MirrorAvx2(v, high, low);
  }
};

__attribute__((target("avx2"))) void MirrorBitsInBytesAvx2(uint8_t* p, size_t n) {
  if (n < 32) return MirrorBitsInBytesSsse3(p, n);
  jqx::simd::MapInPlace256(p, n, 1,
                           Mirror256{_mm256_broadcastsi128_si256(Load128(kNibbleHigh)),
                                     _mm256_broadcastsi128_si256(Load128(kNibbleLow))});
}

// Byte j of each 8-byte group tests bit 7 - j.
inline __m128i ExpandSse2(__m128i replicated, __m128i bits, __m128i low, __m128i flip) {
  const __m128i set = _mm_cmpeq_epi8(_mm_and_si128(replicated, bits), bits);
  return _mm_xor_si128(low, _mm_and_si128(set, flip));
}

// 16 source bytes to 128 destination bytes a step: each byte is repeated
// eight times by three rounds of unpacking with itself.
void ExpandBitsSse2(const uint8_t* s, size_t n, uint8_t* d, uint8_t low, uint8_t high) {
  const __m128i bits = _mm_set1_epi64x(0x0102040810204080ll);
  const __m128i lo = _mm_set1_epi8(static_cast<char>(low));
  const __m128i flip = _mm_set1_epi8(static_cast<char>(low ^ high));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i x = Load128(s + i);
    const __m128i x2[2] = {_mm_unpacklo_epi8(x, x), _mm_unpackhi_epi8(x, x)};
    uint8_t* out = d + 8 * i;
    for (int h = 0; h < 2; ++h) {
      const __m128i x4a = _mm_unpacklo_epi16(x2[h], x2[h]);
      const __m128i x4b = _mm_unpackhi_epi16(x2[h], x2[h]);
      Store128(out + 64 * h, ExpandSse2(_mm_unpacklo_epi32(x4a, x4a), bits, lo, flip));
      Store128(out + 64 * h + 16, ExpandSse2(_mm_unpackhi_epi32(x4a, x4a), bits, lo, flip));
      Store128(out + 64 * h + 32, ExpandSse2(_mm_unpacklo_epi32(x4b, x4b), bits, lo, flip));
      Store128(out + 64 * h + 48, ExpandSse2(_mm_unpackhi_epi32(x4b, x4b), bits, lo, flip));
    }
  }
  ExpandBitsPortable(s + i, n - i, d + 8 * i, low, high);
}

__attribute__((target("avx2"))) inline __m256i ExpandAvx2(__m256i replicated, __m256i bits,
                                                          __m256i low, __m256i flip) {
  const __m256i set = _mm256_cmpeq_epi8(_mm256_and_si256(replicated, bits), bits);
  return _mm256_xor_si256(low, _mm256_and_si256(set, flip));
}

// Byte shuffles repeating source bytes 4k .. 4k + 3 eight times each; both
// lanes hold the same 16 source bytes.
__attribute__((target("avx2"))) inline __m256i Repeat8(int k) {
  const char a = static_cast<char>(4 * k), b = static_cast<char>(4 * k + 1);
  const char c = static_cast<char>(4 * k + 2), e = static_cast<char>(4 * k + 3);
  return _mm256_setr_epi8(a, a, a, a, a, a, a, a, b, b, b, b, b, b, b, b,  //
                          c, c, c, c, c, c, c, c, e, e, e, e, e, e, e, e);
}

// Destinations this large are written with streaming stores, past the
// caches: they are not read back soon, and regular stores would first read
// every line they fill.
constexpr size_t kStreamBytes = size_t{8} << 20;

using jqx::simd::Put256;

template <bool kStream>
__attribute__((target("avx2"))) void ExpandBitsAvx2Loop(const uint8_t* s, size_t n, uint8_t* d,
                                                        uint8_t low, uint8_t high) {
  const __m256i bits = _mm256_set1_epi64x(0x0102040810204080ll);
  const __m256i lo = _mm256_set1_epi8(static_cast<char>(low));
  const __m256i flip = _mm256_set1_epi8(static_cast<char>(low ^ high));
  const __m256i r0 = Repeat8(0), r1 = Repeat8(1), r2 = Repeat8(2), r3 = Repeat8(3);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i x = _mm256_broadcastsi128_si256(Load128(s + i));
    uint8_t* out = d + 8 * i;
    Put256<kStream>(out, ExpandAvx2(_mm256_shuffle_epi8(x, r0), bits, lo, flip));
    Put256<kStream>(out + 32, ExpandAvx2(_mm256_shuffle_epi8(x, r1), bits, lo, flip));
    Put256<kStream>(out + 64, ExpandAvx2(_mm256_shuffle_epi8(x, r2), bits, lo, flip));
    Put256<kStream>(out + 96, ExpandAvx2(_mm256_shuffle_epi8(x, r3), bits, lo, flip));
  }
  if constexpr (kStream) _mm_sfence();
  ExpandBitsPortable(s + i, n - i, d + 8 * i, low, high);
}

// Streaming needs 32-byte aligned stores: up to three source bytes first
// bring a destination on a multiple of 8 there.
__attribute__((target("avx2"))) void ExpandBitsAvx2(const uint8_t* s, size_t n, uint8_t* d,
                                                    uint8_t low, uint8_t high) {
  const auto at = reinterpret_cast<uintptr_t>(d);
  if (n >= kStreamBytes / 8 && at % 8 == 0) {
    const size_t head = ((32 - at % 32) % 32) / 8;
    ExpandBitsPortable(s, head, d, low, high);
    return ExpandBitsAvx2Loop<true>(s + head, n - head, d + 8 * head, low, high);
  }
  ExpandBitsAvx2Loop<false>(s, n, d, low, high);
}

#endif  // __x86_64__

template <size_t K>
void CopyGroups(uint8_t* d, const uint8_t* s, ptrdiff_t step, size_t steps) {
  for (size_t j = 0; j < steps; ++j) {
    uint8_t group[K];
    std::memcpy(group, s + static_cast<ptrdiff_t>(j) * step, K);
    std::memcpy(d + j * K, group, K);
  }
}

}  // namespace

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

void MirrorBitsInBytes(uint8_t* p, size_t n) {
#if defined(__x86_64__)
  const jqx::cpu::Level level = jqx::cpu::level();
  if (level >= jqx::cpu::kAVX2) return MirrorBitsInBytesAvx2(p, n);
  if (level >= jqx::cpu::kSSSE3) return MirrorBitsInBytesSsse3(p, n);
  if (level >= jqx::cpu::kSSE2) return MirrorBitsInBytesSse2(p, n);
#endif
  MirrorBitsInBytesPortable(p, n);
}

void MirrorBits(uint8_t* p, unsigned first, size_t count) {
  if (count < 2) return;
  // When the partial bits at the two ends are equally many, whole bytes map
  // to whole bytes: reverse them and mirror each, and exchange the ends.
  const size_t ends = (8 - first) & 7;
  if (count >= 64 && ((2 * first + count) & 7) == 0) {
    for (size_t k = 0; k < ends; ++k) {
      const uint64_t lo = first + k, hi = first + count - 1 - k;
      const int a = bits_internal::GetBit(p, lo), b = bits_internal::GetBit(p, hi);
      bits_internal::PutBit(p, hi, static_cast<unsigned>(a));
      bits_internal::PutBit(p, lo, static_cast<unsigned>(b));
    }
    uint8_t* whole = p + (first != 0 ? 1 : 0);
    const size_t m = (count - 2 * ends) / 8;
    jqx::fill_swap_internal::ReverseRange(whole, m);
    MirrorBitsInBytes(whole, m);
    return;
  }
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
        std::memmove(d + j * byteCount, s + static_cast<ptrdiff_t>(j) * step, byteCount);
      }
  }
}

void CopyNthBits(uint8_t* d, unsigned dFirst, const uint8_t* s, unsigned sFirst, uint64_t bitCount,
                 uint64_t skip, uint64_t steps) {
  unsigned acc = 0, pos = 7 - dFirst;  // next bit of the accumulator to fill
  size_t out = 0;
  uint64_t in = sFirst;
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
  if (pos != 7) d[out] = static_cast<uint8_t>(acc);
}

void ExpandBits(const uint8_t* s, size_t n, uint8_t* d, uint8_t low, uint8_t high) {
#if defined(__x86_64__)
  const jqx::cpu::Level level = jqx::cpu::level();
  if (level >= jqx::cpu::kAVX2) return ExpandBitsAvx2(s, n, d, low, high);
  if (level >= jqx::cpu::kSSE2) return ExpandBitsSse2(s, n, d, low, high);
#endif
  ExpandBitsPortable(s, n, d, low, high);
}

}  // namespace jqx::mirror_internal

namespace {

using jqx::bits_internal::BitsIn;

constexpr int64_t kMaxInt = std::numeric_limits<int64_t>::max();

// The receiver's bytes, or nil after raising for a nil block or one without
// memory.
uint8_t* Receiver(REALmemoryBlock mb) {
  uint8_t* p = mb != nullptr ? static_cast<uint8_t*>(REALMemoryBlockGetPtr(mb)) : nullptr;
  if (p == nullptr) RaiseException("NilObjectException", "memoryblock is nil");
  return p;
}

using jqx::range::InBlock;

// Whether `steps` groups fit when at most maxSteps do; raises naming
// NumberOfSteps when not.
bool StepsFit(int64_t steps, int64_t maxSteps, const char* method) {
  if (steps <= maxSteps) return true;
  RaiseOutOfBoundsException(steps, maxSteps + 1, "NumberOfSteps", method);
  return false;
}

// How many groups of `count` units fit in `room` units when their starts lie
// `step` apart, the first at `offset` (offset + count <= size). A negative
// step walks towards the start of the block.
int64_t GroupsFitting(int64_t size, int64_t offset, int64_t count, int64_t step) {
  if (step == 0) return kMaxInt;
  if (step > 0) return (size - offset - count) / step + 1;
  const uint64_t back = 0 - static_cast<uint64_t>(step);
  return static_cast<int64_t>(static_cast<uint64_t>(offset) / back) + 1;
}

// Whether `steps` groups of `count` units, `stride` apart from `offset`, fit
// in a block of `size` units; raises and returns false otherwise. A block of
// unknown size (0) is trusted.
bool GroupsInBlock(int64_t size, int64_t offset, int64_t count, int64_t stride, int64_t steps,
                   const char* offsetName, const char* countName, const char* method) {
  return InBlock(size, offset, count, offsetName, countName, method) &&
         (size <= 0 || StepsFit(steps, GroupsFitting(size, offset, count, stride), method));
}

// Whether [a, a + n) and [b, b + m) share a byte, for lengths that may be
// the caller's trusted but huge ones.
bool Overlap(const void* a, uint64_t n, const void* b, uint64_t m) {
  const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  return x < y ? y - x < n : x - y < m;
}

}  // namespace

void MirrorBitsInBytesJQX(REALmemoryBlock mb, int64_t offsetByte, int64_t lengthByte) {
  if (mb == nullptr) return RaiseException("NilObjectException", "memoryblock is nil");
  if (lengthByte <= 0) return;
  uint8_t* base = Receiver(mb);
  if (base == nullptr) return;
  if (!InBlock(REALMemoryBlockGetSize(mb), offsetByte, lengthByte, "offsetByte", "lengthByte",
               "MirrorBitsInBytesJQX")) {
    return;
  }
  jqx::mirror_internal::MirrorBitsInBytes(base + offsetByte, static_cast<size_t>(lengthByte));
}

// A negative length mirrors from offsetByte to the end of the block.
void MirrorBytesJQX(REALmemoryBlock mb, int64_t offsetByte, int64_t lengthByte) {
  if (mb == nullptr) return RaiseException("NilObjectException", "memoryblock is nil");
  if (lengthByte == 0) return;
  const int64_t size = REALMemoryBlockGetSize(mb);
  // The whole of an empty block (or one whose size is unknown) is nothing to
  // mirror, even where the block has no memory at all.
  if (lengthByte < 0 && size <= 0) return;
  uint8_t* base = Receiver(mb);
  if (base == nullptr) return;
  if (lengthByte < 0) {
    if (!InBlock(size, offsetByte, 0, "offsetByte", "lengthByte", "MirrorBytesJQX")) return;
    lengthByte = size - offsetByte;
    if (lengthByte == 0) return;
  } else if (!InBlock(size, offsetByte, lengthByte, "offsetByte", "lengthByte", "MirrorBytesJQX")) {
    return;
  }
  jqx::fill_swap_internal::ReverseRange(base + offsetByte, static_cast<size_t>(lengthByte));
}

void MirrorBitsJQX(REALmemoryBlock mb, int64_t offsetBit, int64_t lengthBit) {
  if (mb == nullptr) return RaiseException("NilObjectException", "memoryblock is nil");
  if (lengthBit <= 1) return;
  uint8_t* base = Receiver(mb);
  if (base == nullptr) return;
  if (!InBlock(BitsIn(REALMemoryBlockGetSize(mb)), offsetBit, lengthBit, "offsetBit", "lengthBit",
               "MirrorBitsJQX")) {
    return;
  }
  // Floor division: on a block of unknown size a negative offset is trusted.
  jqx::mirror_internal::MirrorBits(base + (offsetBit >> 3), static_cast<unsigned>(offsetBit & 7),
                                   static_cast<size_t>(lengthBit));
}

// A ByteCount of 0 or less copies nothing, like CopyNthBitsJQX's BitCount.
bool CopyNthBytes(REALmemoryBlock mb, REALmemoryBlock source, int64_t sourceOffsetBytes,
                  int64_t destinationOffsetBytes, int64_t byteCount, int64_t stepCount,
                  int64_t numberOfSteps) {
  static const char kMethod[] = "CopyNthBytesJQX";
  if (source == nullptr || mb == nullptr) {
    RaiseException("NilObjectException", "memoryblock is nil");
    return false;
  }
  if (numberOfSteps <= 0 || byteCount <= 0) return true;
  const uint8_t* s = Receiver(source);
  uint8_t* d = s != nullptr ? Receiver(mb) : nullptr;
  if (d == nullptr) return false;

  const int64_t dSize = REALMemoryBlockGetSize(mb);
  if (!GroupsInBlock(dSize, destinationOffsetBytes, byteCount, byteCount, numberOfSteps,
                     "DestinationOffsetBytes", "ByteCount", kMethod)) {
    return false;
  }
  const int64_t sSize = REALMemoryBlockGetSize(source);
  if (!GroupsInBlock(sSize, sourceOffsetBytes, byteCount, stepCount, numberOfSteps,
                     "SourceOffsetBytes", "ByteCount", kMethod)) {
    return false;
  }
  jqx::mirror_internal::CopyNthBytes(
      d + destinationOffsetBytes, s + sourceOffsetBytes, static_cast<size_t>(byteCount),
      static_cast<ptrdiff_t>(stepCount), static_cast<size_t>(numberOfSteps));
  return true;
}

bool CopyNthBits(REALmemoryBlock mb, REALmemoryBlock source, int64_t sourceOffsetBits,
                 int64_t destinationOffsetBits, int64_t bitCount, int64_t stepCount,
                 int64_t numberOfSteps) {
  static const char kMethod[] = "CopyNthBitsJQX";
  if (source == nullptr || mb == nullptr) {
    RaiseException("NilObjectException", "memoryblock is nil");
    return false;
  }
  const bool copies = bitCount > 0 && numberOfSteps > 0;
  if (!copies && (destinationOffsetBits & 7) == 0) return true;  // no partial byte to clear
  uint8_t* d = Receiver(mb);
  if (d == nullptr) return false;
  const uint8_t* s = copies ? Receiver(source) : nullptr;
  if (copies && s == nullptr) return false;

  const int64_t dBits = BitsIn(REALMemoryBlockGetSize(mb));
  const int64_t skip = stepCount > 0 ? stepCount : 0;
  if (copies) {
    const int64_t sBits = BitsIn(REALMemoryBlockGetSize(source));
    int64_t stride = 0;
    if (__builtin_add_overflow(bitCount, skip, &stride)) stride = kMaxInt;
    if (!GroupsInBlock(dBits, destinationOffsetBits, bitCount, bitCount, numberOfSteps,
                       "DestinationOffsetBits", "BitCount", kMethod) ||
        !GroupsInBlock(sBits, sourceOffsetBits, bitCount, stride, numberOfSteps, "SourceOffsetBits",
                       "BitCount", kMethod)) {
      return false;
    }
  } else if (!InBlock(dBits, destinationOffsetBits, 1, "DestinationOffsetBits", "BitCount",
                      kMethod)) {
    return false;
  }
  uint8_t* const first = d + (destinationOffsetBits >> 3);
  const auto dFirst = static_cast<unsigned>(destinationOffsetBits & 7);
  if (!copies) {
    jqx::mirror_internal::CopyNthBits(first, dFirst, nullptr, 0, 0, 0, 0);
    return true;
  }
  jqx::mirror_internal::CopyNthBits(first, dFirst, s + (sourceOffsetBits >> 3),
                                    static_cast<unsigned>(sourceOffsetBits & 7),
                                    static_cast<uint64_t>(bitCount), static_cast<uint64_t>(skip),
                                    static_cast<uint64_t>(numberOfSteps));
  return true;
}

// Values use their low 8 bits. The four-byte grouping stops at the end of a
// block of known size; overlapping blocks expand the receiver as it was.
bool ExpandBitsJQX(REALmemoryBlock mb, REALmemoryBlock dest, int64_t sourceByteCount,
                   int64_t lowValue, int64_t highValue) {
  static const char kMethod[] = "ExpandBitsJQX";
  if (dest == nullptr || mb == nullptr || sourceByteCount < 1) return false;
  const auto* s = static_cast<const uint8_t*>(REALMemoryBlockGetPtr(mb));
  auto* d = static_cast<uint8_t*>(REALMemoryBlockGetPtr(dest));
  if (s == nullptr || d == nullptr) return false;

  const int64_t sSize = REALMemoryBlockGetSize(mb), dSize = REALMemoryBlockGetSize(dest);
  if (sSize > 0 && sourceByteCount > sSize) {
    RaiseOutOfBoundsException(sourceByteCount, sSize + 1, "SourceByteCount", kMethod);
    return false;
  }
  if (dSize > 0 && sourceByteCount > dSize / 8) {
    RaiseOutOfBoundsException(sourceByteCount, dSize / 8 + 1, "SourceByteCount", kMethod);
    return false;
  }
  uint64_t n = (static_cast<uint64_t>(sourceByteCount) + 3) & ~uint64_t{3};
  if (sSize > 0 && n > static_cast<uint64_t>(sSize)) n = static_cast<uint64_t>(sSize);
  if (dSize > 0 && n > static_cast<uint64_t>(dSize / 8)) n = static_cast<uint64_t>(dSize / 8);
  const uint64_t written = n > UINT64_MAX / 8 ? UINT64_MAX : 8 * n;
  const auto low = static_cast<uint8_t>(lowValue), high = static_cast<uint8_t>(highValue);

  if (!Overlap(s, n, d, written)) {
    jqx::mirror_internal::ExpandBits(s, static_cast<size_t>(n), d, low, high);
    return true;
  }
  try {
    const std::vector<uint8_t> copy(s, s + n);
    jqx::mirror_internal::ExpandBits(copy.data(), copy.size(), d, low, high);
  } catch (const std::exception& e) {
    RaiseRuntimeException(e);
    return false;
  }
  return true;
}
