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
// (AnyTrue, FirstTrue, AllZero) reduce across the vector instead. Names
// follow x86_128-inl.h: the lane type is the first template argument T.

struct N128 {
  using V = uint8x16_t;
  static constexpr size_t kBytes = 16;
  static constexpr int kLevel = jqx::simd::kNEON;
  // A shift by a count in a vector costs no more than one by a constant.
  static constexpr bool kFastShiftByCount = true;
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
// Every lane v (of type T, which the argument does not decide).
template <class T>
JQX_INLINE auto Set1(N128, decltype(T{}) v) {
  if constexpr (static_cast<T>(0.5) != T{0}) {
    return vdupq_n_f64(v);
  } else if constexpr (sizeof(T) == 1) {
    return vdupq_n_u8(static_cast<uint8_t>(v));
  } else if constexpr (sizeof(T) == 2) {
    return AsU8(vdupq_n_u16(static_cast<uint16_t>(v)));
  } else if constexpr (sizeof(T) == 4) {
    return AsU8(vdupq_n_u32(static_cast<uint32_t>(v)));
  } else {
    return AsU8(vdupq_n_u64(static_cast<uint64_t>(v)));
  }
}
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

// The mask of lanes where a == b (8, 16 and 32-bit lanes).
template <class T>
JQX_INLINE uint8x16_t Eq(N128, uint8x16_t a, uint8x16_t b) {
  static_assert(sizeof(T) <= 4, "Eq: lanes of 8, 16 or 32 bits");
  if constexpr (sizeof(T) == 1) {
    return vceqq_u8(a, b);
  } else if constexpr (sizeof(T) == 2) {
    return AsU8(vceqq_u16(AsU16(a), AsU16(b)));
  } else {
    return AsU8(vceqq_u32(AsU32(a), AsU32(b)));
  }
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
// The bytes of each 16 or 32-bit lane in reverse order.
template <class T>
JQX_INLINE uint8x16_t SwapBytes(N128, uint8x16_t x) {
  static_assert(sizeof(T) == 2 || sizeof(T) == 4, "SwapBytes: lanes of 16 or 32 bits");
  if constexpr (sizeof(T) == 2) {
    return vrev16q_u8(x);
  } else {
    return vrev32q_u8(x);
  }
}

// ---------------------------------------------------------------- lanes

// Shifts by a constant; a count of the lane's width or more gives 0, as on
// x86 (NEON's immediate forms take 0 .. width - 1 to the left and 1 .. width
// to the right).
template <class T, int kBits>
JQX_INLINE uint8x16_t ShiftLeft(N128, uint8x16_t v) {
  static_assert(sizeof(T) == 2 || sizeof(T) == 4, "ShiftLeft: lanes of 16 or 32 bits");
  if constexpr (kBits >= 8 * static_cast<int>(sizeof(T))) {
    return vdupq_n_u8(0);
  } else if constexpr (sizeof(T) == 2) {
    return AsU8(vshlq_n_u16(AsU16(v), kBits));
  } else {
    return AsU8(vshlq_n_u32(AsU32(v), kBits));
  }
}
template <class T, int kBits>
JQX_INLINE uint8x16_t ShiftRight(N128, uint8x16_t v) {
  static_assert(sizeof(T) == 2 || sizeof(T) == 4, "ShiftRight: lanes of 16 or 32 bits");
  if constexpr (kBits == 0) {
    return v;
  } else if constexpr (kBits >= 8 * static_cast<int>(sizeof(T))) {
    return vdupq_n_u8(0);
  } else if constexpr (sizeof(T) == 2) {
    return AsU8(vshrq_n_u16(AsU16(v), kBits));
  } else {
    return AsU8(vshrq_n_u32(AsU32(v), kBits));
  }
}

// Lanes of the lower (upper) halves of a and b, alternating: a0 b0 a1 b1 ...
template <class T>
JQX_INLINE uint8x16_t InterleaveLower(N128, uint8x16_t a, uint8x16_t b) {
  if constexpr (sizeof(T) == 1) {
    return vzip1q_u8(a, b);
  } else if constexpr (sizeof(T) == 2) {
    return AsU8(vzip1q_u16(AsU16(a), AsU16(b)));
  } else if constexpr (sizeof(T) == 4) {
    return AsU8(vzip1q_u32(AsU32(a), AsU32(b)));
  } else {
    return AsU8(vzip1q_u64(AsU64(a), AsU64(b)));
  }
}
template <class T>
JQX_INLINE uint8x16_t InterleaveUpper(N128, uint8x16_t a, uint8x16_t b) {
  if constexpr (sizeof(T) == 1) {
    return vzip2q_u8(a, b);
  } else if constexpr (sizeof(T) == 2) {
    return AsU8(vzip2q_u16(AsU16(a), AsU16(b)));
  } else if constexpr (sizeof(T) == 4) {
    return AsU8(vzip2q_u32(AsU32(a), AsU32(b)));
  } else {
    return AsU8(vzip2q_u64(AsU64(a), AsU64(b)));
  }
}

// ---------------------------------------------------------------- arithmetic
// Lane-wise integer arithmetic: minimum and maximum, saturating adds,
// multiplies, widening and narrowing (the numeric families).
//
// NEON has every width and signedness of
// compare, minimum and maximum (64-bit ones by compare and select), and its
// packs keep lane order, so there are no blocks to undo.

// mask ? yes : no, byte by byte.
JQX_INLINE uint8x16_t IfThenElse(N128, uint8x16_t mask, uint8x16_t yes, uint8x16_t no) {
  return vbslq_u8(mask, yes, no);
}

// The mask of lanes where a > b, as T compares them.
template <class T>
JQX_INLINE uint8x16_t Gt(N128, uint8x16_t a, uint8x16_t b) {
  constexpr bool kSigned = static_cast<T>(-1) < T{0};
  if constexpr (sizeof(T) == 1) {
    return kSigned ? vcgtq_s8(vreinterpretq_s8_u8(a), vreinterpretq_s8_u8(b)) : vcgtq_u8(a, b);
  } else if constexpr (sizeof(T) == 2) {
    return AsU8(kSigned ? vcgtq_s16(vreinterpretq_s16_u8(a), vreinterpretq_s16_u8(b))
                        : vcgtq_u16(AsU16(a), AsU16(b)));
  } else if constexpr (sizeof(T) == 4) {
    return AsU8(kSigned ? vcgtq_s32(vreinterpretq_s32_u8(a), vreinterpretq_s32_u8(b))
                        : vcgtq_u32(AsU32(a), AsU32(b)));
  } else {
    return AsU8(kSigned ? vcgtq_s64(vreinterpretq_s64_u8(a), vreinterpretq_s64_u8(b))
                        : vcgtq_u64(AsU64(a), AsU64(b)));
  }
}

// The smaller (kMax false) or larger (kMax true) of each pair of T lanes.
template <bool kMax, class T>
JQX_INLINE uint8x16_t MinOrMax(N128 d, uint8x16_t a, uint8x16_t b) {
  constexpr bool kSigned = static_cast<T>(-1) < T{0};
  if constexpr (sizeof(T) == 1 && kSigned) {
    const int8x16_t x = vreinterpretq_s8_u8(a), y = vreinterpretq_s8_u8(b);
    return vreinterpretq_u8_s8(kMax ? vmaxq_s8(x, y) : vminq_s8(x, y));
  } else if constexpr (sizeof(T) == 1) {
    return kMax ? vmaxq_u8(a, b) : vminq_u8(a, b);
  } else if constexpr (sizeof(T) == 2 && kSigned) {
    const int16x8_t x = vreinterpretq_s16_u8(a), y = vreinterpretq_s16_u8(b);
    return vreinterpretq_u8_s16(kMax ? vmaxq_s16(x, y) : vminq_s16(x, y));
  } else if constexpr (sizeof(T) == 2) {
    return AsU8(kMax ? vmaxq_u16(AsU16(a), AsU16(b)) : vminq_u16(AsU16(a), AsU16(b)));
  } else if constexpr (sizeof(T) == 4 && kSigned) {
    const int32x4_t x = vreinterpretq_s32_u8(a), y = vreinterpretq_s32_u8(b);
    return vreinterpretq_u8_s32(kMax ? vmaxq_s32(x, y) : vminq_s32(x, y));
  } else if constexpr (sizeof(T) == 4) {
    return AsU8(kMax ? vmaxq_u32(AsU32(a), AsU32(b)) : vminq_u32(AsU32(a), AsU32(b)));
  } else {
    const uint8x16_t gt = Gt<T>(d, a, b);
    return kMax ? IfThenElse(d, gt, a, b) : IfThenElse(d, gt, b, a);
  }
}
template <class T>
JQX_INLINE uint8x16_t Min(N128 d, uint8x16_t a, uint8x16_t b) {
  return MinOrMax<false, T>(d, a, b);
}
template <class T>
JQX_INLINE uint8x16_t Max(N128 d, uint8x16_t a, uint8x16_t b) {
  return MinOrMax<true, T>(d, a, b);
}

// The mask of unsigned 8 or 16-bit lanes where a <= b.
template <class T>
JQX_INLINE uint8x16_t Le(N128, uint8x16_t a, uint8x16_t b) {
  static_assert(static_cast<T>(-1) > T{0} && sizeof(T) <= 2, "Le: uint8_t or uint16_t lanes");
  if constexpr (sizeof(T) == 1) {
    return vcleq_u8(a, b);
  } else {
    return AsU8(vcleq_u16(AsU16(a), AsU16(b)));
  }
}

// a - b per unsigned byte, 0 where b is larger.
template <class T>
JQX_INLINE uint8x16_t SubSat(N128, uint8x16_t a, uint8x16_t b) {
  static_assert(static_cast<T>(-1) > T{0} && sizeof(T) == 1, "SubSat: uint8_t lanes");
  return vqsubq_u8(a, b);
}

// Wrapping sums, differences and low halves of products of 16-bit lanes.
template <class T>
JQX_INLINE uint8x16_t Add(N128, uint8x16_t a, uint8x16_t b) {
  static_assert(sizeof(T) == 2, "Add: 16-bit lanes");
  return AsU8(vaddq_u16(AsU16(a), AsU16(b)));
}
template <class T>
JQX_INLINE uint8x16_t Sub(N128, uint8x16_t a, uint8x16_t b) {
  static_assert(sizeof(T) == 2, "Sub: 16-bit lanes");
  return AsU8(vsubq_u16(AsU16(a), AsU16(b)));
}
template <class T>
JQX_INLINE uint8x16_t MulLo(N128, uint8x16_t a, uint8x16_t b) {
  static_assert(sizeof(T) == 2, "MulLo: 16-bit lanes");
  return AsU8(vmulq_u16(AsU16(a), AsU16(b)));
}
// The high 16 bits of each unsigned product: the full products of the lower
// and the upper four lanes, then their odd (high) halves.
template <class T>
JQX_INLINE uint8x16_t MulHigh(N128, uint8x16_t a, uint8x16_t b) {
  static_assert(static_cast<T>(-1) > T{0} && sizeof(T) == 2, "MulHigh: uint16_t lanes");
  const uint32x4_t lo = vmull_u16(vget_low_u16(AsU16(a)), vget_low_u16(AsU16(b)));
  const uint32x4_t hi = vmull_high_u16(AsU16(a), AsU16(b));
  return AsU8(vuzp2q_u16(vreinterpretq_u16_u32(lo), vreinterpretq_u16_u32(hi)));
}
// Per 32-bit lane: a0 * b0 + a1 * b1 of its two signed 16-bit halves (the
// sum wraps, as on x86, for the one pair that overflows).
JQX_INLINE uint8x16_t MulAddPairsI16ToI32(N128, uint8x16_t a, uint8x16_t b) {
  const int16x8_t x = vreinterpretq_s16_u8(a), y = vreinterpretq_s16_u8(b);
  const int32x4_t lo = vmull_s16(vget_low_s16(x), vget_low_s16(y));
  const int32x4_t hi = vmull_high_s16(x, y);
  return vreinterpretq_u8_s32(vpaddq_s32(lo, hi));
}

// Logical shifts by a count known only at run time (0 from 16 or 32 on):
// NEON shifts right by a negative left count, read from each lane's low
// byte, so the count is first held at the lane's width.
template <class T>
JQX_INLINE uint8x16_t ShiftRightBy(N128, uint8x16_t v, unsigned bits) {
  static_assert(sizeof(T) == 2 || sizeof(T) == 4, "ShiftRightBy: lanes of 16 or 32 bits");
  if constexpr (sizeof(T) == 2) {
    const int16_t left = static_cast<int16_t>(-static_cast<int>(bits < 16 ? bits : 16));
    return AsU8(vshlq_u16(AsU16(v), vdupq_n_s16(left)));
  } else {
    const int32_t left = -static_cast<int32_t>(bits < 32 ? bits : 32);
    return AsU8(vshlq_u32(AsU32(v), vdupq_n_s32(left)));
  }
}

// The signed 32-bit lanes of a, then of b, saturated to signed 16 bits; the
// signed 16-bit lanes of a, then of b, saturated to 0 .. 255; the signed
// 32-bit lanes of a, then of b, saturated to 0 .. 65535. In order.
JQX_INLINE uint8x16_t PackSatI32ToI16(N128, uint8x16_t a, uint8x16_t b) {
  return vreinterpretq_u8_s16(
      vcombine_s16(vqmovn_s32(vreinterpretq_s32_u8(a)), vqmovn_s32(vreinterpretq_s32_u8(b))));
}
JQX_INLINE uint8x16_t PackSatI16ToU8(N128, uint8x16_t a, uint8x16_t b) {
  return vcombine_u8(vqmovun_s16(vreinterpretq_s16_u8(a)), vqmovun_s16(vreinterpretq_s16_u8(b)));
}
JQX_INLINE uint8x16_t PackSatI32ToU16(N128, uint8x16_t a, uint8x16_t b) {
  return AsU8(
      vcombine_u16(vqmovun_s32(vreinterpretq_s32_u8(a)), vqmovun_s32(vreinterpretq_s32_u8(b))));
}
JQX_INLINE uint8x16_t NarrowSatI16ToU8(N128 d, uint8x16_t a, uint8x16_t b) {
  return PackSatI16ToU8(d, a, b);
}

// The 8 bytes at p, each zero-extended to a 16-bit lane.
JQX_INLINE uint8x16_t LoadPromoteU8ToU16(N128, const uint8_t* p) {
  return AsU8(vmovl_u8(vld1_u8(p)));
}

// Double lanes: two of them (Set1<double> makes one).
template <class T>
JQX_INLINE float64x2_t Mul(N128, float64x2_t a, float64x2_t b) {
  static_assert(sizeof(T) == 8 && static_cast<T>(0.5) != T{0}, "Mul: double lanes");
  return vmulq_f64(a, b);
}
// a < b ? a : b per lane, as x86 takes it (b where either is not a number,
// and for zeros of either sign), which fmin does not.
template <class T>
JQX_INLINE float64x2_t Min(N128, float64x2_t a, float64x2_t b) {
  static_assert(sizeof(T) == 8 && static_cast<T>(0.5) != T{0}, "Min: double lanes here");
  return vbslq_f64(vcltq_f64(a, b), a, b);
}
// The lower two signed 32-bit lanes of v as doubles.
JQX_INLINE float64x2_t PromoteLowerI32ToF64(N128, uint8x16_t v) {
  return vcvtq_f64_s64(vmovl_s32(vget_low_s32(vreinterpretq_s32_u8(v))));
}
// The doubles truncated to signed 32-bit lanes, in the lower two lanes (the
// others 0); each must lie in the 32-bit range.
JQX_INLINE uint8x16_t TruncF64ToI32(N128, float64x2_t v) {
  return vreinterpretq_u8_s32(vcombine_s32(vmovn_s64(vcvtq_s64_f64(v)), vdup_n_s32(0)));
}

// (arithmetic ends here)

// ---------------------------------------------------------------- search
// Comparisons and reductions the scans and searches use beyond the masks
// above (the copy, compare and search family).

// NEON loads need no alignment; the name keeps the loops' promise.
JQX_INLINE uint8x16_t LoadAligned(N128, const uint8_t* p) { return vld1q_u8(p); }

// Whether every byte of the mask is set: the pairwise minima of its bytes
// fit in the low 64 bits, as for AnyTrue.
JQX_INLINE bool AllTrue(N128, uint8x16_t m) {
  return vgetq_lane_u64(AsU64(vpminq_u8(m, m)), 0) == ~uint64_t{0};
}

// The set lanes of a mask, visited from the first: four bits a lane (the
// narrowed nibbles of FirstTrue), of which the top one alone is kept, so
// dropping the lowest set bit drops a lane.
struct TrueLanes {
  uint64_t bits;
  JQX_INLINE bool Any() const { return bits != 0; }
  JQX_INLINE size_t First() const { return static_cast<size_t>(__builtin_ctzll(bits)) >> 2; }
  JQX_INLINE void DropFirst() { bits &= bits - 1; }
  // Forgets the lanes before lane k (k below the lane count).
  JQX_INLINE void DropBelow(size_t k) { bits &= ~((uint64_t{1} << (4 * k)) - 1); }
};
JQX_INLINE TrueLanes LanesOf(N128, uint8x16_t m) {
  const uint64_t nibbles = vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(AsU16(m), 4)), 0);
  return {nibbles & 0x8888888888888888ull};
}

// (search ends here)

// ---------------------------------------------------------------- bit shuffles
// Shifts across lanes, nibble tables and bit gathers (mirroring, bitwise
// combination, byte order).

// The bits of each byte in reverse order (bit 7 with bit 0, 6 with 1, ...).
JQX_INLINE uint8x16_t ReverseBitsInBytes(N128, uint8x16_t x) { return vrbitq_u8(x); }

// Group k (k < 8) of the two bytes 2k and 2k + 1 of x, each repeated eight
// times: byte j of the result is x[2k + j / 8]. Eight groups spread the 16
// bytes of a vector over eight vectors, one byte per 8-byte lane.
template <int k>
JQX_INLINE uint8x16_t SpreadBytes8(N128, uint8x16_t x) {
  static_assert(k >= 0 && k < 8, "eight groups of two bytes");
  return vcombine_u8(vdup_laneq_u8(x, 2 * k), vdup_laneq_u8(x, 2 * k + 1));
}

// (bit shuffles end here)
