// Single-pass byte scans: find a byte, find a byte that differs, test for
// zeros, find any byte of a set. One shape each: scalar head, wide loop with
// an early exit, overlapping or scalar tail. No load ever leaves [p, p + n).
#include <cstring>

#include "extensions/bytes/copy_search_internal.h"
#include "plugin/cpu.h"
#include "plugin/simd.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define JQX_SSSE3 __attribute__((target("ssse3")))
#define JQX_AVX2 __attribute__((target("avx2")))
#endif

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "word scans take the low byte as first");

namespace jqx::bytes_internal {
namespace {

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;

using jqx::simd::Load64;

inline size_t FirstHit(uint64_t hits) { return static_cast<size_t>(__builtin_ctzll(hits)) >> 3; }

// Word predicates: non-zero bits in a byte mark a hit, and the lowest marked
// byte is always a true hit (borrows of the zero-byte test only run upward).
struct EqualWord {
  uint64_t rep;
  uint64_t operator()(uint64_t w) const {
    const uint64_t x = w ^ rep;
    return (x - kOnes) & ~x & kHighs;
  }
  bool Byte(uint8_t b) const { return b == static_cast<uint8_t>(rep); }
};

struct DifferWord {
  uint64_t rep;
  uint64_t operator()(uint64_t w) const { return w ^ rep; }
  bool Byte(uint8_t b) const { return b != static_cast<uint8_t>(rep); }
};

// Portable path: bytes up to an 8-byte boundary, aligned words, byte tail.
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

// Ranges too short for a vector: two overlapping words from 8 bytes on.
template <class W>
size_t ScanShort(const uint8_t* p, size_t n, const W& pred) {
  if (n >= 8) {
    uint64_t h = pred(Load64(p));
    if (h != 0) return FirstHit(h);
    h = pred(Load64(p + n - 8));
    if (h != 0) return n - 8 + FirstHit(h);
    return kNotFound;
  }
  for (size_t i = 0; i < n; ++i) {
    if (pred.Byte(p[i])) return i;
  }
  return kNotFound;
}

#if defined(__x86_64__)

inline size_t Ctz32(uint32_t m) { return static_cast<size_t>(__builtin_ctz(m)); }
inline size_t Ctz64(uint64_t m) { return static_cast<size_t>(__builtin_ctzll(m)); }

// ---------------------------------------------------------------- SSE2

using jqx::simd::Load128;
inline __m128i LoadA128(const uint8_t* p) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}
inline uint32_t Mask128(__m128i v) { return static_cast<uint32_t>(_mm_movemask_epi8(v)); }

// Hit masks of one vector: bytes equal to the needle, or (kDiffer) bytes
// that differ from it. Four vectors are tested at once by or-ing their
// equalities (and-ing for kDiffer) before one movemask.
template <bool kDiffer>
inline uint32_t Hits128(__m128i eq) {
  const uint32_t m = Mask128(eq);
  return kDiffer ? m ^ 0xFFFFu : m;
}

// First hit in p[0, n), n >= 16.
template <bool kDiffer>
size_t Scan16(const uint8_t* p, size_t n, uint8_t v) {
  const __m128i needle = _mm_set1_epi8(static_cast<char>(v));
  auto eq = [&](const uint8_t* at) { return _mm_cmpeq_epi8(LoadA128(at), needle); };
  uint32_t m = Hits128<kDiffer>(_mm_cmpeq_epi8(Load128(p), needle));
  if (m != 0) return Ctz32(m);
  const uint8_t* const end = p + n;
  const uint8_t* q =
      reinterpret_cast<const uint8_t*>((reinterpret_cast<uintptr_t>(p) + 16) & ~uintptr_t{15});
  const uint8_t* const stop = q + (static_cast<size_t>(end - q) & ~size_t{63});
  for (; q != stop; q += 64) {
    const __m128i a = eq(q), b = eq(q + 16), c = eq(q + 32), d = eq(q + 48);
    const __m128i all = kDiffer ? _mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c, d))
                                : _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    if (Hits128<kDiffer>(all) != 0) {
      const uint64_t lo = Hits128<kDiffer>(a) | (Hits128<kDiffer>(b) << 16);
      const uint64_t hi = Hits128<kDiffer>(c) | (Hits128<kDiffer>(d) << 16);
      return static_cast<size_t>(q - p) + Ctz64(lo | (hi << 32));
    }
  }
  for (; end - q >= 16; q += 16) {
    m = Hits128<kDiffer>(eq(q));
    if (m != 0) return static_cast<size_t>(q - p) + Ctz32(m);
  }
  // Overlaps bytes already seen without a hit, so its first hit is the next one.
  if (q != end) {
    m = Hits128<kDiffer>(_mm_cmpeq_epi8(Load128(end - 16), needle));
    if (m != 0) return n - 16 + Ctz32(m);
  }
  return kNotFound;
}

