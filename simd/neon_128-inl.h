// The 128-bit NEON descriptor N128 and its operations. NEON is part of every
// AArch64 processor, so there is one level (kNEON) and no target region.
// Every operation gives the same bytes as its namesake in x86_128-inl.h: the
// kernels' loops are written once over either.
//
// Included inside a per-target namespace of a kernel's NEON entry file, after
// <arm_neon.h>, <cstddef>, <cstdint>, "simd/level.h" and "simd/target.h"; it
// includes nothing itself and has no include guard.
//
// A vector is 16 bytes (uint8x16_t) whatever its lanes: operations on 16-,
// 32- or 64-bit lanes reinterpret it, which costs no instruction. Masks are
// vectors whose lanes are all ones or all zeros. NEON has no instruction that
// gathers one bit per byte into a general register, so the mask queries
// (AnyTrue, FirstTrue, AllZero) reduce across the vector instead.

struct N128 {
  using V = uint8x16_t;
  static constexpr size_t kBytes = 16;
  static constexpr int kLevel = jqx::simd::kNEON;
};

JQX_INLINE uint16x8_t AsU16(uint8x16_t v) { return vreinterpretq_u16_u8(v); }
JQX_INLINE uint32x4_t AsU32(uint8x16_t v) { return vreinterpretq_u32_u8(v); }
JQX_INLINE uint64x2_t AsU64(uint8x16_t v) { return vreinterpretq_u64_u8(v); }
JQX_INLINE uint8x16_t AsU8(uint16x8_t v) { return vreinterpretq_u8_u16(v); }
JQX_INLINE uint8x16_t AsU8(uint32x4_t v) { return vreinterpretq_u8_u32(v); }
JQX_INLINE uint8x16_t AsU8(uint64x2_t v) { return vreinterpretq_u8_u64(v); }

// ---------------------------------------------------------------- memory

JQX_INLINE uint8x16_t LoadU(N128, const uint8_t* p) { return vld1q_u8(p); }
JQX_INLINE void StoreU(N128, uint8_t* p, uint8x16_t v) { vst1q_u8(p, v); }
// A store with the hint that the bytes are not read again soon (a
// non-temporal pair of its two halves), to a 16-byte aligned p; Fence() once
// the loop is done.
JQX_INLINE void Stream(N128, uint8_t* p, uint8x16_t v) {
  __asm__ volatile("stnp %d[lo], %d[hi], [%[p]]"
                   :
                   : [lo] "w"(vget_low_u8(v)), [hi] "w"(vget_high_u8(v)), [p] "r"(p)
                   : "memory");
}
// Orders the streamed stores before the stores that follow.
JQX_INLINE void Fence(N128) { __asm__ volatile("dmb ishst" ::: "memory"); }

// ---------------------------------------------------------------- values

JQX_INLINE uint8x16_t Zero(N128) { return vdupq_n_u8(0); }
JQX_INLINE uint8x16_t Set1(N128, uint8_t b) { return vdupq_n_u8(b); }
JQX_INLINE uint8x16_t Set1U16(N128, uint16_t v) { return AsU8(vdupq_n_u16(v)); }
JQX_INLINE uint8x16_t Set1U32(N128, uint32_t v) { return AsU8(vdupq_n_u32(v)); }
JQX_INLINE uint8x16_t Set1U64(N128, uint64_t v) { return AsU8(vdupq_n_u64(v)); }
// The 16 bytes at p in every 16-byte block of the vector.
JQX_INLINE uint8x16_t LoadDup128(N128 d, const uint8_t* p) { return LoadU(d, p); }

// ---------------------------------------------------------------- logic

JQX_INLINE uint8x16_t And(N128, uint8x16_t a, uint8x16_t b) { return vandq_u8(a, b); }
JQX_INLINE uint8x16_t Or(N128, uint8x16_t a, uint8x16_t b) { return vorrq_u8(a, b); }
JQX_INLINE uint8x16_t Xor(N128, uint8x16_t a, uint8x16_t b) { return veorq_u8(a, b); }
// ~a & b (bic clears in its first operand the bits set in its second).
JQX_INLINE uint8x16_t AndNot(N128, uint8x16_t a, uint8x16_t b) { return vbicq_u8(b, a); }
JQX_INLINE uint8x16_t Not(N128, uint8x16_t v) { return vmvnq_u8(v); }

// ---------------------------------------------------------------- masks

JQX_INLINE uint8x16_t Eq8(N128, uint8x16_t a, uint8x16_t b) { return vceqq_u8(a, b); }
JQX_INLINE uint8x16_t Eq16(N128, uint8x16_t a, uint8x16_t b) {
  return AsU8(vceqq_u16(AsU16(a), AsU16(b)));
}
JQX_INLINE uint8x16_t Eq32(N128, uint8x16_t a, uint8x16_t b) {
  return AsU8(vceqq_u32(AsU32(a), AsU32(b)));
}
// Whether some byte of v is non-zero: the pairwise maxima of its bytes fit
// in the low 64 bits, which move to a general register in one step.
JQX_INLINE bool AnyTrue(N128, uint8x16_t v) {
  return vgetq_lane_u64(AsU64(vpmaxq_u8(v, v)), 0) != 0;
}
// The index of the first set byte of a mask that has one. Narrowing each
// 16-bit lane by a shift of 4 leaves four bits per mask byte, in order, in 64
// bits: the lowest set bit, over 4, is the byte's index.
JQX_INLINE size_t FirstTrue(N128, uint8x16_t m) {
  const uint64_t nibbles = vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(AsU16(m), 4)), 0);
  return static_cast<size_t>(__builtin_ctzll(nibbles)) >> 2;
}
// Whether every bit of v is 0.
JQX_INLINE bool AllZero(N128 d, uint8x16_t v) { return !AnyTrue(d, v); }

