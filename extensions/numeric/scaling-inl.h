// Scaling 16-bit elements through doubles and bytes by a fixed-point plan,
// over a vector descriptor D. Included by scaling_x86.cpp (and the NEON entry
// file) inside each target's namespace after <type_traits>; includes nothing
// itself and has no include guard.

// The block of a descriptor: its half where it has one, else itself.
template <class E, class = void>
struct BlockOf {
  using type = E;
};
template <class E>
struct BlockOf<E, std::void_t<typename E::Half>> {
  using type = typename E::Half;
};

// The descriptor whose double lanes the 16-bit loop converts through: D, or
// the one an entry file declares for D by a DoublesFor overload of its own
// (at AVX-512, eight doubles a step from a 32-byte block).
template <class E>
E DoublesFor(E);
using F = decltype(DoublesFor(D()));
// The byte loops and the table stay on vectors of at most 32 bytes; B is
// their 16-byte block.
using D8 = std::conditional_t<(D::kBytes > 32), typename BlockOf<D>::type, D>;
using B = typename BlockOf<D8>::type;

// Per block, the 32-bit lanes of a, then of b, saturated to 16 bits, for
// blocks of 16 bytes (an entry file may add wider ones).
template <class E, class V>
JQX_INLINE V PackBlocksI32ToU16(E e, V a, V b) {
  return PackSatI32ToU16(e, a, b);
}

// ---------------------------------------------------------------- 16 bits

// The 16-bit lanes of x, a block of G (16 bytes, or 32 at AVX-512), scaled by
// f, truncated (and with kSaturate at most `top`). G's doubles take two, four
// or eight lanes a step.
template <bool kSaturate, class G, class VB, class VF>
JQX_INLINE VB Scale16Block(G g, VB x, VF f, VF top) {
  using Block = typename BlockOf<G>::type;
  const Block b;
  const auto part = [&](VB q) {
    VF v = Mul<double>(g, PromoteLowerI32ToF64(g, q), f);
    if constexpr (kSaturate) v = Min<double>(g, v, top);
    return TruncF64ToI32(g, v);
  };
  const VB lo = InterleaveLower<uint16_t>(b, x, Zero(b)),
           hi = InterleaveUpper<uint16_t>(b, x, Zero(b));
  if constexpr (G::kBytes / 8 == Block::kBytes / 4) {
    // A step takes the four 32-bit lanes of each 16-byte block of lo or hi.
    return PackBlocksI32ToU16(b, part(lo), part(hi));
  } else {
    const VB r0 =
        InterleaveLower<uint64_t>(b, part(lo), part(InterleaveUpper<uint64_t>(b, lo, lo)));
    const VB r1 =
        InterleaveLower<uint64_t>(b, part(hi), part(InterleaveUpper<uint64_t>(b, hi, hi)));
    return PackSatI32ToU16(b, r0, r1);
  }
}

// In place from a block of elements on, the rest one at a time.
template <bool kSaturate, bool kThreshold>
void Scale16(uint8_t* p, size_t count, double factor, uint16_t over) {
  using G = typename BlockOf<F>::type;
  const F g;
  const G b;
  if (count < G::kBytes / 2) return Scale16Tail<kSaturate, kThreshold>(p, 0, count, factor, over);
  const auto f = Set1<double>(g, factor), top = Set1<double>(g, 65535.0);
  const auto vover = Set1<uint16_t>(b, over);
  MapInPlace(b, p, 2 * count, 2, [=](G e, auto x) {
    const auto r = Scale16Block<kSaturate>(g, x, f, top);
    if constexpr (kThreshold) {
      return IfThenElse(e, Le<uint16_t>(e, x, vover), x, r);
    } else {
      return r;
    }
  });
}

