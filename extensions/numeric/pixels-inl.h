// The colour key and the channel sums over a vector descriptor D, a pixel in
// each 32-bit lane. Included by pixels_x86.cpp (and the NEON entry file)
// inside each target's namespace; includes nothing itself and has no include
// guard.

// A byte is inside its channel's range when neither lo - b nor b - hi
// saturates above 0; a pixel matches when its lane of those excesses is all
// zero. The in-place map takes ranges of a vector or more; less goes to the
// half-width descriptor or the portable loop.
template <class D>
JQX_INLINE void ReplaceKeyIn(D d, uint8_t* p, size_t n, const uint8_t lo[4], const uint8_t hi[4],
                             const uint8_t dest[4]) {
  if (4 * n < D::kBytes) {
    if constexpr (D::kBytes > 16) {
      return ReplaceKeyIn(typename D::Half(), p, n, lo, hi, dest);
    } else {
      return ReplaceKeyPortable(p, n, lo, hi, dest);
    }
  }
  const auto vlo = Set1<uint32_t>(d, simd::Load32(lo)), vhi = Set1<uint32_t>(d, simd::Load32(hi));
  const auto vdest = Set1<uint32_t>(d, simd::Load32(dest));
  MapInPlace(d, p, 4 * n, 4, [vlo, vhi, vdest](D e, auto v) {
    const auto out = Or(e, SubSat<uint8_t>(e, vlo, v), SubSat<uint8_t>(e, v, vhi));
    return IfThenElse(e, Eq<uint32_t>(e, out, Zero(e)), vdest, v);
  });
}

void ReplaceKey(uint8_t* p, size_t n, const uint8_t lo[4], const uint8_t hi[4],
                const uint8_t dest[4]) {
  ReplaceKeyIn(D(), p, n, lo, hi, dest);
}

// In 16-bit lanes: the even bytes plus the odd ones (byte 3 masked off for
// the three-channel sum) give b0+b1 in the low and b2+b3 in the high half of
// each pixel; adding the low half into the high one leaves the sum there,
// where byte_max - sum is clamped to 0 .. 255 and shifted up into byte 3.
// Less than a vector goes to the half-width descriptor, and the up to three
// pixels below 16 bytes one at a time.
template <bool kWithSum0, class D>
JQX_INLINE void FourthFromSumIn(D d, uint8_t* p, size_t n, bool with_byte3, int16_t byte_max) {
  if constexpr (D::kBytes > 16) {
    if (4 * n < D::kBytes) {
      return FourthFromSumIn<kWithSum0>(typename D::Half(), p, n, with_byte3, byte_max);
    }
  }
  const auto even = Set1<uint32_t>(d, 0x00FF00FF),
             odd = Set1<uint32_t>(d, with_byte3 ? 0x00FF00FF : 0x000000FF);
  const auto keep = Set1<uint32_t>(d, 0x00FFFFFF), top = Set1<uint32_t>(d, 0xFF000000u);
  const auto max = Set1<uint16_t>(d, static_cast<uint16_t>(byte_max)),
             ceiling = Set1<uint16_t>(d, 255);
  const auto op = [=](D e, auto v) {
    const auto t = Add<uint16_t>(e, And(e, v, even), And(e, ShiftRight<uint16_t, 8>(e, v), odd));
    const auto s = Add<uint16_t>(e, t, ShiftLeft<uint32_t, 16>(e, t));
    auto r = Min<int16_t>(e, Max<int16_t>(e, Sub<uint16_t>(e, max, s), Zero(e)), ceiling);
    if constexpr (kWithSum0) r = AndNot(e, Eq<uint16_t>(e, s, Zero(e)), r);
    return Or(e, And(e, v, keep), And(e, ShiftLeft<uint16_t, 8>(e, r), top));
  };
  if (4 * n >= D::kBytes) return MapInPlace(d, p, 4 * n, 4, op);
  for (size_t i = 0; i < n; ++i) {
    uint8_t* const q = p + 4 * i;
    const int sum = q[0] + q[1] + q[2] + (with_byte3 ? q[3] : 0);
    const int v = byte_max - sum;
    q[3] = static_cast<uint8_t>(kWithSum0 && sum == 0 ? 0 : v < 0 ? 0 : v > 255 ? 255 : v);
    JQX_KEEP_SCALAR(i);
  }
}

void FourthFromSum(uint8_t* p, size_t n, bool with_byte3, int64_t byte_max, bool with_sum0) {
  if (with_sum0) return FourthFromSumIn<true>(D(), p, n, with_byte3, ClampByteMax(byte_max));
  FourthFromSumIn<false>(D(), p, n, with_byte3, ClampByteMax(byte_max));
}

constexpr PixelKernels kKernels = {.replace_key = &ReplaceKey, .fourth_from_sum = &FourthFromSum};
