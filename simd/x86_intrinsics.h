// The x86 intrinsics, for the entry files of the kernels. GCC 12's AVX-512
// headers pass an unset vector as the unused pass-through of their masked
// builtins and so report it as (maybe) uninitialized wherever one is
// inlined; that report is silenced for the headers' own lines alone.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
