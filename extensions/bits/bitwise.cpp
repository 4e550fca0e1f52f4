// Bitwise combination of whole blocks into a passed or a new destination.
#include "extensions/bits/bitwise.h"

#include <cstring>

#include "extensions/bits/bitwise_internal.h"
#include "frame/errors.h"
#include "frame/glue.h"
#include "frame/marshal.h"
#include "plugin/cpu.h"
#include "plugin/simd.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace jqx::bitwise_internal {
namespace {

constexpr uint64_t kBytes = 0x0101010101010101ull;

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

// The same range, or ranges that do not meet: positions never interact, so
// any width and order gives the byte-wise result.
inline bool SameOrApart(const uint8_t* a, const uint8_t* b, size_t n) {
  const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  return x == y || (x < y ? y - x >= n : x - y >= n);
}

template <Op op, class T>
inline T Apply(T a, T b) {
  if constexpr (op == Op::kAnd) return static_cast<T>(a & b);
  if constexpr (op == Op::kOr) return static_cast<T>(a | b);
  return static_cast<T>(a ^ b);
}

#if defined(__x86_64__)
using jqx::simd::Load128;
using jqx::simd::Load256;
using jqx::simd::Store128;
using jqx::simd::Store256;

template <Op op>
inline __m128i Apply128(__m128i a, __m128i b) {
  if constexpr (op == Op::kAnd) return _mm_and_si128(a, b);
  if constexpr (op == Op::kOr) return _mm_or_si128(a, b);
  return _mm_xor_si128(a, b);
}
#endif

// Each member as one step at a position: At<T> for 1, 2, 4 or 8 bytes, At16
// for 16 bytes.
template <Op op>
struct CombineStep {
  const uint8_t *s, *t;
  uint8_t* d;
  template <class T>
  void At(size_t i) const {
    StoreT(d + i, Apply<op>(LoadT<T>(s + i), LoadT<T>(t + i)));
  }
#if defined(__x86_64__)
  void At16(size_t i) const { Store128(d + i, Apply128<op>(Load128(s + i), Load128(t + i))); }
#endif
};

struct ExtractStep {
  const uint8_t* s;
  uint8_t* d;
  uint8_t mask;
  template <class T>
  void At(size_t i) const {
    StoreT(d + i, static_cast<T>(LoadT<T>(s + i) & static_cast<T>(mask * kBytes)));
  }
#if defined(__x86_64__)
  void At16(size_t i) const {
    Store128(d + i, _mm_and_si128(Load128(s + i), _mm_set1_epi8(static_cast<char>(mask))));
  }
#endif
};

// Stores d, then reads s and t again before storing them: d may be s or t.
struct AndBitsStep {
  uint8_t *s, *t, *d;
  uint8_t mask;
  template <class T>
  void At(size_t i) const {
    const T c = static_cast<T>(LoadT<T>(s + i) & LoadT<T>(t + i) & static_cast<T>(mask * kBytes));
    StoreT(d + i, c);
    StoreT(s + i, static_cast<T>(LoadT<T>(s + i) & ~c));
    StoreT(t + i, static_cast<T>(LoadT<T>(t + i) & ~c));
  }
#if defined(__x86_64__)
  void At16(size_t i) const {
    const __m128i m = _mm_set1_epi8(static_cast<char>(mask));
    const __m128i c = _mm_and_si128(_mm_and_si128(Load128(s + i), Load128(t + i)), m);
    Store128(d + i, c);
    Store128(s + i, _mm_andnot_si128(c, Load128(s + i)));
    Store128(t + i, _mm_andnot_si128(c, Load128(t + i)));
  }
#endif
};

// The word pass from i: whole words ascending, then the bytes. Alone it is
// the rule for overlapping blocks; after a wide loop it is the tail.
template <class Step>
void Words(const Step& step, size_t i, size_t n) {
  for (; i + 8 <= n; i += 8) step.template At<uint64_t>(i);
  for (; i < n; ++i) step.template At<uint8_t>(i);
}

// The bytes before d reaches a multiple of `align` (16 or 32), in pieces of
// 1, 2, 4, 8 and 16 bytes, each byte once; n must exceed align. Unaligned
// stores that split cache lines halve the speed of the wide loops.
template <class Step>
size_t Head(const Step& step, const uint8_t* d, size_t align) {
  const size_t h = (0 - reinterpret_cast<uintptr_t>(d)) & (align - 1);
  size_t i = 0;
  if (h & 1) {
    step.template At<uint8_t>(i);
    i += 1;
  }
  if (h & 2) {
    step.template At<uint16_t>(i);
    i += 2;
  }
  if (h & 4) {
    step.template At<uint32_t>(i);
    i += 4;
  }
  if (h & 8) {
    step.template At<uint64_t>(i);
    i += 8;
  }
#if defined(__x86_64__)
  if (h & 16) {
    step.At16(i);
    i += 16;
  }
#endif
  return i;
}

#if defined(__x86_64__)

// Destinations this large are not read back soon and would only push the
// inputs out of the caches.
constexpr size_t kStreamBytes = size_t{8} << 20;

inline bool Streams(const uint8_t* d, const uint8_t* s, const uint8_t* t, size_t n) {
  return n >= kStreamBytes && d != s && d != t;
}

template <class Step>
void Sse2(const Step& step, const uint8_t* d, size_t n) {
  size_t i = n >= 32 ? Head(step, d, 16) : 0;
  for (; i + 64 <= n; i += 64) {
    step.At16(i);
    step.At16(i + 16);
    step.At16(i + 32);
    step.At16(i + 48);
  }
  for (; i + 16 <= n; i += 16) step.At16(i);
  Words(step, i, n);
}

// With S, T and D apart the loaded inputs are used again instead of re-read.
void AndBitsApartSse2(uint8_t* s, uint8_t* t, uint8_t* d, size_t n, uint8_t mask) {
  const AndBitsStep step{s, t, d, mask};
  const __m128i m = _mm_set1_epi8(static_cast<char>(mask));
  size_t i = n >= 32 ? Head(step, d, 16) : 0;
  for (; i + 32 <= n; i += 32) {
    const __m128i a0 = Load128(s + i), a1 = Load128(s + i + 16);
    const __m128i b0 = Load128(t + i), b1 = Load128(t + i + 16);
    const __m128i c0 = _mm_and_si128(_mm_and_si128(a0, b0), m);
    const __m128i c1 = _mm_and_si128(_mm_and_si128(a1, b1), m);
    Store128(d + i, c0);
    Store128(d + i + 16, c1);
    Store128(s + i, _mm_andnot_si128(c0, a0));
    Store128(s + i + 16, _mm_andnot_si128(c1, a1));
    Store128(t + i, _mm_andnot_si128(c0, b0));
    Store128(t + i + 16, _mm_andnot_si128(c1, b1));
  }
  Words(step, i, n);
}

// Streaming stores for a destination apart from its inputs; the head has
// aligned it.
using jqx::simd::Put256;

template <Op op>
__attribute__((target("avx2"))) inline __m256i Apply256(__m256i a, __m256i b) {
  if constexpr (op == Op::kAnd) return _mm256_and_si256(a, b);
  if constexpr (op == Op::kOr) return _mm256_or_si256(a, b);
  return _mm256_xor_si256(a, b);
}

template <Op op, bool kStream>
__attribute__((target("avx2"))) void CombineAvx2(const uint8_t* s, const uint8_t* t, uint8_t* d,
                                                 size_t n) {
  const CombineStep<op> step{s, t, d};
  size_t i = n >= 64 ? Head(step, d, 32) : 0;
  for (; i + 128 <= n; i += 128) {
    const __m256i a0 = Load256(s + i), a1 = Load256(s + i + 32);
    const __m256i a2 = Load256(s + i + 64), a3 = Load256(s + i + 96);
    const __m256i b0 = Load256(t + i), b1 = Load256(t + i + 32);
    const __m256i b2 = Load256(t + i + 64), b3 = Load256(t + i + 96);
    Put256<kStream>(d + i, Apply256<op>(a0, b0));
    Put256<kStream>(d + i + 32, Apply256<op>(a1, b1));
    Put256<kStream>(d + i + 64, Apply256<op>(a2, b2));
    Put256<kStream>(d + i + 96, Apply256<op>(a3, b3));
  }
  for (; i + 32 <= n; i += 32) {
    Put256<kStream>(d + i, Apply256<op>(Load256(s + i), Load256(t + i)));
  }
  if constexpr (kStream) _mm_sfence();
  Words(step, i, n);
}

template <bool kStream>
__attribute__((target("avx2"))) void ExtractAvx2(const uint8_t* s, uint8_t* d, size_t n,
                                                 uint8_t mask) {
  const ExtractStep step{s, d, mask};
  const __m256i m = _mm256_set1_epi8(static_cast<char>(mask));
  size_t i = n >= 64 ? Head(step, d, 32) : 0;
  for (; i + 128 <= n; i += 128) {
    const __m256i a0 = Load256(s + i), a1 = Load256(s + i + 32);
    const __m256i a2 = Load256(s + i + 64), a3 = Load256(s + i + 96);
    Put256<kStream>(d + i, _mm256_and_si256(a0, m));
    Put256<kStream>(d + i + 32, _mm256_and_si256(a1, m));
    Put256<kStream>(d + i + 64, _mm256_and_si256(a2, m));
    Put256<kStream>(d + i + 96, _mm256_and_si256(a3, m));
  }
  for (; i + 32 <= n; i += 32) Put256<kStream>(d + i, _mm256_and_si256(Load256(s + i), m));
  if constexpr (kStream) _mm_sfence();
  Words(step, i, n);
}

// kReload: d may be s or t, so s and t are read again after each store, as
// the word pass does; otherwise the loaded values are used.
template <bool kReload, bool kStream>
__attribute__((target("avx2"))) void AndBitsAvx2(uint8_t* s, uint8_t* t, uint8_t* d, size_t n,
                                                 uint8_t mask) {
  const AndBitsStep step{s, t, d, mask};
  const __m256i m = _mm256_set1_epi8(static_cast<char>(mask));
  size_t i = n >= 64 ? Head(step, d, 32) : 0;
  for (; i + 64 <= n; i += 64) {
    const __m256i a0 = Load256(s + i), a1 = Load256(s + i + 32);
    const __m256i b0 = Load256(t + i), b1 = Load256(t + i + 32);
    const __m256i c0 = _mm256_and_si256(_mm256_and_si256(a0, b0), m);
    const __m256i c1 = _mm256_and_si256(_mm256_and_si256(a1, b1), m);
    Put256<kStream>(d + i, c0);
    Put256<kStream>(d + i + 32, c1);
    if constexpr (kReload) {
      Store256(s + i, _mm256_andnot_si256(c0, Load256(s + i)));
      Store256(s + i + 32, _mm256_andnot_si256(c1, Load256(s + i + 32)));
      Store256(t + i, _mm256_andnot_si256(c0, Load256(t + i)));
      Store256(t + i + 32, _mm256_andnot_si256(c1, Load256(t + i + 32)));
    } else {
      Store256(s + i, _mm256_andnot_si256(c0, a0));
      Store256(s + i + 32, _mm256_andnot_si256(c1, a1));
      Store256(t + i, _mm256_andnot_si256(c0, b0));
      Store256(t + i + 32, _mm256_andnot_si256(c1, b1));
    }
  }
  if constexpr (kStream) _mm_sfence();
  Words(step, i, n);
}

#endif  // __x86_64__

template <Op op>
void CombineOp(const uint8_t* s, const uint8_t* t, uint8_t* d, size_t n) {
#if defined(__x86_64__)
  if (SameOrApart(d, s, n) && SameOrApart(d, t, n)) {
    const jqx::cpu::Level level = jqx::cpu::level();
    if (level >= jqx::cpu::kAVX2) {
      return Streams(d, s, t, n) ? CombineAvx2<op, true>(s, t, d, n)
                                 : CombineAvx2<op, false>(s, t, d, n);
    }
    if (level >= jqx::cpu::kSSE2) return Sse2(CombineStep<op>{s, t, d}, d, n);
  }
#endif
  Words(CombineStep<op>{s, t, d}, 0, n);
}

}  // namespace

