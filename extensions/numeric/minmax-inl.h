// The element-wise minimum and maximum over a vector descriptor D. Included
// by minmax_x86.cpp (and the NEON entry file) inside each target's
// namespace after simd/loops-inl.h; includes nothing itself and has no
// include guard.

template <class D, class T, bool kMax, class V>
JQX_INLINE V MinMaxOf(D d, V a, V b) {
  if constexpr (kMax) {
    return Max<T>(d, a, b);
  } else {
    return Min<T>(d, a, b);
  }
}

// Vectors a step of the main loop. Below SSE4.1 the signed byte minimum and
// maximum (four instructions, through the unsigned one), the unsigned
// 16-bit ones (two or three, through the saturating difference) and the
// signed 32-bit ones (compare and select) took a tenth to a half as long
// again over 4 KiB with two vectors a step as with one, on a Zen 4 core
// where the other lane types ran slower with one (the unsigned 32-bit ones
// half as fast, the signed 32-bit ones streamed a tenth slower): one for
// those, two for the rest.
template <class D, class T, bool kStream>
constexpr size_t MinMaxStepVectors() {
  constexpr bool kSigned = static_cast<T>(-1) < T{0};
  constexpr bool kBelowSSE41 =
      D::kBytes == 16 && (D::kLevel == simd::kSSE2 || D::kLevel == simd::kSSSE3);
  constexpr bool kComposed = (sizeof(T) == 1 && kSigned) || (sizeof(T) == 2 && !kSigned) ||
                             (sizeof(T) == 4 && kSigned && !kStream);
  return kBelowSSE41 && kComposed ? 1 : 2;
}

// Two vectors a step (or one, above), then one; less than a vector goes to
// the half-width descriptor (kTail: with less than two of its vectors) and
// the last elements below 16 bytes one at a time. kStream needs dst on a
// vector boundary.
template <class D, class T, bool kMax, bool kStream, bool kTail = false>
JQX_INLINE void MinMaxLoop(D d, uint8_t* dst, const uint8_t* a, const uint8_t* b, size_t count) {
  constexpr size_t N = D::kBytes, kLanes = N / sizeof(T);
  if constexpr (!kTail && !kStream) {
    // One or two vectors: the first and the last, both read before either
    // is stored, so the bytes they share get the same values, and a dst
    // that may read ahead gets the ascending loop's result.
    const size_t bytes = count * sizeof(T);
    if (bytes >= N && bytes <= 2 * N) {
      const auto r0 = MinMaxOf<D, T, kMax>(d, LoadU(d, a), LoadU(d, b));
      const auto r1 = MinMaxOf<D, T, kMax>(d, LoadU(d, a + bytes - N), LoadU(d, b + bytes - N));
      StoreU(d, dst, r0);
      return StoreU(d, dst + bytes - N, r1);
    }
    // Up to four: the first two and the last two, the same way.
    if (bytes > 2 * N && bytes <= 4 * N) {
      const size_t t = bytes - 2 * N;
      const auto r0 = MinMaxOf<D, T, kMax>(d, LoadU(d, a), LoadU(d, b));
      const auto r1 = MinMaxOf<D, T, kMax>(d, LoadU(d, a + N), LoadU(d, b + N));
      const auto r2 = MinMaxOf<D, T, kMax>(d, LoadU(d, a + t), LoadU(d, b + t));
      const auto r3 = MinMaxOf<D, T, kMax>(d, LoadU(d, a + t + N), LoadU(d, b + t + N));
      StoreU(d, dst, r0);
      StoreU(d, dst + N, r1);
      StoreU(d, dst + t, r2);
      return StoreU(d, dst + t + N, r3);
    }
  }
  size_t i = 0;
  if constexpr (!kTail) {
    constexpr size_t kStep = MinMaxStepVectors<D, T, kStream>() * kLanes;
    for (; i + kStep <= count; i += kStep) {
      // Each result is stored before the next vector is loaded: with both
      // loads of a step ahead of both stores, 4 KiB took a fifth longer on
      // a processor whose loads and stores otherwise keep pace.
      for (size_t k = 0; k < kStep * sizeof(T); k += N) {
        const size_t o = i * sizeof(T) + k;
        const auto r = MinMaxOf<D, T, kMax>(d, LoadU(d, a + o), LoadU(d, b + o));
        Put<kStream>(d, dst + o, r);
      }
    }
    if constexpr (kStream) Fence(d);
  }
  if (i + kLanes <= count) {
    const size_t o = i * sizeof(T);
    StoreU(d, dst + o, MinMaxOf<D, T, kMax>(d, LoadU(d, a + o), LoadU(d, b + o)));
    i += kLanes;
  }
  if constexpr (N > 16) {
    const size_t o = i * sizeof(T);
    MinMaxLoop<typename D::Half, T, kMax, false, true>(typename D::Half(), dst + o, a + o, b + o,
                                                       count - i);
  } else {
    MinMaxElements<T, kMax>(dst, a, b, i, count);
  }
}