bool AllZeroSSE2(const uint8_t* p, size_t n) {
  const __m128i zero = _mm_setzero_si128();
  auto zero16 = [&](__m128i v) { return Mask128(_mm_cmpeq_epi8(v, zero)) == 0xFFFF; };
  if (n < 16) return ScanShort(p, n, DifferWord{0}) == kNotFound;
  if (!zero16(Load128(p))) return false;
  const uint8_t* const end = p + n;
  const uint8_t* q =
      reinterpret_cast<const uint8_t*>((reinterpret_cast<uintptr_t>(p) + 16) & ~uintptr_t{15});
  const uint8_t* const stop = q + (static_cast<size_t>(end - q) & ~size_t{63});
  for (; q != stop; q += 64) {
    const __m128i a = _mm_or_si128(LoadA128(q), LoadA128(q + 16));
    const __m128i b = _mm_or_si128(LoadA128(q + 32), LoadA128(q + 48));
    if (!zero16(_mm_or_si128(a, b))) return false;
  }
  for (; end - q >= 16; q += 16) {
    if (!zero16(LoadA128(q))) return false;
  }
  return q == end || zero16(Load128(end - 16));
}

// ---------------------------------------------------------------- AVX2

using jqx::simd::Load256;
JQX_AVX2 inline __m256i LoadA256(const uint8_t* p) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}
JQX_AVX2 inline uint32_t Mask256(__m256i v) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(v));
}

template <bool kDiffer>
JQX_AVX2 inline uint32_t Hits256(__m256i eq) {
  const uint32_t m = Mask256(eq);
  return kDiffer ? ~m : m;
}

template <bool kDiffer>
JQX_AVX2 inline __m256i Combine(__m256i a, __m256i b) {
  return kDiffer ? _mm256_and_si256(a, b) : _mm256_or_si256(a, b);
}

// First hit among the 128 bytes at q, or -1 (as size_t).
template <bool kDiffer>
JQX_AVX2 inline size_t Hit128(const uint8_t* q, __m256i needle) {
  const __m256i a = _mm256_cmpeq_epi8(Load256(q), needle);
  const __m256i b = _mm256_cmpeq_epi8(Load256(q + 32), needle);
  const __m256i c = _mm256_cmpeq_epi8(Load256(q + 64), needle);
  const __m256i d = _mm256_cmpeq_epi8(Load256(q + 96), needle);
  if (Hits256<kDiffer>(Combine<kDiffer>(Combine<kDiffer>(a, b), Combine<kDiffer>(c, d))) == 0) {
    return kNotFound;
  }
  const uint64_t lo = Hits256<kDiffer>(a) | (uint64_t{Hits256<kDiffer>(b)} << 32);
  if (lo != 0) return Ctz64(lo);
  return 64 + Ctz64(Hits256<kDiffer>(c) | (uint64_t{Hits256<kDiffer>(d)} << 32));
}

