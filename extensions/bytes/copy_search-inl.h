// The scans, the equality test, the set search and the sequence search's
// vector parts over a vector descriptor D. Included by copy_search_x86.cpp
// and copy_search_neon.cpp inside each target's namespace, after
// copy_search_find-inl.h; includes nothing itself and has no include guard.

// ---------------------------------------------------------------- scans
//
// A scan marks each vector it loads, joins the marks of several vectors, and
// asks the join once whether any of them holds a hit; only then does it look
// for the first one. Marks are the cheapest the test allows: the scans for a
// differing byte or a byte of a set mark the bytes that miss (and join with
// And), the all-zero test marks nothing and joins the bytes themselves.

// Marks set where the byte hits.
struct HitMarks {
  // Whether the scan says where the first hit is, or only whether there is one
  // (then it gives some offset below n for a hit).
  static constexpr bool kWhere = true;
  template <class D, class V>
  static JQX_INLINE V Join(D d, V a, V b) {
    return Or(d, a, b);
  }
  template <class D, class V>
  static JQX_INLINE bool None(D d, V m) {
    return !AnyTrue(d, m);
  }
  template <class D, class V>
  static JQX_INLINE size_t First(D d, V m) {
    return FirstTrue(d, m);
  }
};

// Marks set where the byte misses.
struct MissMarks {
  static constexpr bool kWhere = true;
  template <class D, class V>
  static JQX_INLINE V Join(D d, V a, V b) {
    return And(d, a, b);
  }
  template <class D, class V>
  static JQX_INLINE bool None(D d, V m) {
    return AllTrue(d, m);
  }
  template <class D, class V>
  static JQX_INLINE size_t First(D d, V m) {
    return FirstTrue(d, Not(d, m));
  }
};

// The loaded bytes in a register of their own, for the comparison to
// overwrite. Where instructions overwrite an operand (16-byte vectors on
// x86), a load folded into the comparison would overwrite a copy of the
// needle instead, one more instruction per vector.
template <class D, class V>
JQX_INLINE V InRegister(D, V v) {
#if defined(__x86_64__) || defined(_M_X64)
  if constexpr (D::kBytes == 16) __asm__("" : "+x"(v));
#endif
  return v;
}

template <class D>
struct EqualTo : HitMarks {
  using V = typename D::V;
  V needle;
  JQX_INLINE auto Mark(D d, V v) const { return Eq<uint8_t>(d, InRegister(d, v), needle); }
};

template <class D>
struct DifferentFrom : MissMarks {
  using V = typename D::V;
  V needle;
  JQX_INLINE auto Mark(D d, V v) const { return Eq<uint8_t>(d, InRegister(d, v), needle); }
};

// Whether D's comparisons give mask registers rather than vectors.
template <class D>
constexpr bool kMaskRegisters =
    !std::is_same_v<decltype(Eq<uint8_t>(D(), typename D::V(), typename D::V())), typename D::V>;

// Where comparisons give mask registers, joining those one at a time costs
// more than the loads: the byte scans mark in the vector registers instead.
// The mark is v ^ needle, zero where the byte equals the needle; hits join
// with the unsigned minimum, misses with Or, and only the join is compared.
template <class D, class V>
JQX_INLINE auto ZeroBytes(D d, V m) {
  return Eq<uint8_t>(d, m, Zero(d));
}

template <class D>
struct XorMarks {
  static constexpr bool kWhere = true;
  using V = typename D::V;
  V needle;
  JQX_INLINE V Mark(D d, V v) const { return Xor(d, v, needle); }
};

template <class D>
struct EqualToInVectors : XorMarks<D> {
  using V = typename D::V;
  static JQX_INLINE V Join(D d, V a, V b) { return Min<uint8_t>(d, a, b); }
  static JQX_INLINE bool None(D d, V m) { return !AnyTrue(d, ZeroBytes(d, m)); }
  static JQX_INLINE size_t First(D d, V m) { return FirstTrue(d, ZeroBytes(d, m)); }
};

template <class D>
struct DifferentFromInVectors : XorMarks<D> {
  using V = typename D::V;
  static JQX_INLINE V Join(D d, V a, V b) { return Or(d, a, b); }
  static JQX_INLINE bool None(D d, V m) { return AllZero(d, m); }
  static JQX_INLINE size_t First(D d, V m) { return FirstTrue(d, Not(d, ZeroBytes(d, m))); }
};

