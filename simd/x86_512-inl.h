// The 512-bit AVX-512 descriptor X512 and the operations of X256 the families
// with an AVX-512 table use; Half is the 256-bit descriptor, for heads and
// tails shorter than a vector. A family takes this level only where its
// loops need nothing else: the others keep their AVX2 table there.
//
// Included inside an AVX-512 region's namespace (see simd/target.h) after
// simd/x86_128-inl.h and simd/x86_256-inl.h; it includes nothing itself and
// has no include guard.

struct X512 {
  using V = __m512i;
  using Half = X256;
  static constexpr size_t kBytes = 64;
  static constexpr int kLevel = jqx::simd::kAVX512;
  static constexpr bool kFastShiftByCount = false;
};

// ---------------------------------------------------------------- memory

JQX_INLINE __m512i LoadU(X512, const uint8_t* p) { return _mm512_loadu_si512(p); }
JQX_INLINE void StoreU(X512, uint8_t* p, __m512i v) { _mm512_storeu_si512(p, v); }
// A store past the caches, to a 64-byte aligned p; Fence() once the loop is done.
JQX_INLINE void Stream(X512, uint8_t* p, __m512i v) {
  _mm512_stream_si512(reinterpret_cast<__m512i*>(p), v);
}
JQX_INLINE void Fence(X512) { _mm_sfence(); }

// A load from a 64-byte aligned p.
JQX_INLINE __m512i LoadAligned(X512, const uint8_t* p) { return _mm512_load_si512(p); }

// ---------------------------------------------------------------- values

JQX_INLINE __m512i Zero(X512) { return _mm512_setzero_si512(); }
template <class T>
JQX_INLINE __m512i Set1(X512, decltype(T{}) v) {
  static_assert(sizeof(T) <= 2, "Set1: lanes of 8 or 16 bits here");
  if constexpr (sizeof(T) == 1) {
    return _mm512_set1_epi8(static_cast<char>(v));
  } else {
    return _mm512_set1_epi16(static_cast<short>(v));
  }
}
// The 16 bytes at p in each of the four 16-byte blocks.
JQX_INLINE __m512i LoadDup128(X512, const uint8_t* p) {
  return _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// ---------------------------------------------------------------- logic

JQX_INLINE __m512i And(X512, __m512i a, __m512i b) { return _mm512_and_si512(a, b); }
JQX_INLINE __m512i Or(X512, __m512i a, __m512i b) { return _mm512_or_si512(a, b); }
JQX_INLINE __m512i Xor(X512, __m512i a, __m512i b) { return _mm512_xor_si512(a, b); }
// ~a & b.
JQX_INLINE __m512i AndNot(X512, __m512i a, __m512i b) { return _mm512_andnot_si512(a, b); }
JQX_INLINE __m512i Not(X512, __m512i v) { return _mm512_ternarylogic_epi32(v, v, v, 0x55); }

// ---------------------------------------------------------------- masks
//
// Masks are the mask registers here, a bit a byte, not vectors: the queries
// and the joins of the scans take them as they are.

using Mask64 = __mmask64;

template <class T>
JQX_INLINE Mask64 Eq(X512, __m512i a, __m512i b) {
  static_assert(sizeof(T) == 1, "Eq: 8-bit lanes here");
  return _mm512_cmpeq_epi8_mask(a, b);
}
JQX_INLINE Mask64 And(X512, Mask64 a, Mask64 b) { return _kand_mask64(a, b); }
JQX_INLINE Mask64 Or(X512, Mask64 a, Mask64 b) { return _kor_mask64(a, b); }
JQX_INLINE Mask64 Not(X512, Mask64 m) { return _knot_mask64(m); }
JQX_INLINE bool AnyTrue(X512, Mask64 m) { return m != 0; }
JQX_INLINE bool AllTrue(X512, Mask64 m) { return m == ~Mask64{0}; }
JQX_INLINE size_t FirstTrue(X512, Mask64 m) { return static_cast<size_t>(__builtin_ctzll(m)); }
JQX_INLINE bool AllZero(X512, __m512i v) { return _mm512_test_epi64_mask(v, v) == 0; }

JQX_INLINE TrueLanes LanesOf(X512, Mask64 m) { return {m}; }

// ---------------------------------------------------------------- bytes in place

// Per block: byte i of a block is table[idx[i] & 15] of the same block, or 0
// where idx[i] has its top bit set.
JQX_INLINE __m512i TableLookupBytes(X512, __m512i table, __m512i idx) {
  return _mm512_shuffle_epi8(table, idx);
}

// The 64 bytes in reverse order, one byte permutation across the vector.
JQX_INLINE __m512i ReverseBytes(X512, __m512i x) {
  const __m512i idx = _mm512_set_epi64(
      0x0001020304050607ll, 0x08090A0B0C0D0E0Fll, 0x1011121314151617ll, 0x18191A1B1C1D1E1Fll,
      0x2021222324252627ll, 0x28292A2B2C2D2E2Fll, 0x3031323334353637ll, 0x38393A3B3C3D3E3Fll);
  // The zeroing form: the plain one's header leaves its pass-through unset.
  return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, idx, x);
}

