// The reversal and the unit swaps over a vector descriptor D. Included by
// swap_x86.cpp and swap_neon.cpp inside each target's namespace; includes
// nothing itself and has no include guard.

// The loop for a range with n >= 0 bytes: a vector from the front exchanged
// with one from the back, each reversed, two pairs a step. The windows are
// disjoint while two vectors remain; a remainder of one to two vectors is done
// by one overlapping step, as ReverseShort does (exactly one vector, by
// reversing it alone); less than a vector goes to the half-width descriptor
// or the scalar steps.
template <class D>
JQX_INLINE void ReverseLoop(D d, uint8_t* p, size_t n) {
  constexpr size_t N = D::kBytes;
  size_t i = 0, j = n;
  for (; j - i >= 4 * N; i += 2 * N, j -= 2 * N) {
    const auto a0 = LoadU(d, p + i), a1 = LoadU(d, p + i + N);
    const auto b0 = LoadU(d, p + j - N), b1 = LoadU(d, p + j - 2 * N);
    StoreU(d, p + i, ReverseBytes(d, b0));
    StoreU(d, p + i + N, ReverseBytes(d, b1));
    StoreU(d, p + j - N, ReverseBytes(d, a0));
    StoreU(d, p + j - 2 * N, ReverseBytes(d, a1));
  }
  for (; j - i >= N; i += N, j -= N) {
    if (j - i == N) return StoreU(d, p + i, ReverseBytes(d, LoadU(d, p + i)));
    const auto a = LoadU(d, p + i), b = LoadU(d, p + j - N);
    StoreU(d, p + i, ReverseBytes(d, b));
    StoreU(d, p + j - N, ReverseBytes(d, a));
    if (j - i <= 2 * N) return;
  }
  if constexpr (N > 16) {
    ReverseLoop(typename D::Half(), p + i, j - i);
  } else {
    ReverseShort(p + i, j - i);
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

// The peeled form apart, so that a short range, which is never peeled, runs
// without the frame that form needs.
template <class D>
void Reverse(uint8_t* p, size_t n) {
  const D d;
  const size_t peel = PeelToVector(d, p, n);
  if (peel == 0) return ReverseLoop(d, p, n);
  ReversePeeled<D>(p, n, peel);
}

// The in-place map may store a vector twice where the last one overlaps the
// loop's: that rewrites whole units with the same values, because n and the
// vector width are both multiples of the unit.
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
  MapInPlace(d, p, n, kUnit, [](auto e, auto v) {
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