// A hit is a byte other than zero: the bytes are their own marks. Only
// whether there is one matters, so the loads fold into the join.
struct NonZero : HitMarks {
  static constexpr bool kWhere = false;
  template <class D, class V>
  JQX_INLINE V Mark(D, V v) const {
    return v;
  }
  template <class D, class V>
  static JQX_INLINE bool None(D d, V v) {
    return AllZero(d, v);
  }
};

// A hit is a byte of the set, by the lookups of its rows (SSSE3).
template <class D>
struct InSet : MissMarks {
  using V = typename D::V;
  V low_rows, high_rows, row_bit;
  JQX_INLINE auto Mark(D d, V v) const {
    const V rows = Or(d, TableLookupBytes(d, low_rows, v),
                      TableLookupBytes(d, high_rows, Xor(d, v, Set1<uint8_t>(d, 0x80))));
    const V hi = And(d, ShiftRight<uint16_t, 4>(d, v), Set1<uint8_t>(d, 0x0F));
    const V bit = And(d, rows, TableLookupBytes(d, row_bit, hi));
    return Eq<uint8_t>(d, bit, Zero(d));
  }
};

// Each step of a block is spelled out by recursion on the vector index, so
// the marks stay in registers whatever the compiler's unrolling decides.

// The marks of vectors j..k-1 at q into m[j, k).
template <size_t j, size_t k, bool kAligned, class D, class P, class V>
JQX_INLINE void MarkVectors(D d, const P& pol, const uint8_t* q, V* m) {
  if constexpr (j < k) {
    const uint8_t* at = q + j * D::kBytes;
    m[j] = pol.Mark(d, kAligned ? LoadAligned(d, at) : LoadU(d, at));
    MarkVectors<j + 1, k, kAligned>(d, pol, q, m);
  }
}

// The marks m[0, k) joined pairwise, so the join takes log2(k) steps.
template <size_t k, class D, class P, class V>
JQX_INLINE V JoinMarks(D d, const P& pol, const V* m) {
  if constexpr (k == 1) {
    return m[0];
  } else {
    return pol.Join(d, JoinMarks<k / 2>(d, pol, m), JoinMarks<k - k / 2>(d, pol, m + k / 2));
  }
}

// Offset of the first hit in m[j, k), one of which holds a hit.
template <size_t j, size_t k, class D, class P, class V>
JQX_INLINE size_t FirstMarked(D d, const P& pol, const V* m) {
  if constexpr (j + 1 < k) {
    if (pol.None(d, m[j])) return FirstMarked<j + 1, k>(d, pol, m);
  }
  return j * D::kBytes + pol.First(d, m[j]);
}

// Offset of the first hit among the k vectors at q (on a vector boundary when
// kAligned), or kNotFound; without P::kWhere, 0 for a hit anywhere among them.
template <size_t k, bool kAligned, class D, class P>
JQX_INLINE size_t FirstHitIn(D d, const P& pol, const uint8_t* q) {
  // Vectors, or the mask registers of a descriptor that has them.
  decltype(pol.Mark(d, LoadU(d, q))) mark[k];
  MarkVectors<0, k, kAligned>(d, pol, q, mark);
  if (__builtin_expect(pol.None(d, JoinMarks<k>(d, pol, mark)), 1)) return kNotFound;
  if constexpr (P::kWhere) {
    if constexpr (k > 1) {
      // The marks again, after the hit: kept live across the join instead,
      // they cost a register copy each where instructions overwrite an
      // operand (SSE2 to SSE4.1), on every step that has no hit.
      __asm__("" : "+r"(q));
      MarkVectors<0, k, kAligned>(d, pol, q, mark);
    }
    return FirstMarked<0, k>(d, pol, mark);
  } else {
    return 0;
  }
}