// First hit in p[0, n), n >= 32. Eight vectors a step: one movemask per
// 256 bytes keeps the loop on the load ports. What is left takes at most
// two more steps of four vectors, the last one ending at the end; bytes it
// reads again had no hit, so its first hit is the next one.
template <bool kDiffer>
JQX_AVX2 size_t Scan32(const uint8_t* p, size_t n, uint8_t v) {
  const __m256i needle = _mm256_set1_epi8(static_cast<char>(v));
  uint32_t m = Hits256<kDiffer>(_mm256_cmpeq_epi8(Load256(p), needle));
  if (m != 0) return Ctz32(m);
  const uint8_t* const end = p + n;
  const uint8_t* q =
      reinterpret_cast<const uint8_t*>((reinterpret_cast<uintptr_t>(p) + 32) & ~uintptr_t{31});
  const uint8_t* const stop = q + (static_cast<size_t>(end - q) & ~size_t{255});
  for (; q != stop; q += 256) {
    __m256i e[8];
    for (int k = 0; k < 8; ++k) e[k] = _mm256_cmpeq_epi8(LoadA256(q + 32 * k), needle);
    const __m256i all = Combine<kDiffer>(
        Combine<kDiffer>(Combine<kDiffer>(e[0], e[1]), Combine<kDiffer>(e[2], e[3])),
        Combine<kDiffer>(Combine<kDiffer>(e[4], e[5]), Combine<kDiffer>(e[6], e[7])));
    if (Hits256<kDiffer>(all) != 0) {
      for (int k = 0; k < 8; k += 2) {
        const uint64_t bits = Hits256<kDiffer>(e[k]) | (uint64_t{Hits256<kDiffer>(e[k + 1])} << 32);
        if (bits != 0)
          return static_cast<size_t>(q - p) + 32 * static_cast<size_t>(k) + Ctz64(bits);
      }
    }
  }
  if (n >= 128) {
    if (end - q > 128) {
      const size_t r = Hit128<kDiffer>(q, needle);
      if (r != kNotFound) return static_cast<size_t>(q - p) + r;
    }
    if (q == end) return kNotFound;
    const size_t r = Hit128<kDiffer>(end - 128, needle);
    return r == kNotFound ? kNotFound : n - 128 + r;
  }
  for (; end - q >= 32; q += 32) {
    m = Hits256<kDiffer>(_mm256_cmpeq_epi8(LoadA256(q), needle));
    if (m != 0) return static_cast<size_t>(q - p) + Ctz32(m);
  }
  if (q != end) {
    m = Hits256<kDiffer>(_mm256_cmpeq_epi8(Load256(end - 32), needle));
    if (m != 0) return n - 32 + Ctz32(m);
  }
  return kNotFound;
}

template <bool kDiffer>
JQX_AVX2 size_t FindAVX2(const uint8_t* p, size_t n, uint8_t v) {
  if (n >= 32) return Scan32<kDiffer>(p, n, v);
  if (n >= 16) return Scan16<kDiffer>(p, n, v);
  if (kDiffer) return ScanShort(p, n, DifferWord{kOnes * v});
  return ScanShort(p, n, EqualWord{kOnes * v});
}

JQX_AVX2 inline bool Zero32(__m256i v) {
  return Mask256(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())) == 0xFFFFFFFFu;
}

JQX_AVX2 inline bool Zero128(const uint8_t* q) {
  const __m256i a = _mm256_or_si256(Load256(q), Load256(q + 32));
  const __m256i b = _mm256_or_si256(Load256(q + 64), Load256(q + 96));
  return Zero32(_mm256_or_si256(a, b));
}

