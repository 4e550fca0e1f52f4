// The copy around the caches over a vector descriptor D. Included by
// copy_around_x86.cpp and copy_around_neon.cpp inside each target's
// namespace after simd/loops-inl.h; includes nothing itself and has no
// include guard.

// Four vectors from s put to d, all loaded before any is stored.
template <bool kStream, class D>
JQX_INLINE void Step(D v, uint8_t* d, const uint8_t* s) {
  constexpr size_t N = D::kBytes;
  const auto a = LoadU(v, s), b = LoadU(v, s + N);
  const auto c = LoadU(v, s + 2 * N), e = LoadU(v, s + 3 * N);
  Put<kStream>(v, d, a);
  Put<kStream>(v, d + N, b);
  Put<kStream>(v, d + 2 * N, c);
  Put<kStream>(v, d + 3 * N, e);
}

// Forwards when the destination starts below the source (or the ranges are
// apart), backwards otherwise. The unaligned ends go through memmove, which
// is exact for overlaps; in the middle every step loads four vectors before
// it stores any, so a store only ever covers source bytes already read: going
// forwards with d < s, a store to d + i lands on source offsets below i + 4N;
// going backwards with d > s, on offsets at or above the step's start.
// Ranges apart are copied as two halves at once, a step of each in turn:
// memory keeps more lines in flight for two streams than for one.
template <class D>
void MoveAround(uint8_t* d, const uint8_t* s, size_t n) {
  const D v;
  constexpr size_t N = D::kBytes, kStep = 4 * N;
  if (n < 2 * kStep) return static_cast<void>(std::memmove(d, s, n));
  const bool apart = d >= s + n || s >= d + n;
  if (apart || d <= s) {
    const size_t head = static_cast<size_t>(-reinterpret_cast<uintptr_t>(d) & (N - 1));
    std::memmove(d, s, head);
    size_t i = head;
    if (apart) {
      const size_t half = (n - head) / (2 * kStep) * kStep;
      for (; i < head + half; i += kStep) {
        Step<true>(v, d + i, s + i);
        Step<true>(v, d + i + half, s + i + half);
      }
      i += half;
    }
    for (; n - i >= kStep; i += kStep) Step<true>(v, d + i, s + i);
    Fence(v);
    std::memmove(d + i, s + i, n - i);
    return;
  }
  const size_t tail = static_cast<size_t>(reinterpret_cast<uintptr_t>(d + n) & (N - 1));
  std::memmove(d + n - tail, s + n - tail, tail);
  size_t j = n - tail;
  for (; j >= kStep; j -= kStep) Step<true>(v, d + j - kStep, s + j - kStep);
  Fence(v);
  std::memmove(d, s, j);
}

// Two vectors from s put to d through the caches, each loaded and then stored
// before the next: upwards, or downwards when kDown. A store then only ever
// covers source bytes already read while the copy goes upwards with d below s
// or downwards with d above it. In this order a core that stores two 32-byte
// vectors a cycle keeps both stores busy; four loads followed by four stores
// (Step) leave it at about three quarters of that.
template <bool kDown, class D>
JQX_INLINE void StepInTurn(D v, uint8_t* d, const uint8_t* s) {
  constexpr size_t N = D::kBytes;
  if constexpr (kDown) {
    StoreU(v, d + N, LoadU(v, s + N));
    StoreU(v, d, LoadU(v, s));
  } else {
    StoreU(v, d, LoadU(v, s));
    StoreU(v, d + N, LoadU(v, s + N));
  }
}

// memmove through the caches with the level's own vectors, for n of at least
// eight vectors (shorter ones go to memmove). The first and the last vector
// are loaded before anything is stored and stored last; the middle goes two
// vectors at a time to aligned destinations (StepInTurn), forwards when the
// destination starts below the source (or the ranges are apart), backwards
// otherwise.
template <class D>
void MoveCached(uint8_t* d, const uint8_t* s, size_t n) {
  const D v;
  constexpr size_t N = D::kBytes, kStep = 4 * N;
  if (n < 2 * kStep) return static_cast<void>(std::memmove(d, s, n));
  const auto first = LoadU(v, s), last = LoadU(v, s + n - N);
  if (d <= s || d >= s + n) {
    size_t i = N - (reinterpret_cast<uintptr_t>(d) & (N - 1));
    for (; i + 2 * N <= n - N; i += 2 * N) StepInTurn<false>(v, d + i, s + i);
    for (; i < n - N; i += N) StoreU(v, d + i, LoadU(v, s + i));
  } else {
    size_t j = n - (reinterpret_cast<uintptr_t>(d + n) & (N - 1));
    for (; j >= 3 * N; j -= 2 * N) StepInTurn<true>(v, d + j - 2 * N, s + j - 2 * N);
    while (j > N) {
      j -= N;
      StoreU(v, d + j, LoadU(v, s + j));
    }
  }
  StoreU(v, d, first);
  StoreU(v, d + n - N, last);
}

// memset with the level's own vectors, for n of at least two steps (shorter
// ones go to memset): the first and the last vector unaligned, the middle
// four aligned vectors a step, streamed past the caches when kStream.
template <bool kStream, class D>
JQX_INLINE void FillInSteps(uint8_t* d, uint8_t b, size_t n) {
  const D v;
  constexpr size_t N = D::kBytes, kStep = 4 * N;
  if (n < 2 * kStep) return static_cast<void>(std::memset(d, b, n));
  const auto x = Set1<uint8_t>(v, b);
  StoreU(v, d, x);
  size_t i = N - (reinterpret_cast<uintptr_t>(d) & (N - 1));
  for (; n - N - i >= kStep; i += kStep) {
    Put<kStream>(v, d + i, x);
    Put<kStream>(v, d + i + N, x);
    Put<kStream>(v, d + i + 2 * N, x);
    Put<kStream>(v, d + i + 3 * N, x);
  }
  if constexpr (kStream) Fence(v);
  for (; i < n - N; i += N) StoreU(v, d + i, x);
  StoreU(v, d + n - N, x);
}

template <class D>
void FillCached(uint8_t* d, uint8_t b, size_t n) {
  FillInSteps<false, D>(d, b, n);
}

// memset past the caches, for the head of fills larger than the largest
// cache.
template <class D>
void FillAround(uint8_t* d, uint8_t b, size_t n) {
  FillInSteps<true, D>(d, b, n);
}
