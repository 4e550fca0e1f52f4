// The mathematics functions of the sweep table and the polar conversions,
// under the standard library's names: jqx::maths::sin(float) and so on.
// On Windows they are musl's (third_party/musl/), linked into the library:
// the C runtimes there compute the sine and cosine with the x87 instructions,
// which reduce large angles wrongly (the cosine of 1e30 came out 0.16, the
// true one is -0.61). Elsewhere they are the C library's own.
#pragma once

#include <cmath>

#if defined(_WIN32)
#include "third_party/musl/jqx_musl_math.h"
#endif

namespace jqx::maths {

#if defined(_WIN32)

inline float sin(float x) { return jqx_musl_sinf(x); }
inline float cos(float x) { return jqx_musl_cosf(x); }
inline void sincos(float x, float* s, float* c) { jqx_musl_sincosf(x, s, c); }
inline float exp(float x) { return jqx_musl_expf(x); }
inline float atan2(float y, float x) { return jqx_musl_atan2f(y, x); }
inline float sqrt(float x) { return jqx_musl_sqrtf(x); }
inline double log(double x) { return jqx_musl_log(x); }

#else

using std::atan2;
using std::cos;
using std::exp;
using std::log;
using std::sin;
using std::sqrt;

// From one call where the C library has it (its results equal the separate
// calls').
inline void sincos(float x, float* s, float* c) {
#if defined(__GLIBC__)
  ::sincosf(x, s, c);
#else
  *s = std::sin(x);
  *c = std::cos(x);
#endif
}

#endif

}  // namespace jqx::maths
