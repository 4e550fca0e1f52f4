// The invert over a vector descriptor D. Included by fill_swap_x86.cpp and
// fill_swap_neon.cpp inside each target's namespace after simd/loops-inl.h,
// whose in-place map it uses; includes nothing itself and has no include
// guard.

// Every byte complemented in place; below one vector the half-width
// descriptor or the word loop.
template <class D>
void Invert(uint8_t* p, size_t n) {
  if (n < D::kBytes) {
    if constexpr (D::kBytes > 16) {
      return Invert<typename D::Half>(p, n);
    } else {
      return InvertPortable(p, n);
    }
  }
  MapInPlace<2>(D(), p, n, 1, [](auto e, auto v) { return Not(e, v); });
}

constexpr FillSwapKernels kKernels = {.invert = &Invert<D>};
