// The bitwise combination over a vector descriptor D. Included by
// bitwise_x86.cpp (and an arm64 entry file) inside each target's namespace
// after simd/loops-inl.h; includes nothing itself and has no include guard.

// A member's value for the vector at i, before it is stored to d + i.
template <class D, Op op>
JQX_INLINE auto ValueAt(D d, const CombineStep<op>& step, size_t i) {
  const auto a = LoadU(d, step.s + i), b = LoadU(d, step.t + i);
  if constexpr (op == Op::kAnd) {
    return And(d, a, b);
  } else if constexpr (op == Op::kOr) {
    return Or(d, a, b);
  } else {
    return Xor(d, a, b);
  }
}
template <class D>
JQX_INLINE auto ValueAt(D d, const ExtractStep& step, size_t i) {
  return And(d, LoadU(d, step.s + i), Set1<uint8_t>(d, step.mask));
}

// One vector of a member at i, stored as the word steps store.
template <class D, class Step>
JQX_INLINE void VectorAt(D d, const Step& step, size_t i) {
  StoreU(d, step.d + i, ValueAt(d, step, i));
}
template <class D>
JQX_INLINE void VectorAt(D d, const AndBitsStep& step, size_t i) {
  const auto c =
      And(d, And(d, LoadU(d, step.s + i), LoadU(d, step.t + i)), Set1<uint8_t>(d, step.mask));
  StoreU(d, step.d + i, c);
  StoreU(d, step.s + i, AndNot(d, c, LoadU(d, step.s + i)));
  StoreU(d, step.t + i, AndNot(d, c, LoadU(d, step.t + i)));
}

// The narrower vectors of a head of h bytes, smallest first, from i on.
template <class D, class Step>
JQX_INLINE size_t HeadVectors(const Step& step, size_t h, size_t i) {
  if constexpr (D::kBytes > 16) {
    using H = typename D::Half;
    i = HeadVectors<H>(step, h, i);
    if (h & H::kBytes) {
      VectorAt(H(), step, i);
      i += H::kBytes;
    }
  }
  return i;
}

// Ranges from this long start their loops on a boundary of the destination;
// on shorter ones the head's pieces cost more than the split stores.
constexpr size_t kPeelFrom = 256;

// The bytes before `to` reaches a vector boundary, each once: the pieces of
// the word pass, then the narrower vectors. Stores that split cache lines
// halve the speed of the loops. n must be at least a vector.
template <class D, class Step>
JQX_INLINE size_t Head(D, const Step& step, const uint8_t* to) {
  static_assert(kPeelFrom >= 2 * D::kBytes, "a head leaves at least a vector");
  const size_t h = (0 - reinterpret_cast<uintptr_t>(to)) & (D::kBytes - 1);
  return HeadVectors<D>(step, h, Pieces(step, h & 15));
}

// Combine and extract over same-or-apart blocks: four vectors a step, each
// stored before the next is loaded (a tenth faster at 4 KiB than loading the
// four first), then single vectors, then the word pass.
template <class D, bool kStream, class Step>
JQX_INLINE void MapLoop(D d, const Step& step, size_t n) {
  constexpr size_t N = D::kBytes;
  if constexpr (!kStream) {
    // Up to two vectors: the narrower vectors below one, else the first and
    // the last, both computed before either is stored, so the bytes they
    // share get the same values.
    if (n <= 2 * N) {
      if (n < N) {
        if constexpr (N > 16) {
          return MapLoop<typename D::Half, false>(typename D::Half(), step, n);
        } else {
          return Words(step, 0, n);
        }
      }
      const auto first = ValueAt(d, step, 0), last = ValueAt(d, step, n - N);
      StoreU(d, step.d, first);
      return StoreU(d, step.d + n - N, last);
    }
  }
  size_t i = n >= kPeelFrom ? Head(d, step, step.d) : 0;
  // Bounded by the last start rather than by i + 4N <= n: the compiler then
  // keeps one index where it kept two, and the 16-byte loop runs a tenth
  // faster at 4 KiB.
  if (n >= 4 * N) {
    for (const size_t last = n - 4 * N; i <= last; i += 4 * N) {
      for (size_t k = 0; k < 4 * N; k += N) {
        Put<kStream>(d, step.d + i + k, ValueAt(d, step, i + k));
      }
    }
  }
  for (; i + N <= n; i += N) Put<kStream>(d, step.d + i, ValueAt(d, step, i));
  if constexpr (kStream) Fence(d);
  Words(step, i, n);
}

