// Bytes in test failures: hex, with the first difference marked.
//   EXPECT_BYTES_EQ(h().bytes(mb), (Bytes{1, 2, 3}));
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// n seeded random bytes: the same on every run.
inline Bytes Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes v(n);
  // Keeps the low 8 bits of each 32-bit output. The standard fixes the sequence of mt19937 for a
  // given seed, so the bytes also agree between platforms.
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// "01 02 [03] 04": at most 32 bytes around `mark` (none when mark < 0).
inline std::string HexBytes(std::span<const uint8_t> b, long mark = -1) {
  std::string out;
  size_t from = 0;
  // The window starts 16 bytes before the mark: with mark 40 in 100 bytes, from is 24 and to is
  // 56, so bytes 24 to 55 appear with "..." on both sides. A mark up to 16 starts at byte 0.
  if (mark > 16) from = static_cast<size_t>(mark) - 16;
  const size_t to = std::min(b.size(), from + 32);
  if (from > 0) out += "... ";
  for (size_t i = from; i < to; ++i) {
    char buf[8];
    // A mark equal to the size, as for the shorter of two spans, matches no index, so nothing is
    // bracketed.
    const bool here = static_cast<long>(i) == mark;
    std::snprintf(buf, sizeof buf, here ? "[%02x]" : "%02x", b[i]);
    if (i > from) out += ' ';
    out += buf;
  }
  if (to < b.size()) out += " ...";
  return out + " (" + std::to_string(b.size()) + " bytes)";
}

inline ::testing::AssertionResult BytesEq(const char* actual_expr, const char* expected_expr,
                                          std::span<const uint8_t> actual,
                                          std::span<const uint8_t> expected) {
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  // Both spans must be used up. {1, 2} against {1, 2, 3} differs at byte 2, shown as "01 02" and
  // "01 02 [03]".
  if (at == actual.size() && at == expected.size()) return ::testing::AssertionSuccess();
  const long mark = static_cast<long>(at);
  return ::testing::AssertionFailure()
         << actual_expr << " differs from " << expected_expr << " at byte " << at << "\n"
         << "  actual:   " << HexBytes(actual, mark) << "\n"
         << "  expected: " << HexBytes(expected, mark);
}

// A braced list as argument needs parentheses around it, since the preprocessor would split it at
// its commas.
#define EXPECT_BYTES_EQ(actual, expected) EXPECT_PRED_FORMAT2(BytesEq, actual, expected)
#define ASSERT_BYTES_EQ(actual, expected) ASSERT_PRED_FORMAT2(BytesEq, actual, expected)
