// The scan and search kernels against the byte-by-byte rules, at every
// processor level, length and start alignment, on buffers that end (or
// begin) at an inaccessible page so that a load outside the range faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "extensions/bytes/copy_search_internal.h"
#include "reference/copy_search_reference.h"
#include "support/cpu_levels.h"
#include "support/kernel_sweep.h"

namespace {

namespace bi = jqx::bytes_internal;
using jqx::simd::Level;

const bi::CopySearchKernels& K(Level l) { return bi::CopySearchKernelsFor(l); }

static_assert(bi::kNotFound == jqx_ref::kNone);

using sweep::Model;

// Past two unrolled AVX2 steps of the single-byte scans (2 x 256 bytes),
// the alignment head and a tail; the set search steps by 64.
constexpr size_t kMaxLen = 2 * 256 + 32 + 17;
constexpr size_t kMaxSetLen = 2 * 64 + 32 + 17;

// Random bytes that avoid `avoid` (by flipping its low bit).
void RandomAvoiding(uint8_t* p, size_t n, uint8_t avoid, std::mt19937& rng) {
  for (size_t i = 0; i < n; ++i) {
    p[i] = static_cast<uint8_t>(rng());
    if (p[i] == avoid) p[i] ^= 1;
  }
}

// Where variant 0..5 plants a hit in a range of n bytes: nowhere, at both
// ends, and three random places.
constexpr size_t kHitVariants = 6;
size_t Hit(size_t n, size_t variant, std::mt19937& rng) {
  if (n == 0 || variant == 0) return jqx_ref::kNone;
  if (variant == 1) return 0;
  if (variant == 2) return n - 1;
  return rng() % n;
}

// The byte searches answer with an offset or -1; as an index from a start
// of 0, or kNone.
size_t FoundIndex(int64_t offset) {
  return offset < 0 ? jqx_ref::kNone : static_cast<size_t>(offset);
}

// A scan over one guarded range: every level, length 0..max_len and some
// longer ones, every alignment, each with the hits of Hit().
template <class Fill, class Kernel, class Reference>
void SweepScan(Fill fill, Kernel kernel, Reference reference, size_t max_len = kMaxLen) {
  sweep::Run(
      {.lengths = sweep::UpTo(max_len, 4, 3000), .variants = kHitVariants},
      sweep::Apart({sweep::Units(1)}),
      [&](Model& m, size_t n, size_t variant, std::mt19937& rng) {
        fill(m[0], n, Hit(n, variant, rng), rng);
      },
      [&](Level l, uint8_t* const* p, size_t n) { return kernel(K(l), p[0], n); },
      [&](Model& m, size_t n) { return reference(m[0], n); });
}

TEST(CopySearchKernels, FindByteMatchesTheByteRule) {
  uint8_t v = 0;
  SweepScan(
      [&](uint8_t* b, size_t n, size_t hit, std::mt19937& rng) {
        v = static_cast<uint8_t>(v + 37);  // every value over the sweep
        RandomAvoiding(b, n, v, rng);
        if (hit != jqx_ref::kNone) {
          b[hit] = v;
          // A second hit after the first must not win.
          if (hit + 1 < n) b[n - 1] = v;
        }
      },
      [&](const bi::CopySearchKernels& k, const uint8_t* p, size_t n) {
        return FoundIndex(k.find_byte(p, 0, n, v));
      },
      [&](const uint8_t* p, size_t n) { return jqx_ref::FindByte(p, n, v); });
}

TEST(CopySearchKernels, FindNotByteMatchesTheByteRule) {
  uint8_t v = 0;
  SweepScan(
      [&](uint8_t* b, size_t n, size_t hit, std::mt19937&) {
        v = static_cast<uint8_t>(v + 37);
        std::fill(b, b + n, v);
        if (hit != jqx_ref::kNone) {
          // Differ in one bit only, or anyhow.
          b[hit] = static_cast<uint8_t>(v ^ (hit % 2 ? 0x80 : (1u << (hit % 8))));
          if (hit + 1 < n) b[n - 1] = static_cast<uint8_t>(v + 1);
        }
      },
      [&](const bi::CopySearchKernels& k, const uint8_t* p, size_t n) {
        return FoundIndex(k.find_not_byte(p, 0, n, v));
      },
      [&](const uint8_t* p, size_t n) { return jqx_ref::FindNotByte(p, n, v); });
}

TEST(CopySearchKernels, AllZeroMatchesTheByteRule) {
  SweepScan(
      [](uint8_t* b, size_t n, size_t hit, std::mt19937&) {
        std::fill(b, b + n, 0);
        if (hit != jqx_ref::kNone) b[hit] = static_cast<uint8_t>(1u << (hit % 8));
      },
      [](const bi::CopySearchKernels& k, const uint8_t* p, size_t n) { return k.all_zero(p, n); },
      [](const uint8_t* p, size_t n) { return jqx_ref::AllZero(p, n); });
}

TEST(CopySearchKernels, EqualFindsEveryDifference) {
  // Two guarded ranges holding the same pattern, the first with one bit
  // changed at the planted position; compared both ways round.
  sweep::Run(
      {.lengths = sweep::UpTo(kMaxLen, 4, 3000), .variants = kHitVariants},
      sweep::Apart({sweep::Units(1), sweep::Units(1)}),
      [](Model& m, size_t n, size_t variant, std::mt19937& rng) {
        std::memcpy(m[0], m[1], n);
        const size_t hit = Hit(n, variant, rng);
        if (hit != jqx_ref::kNone) m[0][hit] ^= static_cast<uint8_t>(1u << (hit % 8));
      },
      [](Level l, uint8_t* const* p, size_t n) {
        return std::pair{K(l).equal(p[0], p[1], n), K(l).equal(p[1], p[0], n)};
      },
      [](Model& m, size_t n) {
        const bool same = std::memcmp(m[0], m[1], n) == 0;
        return std::pair{same, same};
      });
}

TEST(CopySearchKernels, FindInSetMatchesTheNestedLoop) {
  std::vector<uint8_t> values;
  bi::ByteSet set;
  size_t round = 0;
  SweepScan(
      [&](uint8_t* b, size_t n, size_t hit, std::mt19937& rng) {
        // Set sizes 1 (the byte search), a few, many, and every value.
        static const size_t kSizes[] = {1, 2, 3, 7, 16, 100, 255, 256};
        const size_t count = kSizes[round++ % std::size(kSizes)];
        std::vector<uint8_t> all(256);
        for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
        std::shuffle(all.begin(), all.end(), rng);
        values.assign(all.begin(), all.begin() + count);
        set = bi::ByteSet{};
        for (uint8_t x : values) set.Add(x);
        std::vector<uint8_t> others(all.begin() + count, all.end());
        for (size_t i = 0; i < n; ++i) {
          b[i] = others.empty() ? values[0] : others[rng() % others.size()];
        }
        if (hit != jqx_ref::kNone) b[hit] = values[rng() % count];
      },
      [&](const bi::CopySearchKernels& k, const uint8_t* p, size_t n) {
        return k.find_in_set(p, n, set);
      },
      [&](const uint8_t* p, size_t n) {
        return jqx_ref::FindAnyOf(p, n, values.data(), values.size());
      },
      kMaxSetLen);
}

// ---------------------------------------------------------------- search

std::vector<uint8_t> Text(size_t n, int alphabet, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> t(n);
  for (auto& b : t) b = static_cast<uint8_t>('a' + rng() % alphabet);
  return t;
}

std::string Show(const uint8_t* p, size_t n) {
  std::string s;
  for (size_t i = 0; i < n && i < 80; ++i) s += (p[i] >= 32 && p[i] < 127) ? char(p[i]) : '.';
  return s;
}

// Search, with the default allowance and with none (two-way at the first
// failed candidate), and the two-way matcher alone, against the naive rule.
::testing::AssertionResult SearchAgrees(Level level, const uint8_t* hay, size_t n,
                                        const uint8_t* pat, size_t m) {
  const bi::CopySearchKernels& k = K(level);
  const size_t want = jqx_ref::Search(hay, n, pat, m);
  const size_t got[] = {k.search(hay, n, pat, m), k.search_with_slack(hay, n, pat, m, 0),
                        k.search_with_slack(hay, n, pat, m, 40), k.two_way(hay, n, pat, m)};
  const char* names[] = {"Search", "no allowance", "small allowance", "two-way"};
  for (int k = 0; k < 4; ++k) {
    if (got[k] != want) {
      return ::testing::AssertionFailure()
             << jqx::simd::LevelName(level) << ": " << names[k] << " gives " << long(got[k])
             << ", want " << long(want) << "; pattern \"" << Show(pat, m) << "\" (" << m
             << ") in \"" << Show(hay, n) << "\" (" << n << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// Every pattern length 1..70 taken at every offset of texts over alphabets
// of 2 and 3 letters and of all bytes, found as they are and with their last
// byte changed (which moves the first match or removes it).
TEST(CopySearchKernels, SearchFindsTheFirstMatchForEveryPatternAndOffset) {
  struct Kind {
    int alphabet;
    size_t n;
  };
  for (Level level : Levels()) {
    for (Kind kind : {Kind{2, 200}, Kind{3, 200}, Kind{256, 160}}) {
      const std::vector<uint8_t> text = Text(kind.n, kind.alphabet, 7 + kind.alphabet);
      for (size_t m = 1; m <= 70; ++m) {
        for (size_t at = 0; at + m <= text.size(); ++at) {
          std::vector<uint8_t> pat(text.begin() + at, text.begin() + at + m);
          ASSERT_TRUE(SearchAgrees(level, text.data(), text.size(), pat.data(), m));
          pat.back() = static_cast<uint8_t>(pat.back() + 1);
          ASSERT_TRUE(SearchAgrees(level, text.data(), text.size(), pat.data(), m));
        }
      }
    }
  }
}

// Runs of one byte and periodic texts: the cases where candidates pass the
// filter and then fail late, where the allowance runs out and two-way takes
// over part-way, and where a periodic pattern shifts by its period.
TEST(CopySearchKernels, SearchOnRepetitiveTexts) {
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  auto repeat = [](const std::string& unit, size_t n) {
    std::string s;
    while (s.size() < n) s += unit;
    s.resize(n);
    return s;
  };
  std::vector<std::pair<std::string, std::string>> cases;
  for (size_t m : {2, 3, 15, 16, 17, 31, 32, 33, 63, 64, 65, 200}) {
    const std::string run(m - 1, 'a');
    for (size_t n : {m, m + 1, 2 * m + 5, size_t{700}}) {
      const std::string as(n, 'a');
      cases.push_back({as, run + "b"});                                   // a...ab
      cases.push_back({as, std::string(m, 'a')});                         // a...a
      cases.push_back({as + "b", run + "b"});                             // at the very end
      cases.push_back({as, "b" + run});                                   // ba...a
      if (m >= 3) cases.push_back({as, std::string(m - 2, 'a') + "ba"});  // a...aba
      cases.push_back({repeat(run + "b", n), std::string(m, 'a')});       // late failures
      cases.push_back({repeat("ab", n), repeat("ab", m - 1) + "b"});
      cases.push_back({repeat("aab", n) + repeat("aab", m), repeat("aab", m)});
      cases.push_back({repeat("abaababaab", n), repeat("abaababaab", m)});  // Fibonacci-like
    }
  }
  for (Level level : Levels()) {
    for (const auto& [text, pat] : cases) {
      const auto t = bytes(text);
      const auto p = bytes(pat);
      // Several starts, so the windows and tails move over the text.
      for (size_t from : {0, 1, 2, 3, 7, 13, 31, 64}) {
        if (from > t.size()) break;
        ASSERT_TRUE(SearchAgrees(level, t.data() + from, t.size() - from, p.data(), p.size()))
            << "from " << from;
      }
    }
  }
}

// Text lengths 0..80 at start alignments 0..63, text and pattern on guarded
// pages, a pattern planted at both ends, elsewhere or nowhere: no load
// outside either, the first match found.
TEST(CopySearchKernels, SearchStaysInsideTheTextAtEveryLengthAndAlignment) {
  for (size_t m : {1, 2, 3, 5, 8, 16, 17, 33}) {
    SCOPED_TRACE(testing::Message() << "pattern length " << m);
    const std::vector<uint8_t> pat = Text(m, 3, static_cast<uint32_t>(m));
    std::vector<size_t> lengths;
    for (size_t n = m - 1; n <= 80; ++n) lengths.push_back(n);
    const bool ok = sweep::Run(
        {.lengths = lengths, .variants = 5}, sweep::Apart({sweep::Units(1), sweep::Fixed(m)}),
        [&](Model& model, size_t n, size_t variant, std::mt19937& rng) {
          for (size_t i = 0; i < n; ++i) model[0][i] = static_cast<uint8_t>('a' + rng() % 4);
          std::copy(pat.begin(), pat.end(), model[1]);
          if (m > n || variant == 0) return;  // not planted
          const size_t places[] = {0, n - m, (n - m) / 2, (n - m) / 3};
          std::copy(pat.begin(), pat.end(), model[0] + places[variant - 1]);
        },
        [m](Level l, uint8_t* const* p, size_t n) {
          const bi::CopySearchKernels& k = K(l);
          return std::array{k.search(p[0], n, p[1], m), k.search_with_slack(p[0], n, p[1], m, 0),
                            k.search_with_slack(p[0], n, p[1], m, 40), k.two_way(p[0], n, p[1], m)};
        },
        [m](Model& model, size_t n) {
          const size_t want = jqx_ref::Search(model[0], n, model[1], m);
          return std::array{want, want, want, want};
        });
    if (!ok) return;
  }
}

TEST(CopySearchKernels, SearchOnRandomCases) {
  std::mt19937 rng(99);
  for (Level level : Levels()) {
    for (int round = 0; round < 3000; ++round) {
      const int alphabet = 1 + static_cast<int>(rng() % 4);
      const size_t n = rng() % 2000;
      const size_t m = 1 + rng() % 90;
      std::vector<uint8_t> text = Text(n, alphabet, rng());
      std::vector<uint8_t> pat = Text(m, alphabet, rng());
      if (n >= m && rng() % 2) {
        const size_t at = rng() % (n - m + 1);
        std::copy(pat.begin(), pat.end(), text.begin() + at);
      }
      ASSERT_TRUE(SearchAgrees(level, text.data(), n, pat.data(), m));
    }
  }
}

// The maximal suffix, which skips runs of a period at once, against the
// one-step-at-a-time rule it shortens, on patterns of small alphabets (long
// periodic runs, many restarts) and of every length up to 300.
TEST(CopySearchKernels, MaxSuffixTakesTheStepsOfThePlainRule) {
  const auto plain = [](const uint8_t* x, ptrdiff_t m, bool reversed, ptrdiff_t* period) {
    ptrdiff_t ms = -1, j = 0, k = 1, p = 1;
    while (j + k < m) {
      const uint8_t a = x[j + k], b = x[ms + k];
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
  };
  std::mt19937 rng(7);
  for (int alphabet : {1, 2, 3, 256}) {
    for (ptrdiff_t m = 1; m <= 300; ++m) {
      std::vector<uint8_t> x(static_cast<size_t>(m));
      // Random words, or a random block repeated with a last byte changed.
      const bool repeated = (m & 1) != 0;
      const size_t block = 1 + rng() % 19;
      for (size_t i = 0; i < x.size(); ++i) {
        x[i] = static_cast<uint8_t>(repeated && i >= block ? x[i - block] : rng() % alphabet);
      }
      if (repeated) x.back() = static_cast<uint8_t>(rng() % alphabet);
      for (bool reversed : {false, true}) {
        ptrdiff_t want_p = 0, got_p = 0;
        const ptrdiff_t want = plain(x.data(), m, reversed, &want_p);
        const ptrdiff_t got = bi::MaxSuffix(x.data(), m, reversed, &got_p);
        ASSERT_EQ(got, want) << "alphabet " << alphabet << ", m " << m << ", reversed " << reversed;
        ASSERT_EQ(got_p, want_p) << "alphabet " << alphabet << ", m " << m;
      }
    }
  }
}

// The second filter position, found a word at a time, is the last byte that
// differs from the first (or the last byte when none does).
TEST(CopySearchKernels, SecondFilterPositionIsTheLastByteUnlikeTheFirst) {
  std::mt19937 rng(8);
  for (size_t m = 1; m <= 80; ++m) {
    for (int round = 0; round < 20; ++round) {
      // Mostly the first byte, a few others anywhere.
      std::vector<uint8_t> x(m, 0x5A);
      for (int d = round % 4; d > 0; --d) x[rng() % m] = static_cast<uint8_t>(rng());
      size_t want = m - 1;
      for (size_t k = m - 1; k > 0; --k) {
        if (x[k] != x[0]) {
          want = k;
          break;
        }
      }
      ASSERT_EQ(bi::SecondFilterPosition(x.data(), m), want) << "m " << m << ", round " << round;
    }
  }
}

}  // namespace