void Combine(Op op, const uint8_t* s, const uint8_t* t, uint8_t* d, size_t n) {
  switch (op) {
    case Op::kAnd:
      return CombineOp<Op::kAnd>(s, t, d, n);
    case Op::kOr:
      return CombineOp<Op::kOr>(s, t, d, n);
    case Op::kXor:
      return CombineOp<Op::kXor>(s, t, d, n);
  }
}

void ExtractBits(const uint8_t* s, uint8_t* d, size_t n, uint8_t mask) {
  const ExtractStep step{s, d, mask};
#if defined(__x86_64__)
  if (SameOrApart(d, s, n)) {
    const jqx::cpu::Level level = jqx::cpu::level();
    if (level >= jqx::cpu::kAVX2) {
      return Streams(d, s, s, n) ? ExtractAvx2<true>(s, d, n, mask)
                                 : ExtractAvx2<false>(s, d, n, mask);
    }
    if (level >= jqx::cpu::kSSE2) return Sse2(step, d, n);
  }
#endif
  Words(step, 0, n);
}

void AndBits(uint8_t* s, uint8_t* t, uint8_t* d, size_t n, uint8_t mask) {
  const AndBitsStep step{s, t, d, mask};
#if defined(__x86_64__)
  if (SameOrApart(d, s, n) && SameOrApart(d, t, n) && SameOrApart(s, t, n)) {
    const bool apart = d != s && d != t && s != t;
    const jqx::cpu::Level level = jqx::cpu::level();
    if (level >= jqx::cpu::kAVX2) {
      if (!apart) return AndBitsAvx2<true, false>(s, t, d, n, mask);
      return Streams(d, s, t, n) ? AndBitsAvx2<false, true>(s, t, d, n, mask)
                                 : AndBitsAvx2<false, false>(s, t, d, n, mask);
    }
    if (level >= jqx::cpu::kSSE2) {
      return apart ? AndBitsApartSse2(s, t, d, n, mask) : Sse2(step, d, n);
    }
  }
#endif
  Words(step, 0, n);
}

}  // namespace jqx::bitwise_internal

