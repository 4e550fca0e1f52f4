// Narrowing 16-bit samples by a divider and widening bytes by a multiplier,
// over a vector descriptor D. Included by sample_width_x86.cpp (and the NEON
// entry file) inside each target's namespace after simd/loops-inl.h;
// includes nothing itself and has no include guard.

// The quotients of the 16-bit lanes of x; `mul` holds the divider's
// multiplier in every lane, `post` its shift as a multiplier, for
// descriptors whose shift by a count is slow. 16-byte vectors shift by the
// count all the same: in the one-vector loop below the shift took 39 ns for
// 2048 samples by 256 on the development machine, the multiply 48-53. A power
// of two on 64-byte vectors shifts every lane by its own count (15 against
// 16.4 ns for 2048 samples by 16).
template <Divider::Kind K, class D, class V>
JQX_INLINE V Quotients(D d, V x, V mul, V post, unsigned shift) {
  constexpr bool kShiftByCount = D::kFastShiftByCount || D::kBytes == 16;
  if constexpr (K == Divider::kKeep) {
    return x;
  } else if constexpr (K == Divider::kHighByte) {
    return ShiftRight<uint16_t, 8>(d, x);
  } else if constexpr (K == Divider::kShift && D::kBytes == 64) {
    return _mm512_srlv_epi16(x, Set1<uint16_t>(d, static_cast<uint16_t>(shift)));
  } else if constexpr (K == Divider::kShift && kShiftByCount) {
    return ShiftRightBy<uint16_t>(d, x, shift);
  } else if constexpr (K == Divider::kShift) {
    return MulHigh<uint16_t>(d, x, post);
  } else if constexpr (K == Divider::kBy257) {
    return ShiftRight<uint16_t, 8>(d, MulHigh<uint16_t>(d, x, mul));
  } else {
    const V t = MulHigh<uint16_t>(d, x, mul);
    const V q = Add<uint16_t>(d, t, ShiftRight<uint16_t, 1>(d, Sub<uint16_t>(d, x, t)));
    if constexpr (kShiftByCount) {
      return ShiftRightBy<uint16_t>(d, q, shift);
    } else {
      return MulHigh<uint16_t>(d, q, post);
    }
  }
}

// The even bytes of 128 bytes, and the odd ones, as indices into a pair of
// 64-byte vectors.
template <unsigned kFirst>
struct EveryOtherByte {
  alignas(64) static constexpr uint8_t kAt[64] = {
      kFirst + 0,   kFirst + 2,   kFirst + 4,   kFirst + 6,   kFirst + 8,   kFirst + 10,
      kFirst + 12,  kFirst + 14,  kFirst + 16,  kFirst + 18,  kFirst + 20,  kFirst + 22,
      kFirst + 24,  kFirst + 26,  kFirst + 28,  kFirst + 30,  kFirst + 32,  kFirst + 34,
      kFirst + 36,  kFirst + 38,  kFirst + 40,  kFirst + 42,  kFirst + 44,  kFirst + 46,
      kFirst + 48,  kFirst + 50,  kFirst + 52,  kFirst + 54,  kFirst + 56,  kFirst + 58,
      kFirst + 60,  kFirst + 62,  kFirst + 64,  kFirst + 66,  kFirst + 68,  kFirst + 70,
      kFirst + 72,  kFirst + 74,  kFirst + 76,  kFirst + 78,  kFirst + 80,  kFirst + 82,
      kFirst + 84,  kFirst + 86,  kFirst + 88,  kFirst + 90,  kFirst + 92,  kFirst + 94,
      kFirst + 96,  kFirst + 98,  kFirst + 100, kFirst + 102, kFirst + 104, kFirst + 106,
      kFirst + 108, kFirst + 110, kFirst + 112, kFirst + 114, kFirst + 116, kFirst + 118,
      kFirst + 120, kFirst + 122, kFirst + 124, kFirst + 126};
};

// Bytes kFirst, kFirst + 2, ... of the 16-bit lanes of a, then of b, in
// order: one two-source byte permutation on 64-byte vectors.
template <unsigned kFirst, class D, class V>
JQX_INLINE V EveryOther(D d, V a, V b) {
  return _mm512_permutex2var_epi8(a, LoadU(d, EveryOtherByte<kFirst>::kAt), b);
}

