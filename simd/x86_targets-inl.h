// A family's loops compiled once per x86 level. An entry file names its
// loops and the levels past SSE2 it has a table for, then includes this
// inside the family's namespace:
//
//   #define JQX_TARGETS_INL "extensions/numeric/minmax-inl.h"
//   #define JQX_TARGETS_SSE41 1
//   #include "simd/x86_targets-inl.h"
//   const MinMaxKernels* MinMaxVectorKernels(simd::Level l) { return TargetTable(l); }
//
// Each level gets a namespace of its own (sse2, ssse3, sse41, avx2, avx512)
// holding the shared loops, the descriptor D of that level (X128<level>, X256
// for AVX2, X512 for AVX-512) and the family's loops, which define kKernels;
// the AVX2 one always, SSE2 always, SSSE3, SSE4.1 and AVX-512 when asked for
// (JQX_TARGETS_AVX512 1: the family's loops use only what X512 offers).
// JQX_TARGETS_FIRST_INL, when set, is included before the descriptor (loops
// written over an engine of their own). TargetTable(level) gives the level's
// kKernels, or nullptr.
// Needs simd/x86_intrinsics.h, simd/level.h and simd/target.h; undefines its
// macros.

#ifndef JQX_TARGETS_INL
#error "JQX_TARGETS_INL names the family's loops"
#endif
#ifndef JQX_TARGETS_SSSE3
#define JQX_TARGETS_SSSE3 0
#endif
#ifndef JQX_TARGETS_SSE41
#define JQX_TARGETS_SSE41 0
#endif
#ifndef JQX_TARGETS_AVX512
#define JQX_TARGETS_AVX512 0
#endif

namespace sse2 {
#ifdef JQX_TARGETS_FIRST_INL
#include JQX_TARGETS_FIRST_INL
#endif
#include "simd/loops-inl.h"
#include "simd/x86_128-inl.h"
using D = X128<simd::kSSE2>;
#include JQX_TARGETS_INL
}  // namespace sse2

#if JQX_TARGETS_SSSE3
JQX_TARGET_SSSE3_BEGIN
namespace ssse3 {
#ifdef JQX_TARGETS_FIRST_INL
#include JQX_TARGETS_FIRST_INL
#endif
#include "simd/loops-inl.h"
#include "simd/x86_128-inl.h"
using D = X128<simd::kSSSE3>;
#include JQX_TARGETS_INL
}  // namespace ssse3
JQX_TARGET_END
#endif

#if JQX_TARGETS_SSE41
JQX_TARGET_SSE41_BEGIN
namespace sse41 {
#ifdef JQX_TARGETS_FIRST_INL
#include JQX_TARGETS_FIRST_INL
#endif
#include "simd/loops-inl.h"
#include "simd/x86_128-inl.h"
using D = X128<simd::kSSE41>;
#include JQX_TARGETS_INL
}  // namespace sse41
JQX_TARGET_END
#endif

JQX_TARGET_AVX2_BEGIN
namespace avx2 {
#ifdef JQX_TARGETS_FIRST_INL
#include JQX_TARGETS_FIRST_INL
#endif
#include "simd/loops-inl.h"
#include "simd/x86_128-inl.h"
#include "simd/x86_256-inl.h"
using D = X256;
#include JQX_TARGETS_INL
}  // namespace avx2
JQX_TARGET_END

#if JQX_TARGETS_AVX512
JQX_TARGET_AVX512_BEGIN
// The narrower descriptors' operations may use GFNI here too.
#define JQX_TARGET_GFNI 1
namespace avx512 {
#ifdef JQX_TARGETS_FIRST_INL
#include JQX_TARGETS_FIRST_INL
#endif
#include "simd/loops-inl.h"
#include "simd/x86_128-inl.h"
#include "simd/x86_256-inl.h"
#include "simd/x86_512-inl.h"
using D = X512;
#include JQX_TARGETS_INL
}  // namespace avx512
#undef JQX_TARGET_GFNI
JQX_TARGET_END
#endif

// The table of a level, or nullptr for one without.
inline const decltype(sse2::kKernels)* TargetTable(simd::Level level) {
  switch (level) {
#if JQX_TARGETS_AVX512
    case simd::kAVX512:
      return &avx512::kKernels;
#endif
    case simd::kAVX2:
      return &avx2::kKernels;
#if JQX_TARGETS_SSE41
    case simd::kSSE41:
      return &sse41::kKernels;
#endif
#if JQX_TARGETS_SSSE3
    case simd::kSSSE3:
      return &ssse3::kKernels;
#endif
    case simd::kSSE2:
      return &sse2::kKernels;
    default:
      return nullptr;
  }
}

#undef JQX_TARGETS_INL
#undef JQX_TARGETS_FIRST_INL
#undef JQX_TARGETS_SSSE3
#undef JQX_TARGETS_SSE41
#undef JQX_TARGETS_AVX512
