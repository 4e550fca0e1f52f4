// The 128-bit x86 descriptor X128<L> and its operations, for level L (kSSE2,
// kSSSE3, kSSE41, or kAVX2 for the 128-bit half inside an AVX2 region).
// Operations that need SSSE3 or SSE4.1 say so and compile only at that level;
// the others have an SSE2 form, and some a faster one from a higher level.
//
// Included inside a per-target namespace of a kernel's x86 entry file (see
// simd/target.h), after simd/x86_intrinsics.h, <cstddef>, <cstdint> and
// "simd/level.h"; it includes nothing itself and has no include guard.
//
// Masks are vectors whose lanes are all ones or all zeros. The mask queries
// (AnyTrue, FirstTrue, AllZero) are operations of their own, since not every
// instruction set can move a mask into a general register.
//
// Names: an operation on typed lanes takes the lane type as its first
// template argument T (uint8_t .. uint64_t, int8_t .. int64_t, double), as in
// Eq<uint16_t>, ShiftLeft<uint32_t, 4>, Min<int8_t>; where signedness does
// not change the result either type gives it, and the loops write the
// unsigned one. An operation that changes the lane type names both types,
// source then result: PackSatI32ToI16, PromoteLowerI32ToF64. Operations on
// plain bytes or bits (LoadU, And, ReverseBytes, TableLookupBytes) take
// none. A lane type an operation does not have fails to compile.