// Sixteen entries a step.
void BuildTable(double factor, uint8_t table[256]) {
  const D8 d;
  const B b;
  const auto f = Set1<double>(d, factor), top = Set1<double>(d, 255.0);
  static constexpr uint16_t kSteps[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  const auto step = LoadU(b, reinterpret_cast<const uint8_t*>(kSteps));
  for (unsigned v0 = 0; v0 < 256; v0 += 16) {
    const auto x0 = Add<uint16_t>(b, Set1<uint16_t>(b, static_cast<uint16_t>(v0)), step);
    const auto x1 = Add<uint16_t>(b, Set1<uint16_t>(b, static_cast<uint16_t>(v0 + 8)), step);
    StoreU(b, table + v0,
           PackSatI16ToU8(b, Scale16Block<true>(d, x0, f, top), Scale16Block<true>(d, x1, f, top)));
  }
}

// ---------------------------------------------------------------- 8 bits

// Each byte by the table's rule for itself, sixteen a step, through the same
// arithmetic as BuildTable; below 16 bytes one at a time.
template <bool kThreshold>
void ScaleBytes(uint8_t* p, size_t n, double factor, uint8_t over) {
  const D8 d;
  const B b;
  if (n < B::kBytes) return ScaleBytesTail<kThreshold>(p, 0, n, factor, over);
  const auto f = Set1<double>(d, factor), top = Set1<double>(d, 255.0);
  [[maybe_unused]] const auto over1 = Set1<uint8_t>(b, static_cast<uint8_t>(over + 1));
  MapInPlace(b, p, n, 1, [=](B e, auto v) {
    const auto r =
        PackSatI16ToU8(e, Scale16Block<true>(d, InterleaveLower<uint8_t>(e, v, Zero(e)), f, top),
                       Scale16Block<true>(d, InterleaveUpper<uint8_t>(e, v, Zero(e)), f, top));
    if constexpr (kThreshold) {
      return IfThenElse(e, Le<uint8_t>(e, over1, v), r, v);
    } else {
      return r;
    }
  });
}

// Each byte b widened to 16 bits, paired as (b << 7, b), multiplied and
// shifted in 32 bits, packed back with saturation at 255. The unpacks and
// packs work within blocks and undo each other, so the bytes come back in
// order. The in-place map takes ranges of a vector or more; less goes to the
// half-width descriptor, and below 16 bytes a byte at a time.
template <bool kThreshold, class E>
JQX_INLINE void ApplyIn(E d, uint8_t* p, size_t n, const BytePlan& plan, uint8_t over) {
  if constexpr (E::kBytes > 16) {
    if (n < E::kBytes) return ApplyIn<kThreshold>(typename E::Half(), p, n, plan, over);
  }
  using V = decltype(Zero(d));
  const V pair = Set1<uint32_t>(d, static_cast<uint32_t>(MaddPair(plan.multiplier)));
  const V over1 = Set1<uint8_t>(d, static_cast<uint8_t>(over + 1));
  const unsigned shift = plan.shift;
  // The patches are broadcast from the plan where they are used: their
  // number is known only at run time, and vectors kept for them would live
  // in a realigned frame.
  const auto op = [&](E e, V v) {
    const auto products = [&](V w) {
      const V w7 = ShiftLeft<uint16_t, 7>(e, w);
      const V lo = ShiftRightBy<uint32_t>(
          e, MulAddPairsI16ToI32(e, InterleaveLower<uint16_t>(e, w7, w), pair), shift);
      const V hi = ShiftRightBy<uint32_t>(
          e, MulAddPairsI16ToI32(e, InterleaveUpper<uint16_t>(e, w7, w), pair), shift);
      return PackSatI32ToI16(e, lo, hi);  // saturates at 32767, then the byte pack at 255
    };
    V r = PackSatI16ToU8(e, products(InterleaveLower<uint8_t>(e, v, Zero(e))),
                         products(InterleaveUpper<uint8_t>(e, v, Zero(e))));
    for (int k = 0; k < plan.patches; ++k) {
      r = IfThenElse(e, Eq<uint8_t>(e, v, Set1<uint8_t>(e, plan.patch_at[k])),
                     Set1<uint8_t>(e, plan.patch_value[k]), r);
    }
    if constexpr (kThreshold) r = IfThenElse(e, Le<uint8_t>(e, over1, v), r, v);
    return r;
  };
  if (n >= E::kBytes) return MapInPlace(d, p, n, 1, op);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t v = p[i];
    if (!kThreshold || v > over) {
      const uint64_t h = (uint64_t{v} * plan.multiplier) >> shift;
      uint8_t r = h > 255 ? uint8_t{255} : static_cast<uint8_t>(h);
      for (int k = 0; k < plan.patches; ++k) {
        if (v == plan.patch_at[k]) r = plan.patch_value[k];
      }
      p[i] = r;
    }
    JQX_KEEP_SCALAR(i);
  }
}

template <bool kThreshold>
void Apply(uint8_t* p, size_t n, const BytePlan& plan, uint8_t over) {
  ApplyIn<kThreshold>(D8(), p, n, plan, over);
}

constexpr ScalingKernels kKernels = {
    .scale16 = {{&Scale16<false, false>, &Scale16<false, true>},
                {&Scale16<true, false>, &Scale16<true, true>}},
    .build_table = &BuildTable,
    .apply = {&Apply<false>, &Apply<true>},
    .direct = {&ScaleBytes<false>, &ScaleBytes<true>},
    .plans = true,
};
