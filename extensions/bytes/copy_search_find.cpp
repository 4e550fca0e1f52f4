// First occurrence of a byte sequence. Candidates are filtered a vector at a
// time by two pattern bytes at once (the first byte and a later one that
// differs from it when there is one), then verified. Filtered candidates that
// keep failing are paid for from an allowance that grows with the text
// scanned; when it runs out, the two-way matcher (linear in the worst case,
// no tables) takes the next stretch of text, and the filter resumes after it
// with a fresh allowance.
#include <algorithm>
#include <cstring>
#include <optional>

#include "extensions/bytes/copy_search_internal.h"
#include "plugin/cpu.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define JQX_AVX2 __attribute__((target("avx2")))
#endif

namespace jqx::bytes_internal {
namespace {

// Length of the common prefix of a[0, m) and b[0, m), a word at a time.
inline size_t CommonPrefixWords(const uint8_t* a, const uint8_t* b, size_t m) {
  size_t i = 0;
  for (; i + 8 <= m; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return i + (static_cast<size_t>(__builtin_ctzll(x ^ y)) >> 3);
  }
  if (i == m) return m;
  if (m < 8) {
    while (i < m && a[i] == b[i]) ++i;
    return i;
  }
  // The last word overlaps bytes already found equal.
  uint64_t x, y;
  std::memcpy(&x, a + m - 8, 8);
  std::memcpy(&y, b + m - 8, 8);
  return x == y ? m : m - 8 + (static_cast<size_t>(__builtin_ctzll(x ^ y)) >> 3);
}

#if defined(__x86_64__)
// The same, 16 bytes at a time.
inline size_t CommonPrefix16(const uint8_t* a, const uint8_t* b, size_t m) {
  if (m < 16) return CommonPrefixWords(a, b, m);
  auto differ = [](const uint8_t* x, const uint8_t* y) {
    const __m128i e = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(y)));
    return static_cast<uint32_t>(_mm_movemask_epi8(e)) ^ 0xFFFFu;
  };
  size_t i = 0;
  for (; i + 16 <= m; i += 16) {
    const uint32_t d = differ(a + i, b + i);
    if (d != 0) return i + static_cast<size_t>(__builtin_ctz(d));
  }
  if (i == m) return m;
  const uint32_t d = differ(a + m - 16, b + m - 16);
  return d == 0 ? m : m - 16 + static_cast<size_t>(__builtin_ctz(d));
}
#endif

// Common prefix, with vectors unless the level is capped to the portable path.
inline size_t CommonPrefix(const uint8_t* a, const uint8_t* b, size_t m, bool wide) {
#if defined(__x86_64__)
  if (wide) return CommonPrefix16(a, b, m);
#else
  (void)wide;
#endif
  return CommonPrefixWords(a, b, m);
}

// ---------------------------------------------------------------- two-way

// Start (minus one) of the maximal suffix of x[0, m) under the byte order, or
// under the reversed order; *period receives that suffix's period.
ptrdiff_t MaxSuffix(const uint8_t* x, ptrdiff_t m, bool reversed, ptrdiff_t* period) {
  ptrdiff_t ms = -1, j = 0, k = 1, p = 1;
  while (j + k < m) {
    const uint8_t a = x[j + k];
    const uint8_t b = x[ms + k];
    if (reversed ? a > b : a < b) {
      j += k;
      k = 1;
      p = j - ms;
    } else if (a == b) {
      if (k != p) {
        ++k;
      } else {
        j += p;
        k = 1;
      }
    } else {
      ms = j;
      j = ms + 1;
      k = p = 1;
    }
  }
  *period = p;
  return ms;
}