// The bits of each byte in reverse order, by one affine map.
JQX_INLINE __m512i ReverseBitsInBytes(X512, __m512i x) {
  return _mm512_gf2p8affine_epi64_epi8(x, _mm512_set1_epi64(kMirrorBitsMatrix), 0);
}

// Within each 16-byte block, as X256's.
template <class T>
JQX_INLINE __m512i SwapBytes(X512, __m512i x) {
  static_assert(sizeof(T) == 2 || sizeof(T) == 4, "SwapBytes: lanes of 16 or 32 bits");
  const long long lo = sizeof(T) == 2 ? 0x0607040502030001ll : 0x0405060700010203ll;
  const long long hi = sizeof(T) == 2 ? 0x0E0F0C0D0A0B0809ll : 0x0C0D0E0F08090A0Bll;
  return _mm512_shuffle_epi8(x, _mm512_set_epi64(hi, lo, hi, lo, hi, lo, hi, lo));
}

// ---------------------------------------------------------------- lanes

template <class T, int kBits>
JQX_INLINE __m512i ShiftRight(X512, __m512i v) {
  static_assert(sizeof(T) == 2, "ShiftRight: 16-bit lanes here");
  return _mm512_srli_epi16(v, kBits);
}

// ---------------------------------------------------------------- arithmetic

template <class T>
JQX_INLINE __m512i Add(X512, __m512i a, __m512i b) {
  static_assert(sizeof(T) == 2, "Add: 16-bit lanes");
  return _mm512_add_epi16(a, b);
}
template <class T>
JQX_INLINE __m512i Sub(X512, __m512i a, __m512i b) {
  static_assert(sizeof(T) == 2, "Sub: 16-bit lanes");
  return _mm512_sub_epi16(a, b);
}
template <class T>
JQX_INLINE __m512i MulLo(X512, __m512i a, __m512i b) {
  static_assert(sizeof(T) == 2, "MulLo: 16-bit lanes");
  return _mm512_mullo_epi16(a, b);
}
template <class T>
JQX_INLINE __m512i MulHigh(X512, __m512i a, __m512i b) {
  static_assert(static_cast<T>(-1) > T{0} && sizeof(T) == 2, "MulHigh: uint16_t lanes");
  return _mm512_mulhi_epu16(a, b);
}

// In order: the per-block pack leaves the 8-byte pieces as a0 b0 a1 b1 a2
// b2 a3 b3.
JQX_INLINE __m512i NarrowSatI16ToU8(X512, __m512i a, __m512i b) {
  return _mm512_permutexvar_epi64(_mm512_set_epi64(7, 5, 3, 1, 6, 4, 2, 0),
                                  _mm512_packus_epi16(a, b));
}

JQX_INLINE __m512i LoadPromoteU8ToU16(X512, const uint8_t* p) {
  return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

// Every width has its own instruction here, 64-bit lanes included.
template <bool kMax, class T>
JQX_INLINE __m512i MinOrMax(X512, __m512i a, __m512i b) {
  constexpr bool kSigned = static_cast<T>(-1) < T{0};
  if constexpr (sizeof(T) == 1 && kSigned) {
    return kMax ? _mm512_max_epi8(a, b) : _mm512_min_epi8(a, b);
  } else if constexpr (sizeof(T) == 1) {
    return kMax ? _mm512_max_epu8(a, b) : _mm512_min_epu8(a, b);
  } else if constexpr (sizeof(T) == 2 && kSigned) {
    return kMax ? _mm512_max_epi16(a, b) : _mm512_min_epi16(a, b);
  } else if constexpr (sizeof(T) == 2) {
    return kMax ? _mm512_max_epu16(a, b) : _mm512_min_epu16(a, b);
  } else if constexpr (sizeof(T) == 4 && kSigned) {
    return kMax ? _mm512_max_epi32(a, b) : _mm512_min_epi32(a, b);
  } else if constexpr (sizeof(T) == 4) {
    return kMax ? _mm512_max_epu32(a, b) : _mm512_min_epu32(a, b);
  } else if constexpr (kSigned) {
    return kMax ? _mm512_max_epi64(a, b) : _mm512_min_epi64(a, b);
  } else {
    return kMax ? _mm512_max_epu64(a, b) : _mm512_min_epu64(a, b);
  }
}
template <class T>
JQX_INLINE __m512i Min(X512 d, __m512i a, __m512i b) {
  return MinOrMax<false, T>(d, a, b);
}
template <class T>
JQX_INLINE __m512i Max(X512 d, __m512i a, __m512i b) {
  return MinOrMax<true, T>(d, a, b);
}
