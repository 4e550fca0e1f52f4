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
// the vector) on its own. The first and the last vector are computed up front
// from the bytes as they were and stored after the loop, so overlaps are
// rewritten with the same values and no scalar tail is needed; up to two
// vectors they are the whole range, more go four vectors a step. Long ranges
// store on vector boundaries when the boundary lies a whole number of units
// in. `op` comes by value: a copy the stores to p cannot alias stays in
// registers.
template <class D, class Op>
JQX_INLINE void MapInPlace(D d, uint8_t* p, size_t n, size_t unit, Op op) {
  constexpr size_t N = D::kBytes;
  const auto first = op(d, LoadU(d, p));
  const auto last = op(d, LoadU(d, p + n - N));
  if (n <= 2 * N) {
    StoreU(d, p + n - N, last);
    return StoreU(d, p, first);
  }
  size_t i = PeelToVector(d, p, n);
  if (i % unit != 0) i = 0;
  const size_t peel = i;
  for (; i + 4 * N <= n; i += 4 * N) {
    const auto a = LoadU(d, p + i), b = LoadU(d, p + i + N);
    const auto c = LoadU(d, p + i + 2 * N), e = LoadU(d, p + i + 3 * N);
    StoreU(d, p + i, op(d, a));
    StoreU(d, p + i + N, op(d, b));
    StoreU(d, p + i + 2 * N, op(d, c));
    StoreU(d, p + i + 3 * N, op(d, e));
  }
  for (; i + N <= n; i += N) StoreU(d, p + i, op(d, LoadU(d, p + i)));
  if (i < n) StoreU(d, p + n - N, last);
  if (peel != 0) StoreU(d, p, first);
}