// The pattern split at a critical position: x = x[0, ell] · x(ell, m).
class TwoWay {
 public:
  TwoWay(const uint8_t* x, size_t m, bool wide)
      : x_(x), m_(static_cast<ptrdiff_t>(m)), wide_(wide) {
    ptrdiff_t p1, p2;
    const ptrdiff_t s1 = MaxSuffix(x, m_, false, &p1);
    const ptrdiff_t s2 = MaxSuffix(x, m_, true, &p2);
    ell_ = s1 > s2 ? s1 : s2;
    per_ = s1 > s2 ? p1 : p2;
    periodic_ = std::memcmp(x, x + per_, static_cast<size_t>(ell_ + 1)) == 0;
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
    ptrdiff_t j = 0, memory = -1;
    while (j <= n - m) {
      // i < m: the critical position and `memory` both stay below m - 1.
      ptrdiff_t i = std::max(ell, memory) + 1;
      if (x[i] == y[i + j]) {
        ++i;
        i += static_cast<ptrdiff_t>(
            CommonPrefix(x + i, y + i + j, static_cast<size_t>(m - i), wide_));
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
  bool wide_;
  ptrdiff_t ell_ = -1, per_ = 1;
  bool periodic_ = false;
};

// ---------------------------------------------------------------- filter

// Where a filter pass stopped: the answer, or (handover) the first candidate
// start not yet tried, for two-way to go on from.
struct Outcome {
  size_t at;
  bool handover;
};

// What the filter loops share: the pattern, the second filter position, and
// the allowance for failed candidates.
struct Searcher {
  const uint8_t* hay;
  size_t n;
  const uint8_t* pat;
  size_t m;
  size_t second;  // filter position besides 0
  size_t count;   // candidate starts, n - m + 1
  size_t credit;  // grows by one per position scanned, shrinks per failed candidate
  bool wide;      // vector compares

  // Verifies candidate c; false when it fails and the allowance is spent.
  bool Affordable(size_t c, bool* match) {
    const size_t same = CommonPrefix(hay + c, pat, m, wide);
    *match = same == m;
    if (*match) return true;
    // Roughly in cycles, as is a scanned position's credit: about what two-way
    // spends on a position of hard text, and far more than the filter does.
    const size_t cost = 8 + same / 4;
    if (credit < cost) return false;
    credit -= cost;
    return true;
  }

  // Candidate bits of one window whose bit 0 is start c.
  template <class Mask>
  bool Candidates(size_t c, Mask bits, Outcome* out) {
    while (bits != 0) {
      const size_t at = c + static_cast<size_t>(__builtin_ctzll(bits));
      bool match;
      if (!Affordable(at, &match)) {
        *out = {at + 1, true};
        return true;
      }
      if (match) {
        *out = {at, false};
        return true;
      }
      bits &= bits - 1;
    }
    return false;
  }

  // Candidate starts [from, count), bytes at a time.
  Outcome Scalar(size_t from) {
    const uint8_t first = pat[0], other = pat[second];
    for (size_t c = from; c < count; ++c) {
      if (hay[c] != first || hay[c + second] != other) continue;
      bool match;
      if (!Affordable(c, &match)) return {c + 1, true};
      if (match) return {c, false};
    }
    return {kNotFound, false};
  }

  // Portable: the first byte by the word scan, then the second position.
  Outcome Words(size_t from) {
    const uint8_t first = pat[0], other = pat[second];
    size_t c = from;
    while (c < count) {
      const size_t f = FindByte(hay + c, count - c, first);
      if (f == kNotFound) break;
      c += f;
      credit += f + 1;
      if (hay[c + second] == other) {
        bool match;
        if (!Affordable(c, &match)) return {c + 1, true};
        if (match) return {c, false};
      }
      ++c;
    }
    return {kNotFound, false};
  }

#if defined(__x86_64__)
  Outcome SSE2(size_t from);
  JQX_AVX2 Outcome AVX2(size_t from);
#endif
};

#if defined(__x86_64__)

// Candidate bits of the 16 or 32 starts at a: a[i] is the first byte and
// b[i] the other.
inline uint32_t Window16(const uint8_t* a, const uint8_t* b, __m128i first, __m128i other) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  return static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, first), _mm_cmpeq_epi8(y, other))));
}

JQX_AVX2 inline __m256i Equal32(const uint8_t* a, const uint8_t* b, __m256i first, __m256i other) {
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
  const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
  return _mm256_and_si256(_mm256_cmpeq_epi8(x, first), _mm256_cmpeq_epi8(y, other));
}

Outcome Searcher::SSE2(size_t from) {
  if (count < 16) return Scalar(from);
  const __m128i first = _mm_set1_epi8(static_cast<char>(pat[0]));
  const __m128i other = _mm_set1_epi8(static_cast<char>(pat[second]));
  const uint8_t* const h2 = hay + second;
  size_t c = from;
  Outcome out{kNotFound, false};
  for (; c + 32 <= count; c += 32) {
    credit += 32;
    const uint32_t bits = Window16(hay + c, h2 + c, first, other) |
                          (Window16(hay + c + 16, h2 + c + 16, first, other) << 16);
    if (bits != 0 && Candidates(c, bits, &out)) return out;
  }
  for (; c + 16 <= count; c += 16) {
    credit += 16;
    const uint32_t bits = Window16(hay + c, h2 + c, first, other);
    if (bits != 0 && Candidates(c, bits, &out)) return out;
  }
  if (c < count) {
    // The last window overlaps starts already tried; drop those.
    credit += count - c;
    const size_t s = count - 16;
    const uint32_t bits = Window16(hay + s, h2 + s, first, other) & ~((1u << (c - s)) - 1);
    if (bits != 0 && Candidates(s, bits, &out)) return out;
  }
  return {kNotFound, false};
}

