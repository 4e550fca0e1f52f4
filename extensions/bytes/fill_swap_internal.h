// Kernels behind the fill, invert and byte-swapping methods. The 16/32-bit
// unit swaps are the byte-order kernels (extensions/bits/byte_order_internal.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace jqx::fill_swap_internal {

// Replaces each of the n bytes at p by its complement. Any alignment.
void InvertRange(uint8_t* p, size_t n);

// Reverses the order of the n bytes at p (first with last, towards the
// middle). Any alignment; n below 2 changes nothing.
void ReverseRange(uint8_t* p, size_t n);

}  // namespace jqx::fill_swap_internal