namespace {

using jqx::bitwise_internal::Op;

enum class Member { kExtract, kAndBits, kAndBitsMask, kAnd, kOr, kXor };

struct Traits {
  const char* name;
  bool second;          // combines with a second block
  bool logsMask;        // logs the Mask argument on entry
  bool logsSourceSize;  // logs the source size once sizes are known
  bool logsSecondSize;  // logs the second size then too
  bool wideSplit;       // logs n / 8 and n % 8 as 64-bit values
};

constexpr Traits kTraits[] = {
    {"ExtractBits64JQX", false, true, true, false, true},
    {"AndBits64JQX", true, false, false, false, true},
    {"AndBitsMask64JQX", true, true, true, true, true},
    {"BitwiseAndJQX", true, false, true, true, false},
    {"BitwiseOrJQX", true, false, true, true, false},
    {"BitwiseXOrJQX", true, false, true, true, false},
};

void RaiseNil(bool debug, const char* what, const char* message) {
  if (debug) LogMessageX("%s%s %s", kLogPrefix, what, "is nil");
  RaiseException("NilObjectException", message);
}

// The one sequence of the family. Sizes are taken as 64-bit values by every
// member, and a passed destination shorter than n receives only what it holds.
REALmemoryBlock CombineBlocks(Member member, REALmemoryBlock source, REALmemoryBlock second,
                              int64_t mask, REALmemoryBlock dest) {
  const Traits& m = kTraits[static_cast<int>(member)];
  const bool debug = DebugOn();
  if (debug) {
    LogMessageX("%s%s", kLogPrefix, m.name);
    if (m.logsMask) LogMessageX("%s%s %lld", kLogPrefix, "mask", static_cast<long long>(mask));
  }
  if (source == nullptr) {
    RaiseNil(debug, "source", "Source Memoryblock is nil");
    return nullptr;
  }
  if (m.second && second == nullptr) {
    RaiseNil(debug, "second", "Second Memoryblock is nil");
    return nullptr;
  }
  const int64_t sourceSize = REALMemoryBlockGetSize(source);
  if (sourceSize <= 0) return nullptr;
  int64_t secondSize = 0;
  if (m.second) {
    secondSize = REALMemoryBlockGetSize(second);
    if (secondSize <= 0) return nullptr;
  }
  if (debug) {
    if (m.logsSourceSize)
      LogMessageX("%s%s %d", kLogPrefix, "SourceSize", static_cast<int>(sourceSize));
    if (m.logsSecondSize)
      LogMessageX("%s%s %d", kLogPrefix, "SecondSize", static_cast<int>(secondSize));
  }
  int64_t n = m.second && secondSize < sourceSize ? secondSize : sourceSize;

  const bool passed = dest != nullptr;
  if (passed) {
    REALLockObject(dest);  // handed back as the result
  } else {
    dest = NewBlockUnderHandler(n);
  }
  const auto maskByte = static_cast<uint8_t>(mask);
  if (debug && member == Member::kExtract) {
    LogMessageX("%s%s %llu", kLogPrefix, "Mask",
                static_cast<unsigned long long>(maskByte * 0x0101010101010101ull));
  }

  auto* sp = static_cast<uint8_t*>(REALMemoryBlockGetPtr(source));
  auto* tp = m.second ? static_cast<uint8_t*>(REALMemoryBlockGetPtr(second)) : nullptr;
  auto* dp = dest != nullptr ? static_cast<uint8_t*>(REALMemoryBlockGetPtr(dest)) : nullptr;
  if (sp == nullptr || dp == nullptr || (m.second && tp == nullptr)) {
    if (sp == nullptr) {
      RaiseNil(debug, "sp", "Source Memoryblock is nil");
    } else if (dp == nullptr) {
      RaiseNil(debug, "dp", "Destination Memoryblock is nil");
    } else {
      RaiseNil(debug, "tp", "Second Memoryblock is nil");
    }
    if (dest != nullptr) REALUnlockObject(dest);
    return nullptr;
  }
  if (passed) {
    const int64_t destSize = REALMemoryBlockGetSize(dest);
    if (destSize > 0 && destSize < n) n = destSize;
  }
  if (debug) {
    if (m.wideSplit) {
      LogMessageX("%s%s %lld, %lld", kLogPrefix, "SourceSize", static_cast<long long>(n / 8),
                  static_cast<long long>(n % 8));
    } else {
      LogMessageX("%s%s %d, %d", kLogPrefix, "SourceSize", static_cast<int>(n / 8),
                  static_cast<int>(n % 8));
    }
  }

  const auto count = static_cast<size_t>(n);
  switch (member) {
    case Member::kExtract:
      jqx::bitwise_internal::ExtractBits(sp, dp, count, maskByte);
      break;
    case Member::kAndBits:
      jqx::bitwise_internal::AndBits(sp, tp, dp, count, 0xFF);
      break;
    case Member::kAndBitsMask:
      jqx::bitwise_internal::AndBits(sp, tp, dp, count, maskByte);
      break;
    case Member::kAnd:
      jqx::bitwise_internal::Combine(Op::kAnd, sp, tp, dp, count);
      break;
    case Member::kOr:
      jqx::bitwise_internal::Combine(Op::kOr, sp, tp, dp, count);
      break;
    case Member::kXor:
      jqx::bitwise_internal::Combine(Op::kXor, sp, tp, dp, count);
      break;
  }
  return dest;
}

}  // namespace

