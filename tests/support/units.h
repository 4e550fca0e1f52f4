// A result within a few units in the last place of the correctly rounded
// value: what a mathematics library promises.
//   EXPECT_TRUE(WithinUnits(std::sin(x), want, 1));
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <type_traits>

// The value's place on a line of every finite value and infinity in order,
// one step per representable value (-0 and +0 share 0).
template <typename F>
int64_t UnitIndex(F x) {
  using U = std::conditional_t<sizeof(F) == 4, uint32_t, uint64_t>;
  const U bits = std::bit_cast<U>(x);
  const U magnitude = bits & (~U{0} >> 1);
  const auto m = static_cast<int64_t>(magnitude);
  return bits == magnitude ? m : -m;
}

// got lies at most `units` representable values from want; a not-a-number
// want asks for not-a-number, an infinity or a zero for itself (with its
// sign).
template <typename F>
::testing::AssertionResult WithinUnits(F got, F want, int units) {
  bool ok;
  if (std::isnan(want)) {
    ok = std::isnan(got);
  } else if (std::isinf(want) || want == 0) {
    ok = got == want && std::signbit(got) == std::signbit(want);
  } else {
    ok = !std::isnan(got) && std::abs(UnitIndex(got) - UnitIndex(want)) <= units;
  }
  if (ok) return ::testing::AssertionSuccess();
  std::ostringstream s;
  s << std::hexfloat << got << " where " << want << " is correctly rounded";
  if (!std::isnan(got) && !std::isnan(want)) {
    s << std::defaultfloat << " (" << UnitIndex(got) - UnitIndex(want) << " units off, " << got
      << " for " << want << ")";
  }
  return ::testing::AssertionFailure() << s.str();
}