template <int L>
struct X128 {
  using V = __m128i;
  static constexpr size_t kBytes = 16;
  static constexpr int kLevel = L;
  // A shift by a count in a register is the slow form here: a multiply-high
  // by a power of two does the same work faster.
  static constexpr bool kFastShiftByCount = false;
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
// Every lane v (of type T, which the argument does not decide).
template <class T, int L>
JQX_INLINE auto Set1(X128<L>, decltype(T{}) v) {
  if constexpr (static_cast<T>(0.5) != T{0}) {
    return _mm_set1_pd(v);
  } else if constexpr (sizeof(T) == 1) {
    return _mm_set1_epi8(static_cast<char>(v));
  } else if constexpr (sizeof(T) == 2) {
    return _mm_set1_epi16(static_cast<short>(v));
  } else if constexpr (sizeof(T) == 4) {
    return _mm_set1_epi32(static_cast<int>(v));
  } else {
    return _mm_set1_epi64x(static_cast<long long>(v));
  }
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

// The mask of lanes where a == b (8, 16 and 32-bit lanes).
template <class T, int L>
JQX_INLINE __m128i Eq(X128<L>, __m128i a, __m128i b) {
  static_assert(sizeof(T) <= 4, "Eq: lanes of 8, 16 or 32 bits");
  if constexpr (sizeof(T) == 1) {
    return _mm_cmpeq_epi8(a, b);
  } else if constexpr (sizeof(T) == 2) {
    return _mm_cmpeq_epi16(a, b);
  } else {
    return _mm_cmpeq_epi32(a, b);
  }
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

// The bytes of each 16 or 32-bit lane in reverse order.
template <class T, int L>
JQX_INLINE __m128i SwapBytes(X128<L>, __m128i x) {
  static_assert(sizeof(T) == 2 || sizeof(T) == 4, "SwapBytes: lanes of 16 or 32 bits");
  if constexpr (sizeof(T) == 2 && L >= jqx::simd::kSSSE3) {
    return _mm_shuffle_epi8(x, _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
  } else if constexpr (sizeof(T) == 2) {
    return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
  } else if constexpr (L >= jqx::simd::kSSSE3) {
    return _mm_shuffle_epi8(x, _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12));
  } else {
    x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(2, 3, 0, 1));
    x = _mm_shufflehi_epi16(x, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
  }
}

// ---------------------------------------------------------------- lanes

// Logical shifts of 16 or 32-bit lanes by a constant; kBits of the lane's
// width or more gives 0.
template <class T, int kBits, int L>
JQX_INLINE __m128i ShiftLeft(X128<L>, __m128i v) {
  static_assert(sizeof(T) == 2 || sizeof(T) == 4, "ShiftLeft: lanes of 16 or 32 bits");
  if constexpr (sizeof(T) == 2) {
    return _mm_slli_epi16(v, kBits);
  } else {
    return _mm_slli_epi32(v, kBits);
  }
}
template <class T, int kBits, int L>
JQX_INLINE __m128i ShiftRight(X128<L>, __m128i v) {
  static_assert(sizeof(T) == 2 || sizeof(T) == 4, "ShiftRight: lanes of 16 or 32 bits");
  if constexpr (sizeof(T) == 2) {
    return _mm_srli_epi16(v, kBits);
  } else {
    return _mm_srli_epi32(v, kBits);
  }
}

// Lanes of the lower (upper) halves of a and b, alternating: a0 b0 a1 b1 ...
template <class T, int L>
JQX_INLINE __m128i InterleaveLower(X128<L>, __m128i a, __m128i b) {
  if constexpr (sizeof(T) == 1) {
    return _mm_unpacklo_epi8(a, b);
  } else if constexpr (sizeof(T) == 2) {
    return _mm_unpacklo_epi16(a, b);
  } else if constexpr (sizeof(T) == 4) {
    return _mm_unpacklo_epi32(a, b);
  } else {
    return _mm_unpacklo_epi64(a, b);
  }
}
template <class T, int L>
JQX_INLINE __m128i InterleaveUpper(X128<L>, __m128i a, __m128i b) {
  if constexpr (sizeof(T) == 1) {
    return _mm_unpackhi_epi8(a, b);
  } else if constexpr (sizeof(T) == 2) {
    return _mm_unpackhi_epi16(a, b);
  } else if constexpr (sizeof(T) == 4) {
    return _mm_unpackhi_epi32(a, b);
  } else {
    return _mm_unpackhi_epi64(a, b);
  }
}

// ---------------------------------------------------------------- arithmetic
// Lane-wise integer arithmetic: minimum and maximum, saturating adds,
// multiplies, widening and narrowing (the numeric families).
//
// "Per block" packs work on each 128-bit block of a wider vector on their
// own; the interleaves above undo them.

// mask ? yes : no, byte by byte.
template <int L>
JQX_INLINE __m128i IfThenElse(X128<L>, __m128i mask, __m128i yes, __m128i no) {
  if constexpr (L >= jqx::simd::kSSE41) {
    return _mm_blendv_epi8(no, yes, mask);
  } else {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
  }
}

// The mask of lanes where a > b, as T compares them.
template <class T, int L>
JQX_INLINE __m128i Gt(X128<L>, __m128i a, __m128i b) {
  constexpr bool kSigned = static_cast<T>(-1) < T{0};
  if constexpr (sizeof(T) == 1) {
    const __m128i s = _mm_set1_epi8(kSigned ? 0 : -128);
    return _mm_cmpgt_epi8(_mm_xor_si128(a, s), _mm_xor_si128(b, s));
  } else if constexpr (sizeof(T) == 2) {
    const __m128i s = _mm_set1_epi16(kSigned ? 0 : -32768);
    return _mm_cmpgt_epi16(_mm_xor_si128(a, s), _mm_xor_si128(b, s));
  } else if constexpr (sizeof(T) == 4) {
    const __m128i s = _mm_set1_epi32(kSigned ? 0 : INT32_MIN);
    return _mm_cmpgt_epi32(_mm_xor_si128(a, s), _mm_xor_si128(b, s));
  } else if constexpr (L >= jqx::simd::kAVX2) {
    const __m128i s = _mm_set1_epi64x(kSigned ? 0 : INT64_MIN);
    return _mm_cmpgt_epi64(_mm_xor_si128(a, s), _mm_xor_si128(b, s));
  } else {
    // Per 64-bit lane: the high halves decide (signed as T is) unless they
    // are equal, then the low halves do, unsigned.
    const __m128i s =
        kSigned ? _mm_set_epi32(0, INT32_MIN, 0, INT32_MIN) : _mm_set1_epi32(INT32_MIN);
    const __m128i x = _mm_xor_si128(a, s), y = _mm_xor_si128(b, s);
    const __m128i gt = _mm_cmpgt_epi32(x, y), eq = _mm_cmpeq_epi32(x, y);
    const __m128i r =
        _mm_or_si128(gt, _mm_and_si128(eq, _mm_shuffle_epi32(gt, _MM_SHUFFLE(2, 2, 0, 0))));
    return _mm_shuffle_epi32(r, _MM_SHUFFLE(3, 3, 1, 1));
  }
}

// The smaller (kMax false) or larger (kMax true) of each pair of T lanes.
// Where SSE2 has only the other signedness, flipping the sign bit borrows it.
template <bool kMax, class T, int L>
JQX_INLINE __m128i MinOrMax(X128<L> d, __m128i a, __m128i b) {
  constexpr bool kSigned = static_cast<T>(-1) < T{0};
  if constexpr (sizeof(T) == 1 && !kSigned) {
    return kMax ? _mm_max_epu8(a, b) : _mm_min_epu8(a, b);
  } else if constexpr (sizeof(T) == 2 && kSigned) {
    return kMax ? _mm_max_epi16(a, b) : _mm_min_epi16(a, b);
  } else if constexpr (L >= jqx::simd::kSSE41 && sizeof(T) == 1) {
    return kMax ? _mm_max_epi8(a, b) : _mm_min_epi8(a, b);
  } else if constexpr (L >= jqx::simd::kSSE41 && sizeof(T) == 2) {
    return kMax ? _mm_max_epu16(a, b) : _mm_min_epu16(a, b);
  } else if constexpr (L >= jqx::simd::kSSE41 && sizeof(T) == 4 && kSigned) {
    return kMax ? _mm_max_epi32(a, b) : _mm_min_epi32(a, b);
  } else if constexpr (L >= jqx::simd::kSSE41 && sizeof(T) == 4) {
    return kMax ? _mm_max_epu32(a, b) : _mm_min_epu32(a, b);
  } else if constexpr (sizeof(T) == 1) {
    const __m128i s = _mm_set1_epi8(-128);
    return _mm_xor_si128(MinOrMax<kMax, uint8_t>(d, _mm_xor_si128(a, s), _mm_xor_si128(b, s)), s);
  } else if constexpr (sizeof(T) == 2) {
    // Unsigned: the saturating difference max(a - b, 0); b plus it is the
    // larger, a less it the smaller (two instructions; the flip takes four).
    const __m128i over = _mm_subs_epu16(a, b);
    return kMax ? _mm_add_epi16(b, over) : _mm_sub_epi16(a, over);
  } else {
    // Without blendv: the sources stay in registers (else the compiler
    // loads each again for the select, as an unaligned operand cannot be
    // folded), and the select flips the bits where they differ, which
    // needs one register copy where and/andnot/or needs two.
    if constexpr (L < jqx::simd::kSSE41) __asm__("" : "+x"(a), "+x"(b));
    const __m128i gt = Gt<T>(d, a, b);
    if constexpr (L < jqx::simd::kSSE41) {
      const __m128i flip = _mm_and_si128(_mm_xor_si128(a, b), gt);
      return kMax ? _mm_xor_si128(b, flip) : _mm_xor_si128(a, flip);
    }
    return kMax ? IfThenElse(d, gt, a, b) : IfThenElse(d, gt, b, a);
  }
}
template <class T, int L>
JQX_INLINE __m128i Min(X128<L> d, __m128i a, __m128i b) {
  return MinOrMax<false, T>(d, a, b);
}
template <class T, int L>
JQX_INLINE __m128i Max(X128<L> d, __m128i a, __m128i b) {
  return MinOrMax<true, T>(d, a, b);
}

// The mask of unsigned 8 or 16-bit lanes where a <= b.
template <class T, int L>
JQX_INLINE __m128i Le(X128<L>, __m128i a, __m128i b) {
  static_assert(static_cast<T>(-1) > T{0} && sizeof(T) <= 2, "Le: uint8_t or uint16_t lanes");
  if constexpr (sizeof(T) == 1) {
    return _mm_cmpeq_epi8(_mm_max_epu8(a, b), b);
  } else {
    return _mm_cmpeq_epi16(_mm_subs_epu16(a, b), _mm_setzero_si128());
  }
}

// a - b per unsigned byte, 0 where b is larger.
template <class T, int L>
JQX_INLINE __m128i SubSat(X128<L>, __m128i a, __m128i b) {
  static_assert(static_cast<T>(-1) > T{0} && sizeof(T) == 1, "SubSat: uint8_t lanes");
  return _mm_subs_epu8(a, b);
}

// Wrapping sums, differences and low halves of products of 16-bit lanes.
template <class T, int L>
JQX_INLINE __m128i Add(X128<L>, __m128i a, __m128i b) {
  static_assert(sizeof(T) == 2, "Add: 16-bit lanes");
  return _mm_add_epi16(a, b);
}
template <class T, int L>
JQX_INLINE __m128i Sub(X128<L>, __m128i a, __m128i b) {
  static_assert(sizeof(T) == 2, "Sub: 16-bit lanes");
  return _mm_sub_epi16(a, b);
}
template <class T, int L>
JQX_INLINE __m128i MulLo(X128<L>, __m128i a, __m128i b) {
  static_assert(sizeof(T) == 2, "MulLo: 16-bit lanes");
  return _mm_mullo_epi16(a, b);
}
// The high 16 bits of each unsigned product.
template <class T, int L>
JQX_INLINE __m128i MulHigh(X128<L>, __m128i a, __m128i b) {
  static_assert(static_cast<T>(-1) > T{0} && sizeof(T) == 2, "MulHigh: uint16_t lanes");
  return _mm_mulhi_epu16(a, b);
}
// Per 32-bit lane: a0 * b0 + a1 * b1 of its two signed 16-bit halves.
template <int L>
JQX_INLINE __m128i MulAddPairsI16ToI32(X128<L>, __m128i a, __m128i b) {
  return _mm_madd_epi16(a, b);
}

// Logical shifts of 16 or 32-bit lanes by a count known only at run time (0
// from the lane's width on).
template <class T, int L>
JQX_INLINE __m128i ShiftRightBy(X128<L>, __m128i v, unsigned bits) {
  static_assert(sizeof(T) == 2 || sizeof(T) == 4, "ShiftRightBy: lanes of 16 or 32 bits");
  if constexpr (sizeof(T) == 2) {
    return _mm_srl_epi16(v, _mm_cvtsi32_si128(static_cast<int>(bits)));
  } else {
    return _mm_srl_epi32(v, _mm_cvtsi32_si128(static_cast<int>(bits)));
  }
}

// Per block: the signed 32-bit lanes of a, then of b, saturated to signed
// 16 bits; the signed 16-bit lanes of a, then of b, saturated to 0 .. 255.
template <int L>
JQX_INLINE __m128i PackSatI32ToI16(X128<L>, __m128i a, __m128i b) {
  return _mm_packs_epi32(a, b);
}
template <int L>
JQX_INLINE __m128i PackSatI16ToU8(X128<L>, __m128i a, __m128i b) {
  return _mm_packus_epi16(a, b);
}
// The signed 32-bit lanes of a, then of b, saturated to 0 .. 65535, in
// order. Below SSE4.1 lanes must not lie below INT32_MIN + 32768.
template <int L>
JQX_INLINE __m128i PackSatI32ToU16(X128<L>, __m128i a, __m128i b) {
  if constexpr (L >= jqx::simd::kSSE41) {
    return _mm_packus_epi32(a, b);
  } else {
    // Shifted into the signed range, packed, and shifted back.
    const __m128i bias = _mm_set1_epi32(32768);
    const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(a, bias), _mm_sub_epi32(b, bias));
    return _mm_xor_si128(packed, _mm_set1_epi16(-32768));
  }
}
// The signed 16-bit lanes of a, then of b, saturated to 0 .. 255, in order.
template <int L>
JQX_INLINE __m128i NarrowSatI16ToU8(X128<L>, __m128i a, __m128i b) {
  return _mm_packus_epi16(a, b);
}

// The kBytes / 2 bytes at p, each zero-extended to a 16-bit lane.
template <int L>
JQX_INLINE __m128i LoadPromoteU8ToU16(X128<L>, const uint8_t* p) {
  const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  if constexpr (L >= jqx::simd::kSSE41) {
    return _mm_cvtepu8_epi16(v);
  } else {
    return _mm_unpacklo_epi8(v, _mm_setzero_si128());
  }
}

// Double lanes: kBytes / 8 of them, in the vector type of the same width
// (Set1<double> makes one).
template <class T, int L>
JQX_INLINE __m128d Mul(X128<L>, __m128d a, __m128d b) {
  static_assert(sizeof(T) == 8 && static_cast<T>(0.5) != T{0}, "Mul: double lanes");
  return _mm_mul_pd(a, b);
}
// a < b ? a : b per lane (b where either is not a number, and for zeros of
// either sign).
template <class T, int L>
JQX_INLINE __m128d Min(X128<L>, __m128d a, __m128d b) {
  static_assert(sizeof(T) == 8 && static_cast<T>(0.5) != T{0}, "Min: double lanes here");
  return _mm_min_pd(a, b);
}
// The lowest kBytes / 8 signed 32-bit lanes of a 128-bit v as doubles.
template <int L>
JQX_INLINE __m128d PromoteLowerI32ToF64(X128<L>, __m128i v) {
  return _mm_cvtepi32_pd(v);
}
// The doubles truncated to signed 32-bit lanes, in the lowest lanes of a
// 128-bit vector (the others 0); each must lie in the 32-bit range.
template <int L>
JQX_INLINE __m128i TruncF64ToI32(X128<L>, __m128d v) {
  return _mm_cvttpd_epi32(v);
}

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

// The set lanes of a mask, visited from the first: one bit a lane on every
// x86 width (up to 64 lanes); a descriptor may give each lane several bits, so
// loops use only these members.
struct TrueLanes {
  uint64_t bits;
  JQX_INLINE bool Any() const { return bits != 0; }
  JQX_INLINE size_t First() const { return static_cast<size_t>(__builtin_ctzll(bits)); }
  JQX_INLINE void DropFirst() { bits &= bits - 1; }
  // Forgets the lanes before lane k (k below the lane count).
  JQX_INLINE void DropBelow(size_t k) { bits &= ~((uint64_t{1} << k) - 1); }
};
template <int L>
JQX_INLINE TrueLanes LanesOf(X128<L>, __m128i m) {
  return {static_cast<uint32_t>(_mm_movemask_epi8(m))};
}

// (search ends here)

// ---------------------------------------------------------------- bit shuffles
// Shifts across lanes, nibble tables and bit gathers (mirroring, bitwise
// combination, byte order).

// The matrix of the affine map over GF(2) that takes bit i of each byte to
// bit 7 - i: the bit mirror in one GFNI instruction.
constexpr long long kMirrorBitsMatrix = 0x8040201008040201ll;

// The bits of each byte in reverse order (bit 7 with bit 0, 6 with 1, ...).
// With GFNI one affine map; otherwise from SSSE3 on, two lookups
// in a table of mirrored nibbles; before, three rounds of exchanging nibbles,
// pairs and single bits.
template <int L>
JQX_INLINE __m128i ReverseBitsInBytes(X128<L>, __m128i x) {
#ifdef JQX_TARGET_GFNI
  return _mm_gf2p8affine_epi64_epi8(x, _mm_set1_epi64x(kMirrorBitsMatrix), 0);
#else
  const __m128i nibbles = _mm_set1_epi8(0x0F);
  if constexpr (L >= jqx::simd::kSSSE3) {
    // Entry i: the mirror of nibble i, placed in the high (low) nibble.
    const __m128i to_high = _mm_set_epi64x(static_cast<long long>(0xF070B030D0509010ull),
                                           static_cast<long long>(0xE060A020C0408000ull));
    const __m128i to_low = _mm_set_epi64x(0x0F070B030D050901ll, 0x0E060A020C040800ll);
    return _mm_or_si128(_mm_shuffle_epi8(to_high, _mm_and_si128(x, nibbles)),
                        _mm_shuffle_epi8(to_low, _mm_and_si128(_mm_srli_epi16(x, 4), nibbles)));
  } else {
    // 16-bit shifts carry bits across bytes; the masks drop them.
    const __m128i pairs = _mm_set1_epi8(0x33), bits = _mm_set1_epi8(0x55);
    x = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 4), nibbles),
                     _mm_slli_epi16(_mm_and_si128(x, nibbles), 4));
    x = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 2), pairs),
                     _mm_slli_epi16(_mm_and_si128(x, pairs), 2));
    return _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 1), bits),
                        _mm_slli_epi16(_mm_and_si128(x, bits), 1));
  }
