// The sequence search over an engine d: a vector descriptor, or the portable
// engine of copy_search_kernels.cpp. Candidates are filtered a vector at a
// time by two pattern bytes at once (the first byte and a later one that
// differs from it when there is one), then verified. Filtered candidates that
// keep failing are paid for from an allowance that grows with the text
// scanned; when it runs out, the two-way matcher (linear in the worst case,
// no tables) takes the next stretch of text, and the filter resumes after it
// with a fresh allowance. A text of only a few vectors of starts is searched
// with vectors alone (see "short texts" below): there the two-way set-up
// would cost more than the whole search.
//
// An engine gives, found by argument-dependent lookup:
//   CommonPrefix(d, a, b, m)     length of the common prefix of a[0, m) and b[0, m)
//   FilterPass(d, searcher, from)  the filter from candidate start `from` on
//   FindFirstByte(d, p, n, v)    index of the first v in p[0, n), or kNotFound
// A vector engine (one with kBytes) also gives the descriptor operations
// LoadU, Set1, Eq, And, Or, AnyTrue and LanesOf. Included inside the
// engine's namespace after <algorithm>; includes nothing itself and has no
// include guard.

// The pattern split at a critical position: x = x[0, ell] · x(ell, m).
template <class E>
class TwoWay {
 public:
  TwoWay(const uint8_t* x, size_t m) : x_(x), m_(static_cast<ptrdiff_t>(m)) {
    ptrdiff_t p1, p2;
    const ptrdiff_t s1 = MaxSuffix(x, m_, false, &p1);
    const ptrdiff_t s2 = MaxSuffix(x, m_, true, &p2);
    ell_ = s1 > s2 ? s1 : s2;
    per_ = s1 > s2 ? p1 : p2;
    const auto left = static_cast<size_t>(ell_ + 1);
    periodic_ = CommonPrefix(E(), x, x + per_, left) == left;
    if (!periodic_) per_ = std::max(ell_ + 1, m_ - ell_ - 1) + 1;
  }

  // First match in y[0, n), or kNotFound.
  size_t Find(const uint8_t* y, size_t n_) const {
    const uint8_t* const x = x_;
    const ptrdiff_t n = static_cast<ptrdiff_t>(n_), m = m_, ell = ell_, per = per_;
    if (m > n) return kNotFound;
    // Right part forwards, then the left part backwards. For a periodic
    // pattern, `memory` is how much of the prefix the last shift by the
    // period left known to match.
    // The pair table is built here, on this call's stack, so that callers
    // which never reach two-way carry none of it.
    const PairSkip skip(x, static_cast<size_t>(m), static_cast<size_t>(periodic_ ? per : m));
    ptrdiff_t j = 0, memory = -1;
    while (j <= n - m) {
      // A window whose last two bytes never end inside the pattern moves on
      // at once. Only while nothing is remembered: the jump keeps the scans'
      // positions moving forwards, so the search stays linear.
      if (memory < 0 && m >= 2) {
        if (const ptrdiff_t s = static_cast<ptrdiff_t>(skip.At(y + j + m - 2))) {
          j += s;
          // Long skips read one line of text in several: the window two
          // skips on is fetched ahead here rather than left to the
          // processor's stride detection, which did not always follow these
          // reads (a quarter slower at some placements of this code). A
          // prefetch never faults, wherever the address lies.
          if (s >= 64) {
            const uintptr_t ahead =
                reinterpret_cast<uintptr_t>(y) + static_cast<uintptr_t>(j + m + 2 * s);
            __builtin_prefetch(reinterpret_cast<const void*>(ahead));
          }
          continue;
        }
      }
      // i < m: the critical position and `memory` both stay below m - 1.
      ptrdiff_t i = std::max(ell, memory) + 1;
      if (x[i] == y[i + j]) {
        ++i;
        i +=
            static_cast<ptrdiff_t>(CommonPrefix(E(), x + i, y + i + j, static_cast<size_t>(m - i)));
      }
      if (i < m) {
        j += i - ell;
        memory = -1;
        continue;
      }
      const ptrdiff_t floor = periodic_ ? memory : -1;
      i = ell;
      while (i > floor && x[i] == y[i + j]) --i;
      if (i <= floor) return static_cast<size_t>(j);
      j += per;
      if (periodic_) memory = m - per - 1;
    }
    return kNotFound;
  }

