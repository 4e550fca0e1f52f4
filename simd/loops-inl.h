// Loops written once over a vector descriptor D (X128, X256, or the NEON one),
// shared by several families. Included inside a per-target namespace after
// the descriptor's header; includes nothing itself and has no include guard.

// One vector v to p: streamed past the caches when kStream, stored through
// them otherwise.
template <bool kStream, class D, class V>
JQX_INLINE void Put(D d, uint8_t* p, V v) {
  if constexpr (kStream) {
    Stream(d, p, v);
  } else {
    StoreU(d, p, v);
  }
}

// Bytes from p to the next boundary of a vector, or 0 for short ranges. Stores
// that straddle cache lines cost about half the speed, so long loops start on
// a boundary; short ranges do without, since overlapping stores would defeat
// store-to-load forwarding when the same bytes are rewritten again right away.
template <class D>
JQX_INLINE size_t PeelToVector(D, const uint8_t* p, size_t n) {
  constexpr size_t kWorthPeeling = 256;
  if (n < kWorthPeeling) return 0;
  return static_cast<size_t>(-reinterpret_cast<uintptr_t>(p) & (D::kBytes - 1));
}

// Replaces each byte of p[0, n), n >= D::kBytes, by op(d, v) applied to the
// vector v holding it, where op maps every `unit`-byte group (a unit dividing
// the vector) on its own. Every vector of a range up to four is loaded before
// any is stored, so that the windows may overlap: an overlap is rewritten
// with the same values, because n and the vector width are both multiples of
// the unit. Up to two vectors (every 64-byte call at the wide levels) is the
// path laid out straight. Longer ranges go four 16-byte vectors a step, or
// kWideStep (2 or 4) wider ones, through one stepped pointer, from a vector
// boundary when that lies a whole number of units in; their first and last
// vectors are computed up front and stored after the loop, so no scalar tail
// is needed. A cheap op (a swap, a complement) runs faster two wide vectors a
// step, an op of several shuffles four. `op` comes by value: a copy the
// stores to p cannot alias stays in registers.
template <size_t kWideStep = 4, class D, class Op>
JQX_INLINE void MapInPlace(D d, uint8_t* p, size_t n, size_t unit, Op op) {
  constexpr size_t N = D::kBytes;
  constexpr size_t kStep = N == 16 ? 4 : kWideStep;
  static_assert(kStep == 2 || kStep == 4, "two or four vectors a step");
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
  uint8_t* q = p + i;
  for (uint8_t* const end = p + n - kStep * N; q <= end; q += kStep * N) {
    const auto a = LoadU(d, q), b = LoadU(d, q + N);
    if constexpr (kStep == 4) {
      const auto c = LoadU(d, q + 2 * N), e = LoadU(d, q + 3 * N);
      StoreU(d, q, op(d, a));
      StoreU(d, q + N, op(d, b));
      StoreU(d, q + 2 * N, op(d, c));
      StoreU(d, q + 3 * N, op(d, e));
    } else {
      StoreU(d, q, op(d, a));
      StoreU(d, q + N, op(d, b));
    }
  }
  i = static_cast<size_t>(q - p);
  if constexpr (kStep == 4) {
    for (; i + N <= n; i += N) StoreU(d, p + i, op(d, LoadU(d, p + i)));
  } else if (i + N <= n) {
    StoreU(d, p + i, op(d, LoadU(d, p + i)));
    i += N;
  }
  if (i < n) StoreU(d, p + n - N, last);
  if (peel != 0) StoreU(d, p, first);
}