// ---------------------------------------------------------------- bytes in place

// Byte i of the result is table[idx[i] & 15], or 0 where idx[i] has its top
// bit set. tbl gives 0 for every index from 16 on, so the bits between are
// cleared first.
JQX_INLINE uint8x16_t TableLookupBytes(N128, uint8x16_t table, uint8x16_t idx) {
  return vqtbl1q_u8(table, vandq_u8(idx, vdupq_n_u8(0x8F)));
}

// The 16 bytes in reverse order: each half reversed, then the halves exchanged.
JQX_INLINE uint8x16_t ReverseBytes(N128, uint8x16_t x) {
  const uint8x16_t r = vrev64q_u8(x);
  return vextq_u8(r, r, 8);
}
// The two bytes of each 16-bit unit exchanged.
JQX_INLINE uint8x16_t SwapBytes16(N128, uint8x16_t x) { return vrev16q_u8(x); }
// The four bytes of each 32-bit unit in reverse order.
JQX_INLINE uint8x16_t SwapBytes32(N128, uint8x16_t x) { return vrev32q_u8(x); }

// ---------------------------------------------------------------- lanes

// Shifts by a constant; a count of the lane's width or more gives 0, as on
// x86 (NEON's immediate forms take 0 .. width - 1 to the left and 1 .. width
// to the right).
template <int kBits>
JQX_INLINE uint8x16_t ShiftLeft16(N128, uint8x16_t v) {
  if constexpr (kBits >= 16) {
    return vdupq_n_u8(0);
  } else {
    return AsU8(vshlq_n_u16(AsU16(v), kBits));
  }
}
template <int kBits>
JQX_INLINE uint8x16_t ShiftRight16(N128, uint8x16_t v) {
  if constexpr (kBits == 0) {
    return v;
  } else if constexpr (kBits >= 16) {
    return vdupq_n_u8(0);
  } else {
    return AsU8(vshrq_n_u16(AsU16(v), kBits));
  }
}
template <int kBits>
JQX_INLINE uint8x16_t ShiftLeft32(N128, uint8x16_t v) {
  if constexpr (kBits >= 32) {
    return vdupq_n_u8(0);
  } else {
    return AsU8(vshlq_n_u32(AsU32(v), kBits));
  }
}
template <int kBits>
JQX_INLINE uint8x16_t ShiftRight32(N128, uint8x16_t v) {
  if constexpr (kBits == 0) {
    return v;
  } else if constexpr (kBits >= 32) {
    return vdupq_n_u8(0);
  } else {
    return AsU8(vshrq_n_u32(AsU32(v), kBits));
  }
}

// Bytes of the lower (upper) halves of a and b, alternating: a0 b0 a1 b1 ...
JQX_INLINE uint8x16_t InterleaveLower8(N128, uint8x16_t a, uint8x16_t b) { return vzip1q_u8(a, b); }
JQX_INLINE uint8x16_t InterleaveUpper8(N128, uint8x16_t a, uint8x16_t b) { return vzip2q_u8(a, b); }
JQX_INLINE uint8x16_t InterleaveLower16(N128, uint8x16_t a, uint8x16_t b) {
  return AsU8(vzip1q_u16(AsU16(a), AsU16(b)));
}
JQX_INLINE uint8x16_t InterleaveUpper16(N128, uint8x16_t a, uint8x16_t b) {
  return AsU8(vzip2q_u16(AsU16(a), AsU16(b)));
}
JQX_INLINE uint8x16_t InterleaveLower32(N128, uint8x16_t a, uint8x16_t b) {
  return AsU8(vzip1q_u32(AsU32(a), AsU32(b)));
}
JQX_INLINE uint8x16_t InterleaveUpper32(N128, uint8x16_t a, uint8x16_t b) {
  return AsU8(vzip2q_u32(AsU32(a), AsU32(b)));
}
JQX_INLINE uint8x16_t InterleaveLower64(N128, uint8x16_t a, uint8x16_t b) {
  return AsU8(vzip1q_u64(AsU64(a), AsU64(b)));
}
JQX_INLINE uint8x16_t InterleaveUpper64(N128, uint8x16_t a, uint8x16_t b) {
  return AsU8(vzip2q_u64(AsU64(a), AsU64(b)));
}

// ---------------------------------------------------------------- arithmetic
// Lane-wise integer arithmetic: minimum and maximum, saturating adds,
// multiplies, widening and narrowing (the numeric families).

// (arithmetic ends here)

// ---------------------------------------------------------------- search
// Comparisons and reductions the scans and searches use beyond the masks
// above (the copy, compare and search family).

// (search ends here)

// ---------------------------------------------------------------- bit shuffles
// Shifts across lanes, nibble tables and bit gathers (mirroring, bitwise
// combination, byte order).

// (bit shuffles end here)
