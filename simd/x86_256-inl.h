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
JQX_INLINE __m256i Set1(X256, uint8_t b) { return _mm256_set1_epi8(static_cast<char>(b)); }
JQX_INLINE __m256i Set1U16(X256, uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
JQX_INLINE __m256i Set1U32(X256, uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
JQX_INLINE __m256i Set1U64(X256, uint64_t v) {
  return _mm256_set1_epi64x(static_cast<long long>(v));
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

JQX_INLINE __m256i Eq8(X256, __m256i a, __m256i b) { return _mm256_cmpeq_epi8(a, b); }
JQX_INLINE __m256i Eq16(X256, __m256i a, __m256i b) { return _mm256_cmpeq_epi16(a, b); }
JQX_INLINE __m256i Eq32(X256, __m256i a, __m256i b) { return _mm256_cmpeq_epi32(a, b); }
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

JQX_INLINE __m256i SwapBytes16(X256, __m256i x) {
  return _mm256_shuffle_epi8(
      x, _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7,
                          6, 9, 8, 11, 10, 13, 12, 15, 14));
}
JQX_INLINE __m256i SwapBytes32(X256, __m256i x) {
  return _mm256_shuffle_epi8(
      x, _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6, 5,
                          4, 11, 10, 9, 8, 15, 14, 13, 12));
}

// ---------------------------------------------------------------- lanes

template <int kBits>
JQX_INLINE __m256i ShiftLeft16(X256, __m256i v) {
  return _mm256_slli_epi16(v, kBits);
}
template <int kBits>
JQX_INLINE __m256i ShiftRight16(X256, __m256i v) {
  return _mm256_srli_epi16(v, kBits);
}
template <int kBits>
JQX_INLINE __m256i ShiftLeft32(X256, __m256i v) {
  return _mm256_slli_epi32(v, kBits);
}
template <int kBits>
JQX_INLINE __m256i ShiftRight32(X256, __m256i v) {
  return _mm256_srli_epi32(v, kBits);
}

// Per block, as X128's.
JQX_INLINE __m256i InterleaveLower8(X256, __m256i a, __m256i b) {
  return _mm256_unpacklo_epi8(a, b);
}
JQX_INLINE __m256i InterleaveUpper8(X256, __m256i a, __m256i b) {
  return _mm256_unpackhi_epi8(a, b);
}
JQX_INLINE __m256i InterleaveLower16(X256, __m256i a, __m256i b) {
  return _mm256_unpacklo_epi16(a, b);
}
JQX_INLINE __m256i InterleaveUpper16(X256, __m256i a, __m256i b) {
  return _mm256_unpackhi_epi16(a, b);
}
JQX_INLINE __m256i InterleaveLower32(X256, __m256i a, __m256i b) {
  return _mm256_unpacklo_epi32(a, b);
}
JQX_INLINE __m256i InterleaveUpper32(X256, __m256i a, __m256i b) {
  return _mm256_unpackhi_epi32(a, b);
}
JQX_INLINE __m256i InterleaveLower64(X256, __m256i a, __m256i b) {
  return _mm256_unpacklo_epi64(a, b);
}
JQX_INLINE __m256i InterleaveUpper64(X256, __m256i a, __m256i b) {
  return _mm256_unpackhi_epi64(a, b);
}

// ---------------------------------------------------------------- arithmetic
// Lane-wise integer arithmetic: minimum and maximum, saturating adds,
// multiplies, widening and narrowing (the numeric families).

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

// (bit shuffles end here)
