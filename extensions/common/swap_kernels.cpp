// The portable reversal and unit swaps, and the choice of table.
#include <cstring>

#include "extensions/common/swap_internal.h"
#include "simd/dispatch.h"
#include "simd/scalar.h"

namespace jqx::swap_internal {

using jqx::simd::Load64;
using jqx::simd::Store64;

void ReversePortable(uint8_t* p, size_t n) {
  size_t i = 0, j = n;  // [i, j) is still to be reversed
  for (; j - i >= 16; i += 8, j -= 8) {
    const uint64_t a = Load64(p + i), b = Load64(p + j - 8);
    Store64(p + i, __builtin_bswap64(b));
    Store64(p + j - 8, __builtin_bswap64(a));
  }
  ReverseShort(p + i, j - i);
}

namespace {

// Exchanges neighbouring bytes, then (for 4-byte units) neighbouring byte
// pairs. Both steps are symmetric in byte significance, so the result does not
// depend on the machine's byte order.
template <size_t kUnit>
inline uint64_t SwapUnitsIn64(uint64_t x) {
  constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
  constexpr uint64_t kEvenPairs = 0x0000FFFF0000FFFFull;
  x = ((x >> 8) & kEvenBytes) | ((x & kEvenBytes) << 8);
  if constexpr (kUnit == 4) x = ((x >> 16) & kEvenPairs) | ((x & kEvenPairs) << 16);
  return x;
}

}  // namespace

// 8 bytes a step, then unit by unit.
template <size_t kUnit>
void SwapUnitsPortable(uint8_t* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) Store64(p + i, SwapUnitsIn64<kUnit>(Load64(p + i)));
  for (; i < n; i += kUnit) {
    if constexpr (kUnit == 2) {
      const uint8_t t = p[i];
      p[i] = p[i + 1];
      p[i + 1] = t;
    } else {
      uint32_t v;
      std::memcpy(&v, p + i, 4);
      v = __builtin_bswap32(v);
      std::memcpy(p + i, &v, 4);
    }
  }
}
template void SwapUnitsPortable<2>(uint8_t*, size_t);
template void SwapUnitsPortable<4>(uint8_t*, size_t);

namespace {
const SwapKernels kPortable = {
    .reverse = &ReversePortable,
    .units16 = &SwapUnitsPortable<2>,
    .units32 = &SwapUnitsPortable<4>,
};
}  // namespace

const SwapKernels& SwapKernelsFor(simd::Level level) {
  return simd::PickTable(level, &SwapVectorKernels, kPortable);
}

const SwapKernels gSwaps = SwapKernelsFor(simd::Chosen());

}  // namespace jqx::swap_internal
