// The portable invert, and the choice of table.
#include "extensions/bytes/fill_swap_internal.h"
#include "simd/dispatch.h"
#include "simd/scalar.h"

namespace jqx::fill_swap_internal {

using jqx::simd::Load64;
using jqx::simd::Store64;

// Works on whole words first, then on the up to seven bytes left: 13 bytes are one word and five
// single bytes. With n of 0 neither loop runs.
void InvertPortable(uint8_t* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) Store64(p + i, ~Load64(p + i));
  for (; i < n; ++i) p[i] = static_cast<uint8_t>(~p[i]);
}

namespace {
const FillSwapKernels kPortable = {.invert = &InvertPortable};
}  // namespace

const FillSwapKernels& FillSwapKernelsFor(simd::Level level) {
  return simd::PickTable(level, &FillSwapVectorKernels, kPortable);
}

// kPortable is constant-initialized, so it is ready before this runs.
const FillSwapKernels gFillSwaps = FillSwapKernelsFor(simd::Chosen());

}  // namespace jqx::fill_swap_internal
