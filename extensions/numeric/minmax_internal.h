// Kernel behind the element-wise minimum and maximum methods.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jqx::minmax_internal {

// For k ascending below count: writes the smaller (or, with is_max, the
// larger) of element k of a and of b to element k of dst. Elements are
// `width` bytes (1, 2, 4 or 8; any other width does nothing), little-endian,
// signed or unsigned, at any alignment. dst may overlap a or b; the result is
// always that of the ascending loop.
void MinMax(uint8_t* dst, const uint8_t* a, const uint8_t* b, size_t count, unsigned width,
            bool is_signed, bool is_max);

}  // namespace jqx::minmax_internal
