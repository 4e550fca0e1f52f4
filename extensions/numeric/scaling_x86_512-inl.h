// Double lanes on 512-bit vectors for the 16-bit scaling loop at AVX-512: the
// 512-bit descriptor has none, so this family keeps its own. X512Doubles
// takes eight doubles a step from the eight 32-bit lanes of a 256-bit block.
// Included by scaling_x86.cpp inside the AVX-512 namespace after
// simd/x86_512-inl.h and before scaling-inl.h; includes nothing itself and
// has no include guard.

struct X512Doubles {
  using Half = X256;  // the 16-bit block one step converts
  static constexpr size_t kBytes = 64;
};
// The doubles' descriptor of the 16-bit loop over X512 (see scaling-inl.h).
X512Doubles DoublesFor(X512);

template <class T>
JQX_INLINE __m512d Set1(X512Doubles, double v) {
  static_assert(sizeof(T) == 8 && static_cast<T>(0.5) != T{0}, "Set1: double lanes here");
  return _mm512_set1_pd(v);
}
template <class T>
JQX_INLINE __m512d Mul(X512Doubles, __m512d a, __m512d b) {
  static_assert(sizeof(T) == 8 && static_cast<T>(0.5) != T{0}, "Mul: double lanes");
  return _mm512_mul_pd(a, b);
}
template <class T>
JQX_INLINE __m512d Min(X512Doubles, __m512d a, __m512d b) {
  static_assert(sizeof(T) == 8 && static_cast<T>(0.5) != T{0}, "Min: double lanes here");
  return _mm512_min_pd(a, b);
}
JQX_INLINE __m512d PromoteLowerI32ToF64(X512Doubles, __m256i v) { return _mm512_cvtepi32_pd(v); }
JQX_INLINE __m256i TruncF64ToI32(X512Doubles, __m512d v) { return _mm512_cvttpd_epi32(v); }

// Per 16-byte block, as the block's own pack on 16-byte vectors: the loop's
// interleaves work within blocks too, so the elements come back in order.
JQX_INLINE __m256i PackBlocksI32ToU16(X256, __m256i a, __m256i b) {
  return _mm256_packus_epi32(a, b);
}
