// Pixel and sweep anchors: each rule as the plain loop a compiler makes the
// most of (built with -O3 -march=x86-64-v3).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace jqxanchor {

// Baseline loops in two kinds: two rewrite 4-byte pixels in place, two write pairs of 32-bit
// floats, 8 bytes per element. Counts are in elements, not bytes, so buffers must hold 4 or 8
// times as many bytes. Floats go through memcpy, which frees the buffers from alignment rules.
void Calc3teLoop(uint8_t* p, size_t pixels, const int64_t lo[4], const int64_t hi[4],
                 const uint8_t dest[4]) {
  for (size_t i = 0; i < pixels; ++i, p += 4) {
    if (p[0] >= lo[0] && p[0] <= hi[0] && p[1] >= lo[1] && p[1] <= hi[1] && p[2] >= lo[2] &&
        p[2] <= hi[2] && p[3] >= lo[3] && p[3] <= hi[3]) {
      p[0] = dest[0];
      p[1] = dest[1];
      p[2] = dest[2];
      p[3] = dest[3];
    }
  }
}

void Calc2teCMYLoop(uint8_t* p, size_t pixels, int64_t byte_max, bool with_sum0) {
  for (size_t i = 0; i < pixels; ++i, p += 4) {
    // The sum lies in 0 to 765. With byte_max 255, a pixel of 100, 100, 100 gives 255 - 300 = -45
    // and stores 0.
    const int64_t s = p[0] + p[1] + p[2];
    int64_t v = byte_max - s;
    if (v > 255) v = 255;
    if (v < 0 || (with_sum0 && s == 0)) v = 0;
    p[3] = static_cast<uint8_t>(v);
  }
}

void SweepLoop(uint8_t* out, size_t n, int64_t lw1, int64_t lw2, double per_unit) {
  // Integrating the frequency lw1 * exp(r * t) from 0 gives the phase (exp(r * t) - 1) * k, so the
  // frequency reaches lw2 at t = 1.
  const double r = std::log(static_cast<double>(lw2) / static_cast<double>(lw1));
  const double k = (static_cast<double>(lw1) * 6.28318530718) / r;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / per_unit;
    const float e = std::exp(static_cast<float>(r * t)) - 1.0f;
    const float v[2] = {std::sin(static_cast<float>(e * k)) * 0.944f,
                        static_cast<float>(t * 100.53096491488)};
    std::memcpy(out + 8 * i, v, sizeof v);
  }
}

void PolarLoop(uint8_t* dst, const uint8_t* src, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    float v[2];
    std::memcpy(v, src + 8 * i, sizeof v);
    const float out[2] = {v[0] * std::cos(v[1]), v[0] * std::sin(v[1])};
    std::memcpy(dst + 8 * i, out, sizeof out);
  }
}

}  // namespace jqxanchor
