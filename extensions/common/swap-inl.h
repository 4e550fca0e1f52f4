// The reversal and the unit swaps over a vector descriptor D. Included by
// swap_x86-inl.h and swap_neon.cpp inside each target's namespace, after
// they define kCheapLoadReversed<D> (whether LoadReversed(d, p), a vector's
// bytes in reverse order as loaded from p, is defined and costs less than a
// load and ReverseBytes), and after simd/loops-inl.h, whose in-place map the
// unit swaps use; includes nothing itself and has no include guard.

// A vector from the front of [i, j) exchanged with one from the back, each
// reversed, both loaded before either is stored: N <= j - i <= 2N vectors,
// so that they overlap and agree where they do; exactly one vector is the
// same vector twice, reversed.
template <class D>
JQX_INLINE void ReverseTwoVectors(D d, uint8_t* p, size_t i, size_t j) {
  constexpr size_t N = D::kBytes;
  const auto a = LoadU(d, p + i), b = LoadU(d, p + j - N);
  StoreU(d, p + i, ReverseBytes(d, b));
  StoreU(d, p + j - N, ReverseBytes(d, a));
}

// Two vectors from the front of [i, j) exchanged with two from the back,
// each reversed, all four loaded before any is stored: the windows may
// overlap while j - i <= 4 vectors, and agree where they do, because each
// stored vector is the exact mirror of the one it came from.
template <class D>
JQX_INLINE void ReverseFourVectors(D d, uint8_t* p, size_t i, size_t j) {
  constexpr size_t N = D::kBytes;
  const auto a0 = LoadU(d, p + i), a1 = LoadU(d, p + i + N);
  const auto b0 = LoadU(d, p + j - N), b1 = LoadU(d, p + j - 2 * N);
  StoreU(d, p + i, ReverseBytes(d, b0));
  StoreU(d, p + i + N, ReverseBytes(d, b1));
  StoreU(d, p + j - N, ReverseBytes(d, a0));
  StoreU(d, p + j - 2 * N, ReverseBytes(d, a1));
}

// Four vectors from the front of [i, j) exchanged with four from the back,
// j - i >= 8 vectors. The outermost vector of each side is reversed as it is
// loaded (LoadReversed), the others after: where the load can do part of the
// work, as with 32-byte vectors, that spreads the step over the load and the
// shuffle units.
template <class D>
JQX_INLINE void ReverseEightVectors(D d, uint8_t* p, size_t i, size_t j) {
  constexpr size_t N = D::kBytes;
  uint8_t* const a = p + i;
  uint8_t* const b = p + j - 4 * N;
  const auto a0 = LoadReversed(d, a), a1 = LoadU(d, a + N);
  const auto a2 = LoadU(d, a + 2 * N), a3 = LoadU(d, a + 3 * N);
  const auto b0 = LoadReversed(d, b), b1 = LoadU(d, b + N);
  const auto b2 = LoadU(d, b + 2 * N), b3 = LoadU(d, b + 3 * N);
  StoreU(d, a, ReverseBytes(d, b3));
  StoreU(d, a + N, ReverseBytes(d, b2));
  StoreU(d, a + 2 * N, ReverseBytes(d, b1));
  StoreU(d, a + 3 * N, b0);
  StoreU(d, b, ReverseBytes(d, a3));
  StoreU(d, b + N, ReverseBytes(d, a2));
  StoreU(d, b + 2 * N, ReverseBytes(d, a1));
  StoreU(d, b + 3 * N, a0);
}

// The loop for a range with n >= 0 bytes: four pairs of vectors a step while
// at least eight vectors remain (where LoadReversed is the cheaper way to a
// reversed vector), then two pairs while more than four remain, so that the
// windows are disjoint; what is left, up to four vectors, is done in one
// step, the four vectors overlapping (more than two left), a front and a back
// one (one to two); less than a vector goes to
// the half-width descriptor or the scalar steps.
template <class D>
JQX_INLINE void ReverseLoop(D d, uint8_t* p, size_t n) {
  constexpr size_t N = D::kBytes;
  size_t i = 0, j = n;
  if constexpr (kCheapLoadReversed<D>) {
    for (; j - i >= 8 * N; i += 4 * N, j -= 4 * N) ReverseEightVectors(d, p, i, j);
  }
  for (; j - i > 4 * N; i += 2 * N, j -= 2 * N) ReverseFourVectors(d, p, i, j);
  const size_t m = j - i;
  if (m > 2 * N) return ReverseFourVectors(d, p, i, j);
  if (m >= N) return ReverseTwoVectors(d, p, i, j);
  if constexpr (N > 16) {
    ReverseLoop(typename D::Half(), p + i, m);
  } else {
    ReverseShort(p + i, m);
  }
}

// With the front stores on a vector boundary: the outer `peel` bytes at each
// end come from the end vectors loaded first and stored last, which hold the
// final bytes wherever they overlap the inner range.
template <class D>
__attribute__((noinline)) void ReversePeeled(uint8_t* p, size_t n, size_t peel) {
  const D d;
  const auto front = LoadU(d, p), back = LoadU(d, p + n - D::kBytes);
  ReverseLoop(d, p + peel, n - 2 * peel);
  StoreU(d, p, ReverseBytes(d, back));
  StoreU(d, p + n - D::kBytes, ReverseBytes(d, front));
}

// One to two vectors (every 64-byte call at the wide levels) straight: a
// front and a back vector exchanged, the same one when n is one vector. The
// peeled form apart, so that a short range, which is never peeled, runs
// without the frame that form needs.
template <class D>
void Reverse(uint8_t* p, size_t n) {
  const D d;
  constexpr size_t N = D::kBytes;
  if (__builtin_expect(n - N <= N, 1)) return ReverseTwoVectors(d, p, 0, n);
  const size_t peel = PeelToVector(d, p, n);
  if (peel == 0) return ReverseLoop(d, p, n);
  ReversePeeled<D>(p, n, peel);
}

template <class D, size_t kUnit>
void SwapUnits(uint8_t* p, size_t n) {
  const D d;
  if (n < D::kBytes) {
    if constexpr (D::kBytes > 16) {
      return SwapUnits<typename D::Half, kUnit>(p, n);
    } else {
      return SwapUnitsPortable<kUnit>(p, n);
    }
  }
  MapInPlace<2>(d, p, n, kUnit, [](auto e, auto v) {
    if constexpr (kUnit == 2) {
      return SwapBytes<uint16_t>(e, v);
    } else {
      return SwapBytes<uint32_t>(e, v);
    }
  });
}

constexpr SwapKernels kKernels = {
    .reverse = &Reverse<D>,
    .units16 = &SwapUnits<D, 2>,
    .units32 = &SwapUnits<D, 4>,
};
