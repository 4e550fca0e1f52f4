// Kernels behind the bitwise combination of whole blocks. Each gives the
// byte-wise result when its blocks are the same or apart; when a block
// partially overlaps another, the result is that of one ascending pass over
// n / 8 words of 64 bits followed by the n % 8 remaining bytes. No host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "simd/dispatch.h"
#include "simd/level.h"
#include "simd/target.h"

namespace jqx::bitwise_internal {

enum class Op { kAnd, kOr, kXor };

struct BitwiseKernels {
  // d[i] = s[i] op t[i] for i < n, one entry per Op in its order.
  void (*combine[3])(const uint8_t* s, const uint8_t* t, uint8_t* d, size_t n);
  // d[i] = s[i] AND mask for i < n.
  void (*extract)(const uint8_t* s, uint8_t* d, size_t n, uint8_t mask);
  // Takes the common bits out of s and t: c = s[i] AND t[i] AND mask,
  // d[i] = c, then s[i] and t[i] lose the bits of c. Each word (and each tail
  // byte) stores d, then re-reads and stores s, then re-reads and stores t, so
  // a d that is s or t ends up all zero.
  void (*and_bits)(uint8_t* s, uint8_t* t, uint8_t* d, size_t n, uint8_t mask);
};

// The table of a level this processor runs.
const BitwiseKernels& BitwiseKernelsFor(simd::Level level);
// The table of simd::Chosen(), settled while the library loads.
extern JQX_LOCAL const simd::ChosenTable<BitwiseKernels> gBitwise;
inline const BitwiseKernels& Bitwise() { return *gBitwise; }

inline void Combine(Op op, const uint8_t* s, const uint8_t* t, uint8_t* d, size_t n) {
  Bitwise().combine[static_cast<int>(op)](s, t, d, n);
}
inline void ExtractBits(const uint8_t* s, uint8_t* d, size_t n, uint8_t mask) {
  Bitwise().extract(s, d, n, mask);
}
inline void AndBits(uint8_t* s, uint8_t* t, uint8_t* d, size_t n, uint8_t mask) {
  Bitwise().and_bits(s, t, d, n, mask);
}

// ---------------------------------------------------------------- the plan

// How a call goes: the word pass alone, or vectors (kReload: d is one of the
// inputs, or s is t, so the inputs are read again after each store of d;
// kStream: streaming stores to a large d apart from its inputs).
enum class Path { kWords, kVectors, kReload, kStream };

// Destinations this large are not read back soon and would only push the
// inputs out of the caches.
constexpr size_t kStreamBytes = size_t{8} << 20;

// The same range, or ranges that do not meet: positions never interact, so
// any width and order gives the byte-wise result.
inline bool SameOrApart(const uint8_t* a, const uint8_t* b, size_t n) {
  const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  return x == y || (x < y ? y - x >= n : x - y >= n);
}

// For combine and extract (t is s there): only d is written.
inline Path CombinePlan(const uint8_t* s, const uint8_t* t, const uint8_t* d, size_t n) {
  if (!SameOrApart(d, s, n) || !SameOrApart(d, t, n)) return Path::kWords;
  return n >= kStreamBytes && d != s && d != t ? Path::kStream : Path::kVectors;
}

// For AndBits, which writes all three.
inline Path AndBitsPlan(const uint8_t* s, const uint8_t* t, const uint8_t* d, size_t n) {
  if (!SameOrApart(d, s, n) || !SameOrApart(d, t, n) || !SameOrApart(s, t, n)) {
    return Path::kWords;
  }
  if (d == s || d == t || s == t) return Path::kReload;
  return n >= kStreamBytes ? Path::kStream : Path::kVectors;
}

// ---------------------------------------------------------------- word steps

constexpr uint64_t kEveryByte = 0x0101010101010101ull;

template <class T>
inline T LoadT(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
inline void StoreT(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// Each member as one step of T (1, 2, 4 or 8 bytes) at position i; the
// vector loops add steps of a vector.
template <Op op>
struct CombineStep {
  const uint8_t *s, *t;
  uint8_t* d;
  template <class T>
  void At(size_t i) const {
    const T a = LoadT<T>(s + i), b = LoadT<T>(t + i);
    if constexpr (op == Op::kAnd) StoreT(d + i, static_cast<T>(a & b));
    if constexpr (op == Op::kOr) StoreT(d + i, static_cast<T>(a | b));
    if constexpr (op == Op::kXor) StoreT(d + i, static_cast<T>(a ^ b));
  }
};

struct ExtractStep {
  const uint8_t* s;
  uint8_t* d;
  uint8_t mask;
  template <class T>
  void At(size_t i) const {
    StoreT(d + i, static_cast<T>(LoadT<T>(s + i) & static_cast<T>(mask * kEveryByte)));
  }
};

// Stores d, then reads s and t again before storing them: d may be s or t.
struct AndBitsStep {
  uint8_t *s, *t, *d;
  uint8_t mask;
  template <class T>
  void At(size_t i) const {
    const T c =
        static_cast<T>(LoadT<T>(s + i) & LoadT<T>(t + i) & static_cast<T>(mask * kEveryByte));
    StoreT(d + i, c);
    StoreT(s + i, static_cast<T>(LoadT<T>(s + i) & ~c));
    StoreT(t + i, static_cast<T>(LoadT<T>(t + i) & ~c));
  }
};

// The word pass from i: whole words ascending, then the bytes. Alone it is
// the rule for overlapping blocks; after a vector loop it is the tail. Kept
// scalar: the portable level is the plain loop, and a vectorized copy inside
// the vector kernels would spill and realign their frames.
template <class Step>
inline void Words(const Step& step, size_t i, size_t n) {
  for (; i + 8 <= n; i += 8) {
    step.template At<uint64_t>(i);
    JQX_KEEP_SCALAR(i);
  }
  for (; i < n; ++i) {
    step.template At<uint8_t>(i);
    JQX_KEEP_SCALAR(i);
  }
}

// The first h bytes (h < 16) in pieces of 1, 2, 4 and 8 bytes, each byte
// once, each piece after the smaller ones; returns h.
template <class Step>
inline size_t Pieces(const Step& step, size_t h) {
  if (h & 1) step.template At<uint8_t>(0);
  if (h & 2) step.template At<uint16_t>(h & 1);
  if (h & 4) step.template At<uint32_t>(h & 3);
  if (h & 8) step.template At<uint64_t>(h & 7);
  return h;
}

// The vector tables this architecture has (the entry files'), or nullptr.
const BitwiseKernels* BitwiseVectorKernels(simd::Level level);

}  // namespace jqx::bitwise_internal
