// The window shifts by the last byte pair never pass over a match: a search
// that moves only by them (comparing where they say 0) finds what a plain
// search finds, on texts made to hit every shift.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "extensions/bytes/pair_skip_internal.h"

namespace {

// The smallest period of x, found the plain way.
size_t PeriodOf(const std::vector<uint8_t>& x) {
  size_t p = 1;
  while (p < x.size() && !std::equal(x.begin() + static_cast<ptrdiff_t>(p), x.end(), x.begin()))
    ++p;
  return p;
}

size_t SkippingSearch(const std::vector<uint8_t>& y, const std::vector<uint8_t>& x, size_t period) {
  const size_t n = y.size(), m = x.size();
  const jqx::bytes_internal::PairSkip skip(x.data(), m, period);
  for (size_t j = 0; j + m <= n;) {
    const size_t s = skip.At(&y[j + m - 2]);
    if (s != 0) {
      j += s;
      continue;
    }
    if (std::equal(x.begin(), x.end(), y.begin() + static_cast<ptrdiff_t>(j))) return j;
    ++j;
  }
  return n;
}

TEST(PairSkip, NeverPassesOverAMatch) {
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    // Small alphabets make repeats and hash collisions common; long patterns
    // have pairs before the entered positions.
    const unsigned alphabet = 1 + rng() % (round % 3 == 0 ? 3 : 256);
    const size_t m = 2 + rng() % (round % 5 == 0 ? 400 : 20);
    std::vector<uint8_t> x(m), y(m + rng() % 700);
    for (auto& b : x) b = static_cast<uint8_t>('a' + rng() % alphabet);
    for (auto& b : y) b = static_cast<uint8_t>('a' + rng() % alphabet);
    if (rng() % 2 != 0) {
      const size_t at = rng() % (y.size() - m + 1);
      std::copy(x.begin(), x.end(), y.begin() + static_cast<ptrdiff_t>(at));
    }
    const size_t want =
        static_cast<size_t>(std::search(y.begin(), y.end(), x.begin(), x.end()) - y.begin());
    ASSERT_EQ(SkippingSearch(y, x, m), want) << "round " << round << ", m " << m;
    ASSERT_EQ(SkippingSearch(y, x, PeriodOf(x)), want) << "round " << round << ", m " << m;
  }
}

// Entering only the last period's positions of a periodic pattern gives the
// table of entering them all, for every pair.
TEST(PairSkip, APeriodGivesTheWholeTable) {
  std::mt19937 rng(11);
  for (int round = 0; round < 60; ++round) {
    const size_t p = 1 + rng() % 9, m = p + rng() % 500;
    std::vector<uint8_t> x(m);
    for (size_t i = 0; i < m; ++i) x[i] = i < p ? static_cast<uint8_t>(rng()) : x[i - p];
    const size_t period = PeriodOf(x);
    const jqx::bytes_internal::PairSkip whole(x.data(), m, m), by_period(x.data(), m, period);
    for (unsigned w = 0; w < 65536; ++w) {
      const uint8_t pair[2] = {static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)};
      ASSERT_EQ(by_period.At(pair), whole.At(pair)) << "m " << m << ", period " << period;
    }
  }
}

TEST(PairSkip, PeriodicTextMovesByAlmostAPattern) {
  // 'a' with a 'b' every 64 bytes against 64 'a': a window ending in "ab"
  // moves on past the 'b', by m; one ending in "ba" by m - 1, to start at
  // that 'a'.
  std::vector<uint8_t> x(64, 'a');
  const jqx::bytes_internal::PairSkip skip(x.data(), x.size(), 1);
  const uint8_t ab[2] = {'a', 'b'}, aa[2] = {'a', 'a'}, ba[2] = {'b', 'a'};
  EXPECT_EQ(skip.At(ab), 64u);
  EXPECT_EQ(skip.At(ba), 63u);
  EXPECT_EQ(skip.At(aa), 0u);
  // A longer pattern: never more than the entered reach.
  std::vector<uint8_t> longer(400, 'a');
  const jqx::bytes_internal::PairSkip far(longer.data(), longer.size(), 1);
  EXPECT_EQ(far.At(ab), jqx::bytes_internal::PairSkip::kReach);
}

}  // namespace
