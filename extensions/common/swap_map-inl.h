// The in-place map over a vector descriptor D that the unit swaps and the
// invert share. Included by extensions/common/swap-inl.h and
// extensions/bytes/fill_swap-inl.h inside each target's namespace, after the
// descriptor and simd/loops-inl.h; includes nothing itself and has no include
// guard.

// Replaces each unit of p[0, n), n >= D::kBytes a multiple of the unit, by
// op(d, v) applied to the vector v holding it. Every vector of a range up to
// four is loaded before any is stored, so that the windows may overlap: an
// overlap is rewritten with the same values, because n and the vector width
// are both multiples of the unit. Up to two vectors (every 64-byte call at
// the wide levels) is the path laid out straight. Longer ranges go four
// 16-byte or two wider vectors a step, through one stepped pointer, from a
// vector boundary when that lies a whole number of units in; their first and
// last vectors are computed up front and stored after the loop.
template <class D, class Op>
JQX_INLINE void MapUnits(D d, uint8_t* p, size_t n, size_t unit, Op op) {
  constexpr size_t N = D::kBytes;
  const auto first = op(d, LoadU(d, p));
  const auto last = op(d, LoadU(d, p + n - N));
  if (__builtin_expect(n <= 2 * N, 1)) {
    StoreU(d, p + n - N, last);
    return StoreU(d, p, first);
  }
  if (n <= 4 * N) {
    const auto second = op(d, LoadU(d, p + N));
    const auto third = op(d, LoadU(d, p + n - 2 * N));
    StoreU(d, p + n - 2 * N, third);
    StoreU(d, p + n - N, last);
    StoreU(d, p + N, second);
    return StoreU(d, p, first);
  }
  size_t i = PeelToVector(d, p, n);
  if (i % unit != 0) i = 0;
  const size_t peel = i;
  if constexpr (N == 16) {
    uint8_t* q = p + i;
    for (uint8_t* const end = p + n - 4 * N; q <= end; q += 4 * N) {
      const auto a = LoadU(d, q), b = LoadU(d, q + N);
      const auto c = LoadU(d, q + 2 * N), e = LoadU(d, q + 3 * N);
      StoreU(d, q, op(d, a));
      StoreU(d, q + N, op(d, b));
      StoreU(d, q + 2 * N, op(d, c));
      StoreU(d, q + 3 * N, op(d, e));
    }
    for (i = static_cast<size_t>(q - p); i + N <= n; i += N) {
      StoreU(d, p + i, op(d, LoadU(d, p + i)));
    }
  } else {
    uint8_t* q = p + i;
    for (uint8_t* const end = p + n - 2 * N; q <= end; q += 2 * N) {
      const auto a = LoadU(d, q), b = LoadU(d, q + N);
      StoreU(d, q, op(d, a));
      StoreU(d, q + N, op(d, b));
    }
    i = static_cast<size_t>(q - p);
    if (i + N <= n) {
      StoreU(d, p + i, op(d, LoadU(d, p + i)));
      i += N;
    }
  }
  if (i < n) StoreU(d, p + n - N, last);
  if (peel != 0) StoreU(d, p, first);
}
