// The in-place byte-order methods reverse 16- and 32-bit units with the
// shared unit swaps (extensions/common/swap_internal.h); these names stay for
// the callers that still reach them here. No host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jqx::byte_order_internal {

// swap_internal::SwapUnits16 and SwapUnits32: the bytes of each of `units`
// consecutive 2-byte (4-byte) units at p reversed. Any alignment; nothing
// outside the units is read or written.
void SwapUnits16(uint8_t* p, size_t units);
void SwapUnits32(uint8_t* p, size_t units);

}  // namespace jqx::byte_order_internal
