// The 256-bit AVX2 descriptor X256 and its operations, the same as X128's;
// Half is the 128-bit descriptor for the same region, for heads and tails
// shorter than a vector. Operations marked "per block" work on each 128-bit
// half on its own, as the instructions do.
//
// Included inside an AVX2 region's namespace (see simd/target.h) after
// simd/x86_128-inl.h; it includes nothing itself and has no include guard.

struct X256 {
  using V = __m256i;
  using Half = X128<jqx::simd::kAVX2>;
  static constexpr size_t kBytes = 32;
  static constexpr int kLevel = jqx::simd::kAVX2;
  static constexpr bool kFastShiftByCount = false;
};

// ---------------------------------------------------------------- memory

JQX_INLINE __m256i LoadU(X256, const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
JQX_INLINE void StoreU(X256, uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
// A store past the caches, to a 32-byte aligned p; Fence() once the loop is done.
JQX_INLINE void Stream(X256, uint8_t* p, __m256i v) {
  _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
}
JQX_INLINE void Fence(X256) { _mm_sfence(); }

// ---------------------------------------------------------------- values

JQX_INLINE __m256i Zero(X256) { return _mm256_setzero_si256(); }
template <class T>
JQX_INLINE auto Set1(X256, decltype(T{}) v) {
  if constexpr (static_cast<T>(0.5) != T{0}) {
    return _mm256_set1_pd(v);
  } else if constexpr (sizeof(T) == 1) {
    return _mm256_set1_epi8(static_cast<char>(v));
  } else if constexpr (sizeof(T) == 2) {
    return _mm256_set1_epi16(static_cast<short>(v));
  } else if constexpr (sizeof(T) == 4) {
    return _mm256_set1_epi32(static_cast<int>(v));
  } else {
    return _mm256_set1_epi64x(static_cast<long long>(v));
  }
}
// The 16 bytes at p in both 16-byte blocks.
JQX_INLINE __m256i LoadDup128(X256, const uint8_t* p) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// ---------------------------------------------------------------- logic

JQX_INLINE __m256i And(X256, __m256i a, __m256i b) { return _mm256_and_si256(a, b); }
JQX_INLINE __m256i Or(X256, __m256i a, __m256i b) { return _mm256_or_si256(a, b); }
JQX_INLINE __m256i Xor(X256, __m256i a, __m256i b) { return _mm256_xor_si256(a, b); }
// ~a & b.
JQX_INLINE __m256i AndNot(X256, __m256i a, __m256i b) { return _mm256_andnot_si256(a, b); }
JQX_INLINE __m256i Not(X256, __m256i v) { return _mm256_xor_si256(v, _mm256_set1_epi32(-1)); }

// ---------------------------------------------------------------- masks

template <class T>
JQX_INLINE __m256i Eq(X256, __m256i a, __m256i b) {
  static_assert(sizeof(T) <= 4, "Eq: lanes of 8, 16 or 32 bits");
  if constexpr (sizeof(T) == 1) {
    return _mm256_cmpeq_epi8(a, b);
  } else if constexpr (sizeof(T) == 2) {
    return _mm256_cmpeq_epi16(a, b);
  } else {
    return _mm256_cmpeq_epi32(a, b);
  }
}
JQX_INLINE bool AnyTrue(X256, __m256i m) { return _mm256_movemask_epi8(m) != 0; }
JQX_INLINE size_t FirstTrue(X256, __m256i m) {
  return static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(_mm256_movemask_epi8(m))));
}
JQX_INLINE bool AllZero(X256, __m256i v) { return _mm256_testz_si256(v, v) != 0; }

// ---------------------------------------------------------------- bytes in place

// Per block: byte i of a block is table[idx[i] & 15] of the same block, or 0
// where idx[i] has its top bit set.
JQX_INLINE __m256i TableLookupBytes(X256, __m256i table, __m256i idx) {
  return _mm256_shuffle_epi8(table, idx);
}

// The 32 bytes in reverse order.
JQX_INLINE __m256i ReverseBytes(X256, __m256i x) {
  const __m256i m = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14,
                                     13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  // Exchange the blocks, then reverse within each.
  return _mm256_shuffle_epi8(_mm256_permute2x128_si256(x, x, 1), m);
}