// One vector of bytes from the 2 * kBytes bytes of samples at s: the low
// bytes of the quotients (with kMask those may exceed a byte). 64-byte
// vectors take them by one byte permutation, which needs no mask, and take
// the high bytes of the samples for 256 and of the multiply for 257; the
// others pack with saturation.
template <Divider::Kind K, bool kMask, class D, class V>
JQX_INLINE V NarrowVector(D d, const uint8_t* s, V mul, V post, V low, unsigned shift) {
  if constexpr (D::kBytes == 64 && K == Divider::kHighByte) {
    return EveryOther<1>(d, LoadU(d, s), LoadU(d, s + D::kBytes));
  } else if constexpr (D::kBytes == 64 && K == Divider::kBy257) {
    return EveryOther<1>(d, MulHigh<uint16_t>(d, LoadU(d, s), mul),
                         MulHigh<uint16_t>(d, LoadU(d, s + D::kBytes), mul));
  } else {
    const V a = Quotients<K>(d, LoadU(d, s), mul, post, shift);
    const V b = Quotients<K>(d, LoadU(d, s + D::kBytes), mul, post, shift);
    if constexpr (D::kBytes == 64) {
      return EveryOther<0>(d, a, b);
    } else if constexpr (kMask) {
      return NarrowSatI16ToU8(d, And(d, a, low), And(d, b, low));
    } else {
      return NarrowSatI16ToU8(d, a, b);
    }
  }
}

// A vector of bytes a step (streamed: two, then one); less than a vector goes
// to the half-width descriptor (kTail: with less than two of its vectors) and
// the last samples below 16 one at a time. One or two vectors are the first
// and the last, both read before either is stored. kStream needs dst on a
// vector boundary. The cached loop takes one vector a step: its body then
// stays as short as the plain loop's, and the two-vector body ran 1.35-1.4x
// slower at every width on the development machine.
template <Divider::Kind K, bool kMask, bool kStream, class D, bool kTail = false>
JQX_INLINE void NarrowLoop(D d, const uint8_t* src, uint8_t* dst, size_t count, const Divider& dv) {
  constexpr size_t N = D::kBytes;
  const auto mul = Set1<uint16_t>(d, VectorMultiplier(dv));
  const auto post = Set1<uint16_t>(d, dv.post);
  const auto low = Set1<uint16_t>(d, 0x00FF);
  // A copy the stores cannot alias, so it stays in a register.
  const unsigned shift = dv.shift;
  if constexpr (!kTail && !kStream) {
    if (count >= N && count <= 2 * N) {
      const auto first = NarrowVector<K, kMask>(d, src, mul, post, low, shift);
      const auto last = NarrowVector<K, kMask>(d, src + 2 * (count - N), mul, post, low, shift);
      StoreU(d, dst, first);
      return StoreU(d, dst + count - N, last);
    }
  }
  size_t i = 0;
  if constexpr (kStream) {
    for (; i + 2 * N <= count; i += 2 * N) {
      const auto r0 = NarrowVector<K, kMask>(d, src + 2 * i, mul, post, low, shift);
      const auto r1 = NarrowVector<K, kMask>(d, src + 2 * i + 2 * N, mul, post, low, shift);
      Stream(d, dst + i, r0);
      Stream(d, dst + i + N, r1);
    }
    Fence(d);
  } else if constexpr (N == 64 && K == Divider::kHighByte) {
    // The high bytes are one permutation a vector: two a step keep the
    // loop's own instructions from deciding its speed (12.8 against 13.8 ns
    // for 2048 samples on the development machine).
    for (; i + 2 * N <= count; i += 2 * N) {
      const auto r0 = NarrowVector<K, kMask>(d, src + 2 * i, mul, post, low, shift);
      const auto r1 = NarrowVector<K, kMask>(d, src + 2 * i + 2 * N, mul, post, low, shift);
      StoreU(d, dst + i, r0);
      StoreU(d, dst + i + N, r1);
    }
  }
  for (; i + N <= count; i += N) {
    StoreU(d, dst + i, NarrowVector<K, kMask>(d, src + 2 * i, mul, post, low, shift));
  }
  if constexpr (N > 16) {
    NarrowLoop<K, kMask, false, typename D::Half, true>(typename D::Half(), src + 2 * i, dst + i,
                                                        count - i, dv);
  } else {
    NarrowTail<K>(src, dst, i, count, dv);
  }
}

