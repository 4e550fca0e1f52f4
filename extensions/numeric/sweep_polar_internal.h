// Kernels behind the sweep table and the polar/cartesian conversions: arrays
// of eight-byte entries, each two native floats.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jqx::sweep_polar_internal {

// How many of the z wanted entries of an array at `offset` fit a block: on a
// block of known size (size > 0) the entries lying wholly inside it (0 for a
// negative offset); with size 0 the caller's range is trusted and z is
// returned. Expects z > 0.
size_t EntriesFit(int64_t size, int64_t offset, int64_t z);

// Writes n sweep entries at out: entry i is the sample
// 0.944 * sin(K * (exp(R * i / per_unit) - 1)) and the scaled time
// (i / per_unit) * 100.53096491488, with R = ln(lw2 / lw1) and
// K = lw1 * 6.28318530718 / R, each step at its own fixed precision (double,
// or single for the exponential, the sine and the results). Two entries per
// step; every value as the entry-by-entry evaluation gives it.
void SweepTable(uint8_t* out, size_t n, int64_t lw1, int64_t lw2, double per_unit);

// Entry i of dst from entry i of src, in ascending order, both values of an
// entry read before either result is written: (r, theta) to
// (r cos theta, r sin theta), and (x, y) to (sqrt(x*x + y*y), atan2(y, x)),
// all in single precision. dst may be src itself; other overlaps give what
// the ascending entry-by-entry loop gives.
void PolarToCartesian(uint8_t* dst, const uint8_t* src, size_t n);
void CartesianToPolar(uint8_t* dst, const uint8_t* src, size_t n);

}  // namespace jqx::sweep_polar_internal
