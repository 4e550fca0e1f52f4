// Plain references for the pixel and signal methods, one pixel or entry at a
// time, straight from the element rules.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/maths.h"

namespace jqx_ref {

// A byte lies within a key bound pair when trunc(k * (1 - tol)) <= b <=
// trunc(k * (1 + tol)). Compared in double, so bounds outside the 64-bit range
// act as the real numbers they are and a bound that is not a number admits
// no byte.
inline bool KeyAdmits(int64_t key, double tolerance, uint8_t b) {
  const double k = static_cast<double>(key);
  const double lo = std::trunc(k * (1.0 - tolerance));
  const double hi = std::trunc(k * (1.0 + tolerance));
  return lo <= b && b <= hi;
}

// Each of the n pixels at p whose four channels all lie within their key's
// bounds gets the low bytes of dest; the others are left alone.
inline void ReplaceKey(uint8_t* p, size_t n, const int64_t key[4], const int64_t dest[4],
                       double tolerance) {
  for (size_t i = 0; i < n; ++i, p += 4) {
    bool match = true;
    for (int c = 0; c < 4; ++c) match = match && KeyAdmits(key[c], tolerance, p[c]);
    if (match) {
      for (int c = 0; c < 4; ++c) p[c] = static_cast<uint8_t>(dest[c] & 0xFF);
    }
  }
}

// Byte 3 of each pixel from the sum of bytes 0..2 (0..3 with with_byte3).
inline void FourthFromSum(uint8_t* p, size_t n, bool with_byte3, int64_t byte_max, bool with_sum0) {
  for (size_t i = 0; i < n; ++i, p += 4) {
    int64_t s = int64_t{p[0]} + p[1] + p[2];
    if (with_byte3) s += p[3];
    int64_t v;
    if (with_sum0 && s == 0) {
      v = 0;
    } else if (s >= byte_max) {
      v = 0;
    } else {
      v = byte_max - s;
      if (v > 255) v = 255;
    }
    p[3] = static_cast<uint8_t>(v);
  }
}

inline void PutEntry(uint8_t* p, float a, float b) {
  std::memcpy(p, &a, 4);
  std::memcpy(p + 4, &b, 4);
}
inline void GetEntry(const uint8_t* p, float* a, float* b) {
  std::memcpy(a, p, 4);
  std::memcpy(b, p + 4, 4);
}

// Sweep entry i, every step at the precision the table is defined with; the
// mathematics functions the plugin takes on this platform (frame/maths.h).
inline void SweepEntry(uint8_t* out, int64_t i, int64_t lw1, int64_t lw2, double per_unit) {
  const double r = jqx::maths::log(static_cast<double>(lw2) / static_cast<double>(lw1));
  const double k = (static_cast<double>(lw1) * 6.28318530718) / r;
  const double t = static_cast<double>(i) / per_unit;
  const float rt = static_cast<float>(r * t);
  const float e = jqx::maths::exp(rt) - 1.0f;
  const float phase = static_cast<float>(static_cast<double>(e) * k);
  const float sample = jqx::maths::sin(phase) * 0.944f;
  const float time = static_cast<float>(t * 100.53096491488);
  PutEntry(out + 8 * i, sample, time);
}

inline void SweepTable(uint8_t* out, size_t n, int64_t lw1, int64_t lw2, double per_unit) {
  for (size_t i = 0; i < n; ++i) SweepEntry(out, static_cast<int64_t>(i), lw1, lw2, per_unit);
}

// Ascending, entry by entry: read entry i of src, then write entry i of dst.
inline void PolarToCartesian(uint8_t* dst, const uint8_t* src, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    float r, theta;
    GetEntry(src + 8 * i, &r, &theta);
    PutEntry(dst + 8 * i, r * jqx::maths::cos(theta), r * jqx::maths::sin(theta));
  }
}

inline void CartesianToPolar(uint8_t* dst, const uint8_t* src, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    float x, y;
    GetEntry(src + 8 * i, &x, &y);
    const float xx = x * x;
    const float yy = y * y;
    PutEntry(dst + 8 * i, jqx::maths::sqrt(xx + yy), jqx::maths::atan2(y, x));
  }
}

}  // namespace jqx_ref