 private:
  const uint8_t* x_;
  ptrdiff_t m_;
  ptrdiff_t ell_ = -1, per_ = 1;
  bool periodic_ = false;
};

// Where a filter pass stopped: the answer, or (handover) the first candidate
// start not yet tried, for two-way to go on from.
struct Outcome {
  size_t at;
  bool handover;
};

// What the filter passes share: the pattern, the second filter position, and
// the allowance for failed candidates.
struct Searcher {
  const uint8_t* hay;
  size_t n;
  const uint8_t* pat;
  size_t m;
  size_t second;  // filter position besides 0
  size_t count;   // candidate starts, n - m + 1
  size_t credit;  // grows by one per position scanned, shrinks per failed candidate

  // Verifies candidate c; false when it fails and the allowance is spent.
  template <class D>
  JQX_INLINE bool Affordable(D d, size_t c, bool* match) {
    const size_t same = CommonPrefix(d, hay + c, pat, m);
    *match = same == m;
    if (*match) return true;
    // Roughly in cycles, as is a scanned position's credit: about what two-way
    // spends on a position of hard text, and far more than the filter does.
    const size_t cost = 8 + same / 4;
    if (credit < cost) return false;
    credit -= cost;
    return true;
  }

  // Candidate starts [from, count), a byte at a time.
  template <class D>
  Outcome Bytewise(D d, size_t from) {
    const uint8_t first = pat[0], other = pat[second];
    for (size_t c = from; c < count; ++c) {
      if (hay[c] != first || hay[c + second] != other) continue;
      bool match;
      if (!Affordable(d, c, &match)) return {c + 1, true};
      if (match) return {c, false};
    }
    return {kNotFound, false};
  }
};

// The search after the filter's first handover, at candidate start `at`:
// two-way stretches and filter passes in turn. Each stretch is long enough to
// pay for the filter's next allowance and for re-reading a pattern's length
// at its end; it doubles while the filter keeps running out early, so text
// that stays repetitive costs the filter only a logarithmic number of
// allowances. Out of line, so that the searches the filter settles alone
// carry no matcher and no frame.
template <class E>
__attribute__((noinline)) size_t SearchAfterHandover(const uint8_t* hay, size_t n,
                                                     const uint8_t* pat, size_t m, size_t slack,
                                                     size_t at) {
  const E e;
  Searcher s{hay, n, pat, m, SecondFilterPosition(pat, m), n - m + 1, slack};
  const size_t base = std::max<size_t>(16 * slack, 16 * m);
  size_t stretch = base;
  const TwoWay<E> matcher(pat, m);
  for (;;) {
    // Starts [at, end) go to two-way.
    const size_t end = s.count - at > stretch ? at + stretch : s.count;
    const size_t r = matcher.Find(hay + at, end - at + m - 1);
    if (r != kNotFound) return at + r;
    if (end == s.count) return kNotFound;
    s.credit = slack;
    const Outcome o = FilterPass(e, s, end);
    if (!o.handover) return o.at;
    stretch = o.at - end < stretch ? 2 * stretch : base;
    at = o.at;
  }
}

// ---------------------------------------------------------------- short texts
//
// A text of at most kShortVectors vectors of candidate starts is searched all
// at once: the filter's two bytes mark the candidates of each vector of
// starts, and the pattern's next bytes, one a step, keep only the starts they
// match, as long as any is left. The starts still marked after
// kShortSteps bytes are compared one by one, and so are all of them when
// they are few. At most kShortSteps steps for each of these few vectors
// and one comparison for each start, whatever the text: no allowance, no
// two-way set-up, which would cost more than the whole text. A text of at
// most 128 bytes whose pattern has a short period is searched in words
// instead (SearchShortInWords), where the vectors' marks are one bit a lane.

inline constexpr size_t kShortVectors = 4;    // vectors of starts at most
inline constexpr size_t kShortSteps = 32;     // pattern bytes compared for all starts
inline constexpr size_t kCandidateSteps = 8;  // steps of one vector a candidate costs
// Wider vectors only for more starts than kShortVectors of this width: 64-byte
// vectors stepped slower than twice as many 32-byte ones where both fit (on
// the processor this was measured on).
inline constexpr size_t kShortWidth = 32;

// The descriptor width of a vector engine, 0 for one without vectors.
template <class E>
constexpr auto VectorBytes(E, int) -> decltype(E::kBytes) {
  return E::kBytes;
}
template <class E>
constexpr size_t VectorBytes(E, long) {
  return 0;
}