// First hit in p[0, n), kHalf vectors < n <= 2 * kHalf vectors: kHalf
// vectors from the start and kHalf ending at the end, asked once. The front
// vectors' first hit is the first of all; failing that, the back vectors'
// first hit lies past every byte the front ones read, so it is.
template <size_t kHalf, class D, class P>
JQX_INLINE size_t FirstHitAtEnds(D d, const P& pol, const uint8_t* p, size_t n) {
  constexpr size_t kSpan = kHalf * D::kBytes;
  const uint8_t* back = p + n - kSpan;
  decltype(pol.Mark(d, LoadU(d, p))) mark[2 * kHalf];
  MarkVectors<0, kHalf, false>(d, pol, p, mark);
  MarkVectors<0, kHalf, false>(d, pol, back, mark + kHalf);
  if (__builtin_expect(pol.None(d, JoinMarks<2 * kHalf>(d, pol, mark)), 1)) return kNotFound;
  if constexpr (P::kWhere) {
    // The marks again, after the hit, as in FirstHitIn.
    __asm__("" : "+r"(p), "+r"(back));
    MarkVectors<0, kHalf, false>(d, pol, p, mark);
    if (!pol.None(d, JoinMarks<kHalf>(d, pol, mark))) return FirstMarked<0, kHalf>(d, pol, mark);
    MarkVectors<0, kHalf, false>(d, pol, back, mark);
    return n - kSpan + FirstMarked<0, kHalf>(d, pol, mark);
  } else {
    return 0;
  }
}

// First hit in p[0, n), n >= one vector. Up to two vectors, the first and
// the last (up to four: the first two and the last two), each range with a
// single question; longer ones take the first vector as it lies, then kStep
// vectors a step from the next vector boundary, and what is left blocks of
// up to four vectors, the last one ending at the end (bytes it reads again
// had no hit, so its first hit is the next one).
template <size_t kStep, class D, class P>
JQX_INLINE size_t ScanLoop(D d, const P& pol, const uint8_t* p, size_t n) {
  constexpr size_t N = D::kBytes;
  constexpr size_t kBlock = kStep < 4 ? kStep : 4;
  static_assert(kBlock >= 2, "the ends take up to two vectors each");
  if (__builtin_expect(n <= 2 * N, 1)) return FirstHitAtEnds<1>(d, pol, p, n);
  if constexpr (kBlock >= 4) {
    if (n <= 4 * N) return FirstHitAtEnds<2>(d, pol, p, n);
  }
  // From here n > kBlock vectors.
  size_t r = FirstHitIn<1, false>(d, pol, p);
  if (r != kNotFound) return r;
  const uint8_t* const end = p + n;
  const uint8_t* q =
      reinterpret_cast<const uint8_t*>((reinterpret_cast<uintptr_t>(p) + N) & ~uintptr_t{N - 1});
  if (static_cast<size_t>(end - q) >= kStep * N) {
    // The last step's start, so that the loop compares one address.
    const uint8_t* const last = end - kStep * N;
    do {
      r = FirstHitIn<kStep, true>(d, pol, q);
      if (r != kNotFound) return static_cast<size_t>(q - p) + r;
      q += kStep * N;
    } while (q <= last);
  }
  for (; static_cast<size_t>(end - q) > kBlock * N; q += kBlock * N) {
    r = FirstHitIn<kBlock, true>(d, pol, q);
    if (r != kNotFound) return static_cast<size_t>(q - p) + r;
  }
  if (q == end) return kNotFound;
  r = FirstHitIn<kBlock, false>(d, pol, end - kBlock * N);
  return r == kNotFound ? kNotFound : n - kBlock * N + r;
}

// The single-byte scans take eight vectors a step at 32 bytes and four at 16
// and 64: one mask query per 256 bytes (64 at 16) keeps the loop on the load
// ports.
template <class D>
constexpr size_t kByteScanStep = D::kBytes == 32 ? 8 : 4;

template <bool kDiffer, class D>
JQX_INLINE size_t FindByteLoop(D d, const uint8_t* p, size_t n, uint8_t v) {
  if (__builtin_expect(n < D::kBytes, 0)) {
    if constexpr (D::kBytes > 16) {
      return FindByteLoop<kDiffer>(typename D::Half(), p, n, v);
    } else if constexpr (kDiffer) {
      return ScanShort(p, n, DifferWord{kOnes * v});
    } else {
      return ScanShort(p, n, EqualWord{kOnes * v});
    }
  }
  if constexpr (kDiffer && kMaskRegisters<D>) {
    return ScanLoop<kByteScanStep<D>>(d, DifferentFromInVectors<D>{{Set1<uint8_t>(d, v)}}, p, n);
  } else if constexpr (kMaskRegisters<D>) {
    return ScanLoop<kByteScanStep<D>>(d, EqualToInVectors<D>{{Set1<uint8_t>(d, v)}}, p, n);
  } else if constexpr (kDiffer) {
    return ScanLoop<kByteScanStep<D>>(d, DifferentFrom<D>{{}, Set1<uint8_t>(d, v)}, p, n);
  } else {
    return ScanLoop<kByteScanStep<D>>(d, EqualTo<D>{{}, Set1<uint8_t>(d, v)}, p, n);
  }
}