// Same steps as Scan32.
JQX_AVX2 bool AllZeroAVX2(const uint8_t* p, size_t n) {
  if (n < 32) return AllZeroSSE2(p, n);
  if (!Zero32(Load256(p))) return false;
  const uint8_t* const end = p + n;
  const uint8_t* q =
      reinterpret_cast<const uint8_t*>((reinterpret_cast<uintptr_t>(p) + 32) & ~uintptr_t{31});
  const uint8_t* const stop = q + (static_cast<size_t>(end - q) & ~size_t{255});
  for (; q != stop; q += 256) {
    const __m256i a = _mm256_or_si256(LoadA256(q), LoadA256(q + 32));
    const __m256i b = _mm256_or_si256(LoadA256(q + 64), LoadA256(q + 96));
    const __m256i c = _mm256_or_si256(LoadA256(q + 128), LoadA256(q + 160));
    const __m256i d = _mm256_or_si256(LoadA256(q + 192), LoadA256(q + 224));
    if (!Zero32(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d)))) return false;
  }
  if (n >= 128) {
    if (end - q > 128 && !Zero128(q)) return false;
    return q == end || Zero128(end - 128);
  }
  for (; end - q >= 32; q += 32) {
    if (!Zero32(LoadA256(q))) return false;
  }
  return q == end || Zero32(Load256(end - 32));
}

// ---------------------------------------------------------------- byte sets
//
// Membership of byte b = 16·hi + lo by three shuffles: row tables indexed by
// lo give one bit per hi, split in hi < 8 (lookups with b) and hi >= 8
// (lookups with b ^ 0x80); a shuffle with index b zeroes the lane when b's top
// bit is set, so exactly one of the two lookups answers.

struct NibbleTables {
  alignas(16) uint8_t low_rows[16];   // bit h: 16·h + lo is in the set, h < 8
  alignas(16) uint8_t high_rows[16];  // bit h: 16·(h + 8) + lo is in the set
};

NibbleTables MakeNibbleTables(const ByteSet& set) {
  NibbleTables t{};
  for (unsigned h = 0; h < 16; ++h) {
    uint32_t row = static_cast<uint32_t>(set.bits[h >> 2] >> ((h & 3) * 16)) & 0xFFFF;
    uint8_t* rows = h < 8 ? t.low_rows : t.high_rows;
    while (row != 0) {
      const unsigned lo = static_cast<unsigned>(__builtin_ctz(row));
      rows[lo] = static_cast<uint8_t>(rows[lo] | (1u << (h & 7)));
      row &= row - 1;
    }
  }
  return t;
}

const uint8_t kRowBit[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};

struct SetVec128 {
  __m128i low_rows, high_rows, row_bit;
  JQX_SSSE3 __m128i operator()(__m128i v) const {
    const __m128i top = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i rows = _mm_or_si128(_mm_shuffle_epi8(low_rows, v),
                                      _mm_shuffle_epi8(high_rows, _mm_xor_si128(v, top)));
    const __m128i hi = _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F));
    const __m128i bit = _mm_and_si128(rows, _mm_shuffle_epi8(row_bit, hi));
    return _mm_xor_si128(_mm_cmpeq_epi8(bit, _mm_setzero_si128()), _mm_set1_epi8(-1));
  }
};

struct SetVec256 {
  __m256i low_rows, high_rows, row_bit;
  JQX_AVX2 __m256i operator()(__m256i v) const {
    const __m256i top = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i rows = _mm256_or_si256(_mm256_shuffle_epi8(low_rows, v),
                                         _mm256_shuffle_epi8(high_rows, _mm256_xor_si256(v, top)));
    const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
    const __m256i bit = _mm256_and_si256(rows, _mm256_shuffle_epi8(row_bit, hi));
    return _mm256_xor_si256(_mm256_cmpeq_epi8(bit, _mm256_setzero_si256()), _mm256_set1_epi8(-1));
  }
};