// The set bits of x: one instruction where the target has it, else a few
// word steps (the compiler's form would be a call).
JQX_INLINE size_t CountBits(uint64_t x) {
#if defined(__POPCNT__) || defined(__aarch64__)
  return static_cast<size_t>(__builtin_popcountll(x));
#else
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<size_t>((x * 0x0101010101010101ull) >> 56);
#endif
}

// On x86-64 a vector's lanes are one bit each in LanesOf, so the marks of a
// text of up to 128 bytes fit two words (see SearchShortInWords).
#if defined(__x86_64__)
inline constexpr bool kLaneBits = true;
using TextWord = unsigned __int128;
#else
inline constexpr bool kLaneBits = false;
using TextWord = uint64_t;
#endif
// Periods tried for the word search: with a longer one, few starts pass the
// filter (they repeat only every period), and the starts are compared instead.
inline constexpr size_t kShortPeriod = 8;

// The descriptor's Set1<T> and Eq<T> are found by argument-dependent lookup
// where a vector engine instantiates the search below; these declarations,
// never defined, only make the names known as templates before the
// descriptor's header.
template <class T>
void Set1();
template <class T>
void Eq();

// Bit i set where a[i] == b[i], for i < len, N <= len <= the bits of W (N
// the width).
template <class W, class D>
JQX_INLINE W EqualBits(D d, const uint8_t* a, const uint8_t* b, size_t len) {
  constexpr size_t N = D::kBytes;
  W bits = 0;
  size_t i = 0;
  for (; i + N < len; i += N) {
    bits |= W{LanesOf(d, Eq<uint8_t>(d, LoadU(d, a + i), LoadU(d, b + i))).bits} << i;
  }
  const size_t last = len - N;
  return bits | W{LanesOf(d, Eq<uint8_t>(d, LoadU(d, a + last), LoadU(d, b + last))).bits} << last;
}

// Bit i set where p[i] == v, for i < len, N <= len <= the bits of W.
template <class W, class D>
JQX_INLINE W ByteBits(D d, const uint8_t* p, size_t len, uint8_t v) {
  constexpr size_t N = D::kBytes;
  const auto b = Set1<uint8_t>(d, v);
  W bits = 0;
  size_t i = 0;
  for (; i + N < len; i += N) bits |= W{LanesOf(d, Eq<uint8_t>(d, LoadU(d, p + i), b)).bits} << i;
  const size_t last = len - N;
  return bits | W{LanesOf(d, Eq<uint8_t>(d, LoadU(d, p + last), b)).bits} << last;
}

// The smallest period p <= most of pat[0, m) (pat[i] == pat[i - p] for
// p <= i < m), most <= kShortPeriod, or 0 when it has none that short. Only
// the p with pat[p] == pat[0] are compared, found a word at a time.
template <class D>
JQX_INLINE size_t ShortPeriod(D d, const uint8_t* pat, size_t m, size_t most) {
  static_assert(kShortPeriod == 8, "one word of pattern bytes after the first");
  uint64_t same;  // bit 8p - 1 for pat[p] == pat[0], 1 <= p <= 8
  if (m > 8) {
    uint64_t w;
    __builtin_memcpy(&w, pat + 1, 8);
    w ^= 0x0101010101010101ull * pat[0];
    // The high bit of each byte that is zero, exactly (no carries between bytes).
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    same = ~(((w & kLow7) + kLow7) | w | kLow7);
  } else {
    same = 0;
    for (size_t p = 1; p < m; ++p) same |= uint64_t{pat[p] == pat[0]} << (8 * p - 1);
  }
  if (most < kShortPeriod) same &= (uint64_t{1} << (8 * most)) - 1;
  for (; same != 0; same &= same - 1) {
    const size_t p = (static_cast<size_t>(__builtin_ctzll(same)) + 1) / 8;
    if (CommonPrefix(d, pat + p, pat, m - p) == m - p) return p;
  }
  return 0;
}