// 64-bit lanes below AVX2, short of the streamed sizes: SSE has no 64-bit
// compare, and the one built from 32-bit ones (eight instructions, then the
// select) takes half as long again over 4 KiB as a compare and a
// conditional move per element in general registers. True for X128 at the
// SSE levels only.
template <class D, class T>
constexpr bool MinMaxInWords() {
  return sizeof(T) == 8 && D::kBytes == 16 &&
         (D::kLevel == simd::kSSE2 || D::kLevel == simd::kSSSE3 || D::kLevel == simd::kSSE41);
}

// Elements [0, count) four a step, each stored before the next is read:
// any overlap gets the ascending loop's result.
template <class T, bool kMax>
JQX_INLINE void MinMaxWords(uint8_t* dst, const uint8_t* a, const uint8_t* b, size_t count) {
  constexpr size_t kStep = 4 * sizeof(T);
  size_t o = 0;
  if (count >= 4) {
    for (const size_t last = (count - 4) * sizeof(T); o <= last; o += kStep) {
      MinMaxElement<T, kMax>(dst, a, b, o);
      MinMaxElement<T, kMax>(dst, a, b, o + sizeof(T));
      MinMaxElement<T, kMax>(dst, a, b, o + 2 * sizeof(T));
      MinMaxElement<T, kMax>(dst, a, b, o + 3 * sizeof(T));
      JQX_KEEP_SCALAR(o);
    }
  }
  MinMaxElements<T, kMax>(dst, a, b, o / sizeof(T), count);
}

// Large destinations are written past the caches from their first vector
// boundary on; a destination inside a source after its start takes the
// element loop, which alone gives the ascending loop's result there.
// The long and the overlapping cases are out of line, so that the short
// ones run without their stack frames.
template <class T, bool kMax>
struct MinMaxEntry {
  static bool Run(uint8_t* dst, const uint8_t* a, const uint8_t* b, size_t whole) {
    const size_t count = whole / sizeof(T), bytes = count * sizeof(T);
    if constexpr (MinMaxInWords<D, T>()) {
      if (bytes < numeric_internal::kStreamFrom) {
        MinMaxWords<T, kMax>(dst, a, b, count);
        return true;
      }
    }
    if (!MayReadAhead(dst, a, bytes) || !MayReadAhead(dst, b, bytes)) {
      return Ascending(dst, a, b, count);
    }
    if (bytes >= numeric_internal::kStreamFrom) return Streamed(dst, a, b, count);
    MinMaxLoop<D, T, kMax, false>(D(), dst, a, b, count);
    return true;
  }

  __attribute__((noinline)) static bool Ascending(uint8_t* dst, const uint8_t* a, const uint8_t* b,
                                                  size_t count) {
    MinMaxElements<T, kMax>(dst, a, b, 0, count);
    return true;
  }

  __attribute__((noinline)) static bool Streamed(uint8_t* dst, const uint8_t* a, const uint8_t* b,
                                                 size_t count) {
    const size_t head = numeric_internal::ElementsToAlign(dst, sizeof(T), D::kBytes);
    if (head >= count) {
      MinMaxLoop<D, T, kMax, false>(D(), dst, a, b, count);
      return true;
    }
    MinMaxElements<T, kMax>(dst, a, b, 0, head);
    const size_t o = head * sizeof(T);
    MinMaxLoop<D, T, kMax, true>(D(), dst + o, a + o, b + o, count - head);
    return true;
  }
};

constexpr MinMaxKernels kKernels = MakeMinMaxKernels<MinMaxEntry>();