// Same loop as Scan16, compiled for SSSE3 so the shuffles inline.
JQX_SSSE3 size_t FindInSetSSSE3(const uint8_t* p, size_t n, const NibbleTables& t) {
  const SetVec128 hit{_mm_load_si128(reinterpret_cast<const __m128i*>(t.low_rows)),
                      _mm_load_si128(reinterpret_cast<const __m128i*>(t.high_rows)),
                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRowBit))};
  uint32_t m = Mask128(hit(Load128(p)));
  if (m != 0) return Ctz32(m);
  size_t i = 16 - (reinterpret_cast<uintptr_t>(p) & 15);
  for (; i + 32 <= n; i += 32) {
    const uint32_t lo = Mask128(hit(LoadA128(p + i)));
    const uint32_t hi = Mask128(hit(LoadA128(p + i + 16)));
    if ((lo | hi) != 0) return i + Ctz32(lo | (hi << 16));
  }
  for (; i + 16 <= n; i += 16) {
    m = Mask128(hit(LoadA128(p + i)));
    if (m != 0) return i + Ctz32(m);
  }
  if (i < n) {
    m = Mask128(hit(Load128(p + n - 16)));
    if (m != 0) return n - 16 + Ctz32(m);
  }
  return kNotFound;
}

JQX_AVX2 size_t FindInSetAVX2(const uint8_t* p, size_t n, const NibbleTables& t) {
  const SetVec256 hit{_mm256_broadcastsi128_si256(LoadA128(t.low_rows)),
                      _mm256_broadcastsi128_si256(LoadA128(t.high_rows)),
                      _mm256_broadcastsi128_si256(Load128(kRowBit))};
  uint32_t m = Mask256(hit(Load256(p)));
  if (m != 0) return Ctz32(m);
  size_t i = 32 - (reinterpret_cast<uintptr_t>(p) & 31);
  for (; i + 64 <= n; i += 64) {
    const uint64_t lo = Mask256(hit(LoadA256(p + i)));
    const uint64_t hi = Mask256(hit(LoadA256(p + i + 32)));
    if ((lo | hi) != 0) return i + Ctz64(lo | (hi << 32));
  }
  for (; i + 32 <= n; i += 32) {
    m = Mask256(hit(LoadA256(p + i)));
    if (m != 0) return i + Ctz32(m);
  }
  if (i < n) {
    m = Mask256(hit(Load256(p + n - 32)));
    if (m != 0) return n - 32 + Ctz32(m);
  }
  return kNotFound;
}

#endif  // __x86_64__

size_t FindInSetScalar(const uint8_t* p, size_t n, const ByteSet& set) {
  for (size_t i = 0; i < n; ++i) {
    if (set.Has(p[i])) return i;
  }
  return kNotFound;
}

// A set of one value is a plain byte search.
bool SingleValue(const ByteSet& set, uint8_t* value) {
  int count = 0;
  for (int w = 0; w < 4; ++w) {
    count += __builtin_popcountll(set.bits[w]);
    if (set.bits[w] != 0) *value = static_cast<uint8_t>(w * 64 + __builtin_ctzll(set.bits[w]));
  }
  return count == 1;
}

// ---------------------------------------------------------------- equality
//
// Only whether some byte differs matters, not which one: the differences of
// several vectors are or-ed and tested once. The last step ends at the end,
// reading again bytes that were equal.

bool EqualShort(const uint8_t* a, const uint8_t* b, size_t n) {
  if (n >= 8) return ((Load64(a) ^ Load64(b)) | (Load64(a + n - 8) ^ Load64(b + n - 8))) == 0;
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

bool EqualWords(const uint8_t* a, const uint8_t* b, size_t n) {
  if (n < 16) return EqualShort(a, b, n);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    if (((Load64(a + i) ^ Load64(b + i)) | (Load64(a + i + 8) ^ Load64(b + i + 8))) != 0) {
      return false;
    }
  }
  return i == n || EqualShort(a + n - 16, b + n - 16, 16);
}

#if defined(__x86_64__)

inline __m128i Diff128(const uint8_t* a, const uint8_t* b) {
  return _mm_xor_si128(Load128(a), Load128(b));
}