// One vector of AndBits at i with the mask m, stored to d, then s, then t;
// kReload reads s and t again before their stores.
template <bool kReload, bool kStream, class D, class V>
JQX_INLINE void AndBitsVector(D d, const AndBitsStep& step, V m, size_t i) {
  const auto a = LoadU(d, step.s + i), b = LoadU(d, step.t + i);
  const auto c = And(d, And(d, a, b), m);
  Put<kStream>(d, step.d + i, c);
  if constexpr (kReload) {
    StoreU(d, step.s + i, AndNot(d, c, LoadU(d, step.s + i)));
    StoreU(d, step.t + i, AndNot(d, c, LoadU(d, step.t + i)));
  } else {
    StoreU(d, step.s + i, AndNot(d, c, a));
    StoreU(d, step.t + i, AndNot(d, c, b));
  }
}

// AndBits over same-or-apart blocks, bounded by the last start as MapLoop
// is. kReload: d may be s or t (or s is t), so s and t are read again after
// each store, as the word pass does; otherwise the loaded values are used.
// 16- and 32-byte vectors go four a step, each stored to d, s and t before
// the next is loaded (a sixth faster at 4 KiB with 32-byte vectors than two a
// step with the stores grouped by block); 64-byte vectors go two a step,
// grouped, which is the faster order for them. Single vectors, then the word
// pass, take the rest.
template <class D, bool kReload, bool kStream>
JQX_INLINE void AndBitsLoop(D d, const AndBitsStep& step, size_t n) {
  constexpr size_t N = D::kBytes;
  constexpr size_t kStep = (N < 64 ? 4 : 2) * N;
  uint8_t *const s = step.s, *const t = step.t, *const o = step.d;
  const auto m = Set1<uint8_t>(d, step.mask);
  size_t i = n >= kPeelFrom ? Head(d, step, o) : 0;
  if (n >= kStep) {
    for (const size_t last = n - kStep; i <= last; i += kStep) {
      if constexpr (N < 64) {
        for (size_t k = 0; k < kStep; k += N) AndBitsVector<kReload, kStream>(d, step, m, i + k);
      } else {
        const auto a0 = LoadU(d, s + i), a1 = LoadU(d, s + i + N);
        const auto b0 = LoadU(d, t + i), b1 = LoadU(d, t + i + N);
        const auto c0 = And(d, And(d, a0, b0), m), c1 = And(d, And(d, a1, b1), m);
        Put<kStream>(d, o + i, c0);
        Put<kStream>(d, o + i + N, c1);
        if constexpr (kReload) {
          StoreU(d, s + i, AndNot(d, c0, LoadU(d, s + i)));
          StoreU(d, s + i + N, AndNot(d, c1, LoadU(d, s + i + N)));
          StoreU(d, t + i, AndNot(d, c0, LoadU(d, t + i)));
          StoreU(d, t + i + N, AndNot(d, c1, LoadU(d, t + i + N)));
        } else {
          StoreU(d, s + i, AndNot(d, c0, a0));
          StoreU(d, s + i + N, AndNot(d, c1, a1));
          StoreU(d, t + i, AndNot(d, c0, b0));
          StoreU(d, t + i + N, AndNot(d, c1, b1));
        }
      }
    }
  }
  for (; i + N <= n; i += N) AndBitsVector<kReload, kStream>(d, step, m, i);
  if constexpr (kStream) Fence(d);
  Words(step, i, n);
}

// The entries: the plan, then its loop.
template <class D, class Step>
JQX_INLINE void MapWithPlan(const Step& step, Path path, size_t n) {
  switch (path) {
    case Path::kWords:
      return Words(step, 0, n);
    case Path::kStream:
      return MapLoop<D, true>(D(), step, n);
    default:
      return MapLoop<D, false>(D(), step, n);
  }
}

template <class D, Op op>
void CombineKernel(const uint8_t* s, const uint8_t* t, uint8_t* d, size_t n) {
  MapWithPlan<D>(CombineStep<op>{s, t, d}, CombinePlan(s, t, d, n), n);
}

template <class D>
void ExtractKernel(const uint8_t* s, uint8_t* d, size_t n, uint8_t mask) {
  MapWithPlan<D>(ExtractStep{s, d, mask}, CombinePlan(s, s, d, n), n);
}

template <class D>
void AndBitsKernel(uint8_t* s, uint8_t* t, uint8_t* d, size_t n, uint8_t mask) {
  const AndBitsStep step{s, t, d, mask};
  switch (AndBitsPlan(s, t, d, n)) {
    case Path::kWords:
      return Words(step, 0, n);
    case Path::kReload:
      return AndBitsLoop<D, true, false>(D(), step, n);
    case Path::kStream:
      return AndBitsLoop<D, false, true>(D(), step, n);
    case Path::kVectors:
      return AndBitsLoop<D, false, false>(D(), step, n);
  }
}

constexpr BitwiseKernels kKernels = {
    .combine = {&CombineKernel<D, Op::kAnd>, &CombineKernel<D, Op::kOr>,
                &CombineKernel<D, Op::kXor>},
    .extract = &ExtractKernel<D>,
    .and_bits = &AndBitsKernel<D>,
};
