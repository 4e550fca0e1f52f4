// The copy around the caches over a vector descriptor D. Included by
// copy_around_x86.cpp inside each target's namespace; includes nothing itself
// and has no include guard.

// Four vectors from s streamed to d, all loaded before any is stored.
template <class D>
JQX_INLINE void StreamStep(D v, uint8_t* d, const uint8_t* s) {
  constexpr size_t N = D::kBytes;
  const auto a = LoadU(v, s), b = LoadU(v, s + N);
  const auto c = LoadU(v, s + 2 * N), e = LoadU(v, s + 3 * N);
  Stream(v, d, a);
  Stream(v, d + N, b);
  Stream(v, d + 2 * N, c);
  Stream(v, d + 3 * N, e);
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
        StreamStep(v, d + i, s + i);
        StreamStep(v, d + i + half, s + i + half);
      }
      i += half;
    }
    for (; n - i >= kStep; i += kStep) StreamStep(v, d + i, s + i);
    Fence(v);
    std::memmove(d + i, s + i, n - i);
    return;
  }
  const size_t tail = static_cast<size_t>(reinterpret_cast<uintptr_t>(d + n) & (N - 1));
  std::memmove(d + n - tail, s + n - tail, tail);
  size_t j = n - tail;
  for (; j >= kStep; j -= kStep) StreamStep(v, d + j - kStep, s + j - kStep);
  Fence(v);
  std::memmove(d, s, j);
}
