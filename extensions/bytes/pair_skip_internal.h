// How far a search window may move on by its last two bytes: a table over a
// hash of the byte pair, built once per pattern, no allocation. Where a pair
// never ends inside the pattern the window moves on by m - 1; where it ends at
// position k < m - 1, by m - 1 - k (the last such k); a pair that hashes like
// the pattern's own last pair moves it by 0, and the window must be compared.
// A hash shared by other pairs only ever makes a shift smaller, so no match
// is skipped. No host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jqx::bytes_internal {

class PairSkip {
 public:
  static uint8_t Hash(uint8_t before, uint8_t last) {
    return static_cast<uint8_t>(last + (before << 3));
  }

  // For a pattern x[0, m); shifts above 255 are kept at 255. A pattern
  // shorter than a pair never moves a window on (every shift 0).
  PairSkip(const uint8_t* x, size_t m) {
    if (m < 2) {
      for (uint8_t& s : shift_) s = 0;
      return;
    }
    const uint8_t most = static_cast<uint8_t>(m - 1 < 255 ? m - 1 : 255);
    for (uint8_t& s : shift_) s = most;
    for (size_t k = 1; k + 1 < m; ++k) {
      const size_t by = m - 1 - k;
      shift_[Hash(x[k - 1], x[k])] = static_cast<uint8_t>(by < 255 ? by : 255);
    }
    shift_[Hash(x[m - 2], x[m - 1])] = 0;
  }

  // The shift for a window whose last two bytes are w[0] and w[1].
  size_t At(const uint8_t* w) const { return shift_[Hash(w[0], w[1])]; }

 private:
  uint8_t shift_[256];
};

}  // namespace jqx::bytes_internal
