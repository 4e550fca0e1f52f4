// The reversal's own loads on x86, then the reversal and the unit swaps over
// a vector descriptor D. Included by swap_x86.cpp inside each target's
// namespace after the descriptor; includes swap-inl.h and has no include
// guard.

// Whether a vector's bytes in reverse order come cheaper from LoadReversed
// than from ReverseBytes after a plain load: on 32-byte vectors, where
// ReverseBytes takes two shuffles, one of them across the 16-byte blocks.
template <class D>
inline constexpr bool kCheapLoadReversed = D::kBytes == 32;

// The 32 bytes at p in reverse order. Each 16-byte half is loaded into both
// blocks (the load does that by itself), a blend crosses the halves and one
// shuffle within the blocks finishes it: one shuffle fewer for one load more.
template <class D>
JQX_INLINE auto LoadReversed(D d, const uint8_t* p) {
  static_assert(kCheapLoadReversed<D>, "LoadReversed: 32-byte vectors");
  alignas(16) static constexpr uint8_t kDown[16] = {15, 14, 13, 12, 11, 10, 9, 8,
                                                    7,  6,  5,  4,  3,  2,  1, 0};
  const auto crossed = _mm256_blend_epi32(LoadDup128(d, p + 16), LoadDup128(d, p), 0xF0);
  return TableLookupBytes(d, crossed, LoadDup128(d, kDown));
}

#include "extensions/common/swap-inl.h"