inline bool Zero128Vec(__m128i v) {
  return Mask128(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFFu;
}

// n >= 16.
bool EqualSSE2(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m128i x = _mm_or_si128(Diff128(a + i, b + i), Diff128(a + i + 16, b + i + 16));
    const __m128i y =
        _mm_or_si128(Diff128(a + i + 32, b + i + 32), Diff128(a + i + 48, b + i + 48));
    if (!Zero128Vec(_mm_or_si128(x, y))) return false;
  }
  for (; i + 16 <= n; i += 16) {
    if (!Zero128Vec(Diff128(a + i, b + i))) return false;
  }
  return i == n || Zero128Vec(Diff128(a + n - 16, b + n - 16));
}

JQX_AVX2 inline __m256i Diff256(const uint8_t* a, const uint8_t* b) {
  return _mm256_xor_si256(Load256(a), Load256(b));
}

JQX_AVX2 inline bool Zero256Vec(__m256i v) { return _mm256_testz_si256(v, v) != 0; }

// n >= 32.
JQX_AVX2 bool EqualAVX2(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t i = 0;
  for (; i + 128 <= n; i += 128) {
    const __m256i x = _mm256_or_si256(Diff256(a + i, b + i), Diff256(a + i + 32, b + i + 32));
    const __m256i y =
        _mm256_or_si256(Diff256(a + i + 64, b + i + 64), Diff256(a + i + 96, b + i + 96));
    if (!Zero256Vec(_mm256_or_si256(x, y))) return false;
  }
  for (; i + 32 <= n; i += 32) {
    if (!Zero256Vec(Diff256(a + i, b + i))) return false;
  }
  return i == n || Zero256Vec(Diff256(a + n - 32, b + n - 32));
}

#endif

}  // namespace

size_t FindByte(const uint8_t* p, size_t n, uint8_t v) {
#if defined(__x86_64__)
  const cpu::Level level = cpu::level();
  if (level >= cpu::kAVX2) return FindAVX2<false>(p, n, v);
  if (level >= cpu::kSSE2) {
    return n < 16 ? ScanShort(p, n, EqualWord{kOnes * v}) : Scan16<false>(p, n, v);
  }
#endif
  return ScanWords(p, n, EqualWord{kOnes * v});
}

size_t FindNotByte(const uint8_t* p, size_t n, uint8_t v) {
#if defined(__x86_64__)
  const cpu::Level level = cpu::level();
  if (level >= cpu::kAVX2) return FindAVX2<true>(p, n, v);
  if (level >= cpu::kSSE2) {
    return n < 16 ? ScanShort(p, n, DifferWord{kOnes * v}) : Scan16<true>(p, n, v);
  }
#endif
  return ScanWords(p, n, DifferWord{kOnes * v});
}

bool AllZero(const uint8_t* p, size_t n) {
#if defined(__x86_64__)
  const cpu::Level level = cpu::level();
  if (level >= cpu::kAVX2) return AllZeroAVX2(p, n);
  if (level >= cpu::kSSE2) return AllZeroSSE2(p, n);
#endif
  return ScanWords(p, n, DifferWord{0}) == kNotFound;
}

bool Equal(const uint8_t* a, const uint8_t* b, size_t n) {
#if defined(__x86_64__)
  const cpu::Level level = cpu::level();
  if (level >= cpu::kAVX2 && n >= 32) return EqualAVX2(a, b, n);
  if (level >= cpu::kSSE2 && n >= 16) return EqualSSE2(a, b, n);
#endif
  return EqualWords(a, b, n);
}

size_t FindInSet(const uint8_t* p, size_t n, const ByteSet& set) {
  uint8_t only = 0;
  if (SingleValue(set, &only)) return FindByte(p, n, only);
#if defined(__x86_64__)
  // Below a few vectors the tables cost more than they save.
  const cpu::Level level = cpu::level();
  if (level >= cpu::kAVX2 && n >= 64) return FindInSetAVX2(p, n, MakeNibbleTables(set));
  if (level >= cpu::kSSSE3 && n >= 32) return FindInSetSSSE3(p, n, MakeNibbleTables(set));
#endif
  return FindInSetScalar(p, n, set);
}

}  // namespace jqx::bytes_internal