// A text y[0, n), n no more than the bits of W, whose starts in `live` (bit c
// for start c, all below 64) already match the pattern's first byte,
// searched with words: a start c matches where y[c + j] == pat[j] for
// 0 < j < p, p a period of the pattern, and the text repeats itself by p from
// c + p to c + m (y[i] == y[i - p]). The last is one word W for the whole
// text, ANDed over the m - p positions of each window by doubling. Some
// p + log(m) word steps, whatever the text.
template <class W, class D>
JQX_INLINE size_t SearchShortInWords(D d, const uint8_t* y, size_t n, const uint8_t* pat, size_t m,
                                     size_t p, uint64_t live) {
  for (size_t j = 1; j < p; ++j) {
    live &= static_cast<uint64_t>(ByteBits<W>(d, y, n, pat[j]) >> j);
    if (live == 0) return kNotFound;
  }
  // Bit c: y[c + p] == y[c]; n - p >= count >= N.
  W repeats = EqualBits<W>(d, y + p, y, n - p);
  // All of bits [c, c + span) of repeats, for every c.
  const size_t span = m - p;
  size_t k = 1;
  for (; 2 * k <= span; k *= 2) repeats &= repeats >> k;
  if (k < span) repeats &= repeats >> (span - k);
  live &= static_cast<uint64_t>(repeats);
  return live != 0 ? static_cast<size_t>(__builtin_ctzll(live)) : kNotFound;
}

// SearchShortInWords where the pattern has a period of at most kShortPeriod
// (for a text over 64 bytes, at most 2: two words cost more than the steps
// for a longer one), with the answer in *at; false when it has none.
template <class D>
JQX_INLINE bool SearchPeriodicInWords(D d, const uint8_t* y, size_t n, const uint8_t* pat, size_t m,
                                      uint64_t live, size_t* at) {
  const size_t p = ShortPeriod(d, pat, m, n <= 64 ? kShortPeriod : 2);
  if (p == 0) return false;
  *at = n <= 64 ? SearchShortInWords<uint64_t>(d, y, n, pat, m, p, live)
                : SearchShortInWords<TextWord>(d, y, n, pat, m, p, live);
  return true;
}

// Bit start[w] + i for lane i of live[w] (all below 64).
template <size_t K, class D, class Mask>
JQX_INLINE uint64_t StartBits(D d, const Mask (&live)[K], const size_t (&start)[K]) {
  uint64_t bits = 0;
  for (size_t w = 0; w < K; ++w) bits |= LanesOf(d, live[w]).bits << start[w];
  return bits;
}

// Starts [0, count) in K vectors of starts, the last one ending at count
// (it overlaps starts the one before settled, which it finds unmatched).
template <size_t K, class D>
JQX_INLINE size_t SearchShortVectors(D d, const uint8_t* hay, size_t count, const uint8_t* pat,
                                     size_t m, size_t second) {
  constexpr size_t N = D::kBytes;
  size_t start[K];
  for (size_t w = 0; w < K; ++w) start[w] = w + 1 < K ? w * N : count - N;
  const auto first = Set1<uint8_t>(d, pat[0]);
  const auto other = Set1<uint8_t>(d, pat[second]);
  using Mask = decltype(Eq<uint8_t>(d, first, other));
  Mask live[K];
  for (size_t w = 0; w < K; ++w) {
    live[w] = And(d, Eq<uint8_t>(d, LoadU(d, hay + start[w]), first),
                  Eq<uint8_t>(d, LoadU(d, hay + start[w] + second), other));
  }
  auto any = [&] {
    Mask all = live[0];
    for (size_t w = 1; w < K; ++w) all = Or(d, all, live[w]);
    return AnyTrue(d, all);
  };
  if (!any()) return kNotFound;
  const size_t steps = std::min(m, kShortSteps);
  // Few candidates are compared one by one instead: one costs about
  // kCandidateSteps steps of one vector of starts.
  // Each marked start is one set bit of its vector's lanes.
  const size_t limit = steps * K / kCandidateSteps;
  size_t marked = 0;
#if defined(__POPCNT__) || defined(__aarch64__)
  for (size_t w = 0; w < K; ++w) marked += CountBits(LanesOf(d, live[w]).bits);
#else
  // Without the instruction, the vectors' bits (bit i for lane i here) are
  // counted together when they fit in one word.
  if constexpr (K * N <= 64) {
    uint64_t bits = 0;
    for (size_t w = 0; w < K; ++w) bits |= LanesOf(d, live[w]).bits << (w * N);
    marked = CountBits(bits);
  } else {
    for (size_t w = 0; w < K; ++w) marked += CountBits(LanesOf(d, live[w]).bits);
  }
#endif
  if constexpr (kLaneBits && K >= 3 && K * N <= 64) {
    // Many candidates in three or four vectors of starts: words where the
    // pattern's period is short, for a text of up to 128 bytes. (One or two
    // vectors step for less than the words cost, unless the starts outlive
    // many steps.)
    const size_t n = count + m - 1;
    if (marked > limit && n <= 8 * sizeof(TextWord)) {
      size_t at;
      if (SearchPeriodicInWords(d, hay, n, pat, m, StartBits(d, live, start), &at)) return at;
    }
  }
  if (marked <= limit) {
    for (size_t w = 0; w < K; ++w) {
      auto lanes = LanesOf(d, live[w]);
      // The last vector's starts below K * N - count are the one before's.
      if (K > 1 && w + 1 == K) lanes.DropBelow(K * N - count);
      for (; lanes.Any(); lanes.DropFirst()) {
        const size_t c = start[w] + lanes.First();
        if (CommonPrefix(d, hay + c, pat, m) == m) return c;
      }
    }
    return kNotFound;
  }
  for (size_t j = 1; j < steps; ++j) {
    const auto b = Set1<uint8_t>(d, pat[j]);
    for (size_t w = 0; w < K; ++w) {
      live[w] = And(d, live[w], Eq<uint8_t>(d, LoadU(d, hay + start[w] + j), b));
    }
    if (j % 4 == 0 && !any()) return kNotFound;
  }
  for (size_t w = 0; w < K; ++w) {
    for (auto lanes = LanesOf(d, live[w]); lanes.Any(); lanes.DropFirst()) {
      const size_t c = start[w] + lanes.First();
      if (steps == m || CommonPrefix(d, hay + c + steps, pat + steps, m - steps) == m - steps) {
        return c;
      }
    }
  }
  return kNotFound;
}