#endif
}

// Group k (k < 8) of the two bytes 2k and 2k + 1 of x, each repeated eight
// times: byte j of the result is x[2k + j / 8]. Eight groups spread the 16
// bytes of a vector over eight vectors, one byte per 8-byte lane (the bit
// expansion tests each byte's bits there). From SSSE3 on one shuffle; before,
// three rounds of interleaving x with itself, shared between the groups.
template <int k, int L>
JQX_INLINE __m128i SpreadBytes8(X128<L>, __m128i x) {
  static_assert(k >= 0 && k < 8, "eight groups of two bytes");
  if constexpr (L >= jqx::simd::kSSSE3) {
    const char a = static_cast<char>(2 * k), b = static_cast<char>(2 * k + 1);
    return _mm_shuffle_epi8(x, _mm_setr_epi8(a, a, a, a, a, a, a, a, b, b, b, b, b, b, b, b));
  } else {
    const __m128i x2 = k < 4 ? _mm_unpacklo_epi8(x, x) : _mm_unpackhi_epi8(x, x);
    const __m128i x4 = (k & 2) == 0 ? _mm_unpacklo_epi16(x2, x2) : _mm_unpackhi_epi16(x2, x2);
    return (k & 1) == 0 ? _mm_unpacklo_epi32(x4, x4) : _mm_unpackhi_epi32(x4, x4);
  }
}

// (bit shuffles end here)