REALmemoryBlock ExtractBits64JQX(REALmemoryBlock mb, int64_t mask, REALmemoryBlock dest) {
  return CombineBlocks(Member::kExtract, mb, nullptr, mask, dest);
}

REALmemoryBlock AndBits64JQX(REALmemoryBlock mb, REALmemoryBlock second, REALmemoryBlock dest) {
  return CombineBlocks(Member::kAndBits, mb, second, 0xFF, dest);
}

REALmemoryBlock AndBitsMask64JQX(REALmemoryBlock mb, REALmemoryBlock second, int64_t mask,
                                 REALmemoryBlock dest) {
  return CombineBlocks(Member::kAndBitsMask, mb, second, mask, dest);
}

REALmemoryBlock BitwiseAndJQX(REALmemoryBlock mb, REALmemoryBlock second, REALmemoryBlock dest) {
  return CombineBlocks(Member::kAnd, mb, second, 0, dest);
}

REALmemoryBlock BitwiseOrJQX(REALmemoryBlock mb, REALmemoryBlock second, REALmemoryBlock dest) {
  return CombineBlocks(Member::kOr, mb, second, 0, dest);
}

REALmemoryBlock BitwiseXOrJQX(REALmemoryBlock mb, REALmemoryBlock second, REALmemoryBlock dest) {
  return CombineBlocks(Member::kXor, mb, second, 0, dest);
}