template <class T>
JQX_INLINE __m256i SwapBytes(X256, __m256i x) {
  static_assert(sizeof(T) == 2 || sizeof(T) == 4, "SwapBytes: lanes of 16 or 32 bits");
  if constexpr (sizeof(T) == 2) {
    return _mm256_shuffle_epi8(
        x, _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4,
                            7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
  } else {
    return _mm256_shuffle_epi8(
        x, _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6,
                            5, 4, 11, 10, 9, 8, 15, 14, 13, 12));
  }
}

// ---------------------------------------------------------------- lanes

template <class T, int kBits>
JQX_INLINE __m256i ShiftLeft(X256, __m256i v) {
  static_assert(sizeof(T) == 2 || sizeof(T) == 4, "ShiftLeft: lanes of 16 or 32 bits");
  if constexpr (sizeof(T) == 2) {
    return _mm256_slli_epi16(v, kBits);
  } else {
    return _mm256_slli_epi32(v, kBits);
  }
}
template <class T, int kBits>
JQX_INLINE __m256i ShiftRight(X256, __m256i v) {
  static_assert(sizeof(T) == 2 || sizeof(T) == 4, "ShiftRight: lanes of 16 or 32 bits");
  if constexpr (sizeof(T) == 2) {
    return _mm256_srli_epi16(v, kBits);
  } else {
    return _mm256_srli_epi32(v, kBits);
  }
}

// Per block, as X128's.
template <class T>
JQX_INLINE __m256i InterleaveLower(X256, __m256i a, __m256i b) {
  if constexpr (sizeof(T) == 1) {
    return _mm256_unpacklo_epi8(a, b);
  } else if constexpr (sizeof(T) == 2) {
    return _mm256_unpacklo_epi16(a, b);
  } else if constexpr (sizeof(T) == 4) {
    return _mm256_unpacklo_epi32(a, b);
  } else {
    return _mm256_unpacklo_epi64(a, b);
  }
}
template <class T>
JQX_INLINE __m256i InterleaveUpper(X256, __m256i a, __m256i b) {
  if constexpr (sizeof(T) == 1) {
    return _mm256_unpackhi_epi8(a, b);
  } else if constexpr (sizeof(T) == 2) {
    return _mm256_unpackhi_epi16(a, b);
  } else if constexpr (sizeof(T) == 4) {
    return _mm256_unpackhi_epi32(a, b);
  } else {
    return _mm256_unpackhi_epi64(a, b);
  }
}

// ---------------------------------------------------------------- arithmetic
// Lane-wise integer arithmetic: minimum and maximum, saturating adds,
// multiplies, widening and narrowing (the numeric families).

JQX_INLINE __m256i IfThenElse(X256, __m256i mask, __m256i yes, __m256i no) {
  return _mm256_blendv_epi8(no, yes, mask);
}

template <class T>
JQX_INLINE __m256i Gt(X256, __m256i a, __m256i b) {
  constexpr bool kSigned = static_cast<T>(-1) < T{0};
  if constexpr (sizeof(T) == 1) {
    const __m256i s = _mm256_set1_epi8(kSigned ? 0 : -128);
    return _mm256_cmpgt_epi8(_mm256_xor_si256(a, s), _mm256_xor_si256(b, s));
  } else if constexpr (sizeof(T) == 2) {
    const __m256i s = _mm256_set1_epi16(kSigned ? 0 : -32768);
    return _mm256_cmpgt_epi16(_mm256_xor_si256(a, s), _mm256_xor_si256(b, s));
  } else if constexpr (sizeof(T) == 4) {
    const __m256i s = _mm256_set1_epi32(kSigned ? 0 : INT32_MIN);
    return _mm256_cmpgt_epi32(_mm256_xor_si256(a, s), _mm256_xor_si256(b, s));
  } else {
    const __m256i s = _mm256_set1_epi64x(kSigned ? 0 : INT64_MIN);
    return _mm256_cmpgt_epi64(_mm256_xor_si256(a, s), _mm256_xor_si256(b, s));
  }
}

