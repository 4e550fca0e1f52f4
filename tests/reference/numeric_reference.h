// Plain references for sample-width conversion, scaling and element-wise
// minimum and maximum: one element at a time, straight from the rules, on one
// buffer so that overlapping ranges behave as the ascending loop does.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace jqx_ref {

// Little-endian unsigned value of `width` bytes at p, digit by digit.
inline uint64_t ReadLE(const uint8_t* p, size_t width) {
  uint64_t v = 0;
  for (size_t k = width; k-- > 0;) v = v * 256 + p[k];
  return v;
}
inline void WriteLE(uint8_t* p, size_t width, uint64_t v) {
  for (size_t k = 0; k < width; ++k) {
    p[k] = static_cast<uint8_t>(v % 256);
    v /= 256;
  }
}

// 16-bit samples at buf[src + 2i] to bytes at buf[dst + i], i ascending: the
// low byte of the quotient; divisors outside 1..65535 give 0.
inline void UShortToByte(std::vector<uint8_t>& buf, size_t src, size_t dst, size_t count,
                         int64_t divisor) {
  for (size_t i = 0; i < count; ++i) {
    uint64_t q = 0;
    if (divisor >= 1 && divisor <= 65535) {
      q = ReadLE(&buf[src + 2 * i], 2) / static_cast<uint64_t>(divisor);
    }
    buf[dst + i] = static_cast<uint8_t>(q % 256);
  }
}

// Bytes at buf[src + i] to 16-bit samples at buf[dst + 2i], i ascending: the
// product modulo 2^16 (two's complement for negative divisors).
inline void ByteToUShort(std::vector<uint8_t>& buf, size_t src, size_t dst, size_t count,
                         int64_t divisor) {
  const uint64_t m = static_cast<uint64_t>(divisor) % 65536;
  for (size_t i = 0; i < count; ++i) {
    WriteLE(&buf[dst + 2 * i], 2, buf[src + i] * m % 65536);
  }
}

// Nine bytes (six 12-bit samples, high bits first) to their six top bytes.
inline void Pack12To8(uint8_t* p, size_t groups) {
  for (size_t k = 0; k < groups; ++k) {
    uint8_t in[9];
    for (int j = 0; j < 9; ++j) in[j] = p[9 * k + j];
    for (int s = 0; s < 3; ++s) {
      const unsigned first = in[3 * s] * 16u + in[3 * s + 1] / 16u;
      const unsigned second = (in[3 * s + 1] % 16u) * 256u + in[3 * s + 2];
      p[6 * k + 2 * s] = static_cast<uint8_t>(first / 16u);
      p[6 * k + 2 * s + 1] = static_cast<uint8_t>(second / 16u);
    }
  }
}

// v * factor in double precision, truncated toward zero, at most `top`. An
// element whose product is not a number keeps its value.
inline uint64_t Scaled(uint64_t v, double factor, uint64_t top) {
  const double p = static_cast<double>(v) * factor;
  if (std::isnan(p)) return v;
  if (p >= static_cast<double>(top)) return top;
  if (p <= 0.0) return 0;
  return static_cast<uint64_t>(std::trunc(p));
}

// Elements of `width` bytes (1 or 2) from p: those above `over` (all for a
// negative `over`) are scaled.
inline void Scale(uint8_t* p, size_t count, size_t width, double factor, int64_t over) {
  const uint64_t top = width == 1 ? 255 : 65535;
  for (size_t i = 0; i < count; ++i) {
    const uint64_t v = ReadLE(p + width * i, width);
    if (over >= 0 && static_cast<int64_t>(v) <= over) continue;
    WriteLE(p + width * i, width, Scaled(v, factor, top));
  }
}

// Element k of buf at a and at b, compared as signed or unsigned integers of
// `width` bytes; the smaller (or larger) written to element k at d, ascending.
inline void MinMax(std::vector<uint8_t>& buf, size_t d, size_t a, size_t b, size_t count,
                   size_t width, bool is_signed, bool is_max) {
  const uint64_t sign = uint64_t{1} << (8 * width - 1);
  for (size_t k = 0; k < count; ++k) {
    const uint64_t x = ReadLE(&buf[a + k * width], width);
    const uint64_t y = ReadLE(&buf[b + k * width], width);
    bool x_less;
    if (is_signed && (x & sign) != (y & sign)) {
      x_less = (x & sign) != 0;  // the negative one is smaller
    } else {
      x_less = x < y;
    }
    const bool take_x = is_max ? (!x_less && x != y) : x_less;
    WriteLE(&buf[d + k * width], width, take_x ? x : y);
  }
}

}  // namespace jqx_ref