JQX_AVX2 Outcome Searcher::AVX2(size_t from) {
  if (count < 32) return SSE2(from);
  const __m256i first = _mm256_set1_epi8(static_cast<char>(pat[0]));
  const __m256i other = _mm256_set1_epi8(static_cast<char>(pat[second]));
  const uint8_t* const h2 = hay + second;
  size_t c = from;
  Outcome out{kNotFound, false};
  for (; c + 64 <= count; c += 64) {
    const __m256i e0 = Equal32(hay + c, h2 + c, first, other);
    const __m256i e1 = Equal32(hay + c + 32, h2 + c + 32, first, other);
    credit += 64;
    const uint32_t lo = static_cast<uint32_t>(_mm256_movemask_epi8(e0));
    const uint32_t hi = static_cast<uint32_t>(_mm256_movemask_epi8(e1));
    if ((lo | hi) == 0) continue;
    if (Candidates(c, lo | (uint64_t{hi} << 32), &out)) return out;
  }
  for (; c + 32 <= count; c += 32) {
    credit += 32;
    const uint32_t bits =
        static_cast<uint32_t>(_mm256_movemask_epi8(Equal32(hay + c, h2 + c, first, other)));
    if (bits != 0 && Candidates(c, bits, &out)) return out;
  }
  if (c < count) {
    credit += count - c;
    const size_t s = count - 32;
    const uint32_t bits =
        static_cast<uint32_t>(_mm256_movemask_epi8(Equal32(hay + s, h2 + s, first, other))) &
        ~((1u << (c - s)) - 1);
    if (bits != 0 && Candidates(s, bits, &out)) return out;
  }
  return {kNotFound, false};
}

#endif  // __x86_64__

// The second filter byte: the last one, unless it equals the first; then the
// last that differs from the first ('a…aba' filters on 'b'), so runs of the
// first byte do not make every position a candidate.
size_t SecondFilterPosition(const uint8_t* pat, size_t m) {
  if (pat[m - 1] != pat[0]) return m - 1;
  for (size_t k = m - 1; k > 0; --k) {
    if (pat[k] != pat[0]) return k;
  }
  return m - 1;
}

}  // namespace

size_t TwoWaySearch(const uint8_t* hay, size_t n, const uint8_t* pat, size_t m) {
  if (m == 0) return 0;
  return TwoWay(pat, m, cpu::level() >= cpu::kSSE2).Find(hay, n);
}

size_t SearchWithSlack(const uint8_t* hay, size_t n, const uint8_t* pat, size_t m, size_t slack) {
  if (m == 0) return 0;
  if (m > n) return kNotFound;
  if (m == 1) return FindByte(hay, n, pat[0]);
  const cpu::Level level = cpu::level();
  const bool wide = level >= cpu::kSSE2;
  Searcher s{hay, n, pat, m, SecondFilterPosition(pat, m), n - m + 1, slack, wide};
  // Each two-way stretch is long enough to pay for the filter's next
  // allowance and for re-reading a pattern's length at its end; it doubles
  // while the filter keeps running out early, so text that stays repetitive
  // costs the filter only a logarithmic number of allowances.
  const size_t base = std::max<size_t>(16 * slack, 16 * m);
  size_t stretch = base;
  std::optional<TwoWay> matcher;  // set up at the first handover
  size_t from = 0;
  for (;;) {
    Outcome o{kNotFound, false};
#if defined(__x86_64__)
    if (level >= cpu::kAVX2) {
      o = s.AVX2(from);
    } else if (level >= cpu::kSSE2) {
      o = s.SSE2(from);
    } else {
      o = s.Words(from);
    }
#else
    (void)level;
    o = s.Words(from);
#endif
    if (!o.handover) return o.at;
    if (!matcher) {
      matcher.emplace(pat, m, wide);
    } else {
      stretch = o.at - from < stretch ? 2 * stretch : base;
    }
    // Starts [o.at, end) go to two-way.
    const size_t end = s.count - o.at > stretch ? o.at + stretch : s.count;
    const size_t r = matcher->Find(hay + o.at, end - o.at + m - 1);
    if (r != kNotFound) return o.at + r;
    if (end == s.count) return kNotFound;
    from = end;
    s.credit = slack;
  }
}

size_t Search(const uint8_t* hay, size_t n, const uint8_t* pat, size_t m) {
  // Enough that a few failed candidates never pay for the two-way set-up.
  return SearchWithSlack(hay, n, pat, m, 64 + m);
}

}  // namespace jqx::bytes_internal