// The entries of the table start on a cache line, so that where their loops
// fall against the processor's 64-byte fetch windows depends on their own
// code only, not on the code placed before them.
#define JQX_SCAN_ENTRY __attribute__((aligned(64)))

template <bool kDiffer, class D>
JQX_SCAN_ENTRY int64_t FindByteFrom(const uint8_t* p, int64_t from, size_t n, uint8_t v) {
  return OffsetFrom(from, FindByteLoop<kDiffer>(D(), p + from, n, v));
}

template <class D>
JQX_INLINE bool AllZeroLoop(D d, const uint8_t* p, size_t n) {
  if (__builtin_expect(n < D::kBytes, 0)) {
    if constexpr (D::kBytes > 16) {
      return AllZeroLoop(typename D::Half(), p, n);
    } else {
      return ScanShort(p, n, DifferWord{0}) == kNotFound;
    }
  }
  return ScanLoop<kByteScanStep<D>>(d, NonZero{}, p, n) == kNotFound;
}

template <class D>
JQX_SCAN_ENTRY bool AllZeroRange(const uint8_t* p, size_t n) {
  return AllZeroLoop(D(), p, n);
}

// Two vectors a step: the lookups make the loop bound by its shuffles, not
// its loads. n >= 32; below two vectors the tables cost more than they save,
// so a 32-byte descriptor hands those to its half.
template <class D>
JQX_INLINE size_t FindInSetLoop(D d, const uint8_t* p, size_t n, const ByteSet& set) {
  if constexpr (D::kBytes > 16) {
    if (n < 2 * D::kBytes) return FindInSetLoop(typename D::Half(), p, n, set);
  }
  const InSet<D> pol{
      {}, LoadDup128(d, set.low_rows), LoadDup128(d, set.high_rows), LoadDup128(d, kRowBit)};
  return ScanLoop<2>(d, pol, p, n);
}

template <class D>
size_t FindInSet(const uint8_t* p, size_t n, const ByteSet& set) {
  uint8_t only = 0;
  if (SingleValue(set, &only)) return FindByteLoop<false>(D(), p, n, only);
  if (n < 32) return FindInSetPortable(p, n, set);
  return FindInSetLoop(D(), p, n, set);
}

// The set search needs the table lookups of SSSE3.
template <class D>
constexpr auto FindInSetEntry() {
  if constexpr (D::kLevel >= jqx::simd::kSSSE3) {
    return &FindInSet<D>;
  } else {
    return &FindInSetPortable;
  }
}

// ---------------------------------------------------------------- equality
//
// Only whether some byte differs matters, not which one: the differences of
// four vectors are or-ed and tested once, and so are the first and the last
// of a range of up to two. The last step ends at the end, reading again
// bytes that were equal.

template <class D>
JQX_INLINE bool EqualLoop(D d, const uint8_t* a, const uint8_t* b, size_t n) {
  constexpr size_t N = D::kBytes;
  auto diff = [&](size_t i) { return Xor(d, LoadU(d, a + i), LoadU(d, b + i)); };
  // One to two vectors in one unsigned comparison, laid out first.
  if (n - N <= N) return AllZero(d, Or(d, diff(0), diff(n - N)));
  if (n < N) {
    if constexpr (N > 16) {
      return EqualLoop(typename D::Half(), a, b, n);
    } else {
      return EqualShort(a, b, n);
    }
  }
  size_t i = 0;
  for (; i + 4 * N <= n; i += 4 * N) {
    const auto x = Or(d, diff(i), diff(i + N));
    const auto y = Or(d, diff(i + 2 * N), diff(i + 3 * N));
    if (!AllZero(d, Or(d, x, y))) return false;
  }
  for (; i + N <= n; i += N) {
    if (!AllZero(d, diff(i))) return false;
  }
  return i == n || AllZero(d, diff(n - N));
}

