// The window shifts by the last byte pair never pass over a match: a search
// that moves only by them (comparing where they say 0) finds what a plain
// search finds, on texts made to hit every shift.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "extensions/bytes/pair_skip_internal.h"

namespace {

size_t SkippingSearch(const std::vector<uint8_t>& y, const std::vector<uint8_t>& x) {
  const size_t n = y.size(), m = x.size();
  const jqx::bytes_internal::PairSkip skip(x.data(), m);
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
    ASSERT_EQ(SkippingSearch(y, x), want) << "round " << round << ", m " << m;
  }
}

TEST(PairSkip, PeriodicTextMovesByAlmostAPattern) {
  // 'a' with a 'b' every 64 bytes against 64 'a': a window ending in "ab"
  // moves on by m - 1.
  std::vector<uint8_t> x(64, 'a');
  const jqx::bytes_internal::PairSkip skip(x.data(), x.size());
  const uint8_t ab[2] = {'a', 'b'}, aa[2] = {'a', 'a'};
  EXPECT_EQ(skip.At(ab), 63u);
  EXPECT_EQ(skip.At(aa), 0u);
  // A longer pattern: never more than the entered reach.
  std::vector<uint8_t> longer(400, 'a');
  const jqx::bytes_internal::PairSkip far(longer.data(), longer.size());
  EXPECT_EQ(far.At(ab), jqx::bytes_internal::PairSkip::kReach);
}

}  // namespace