template <bool kMax, class T>
JQX_INLINE __m256i MinOrMax(X256 d, __m256i a, __m256i b) {
  constexpr bool kSigned = static_cast<T>(-1) < T{0};
  if constexpr (sizeof(T) == 1 && kSigned) {
    return kMax ? _mm256_max_epi8(a, b) : _mm256_min_epi8(a, b);
  } else if constexpr (sizeof(T) == 1) {
    return kMax ? _mm256_max_epu8(a, b) : _mm256_min_epu8(a, b);
  } else if constexpr (sizeof(T) == 2 && kSigned) {
    return kMax ? _mm256_max_epi16(a, b) : _mm256_min_epi16(a, b);
  } else if constexpr (sizeof(T) == 2) {
    return kMax ? _mm256_max_epu16(a, b) : _mm256_min_epu16(a, b);
  } else if constexpr (sizeof(T) == 4 && kSigned) {
    return kMax ? _mm256_max_epi32(a, b) : _mm256_min_epi32(a, b);
  } else if constexpr (sizeof(T) == 4) {
    return kMax ? _mm256_max_epu32(a, b) : _mm256_min_epu32(a, b);
  } else {
    const __m256i gt = Gt<T>(d, a, b);
    return kMax ? IfThenElse(d, gt, a, b) : IfThenElse(d, gt, b, a);
  }
}
template <class T>
JQX_INLINE __m256i Min(X256 d, __m256i a, __m256i b) {
  return MinOrMax<false, T>(d, a, b);
}
template <class T>
JQX_INLINE __m256i Max(X256 d, __m256i a, __m256i b) {
  return MinOrMax<true, T>(d, a, b);
}

template <class T>
JQX_INLINE __m256i Le(X256, __m256i a, __m256i b) {
  static_assert(static_cast<T>(-1) > T{0} && sizeof(T) <= 2, "Le: uint8_t or uint16_t lanes");
  if constexpr (sizeof(T) == 1) {
    return _mm256_cmpeq_epi8(_mm256_max_epu8(a, b), b);
  } else {
    return _mm256_cmpeq_epi16(_mm256_subs_epu16(a, b), _mm256_setzero_si256());
  }
}
template <class T>
JQX_INLINE __m256i SubSat(X256, __m256i a, __m256i b) {
  static_assert(static_cast<T>(-1) > T{0} && sizeof(T) == 1, "SubSat: uint8_t lanes");
  return _mm256_subs_epu8(a, b);
}

template <class T>
JQX_INLINE __m256i Add(X256, __m256i a, __m256i b) {
  static_assert(sizeof(T) == 2, "Add: 16-bit lanes");
  return _mm256_add_epi16(a, b);
}
template <class T>
JQX_INLINE __m256i Sub(X256, __m256i a, __m256i b) {
  static_assert(sizeof(T) == 2, "Sub: 16-bit lanes");
  return _mm256_sub_epi16(a, b);
}
template <class T>
JQX_INLINE __m256i MulLo(X256, __m256i a, __m256i b) {
  static_assert(sizeof(T) == 2, "MulLo: 16-bit lanes");
  return _mm256_mullo_epi16(a, b);
}
template <class T>
JQX_INLINE __m256i MulHigh(X256, __m256i a, __m256i b) {
  static_assert(static_cast<T>(-1) > T{0} && sizeof(T) == 2, "MulHigh: uint16_t lanes");
  return _mm256_mulhi_epu16(a, b);
}
JQX_INLINE __m256i MulAddPairsI16ToI32(X256, __m256i a, __m256i b) {
  return _mm256_madd_epi16(a, b);
}

template <class T>
JQX_INLINE __m256i ShiftRightBy(X256, __m256i v, unsigned bits) {
  static_assert(sizeof(T) == 2 || sizeof(T) == 4, "ShiftRightBy: lanes of 16 or 32 bits");
  if constexpr (sizeof(T) == 2) {
    return _mm256_srl_epi16(v, _mm_cvtsi32_si128(static_cast<int>(bits)));
  } else {
    return _mm256_srl_epi32(v, _mm_cvtsi32_si128(static_cast<int>(bits)));
  }
}