// For 16 <= count <= kShortVectors * N, N the engine's vector width; the
// narrower vectors below N starts (below kShortVectors * kShortWidth for the
// vectors wider than kShortWidth).
template <class D>
JQX_INLINE size_t SearchShort(D d, const uint8_t* hay, size_t count, const uint8_t* pat, size_t m,
                              size_t second) {
  constexpr size_t N = D::kBytes;
  if constexpr (N > kShortWidth) {
    if (count <= kShortVectors * kShortWidth) {
      return SearchShort(typename D::Half(), hay, count, pat, m, second);
    }
  } else if constexpr (N > 16) {
    if (count < N) return SearchShort(typename D::Half(), hay, count, pat, m, second);
  }
  switch ((count + N - 1) / N) {
    case 1:
      return SearchShortVectors<1>(d, hay, count, pat, m, second);
    case 2:
      return SearchShortVectors<2>(d, hay, count, pat, m, second);
    case 3:
      return SearchShortVectors<3>(d, hay, count, pat, m, second);
    default:
      return SearchShortVectors<kShortVectors>(d, hay, count, pat, m, second);
  }
}

template <class E>
size_t SearchWithSlack(const uint8_t* hay, size_t n, const uint8_t* pat, size_t m, size_t slack) {
  const E e;
  if (m == 0) return 0;
  if (m > n) return kNotFound;
  if (m == 1) return FindFirstByte(e, hay, n, pat[0]);
  Searcher s{hay, n, pat, m, SecondFilterPosition(pat, m), n - m + 1, slack};
  constexpr size_t kWidth = VectorBytes(E(), 0);
  if constexpr (kWidth != 0) {
    if (s.count >= 16 && s.count <= kShortVectors * kWidth) {
      return SearchShort(e, hay, s.count, pat, m, s.second);
    }
  }
  const Outcome o = FilterPass(e, s, 0);
  // The handover finds the second filter position again: kept, it would
  // take a register from the filter's loop.
  return o.handover ? SearchAfterHandover<E>(hay, n, pat, m, slack, o.at) : o.at;
}

template <class E>
size_t Search(const uint8_t* hay, size_t n, const uint8_t* pat, size_t m) {
  // Enough that a few failed candidates never pay for the two-way set-up.
  return SearchWithSlack<E>(hay, n, pat, m, 64 + m);
}

template <class E>
size_t TwoWaySearch(const uint8_t* hay, size_t n, const uint8_t* pat, size_t m) {
  if (m == 0) return 0;
  return TwoWay<E>(pat, m).Find(hay, n);
}
