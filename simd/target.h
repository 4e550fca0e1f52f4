// The one spelling of the instruction sets a region of code is compiled for.
// A kernel's per-ISA entry file opens a region, includes the vector
// descriptor and the family's loops inside a namespace of its own for that
// target, and closes the region: every function defined there, templates
// and inline helpers included, is built for that target alone.
//
//   JQX_TARGET_AVX2_BEGIN
//   namespace avx2 { ... }
//   JQX_TARGET_END
#pragma once

#define JQX_PRAGMA(...) _Pragma(#__VA_ARGS__)

#if defined(__clang__)
#define JQX_TARGET_BEGIN(isa) \
  JQX_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define JQX_TARGET_END JQX_PRAGMA(clang attribute pop)
#else
#define JQX_TARGET_BEGIN(isa) JQX_PRAGMA(GCC push_options) JQX_PRAGMA(GCC target(isa))
#define JQX_TARGET_END JQX_PRAGMA(GCC pop_options)
#endif

#define JQX_TARGET_SSSE3_BEGIN JQX_TARGET_BEGIN("ssse3")
#define JQX_TARGET_SSE41_BEGIN JQX_TARGET_BEGIN("ssse3,sse4.1")
#define JQX_TARGET_AVX2_BEGIN JQX_TARGET_BEGIN("ssse3,sse4.1,avx,avx2")
#define JQX_TARGET_AVX512_BEGIN \
  JQX_TARGET_BEGIN("ssse3,sse4.1,avx,avx2,avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi,gfni")

// Vector operations and loops are always inlined into the kernel entry
// points, so each entry is one function with its head and tail inside.
#define JQX_INLINE inline __attribute__((always_inline))

// An object of the library's own that other files use: known to be inside
// the library, it is read straight from its address rather than through the
// symbol table's copy of that address. Windows has no such visibility; its
// references to the library's own data are direct already.
#if defined(_WIN32)
#define JQX_LOCAL
#else
#define JQX_LOCAL __attribute__((visibility("hidden")))
#endif

// Keeps the loop whose counter passes through it scalar. For the short word
// tails of hand-written vector loops: a copy vectorized by the compiler adds
// code the tails never reach and, at 32- and 64-byte widths, GPR spills that
// make the whole kernel realign its stack on every call.
#define JQX_KEEP_SCALAR(counter) __asm__("" : "+r"(counter))