// Per block.
JQX_INLINE __m256i PackSatI32ToI16(X256, __m256i a, __m256i b) { return _mm256_packs_epi32(a, b); }
JQX_INLINE __m256i PackSatI16ToU8(X256, __m256i a, __m256i b) { return _mm256_packus_epi16(a, b); }
// In order: the per-block pack leaves the quarters as a0 b0 a1 b1.
JQX_INLINE __m256i PackSatI32ToU16(X256, __m256i a, __m256i b) {
  return _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), _MM_SHUFFLE(3, 1, 2, 0));
}
JQX_INLINE __m256i NarrowSatI16ToU8(X256, __m256i a, __m256i b) {
  return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), _MM_SHUFFLE(3, 1, 2, 0));
}

JQX_INLINE __m256i LoadPromoteU8ToU16(X256, const uint8_t* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

template <class T>
JQX_INLINE __m256d Mul(X256, __m256d a, __m256d b) {
  static_assert(sizeof(T) == 8 && static_cast<T>(0.5) != T{0}, "Mul: double lanes");
  return _mm256_mul_pd(a, b);
}
template <class T>
JQX_INLINE __m256d Min(X256, __m256d a, __m256d b) {
  static_assert(sizeof(T) == 8 && static_cast<T>(0.5) != T{0}, "Min: double lanes here");
  return _mm256_min_pd(a, b);
}
JQX_INLINE __m256d PromoteLowerI32ToF64(X256, __m128i v) { return _mm256_cvtepi32_pd(v); }
JQX_INLINE __m128i TruncF64ToI32(X256, __m256d v) { return _mm256_cvttpd_epi32(v); }

// (arithmetic ends here)

// ---------------------------------------------------------------- search
// Comparisons and reductions the scans and searches use beyond the masks
// above (the copy, compare and search family).

// A load from a 32-byte aligned p.
JQX_INLINE __m256i LoadAligned(X256, const uint8_t* p) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}
JQX_INLINE bool AllTrue(X256, __m256i m) { return _mm256_movemask_epi8(m) == -1; }
JQX_INLINE TrueLanes LanesOf(X256, __m256i m) {
  return {static_cast<uint32_t>(_mm256_movemask_epi8(m))};
}

// (search ends here)

// ---------------------------------------------------------------- bit shuffles
// Shifts across lanes, nibble tables and bit gathers (mirroring, bitwise
// combination, byte order).

// The bits of each byte in reverse order: with GFNI one affine map, otherwise
// two nibble-table lookups.
JQX_INLINE __m256i ReverseBitsInBytes(X256, __m256i x) {
#ifdef JQX_TARGET_GFNI
  return _mm256_gf2p8affine_epi64_epi8(x, _mm256_set1_epi64x(kMirrorBitsMatrix), 0);
#else
  const __m256i nibbles = _mm256_set1_epi8(0x0F);
  const auto hi = static_cast<long long>(0xF070B030D0509010ull);
  const auto lo = static_cast<long long>(0xE060A020C0408000ull);
  const __m256i to_high = _mm256_set_epi64x(hi, lo, hi, lo);
  const __m256i to_low = _mm256_set_epi64x(0x0F070B030D050901ll, 0x0E060A020C040800ll,
                                           0x0F070B030D050901ll, 0x0E060A020C040800ll);
  return _mm256_or_si256(
      _mm256_shuffle_epi8(to_high, _mm256_and_si256(x, nibbles)),
      _mm256_shuffle_epi8(to_low, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibbles)));
#endif
}

// Group k (k < 4) of the four bytes 4k .. 4k + 3 of the 16 bytes that both
// blocks of x hold (as LoadDup128 gives them), each repeated eight times:
// byte j of the result is x[4k + j / 8]. Four groups spread 16 bytes over
// four vectors, one byte per 8-byte lane, as X128's eight groups do.
template <int k>
JQX_INLINE __m256i SpreadBytes8(X256, __m256i x) {
  static_assert(k >= 0 && k < 4, "four groups of four bytes");
  const char a = static_cast<char>(4 * k), b = static_cast<char>(4 * k + 1);
  const char c = static_cast<char>(4 * k + 2), e = static_cast<char>(4 * k + 3);
  return _mm256_shuffle_epi8(x, _mm256_setr_epi8(a, a, a, a, a, a, a, a, b, b, b, b, b, b, b, b,  //
                                                 c, c, c, c, c, c, c, c, e, e, e, e, e, e, e, e));
}

// (bit shuffles end here)
