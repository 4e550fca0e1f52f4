// The copy around the caches over a vector descriptor D. Included by
// copy_around_x86.cpp inside each target's namespace; includes nothing itself
// and has no include guard.

// Forwards when the destination starts below the source (or the ranges are
// apart), backwards otherwise. The unaligned ends go through memmove, which
// is exact for overlaps; in the middle every step loads four vectors before
// it stores any, so a store only ever covers source bytes already read: going
// forwards with d < s, a store to d + i lands on source offsets below i + 4N;
// going backwards with d > s, on offsets at or above the step's start.
template <class D>
void MoveAround(uint8_t* d, const uint8_t* s, size_t n) {
  const D v;
  constexpr size_t N = D::kBytes, kStep = 4 * N;
  if (n < 2 * kStep) return static_cast<void>(std::memmove(d, s, n));
  if (d <= s || d >= s + n) {
    const size_t head = static_cast<size_t>(-reinterpret_cast<uintptr_t>(d) & (N - 1));
    std::memmove(d, s, head);
    size_t i = head;
    for (; n - i >= kStep; i += kStep) {
      const auto a = LoadU(v, s + i), b = LoadU(v, s + i + N);
      const auto c = LoadU(v, s + i + 2 * N), e = LoadU(v, s + i + 3 * N);
      Stream(v, d + i, a);
      Stream(v, d + i + N, b);
      Stream(v, d + i + 2 * N, c);
      Stream(v, d + i + 3 * N, e);
    }
    Fence(v);
    std::memmove(d + i, s + i, n - i);
    return;
  }
  const size_t tail = static_cast<size_t>(reinterpret_cast<uintptr_t>(d + n) & (N - 1));
  std::memmove(d + n - tail, s + n - tail, tail);
  size_t j = n - tail;
  for (; j >= kStep; j -= kStep) {
    const auto a = LoadU(v, s + j - N), b = LoadU(v, s + j - 2 * N);
    const auto c = LoadU(v, s + j - 3 * N), e = LoadU(v, s + j - 4 * N);
    Stream(v, d + j - N, a);
    Stream(v, d + j - 2 * N, b);
    Stream(v, d + j - 3 * N, c);
    Stream(v, d + j - 4 * N, e);
  }
  Fence(v);
  std::memmove(d, s, j);
}
