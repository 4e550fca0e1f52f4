// Kernels behind the in-place byte-order methods and the 16/32-bit unit swaps.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jqx::byte_order_internal {

// Reverses the two bytes of each of `units` consecutive 2-byte units at p.
// Any alignment; nothing outside [p, p + 2 * units) is read or written.
void SwapUnits16(uint8_t* p, size_t units);

// Reverses the four bytes of each of `units` consecutive 4-byte units at p.
// Any alignment; nothing outside [p, p + 4 * units) is read or written.
void SwapUnits32(uint8_t* p, size_t units);

}  // namespace jqx::byte_order_internal