template <class D>
JQX_SCAN_ENTRY bool EqualRanges(const uint8_t* a, const uint8_t* b, size_t n) {
  return EqualLoop(D(), a, b, n);
}

// ---------------------------------------------------------------- sequence search

// The engine operations of copy_search_find-inl.h for D.

template <class D>
JQX_INLINE size_t FindFirstByte(D d, const uint8_t* p, size_t n, uint8_t v) {
  return FindByteLoop<false>(d, p, n, v);
}

// The common prefix a vector at a time; the last vector overlaps bytes
// already found equal.
template <class D>
JQX_INLINE size_t CommonPrefix(D d, const uint8_t* a, const uint8_t* b, size_t m) {
  constexpr size_t N = D::kBytes;
  if (m < N) {
    if constexpr (N > 16) {
      return CommonPrefix(typename D::Half(), a, b, m);
    } else {
      return CommonPrefixWords(a, b, m);
    }
  }
  size_t i = 0;
  for (; i + N <= m; i += N) {
    const auto e = Eq<uint8_t>(d, LoadU(d, a + i), LoadU(d, b + i));
    if (!AllTrue(d, e)) return i + FirstTrue(d, Not(d, e));
  }
  if (i == m) return m;
  const auto e = Eq<uint8_t>(d, LoadU(d, a + m - N), LoadU(d, b + m - N));
  return AllTrue(d, e) ? m : m - N + FirstTrue(d, Not(d, e));
}

// Tries the candidate starts c + lane of the set lanes in order; true when
// the pass ends here, with *out.
template <class D>
JQX_INLINE bool Candidates(D d, Searcher& s, size_t c, TrueLanes lanes, Outcome* out) {
  for (; lanes.Any(); lanes.DropFirst()) {
    const size_t at = c + lanes.First();
    bool match;
    if (!s.Affordable(d, at, &match)) {
      *out = {at + 1, true};
      return true;
    }
    if (match) {
      *out = {at, false};
      return true;
    }
  }
  return false;
}

// Candidate starts [from, count), two vectors of starts a step: a start is a
// candidate where the first pattern byte and the other filter byte both match.
template <class D>
JQX_INLINE Outcome FilterPass(D d, Searcher& s, size_t from) {
  constexpr size_t N = D::kBytes;
  if (s.count < N) {
    if constexpr (N > 16) {
      return FilterPass(typename D::Half(), s, from);
    } else {
      return s.Bytewise(d, from);
    }
  }
  const auto first = Set1<uint8_t>(d, s.pat[0]);
  const auto other = Set1<uint8_t>(d, s.pat[s.second]);
  const uint8_t* const hay = s.hay;
  const uint8_t* const h2 = hay + s.second;
  const size_t count = s.count;
  auto window = [&](size_t c) {
    return And(d, Eq<uint8_t>(d, LoadU(d, hay + c), first),
               Eq<uint8_t>(d, LoadU(d, h2 + c), other));
  };
  size_t c = from;
  Outcome out{kNotFound, false};
  for (; c + 2 * N <= count; c += 2 * N) {
    const auto e0 = window(c), e1 = window(c + N);
    s.credit += 2 * N;
    if (!AnyTrue(d, Or(d, e0, e1))) continue;
    if (Candidates(d, s, c, LanesOf(d, e0), &out)) return out;
    if (Candidates(d, s, c + N, LanesOf(d, e1), &out)) return out;
  }
  for (; c + N <= count; c += N) {
    s.credit += N;
    const auto e = window(c);
    if (AnyTrue(d, e) && Candidates(d, s, c, LanesOf(d, e), &out)) return out;
  }
  if (c < count) {
    // The last window overlaps starts already tried; drop those.
    s.credit += count - c;
    const size_t last = count - N;
    TrueLanes lanes = LanesOf(d, window(last));
    lanes.DropBelow(c - last);
    if (Candidates(d, s, last, lanes, &out)) return out;
  }
  return {kNotFound, false};
}

constexpr CopySearchKernels kKernels = {
    .find_byte = &FindByteFrom<false, D>,
    .find_not_byte = &FindByteFrom<true, D>,
    .all_zero = &AllZeroRange<D>,
    .equal = &EqualRanges<D>,
    .find_in_set = FindInSetEntry<D>(),
    .search = &Search<D>,
    .search_with_slack = &SearchWithSlack<D>,
    .two_way = &TwoWaySearch<D>,
};
