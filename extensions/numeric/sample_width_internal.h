// Kernels behind the sample-width methods, on plain pointers and counts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jqx::sample_width_internal {

// For i ascending below count: reads the 16-bit sample x at src + 2i and
// writes the low byte of q to dst + i, where q = x / divisor for a divisor in
// 1..65535 and q = 0 for any other divisor (the source is then not read).
// Ranges may overlap; the result is always that of the ascending loop.
void UShortToByte(const uint8_t* src, uint8_t* dst, size_t count, int64_t divisor);

// For i ascending below count: writes the low 16 bits of src[i] * divisor
// (two's complement) as a 16-bit sample at dst + 2i. A divisor that is 0
// modulo 65536 writes zeros without reading the source. Ranges may overlap;
// the result is always that of the ascending loop.
void ByteToUShort(const uint8_t* src, uint8_t* dst, size_t count, int64_t divisor);

// Compacts `groups` packed 12-bit groups of nine bytes at p to six bytes each
// (the top 8 bits of every sample), in place from p; bytes from p + 6 * groups
// on keep their values.
void Pack12To8(uint8_t* p, size_t groups);

// How UShortToByte divides by a divisor in 1..65535: by a shift for powers of
// two, by 0xFF01 multiply-high for 257, else by a 16-bit multiply-high with
// the rounding step of exact division by invariant integers.
struct Divider {
  enum Kind { kShift, kBy257, kMagic } kind;
  unsigned shift;       // kShift: the power; kMagic: the final shift
  uint16_t multiplier;  // kMagic
};
Divider MakeDivider(uint16_t divisor);
uint16_t Divide(const Divider& d, uint16_t x);

}  // namespace jqx::sample_width_internal
