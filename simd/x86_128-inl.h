// The 128-bit x86 descriptor X128<L> and its operations, for level L (kSSE2,
// kSSSE3, kSSE41, or kAVX2 for the 128-bit half inside an AVX2 region).
// Operations that need SSSE3 or SSE4.1 say so and compile only at that level;
// the others have an SSE2 form, and some a faster one from a higher level.
//
// Included inside a per-target namespace of a kernel's x86 entry file (see
// simd/target.h), after <immintrin.h>, <cstddef>, <cstdint> and
// "simd/level.h"; it includes nothing itself and has no include guard.
//
// Masks are vectors whose lanes are all ones or all zeros. The mask queries
// (AnyTrue, FirstTrue, AllZero) are operations of their own, since not every
// instruction set can move a mask into a general register.

template <int L>
struct X128 {
  using V = __m128i;
  static constexpr size_t kBytes = 16;
  static constexpr int kLevel = L;
};

// ---------------------------------------------------------------- memory

template <int L>
JQX_INLINE __m128i LoadU(X128<L>, const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
template <int L>
JQX_INLINE void StoreU(X128<L>, uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
// A store past the caches, to a 16-byte aligned p; Fence() once the loop is done.
template <int L>
JQX_INLINE void Stream(X128<L>, uint8_t* p, __m128i v) {
  _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
}
template <int L>
JQX_INLINE void Fence(X128<L>) {
  _mm_sfence();
}

// ---------------------------------------------------------------- values

template <int L>
JQX_INLINE __m128i Zero(X128<L>) {
  return _mm_setzero_si128();
}
template <int L>
JQX_INLINE __m128i Set1(X128<L>, uint8_t b) {
  return _mm_set1_epi8(static_cast<char>(b));
}
template <int L>
JQX_INLINE __m128i Set1U16(X128<L>, uint16_t v) {
  return _mm_set1_epi16(static_cast<short>(v));
}
template <int L>
JQX_INLINE __m128i Set1U32(X128<L>, uint32_t v) {
  return _mm_set1_epi32(static_cast<int>(v));
}
template <int L>
JQX_INLINE __m128i Set1U64(X128<L>, uint64_t v) {
  return _mm_set1_epi64x(static_cast<long long>(v));
}
// The 16 bytes at p in every 16-byte block of the vector.
template <int L>
JQX_INLINE __m128i LoadDup128(X128<L> d, const uint8_t* p) {
  return LoadU(d, p);
}

// ---------------------------------------------------------------- logic

template <int L>
JQX_INLINE __m128i And(X128<L>, __m128i a, __m128i b) {
  return _mm_and_si128(a, b);
}
template <int L>
JQX_INLINE __m128i Or(X128<L>, __m128i a, __m128i b) {
  return _mm_or_si128(a, b);
}
template <int L>
JQX_INLINE __m128i Xor(X128<L>, __m128i a, __m128i b) {
  return _mm_xor_si128(a, b);
}
// ~a & b.
template <int L>
JQX_INLINE __m128i AndNot(X128<L>, __m128i a, __m128i b) {
  return _mm_andnot_si128(a, b);
}
template <int L>
JQX_INLINE __m128i Not(X128<L>, __m128i v) {
  return _mm_xor_si128(v, _mm_set1_epi32(-1));
}

// ---------------------------------------------------------------- masks

template <int L>
JQX_INLINE __m128i Eq8(X128<L>, __m128i a, __m128i b) {
  return _mm_cmpeq_epi8(a, b);
}
template <int L>
JQX_INLINE __m128i Eq16(X128<L>, __m128i a, __m128i b) {
  return _mm_cmpeq_epi16(a, b);
}
template <int L>
JQX_INLINE __m128i Eq32(X128<L>, __m128i a, __m128i b) {
  return _mm_cmpeq_epi32(a, b);
}
// Whether some byte of the mask is set.
template <int L>
JQX_INLINE bool AnyTrue(X128<L>, __m128i m) {
  return _mm_movemask_epi8(m) != 0;
}
// The index of the first set byte of a mask that has one.
template <int L>
JQX_INLINE size_t FirstTrue(X128<L>, __m128i m) {
  return static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(_mm_movemask_epi8(m))));
}
// Whether every bit of v is 0.
template <int L>
JQX_INLINE bool AllZero(X128<L>, __m128i v) {
  if constexpr (L >= jqx::simd::kSSE41) {
    return _mm_testz_si128(v, v) != 0;
  } else {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF;
  }
}

// ---------------------------------------------------------------- bytes in place

// Byte i of the result is table[idx[i] & 15], or 0 where idx[i] has its top
// bit set (SSSE3).
template <int L>
JQX_INLINE __m128i TableLookupBytes(X128<L>, __m128i table, __m128i idx) {
  static_assert(L >= jqx::simd::kSSSE3, "TableLookupBytes needs SSSE3");
  return _mm_shuffle_epi8(table, idx);
}

