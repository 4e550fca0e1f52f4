// Kernels behind the colour key and channel sum methods: plain functions on
// runs of four-byte pixels (channels 1 to 4 in bytes 0 to 3). No host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "simd/dispatch.h"
#include "simd/level.h"
#include "simd/target.h"

namespace jqx::pixels_internal {

// The pixels a method may touch: pixels start at every fourth byte of the
// range [offset, offset + L), L being `length` when above 0, else the rest of
// the block; the last one may reach up to three bytes past the range. On a
// block of known size (size > 0) only pixels lying wholly inside the block
// count; with size 0 the caller's range is trusted. Returns 0 when there is
// nothing to do. Expects offset >= 0.
size_t PixelCount(int64_t size, int64_t offset, int64_t length);

// Per-channel byte ranges [lo[c], hi[c]] that a pixel must lie in to match a
// key. Bounds are key * (1 - tolerance) and key * (1 + tolerance) in double,
// truncated toward zero; bounds beyond the 64-bit range saturate (they still
// admit or exclude every byte), and a bound that is not a number matches
// nothing. Returns false when no byte value can match some channel, so no
// pixel can match at all.
bool KeyBounds(const int64_t key[4], double tolerance, uint8_t lo[4], uint8_t hi[4]);

struct PixelKernels {
  // Writes `dest` (bytes 0 to 3) over each of the n pixels at p whose
  // channels all lie within [lo[c], hi[c]]; other pixels keep their bytes.
  void (*replace_key)(uint8_t* p, size_t n, const uint8_t lo[4], const uint8_t hi[4],
                      const uint8_t dest[4]);
  // Sets byte 3 of each of the n pixels at p from the sum s of bytes 0 to 2
  // (with_byte3: of bytes 0 to 3, the old byte 3 included): 0 when with_sum0
  // and s is 0, else byte_max - s limited to 0 .. 255. Bytes 0 to 2 keep
  // their values.
  void (*fourth_from_sum)(uint8_t* p, size_t n, bool with_byte3, int64_t byte_max, bool with_sum0);
};

// The table of a level this processor runs.
const PixelKernels& PixelKernelsFor(simd::Level level);
// The table of simd::Chosen(), settled while the library loads.
extern JQX_LOCAL const simd::ChosenTable<PixelKernels> gPixels;
inline const PixelKernels& Pixels() { return *gPixels; }

inline void ReplaceKey(uint8_t* p, size_t n, const uint8_t lo[4], const uint8_t hi[4],
                       const uint8_t dest[4]) {
  Pixels().replace_key(p, n, lo, hi, dest);
}
inline void FourthFromSum(uint8_t* p, size_t n, bool with_byte3, int64_t byte_max, bool with_sum0) {
  Pixels().fourth_from_sum(p, n, with_byte3, byte_max, with_sum0);
}

// The portable key replacement, which the vector forms use below one vector.
void ReplaceKeyPortable(uint8_t* p, size_t n, const uint8_t lo[4], const uint8_t hi[4],
                        const uint8_t dest[4]);

// byte_max matters only within 0 .. 1275: at or below 0 every pixel gets 0,
// and from 1275 on byte_max - s is at least 255 for every sum.
inline int16_t ClampByteMax(int64_t byte_max) {
  return static_cast<int16_t>(byte_max < 0 ? 0 : byte_max > 1275 ? 1275 : byte_max);
}

// The vector tables this architecture has (the entry files'), or nullptr.
const PixelKernels* PixelVectorKernels(simd::Level level);

}  // namespace jqx::pixels_internal
