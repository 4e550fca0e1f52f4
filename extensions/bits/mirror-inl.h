// Mirroring bits in bytes and expanding bits into bytes over a vector
// descriptor D. Included by mirror_x86.cpp (and an arm64 entry file) inside
// each target's namespace after <utility> and simd/loops-inl.h; includes
// nothing itself and has no include guard.

// Less than a vector goes to the half-width descriptor or the word steps.
template <class D>
void MirrorBitsInBytesKernel(uint8_t* p, size_t n) {
  if (n < D::kBytes) {
    if constexpr (D::kBytes > 16) {
      return MirrorBitsInBytesKernel<typename D::Half>(p, n);
    } else {
      return MirrorShort(p, n);
    }
  }
  MapInPlace(D(), p, n, 1, [](auto e, auto v) { return ReverseBitsInBytes(e, v); });
}

// The output bytes of one source byte lie in one 8-byte lane; each lane tests
// one bit per byte (bit 7 - j in byte j) and picks low or high.
template <class D, class V>
JQX_INLINE V ExpandLanes(D d, V spread, V bits, V low, V flip) {
  return Xor(d, low, And(d, Eq<uint8_t>(d, And(d, spread, bits), bits), flip));
}

// 16 source bytes to 128 output bytes: the groups of SpreadBytes8, one vector
// each.
template <bool kStream, class D, class V, size_t... k>
JQX_INLINE void Expand16(D d, V x, uint8_t* out, V bits, V low, V flip, std::index_sequence<k...>) {
  (Put<kStream>(d, out + k * D::kBytes,
                ExpandLanes(d, SpreadBytes8<static_cast<int>(k)>(d, x), bits, low, flip)),
   ...);
}

// 16 source bytes a step, then the portable form for the rest: a call, since
// the word loop inlined here is widened by the compiler into a vector loop
// whose set-up costs more than the few bytes left.
template <class D, bool kStream>
JQX_INLINE void ExpandLoop(D d, const uint8_t* s, size_t n, uint8_t* out, uint8_t low,
                           uint8_t high) {
  using V = typename D::V;
  const V bits = Set1<uint64_t>(d, 0x0102040810204080ull), lo = Set1<uint8_t>(d, low);
  const V flip = Set1<uint8_t>(d, static_cast<uint8_t>(low ^ high));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Expand16<kStream>(d, LoadDup128(d, s + i), out + 8 * i, bits, lo, flip,
                      std::make_index_sequence<128 / D::kBytes>());
  }
  if constexpr (kStream) Fence(d);
  ExpandBitsPortable(s + i, n - i, out + 8 * i, low, high);
}

// Outputs of 8 MiB and more are written with streaming stores, past the
// caches: they are not read back soon, and regular stores would first read
// every line they fill. Those stores need vector-aligned addresses: a few
// source bytes first bring an output on a multiple of 8 there.
template <class D>
void ExpandKernel(const uint8_t* s, size_t n, uint8_t* out, uint8_t low, uint8_t high) {
  constexpr size_t kStreamBytes = size_t{8} << 20, N = D::kBytes;
  const auto at = reinterpret_cast<uintptr_t>(out);
  if (n >= kStreamBytes / 8 && at % 8 == 0) {
    const size_t head = ((N - at % N) % N) / 8;
    ExpandShort(s, head, out, low, high);
    return ExpandLoop<D, true>(D(), s + head, n - head, out + 8 * head, low, high);
  }
  ExpandLoop<D, false>(D(), s, n, out, low, high);
}

// The expansion's lane spread is at most 32 bytes wide: a wider descriptor
// runs it at its half width.
template <class E>
constexpr auto ExpandEntry() {
  if constexpr (E::kBytes > 32) {
    return &ExpandKernel<typename E::Half>;
  } else {
    return &ExpandKernel<E>;
  }
}

constexpr MirrorKernels kKernels = {
    .bits_in_bytes = &MirrorBitsInBytesKernel<D>,
    .expand = ExpandEntry<D>(),
};
