// How far a search window may move on by its last two bytes: a table over a
// hash of the byte pair, built once per search, no allocation. Shifts are
// bytes, so only the pattern's last kReach + 1 positions are entered. Where a
// pair never ends among them the window moves on past it, by m (at most
// kReach), or by m - 1 when its last byte is the pattern's first, which a
// window may start with; where it ends at position k < m - 1, by m - 1 - k
// (the last such k); a pair that hashes like the pattern's own last pair
// moves it by 0, and the window must be compared. A hash shared by other
// pairs only ever makes a shift smaller, so no match is skipped. No host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace jqx::bytes_internal {

class PairSkip {
 public:
  static constexpr size_t kReach = 255;

  static uint8_t Hash(uint8_t before, uint8_t last) {
    return static_cast<uint8_t>(last + (before << 3));
  }

  // For a pattern x[0, m) with period `period` (x[i] == x[i + period]
  // wherever both lie in x; m when it has none shorter). A pattern shorter
  // than a pair never moves a window on (every shift 0). The pair ending at k
  // is the pair ending at k + period, which is entered later and wins, so
  // only the last `period` positions are entered: a run of one byte enters
  // one.
  PairSkip(const uint8_t* x, size_t m, size_t period) {
    if (m < 2) {
      std::memset(shift_, 0, sizeof shift_);
      return;
    }
    // Every entry m (at most kReach), and the pairs (u, x[0]) m - 1: Hash
    // adds u << 3 to x[0], so they are the entries at x[0] modulo 8, the
    // same byte of every word of the table.
    uint64_t word = 0x0101010101010101ull * (m < kReach ? m : kReach);
    if (m <= kReach) word -= uint64_t{1} << (8 * (x[0] & 7));
    for (size_t i = 0; i < sizeof shift_; i += 8) std::memcpy(shift_ + i, &word, 8);
    const size_t reach = period < kReach ? period : kReach;
    for (size_t k = m - 1 > reach ? m - 1 - reach : 1; k + 1 < m; ++k) {
      shift_[Hash(x[k - 1], x[k])] = static_cast<uint8_t>(m - 1 - k);
    }
    shift_[Hash(x[m - 2], x[m - 1])] = 0;
  }

  // The shift for a window whose last two bytes are w[0] and w[1].
  size_t At(const uint8_t* w) const { return shift_[Hash(w[0], w[1])]; }

 private:
  uint8_t shift_[256];
};

}  // namespace jqx::bytes_internal