// The 16 bytes in reverse order.
template <int L>
JQX_INLINE __m128i ReverseBytes(X128<L>, __m128i x) {
  if constexpr (L >= jqx::simd::kSSSE3) {
    return _mm_shuffle_epi8(x, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
  } else {
    x = _mm_shuffle_epi32(x, _MM_SHUFFLE(0, 1, 2, 3));
    x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(2, 3, 0, 1));
    x = _mm_shufflehi_epi16(x, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
  }
}

// The two bytes of each 16-bit unit exchanged.
template <int L>
JQX_INLINE __m128i SwapBytes16(X128<L>, __m128i x) {
  if constexpr (L >= jqx::simd::kSSSE3) {
    return _mm_shuffle_epi8(x, _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
  } else {
    return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
  }
}

// The four bytes of each 32-bit unit in reverse order.
template <int L>
JQX_INLINE __m128i SwapBytes32(X128<L>, __m128i x) {
  if constexpr (L >= jqx::simd::kSSSE3) {
    return _mm_shuffle_epi8(x, _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12));
  } else {
    x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(2, 3, 0, 1));
    x = _mm_shufflehi_epi16(x, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
  }
}

// ---------------------------------------------------------------- lanes

template <int kBits, int L>
JQX_INLINE __m128i ShiftLeft16(X128<L>, __m128i v) {
  return _mm_slli_epi16(v, kBits);
}
template <int kBits, int L>
JQX_INLINE __m128i ShiftRight16(X128<L>, __m128i v) {
  return _mm_srli_epi16(v, kBits);
}
template <int kBits, int L>
JQX_INLINE __m128i ShiftLeft32(X128<L>, __m128i v) {
  return _mm_slli_epi32(v, kBits);
}
template <int kBits, int L>
JQX_INLINE __m128i ShiftRight32(X128<L>, __m128i v) {
  return _mm_srli_epi32(v, kBits);
}

// Bytes of the lower (upper) halves of a and b, alternating: a0 b0 a1 b1 ...
template <int L>
JQX_INLINE __m128i InterleaveLower8(X128<L>, __m128i a, __m128i b) {
  return _mm_unpacklo_epi8(a, b);
}
template <int L>
JQX_INLINE __m128i InterleaveUpper8(X128<L>, __m128i a, __m128i b) {
  return _mm_unpackhi_epi8(a, b);
}
template <int L>
JQX_INLINE __m128i InterleaveLower16(X128<L>, __m128i a, __m128i b) {
  return _mm_unpacklo_epi16(a, b);
}
template <int L>
JQX_INLINE __m128i InterleaveUpper16(X128<L>, __m128i a, __m128i b) {
  return _mm_unpackhi_epi16(a, b);
}
template <int L>
JQX_INLINE __m128i InterleaveLower32(X128<L>, __m128i a, __m128i b) {
  return _mm_unpacklo_epi32(a, b);
}
template <int L>
JQX_INLINE __m128i InterleaveUpper32(X128<L>, __m128i a, __m128i b) {
  return _mm_unpackhi_epi32(a, b);
}
template <int L>
JQX_INLINE __m128i InterleaveLower64(X128<L>, __m128i a, __m128i b) {
  return _mm_unpacklo_epi64(a, b);
}
template <int L>
JQX_INLINE __m128i InterleaveUpper64(X128<L>, __m128i a, __m128i b) {
  return _mm_unpackhi_epi64(a, b);
}

// ---------------------------------------------------------------- arithmetic
// Lane-wise integer arithmetic: minimum and maximum, saturating adds,
// multiplies, widening and narrowing (the numeric families).

// (arithmetic ends here)

// ---------------------------------------------------------------- search
// Comparisons and reductions the scans and searches use beyond the masks
// above (the copy, compare and search family).

// A load from a 16-byte aligned p.
template <int L>
JQX_INLINE __m128i LoadAligned(X128<L>, const uint8_t* p) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

// Whether every byte of the mask is set.
template <int L>
JQX_INLINE bool AllTrue(X128<L>, __m128i m) {
  return _mm_movemask_epi8(m) == 0xFFFF;
}

// The set lanes of a mask, visited from the first: one bit a lane here; a
// descriptor may give each lane several bits, so loops use only these members.
struct TrueLanes {
  uint32_t bits;
  JQX_INLINE bool Any() const { return bits != 0; }
  JQX_INLINE size_t First() const { return static_cast<size_t>(__builtin_ctz(bits)); }
  JQX_INLINE void DropFirst() { bits &= bits - 1; }
  // Forgets the lanes before lane k (k below the lane count).
  JQX_INLINE void DropBelow(size_t k) { bits &= ~((1u << k) - 1); }
};
template <int L>
JQX_INLINE TrueLanes LanesOf(X128<L>, __m128i m) {
  return {static_cast<uint32_t>(_mm_movemask_epi8(m))};
}

// (search ends here)

// ---------------------------------------------------------------- bit shuffles
// Shifts across lanes, nibble tables and bit gathers (mirroring, bitwise
// combination, byte order).

// (bit shuffles end here)
