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

// The part of [offset, offset + count) that a method may write: false when
// nothing is to be written (negative offset, count <= 0, offset at or past a
// known size, or an end past the 64-bit range on a block of unknown size). A
// range past a known size (size > 0) is clipped to its end; with size 0 the
// caller's range is trusted.
bool ClipRange(int64_t size, int64_t offset, int64_t count, size_t* length);

}  // namespace jqx::fill_swap_internal