template <Divider::Kind K, bool kMask>
void Narrow(const uint8_t* src, uint8_t* dst, size_t count, PackedDivider packed) {
  const Divider dv = Unpack<K>(packed);
  if constexpr (K == Divider::kShift) {
    if (dv.shift == 0) return Narrow<Divider::kKeep, kMask>(src, dst, count, packed);
    if (dv.shift == 8) return Narrow<Divider::kHighByte, kMask>(src, dst, count, packed);
  }
  if (count >= numeric_internal::kStreamFrom) {
    const size_t head = numeric_internal::ElementsToAlign(dst, 1, D::kBytes);
    NarrowTail<K>(src, dst, 0, head, dv);
    return NarrowLoop<K, kMask, true>(D(), src + 2 * head, dst + head, count - head, dv);
  }
  NarrowLoop<K, kMask, false>(D(), src, dst, count, dv);
}

// Four vectors of samples a step, then one; less than a vector goes to the
// half-width descriptor or the sample loop. One or two vectors are the first
// and the last, both read before either is stored.
template <bool kStream, class D, bool kTail = false>
JQX_INLINE void WidenLoop(D d, const uint8_t* src, uint8_t* dst, size_t count, uint16_t m) {
  constexpr size_t N = D::kBytes, kSamples = N / 2;
  const auto mul = Set1<uint16_t>(d, m);
  if constexpr (!kStream) {
    if (count >= kSamples && count <= 2 * kSamples) {
      const auto first = MulLo<uint16_t>(d, LoadPromoteU8ToU16(d, src), mul);
      const auto last = MulLo<uint16_t>(d, LoadPromoteU8ToU16(d, src + count - kSamples), mul);
      StoreU(d, dst, first);
      return StoreU(d, dst + 2 * (count - kSamples), last);
    }
  }
  size_t i = 0;
  for (; !kTail && i + 4 * kSamples <= count; i += 4 * kSamples) {
    const uint8_t* s = src + i;
    uint8_t* o = dst + 2 * i;
    const auto r0 = MulLo<uint16_t>(d, LoadPromoteU8ToU16(d, s), mul);
    const auto r1 = MulLo<uint16_t>(d, LoadPromoteU8ToU16(d, s + kSamples), mul);
    const auto r2 = MulLo<uint16_t>(d, LoadPromoteU8ToU16(d, s + 2 * kSamples), mul);
    const auto r3 = MulLo<uint16_t>(d, LoadPromoteU8ToU16(d, s + 3 * kSamples), mul);
    Put<kStream>(d, o, r0);
    Put<kStream>(d, o + N, r1);
    Put<kStream>(d, o + 2 * N, r2);
    Put<kStream>(d, o + 3 * N, r3);
  }
  if constexpr (kStream) Fence(d);
  for (; !kTail && i + kSamples <= count; i += kSamples) {
    StoreU(d, dst + 2 * i, MulLo<uint16_t>(d, LoadPromoteU8ToU16(d, src + i), mul));
  }
  if constexpr (N > 16) {
    WidenLoop<false, typename D::Half, true>(typename D::Half(), src + i, dst + 2 * i, count - i,
                                             m);
  } else {
    WidenTail(src, dst, i, count, m);
  }
}

void Widen(const uint8_t* src, uint8_t* dst, size_t count, uint16_t m) {
  const size_t head = numeric_internal::ElementsToAlign(dst, 2, D::kBytes);
  if (2 * count >= numeric_internal::kStreamFrom && head < count) {
    WidenTail(src, dst, 0, head, m);
    return WidenLoop<true>(D(), src + head, dst + 2 * head, count - head, m);
  }
  WidenLoop<false>(D(), src, dst, count, m);
}

constexpr SampleWidthKernels kKernels = {
    .narrow = {{&Narrow<Divider::kShift, false>, &Narrow<Divider::kShift, true>},
               {&Narrow<Divider::kBy257, false>, &Narrow<Divider::kBy257, true>},
               {&Narrow<Divider::kMagic, false>, &Narrow<Divider::kMagic, true>}},
    .widen = &Widen,
};
